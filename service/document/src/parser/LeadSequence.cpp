#include "corvel/document/LeadSequence.h"

#include "PatternClass.h"
#include "PatternRepeat.h"

#include "zem/text/RegEx.h"

#include <algorithm>

namespace corvel {

namespace {

typedef LeadSequence::Item Item;
typedef LeadSequence::Run Run;

// Beyond these, looking at every branch costs more than the engine.
constexpr size_t MAX_BRANCHES = 16;

enum Member { NO, YES, UNKNOWN };

// Units from 128 on are not followed here: the engine's classes of them are its own.
Member member(const FirstUnits& units, wchar_t unit) {
    if (unit < 0x80)
        return units.has(unit) ? YES : NO;
    return units.hasOther() ? UNKNOWN : NO;
}

bool asciiMeets(const FirstUnits& a, const FirstUnits& b) {
    return (a.asciiWord(0) & b.asciiWord(0)) != 0 || (a.asciiWord(1) & b.asciiWord(1)) != 0;
}

// How long the opening of a group that consumes is at the text's start, or 0.
size_t groupOpening(const std::wstring& text) {
    if (text.empty() || text[0] != L'(')
        return 0;
    if (text.size() < 2 || text[1] != L'?')
        return 1;
    if (text.compare(0, 3, L"(?:") == 0 || text.compare(0, 3, L"(?>") == 0)
        return 3;
    if (text.size() > 3 && text.compare(0, 3, L"(?<") == 0 && text[3] != L'=' && text[3] != L'!') {
        const size_t close = text.find(L'>');
        return close == std::wstring::npos ? 0 : close + 1;
    }
    return 0;
}

// The place after a class that opens at `at`, nested classes too; a ] first in a class
// stands for itself.
size_t pastClass(const std::wstring& text, size_t at) {
    int classes = 1;
    ++at;
    if (at < text.size() && text[at] == L'^')
        ++at;
    if (at < text.size() && text[at] == L']')
        ++at;
    for (; at < text.size() && classes > 0; ++at) {
        if (text[at] == L'\\')
            ++at;
        else if (text[at] == L'[')
            ++classes;
        else if (text[at] == L']')
            --classes;
    }
    return at;
}

// Calls `visit(place, depth)` for each ( ) and | outside classes, depth counted before it.
template <class Visit> void walkGroups(const std::wstring& text, size_t from, Visit visit) {
    int depth = 0;
    for (size_t at = from; at < text.size(); ++at) {
        const wchar_t c = text[at];
        if (c == L'\\') {
            ++at;
        } else if (c == L'[') {
            at = pastClass(text, at) - 1;
        } else if (c == L'(' || c == L')' || c == L'|') {
            if (c == L')')
                --depth;
            if (!visit(at, depth))
                return;
            if (c == L'(')
                ++depth;
        }
    }
}

// Where each | outside every group and class stands, and whether the text is one group
// around everything (a look-around excepted).
void topLevel(const std::wstring& text, std::vector<size_t>& bars, bool& wrapped) {
    // A plain, non-capturing, atomic or named group; not a look-around, options or the like.
    wrapped = groupOpening(text) > 0;
    int last = 0;
    walkGroups(text, 0, [&](size_t at, int depth) {
        // The group that opened at 0 closes before the end: it does not wrap everything.
        if (text[at] == L')' && depth == 0 && at + 1 < text.size())
            wrapped = false;
        if (text[at] == L'|' && depth == 0)
            bars.push_back(at);
        last = text[at] == L'(' ? depth + 1 : depth;
        return true;
    });
    wrapped = wrapped && last == 0 && text.back() == L')' && bars.empty();
}

// Where the group that opens at `open` closes, and the | of its own level; npos when it
// does not close.
size_t groupClose(const std::wstring& text, size_t open, std::vector<size_t>& bars) {
    size_t close = std::wstring::npos;
    walkGroups(text, open, [&](size_t at, int depth) {
        if (depth == 1 && text[at] == L'|')
            bars.push_back(at);
        if (depth == 0 && text[at] == L')') {
            close = at;
            return false;
        }
        return true;
    });
    return close;
}

// The length of the assertions at the text's start (\b, ^, look-arounds and the like).
size_t leadingAssertions(const std::wstring& text) {
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == L'^') {
            ++at;
        } else if (text[at] == L'\\' && at + 1 < text.size() &&
                   (text[at + 1] == L'b' || text[at + 1] == L'B' || text[at + 1] == L'A' || text[at + 1] == L'G')) {
            at += 2;
        } else if (text.compare(at, 3, L"(?=") == 0 || text.compare(at, 3, L"(?!") == 0 ||
                   text.compare(at, 4, L"(?<=") == 0 || text.compare(at, 4, L"(?<!") == 0) {
            std::vector<size_t> ignored;
            const size_t close = groupClose(text, at, ignored);
            if (close == std::wstring::npos)
                return at;
            at = close + 1;
        } else {
            break;
        }
    }
    return at;
}

// Reads a run from the pattern's start as long as its syntax reads plainly, and the
// look-aheads that stand before anything the pattern consumes.
class RunReader {
public:
    RunReader(const std::wstring& text, bool dotMatchesLineFeed) : m_text(text), m_dotAll(dotMatchesLineFeed) {}

    enum Stop { AT_END, AT_BAR, UNREAD };

    // The run of the text from `m_at` up to its end, a | or a ) of its own level; AT_END or
    // AT_BAR when everything up to there was read.
    Stop sequence(Run& run, std::vector<Run>* leading) {
        while (more() && peek() != L')') {
            if (peek() == L'|')
                return AT_BAR;
            // Each item goes straight onto the run; one that cannot be read is taken off.
            const size_t start = run.size();
            bool zeroWidth = false;
            if (!atom(run, zeroWidth, start == 0 ? leading : nullptr)) {
                run.resize(start);
                return UNREAD;
            }
            if (zeroWidth) {
                if (!noRepeat())
                    return UNREAD;
                continue;
            }
            wchar_t repeat = 0;
            if (!readRepeat(m_text, m_at, repeat) || (repeat && !endRepeat(m_text, m_at))) {
                run.resize(start);
                return UNREAD;
            }
            if (repeat && run.size() == start + 1 && run[start].least == 1 && !run[start].many) {
                run[start].least = repeat == L'+' ? 1 : 0;
                run[start].many = repeat != L'?';
            } else if (repeat) {
                // A repeated group: whatever it matches is made of its units.
                Item any = unite(run.begin() + start, run.end());
                if (repeat != L'+')
                    any.least = 0;
                run.resize(start);
                run.push_back(any);
            }
        }
        return AT_END;
    }

    bool atEnd() const { return !more(); }

private:
    bool more() const { return m_at < m_text.size(); }
    wchar_t peek() const { return m_text[m_at]; }

    bool noRepeat() const { return !more() || (peek() != L'*' && peek() != L'+' && peek() != L'?' && peek() != L'{'); }

    static Item once(const FirstUnits& units) { return Item{units, 1, false, false}; }

    // One item for a run of items, matched any number of times: every unit they match is in
    // it, and at least one when one of them must match.
    static Item unite(Run::const_iterator begin, Run::const_iterator end) {
        Item out{FirstUnits(), 0, true, false};
        for (; begin != end; ++begin) {
            out.units.addAll(begin->units);
            if (begin->least > 0)
                out.least = 1;
        }
        return out;
    }

    // One item; false when nothing could be read. A group adds its run, whole or not.
    bool atom(Run& run, bool& zeroWidth, std::vector<Run>* leading) {
        const wchar_t c = m_text[m_at++];
        switch (c) {
        case L'^':
        case L'$':
            zeroWidth = true;
            return true;
        case L'.':
            run.push_back(once(allUnitsBut(m_dotAll ? FirstUnits() : FirstUnits::ofWords(1ull << L'\n', 0, false))));
            return true;
        case L'[': {
            FirstUnits units;
            if (!readClass(m_text, m_at, units))
                return false;
            run.push_back(once(units));
            return true;
        }
        case L'(':
            return group(run, zeroWidth, leading);
        case L'\\':
            return escape(run, zeroWidth);
        case L'*':
        case L'+':
        case L'?':
        case L'{':
        case L')':
        case L'|':
            return false;
        default: {
            FirstUnits units;
            units.add(c);
            run.push_back(once(units));
            return true;
        }
        }
    }

    bool group(Run& run, bool& zeroWidth, std::vector<Run>* leading) {
        bool ahead = false;
        bool lookAround = false;
        if (more() && peek() == L'?') {
            ++m_at;
            if (!more())
                return false;
            const wchar_t kind = m_text[m_at++];
            if (kind == L'=' || kind == L'!') {
                lookAround = true;
                ahead = kind == L'=';
            } else if (kind == L'<' && more() && (peek() == L'=' || peek() == L'!')) {
                ++m_at;
                lookAround = true;
            } else if (kind == L'<') { // a named group
                const size_t close = m_text.find(L'>', m_at);
                if (close == std::wstring::npos)
                    return false;
                m_at = close + 1;
            } else if (kind != L':' && kind != L'>') {
                return false; // options, comments, conditions, absent groups
            }
        }
        if (lookAround) {
            // It consumes nothing; a look-ahead before anything consumed asks its run of the
            // match's place too.
            zeroWidth = true;
            const size_t inside = m_at;
            if (ahead && leading) {
                Run inner;
                if (sequence(inner, nullptr) == AT_END && more() && peek() == L')') {
                    ++m_at;
                    if (!inner.empty())
                        leading->push_back(inner);
                    return true;
                }
                m_at = inside;
            }
            return skipGroup();
        }
        // A group adds its run when the whole of it was read; a group of branches, a class
        // of all their units.
        const size_t start = run.size();
        Stop stop = sequence(run, nullptr);
        if (stop == UNREAD || !more())
            return false;
        if (stop == AT_BAR) {
            Item any = unite(run.begin() + start, run.end());
            run.resize(start);
            Run branch;
            while (stop == AT_BAR) {
                ++m_at;
                branch.clear();
                stop = sequence(branch, nullptr);
                if (stop == UNREAD || !more())
                    return false;
                const Item units = unite(branch.begin(), branch.end());
                any.units.addAll(units.units);
                any.least = std::min(any.least, units.least);
            }
            run.push_back(any);
        }
        ++m_at;
        return true;
    }

    // Passes over the rest of a group, up to and past its ).
    bool skipGroup() {
        int depth = 1;
        while (more()) {
            const wchar_t c = m_text[m_at++];
            if (c == L'\\') {
                ++m_at;
            } else if (c == L'[') {
                FirstUnits ignored;
                if (!readClass(m_text, m_at, ignored))
                    return false;
            } else if (c == L'(') {
                ++depth;
            } else if (c == L')' && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    bool escape(Run& run, bool& zeroWidth) {
        if (!more())
            return false;
        FirstUnits units;
        switch (readEscape(m_text[m_at++], units)) {
        case Escape::ASSERTION:
            zeroWidth = true;
            return true;
        case Escape::UNITS:
            run.push_back(once(units));
            return true;
        default:
            return false;
        }
    }

    const std::wstring& m_text;
    bool m_dotAll;
    size_t m_at = 0;
};

// Marks the repeats after which nothing is looked at: where what may follow can start with
// a unit of the repeat's class, a match need not take the longest repeat.
void markLastLooked(Run& run, bool complete) {
    // What the rest after an item can start with: the units of each item up to the first
    // that must be there; past the end of an incomplete run, anything.
    FirstUnits rest = complete ? FirstUnits() : FirstUnits::any();
    for (size_t k = run.size(); k-- > 0;) {
        Item& item = run[k];
        item.lastLooked = (item.least == 0 || item.many) && asciiMeets(item.units, rest);
        FirstUnits before = item.units;
        if (item.least == 0)
            before.addAll(rest);
        rest = before;
    }
}

// Whether the run holds at the place; a unit whose class is not known here ends the
// looking with a yes.
bool runHolds(const Run& run, const wchar_t* text, int32_t length, int32_t at) {
    int32_t pos = at;
    for (const Item& item : run) {
        if (item.least == 1 && !item.many) {
            if (pos >= length)
                return false;
            const Member m = member(item.units, text[pos]);
            if (m != YES)
                return m == UNKNOWN;
            ++pos;
            continue;
        }
        if (item.lastLooked) {
            if (item.least == 0)
                return true;
            if (pos >= length)
                return false;
            return member(item.units, text[pos]) != NO;
        }
        int32_t count = 0;
        while (pos < length && (item.many || count == 0)) {
            const Member m = member(item.units, text[pos]);
            if (m == UNKNOWN)
                return true;
            if (m == NO)
                break;
            ++pos;
            ++count;
        }
        if (count < item.least)
            return false;
    }
    return true;
}

} // namespace

namespace {

// The runs of one branch, or none when it asks nothing.
std::vector<Run> branchRuns(const std::wstring& text, bool dotAll) {
    RunReader reader(text, dotAll);
    Run run;
    std::vector<Run> runs;
    const bool complete = reader.sequence(run, &runs) == RunReader::AT_END && reader.atEnd();
    for (Run& ahead : runs)
        markLastLooked(ahead, true);
    if (!run.empty()) {
        markLastLooked(run, complete);
        runs.push_back(run);
    }
    return runs;
}

// The branches of a text, each with its runs; false when one of them asks nothing. A group
// of branches that comes first is shared out: (?:a|b)c is read as ac|bc, so far.
bool readBranches(const std::wstring& text, bool dotAll, int shares, std::vector<std::vector<Run>>& out) {
    std::vector<size_t> bars;
    bool wrapped = false;
    topLevel(text, bars, wrapped);
    if (wrapped) {
        // Inside a group of everything: its own branches, or its one.
        const size_t open = groupOpening(text);
        return readBranches(text.substr(open, text.size() - open - 1), dotAll, shares, out);
    }
    if (!bars.empty()) {
        size_t from = 0;
        bars.push_back(text.size());
        for (size_t bar : bars) {
            if (!readBranches(text.substr(from, bar - from), dotAll, shares, out))
                return false;
            from = bar + 1;
        }
        return true;
    }
    const size_t open = leadingAssertions(text);
    const size_t opening = open < text.size() ? groupOpening(text.substr(open)) : 0;
    std::vector<size_t> inner;
    const size_t close = opening > 0 ? groupClose(text, open, inner) : std::wstring::npos;
    if (shares > 0 && close != std::wstring::npos && !inner.empty() &&
        (close + 1 >= text.size() || std::wstring(L"*+?{").find(text[close + 1]) == std::wstring::npos)) {
        const std::wstring before = text.substr(0, open);
        const std::wstring after = text.substr(close + 1);
        size_t from = open + opening;
        inner.push_back(close);
        std::vector<std::vector<Run>> shared;
        bool read = true;
        for (size_t k = 0; read && k < inner.size(); ++k) {
            read = readBranches(before + text.substr(from, inner[k] - from) + after, dotAll, shares - 1, shared) &&
                   out.size() + shared.size() <= MAX_BRANCHES;
            from = inner[k] + 1;
        }
        // Too many branches, or one that asks nothing: the group is read as one.
        if (read) {
            out.insert(out.end(), shared.begin(), shared.end());
            return true;
        }
    }
    std::vector<Run> runs = branchRuns(text, dotAll);
    if (runs.empty())
        return false;
    out.push_back(runs);
    return true;
}

} // namespace

LeadSequence LeadSequence::of(const std::wstring& pattern, uint32_t options) {
    LeadSequence out;
    // Under ignore-case or extended syntax a unit stands for more than itself; \K moves the
    // match's start to a place the runs know nothing of.
    if ((options & (zem::REGEX_IGNORE_CASE | zem::REGEX_EXTENDED)) || pattern.find(L"\\K") != std::wstring::npos)
        return out;
    // Shared-out groups multiply the branches: two levels at most.
    if (!readBranches(pattern, (options & zem::REGEX_MULTILINE) != 0, 2, out.m_branches) ||
        out.m_branches.size() > MAX_BRANCHES)
        out.m_branches.clear();
    return out;
}

bool LeadSequence::holdsAt(const wchar_t* text, int32_t length, int32_t at) const {
    for (const std::vector<Run>& runs : m_branches) {
        bool holds = true;
        for (size_t k = 0; holds && k < runs.size(); ++k)
            holds = runHolds(runs[k], text, length, at);
        if (holds)
            return true;
    }
    return false;
}

} // namespace corvel

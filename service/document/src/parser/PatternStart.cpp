#include "corvel/document/PatternStart.h"

#include "PatternClass.h"
#include "PatternRepeat.h"

#include "zem/text/RegEx.h"

#include <algorithm>

namespace corvel {

namespace {

// Beyond these a literal set says too little to be worth its lookups.
constexpr size_t MAX_LITERALS = 256;
constexpr size_t MAX_LITERAL_LENGTH = 16;

typedef std::vector<std::wstring> Literals;

// What a part of a pattern tells about where its matches start.
struct Part {
    enum Kind {
        UNKNOWN, // nothing known of its text
        EXACT,   // it matches exactly one of `literals` (which may hold the empty text)
        PREFIX,  // every match begins with one of `literals` (none of them empty)
    };
    Kind kind = UNKNOWN;
    Literals literals;
    bool zeroWidth = false; // an assertion: it never consumes text
    bool asserts = false;   // an assertion stands somewhere in it
    bool boundary = false;  // every match starts at a \b
    bool lineStart = false; // every match starts at a ^ or \A
    bool hasRequired = false;
    FirstUnits required; // every match holds one of these units
};

bool holdsEmpty(const Literals& literals) {
    return std::find(literals.begin(), literals.end(), std::wstring()) != literals.end();
}

void sortUnique(Literals& literals) {
    std::sort(literals.begin(), literals.end());
    literals.erase(std::unique(literals.begin(), literals.end()), literals.end());
}

// Each text of `left` followed by each of `right`; false when the result grows too large.
bool concatenate(const Literals& left, const Literals& right, Literals& out) {
    if (left.size() * right.size() > MAX_LITERALS)
        return false;
    out.clear();
    for (const std::wstring& a : left) {
        for (const std::wstring& b : right) {
            std::wstring both = a + b;
            if (both.size() > MAX_LITERAL_LENGTH)
                return false;
            out.push_back(both);
        }
    }
    sortUnique(out);
    return true;
}

bool isHighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The lowest set bit of a word that has one; a 32-bit target has no instruction for 64 bits.
int lowestBit(uint64_t bits) {
    uint32_t low = static_cast<uint32_t>(bits);
    return low ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(bits >> 32));
}

bool isLineTerminator(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Reads the pattern syntax the grammars use; whatever it does not know gives up, and
// nothing is then narrowed.
class StartReader {
public:
    explicit StartReader(const std::wstring& text) : m_text(text) {}

    bool read(Part& out) {
        if (!alternation(out) || m_at != m_text.size())
            return false;
        return true;
    }

    // Capture groups of the pattern; whether one plain group holds all of it.
    int captures() const { return m_named ? -1 : m_captures; }
    bool wrapped() const { return m_wrapped; }

private:
    bool more() const { return m_at < m_text.size(); }
    wchar_t peek() const { return m_text[m_at]; }

    bool alternation(Part& out) {
        bool first = true;
        Part branch; // its storage is reused from branch to branch
        for (;;) {
            if (!sequence(branch))
                return false;
            if (first) {
                std::swap(out, branch);
            } else {
                out.boundary = out.boundary && branch.boundary;
                out.lineStart = out.lineStart && branch.lineStart;
                out.zeroWidth = out.zeroWidth && branch.zeroWidth;
                out.asserts = out.asserts || branch.asserts;
                out.hasRequired = out.hasRequired && branch.hasRequired;
                out.required.addAll(branch.required);
                unite(out, branch);
            }
            if (!more() || peek() != L'|') {
                if (!first)
                    settle(out);
                return true;
            }
            first = false;
            ++m_at;
        }
    }

    // The branches' literals are gathered as they come and sorted once, in settle().
    static void unite(Part& out, const Part& branch) {
        if (out.kind == Part::UNKNOWN || branch.kind == Part::UNKNOWN) {
            out.kind = Part::UNKNOWN;
            out.literals.clear();
            return;
        }
        out.literals.insert(out.literals.end(), branch.literals.begin(), branch.literals.end());
        if (branch.kind == Part::PREFIX)
            out.kind = Part::PREFIX;
        // Far too many, repeats and all: no sort can bring them under the limit.
        if (out.literals.size() > 4 * MAX_LITERALS)
            settle(out);
    }

    static void settle(Part& out) {
        if (out.kind == Part::UNKNOWN)
            return;
        sortUnique(out.literals);
        // A prefix set that holds the empty text, or one too large, says nothing.
        if ((out.kind == Part::PREFIX && holdsEmpty(out.literals)) || out.literals.size() > MAX_LITERALS) {
            out.kind = Part::UNKNOWN;
            out.literals.clear();
        }
    }

    bool sequence(Part& out) {
        clear(out);
        out.kind = Part::EXACT;
        out.literals.resize(1);
        out.zeroWidth = true;
        bool open = true; // the literals can still grow
        Part item;        // its storage is reused from item to item
        Literals joined;
        while (more() && peek() != L'|' && peek() != L')') {
            clear(item);
            if (!atom(item) || !quantifier(item))
                return false;
            out.asserts = out.asserts || item.asserts;
            if (item.hasRequired && (!out.hasRequired || item.required.weight() < out.required.weight())) {
                out.hasRequired = true;
                out.required = item.required;
            }
            if (item.zeroWidth) {
                // Assertions before anything that consumes stand where the match starts.
                if (out.zeroWidth) {
                    out.boundary = out.boundary || item.boundary;
                    out.lineStart = out.lineStart || item.lineStart;
                }
                continue;
            }
            // The first part that consumes starts where the match starts.
            if (out.zeroWidth) {
                out.boundary = out.boundary || item.boundary;
                out.lineStart = out.lineStart || item.lineStart;
            }
            out.zeroWidth = false;
            if (!open)
                continue;
            // One text after another, the most common case, grows in place.
            if (item.kind == Part::EXACT && out.literals.size() == 1 && item.literals.size() == 1 &&
                out.literals[0].size() + item.literals[0].size() <= MAX_LITERAL_LENGTH) {
                out.literals[0] += item.literals[0];
                continue;
            }
            if (item.kind == Part::UNKNOWN || !concatenate(out.literals, item.literals, joined)) {
                out.kind = Part::PREFIX;
                open = false;
                continue;
            }
            out.literals.swap(joined);
            if (item.kind == Part::PREFIX) {
                out.kind = Part::PREFIX;
                open = false;
            }
        }
        if (out.kind == Part::PREFIX && holdsEmpty(out.literals)) {
            out.kind = Part::UNKNOWN;
            out.literals.clear();
        }
        return true;
    }

    bool quantifier(Part& item) {
        wchar_t c = 0;
        if (!readRepeat(m_text, m_at, c))
            return false;
        if (!c)
            return true;
        const bool optional = c == L'*' || c == L'?';
        // A repeated assertion is not read.
        if (item.zeroWidth)
            return false;
        // What may be left out says nothing about where a match starts.
        if (optional) {
            item.boundary = false;
            item.lineStart = false;
            item.hasRequired = false;
        }
        if (c == L'?' && item.kind == Part::EXACT) {
            item.literals.push_back(std::wstring());
            sortUnique(item.literals);
        } else if (optional) {
            item.kind = Part::UNKNOWN;
            item.literals.clear();
        } else if (item.kind == Part::EXACT) {
            // One or more: each match begins with one of the texts.
            item.kind = holdsEmpty(item.literals) ? Part::UNKNOWN : Part::PREFIX;
            if (item.kind == Part::UNKNOWN)
                item.literals.clear();
        }
        return endRepeat(m_text, m_at);
    }

    // Empty again, keeping the storage of its literals.
    static void clear(Part& part) {
        part.kind = Part::UNKNOWN;
        part.literals.clear();
        part.zeroWidth = part.asserts = part.boundary = part.lineStart = part.hasRequired = false;
        part.required = FirstUnits();
    }

    static void exact(Part& part, wchar_t c) {
        clear(part);
        part.kind = Part::EXACT;
        part.literals.resize(1);
        part.literals[0].assign(1, c);
        part.hasRequired = true;
        part.required.add(c);
    }

    static void assertion(Part& part) {
        clear(part);
        part.zeroWidth = true;
        part.asserts = true;
    }

    bool atom(Part& out) {
        wchar_t c = m_text[m_at++];
        switch (c) {
        case L'^':
            assertion(out);
            out.lineStart = true;
            return true;
        case L'$':
            assertion(out);
            return true;
        case L'.':
            clear(out);
            return true;
        case L'[':
            return characterClass(out);
        case L'(':
            return group(out);
        case L'\\':
            return escape(out);
        case L'*':
        case L'+':
        case L'?':
        case L'{':
        case L')':
            return false;
        default:
            exact(out, c);
            return true;
        }
    }

    bool group(Part& out) {
        bool lookAround = false;
        bool positive = false;
        size_t open = m_at - 1;
        bool capturing = !more() || peek() != L'?';
        if (capturing)
            ++m_captures;
        if (more() && peek() == L'?') {
            ++m_at;
            if (!more())
                return false;
            wchar_t kind = m_text[m_at++];
            if (kind == L'=' || kind == L'!') {
                lookAround = true;
                positive = kind == L'=';
            } else if (kind == L'<' && more() && (peek() == L'=' || peek() == L'!')) {
                positive = peek() == L'=';
                ++m_at;
                lookAround = true;
            } else if (kind == L'<') { // a named group
                size_t close = m_text.find(L'>', m_at);
                if (close == std::wstring::npos)
                    return false;
                m_at = close + 1;
                m_named = true;
            } else if (kind != L':' && kind != L'>') {
                return false; // options, comments, conditions, absent groups
            }
        }
        Part inner;
        if (!alternation(inner) || !more() || peek() != L')')
            return false;
        ++m_at;
        if (capturing && open == 0 && m_at == m_text.size())
            m_wrapped = true;
        // A look-around consumes nothing, and says nothing about where a match starts; the
        // text a positive one asks for is in the line all the same.
        if (lookAround)
            assertion(out);
        else
            std::swap(out, inner);
        if (lookAround && positive) {
            out.hasRequired = inner.hasRequired;
            out.required = inner.required;
        }
        return true;
    }

    bool escape(Part& out) {
        if (!more())
            return false;
        wchar_t c = m_text[m_at++];
        clear(out);
        switch (c) {
        case L'b':
            assertion(out);
            out.boundary = true;
            return true;
        case L'A':
            assertion(out);
            out.lineStart = true;
            return true;
        case L'B':
        case L'z':
        case L'Z':
        case L'G':
            assertion(out);
            return true;
        case L'w':
        case L'W':
        case L'd':
        case L'D':
        case L's':
        case L'S':
        case L'h':
        case L'H':
            return true;
        case L't':
            exact(out, L'\t');
            return true;
        case L'n':
            exact(out, L'\n');
            return true;
        case L'r':
            exact(out, L'\r');
            return true;
        case L'f':
            exact(out, L'\f');
            return true;
        case L'v':
            exact(out, L'\v');
            return true;
        default:
            // Letters and digits name what this reading does not follow.
            if (escapeNames(c))
                return false;
            exact(out, c);
            return true;
        }
    }

    // A class of a few plain characters is a set of one-unit texts; any other class is
    // read for its syntax only.
    bool characterClass(Part& out) {
        clear(out);
        bool negated = more() && peek() == L'^';
        if (negated)
            ++m_at;
        Literals members;
        bool plain = !negated;
        bool start = true;
        while (more()) {
            wchar_t c = m_text[m_at++];
            if (c == L']') {
                if (start)
                    return false; // a class that starts with "]" is not read
                if (plain && !members.empty() && members.size() <= 8) {
                    sortUnique(members);
                    out.hasRequired = true;
                    for (const std::wstring& member : members)
                        out.required.add(member[0]);
                    out.kind = Part::EXACT;
                    out.literals.swap(members);
                }
                return true;
            }
            start = false;
            if (c == L'[' || (c == L'&' && more() && peek() == L'&'))
                return false; // nested classes and intersections
            if (c == L'\\') {
                if (!more())
                    return false;
                wchar_t e = m_text[m_at++];
                if ((e >= L'a' && e <= L'z') || (e >= L'A' && e <= L'Z') || (e >= L'0' && e <= L'9') || e >= 0x80) {
                    // Only the class escapes the grammars use; anything else is not read.
                    if (std::wstring(L"wWdDsShHtnrfv").find(e) == std::wstring::npos)
                        return false;
                    plain = false;
                    continue;
                }
                members.push_back(std::wstring(1, e));
                continue;
            }
            if (more() && peek() == L'-' && m_at + 1 < m_text.size() && m_text[m_at + 1] != L']') {
                wchar_t last = m_text[m_at + 1];
                if (last == L'\\' || last == L'[' || last < c)
                    return false;
                m_at += 2;
                plain = false;
                continue;
            }
            members.push_back(std::wstring(1, c));
        }
        return false;
    }

    const std::wstring& m_text;
    size_t m_at = 0;
    int m_captures = 0;
    bool m_named = false; // a named group: plain groups may then not capture
    bool m_wrapped = false;
};

// No literal of the sorted set begins another: at most one stands at a place.
bool noneBeginsAnother(const Literals& literals) {
    for (size_t k = 0; k + 1 < literals.size(); ++k) {
        if (literals[k + 1].compare(0, literals[k].size(), literals[k]) == 0)
            return false;
    }
    return true;
}

// Words of ASCII letters, digits and underscores: a \b on either side of one then asks
// only about the units beside it.
bool allAsciiWords(const Literals& literals) {
    for (const std::wstring& literal : literals) {
        if (literal.empty() || !std::all_of(literal.begin(), literal.end(), isAsciiWord))
            return false;
    }
    return true;
}

// The text between a \b at the pattern's start and one at its end, or false. The closing
// one must not be an escaped backslash followed by a "b".
bool betweenBoundaries(const std::wstring& pattern, std::wstring& inner) {
    const size_t n = pattern.size();
    if (n < 5 || pattern.compare(0, 2, L"\\b") != 0 || pattern.compare(n - 2, 2, L"\\b") != 0)
        return false;
    size_t slashes = 0;
    for (size_t at = n - 2; at > 2 && pattern[at - 1] == L'\\'; --at)
        ++slashes;
    if (slashes % 2 != 0)
        return false;
    inner = pattern.substr(2, n - 4);
    return true;
}

// The capture groups of a pattern whose match is one of the part's literals, found as the
// engine would without it; -1 when that cannot be said.
int plainLiteralGroups(const Part& part, const StartReader& reader) {
    int captures = reader.captures();
    if (part.kind != Part::EXACT || part.zeroWidth || holdsEmpty(part.literals))
        return -1;
    return captures == 0 || (captures == 1 && reader.wrapped()) ? captures : -1;
}

} // namespace

PatternStart PatternStart::of(const std::wstring& pattern, uint32_t options) {
    PatternStart out;
    out.m_first = FirstUnits::of(pattern, options);
    out.m_lead = LeadSequence::of(pattern, options);
    // Under ignore-case or extended syntax a unit stands for more than itself.
    if (options & (zem::REGEX_IGNORE_CASE | zem::REGEX_EXTENDED))
        return out;
    Part part;
    StartReader reader(pattern);
    if (!reader.read(part))
        return out;
    out.m_hasRequired = part.hasRequired;
    out.m_required = part.required;
    out.m_boundary = part.boundary;
    out.m_lineStart = part.lineStart;
    // A pattern of assertions alone matches empty text: no literal begins it.
    if (part.zeroWidth || part.kind == Part::UNKNOWN || holdsEmpty(part.literals))
        return out;
    out.m_literals = part.literals;
    // Without assertions the match is the literal at the place: the engine adds nothing.
    if (!part.asserts && noneBeginsAnother(part.literals))
        out.m_literalGroups = plainLiteralGroups(part, reader);
    // Keywords: of words between two \b at most one can stand at a place, since a word
    // that begins a longer one is followed there by a word unit.
    std::wstring inner;
    if (out.m_literalGroups < 0 && betweenBoundaries(pattern, inner)) {
        Part words;
        StartReader wordReader(inner);
        if (wordReader.read(words) && !words.asserts && allAsciiWords(words.literals)) {
            out.m_literalGroups = plainLiteralGroups(words, wordReader);
            out.m_wordBounded = out.m_literalGroups >= 0;
        }
    }
    for (const std::wstring& literal : out.m_literals) {
        if (literal.size() == 1) {
            out.m_singles.add(literal[0]);
            continue;
        }
        uint32_t bit = leadBit(literal[0], literal[1]);
        out.m_leads[bit / 64] |= 1ull << (bit % 64);
    }
    return out;
}

namespace {

// Per ASCII unit: bit 0 a word unit, bit 1 a line terminator.
const uint8_t WORD_UNIT = 1;
const uint8_t LINE_END = 2;
struct AsciiKinds {
    uint8_t kind[0x80];
    AsciiKinds() {
        for (wchar_t c = 0; c < 0x80; ++c)
            kind[c] = static_cast<uint8_t>((isAsciiWord(c) ? WORD_UNIT : 0) | (isLineTerminator(c) ? LINE_END : 0));
    }
};
const AsciiKinds ASCII_KINDS;

} // namespace

void ScannedLine::scan(const wchar_t* lineText, int32_t lineLength) {
    text = lineText;
    length = lineLength;
    words = (lineLength + 63) / 64;
    const size_t rows = static_cast<size_t>(OTHER_ROW + 1) * static_cast<size_t>(words);
    if (words == 1 && m_rowWords == 1) {
        // Only the rows of the line before hold bits.
        for (int half = 0; half < 2; ++half) {
            for (uint64_t bits = present.asciiWord(half); bits; bits &= bits - 1)
                unitPlaces[static_cast<size_t>(half * 64 + lowestBit(bits))] = 0;
        }
        unitPlaces[OTHER_ROW] = 0;
    } else {
        unitPlaces.resize(rows);
        std::fill(unitPlaces.begin(), unitPlaces.begin() + rows, 0);
    }
    m_rowWords = words;
    boundaries.resize(static_cast<size_t>(words));
    lineStarts.resize(static_cast<size_t>(words));
    m_memoCount = 0;
    uint64_t units[2] = {0, 0};
    uint64_t carryWord = 0;  // the last place of the word before held a word unit
    uint64_t carryOther = 0; // ... a unit outside ASCII
    uint64_t carryEnd = 1;   // ... a line terminator (the line's start counts as one)
    bool other = false;
    uint64_t* places = unitPlaces.data();
    for (int32_t word = 0; word < words; ++word) {
        const int32_t base = word * 64;
        const int32_t end = std::min(length, base + 64);
        uint64_t wordPlaces = 0, otherPlaces = 0, endPlaces = 0;
        for (int32_t at = base; at < end; ++at) {
            const wchar_t unit = text[at];
            const int shift = at - base;
            if (unit < 0x80) {
                const uint8_t kind = ASCII_KINDS.kind[unit];
                wordPlaces |= uint64_t(kind & WORD_UNIT) << shift;
                endPlaces |= uint64_t((kind & LINE_END) >> 1) << shift;
                units[unit >> 6] |= 1ull << (unit & 63);
                places[static_cast<size_t>(unit) * static_cast<size_t>(words) + static_cast<size_t>(word)] |= 1ull
                                                                                                              << shift;
            } else {
                otherPlaces |= 1ull << shift;
                if (isLineTerminator(unit))
                    endPlaces |= 1ull << shift;
                other = true;
                places[static_cast<size_t>(OTHER_ROW) * static_cast<size_t>(words) + static_cast<size_t>(word)] |=
                    1ull << shift;
            }
        }
        const uint64_t valid = end - base == 64 ? ~0ull : (1ull << (end - base)) - 1;
        // A \b can hold between a word unit and another, and beside any unit outside ASCII,
        // whose idea of a word the engine keeps to itself; a ^ after a line terminator.
        const uint64_t wordBefore = wordPlaces << 1 | carryWord;
        const uint64_t otherBefore = otherPlaces << 1 | carryOther;
        boundaries[word] = ((wordPlaces ^ wordBefore) | otherPlaces | otherBefore | (word == 0 ? 1 : 0)) & valid;
        lineStarts[word] = (endPlaces << 1 | carryEnd) & valid;
        carryWord = wordPlaces >> 63;
        carryOther = otherPlaces >> 63;
        carryEnd = endPlaces >> 63;
    }
    present = FirstUnits::ofWords(units[0], units[1], other);
}

int32_t ScannedLine::first(const uint64_t* places, int32_t from) const {
    if (from < 0)
        from = 0;
    int32_t at = length;
    for (int32_t word = from >> 6; word < words; ++word) {
        uint64_t bits = places[word];
        if (word == from >> 6)
            bits &= ~0ull << (from & 63);
        if (bits) {
            at = word * 64 + lowestBit(bits);
            break;
        }
    }
    // The engine takes a surrogate pair as one character: a search never starts inside one.
    if (at > from && at < length && isLowSurrogate(text[at]) && isHighSurrogate(text[at - 1]))
        --at;
    return at;
}

void ScannedLine::placesOf(const FirstUnits& units, uint64_t* out) const {
    const FirstUnits both = units.common(present);
    // Many patterns start with one of many units (a name, a number): their places are
    // worked out once a line for them all.
    uint64_t low = both.asciiWord(0), high = both.asciiWord(1);
    int counted = 0;
    for (; (low | high) && counted < MEMO_FROM; ++counted) {
        if (low)
            low &= low - 1;
        else
            high &= high - 1;
    }
    const bool many = counted == MEMO_FROM;
    const size_t size = static_cast<size_t>(words);
    for (int k = 0; many && k < m_memoCount; ++k) {
        if (m_memo[k] == both) {
            std::copy(m_memoPlaces.begin() + k * size, m_memoPlaces.begin() + (k + 1) * size, out);
            return;
        }
    }
    if (words == 1) {
        // Most lines: one word, kept in a register.
        const uint64_t* rows = unitPlaces.data();
        uint64_t set = both.hasOther() ? rows[OTHER_ROW] : 0;
        for (uint64_t bits = both.asciiWord(0); bits; bits &= bits - 1)
            set |= rows[lowestBit(bits)];
        for (uint64_t bits = both.asciiWord(1); bits; bits &= bits - 1)
            set |= rows[64 + lowestBit(bits)];
        out[0] = set;
    } else {
        std::fill(out, out + words, 0);
        for (int half = 0; half < 2; ++half) {
            for (uint64_t bits = both.asciiWord(half); bits; bits &= bits - 1) {
                const uint64_t* unitRow = row(half * 64 + lowestBit(bits));
                for (int32_t word = 0; word < words; ++word)
                    out[word] |= unitRow[word];
            }
        }
        if (both.hasOther()) {
            const uint64_t* unitRow = row(OTHER_ROW);
            for (int32_t word = 0; word < words; ++word)
                out[word] |= unitRow[word];
        }
    }
    if (!many)
        return;
    const int k = m_memoCount < MEMO_SIZE ? m_memoCount++ : MEMO_SIZE - 1;
    m_memo[k] = both;
    m_memoPlaces.resize(MEMO_SIZE * size);
    std::copy(out, out + words, m_memoPlaces.begin() + k * size);
}

void PatternStart::places(const ScannedLine& line, uint64_t* out) const {
    const int32_t words = line.words;
    line.placesOf(m_first, out);
    // A ^ also stands under a \b only where that holds too.
    for (int32_t word = 0; word < words; ++word) {
        if (m_lineStart)
            out[word] &= line.lineStarts[word];
        if (m_boundary)
            out[word] &= line.boundaries[word];
    }
    if (m_literals.empty())
        return;
    // The first two units decide: the engine, or the literal's own test, tells the rest.
    const wchar_t* text = line.text;
    for (int32_t word = 0; word < words; ++word) {
        for (uint64_t bits = out[word]; bits; bits &= bits - 1) {
            const int bit = lowestBit(bits);
            const int32_t at = word * 64 + bit;
            if (m_singles.has(text[at]))
                continue;
            if (at + 1 < line.length) {
                const uint32_t lead = leadBit(text[at], text[at + 1]);
                if ((m_leads[lead / 64] >> (lead % 64)) & 1)
                    continue;
            }
            out[word] &= ~(1ull << bit);
        }
    }
}

int32_t PatternStart::literalLengthAt(const wchar_t* text, int32_t length, int32_t at) const {
    if (m_wordBounded && at > 0) {
        const Side before = wordSide(text[at - 1]);
        if (before != Side::BOUNDARY)
            return before == Side::ASK_ENGINE ? ASK_ENGINE : 0;
    }
    auto it = std::lower_bound(m_literals.begin(), m_literals.end(), text[at],
                               [](const std::wstring& literal, wchar_t unit) { return literal[0] < unit; });
    size_t left = static_cast<size_t>(length - at);
    for (; it != m_literals.end() && (*it)[0] == text[at]; ++it) {
        if (it->size() > left || !std::equal(it->begin(), it->end(), text + at))
            continue;
        int32_t end = at + static_cast<int32_t>(it->size());
        if (m_wordBounded && end < length) {
            const Side behind = wordSide(text[end]);
            if (behind == Side::ASK_ENGINE)
                return ASK_ENGINE;
            if (behind == Side::NO_BOUNDARY)
                continue;
        }
        return static_cast<int32_t>(it->size());
    }
    return 0;
}

} // namespace corvel

#include "corvel/document/FinderRegEx.h"

#include "RegExPrefilter.h"
#include "WholeCharacterDots.h"
#include "WholeWord.h"
#include "corvel/document/Document.h"
#include "corvel/document/GappedStringIterator.h"
#include "corvel/document/SurrogatePairs.h"
#include "corvel/document/UnitCase.h"
#include "zem/base/CharClass.h"

#include "zem/log/LogManager.h"

#include <boost/xpressive/xpressive_dynamic.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace corvel {

namespace xp = boost::xpressive;

namespace {

// The pattern is the user's text, and the engine recurses while it parses groups and
// once for each step of a repeat while it matches, and backtracks without end over
// nested repeats. One search is bounded by the steps it takes over the text and by the
// stack it uses; past either it gives up, and the finder reports no match.
struct SearchBounds {
    const char* stackStart;
    uint64_t stepsLeft;
    uint64_t stepCost; // what one step is counted as: see costOfStep
};
constexpr ptrdiff_t STACK_BUDGET = 512 * 1024;
constexpr uint64_t BASE_STEPS = 20000000;
constexpr uint64_t STEPS_PER_UNIT = 200;
constexpr int MAX_GROUP_NESTING = 100;

struct TooComplex {};

void takeStep(SearchBounds* bounds) {
    if (!bounds)
        return;
    char probe = 0;
    if (bounds->stepsLeft <= bounds->stepCost || bounds->stackStart - &probe > STACK_BUDGET) {
        bounds->stepsLeft = 0;
        throw TooComplex();
    }
    bounds->stepsLeft -= bounds->stepCost;
}

// The engine saves and restores every group's place as it backtracks, so a step of a
// pattern with hundreds of groups costs hundreds of times a plain one; counted as one,
// such a pattern ran for seconds within its bound over a few lines.
uint64_t costOfStep(size_t groups) {
    return 1 + groups / 16;
}

// Counts the moves and comparisons of a document iterator against the bounds of the search
// that made it (none for one made without).
struct BoundedSteps {
    SearchBounds* bounds = nullptr;
    void step() const { takeStep(bounds); }
};
typedef GappedStringIterator<Document, BoundedSteps> TextIterator;
// The prefilter's reads around a literal, which take no steps of the engine.
typedef GappedStringIterator<Document> DocumentIterator;

// How deep the pattern's groups nest; escapes and character classes hold none.
int groupNesting(const std::wstring& pattern) {
    int depth = 0;
    int deepest = 0;
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'\\') {
            ++i;
        } else if (inClass) {
            inClass = c != L']';
        } else if (c == L'[') {
            inClass = true;
        } else if (c == L'(') {
            deepest = std::max(deepest, ++depth);
        } else if (c == L')' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The pattern without its comments "(?#...)", which match nothing. The engine's own reading
// of a comment never ends on a quantifier character inside it ("(?#*)"): they are taken
// out here, and a comment left open is refused as the engine refuses an open group.
std::wstring withoutComments(const std::wstring& pattern) {
    std::wstring out;
    out.reserve(pattern.size());
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'\\') {
            out.append(pattern, i, 2);
            ++i;
            continue;
        }
        if (inClass || c != L'(' || pattern.compare(i, 3, L"(?#") != 0) {
            inClass = inClass ? c != L']' : c == L'[';
            out += c;
            continue;
        }
        size_t end = i + 3;
        while (end < pattern.size() && pattern[end] != L')')
            end += pattern[end] == L'\\' ? 2 : 1;
        if (end >= pattern.size())
            throw xp::regex_error(xp::regex_constants::error_paren, "mismatched parenthesis");
        i = end;
    }
    return out;
}

// The pattern compiled with its dots taking whole pairs and without its empty quotations. The
// user's text is what is refused or accepted; its dots stay the engine's when asked, and they
// run as written should the rewritten text be refused where the user's is not (which the
// rewrite's reading of classes and quotations rules out).
xp::basic_regex<TextIterator> compileWholeCharacters(const std::wstring& pattern,
                                                     xp::regex_constants::syntax_option_type flags, bool keepPairs) {
    // Case is folded as plain find folds it, in every script.
    xp::regex_compiler<TextIterator> compiler;
    compiler.imbue(unitCaseLocale());
    xp::basic_regex<TextIterator> written = compiler.compile(pattern, flags);
    const std::wstring plain = withoutEmptyQuotations(pattern);
    const std::wstring whole = keepPairs ? withWholeCharacterDots(plain) : plain;
    if (whole == pattern)
        return written;
    if (whole != plain) {
        try {
            return compiler.compile(whole, flags);
        } catch (const xp::regex_error&) {
        }
    }
    if (plain == pattern)
        return written;
    // Run as written, an empty quotation would repeat without end: where the engine refuses
    // its empty group ("(?:\Q\E)+"), the pattern is refused.
    return compiler.compile(plain, flags);
}

} // namespace

struct FinderRegEx::Engine {
    xp::basic_regex<TextIterator> regex;
    xp::match_results<TextIterator> match;
    std::unique_ptr<RegExPrefilter> prefilter; // null: the engine scans alone

    // Searches [from, to) of the document; a start inside the text sees the unit before it,
    // an end inside it the unit after it.
    bool search(const Document& document, int32_t from, int32_t to, xp::regex_constants::match_flag_type flags) {
        if (from > 0)
            flags = flags | contextFlags(document.getChar(from - 1));
        if (to < document.getLength())
            flags = flags | endContextFlags(document, to);
        return xp::regex_search(TextIterator(&document, from, {bounds}), TextIterator(&document, to, {bounds}), match,
                                regex, flags);
    }

    // Runs one search of the finder within the bounds of its length; false, with failure
    // set, when the search passed them or the engine refused to run the pattern.
    template <class Search> bool bounded(int32_t length, const Search& run) {
        char start = 0;
        const uint64_t steps = inRun ? runStepsLeft : stepsFor(length);
        if (steps == 0) {
            failure = L"The expression is too complex to search this text with.";
            return false;
        }
        SearchBounds bounds{&start, steps, costOfStep(regex.mark_count())};
        this->bounds = &bounds;
        struct KeepRest {
            Engine& engine;
            const SearchBounds& bounds;
            ~KeepRest() {
                if (engine.inRun)
                    engine.runStepsLeft = bounds.stepsLeft;
            }
        } keepRest{*this, bounds};
        try {
            const bool found = run();
            this->bounds = nullptr;
            return found;
        } catch (const TooComplex&) {
            this->bounds = nullptr;
            failure = L"The expression is too complex to search this text with.";
            return false;
        } catch (const xp::regex_error& e) {
            // The engine finds some faults of a pattern only when it runs it.
            this->bounds = nullptr;
            failure.clear();
            for (const char* c = e.what(); *c; ++c)
                failure += static_cast<wchar_t>(static_cast<unsigned char>(*c));
            return false;
        } catch (...) {
            this->bounds = nullptr;
            throw;
        }
    }
    static uint64_t stepsFor(int32_t length) {
        return BASE_STEPS + STEPS_PER_UNIT * static_cast<uint64_t>(length > 0 ? length : 0);
    }
    SearchBounds* bounds = nullptr; // while a search runs
    bool inRun = false;             // the searches share what is left of one bound
    uint64_t runStepsLeft = 0;
    std::wstring failure;           // why the last search gave up; empty when it did not

    // The engine takes a line start at the search start whenever the unit before it may
    // be read, so for a pattern that may ask for one ("^" in it) that flag is given only
    // after a line break; otherwise the start is not a line start, and a word unit before it
    // is no word start (a word end right at the search start after a word unit is then
    // missed). Any other pattern reads the unit before, and finds that word end: find
    // previous with "\b" passed over it.
    xp::regex_constants::match_flag_type contextFlags(wchar_t before) const {
        if (before == L'\n' || !asksLineStart)
            return xp::regex_constants::match_prev_avail;
        xp::regex_constants::match_flag_type flags = xp::regex_constants::match_not_bol;
        if (zem::getCharFlags(before) & zem::CHAR_WORD)
            flags = flags | xp::regex_constants::match_not_bow;
        return flags;
    }

    // The engine takes the end of what it searches for a line end and a word end: a
    // selection ending mid-line matched "$" there, though its line goes on. Inside the text,
    // the unit after the end says whether it is one, read as the engine reads the units
    // inside (any of its line breaks, but not between "\r" and "\n").
    xp::regex_constants::match_flag_type endContextFlags(const Document& document, int32_t end) const {
        const wchar_t after = document.getChar(end);
        const bool crBeforeLf = after == L'\n' && end > 0 && document.getChar(end - 1) == L'\r';
        const bool lineEnd = !crBeforeLf && (after == L'\n' || after == L'\r' || after == L'\f' || after == 0x85 ||
                                             after == 0x2028 || after == 0x2029);
        xp::regex_constants::match_flag_type flags = xp::regex_constants::match_default;
        if (!lineEnd)
            flags = flags | xp::regex_constants::match_not_eol;
        if (zem::getCharFlags(after) & zem::CHAR_WORD)
            flags = flags | xp::regex_constants::match_not_eow;
        return flags;
    }

    // Whether the last match is one the finder takes: whole pairs, and whole words when asked.
    bool takes(const Document& document) const {
        if (keepPairs && cutsPair(document))
            return false;
        return !wholeWords || boundsWholeWord(document, static_cast<int32_t>(match[0].first.position()),
                                              static_cast<int32_t>(match[0].second.position()));
    }

    // Whether the last match, or one of its groups, starts or ends inside a surrogate pair.
    bool cutsPair(const Document& document) const {
        for (size_t i = 0; i < match.size(); ++i) {
            if (match[i].matched &&
                (splitsPair(document, match[i].first.position()) || splitsPair(document, match[i].second.position())))
                return true;
        }
        return false;
    }

    // The first match in [lower, upper) that keeps every pair whole: the engine's units
    // include the halves of pairs, which a negated class ("[^a]", "\W") or a group takes one
    // at a time, and a match cutting a pair is passed over for the next place after its start,
    // as one that does not stand as a whole word is when whole words are asked for.
    bool searchForward(const Document& document, int32_t lower, int32_t upper, bool prefiltered) {
        for (int32_t at = lower; at <= upper;) {
            const bool found = prefiltered ? prefilteredSearch(document, at, upper)
                                           : search(document, at, upper, xp::regex_constants::match_default);
            if (!found)
                return false;
            if (takes(document))
                return true;
            at = characterAfter(document, static_cast<int32_t>(match[0].first.position()));
        }
        return false;
    }

    // The match starting nearest before `from` (down to lower) and ending by upper that keeps
    // every pair whole (and stands as a whole word when asked); no match starts inside a pair.
    bool searchBackward(const Document& document, int32_t lower, int32_t from, int32_t upper) {
        for (int32_t i = from; i >= lower; --i) {
            if (keepPairs && splitsPair(document, i))
                continue;
            if (search(document, i, upper, xp::regex_constants::match_continuous) && takes(document))
                return true;
        }
        return false;
    }

    bool keepPairs = true;     // off only for comparisons with the engine's own reading
    bool wholeWords = false;   // only matches that stand as whole words
    bool asksLineStart = true; // false: the pattern holds no "^" anywhere

    // The engine over runs of units a match may use around each occurrence of the
    // literal every match holds: the same first match as a search of the whole range.
    bool prefilteredSearch(const Document& document, int32_t lower, int32_t upper) {
        const std::wstring& literal = prefilter->literal();
        const int32_t length = static_cast<int32_t>(literal.size());
        DocumentIterator text(&document, 0);
        int32_t at = lower;
        while (at + length <= upper) {
            int32_t found = findLiteral(text, literal, at, upper);
            if (found < 0)
                return false;
            int32_t runStart = found;
            while (runStart > at && prefilter->allows(text[runStart - 1]))
                --runStart;
            int32_t runEnd = found + length;
            while (runEnd < upper && prefilter->allows(text[runEnd]))
                ++runEnd;
            if (search(document, runStart, runEnd, xp::regex_constants::match_default))
                return true;
            at = runEnd;
        }
        return false;
    }

    static int32_t findLiteral(const DocumentIterator& text, const std::wstring& literal, int32_t from, int32_t upper) {
        const wchar_t first = literal[0];
        const int32_t length = static_cast<int32_t>(literal.size());
        for (int32_t i = from; i + length <= upper; ++i) {
            if (text[i] != first)
                continue;
            int32_t k = 1;
            while (k < length && text[i + k] == literal[k])
                ++k;
            if (k == length)
                return i;
        }
        return -1;
    }
};

FinderRegEx::FinderRegEx(const std::wstring& pattern, bool ignoreCase, bool keepPairs) : m_engine(new Engine) {
    xp::regex_constants::syntax_option_type flags = xp::regex_constants::ECMAScript;
    if (ignoreCase)
        flags = flags | xp::regex_constants::icase;
    const std::wstring bare = withPlainClassMembers(withoutComments(pattern));
    if (groupNesting(bare) > MAX_GROUP_NESTING)
        throw xp::regex_error(xp::regex_constants::error_complexity, "The expression is nested too deeply.");
    m_engine->keepPairs = keepPairs;
    m_engine->asksLineStart = bare.find(L'^') != std::wstring::npos;
    m_engine->regex = compileWholeCharacters(bare, flags, keepPairs);
    if (!ignoreCase)
        m_engine->prefilter = RegExPrefilter::analyse(bare);
}

FinderRegEx::~FinderRegEx() = default;

void FinderRegEx::beginRun(int32_t length) {
    m_engine->inRun = true;
    m_engine->runStepsLeft = Engine::stepsFor(length);
}

void FinderRegEx::endRun() {
    m_engine->inRun = false;
}

void FinderRegEx::setWholeWords(bool on) {
    m_engine->wholeWords = on;
}

bool FinderRegEx::gaveUp() const {
    return !m_engine->failure.empty();
}

std::wstring FinderRegEx::failure() const {
    return m_engine->failure;
}

const zem::MatchResults& FinderRegEx::find(const Document& document, int32_t lower, int32_t upper, bool backward) {
    return search(document, lower, upper, backward, true);
}

const zem::MatchResults& FinderRegEx::findExceptEmptyAtUpper(const Document& document, int32_t lower, int32_t upper,
                                                             bool backward) {
    return search(document, lower, upper, backward, false);
}

const zem::MatchResults& FinderRegEx::search(const Document& document, int32_t lower, int32_t upper, bool backward,
                                             bool emptyAtUpper) {
    m_results.clear();
    if (lower > upper)
        return m_results;
    Engine& engine = *m_engine;
    engine.failure.clear();
    const bool found = engine.bounded(upper - lower, [&] {
        if (!backward) {
            // The prefilter reads the run around each place it finds anew; a match passed over
            // for whole words would have it read one long word once per letter.
            const bool prefiltered = m_prefilterOn && engine.prefilter && !engine.wholeWords;
            // An empty match at upper is the last one the range holds.
            return engine.searchForward(document, lower, upper, prefiltered) &&
                   (emptyAtUpper || engine.match[0].first.position() < upper);
        }
        // Down to lower itself, so a match at the range's start is found too; a start at
        // upper itself holds only an empty match.
        return engine.searchBackward(document, lower, emptyAtUpper ? upper : upper - 1, upper);
    });
    if (!engine.failure.empty())
        zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"FinderRegEx::find(): %s", engine.failure.c_str());
    if (!found)
        return m_results;
    const xp::match_results<TextIterator>& match = m_engine->match;
    for (size_t i = 0; i < match.size(); ++i) {
        if (match[i].matched)
            m_results.add(match[i].first.position(), match[i].second.position());
        else
            m_results.add(-1, -1);
    }
    m_lastDistance = backward ? upper - m_results.getBegin(0) : m_results.getBegin(0) - lower;
    return m_results;
}

} // namespace corvel

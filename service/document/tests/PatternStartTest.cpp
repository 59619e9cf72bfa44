#include "corvel/document/PatternStart.h"
#include "corvel/document/PatternTree.h"

#include "zem/text/RegEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using corvel::PatternStart;
using corvel::ScannedLine;

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Every place of the line that PatternStart offers, in order.
std::vector<int32_t> places(const PatternStart& start, const std::wstring& line) {
    ScannedLine scanned;
    scanned.scan(line.data(), static_cast<int32_t>(line.size()));
    std::vector<uint64_t> set(static_cast<size_t>(scanned.words));
    start.places(scanned, set.data());
    std::vector<int32_t> out;
    for (int32_t at = scanned.first(set.data(), 0); at < scanned.length; at = scanned.first(set.data(), at + 1))
        out.push_back(at);
    return out;
}

// Every place where the engine finds a match is offered, and the lead there holds.
::testing::AssertionResult offersWhereTheEngineMatches(const wchar_t* pattern, const std::wstring& text) {
    zem::RegExPtr regex = zem::RegEx::create(pattern);
    if (!regex->isCompiled())
        return ::testing::AssertionFailure() << narrow(pattern) << " does not compile";
    PatternStart start = PatternStart::of(pattern, zem::REGEX_CAPTURE_GROUP);
    std::vector<int32_t> offered = places(start, text);
    std::unique_ptr<zem::MatchResultsRegEx> results = zem::createMatchResultsRegEx();
    for (size_t at = 0; at < text.size(); ++at) {
        // The second unit of a surrogate pair is no place of its own.
        if (at > 0 && text[at] >= 0xDC00 && text[at] <= 0xDFFF && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF)
            continue;
        zem::RegEx::match(results.get(), regex.get(), text.data(), text.data() + text.size(), text.data() + at);
        if (!results->isMatched())
            continue;
        if (std::find(offered.begin(), offered.end(), int32_t(at)) == offered.end())
            return ::testing::AssertionFailure()
                   << narrow(pattern) << " matches at " << at << " of \"" << narrow(text) << "\", not offered";
        if (!start.leadHoldsAt(text.data(), static_cast<int32_t>(text.size()), static_cast<int32_t>(at)))
            return ::testing::AssertionFailure()
                   << narrow(pattern) << " matches at " << at << " of \"" << narrow(text) << "\", said not to";
    }
    return ::testing::AssertionSuccess();
}

// Where a pattern is matched as a literal, the literal found is the engine's match.
::testing::AssertionResult literalAsEngine(const wchar_t* pattern, const std::wstring& line) {
    PatternStart start = PatternStart::of(pattern, zem::REGEX_CAPTURE_GROUP);
    if (start.literalGroups() < 0)
        return ::testing::AssertionSuccess();
    zem::RegExPtr regex = zem::RegEx::create(pattern);
    std::unique_ptr<zem::MatchResultsRegEx> results = zem::createMatchResultsRegEx();
    const int32_t length = static_cast<int32_t>(line.size());
    for (int32_t at = 0; at < length; ++at) {
        zem::RegEx::match(results.get(), regex.get(), line.data(), line.data() + length, line.data() + at);
        const int32_t found = start.literalLengthAt(line.data(), length, at);
        if (found == PatternStart::ASK_ENGINE)
            continue;
        const int32_t engine = results->isMatched() ? results->getEnd(0) - at : 0;
        if (engine != found || (results->isMatched() && results->getCount() != start.literalGroups() + 1))
            return ::testing::AssertionFailure() << narrow(pattern) << " at " << at << " of \"" << narrow(line)
                                                 << "\": engine " << engine << ", literal " << found;
    }
    return ::testing::AssertionSuccess();
}

struct PlaceCase {
    const wchar_t* pattern;
    const wchar_t* line;
    std::vector<int32_t> places; // where the engine is to be tried
};

::testing::AssertionResult offers(const PlaceCase& c) {
    std::vector<int32_t> actual = places(PatternStart::of(c.pattern, zem::REGEX_CAPTURE_GROUP), c.line);
    if (actual == c.places)
        return ::testing::AssertionSuccess();
    auto list = [](const std::vector<int32_t>& v) {
        std::string out;
        for (int32_t p : v)
            out += std::to_string(p) + " ";
        return out;
    };
    return ::testing::AssertionFailure() << narrow(c.pattern) << " on \"" << narrow(c.line) << "\": expected "
                                         << list(c.places) << "got " << list(actual);
}

// The places are what makes the parser fast: a keyword list is tried only where one of its
// words begins a word, a pattern under ^ only at the line's start.
TEST(PatternStartTest, NarrowsToWhereTheSyntaxLetsAMatchStart) {
    const PlaceCase cases[] = {
        {L"\\b(?:if|else|while)\\b", L"  if (x) elsewhere; else while", {2, 9, 20, 25}},
        {L"\\b(?:if|else)\\b", L"endif notif", {}},
        {L"^\\s*#\\s*define\\b", L"  #define X", {0}},
        {L"\\b[A-Za-z_]\\w*", L"a.bc = d1", {0, 2, 7}},
        {L"(?<!\\w)\\.[0-9]", L"x.5 .7", {1, 4}},
        {L"[SU]?CHAR_MAX", L"UCHAR_MAX CHAR_MAX", {0, 1, 10}},
        {L"\\b(?=\\w+\\()(?:(printf|puts)|(\\w+))\\(", L"f(x) g", {0, 2, 5}},
        {L"/\\*", L"a / b /* c", {6}},
        {L"^(?=\\s*#)", L"  #x", {0}},
    };
    for (const PlaceCase& c : cases)
        EXPECT_TRUE(offers(c));
}

// A place left out hides a match from the parser: every place where the engine finds a
// match must be offered, whatever the syntax.
TEST(PatternStartTest, OffersEveryPlaceWhereTheEngineMatches) {
    const wchar_t* patterns[] = {
        L"\\b(?:if|else)\\b",
        L"\\bif\\b|#",
        L"(?:\\bfoo)?bar",
        L"(?:\\bx|)y",
        L"^\\s*(#)",
        L"(?<=a)b",
        L"\\b(?=[A-Za-z_]\\w*\\s*\\()(?:(__builtin_\\w+|printf)|([A-Za-z_]\\w*))\\s*(\\()",
        L"(?:\\b[0-9]+\\.[0-9]*|(?<![\\w.])\\.[0-9]+)([fFlL])?",
        L"[SU]?CHAR_(?:MAX|MIN)",
        L"(u8|u|U|L)?\"",
        L"a{2,}b",
        L"x*y",
        L"\\Gz",
        L"\\bz*",
        L"[\\-+]=|<<=",
        L"\\b\u00e9t\u00e9\\b",
        L"^(?=\\s*#)",
        L"\\b(?=x)",
        L"\\b\\w",
        L"[^a-z ]",
        // What a match holds from its place on.
        L"\\w*\\w",
        L"a*ab",
        L"[^)]*\\)",
        L".\\.",
        L"(?:ab)?c",
        L"(?:ab)+c",
        L"(a|b)c",
        L"(?<n>x)y",
        L"\\s*(?!else\\b)([A-Za-z_]\\w*)\\s*(:)(?!:)",
        L"(\\()\\s*(\\*+)",
        L"/\\*[*!](?!/)",
        L"x(?=[0-9]+\\b)",
        L"(?=\\w+\\()\\w+",
        L"a\\Kb",
        L"[\\w-]+=",
        L"\\d+(?:\\.\\d+)?x",
        L"(?:\\d|\\.\\d)\\w*",
        L"\\S+\\s",
        L"[^\\d\\s]\\W",
        L"[0-9](?:'?[0-9])*\\.",
        L"(?:ab|c)+d",
        L"(?:a|)b",
        L"x(?:y|z)?y",
        L"(?:a\\w)*a:",
        L"(?:[0-9]+|\\.[0-9])e",
    };
    const wchar_t* lines[] = {
        L"if (else) ifx xif else",
        L"  # pragma",
        L"foobar bar xfoobar",
        L"xy y zy",
        L"ab bab",
        L"printf (x) __builtin_y(z) q(",
        L"1.5f .5 x.5 a1.2",
        L"UCHAR_MAX SCHAR_MIN CHAR_MAX",
        L"u8\"a\" L\"b\" \"c\"",
        L"aab ab aaab",
        L"xxy y",
        L"zz",
        L"-= += <<= =",
        L"\u00e9t\u00e9 x\u00e9t\u00e9 \u00e9t\u00e9s",
        L"a\U0001F600b \U0001F600\U0001F600 x",
        L"x: y default: z else:",
        L"( *p) (x) (  **q",
        L"/** a /*! b /* c /*/",
        L"x12 x1a x 5",
        L"foo( bar (baz",
        L"ab ac abc aab",
        L"a-b=c _=d",
        L"12.5x 3.x .4y x.4",
        L"a)b) \u00e9)",
        L"\u00e9. a.b \u00e9\u00e9",
        L"1'000.5 12 3. abcd cd abd",
        L"xy xzy xyy ab: a1a2a: .5e 12e",
    };
    for (const wchar_t* pattern : patterns) {
        for (const wchar_t* line : lines)
            EXPECT_TRUE(offersWhereTheEngineMatches(pattern, line));
    }
}

// Ruby's repeats: "{n}?" is optional, not lazy, and a brace that is not a count is text.
// A character above U+FFFF is one item for a repeat. Each row was passed over before.
TEST(PatternStartTest, OffersTheMatchesOfRubyRepeatsAndWideCharacters) {
    const wchar_t* cases[][2] = {
        {L"a{2}?b", L"b"},        {L"a{2}?b", L"x aab"},        {L"a{1,2,3}b", L"a{1,2,3}b"},
        {L"\\d{3}?x", L"x 123x"}, {L"(?:ab){2}?c", L"c ababc"}, {L"\U0001F600?x", L"x"},
        {L"\U0001F600*y", L"zy"}, {L"[\U0001F600]?x", L"x"},    {L"a{,2}b", L"b"},
        {L"a{2}+b", L"aaaab"},    {L"(?>a|ab)c", L"abc ac"},    {L"(?:a|ab)?+c", L"abc ac c"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(offersWhereTheEngineMatches(c[0], c[1]));
}

struct LeadCase {
    const wchar_t* pattern;
    const wchar_t* line;
    std::vector<int32_t> holds; // the places where a match is not ruled out
};

// The engine is asked only where what a match holds from its place on stands: a name
// followed by a parenthesis, a comment's opening with its third unit, a number after a
// point.
TEST(PatternStartTest, RulesOutPlacesWhereAMatchCannotBegin) {
    const LeadCase cases[] = {
        {L"\\b(?=[A-Za-z_]\\w*\\s*\\()\\w+", L"ab cd (e(", {3, 4, 7}},
        {L"/\\*[*!](?!/)", L"/* /** /*!", {3, 7}},
        {L"(\\()\\s*(\\*+)", L"(x ( *p (*", {3, 8}},
        {L"(?:\\b[0-9]+|(?<![\\w.])\\.[0-9])", L"p.x .5 7", {4, 5, 7}},
        {L"^\\s*([A-Za-z_]\\w*)\\s*(:)", L"  ab : c", {0, 1, 2, 3}},
        {L"^\\s*([A-Za-z_]\\w*)\\s*(:)", L"  ab(x): c", {}},
        // Where a repeat's end is not known, nothing after it is looked at.
        {L"\\w*\\w:", L"ab ;", {0, 1, 2, 3}},
        {L"a|b", L"xab", {1, 2}},
        {L"(?:\\b[0-9](?:'?[0-9])*\\.|\\b[0-9](?:'?[0-9])*[eE])", L"12 3.5 4'0e1", {3, 7, 9}},
        {L"(?i)ab", L"xAB", {0, 1, 2}},
    };
    for (const LeadCase& c : cases) {
        PatternStart start = PatternStart::of(c.pattern, zem::REGEX_CAPTURE_GROUP);
        std::wstring text(c.line);
        std::vector<int32_t> holds;
        for (int32_t at = 0; at < static_cast<int32_t>(text.size()); ++at) {
            if (start.leadHoldsAt(text.data(), static_cast<int32_t>(text.size()), at))
                holds.push_back(at);
        }
        EXPECT_EQ(c.holds, holds) << narrow(c.pattern) << " on \"" << narrow(c.line) << "\"";
    }
}

struct LiteralCase {
    const wchar_t* pattern;
    int groups; // -1: the engine is needed
};

// A pattern of plain literals is matched without the engine: at every place of every line
// the literal found must be the engine's match, groups included.
TEST(PatternStartTest, LiteralPatternsMatchAsTheEngineDoes) {
    const LiteralCase cases[] = {
        {L";", 0},
        {L"(\\()", 1},
        {L"==|!=|<=|>=", 0},
        {L"[+\\-*\\/%]", 0},
        {L"->|\\.\\.\\.", 0},
        {L"(?:if|else)", 0},
        {L"a|ab", -1},
        {L"\\.(?![0-9])", -1},
        {L"(a)(b)", -1},
        {L"(?<n>a)", -1},
        {L"(a)|b", -1},
        {L"x+", -1},
        {L"(x|y)z", -1},
        // An atomic group or a possessive repeat keeps its first choice: "abc" stands where
        // the engine matches nothing. Both were taken for literals before.
        {L"(?>a|ab)c", -1},
        {L"(?:a|ab)?+c", -1},
        {L"(?>ab)c", 0},
        {L"x{2}", -1},
        {L"\U0001F600|\u00e9", 0},
        // Words between two \b, a word that begins another among them.
        {L"\\bif\\b", 0},
        {L"\\b(?:int|int8_t|u?int(?:16|32)_t)\\b", 0},
        {L"\\b(case)\\b", 1},
        {L"\\bif", -1},
        {L"\\b(?:if|->)\\b", -1},
        {L"\\b(?:if|)\\b", -1},
        {L"\\b(?:if|else)\\b(?=\\s)", -1},
        {L"\\bif\\\\b", -1},
        {L"\\b(if)(else)\\b", -1},
    };
    const std::wstring lines[] = {
        L"a == b; c != (d) <= e >= f",
        L"p->q... if else ab",
        L"+-*/% ;((",
        L"int8_t int8 xint uint16_t int32_t_ (int) case_ case:",
        L"if\\b ifelse if(else) _if",
        L"\u00e9if if\u00e9 \u00e9int int",
        L"abc ac xx \U0001F600\u00e9",
    };
    for (const LiteralCase& c : cases) {
        PatternStart start = PatternStart::of(c.pattern, zem::REGEX_CAPTURE_GROUP);
        EXPECT_EQ(c.groups, start.literalGroups()) << narrow(c.pattern);
        if (start.literalGroups() < 0)
            continue;
        zem::RegExPtr regex = zem::RegEx::create(c.pattern);
        std::unique_ptr<zem::MatchResultsRegEx> results = zem::createMatchResultsRegEx();
        for (const std::wstring& line : lines) {
            for (int32_t at = 0; at < static_cast<int32_t>(line.size()); ++at) {
                zem::RegEx::match(results.get(), regex.get(), line.data(), line.data() + line.size(), line.data() + at);
                int32_t length = start.literalLengthAt(line.data(), static_cast<int32_t>(line.size()), at);
                // Only a unit outside ASCII beside a word leaves it to the engine.
                if (length == PatternStart::ASK_ENGINE) {
                    EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](wchar_t u) { return u >= 0x80; }));
                    continue;
                }
                int32_t engine = results->isMatched() ? results->getEnd(0) - at : 0;
                EXPECT_EQ(engine, length) << narrow(c.pattern) << " at " << at << " of \"" << narrow(line) << "\"";
                if (results->isMatched()) {
                    EXPECT_EQ(c.groups + 1, results->getCount()) << narrow(c.pattern);
                }
            }
        }
    }
}

struct LineCase {
    const wchar_t* pattern;
    const wchar_t* line;
    bool canMatch;
};

// A line without a unit that every match holds is passed over without the engine.
TEST(PatternStartTest, PassesOverLinesWithoutARequiredUnit) {
    const LineCase cases[] = {
        {L"^\\s*((#)\\s*if)\\b", L"  if (x)", false},
        {L"^\\s*((#)\\s*if)\\b", L"  #if X", true},
        {L"\\b(\\w+)\\s*(\\()", L"a = b;", false},
        {L"\\b(\\w+)\\s*(\\()", L"a = b(c);", true},
        {L"(?:x|y)?z", L"zz", true},
        {L"(?:x|y)?z", L"xy", false},
        {L"a(?:b|c)+", L"ab", true},
        {L"(?=#)\\w", L"abc", false}, // a positive look-around's text is in the line too
        {L"^(?=\\s*#\\s*define\\b)", L"int x;", false},
        {L"^(?=\\s*#\\s*define\\b)", L"#define X", true},
        {L"(?<=#)x", L"ax", false},
        {L"(?!#)x", L"x", true},
        {L"(?=a)|(?=b)", L"b", true},
        {L"if", L"IF", false},
    };
    for (const LineCase& c : cases) {
        ScannedLine line;
        std::wstring text(c.line);
        line.scan(text.data(), static_cast<int32_t>(text.size()));
        EXPECT_EQ(c.canMatch, PatternStart::of(c.pattern, zem::REGEX_CAPTURE_GROUP).canMatchIn(line.present))
            << narrow(c.pattern) << " on \"" << narrow(c.line) << "\"";
    }
    ScannedLine upper;
    std::wstring text(L"IF");
    upper.scan(text.data(), 2);
    EXPECT_TRUE(PatternStart::of(L"if", zem::REGEX_CAPTURE_GROUP | zem::REGEX_IGNORE_CASE).canMatchIn(upper.present));
}

// Random patterns of the syntax the grammars use, and random lines: wherever the engine
// matches, the place is offered, the lead holds and a literal pattern finds the same match.
class PatternMaker {
public:
    explicit PatternMaker(uint32_t seed) : m_state(seed) {}

    std::wstring pattern(int depth = 0) {
        std::wstring out;
        const int items = 1 + pick(4);
        for (int k = 0; k < items; ++k)
            out += item(depth);
        if (depth < 2 && pick(5) == 0)
            out += L"|" + pattern(depth + 1);
        return out;
    }

    std::wstring line() {
        static const wchar_t* pieces[] = {L"a",  L"b",  L"ab", L"x", L"1", L"23", L" ",      L"\t",     L"_",
                                          L"-",  L"{",  L"}",  L",", L"(", L")",  L"\u00e9", L"\u4e00", L"\U0001F600",
                                          L"aa", L"if", L"\\", L".", L"#", L"\"", L"b1",     L"Z"};
        std::wstring out;
        const int count = pick(12);
        for (int k = 0; k < count; ++k)
            out += pieces[pick(sizeof pieces / sizeof pieces[0])];
        return out;
    }

private:
    int pick(int n) {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<int>((m_state >> 8) % static_cast<uint32_t>(n));
    }

    std::wstring item(int depth) {
        static const wchar_t* atoms[] = {
            L"a",   L"b",   L"x",      L"1",          L"\\d",           L"\\w",         L"\\W", L"\\s",
            L"\\S", L".",   L"[ab]",   L"[^a-c]",     L"[\\w-]",        L"[[:alpha:]]", L"\\.", L"\\{",
            L"{",   L"}",   L",",      L"\\b",        L"\\B",           L"^",           L"$",   L"\\A",
            L"\\z", L"\\G", L"\u00e9", L"\U0001F600", L"[\U0001F600a]", L"\\h",         L"if",  L"-"};
        static const wchar_t* repeats[] = {L"",     L"",     L"",     L"?",       L"*",   L"+",    L"??",    L"*?",
                                           L"+?",   L"?+",   L"*+",   L"++",      L"{2}", L"{2}?", L"{1,2}", L"{1,2}?",
                                           L"{,2}", L"{2,}", L"{2}+", L"{1,2,3}", L"{,}", L"{0}"};
        std::wstring atom;
        switch (depth < 2 ? pick(8) : 7) {
        case 0:
            atom = L"(" + pattern(depth + 1) + L")";
            break;
        case 1: {
            static const wchar_t* opens[] = {L"(?:", L"(?>", L"(?=", L"(?!", L"(?<=", L"(?<!", L"(?i:"};
            const wchar_t* open = opens[pick(7)];
            atom = open + pattern(depth + 1) + L")";
            // A look-behind must have a fixed length: the engine refuses the rest.
            if (open[2] == L'<')
                atom = std::wstring(open) + L"ab|c)";
            break;
        }
        default:
            atom = atoms[pick(sizeof atoms / sizeof atoms[0])];
        }
        return atom + repeats[pick(sizeof repeats / sizeof repeats[0])];
    }

    uint32_t m_state;
};

TEST(PatternStartTest, GeneratedPatternsAreOfferedWhereTheEngineMatches) {
    PatternMaker maker(46);
    int compiled = 0;
    int known = 0; // read by the reader, not left to the engine
    const int rounds = getenv("PATTERN_ROUNDS") ? atoi(getenv("PATTERN_ROUNDS")) : 3000;
    for (int round = 0; round < rounds; ++round) {
        const std::wstring pattern = maker.pattern();
        if (!zem::RegEx::create(pattern)->isCompiled())
            continue;
        ++compiled;
        if (corvel::PatternTree::read(pattern, zem::REGEX_CAPTURE_GROUP).known())
            ++known;
        for (int k = 0; k < 4; ++k) {
            const std::wstring line = maker.line();
            ASSERT_TRUE(offersWhereTheEngineMatches(pattern.c_str(), line)) << "pattern " << round;
            ASSERT_TRUE(literalAsEngine(pattern.c_str(), line)) << "pattern " << round;
        }
    }
    EXPECT_GT(compiled, 1000);
    EXPECT_GT(known, compiled * 3 / 4);
    printf("%d patterns, %d compiled, %d read\n", rounds, compiled, known);
}

} // namespace

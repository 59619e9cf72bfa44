// The line parser against the reference parser, which matches every pattern with the
// engine at every character: the scope changes and end stack of every line must be the
// same, on chosen cases that once differed and on generated grammars and lines.
#include "corvel/document/LineParser.h"
#include "parsercheck/CaseGenerator.h"
#include "parsercheck/ParserComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using corvel::GrammarSketch;
using corvel::ParserCase;

struct ReferenceCase {
    const char* caught; // the fault the row caught
    GrammarSketch grammar;
    const wchar_t* text;
};

::testing::AssertionResult agreesWithReference(const ParserCase& parserCase) {
    corvel::Comparison comparison = parserCase.compare();
    if (comparison.agrees())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << parserCase.describe() << comparison.report;
}

GrammarSketch matchRule(const wchar_t* pattern) {
    return GrammarSketch::single(pattern);
}

// A begin/end rule at the top, with a match rule inside it.
GrammarSketch block(const wchar_t* begin, const wchar_t* end, const wchar_t* inner) {
    GrammarSketch sketch;
    corvel::RuleSketch outer;
    outer.name = L"b";
    outer.pattern = begin;
    outer.end = end;
    outer.children = {1};
    corvel::RuleSketch child;
    child.name = L"m";
    child.pattern = inner;
    sketch.rules = {outer, child};
    sketch.top = {0};
    return sketch;
}

// A begin/end rule at the top that holds itself.
GrammarSketch selfNested(const wchar_t* begin, const wchar_t* end) {
    GrammarSketch sketch;
    corvel::RuleSketch rule;
    rule.name = L"b";
    rule.pattern = begin;
    rule.end = end;
    rule.children = {0};
    sketch.rules = {rule};
    sketch.top = {0};
    return sketch;
}

// A begin/end rule at the top whose begin captures group 1 in a scope of its own.
GrammarSketch capturingBlock(const wchar_t* begin, const wchar_t* end) {
    GrammarSketch sketch = selfNested(begin, end);
    sketch.rules[0].children.clear();
    sketch.rules[0].captures = {{1, L"c"}};
    return sketch;
}

TEST(LineParserReferenceTest, ChosenCasesAgree) {
    const std::wstring deep = std::wstring(corvel::LineParser::MAX_NESTING + 3, L'(') + L"()x)\n)(";
    const ReferenceCase cases[] = {
        {"a search started between the halves of a surrogate pair", matchRule(L"[^\\w\\s]+"), L"a\U00020000b"},
        {"a search started between the halves of a surrogate pair", matchRule(L"\\W+"), L"a\U00020000b"},
        {"a search started between the halves of a surrogate pair", matchRule(L"\\W"), L"\U0001F600\U0001F600 x"},
        {"a search started between the halves of a surrogate pair", matchRule(L"[^a]"), L"a\U0001D400a"},
        {"a second empty begin match stepped into a surrogate pair", selfNested(L"(?i)", L"$"), L"\U00020000"},
        {"the first half of a pair ending the text read with the unit past the end", matchRule(L"~\\W"), L"a~\xD835"},
        {"regions nested past the bound", selfNested(L"\\(", L"\\)"), deep.c_str()},
        {"regions nested past the bound", selfNested(L"(?=.)", L"$"), deep.c_str()},
        {"x{n}? read as a lazy x{n}", matchRule(L"a{2}?b"), L"b"},
        {"x{n}? read as a lazy x{n}", matchRule(L"\\d{3}?x"), L"x 12x"},
        {"x{n}? read as a lazy x{n}", matchRule(L"(?:ab){2}?c"), L"c abc"},
        {"x{1,2,3} read as a repeat", matchRule(L"a{1,2,3}b"), L"a{1,2,3}b ab"},
        {"a character above U+FFFF in a pattern read as two", matchRule(L"\U0001F600?x"), L"x"},
        {"a character above U+FFFF in a pattern read as two", matchRule(L"\U0001F600*y"), L"zy"},
        {"a character above U+FFFF in a pattern read as two", matchRule(L"/[.]*+\\B\U0001D400*+"), L"/"},
        {"a character above U+FFFF in a pattern read as two", block(L"[^\\d.\u00E9].(?=\U0001D400?\?)|<", L"$", L"k"),
         L"  "},
        {"x{n}? read as a lazy x{n}", matchRule(L"^\"{2}?.|(\u00C9{2,}.{2,}.)"), L" "},
        {"an end pattern filled from the begin match across lines", block(L"<<(\\w+)", L"^\\1$", L"\\w+"),
         L"<<EOF\nEOX\nEOF\ny"},
        {"\\G where the begin match ended, on the next line when it took the break", block(L"x$", L"\\G.", L"y"),
         L"x\nyz"},
        {"a look-ahead's capture overwritten by plain text before it in a line's first part",
         capturingBlock(L"(?=(7)?)", L"(?=(7)?)"), L"\n7/"},
        {"a look-ahead's capture overwritten by plain text before it in a line's first part",
         capturingBlock(L"(?=(7)?)", L"(?=(7)?)"), L"\nab7/"},
        {"runs at one place cut to one after a line's first part",
         capturingBlock(L"(?=(7/?))|(?=/)", L"(?=(7/?))|(?=/)"), L"\n7/"},
    };
    for (const ReferenceCase& row : cases)
        EXPECT_TRUE(agreesWithReference(ParserCase{row.grammar, row.text})) << row.caught;
}

// An escape or a class at k is one item: k is left on its last unit, and true is returned.
bool skipsEscapeOrClass(const std::wstring& pattern, size_t& k) {
    if (pattern[k] == L'\\') {
        ++k;
        return true;
    }
    if (pattern[k] != L'[')
        return false;
    for (++k; k < pattern.size() && pattern[k] != L']'; ++k)
        k += pattern[k] == L'\\' ? 1 : 0;
    return true;
}

// Whether a group that holds a repeated group is itself repeated somewhere in the pattern.
bool repeatsARepeatedGroup(const std::wstring& pattern) {
    std::vector<bool> holds{false}; // per open group: whether a repeated group is inside it
    for (size_t k = 0; k < pattern.size(); ++k) {
        const wchar_t c = pattern[k];
        if (skipsEscapeOrClass(pattern, k))
            continue;
        if (c == L'(') {
            holds.push_back(false);
        } else if (c == L')' && holds.size() > 1) {
            const bool inner = holds.back();
            holds.pop_back();
            const bool repeated = k + 1 < pattern.size() && std::wcschr(L"?*+{", pattern[k + 1]);
            if (repeated && inner)
                return true;
            holds.back() = holds.back() || inner || repeated;
        }
    }
    return false;
}

// The product of the counts of times the pattern's bounded repeats can take, a repeated
// group's own taken once per time it repeats.
uint64_t boundedWays(const std::wstring& pattern) {
    std::vector<uint64_t> ways{1}; // per open group: the ways of what it holds so far
    auto repeat = [&](uint64_t inner, uint64_t count, uint64_t most) {
        uint64_t total = count;
        for (uint64_t k = 0; k < most; ++k)
            total = std::min<uint64_t>(total * inner, 1u << 30);
        ways.back() = std::min<uint64_t>(ways.back() * total, 1u << 30);
    };
    uint64_t last = 1; // the ways of the item before a repeat (a closed group's)
    for (size_t k = 0; k < pattern.size(); ++k) {
        const wchar_t c = pattern[k];
        const bool next = k + 1 < pattern.size();
        const uint64_t item = last;
        last = 1;
        if (skipsEscapeOrClass(pattern, k))
            continue;
        if (c == L'(') {
            k += next && pattern[k + 1] == L'?' ? 1 : 0; // an opener, not a repeat
            ways.push_back(1);
        } else if (c == L')' && ways.size() > 1) {
            last = ways.back();
            ways.pop_back();
            ways.back() = std::min<uint64_t>(ways.back() * last, 1u << 30);
        } else if (c == L'?') {
            ways.back() /= item;
            repeat(item, 2, 1);
            k += next && (pattern[k + 1] == L'?' || pattern[k + 1] == L'+') ? 1 : 0;
        } else if (c == L'*' || c == L'+') {
            k += next && (pattern[k + 1] == L'?' || pattern[k + 1] == L'+') ? 1 : 0;
        } else if (c == L'{') {
            const size_t close = pattern.find(L'}', k);
            const std::wstring inside = pattern.substr(k + 1, close - k - 1);
            k = close;
            const bool lazy = k + 1 < pattern.size() && pattern[k + 1] == L'?';
            const size_t comma = inside.find(L',');
            ways.back() /= item;
            if (comma == std::wstring::npos) {
                const uint64_t times = std::stoul(inside);
                repeat(item, lazy ? 2 : 1, times); // x{n}? is an optional x{n}
            } else if (inside.find(L',', comma + 1) == std::wstring::npos && comma + 1 < inside.size()) {
                const uint64_t low = comma ? std::stoul(inside.substr(0, comma)) : 0;
                const uint64_t high = std::stoul(inside.substr(comma + 1));
                repeat(item, high - low + 1, high);
            } else {
                ways.back() *= item; // plain text, or unbounded
            }
            k += lazy ? 1 : 0;
        }
    }
    return ways.front();
}

// Repeats nested deep, or many of them in a row, run the engine for seconds at every place
// of a long run of units that every class in them takes, which the fuzzer takes for a hang.
TEST(LineParserReferenceTest, GeneratedPatternsKeepTheEngineQuick) {
    int patterns = 0;
    for (uint64_t n = 0; n < 2000; ++n) {
        corvel::SeededChoices choices(20261218ull * 1000003u + n);
        for (const corvel::RuleSketch& rule : corvel::CaseGenerator(choices).make().grammar.rules) {
            for (const std::wstring* pattern : {&rule.pattern, &rule.end}) {
                ++patterns;
                EXPECT_FALSE(repeatsARepeatedGroup(*pattern))
                    << "case " << n << ": " << ::testing::PrintToString(*pattern);
                EXPECT_LE(boundedWays(*pattern), 256u) << "case " << n << ": " << ::testing::PrintToString(*pattern);
            }
        }
    }
    EXPECT_GT(patterns, 2000);
}

// A few thousand generated cases; CORVEL_PARSER_CHECK_SEED and CORVEL_PARSER_CHECK_CASES
// run others and more of them.
TEST(LineParserReferenceTest, GeneratedCasesAgree) {
    const char* seedText = std::getenv("CORVEL_PARSER_CHECK_SEED");
    const char* casesText = std::getenv("CORVEL_PARSER_CHECK_CASES");
    const uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 20261212;
    const int cases = casesText ? std::atoi(casesText) : 3000;
    int failed = 0;
    int matched = 0; // cases in which some rule matched
    int n = 0;
    for (; n < cases && failed < 3; ++n) {
        corvel::SeededChoices choices(seed * 1000003u + static_cast<uint64_t>(n));
        ParserCase made = corvel::CaseGenerator(choices).make();
        corvel::Comparison comparison = made.compare();
        matched += comparison.tokens > 0 ? 1 : 0;
        if (comparison.agrees())
            continue;
        ++failed;
        ParserCase small = made.shrunk();
        ADD_FAILURE() << "seed " << seed << " case " << n << ", shrunk:\n"
                      << small.describe() << small.compare().report;
    }
    std::printf("[          ] %d generated cases, %d of them with matches\n", n, matched);
}

} // namespace

#include "corvel/document/Document.h"
#include "corvel/document/FinderBoyerMoore.h"
#include "corvel/document/FinderRegEx.h"
#include "corvel/document/Replacer.h"
#include "support/ShownText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using corvel::Document;

std::string narrow(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w)
        out += c == L'\n' ? std::string("\\n") : std::string(1, c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// A document holding text with its gap at split, so searches cross the gap.
std::unique_ptr<Document> documentOf(const std::wstring& text, size_t split) {
    std::unique_ptr<Document> document(new Document(nullptr));
    document->lockEdit();
    document->beginEdit(nullptr, true);
    split = std::min(split, text.size());
    document->insertText(0, static_cast<int32_t>(text.size() - split), text.data() + split, 0);
    document->insertText(0, static_cast<int32_t>(split), text.data(), 0);
    document->endEdit();
    document->unlockEdit();
    return document;
}

std::string describe(const zem::MatchResults& r) {
    if (!r.isMatched())
        return "none";
    std::string out;
    for (int i = 0; i < r.getCount(); ++i)
        out += (i ? " " : "") + std::to_string(r.getBegin(i)) + "-" + std::to_string(r.getEnd(i));
    return out;
}

struct Search {
    const wchar_t* text;
    const wchar_t* pattern;
    bool regex;
    bool ignoreCase;
    bool wholeWord;
    int32_t lower;
    int32_t upper; // -1: the text's end
    bool backward;
    const char* expected;
};

::testing::AssertionResult findsAs(const Search& s) {
    std::wstring text = s.text;
    for (size_t split : {size_t(0), text.size() / 2, text.size()}) {
        std::unique_ptr<Document> document = documentOf(text, split);
        std::unique_ptr<corvel::Finder> finder;
        if (s.regex) {
            auto* regex = new corvel::FinderRegEx(s.pattern, s.ignoreCase);
            finder.reset(regex);
            regex->setWholeWords(s.wholeWord);
        } else
            finder.reset(new corvel::FinderBoyerMoore(s.pattern, s.ignoreCase, s.wholeWord));
        int32_t upper = s.upper < 0 ? document->getLength() : s.upper;
        std::string actual = describe(finder->find(*document, s.lower, upper, s.backward));
        if (actual != s.expected)
            return ::testing::AssertionFailure() << narrow(s.pattern) << " in \"" << narrow(text) << "\" (gap at "
                                                 << split << ") found " << actual << ", expected " << s.expected;
    }
    return ::testing::AssertionSuccess();
}

TEST(FinderTest, LiteralSearchesBothWays) {
    const Search cases[] = {
        {L"xxabcxx", L"abc", false, false, false, 0, -1, false, "2-5"},
        {L"xxabcxx", L"abc", false, false, false, 0, -1, true, "2-5"},
        {L"xxabcxx", L"abc", false, false, false, 3, -1, false, "none"},
        {L"xxabcxx", L"abc", false, false, false, 0, 4, true, "none"},
        {L"abcabc", L"abc", false, false, false, 0, -1, true, "3-6"},
        {L"abcabc", L"abc", false, false, false, 1, -1, false, "3-6"},
        {L"xaBcx", L"ABC", false, true, false, 0, -1, false, "1-4"},
        {L"xaBcx", L"ABC", false, false, false, 0, -1, false, "none"},
        {L"cabd ab", L"ab", false, false, true, 0, -1, false, "5-7"},
        {L"ab cabd", L"ab", false, false, true, 0, -1, true, "0-2"},
        {L"cabd", L"ab", false, false, true, 1, 3, false, "none"},
        {L"ab", L"abc", false, false, false, 0, -1, false, "none"},
        {L"ab", L"abc", false, false, false, 0, -1, true, "none"},
        {L"x\x0141y Ay", L"Ay", false, false, false, 0, -1, false, "4-6"},
        {L"aaaa", L"aa", false, false, false, 0, -1, true, "2-4"},
        {L"", L"a", false, false, false, 0, 0, false, "none"},
        {L"abababc", L"ababc", false, false, false, 0, -1, false, "2-7"},
    };
    for (const Search& s : cases)
        EXPECT_TRUE(findsAs(s));
}

TEST(FinderTest, RegExSearchesBothWays) {
    const Search cases[] = {
        {L"one two three", L"t(w|h)", true, false, false, 0, -1, false, "4-6 5-6"},
        {L"one two three", L"t(w|h)", true, false, false, 0, -1, true, "8-10 9-10"},
        {L"ab12cd34ef", L"[0-9]+", true, false, false, 0, 10, true, "7-8"},
        {L"ab12cd34ef", L"[a-z][0-9]+", true, false, false, 0, 10, true, "5-8"},
        {L"abc", L"a", true, false, false, 0, -1, true, "0-1"},
        {L"ABC", L"b", true, true, false, 0, -1, false, "1-2"},
        {L"a(b)?c", L"a(x)?", true, false, false, 0, -1, false, "0-1 -1--1"},
        {L"a\nb", L"^b", true, false, false, 1, -1, false, "2-3"},
        {L"ab", L"^b", true, false, false, 1, -1, false, "none"},
        {L"walking talks", L"[a-zA-Z]+ing", true, false, false, 0, -1, false, "0-7"},
        {L"walking talks", L"[a-zA-Z]+ing", true, false, false, 1, -1, false, "1-7"},
    };
    for (const Search& s : cases)
        EXPECT_TRUE(findsAs(s));
}

// Caught in the window: with RegEx checked, "Whole words" was ignored, and renaming "count"
// wrote into "counter" and "account". An expression's match stands as a plain one does.
TEST(FinderTest, RegExWholeWordsStandAsPlainOnes) {
    const Search cases[] = {
        {L"counter count account", L"count", true, false, true, 0, -1, false, "8-13"},
        {L"counter count account", L"count", true, false, true, 0, -1, true, "8-13"},
        {L"counter account", L"count", true, false, true, 0, -1, false, "none"},
        {L"xcount count", L"(c)ount", true, false, true, 0, -1, false, "7-12 7-8"},
        {L"COUNTER Count", L"count", true, true, true, 0, -1, false, "8-13"},
        {L"a count_x count.", L"co\\w+", true, false, true, 0, -1, false, "2-9"},
        {L"a count_x count.", L"co\\w+", true, false, true, 0, -1, true, "10-15"},
        {L"f(x, y)", L"[a-z]", true, false, true, 1, -1, false, "2-3"},
        // The same texts found as plain find finds them.
        {L"counter count account", L"count", false, false, true, 0, -1, false, "8-13"},
        {L"f(x, y)", L"y", false, false, true, 0, -1, true, "5-6"},
    };
    for (const Search& s : cases)
        EXPECT_TRUE(findsAs(s));
}

// The literal scan ahead of the engine reads the whole run of units a match may use around each
// place the literal is found; with it, a match passed over for not standing as a whole word
// started the scan again a unit on, and one long word was read once for each of its letters
// (26 s for a word of 200 000 letters, many minutes for this one). Whole words are searched by
// the engine alone.
TEST(FinderTest, RegExWholeWordsReadALongWordOnce) {
    std::wstring text(1500000, L'a');
    text += L" a";
    std::unique_ptr<Document> document = documentOf(text, 0);
    corvel::FinderRegEx finder(L"a", false);
    finder.setWholeWords(true);
    EXPECT_EQ("1500001-1500002", describe(finder.find(*document, 0, document->getLength(), false)));
    EXPECT_FALSE(finder.gaveUp());
}

// Caught: ignoring case, an expression matched ASCII letters of the other case only ("É" missed "é").
TEST(FinderTest, RegExIgnoringCaseFoldsEveryScript) {
    const Search cases[] = {
        {L"caf\x00e9 CAF\x00c9", L"CAF\x00c9", true, true, false, 0, -1, false, "0-4"},
        {L"x \x0416\x0443\x043a", L"\x0436\x0443\x041a", true, true, false, 0, -1, false, "2-5"},
        {L"x \x03a3\x03c3", L"\x03c3+", true, true, false, 0, -1, false, "2-4"},
        {L"ab \x0416", L"[\x0430-\x044f]", true, true, false, 0, -1, false, "3-4"},
        {L"\x00c9t\x00e9", L"(\x00e9)t\\1", true, true, false, 0, -1, false, "0-3 0-1"},
        {L"\x00c9t\x00e9", L"\x00e9", true, true, false, 0, -1, true, "2-3"},
        {L"\x00c9t\x00e9", L"\x00e9", true, false, false, 0, -1, false, "2-3"},
        {L"\x00c9t\x00e9", L"\x00e9T", true, true, false, 0, -1, false, "0-2"},
    };
    for (const Search& s : cases) {
        EXPECT_TRUE(findsAs(s));
        // Plain find folds the same letters alike.
        Search plain = s;
        plain.regex = false;
        if (std::wstring(s.pattern).find_first_of(L"[]()+\\") == std::wstring::npos) {
            EXPECT_TRUE(findsAs(plain));
        }
    }
}

// Found by testers: "$" matched where a selection ended mid-line, though its line went on.
TEST(FinderTest, RegExRangeEndIsALineOrWordEndOnlyWhereTheTextSaysSo) {
    const Search cases[] = {
        {L"abc", L"b$", true, false, false, 0, 2, false, "none"},
        {L"abc", L"b$", true, false, false, 0, 2, true, "none"},
        {L"ab\ncd", L"b$", true, false, false, 0, 2, false, "1-2"},
        {L"ab\r\ncd", L"b$", true, false, false, 0, 2, false, "1-2"},
        {L"ab\r\ncd", L"b\r$", true, false, false, 0, 3, false, "none"},
        {L"abc", L"c$", true, false, false, 0, -1, false, "2-3"},
        {L"hello", L"\\w+\\b", true, false, false, 0, 3, true, "none"},
        {L"hello world", L"o\\b", true, false, false, 0, 5, true, "4-5"},
        {L"hello world", L"o\\B", true, false, false, 0, 5, true, "none"},
    };
    for (const Search& s : cases)
        EXPECT_TRUE(findsAs(s));
}

// Found by testers: find previous with "\b" passed over the word end before a blank, the
// search starting right at it.
TEST(FinderTest, RegExReadsTheUnitBeforeItsStart) {
    const Search cases[] = {
        {L"ab cd", L"\\b", true, false, false, 2, -1, false, "2-2"},
        {L"ab cd", L"\\b", true, false, false, 0, 2, true, "2-2"},
        {L"ab cd", L"\\b", true, false, false, 1, -1, false, "2-2"},
        {L"abc", L"\\B", true, false, false, 1, -1, false, "1-1"},
        {L"ab cd", L"\\bc", true, false, false, 3, -1, false, "3-4"},
        {L"abcd", L"\\bc", true, false, false, 2, -1, false, "none"},
        {L"ab cd", L"b\\b", true, false, false, 0, 2, true, "1-2"},
        // A pattern that may ask for a line start keeps taking none after a unit that ends no line.
        {L"ab cd", L"^c|d", true, false, false, 3, -1, false, "4-5"},
        {L"a\nb", L"^b", true, false, false, 2, -1, false, "2-3"},
    };
    for (const Search& s : cases)
        EXPECT_TRUE(findsAs(s));
}

// The end of a selection that the text goes on past holds no empty match: it lies with the
// text after. A match that ends there is still found.
TEST(FinderTest, RegExLeavesOutAnEmptyMatchAtAClosedEnd) {
    std::unique_ptr<Document> document = documentOf(L"a\nb\nc", 2);
    corvel::FinderRegEx lineStart(L"^", false);
    EXPECT_EQ("4-4", describe(lineStart.find(*document, 0, 4, true)));
    EXPECT_EQ("2-2", describe(lineStart.findExceptEmptyAtUpper(*document, 0, 4, true)));
    EXPECT_EQ("none", describe(lineStart.findExceptEmptyAtUpper(*document, 3, 4, false)));
    EXPECT_EQ("none", describe(lineStart.findExceptEmptyAtUpper(*document, 4, 4, true)));
    corvel::FinderRegEx letters(L"[a-z]*", false);
    EXPECT_EQ("2-3", describe(letters.findExceptEmptyAtUpper(*document, 0, 3, true)));
    EXPECT_EQ("2-3", describe(letters.findExceptEmptyAtUpper(*document, 2, 3, false)));
    EXPECT_EQ("none", describe(letters.findExceptEmptyAtUpper(*document, 3, 3, false)));
}

// Caught in the window: "[,:]" and "[a-z_:]+" were refused ("unexpected end of pattern found")
// and find did nothing; a colon before a class's "]", and a "[" before "=" or "." in one, are
// members.
TEST(FinderTest, RegExClassesTakeColonsAndBracketsAsMembers) {
    const Search cases[] = {
        {L"key: value", L"[^:]+", true, false, false, 0, -1, false, "0-3"},
        {L"a:b:cd", L"[^:]+", true, false, false, 0, -1, true, "5-6"},
        {L"a,b:c", L"[,:]", true, false, false, 2, -1, false, "3-4"},
        {L"x:y", L"[:]", true, false, false, 0, -1, false, "1-2"},
        {L"(my_key:x)", L"[a-z_:]+", true, false, false, 0, -1, false, "1-9"},
        {L"p:alpha", L"[:alpha:]+", true, false, false, 0, -1, false, "0-7"},
        {L"x[=y", L"[a[=]+", true, false, false, 0, -1, false, "1-3"},
        {L"x[.y", L"[b[.]+", true, false, false, 0, -1, false, "1-3"},
        {L"a]:b", L"[]:]+", true, false, false, 0, -1, false, "1-3"},
        {L"a]:b", L"[^]:]+", true, false, false, 1, -1, false, "3-4"},
        // Read as they were: a named class, an escaped colon, a range before the colon.
        {L"ab 12:30", L"[[:digit:]:]+", true, false, false, 0, -1, false, "3-8"},
        {L"ab 12:30", L"[0-9\\:]+", true, false, false, 0, -1, false, "3-8"},
        {L"ab 12:30", L"[0-9:]+", true, false, false, 0, -1, false, "3-8"},
        {L"a[:]b", L"\\Q[:]\\E", true, false, false, 0, -1, false, "1-4"},
    };
    for (const Search& s : cases) {
        try {
            EXPECT_TRUE(findsAs(s));
        } catch (const std::exception& e) {
            ADD_FAILURE() << narrow(s.pattern) << " was refused: " << e.what();
        }
    }
}

TEST(FinderTest, BadPatternsThrowTheEngineError) {
    EXPECT_THROW(corvel::FinderRegEx(L"(a", false), std::exception);
    // Found by fuzzing: ten thousand open groups overflowed the stack while compiling.
    const std::wstring hundred = std::wstring(100, L'(') + L"a" + std::wstring(100, L')');
    EXPECT_NO_THROW(corvel::FinderRegEx(hundred, false));
    EXPECT_NO_THROW(corvel::FinderRegEx(L"[(]" + hundred + L"\\(", false)) << "no groups in classes or escapes";
    EXPECT_THROW(corvel::FinderRegEx(L"(" + hundred + L")", false), std::exception);
    EXPECT_THROW(corvel::FinderRegEx(std::wstring(10000, L'('), false), std::exception);
    // Found by fuzzing: the engine's compile never ended on a quantifier inside a comment.
    EXPECT_THROW(corvel::FinderRegEx(L"x(?#*", false), std::exception);
    // An empty quotation alone in a repeated group, which the engine would repeat without end,
    // is refused as the engine refuses that empty group.
    EXPECT_THROW(corvel::FinderRegEx(L"(?:(?:\\Q\\E))+y", false), std::exception);
}

TEST(FinderTest, CommentsMatchNothing) {
    const Search cases[] = {
        {L"ab x) abc", L"(?#(?<=\\()x(?=\\))", true, false, false, 0, -1, false, "3-4"},
        {L"ab abc", L"(?#*+?)abc", true, false, false, 0, -1, false, "3-6"},
        {L"ab abc", L"a(?#b\\)c)bc", true, false, false, 0, -1, false, "3-6"},
        {L"ab a(?#c)", L"[(?#]+c", true, false, false, 0, -1, false, "4-8"},
        {L"abc xyz", L"(?#abc)xyz", true, false, false, 0, -1, false, "4-7"},
    };
    for (const Search& s : cases)
        EXPECT_TRUE(findsAs(s));
}

// Found by fuzzing: twelve nested repeats overflowed the stack while searching. Each
// search is bounded in steps and stack and finds nothing past its bound, as it finds
// nothing when the engine refuses to run the pattern; a search within it is untouched.
TEST(FinderTest, ASearchPastItsBoundsOrRefusedFindsNothing) {
    std::wstring nested;
    for (int i = 0; i < 16; ++i)
        nested = L"(" + (nested.empty() ? std::wstring(L"a") : nested) + L")*";
    std::wstring text;
    for (int i = 0; i < 50; ++i)
        text += L"alpha beta gamma ";
    const struct {
        std::wstring pattern;
        std::wstring text;
        const char* forward;
        const char* backward; // null: not searched backward, each start being a bounded try
    } rows[] = {
        {nested + L"x", text, "none", "none"},
        {L"(a|aa)*(a|aa)*(a|aa)*(a|aa)*c", std::wstring(3000, L'a'), "none", nullptr},
        {L"(.)*", std::wstring(100000, L'q'), "none", nullptr},
        {L"(.)*", std::wstring(300, L'q'), "0-300 299-300", "300-300 -1--1"},
        // A dot repeated without bound stays one loop of the engine, whose characters may be pairs.
        {L"a.*b", L"a" + std::wstring(100000, L'q') + L"b", "0-100002", nullptr},
        {L"a.+?b", L"a" + std::wstring(100000, L'q') + L"b", "0-100002", nullptr},
        {L"a.{1,200000}b", L"a" + std::wstring(100000, L'q') + L"b", "0-100002", nullptr},
        {L"(a|aa)*c", std::wstring(40, L'a') + L"c", "0-41 39-40", "40-41 -1--1"},
        // Found by fuzzing: the engine refused this one only when it ran it, with an
        // exception that left the find.
        {L"(?$0i)beta|gamm\\0\\n", text, "none", "none"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<Document> document = documentOf(row.text, row.text.size() / 2);
        corvel::FinderRegEx finder(row.pattern, false);
        EXPECT_EQ(row.forward, describe(finder.find(*document, 0, document->getLength(), false)))
            << narrow(row.pattern.substr(0, 40));
        if (row.backward) {
            EXPECT_EQ(row.backward, describe(finder.find(*document, 0, document->getLength(), true)))
                << narrow(row.pattern.substr(0, 40)) << " backward";
        }
    }
}

// Patterns that backtrack without end, or repeat an empty quotation (which the engine
// repeated up to four billion times at each place it tried, taking no step over the text),
// over a line of a few thousand word characters: each search ends found or gives up within
// its bounded steps, forward and backward, and an empty quotation still matches the empty
// text however it is repeated.
TEST(FinderTest, PathologicalPatternsEndFoundOrTooComplex) {
    const std::wstring words(3000, L'a');
    const struct {
        const wchar_t* pattern;
        std::wstring text;
        const char* forward;
        const char* backward;
    } rows[] = {
        {L"(\\w+)\\Q\\E+(\\d+)", words + L"1", "0-3001 0-3000 3000-3001", "2999-3001 2999-3000 3000-3001"},
        {L"(\\w+)\\Q\\E*?(\\d+)", words + L"1", "0-3001 0-3000 3000-3001", "2999-3001 2999-3000 3000-3001"},
        {L"(\\w+)+x", words, "none", "none"},
        {L"(a|aa)+b", words, "none", "none"},
        {L"(\\w+)\\Q\\E+(\\d+)", words, "none", "none"},
        {L"(.*)*y", words, "none", "none"},
        {L"a\\Q\\E+b", L"xab", "1-3", "1-3"},
        {L"a\\Q\\E{4000000000}b", L"xab", "1-3", "1-3"},
        {L"(?x)a\\Q\\E +b", L"xab", "1-3", "1-3"},
        {L"(?x)(\\w+)\\Q\\E # c\n+(\\d+)", L"ab1", "0-3 0-2 2-3", "1-3 1-2 2-3"},
        {L"a\\Q\\E +b", L"xa  b", "1-5", "1-5"},
        {L"(a)\\1\\Q\\E0", L"aa0", "0-3 0-1", "0-3 0-1"},
        {L"[\\Q\\E]+", L"x\\QE", "2-4", "3-4"},
    };
    for (const auto& row : rows) {
        std::unique_ptr<Document> document = documentOf(row.text, row.text.size() / 2);
        corvel::FinderRegEx finder(row.pattern, false);
        EXPECT_EQ(row.forward, describe(finder.find(*document, 0, document->getLength(), false)))
            << narrow(row.pattern);
        EXPECT_EQ(row.backward, describe(finder.find(*document, 0, document->getLength(), true)))
            << narrow(row.pattern) << " backward";
    }
}

// Boyer-Moore against a plain scan, and the regex prefilter against the engine alone, over
// random texts of a small alphabet.
TEST(FinderTest, AgreesWithPlainSearchesOnRandomTexts) {
    std::mt19937 random(1234);
    const wchar_t alphabet[] = L"abAB ng.\n";
    const wchar_t* const patterns[] = {L"[a-b]+ng", L"ab+", L"(ab)+a", L"a{2}b", L"[aA]b\\.", L"b[n ]g", L"ng"};
    for (int round = 0; round < 200; ++round) {
        std::wstring text;
        int length = random() % 200;
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % 9];
        std::unique_ptr<Document> document = documentOf(text, random() % (length + 1));
        std::wstring literal = text.substr(random() % (length + 1), 1 + random() % 3);
        if (literal.empty())
            literal = L"ab";
        corvel::FinderBoyerMoore finder(literal, false, false);
        int32_t lower = static_cast<int32_t>(random() % (length + 1));
        size_t expected = text.find(literal, lower);
        const zem::MatchResults& found = finder.find(*document, lower, length, false);
        ASSERT_EQ(expected == std::wstring::npos ? -1 : static_cast<int>(expected), found.getBegin(0))
            << narrow(literal) << " in " << narrow(text) << " from " << lower;
        size_t last = text.rfind(literal, length);
        int32_t backwardExpected =
            last == std::wstring::npos || static_cast<int32_t>(last) < lower ? -1 : static_cast<int32_t>(last);
        ASSERT_EQ(backwardExpected, finder.find(*document, lower, length, true).getBegin(0))
            << narrow(literal) << " back in " << narrow(text) << " to " << lower;

        for (int mode = 0; mode < 4; ++mode) {
            corvel::FinderBoyerMoore fast(literal, mode & 1, mode & 2), tables(literal, mode & 1, mode & 2);
            tables.setFastScan(false);
            ASSERT_EQ(describe(tables.find(*document, lower, length, false)),
                      describe(fast.find(*document, lower, length, false)))
                << narrow(literal) << " in " << narrow(text) << " from " << lower << " mode " << mode;
        }

        corvel::FinderRegEx plain(patterns[round % 7], false), filtered(patterns[round % 7], false);
        plain.setPrefilter(false);
        ASSERT_EQ(describe(plain.find(*document, lower, length, false)),
                  describe(filtered.find(*document, lower, length, false)))
            << narrow(patterns[round % 7]) << " in " << narrow(text) << " from " << lower;
    }
}

using documenttest::shown;

const std::wstring PAIR = {wchar_t(0xD83D), wchar_t(0xDE00)};  // U+1F600
const std::wstring OTHER = {wchar_t(0xD83D), wchar_t(0xDC31)}; // U+1F431
const std::wstring LONE_HIGH(1, wchar_t(0xD83D));
const std::wstring LONE_LOW(1, wchar_t(0xDE00));

// Whether offset lies between the two units of a surrogate pair of text.
bool insidePair(const std::wstring& text, int32_t offset) {
    return offset > 0 && offset < static_cast<int32_t>(text.size()) && text[offset] >= 0xDC00 &&
           text[offset] <= 0xDFFF && text[offset - 1] >= 0xD800 && text[offset - 1] <= 0xDBFF;
}

// Every match of pattern in text replaced by "-", the matches found one after another as
// replace all finds them going forward (a unit on after an empty one, so that a search may
// start inside a pair) or going back from the end.
std::wstring dashed(const std::wstring& text, const std::wstring& pattern, bool backward) {
    std::unique_ptr<Document> document = documentOf(text, text.size() / 2);
    corvel::FinderRegEx finder(pattern, false);
    const int32_t length = document->getLength();
    std::vector<std::pair<int32_t, int32_t>> matches;
    for (int32_t at = backward ? length : 0; at >= 0 && at <= length;) {
        const zem::MatchResults& found =
            backward ? finder.find(*document, 0, at, true) : finder.find(*document, at, length, false);
        if (!found.isMatched())
            break;
        const int32_t begin = found.getBegin(0), end = found.getEnd(0);
        matches.push_back(std::make_pair(begin, end));
        if (backward)
            at = end > begin ? begin : begin - 1;
        else
            at = end > begin ? end : end + 1;
    }
    std::sort(matches.begin(), matches.end());
    std::wstring out;
    int32_t copied = 0;
    for (const std::pair<int32_t, int32_t>& match : matches) {
        out.append(text, copied, match.first - copied);
        out += L'-';
        copied = match.second;
    }
    out.append(text, copied, std::wstring::npos);
    return out;
}

struct PairCase {
    std::wstring text;
    std::wstring pattern;
    std::wstring forward;
    std::wstring backward;
};

::testing::AssertionResult keepsPairsAs(const PairCase& c) {
    for (bool backward : {false, true}) {
        const std::wstring actual = dashed(c.text, c.pattern, backward);
        const std::wstring& expected = backward ? c.backward : c.forward;
        if (actual != expected)
            return ::testing::AssertionFailure()
                   << shown(c.pattern) << " in \"" << shown(c.text) << "\" " << (backward ? "backward" : "forward")
                   << " gave \"" << shown(actual) << "\", expected \"" << shown(expected) << "\"";
    }
    return ::testing::AssertionSuccess();
}

// Found by testers: Replace All of "." with "-" in "x<U+1F600>y" replaced each half of the
// pair on its own (or one half only, for "x."), and the saved file held U+FFFD.
TEST(FinderTest, RegExKeepsSurrogatePairsWhole) {
    const PairCase cases[] = {
        {L"x" + PAIR + L"y", L".", L"---", L"---"},
        {PAIR + PAIR, L".", L"--", L"--"},
        {PAIR + L"\n" + OTHER, L"^.", L"-\n-", L"-\n-"},
        {L"a" + PAIR + L"b", L"a.b", L"-", L"-"},
        {L"x" + PAIR + L"y", L"x.", L"-y", L"-y"},
        {L"x" + PAIR + L"y", L".y", L"x-", L"x-"},
        {L"A" + PAIR + L"b", L"(?i)a.B", L"-", L"-"},
        {PAIR + PAIR + L"ab", L".{2}", L"--", L"--"},
        {L"x" + PAIR + L"y", L"x.?y", L"-", L"-"},
        {L"x" + PAIR + L"y", L"x.+?", L"-y", L"-y"},
        {L"x" + PAIR + L"y", L"x.*", L"-", L"-"},
        {L"a" + PAIR, L"(.+)(.+)", L"-", L"-"},
        {L"x" + PAIR, L"(.*)(.)", L"-", L"--"},
        // A look-behind keeps its fixed width in units.
        {L"ab" + PAIR, L"ab(?<=.b).", L"-", L"-"},
        // A negated class or escape takes units: never half a pair.
        {L"x" + PAIR + L"y", L"[^a]", L"-" + PAIR + L"-", L"-" + PAIR + L"-"},
        {L"x" + PAIR + L"y", L"\\W", L"x" + PAIR + L"y", L"x" + PAIR + L"y"},
        {PAIR + L"ab", L"\\S", PAIR + L"--", PAIR + L"--"},
        {L"ab" + PAIR, L"\\D", L"--" + PAIR, L"--" + PAIR},
        {L"x" + PAIR + L"y", L"[^a]+", L"-", L"---"},
        {L"a" + PAIR + OTHER + L"b", L"\\W+", L"a-b", L"a--b"},
        {L"a" + PAIR, L"a\\W", L"a" + PAIR, L"a" + PAIR},
        // Nor does a group end inside one, which a replacement would write out as half.
        {PAIR, L"([^a])+", PAIR, PAIR},
        {PAIR, L"(\\S)(\\S)", PAIR, PAIR},
        // An empty match is not taken inside a pair, wherever the search starts.
        {L"a" + PAIR + L"b", L"x*", L"-a-" + PAIR + L"-b-", L"-a-" + PAIR + L"-b-"},
        {PAIR + OTHER, L"\\B", L"-" + PAIR + L"-" + OTHER + L"-", L"-" + PAIR + L"-" + OTHER + L"-"},
        // A unit that is no pair's half is a character of its own.
        {L"a" + LONE_HIGH + L"b", L".", L"---", L"---"},
        {L"a" + LONE_LOW + L"b", L"[" + LONE_LOW + L"]", L"a-b", L"a-b"},
        {PAIR, L"[" + LONE_LOW + L"]", PAIR, PAIR},
        {LONE_LOW + LONE_HIGH, L".", L"--", L"--"},
        // Dots in classes and quotations stay literal.
        {L"a." + PAIR, L"[.]", L"a-" + PAIR, L"a-" + PAIR},
        {L"a." + PAIR, L"\\Q.\\E", L"a-" + PAIR, L"a-" + PAIR},
        {L"a]." + PAIR, L"[]x.]+", L"a-" + PAIR, L"a--" + PAIR},
        {L"a1." + PAIR, L"[[:digit:].]+", L"a-" + PAIR, L"a--" + PAIR},
    };
    for (const PairCase& c : cases)
        EXPECT_TRUE(keepsPairsAs(c));
}

// Whether no matched group of r starts or ends inside a pair of text.
bool keepsPairs(const zem::MatchResults& r, const std::wstring& text) {
    for (int i = 0; r.isMatched() && i < r.getCount(); ++i) {
        if (r.getBegin(i) >= 0 && (insidePair(text, r.getBegin(i)) || insidePair(text, r.getEnd(i))))
            return false;
    }
    return true;
}

// Every search result is checked for pairs, so generated patterns over generated texts
// holding pairs, lone halves and line breaks are searched both ways from every kind of
// place, against the engine's own reading of the units: no match or group may cut a pair,
// and where the engine's match cut none, the finder finds the same. A pattern with "." is
// compared only over texts without surrogates: "." takes a pair as one character, so ".{2}"
// spans two characters where the engine's reading spanned two units.
TEST(FinderTest, RegExMatchesCutNoPairAndAgreeWithTheEngineOtherwise) {
    std::mt19937 random(4321);
    const std::wstring pieces[] = {L"a", L"b", L" ", L"\n", PAIR, OTHER, LONE_HIGH, LONE_LOW, L"\x00E9"};
    // A pair and the low half of one written as units.
    const wchar_t* const atoms[] = {L"a",   L"b",   L".",   L"[^a]",    L"\\W",      L"\\S",      L"\\D",
                                    L"\\w", L"\\s", L"(.)", L"([^b])",  L"(\\W)",    L"[\\s\\S]", L"\xD83D\xDE00",
                                    L"\\b", L"^",   L"$",   L"(?:a|.)", L"[\xDE00]", L"\\B"};
    const wchar_t* const quantifiers[] = {L"", L"", L"", L"*", L"+", L"?", L"{2}", L"*?", L"+?", L"{1,2}"};
    int compared = 0;
    for (int round = 0; round < 1500; ++round) {
        std::wstring text;
        for (int i = random() % 10; i > 0; --i)
            text += pieces[random() % 9];
        std::wstring pattern;
        for (int i = 1 + random() % 3; i > 0; --i) {
            pattern += atoms[random() % 20];
            pattern += quantifiers[random() % 10];
            if (random() % 6 == 0)
                pattern += L"|";
        }
        std::unique_ptr<corvel::FinderRegEx> whole, units;
        try {
            whole.reset(new corvel::FinderRegEx(pattern, false));
            units.reset(new corvel::FinderRegEx(pattern, false, false));
        } catch (const std::exception&) {
            continue; // a quantified anchor, say: refused alike
        }
        const bool comparable =
            pattern.find(L'.') == std::wstring::npos ||
            std::none_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; });
        std::unique_ptr<Document> document = documentOf(text, random() % (text.size() + 1));
        const int32_t length = document->getLength();
        for (int trial = 0; trial < 4; ++trial) {
            int32_t lower = random() % (length + 1), upper = random() % (length + 1);
            if (lower > upper)
                std::swap(lower, upper);
            for (bool backward : {false, true}) {
                const std::string found = describe(whole->find(*document, lower, upper, backward));
                ASSERT_TRUE(keepsPairs(whole->find(*document, lower, upper, backward), text))
                    << shown(pattern) << " in \"" << shown(text) << "\" [" << lower << ", " << upper << ") "
                    << (backward ? "backward" : "forward") << " found " << found;
                const zem::MatchResults& plain = units->find(*document, lower, upper, backward);
                if (!comparable || !plain.isMatched() || !keepsPairs(plain, text))
                    continue;
                ++compared;
                ASSERT_EQ(describe(plain), found) << shown(pattern) << " in \"" << shown(text) << "\" [" << lower
                                                  << ", " << upper << ") " << (backward ? "backward" : "forward");
            }
        }
    }
    EXPECT_GT(compared, 1000) << "too few searches compared with the engine";
}

TEST(ReplacerTest, FormatsReadGroupsFromTheDocument) {
    std::unique_ptr<Document> document = documentOf(L"key=value", 4);
    corvel::FinderRegEx finder(L"(\\w+)=(\\w+)(x)?", false);
    const zem::MatchResults& match = finder.find(*document, 0, document->getLength(), false);
    std::wstring out = L"old";
    corvel::ReplacerFormat(L"\\U$2\\E:$1(?3:!:?)").replace(match, *document, out);
    EXPECT_EQ(L"VALUE:key?", out);
    corvel::ReplacerSimple(L"plain").replace(match, *document, out);
    EXPECT_EQ(L"plain", out);
}

} // namespace

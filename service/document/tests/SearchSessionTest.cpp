#include "corvel/document/DocumentControllerSearchSession.h"

#include "corvel/document/FormatProgram.h"
#include "corvel/document/Span.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "support/ControllerFixture.h"
#include "support/ShownText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

using corvel::DocumentController;
using corvel::DocumentControllerSearchSession;
using corvel::Selection;

using documenttest::shown;

// Replace All in one selection [start, end) of text.
struct SelectionReplace {
    const wchar_t* text;
    int32_t start;
    int32_t end;
    const wchar_t* pattern;
    const wchar_t* with;
    const wchar_t* expected;
};

// Three finds from a caret, each from where the one before left the selection, as the
// editor asks for them.
struct FindSteps {
    const wchar_t* text;
    const wchar_t* pattern;
    int32_t caret;
    bool backward;
    const char* expected; // what each of three finds selects
};

class SearchSessionTest : public documenttest::ControllerFixture {
protected:
    DocumentControllerSearchSession* session() { return controller->getSearchSession(); }
    std::pair<int32_t, int32_t> selected() {
        controller->beginEdit(DocumentController::EDIT_READ);
        const corvel::SelectionRange& range = selection()->getRanges().front();
        std::pair<int32_t, int32_t> out(range.start(), range.end());
        controller->endEdit();
        return out;
    }
    // Makes the selection's spans the search scope, as find in selection does.
    void searchSelection(int32_t start, int32_t end) {
        controller->beginEdit(DocumentController::EDIT_READ);
        selection()->selectOffsets(start, end, Selection::ID_NORMAL);
        corvel::Span* primary = controller->getSpanBinding()->createSelectionSpans(std::wstring());
        controller->endEdit();
        session()->setSearchContext(primary ? primary->getContext() : nullptr);
    }
    ::testing::AssertionResult replacesInSelectionAs(const SelectionReplace& c) {
        setText(c.text);
        searchSelection(c.start, c.end);
        if (!session()->setFinder(c.pattern, true, true, false))
            return ::testing::AssertionFailure() << "pattern refused";
        session()->setReplacer(c.with, false);
        session()->replaceAll();
        session()->setSearchContext(nullptr);
        const std::wstring actual = text();
        if (actual != c.expected)
            return ::testing::AssertionFailure()
                   << shown(c.pattern) << " in [" << c.start << ", " << c.end << ") of \"" << shown(c.text)
                   << "\" gave \"" << shown(actual) << "\", expected \"" << shown(c.expected) << "\"";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult findsInSteps(const FindSteps& c) {
        setText(c.text);
        if (!session()->setFinder(c.pattern, true, true, false))
            return ::testing::AssertionFailure() << "pattern refused";
        selectOffsets(c.caret, c.caret);
        std::string steps;
        for (int i = 0; i < 3; ++i) {
            const std::pair<int32_t, int32_t> now = selected();
            session()->setLastPosition(c.backward ? now.first : now.second);
            steps += i ? " " : "";
            if (session()->find(c.backward, nullptr))
                steps += std::to_string(selected().first) + "-" + std::to_string(selected().second);
            else
                steps += "none";
        }
        if (steps != c.expected)
            return ::testing::AssertionFailure()
                   << shown(c.pattern) << " in \"" << shown(c.text) << "\" from " << c.caret
                   << (c.backward ? " backward" : " forward") << " found " << steps << ", expected " << c.expected;
        return ::testing::AssertionSuccess();
    }
    std::wstring replaceAll(const std::wstring& text, const wchar_t* pattern, bool regex, const wchar_t* with,
                            bool format, bool* replaced = nullptr) {
        setText(text);
        EXPECT_TRUE(session()->setFinder(pattern, regex, true, false));
        session()->setReplacer(with, format);
        bool any = session()->replaceAll();
        if (replaced)
            *replaced = any;
        return this->text();
    }
};

TEST_F(SearchSessionTest, FindsBothWaysAndAsksToWrapOnce) {
    setText(L"ab ab ab");
    ASSERT_TRUE(session()->setFinder(L"ab", false, true, false));
    selectOffsets(4, 4);
    EXPECT_TRUE(session()->find(false, nullptr));
    EXPECT_EQ(std::make_pair(6, 8), selected());
    int asked = 0;
    auto wrap = [&asked] { return ++asked > 0; };
    EXPECT_TRUE(session()->find(false, wrap));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(std::make_pair(0, 2), selected());
    EXPECT_TRUE(session()->find(true, wrap));
    EXPECT_EQ(2, asked);
    EXPECT_EQ(std::make_pair(6, 8), selected());
    EXPECT_EQ(6, caret()) << "found backward, the caret stands at the start";
    // Without a wrap query the end of the text ends the search.
    EXPECT_FALSE(session()->find(false, nullptr));
}

TEST_F(SearchSessionTest, RefusesEmptyTextsAndBadPatterns) {
    EXPECT_FALSE(session()->setFinder(L"", false, true, false));
    EXPECT_FALSE(session()->setFinder(L"(a", true, true, false));
    EXPECT_FALSE(session()->find(false, nullptr));
    EXPECT_FALSE(session()->replaceAll());
}

TEST_F(SearchSessionTest, ReplaceAllEndsAfterEmptyMatchesAndSeesTheUnitBefore) {
    bool replaced = false;
    EXPECT_EQ(L"> a\n> b", replaceAll(L"a\nb", L"^", true, L"> ", false, &replaced));
    EXPECT_TRUE(replaced);
    EXPECT_EQ(L"-a-b-", replaceAll(L"ab", L"x*", true, L"-", false));
    EXPECT_EQ(L"-a-b-c-", replaceAll(L"abc", L"x*", true, L"-", false));
    EXPECT_EQ(L"<one> <two>", replaceAll(L"one two", L"(\\w+)", true, L"<$1>", true));
    EXPECT_EQ(L"b b b", replaceAll(L"aa aa aa", L"aa", false, L"b", false));
    EXPECT_EQ(L"xyz", replaceAll(L"xyz", L"q", false, L"b", false, &replaced));
    EXPECT_FALSE(replaced);
}

// Found by testers: with two whole lines selected, Replace All in the selection of "^" by
// "# " marked the line after them too, and "$" matched where a selection ended mid-line.
TEST_F(SearchSessionTest, ReplaceAllInASelectionTakesItsEndsFromTheText) {
    const SelectionReplace cases[] = {
        {L"a\nb\nc", 0, 4, L"^", L"# ", L"# a\n# b\nc"},
        {L"a\nb\nc", 2, 4, L"^", L"# ", L"a\n# b\nc"},
        {L"ab\ncd", 1, 5, L"^", L"# ", L"ab\n# cd"},
        {L"abc def", 0, 2, L"$", L";", L"abc def"},
        {L"abc def", 0, 2, L"b$", L"B", L"abc def"},
        {L"abc\ndef", 0, 3, L"c$", L"C", L"abC\ndef"},
        {L"ab\ncd", 3, 5, L"d$", L"D", L"ab\ncD"},
        {L"ab cd", 0, 1, L"a\\b", L"X", L"ab cd"},
        {L"ab cd", 0, 2, L"b\\b", L"X", L"aX cd"},
        // Only a selection ending at a line start, the text going on, leaves out an empty
        // match at its end; mid-line or at the text's end it is the selection's, as over the
        // whole text.
        {L"abcd", 1, 3, L"x*", L"-", L"a-b-c-d"},
        {L"abc\ndef", 0, 3, L"$", L";", L"abc;\ndef"},
        {L"a\nb", 0, 3, L"x*", L"-", L"-a-\n-b-"},
        {L"a\nb", 0, 3, L"$", L";", L"a;\nb;"},
        {L"a\r\nb\r\nc", 0, 6, L"^", L"# ", L"# a\r\n# b\r\nc"},
        {L"a\nb\n", 0, 4, L"^", L"# ", L"# a\n# b\n# "},
    };
    for (const SelectionReplace& c : cases)
        EXPECT_TRUE(replacesInSelectionAs(c));
}

// Found by testers: Find next with "^", "$", "\b" or "x*" selected the empty match at the
// caret and found it again each time after.
TEST_F(SearchSessionTest, FindMovesOnFromAnEmptyMatchAtTheCaret) {
    const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
    const std::wstring beforePair = L"a" + pair + L"b";
    const FindSteps cases[] = {
        {L"ab\ncd", L"^", 0, false, "3-3 none none"},
        {L"ab\ncd", L"^", 5, true, "3-3 0-0 none"},
        {L"a\nb", L"$", 0, false, "1-1 3-3 none"},
        {L"ab cd", L"\\b", 0, false, "2-2 3-3 5-5"},
        {L"ab cd", L"\\b", 5, true, "3-3 2-2 0-0"},
        {L"ab", L"x*", 0, false, "1-1 2-2 none"},
        {L"xxab", L"x*", 0, false, "0-2 2-2 3-3"},
        {beforePair.c_str(), L"x*", 1, false, "3-3 4-4 none"},
        {beforePair.c_str(), L"x*", 3, true, "1-1 0-0 none"},
    };
    for (const FindSteps& c : cases)
        EXPECT_TRUE(findsInSteps(c));
}

TEST_F(SearchSessionTest, FindAfterAnEmptyMatchWrapsOnceAndFindAsYouTypeKeepsIt) {
    setText(L"ab");
    ASSERT_TRUE(session()->setFinder(L"^", true, true, false));
    selectOffsets(0, 0);
    int asked = 0;
    auto wrap = [&asked] { return ++asked > 0; };
    session()->setLastPosition(0);
    EXPECT_TRUE(session()->find(false, wrap)) << "the only match, found again after the wrap";
    EXPECT_EQ(1, asked);
    EXPECT_EQ(std::make_pair(0, 0), selected());
    // Find as you type searches afresh from where typing began, the caret's place included.
    session()->restartAt(0);
    EXPECT_TRUE(session()->find(false, nullptr));
    EXPECT_EQ(std::make_pair(0, 0), selected());
}

// Caught: a search that gave up past its bound on a long run of word characters asked
// "Continue from the beginning?" as if the end had been reached with no match, though the
// text after the run held one ("index" a few lines on).
TEST_F(SearchSessionTest, ASearchThatGivesUpDoesNotAskToWrap) {
    setText(std::wstring(3000, L'w') + L"\nindex\n");
    ASSERT_TRUE(session()->setFinder(L"(\\w+)+x", true, true, false));
    selectOffsets(0, 0);
    session()->setLastPosition(0);
    int asked = 0;
    auto wrap = [&asked] { return ++asked > 0; };
    EXPECT_FALSE(session()->find(false, wrap));
    EXPECT_EQ(0, asked);
    // A search that ends without giving up still asks, as before.
    ASSERT_TRUE(session()->setFinder(L"(\\w+)x", true, true, false));
    session()->setLastPosition(3001);
    EXPECT_TRUE(session()->find(false, wrap));
    EXPECT_EQ(0, asked) << "found before the end";
    auto stop = [&asked] { return ++asked < 0; };
    EXPECT_FALSE(session()->find(false, stop));
    EXPECT_EQ(1, asked) << "the end reached";
}

// Caught in the window: a pattern the engine refused and a search that gave up past its bound
// did nothing the user could see, their reason only logged. The session keeps the reason for
// the front end; a search that ran, whether or not it found anything, leaves none.
TEST_F(SearchSessionTest, SaysWhyItCouldNotSearch) {
    enum Step { FIND, REPLACE, REPLACE_ALL };
    std::wstring nested;
    for (int i = 0; i <= corvel::FormatProgram::MAX_NESTING; ++i)
        nested += L"(?1:";
    const struct {
        const char* how;
        std::wstring text;
        const wchar_t* pattern;
        std::wstring format; // the replacement format of a replace
        Step step;
        const wchar_t* failure;
    } rows[] = {
        {"refused pattern", L"abc", L"(a", L"", FIND, L"Cannot compile regular expression: `mismatched parenthesis`"},
        {"refused format", L"abc", L"(b)", nested, REPLACE_ALL, nullptr},
        {"find gave up", std::wstring(3000, L'w') + L"\nindex", L"(\\w+)+x", L"", FIND,
         L"The expression is too complex to search this text with."},
        {"replace all gave up", std::wstring(3000, L'w') + L" wx", L"(\\w+)+x", L"-", REPLACE_ALL,
         L"The expression is too complex to search this text with."},
        {"replace gave up", std::wstring(3000, L'w') + L" wx", L"(\\w+)+x", L"-", REPLACE,
         L"The expression is too complex to search this text with."},
        {"nothing found", L"abc", L"x+", L"", FIND, L""},
        {"found", L"abc", L"b+", L"-", REPLACE_ALL, L""},
    };
    for (const auto& row : rows) {
        setText(row.text);
        selectOffsets(0, 0);
        session()->setLastPosition(0);
        // A failure left by the step before is not this one's.
        session()->setFinder(L"(", true, true, false);
        const bool compiled = session()->setFinder(row.pattern, true, true, false);
        if (compiled && row.step != FIND && !session()->setReplacer(row.format, true)) {
            EXPECT_NE(std::wstring::npos, session()->getFailure().find(L"Cannot read replacement format: `"))
                << row.how << ": " << shown(session()->getFailure());
            continue;
        }
        if (compiled) {
            if (row.step == FIND)
                session()->find(false, nullptr);
            else if (row.step == REPLACE)
                session()->replace(0, 0, nullptr);
            else
                session()->replaceAll();
        }
        EXPECT_EQ(std::wstring(row.failure ? row.failure : L"?"), session()->getFailure())
            << row.how << ": " << shown(session()->getFailure());
    }
}

TEST_F(SearchSessionTest, ReplaceNextMovesOnFromAnEmptyMatch) {
    setText(L"ab");
    ASSERT_TRUE(session()->setFinder(L"x*", true, true, false));
    session()->setReplacer(L"-", false);
    selectOffsets(1, 1);
    EXPECT_TRUE(session()->replace(1, 1, nullptr));
    EXPECT_EQ(L"a-b", text());
    EXPECT_EQ(std::make_pair(3, 3), selected());
    EXPECT_FALSE(session()->replace(3, 3, nullptr));
    EXPECT_EQ(L"a-b-", text());

    // In a selection, whose edits leave the caret where it stood, Replace wrote its dash at
    // the same place again and again; nor is the end of a selection that ends at a line
    // start, the text going on, a place in it.
    setText(L"abcd\nef");
    searchSelection(0, 5);
    ASSERT_TRUE(session()->setFinder(L"x*", true, true, false));
    selectOffsets(1, 1);
    std::wstring texts;
    for (int i = 0; i < 5; ++i) {
        const std::pair<int32_t, int32_t> now = selected();
        session()->replace(now.first, now.second, nullptr);
        texts += (i ? L" " : L"") + text();
    }
    session()->setSearchContext(nullptr);
    EXPECT_EQ(L"a-bcd\nef a-b-cd\nef a-b-c-d\nef a-b-c-d-\nef a-b-c-d-\nef", texts);
}

// Found by testers: Replace All of "." by "-" in "x<U+1F600>y" wrote a dash for each half of
// the pair, and an empty match was taken between them.
TEST_F(SearchSessionTest, ReplaceAllKeepsSurrogatePairsWhole) {
    const std::wstring pair = {wchar_t(0xD83D), wchar_t(0xDE00)};
    EXPECT_EQ(L"---", replaceAll(L"x" + pair + L"y", L".", true, L"-", false));
    EXPECT_EQ(L"-y", replaceAll(L"x" + pair + L"y", L"x.", true, L"-", false));
    EXPECT_EQ(L"-a-" + pair + L"-b-", replaceAll(L"a" + pair + L"b", L"x*", true, L"-", false));
    EXPECT_EQ(L"-" + pair + L"-", replaceAll(L"x" + pair + L"y", L"[^a]", true, L"-", false));
}

// An empty quotation, however it is repeated, matches the empty text at once (the engine
// repeated it up to four billion times at each place it tried); a search that backtracks past
// its bounds gives up, and Replace All then ends without writing more.
TEST_F(SearchSessionTest, ReplaceAllWithPathologicalPatternsEnds) {
    const std::wstring run(3000, L'a');
    const struct {
        std::wstring text;
        const wchar_t* pattern;
        const wchar_t* with;
        std::wstring expected;
    } rows[] = {
        {L"abc12 de3 fg", L"(\\w+)\\Q\\E+(\\d+)", L"$2-$1", L"2-abc1 3-de fg"},
        {L"axbx", L"x\\Q\\E*", L"-", L"a-b-"},
        {L"axbx", L"\\Q\\E+x", L"-", L"a-b-"},
        {run + L" ax", L"(\\w+)+x", L"-", run + L" ax"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, replaceAll(row.text, row.pattern, true, row.with, true)) << row.pattern;
    // Each match is found only after a costly failure at every place before it, well within the
    // bound of one search; the searches of one Replace All share one bound, so it gives up
    // partway instead of running on for as long as the text has lines.
    std::wstring lines;
    for (int i = 0; i < 200; ++i)
        lines += std::wstring(27, L'a') + L" x\n";
    const std::wstring after = replaceAll(lines, L"(a|aa)+b|x", true, L"-", false);
    EXPECT_EQ(L'-', after[28]);
    EXPECT_EQ(L'x', after[after.size() - 2]);
}

TEST_F(SearchSessionTest, ReplaceNextWritesOnlyTheSelectedMatch) {
    setText(L"cat cat cat");
    ASSERT_TRUE(session()->setFinder(L"cat", false, true, false));
    session()->setReplacer(L"dog", false);
    selectOffsets(0, 0);
    ASSERT_TRUE(session()->find(false, nullptr));
    EXPECT_TRUE(session()->replace(0, 3, nullptr));
    EXPECT_EQ(L"dog cat cat", text());
    EXPECT_EQ(std::make_pair(4, 7), selected());
    // A range that is not a match is left alone; the search still moves on.
    EXPECT_TRUE(session()->replace(3, 6, nullptr));
    EXPECT_EQ(L"dog cat cat", text());
}

// Caught in the window: Replace looked for the selected match in the selection alone, where a
// pattern that looks past its match ("alpha(?= end)") never matched; each Replace found and
// selected the same match again and never replaced it. A match is one as find saw it, with the
// text after it up to the end of the searched range.
TEST_F(SearchSessionTest, ReplaceNextWritesAMatchThatLooksPastItsEnd) {
    const struct {
        const wchar_t* text;
        const wchar_t* pattern;
        bool regex;
        int32_t scopeEnd; // the end of a selection searched; 0: the document
        const wchar_t* expected;
    } rows[] = {
        {L"alpha end", L"alpha(?= end)", true, 0, L"X end"},
        {L"alpha end alpha", L"alpha(?! )", true, 0, L"alpha end X"},
        {L"alpha end\nmore", L"alpha(?= end)", true, 9, L"X end\nmore"},
        {L"alpha end", L"alpha", false, 0, L"X end"},
        // What looks past the searched selection does not see the text after it.
        {L"alpha end", L"alpha(?= end)", true, 5, L"alpha end"},
    };
    for (const auto& row : rows) {
        setText(row.text);
        if (row.scopeEnd)
            searchSelection(0, row.scopeEnd);
        ASSERT_TRUE(session()->setFinder(row.pattern, row.regex, true, false));
        session()->setReplacer(L"X", false);
        selectOffsets(0, 0);
        session()->setLastPosition(0);
        if (session()->find(false, nullptr)) {
            const std::pair<int32_t, int32_t> match = selected();
            session()->replace(match.first, match.second, nullptr);
        }
        session()->setSearchContext(nullptr);
        EXPECT_EQ(std::wstring(row.expected), text()) << shown(row.pattern) << " in " << shown(row.text);
    }
}

// Renaming with RegEx left checked: "Whole words" holds for the expression too.
TEST_F(SearchSessionTest, ReplaceAllOfAnExpressionKeepsToWholeWords) {
    setText(L"int count = 0;\nint counter = count + 1;\naccount(count);\n");
    ASSERT_TRUE(session()->setFinder(L"count", true, true, true));
    session()->setReplacer(L"total", false);
    EXPECT_TRUE(session()->replaceAll());
    EXPECT_EQ(L"int total = 0;\nint counter = total + 1;\naccount(total);\n", text());
}

TEST_F(SearchSessionTest, SearchesStayInsideTheSelectionSpans) {
    setText(L"ab ab ab ab");
    controller->beginEdit(DocumentController::EDIT_READ);
    selection()->selectOffsets(3, 5, Selection::ID_NORMAL);
    selection()->addSelection(controller->offsetToPosition(9), controller->offsetToPosition(11), Selection::ID_NORMAL);
    corvel::Span* primary = controller->getSpanBinding()->createSelectionSpans(std::wstring());
    controller->endEdit();
    ASSERT_NE(nullptr, primary);
    session()->setSearchContext(primary->getContext());
    ASSERT_TRUE(session()->setFinder(L"ab", false, true, false));
    session()->setReplacer(L"X", false);
    EXPECT_TRUE(session()->replaceAll());
    EXPECT_EQ(L"ab X ab X", text());
}

} // namespace

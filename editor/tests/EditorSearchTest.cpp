// The editor as the search subscriber of the current document and selection: scopes,
// focus, finds both ways, find as you type, replace and replace all, and bad requests.
#include "corvel/document/FormatProgram.h"
#include "corvel/editor/EditorPositionMap.h"
#include "corvel/editor/SearchManager.h"
#include "corvel/editor/SearchRequest.h"
#include "support/EditorFixture.h"
#include "support/LogCapture.h"

#include <functional>

namespace {

using corvel::SearchRequest;

class EditorSearchTest : public edtest::EditorFixture {
protected:
    void SetUp() override {
        edtest::EditorFixture::SetUp();
        manager.reset(new corvel::SearchManager(nullptr, nullptr));
        editor->registerSearchScopes();
    }
    void TearDown() override {
        edtest::EditorFixture::TearDown();
        manager.reset();
    }
    bool run(const wchar_t* find, uint32_t action, bool backward = false,
             uint32_t scope = SearchRequest::SCOPE_CURRENT_DOCUMENT, const wchar_t* replace = L"") {
        SearchRequest request;
        request.findText = find;
        request.replaceText = replace;
        request.scopeId = scope;
        return editor->ssOnAction(&request, action, backward);
    }
    std::pair<int32_t, int32_t> selected() {
        const std::vector<corvel::SelectionRange>& ranges = selection()->getRanges();
        return {ranges.front().start(), ranges.back().end()};
    }

    std::unique_ptr<corvel::SearchManager> manager;
};

TEST_F(EditorSearchTest, RegistersBothScopesAndFollowsFocus) {
    ASSERT_NE(nullptr, manager->findScope(SearchRequest::SCOPE_CURRENT_DOCUMENT));
    ASSERT_NE(nullptr, manager->findScope(SearchRequest::SCOPE_CURRENT_SELECTION));
    EXPECT_EQ(L"Current selection", manager->findScope(SearchRequest::SCOPE_CURRENT_SELECTION)->title);
    editor->notifySearchFocus(true);
    EXPECT_EQ(editor, manager->findScope(SearchRequest::SCOPE_CURRENT_DOCUMENT)->subscriber);
    controller->setEditor(nullptr); // unbinding loses the focus for search
    EXPECT_EQ(nullptr, manager->findScope(SearchRequest::SCOPE_CURRENT_SELECTION)->subscriber);
}

TEST_F(EditorSearchTest, FindsForwardPastTheMatchAndBackwardFromItsStart) {
    setText(L"ab ab ab");
    setCaret(0, 0);
    ASSERT_TRUE(run(L"ab", corvel::SearchActionFind));
    EXPECT_EQ(std::make_pair(0, 2), selected());
    ASSERT_TRUE(run(L"ab", corvel::SearchActionFind));
    EXPECT_EQ(std::make_pair(3, 5), selected());
    ASSERT_TRUE(run(L"ab", corvel::SearchActionFind, true));
    EXPECT_EQ(std::make_pair(0, 2), selected());
}

TEST_F(EditorSearchTest, FindAsYouTypeExtendsTheMatchInPlace) {
    setText(L"a ab abc");
    setCaret(0, 0);
    ASSERT_TRUE(run(L"a", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(0, 1), selected());
    ASSERT_TRUE(run(L"ab", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(2, 4), selected());
    ASSERT_TRUE(run(L"abc", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(5, 8), selected());

    // Caught: the match of "a" at the start of the text was stepped over, so "ab" went on
    // to the next word instead of growing in place.
    setText(L"ab abc abcd");
    setCaret(0, 0);
    const wchar_t* typed[] = {L"a", L"ab", L"abc", L"abcd"};
    const std::pair<int32_t, int32_t> expected[] = {{0, 1}, {0, 2}, {3, 6}, {7, 11}};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(run(typed[i], corvel::SearchActionFindAsYouType)) << typed[i];
        EXPECT_EQ(expected[i], selected()) << typed[i];
    }
}

// Caught: typing searched on from where the first typing of the session began, whatever the
// user or a find did since, so the strip opened at another caret found the old match again.
TEST_F(EditorSearchTest, FindAsYouTypeStartsAgainWhereTheCaretOrAFindLeftIt) {
    setText(L"foo bar foo bar");
    setCaret(0, 0);
    ASSERT_TRUE(run(L"bar", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(4, 7), selected());
    setCaret(0, 8); // the user moves on
    ASSERT_TRUE(run(L"b", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(12, 13), selected());
    ASSERT_TRUE(run(L"ba", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(12, 14), selected());

    setCaret(0, 0);
    ASSERT_TRUE(run(L"foo", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(0, 3), selected());
    ASSERT_TRUE(run(L"foo", corvel::SearchActionFind)); // starts after the match
    EXPECT_EQ(std::make_pair(8, 11), selected());
    ASSERT_TRUE(run(L"foo ", corvel::SearchActionFindAsYouType));
    EXPECT_EQ(std::make_pair(8, 12), selected());
}

TEST_F(EditorSearchTest, ReplaceAllIsOneUndoStep) {
    setText(L"x-x-x");
    ASSERT_TRUE(run(L"x", corvel::SearchActionReplaceAll, false, SearchRequest::SCOPE_CURRENT_DOCUMENT, L"yy"));
    EXPECT_EQ(L"yy-yy-yy", text());
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"x-x-x", text());
}

// "Use escapes" did nothing at all: a plain search for text across lines, or a replace
// that writes a tab, could not be asked for. An expression and a format read their own
// escapes, and must not have them read twice.
TEST_F(EditorSearchTest, UseEscapesReadsBreaksTabsAndBackslashesInPlainTexts) {
    const struct {
        const wchar_t* find;
        const wchar_t* replace;
        bool escapes;
        bool regEx;
        const wchar_t* result; // after Replace All; null: nothing found
    } rows[] = {
        {L"a\\nb", L"<\\t>", true, false, L"<\t> a\\q"}, // a break found, a tab written
        {L"\\\\q", L"\\\\", true, false, L"a\nb a\\"},   // a backslash each way
        {L"\\q", L"-\\q-", true, false, L"a\nb a-\\q-"}, // any other escape as typed
        {L"a\\nb", L"x", false, false, nullptr},         // off: texts as typed
        {L"\\\\q", L"\\t", false, false, nullptr},       // off: texts as typed
        {L"a\\nb", L"\\\\", true, true, L"\\ a\\q"},     // the engine's and the format's own
    };
    for (const auto& row : rows) {
        setText(L"a\nb a\\q");
        SearchRequest request;
        request.findText = row.find;
        request.replaceText = row.replace;
        request.scopeId = SearchRequest::SCOPE_CURRENT_DOCUMENT;
        request.useEscapes = row.escapes;
        request.regularExpression = row.regEx;
        const bool found = editor->ssOnAction(&request, corvel::SearchActionReplaceAll, false);
        EXPECT_EQ(row.result != nullptr, found) << row.find;
        EXPECT_EQ(row.result ? row.result : L"a\nb a\\q", text()) << row.find;
    }
}

TEST_F(EditorSearchTest, CurrentSelectionWithNothingSelectedSearchesTheDocument) {
    setText(L"one two");
    setCaret(0, 0);
    ASSERT_TRUE(run(L"two", corvel::SearchActionFind, false, SearchRequest::SCOPE_CURRENT_SELECTION));
    EXPECT_EQ(std::make_pair(4, 7), selected());
}

// Caught in the real window: a second Replace All in the current selection, the selection
// made on other lines, replaced in the whole document: the session kept the selection scope
// whose spans the first replacement's caret moves had dropped, and so searched everywhere.
// A selection made elsewhere is the scope; a match found inside the scope keeps it.
TEST_F(EditorSearchTest, EachSelectionIsTheScopeOfItsOwnReplaceAll) {
    using Map = corvel::EditorPositionMap;
    const uint32_t SELECTION = SearchRequest::SCOPE_CURRENT_SELECTION;
    const std::wstring lines = L"a a\na a\na a\na a\n";
    // Line `line` (four units) selected whole, by the selection itself or by the keys a user
    // presses.
    const std::function<void(int32_t)> ways[] = {
        [&](int32_t line) {
            controller->beginEdit(corvel::DocumentController::EDIT_READ);
            selection()->selectOffsets(4 * line, 4 * line + 4, corvel::Selection::ID_NORMAL);
            controller->endEdit();
        },
        [&](int32_t line) {
            editor->moveCaret(corvel::Selection::ID_START_OVER, Map::DOCUMENT_START, 0);
            for (int32_t i = 0; i < line; ++i)
                editor->moveCaret(corvel::Selection::ID_START_OVER, Map::ROW_DOWN, 0);
            editor->moveCaret(corvel::Selection::ID_NORMAL, Map::ROW_DOWN, 0);
        },
    };
    for (size_t way = 0; way < 2; ++way) {
        setText(lines);
        ways[way](1);
        ASSERT_TRUE(run(L"a", corvel::SearchActionReplaceAll, false, SELECTION, L"b")) << way;
        EXPECT_EQ(L"a a\nb b\na a\na a\n", text()) << way;
        ways[way](3);
        ASSERT_TRUE(run(L"a", corvel::SearchActionReplaceAll, false, SELECTION, L"c")) << way;
        EXPECT_EQ(L"a a\nb b\na a\nc c\n", text()) << way;

        // Finding on inside the scope stays in it: the match found is the selection then.
        ways[way](2);
        ASSERT_TRUE(run(L"a", corvel::SearchActionFind, false, SELECTION)) << way;
        EXPECT_EQ(std::make_pair(8, 9), selected()) << way;
        ASSERT_TRUE(run(L"a", corvel::SearchActionFind, false, SELECTION)) << way;
        EXPECT_EQ(std::make_pair(10, 11), selected()) << way;
    }
}

TEST_F(EditorSearchTest, BadRequestsChangeNothing) {
    setText(L"abc");
    EXPECT_FALSE(run(L"", corvel::SearchActionFind));
    SearchRequest request;
    request.findText = L"(";
    request.regularExpression = true;
    request.scopeId = SearchRequest::SCOPE_CURRENT_DOCUMENT;
    EXPECT_FALSE(editor->ssOnAction(&request, corvel::SearchActionFind, false));
    zemtest::LogCapture log;
    EXPECT_FALSE(run(L"a", 0x1234));
    bool logged = false;
    for (const auto& line : log.lines())
        logged =
            logged || (line.level == 1 && line.text.find(L"Editor::ssOnAction(): Invalid search action (1234).") == 0);
    EXPECT_TRUE(logged);
    EXPECT_EQ(L"abc", text());
    EXPECT_EQ(0, controller->getEditDepth()); // every bracket closed
    controller->setEditor(nullptr);
    EXPECT_FALSE(run(L"a", corvel::SearchActionFind));
}

// Found by fuzzing: a replacement format nested past the reader's limit threw out of the
// find action; it is refused and logged as a pattern that does not compile is.
TEST_F(EditorSearchTest, AFormatTheReaderRefusesIsLoggedAndReplacesNothing) {
    std::wstring nested;
    for (int i = 0; i <= corvel::FormatProgram::MAX_NESTING; ++i)
        nested += L"(?1:";
    const uint32_t actions[] = {corvel::SearchActionReplace, corvel::SearchActionReplaceAll};
    for (uint32_t action : actions) {
        setText(L"abc abc");
        setCaret(0, 0);
        SearchRequest request;
        request.findText = L"(b)";
        request.replaceText = nested;
        request.regularExpression = true;
        request.scopeId = SearchRequest::SCOPE_CURRENT_DOCUMENT;
        zemtest::LogCapture log;
        bool returned = true;
        EXPECT_NO_THROW(returned = editor->ssOnAction(&request, action, false)) << action;
        EXPECT_FALSE(returned) << action;
        bool logged = false;
        for (const auto& line : log.lines())
            logged =
                logged || (line.text.find(L"::setReplacer(): Cannot read replacement format: ") != std::wstring::npos &&
                           line.text.find(L"The format is nested too deeply.") != std::wstring::npos);
        EXPECT_TRUE(logged) << action;
        EXPECT_EQ(L"abc abc", text()) << action;
        EXPECT_EQ(0, controller->getEditDepth()) << action;
    }
}

// The front end tells the user why nothing was searched: the editor hands it the session's
// reason for a pattern or a format refused and for a search that gave up, and none for a
// search that ran, even one that found nothing (the reason the request held before goes).
TEST_F(EditorSearchTest, TellsTheRequestWhyItCouldNotSearch) {
    const std::wstring run(3000, L'w');
    std::wstring nested;
    for (int i = 0; i <= corvel::FormatProgram::MAX_NESTING; ++i)
        nested += L"(?1:";
    const struct {
        const wchar_t* text;
        std::wstring find;
        std::wstring replace;
        uint32_t action;
        const wchar_t* failure;
    } rows[] = {
        {L"abc", L"(a", L"", corvel::SearchActionFind, L"Cannot compile regular expression: `mismatched parenthesis`"},
        {L"abc", L"(b)", nested, corvel::SearchActionReplaceAll,
         L"Cannot read replacement format: `ParserException: `The format is nested too deeply.` at "},
        {L"abc", L"(b)", L"[$1]", corvel::SearchActionReplaceAll, L""},
        {L"abc", L"x", L"", corvel::SearchActionFind, L""},
        {nullptr, L"(\\w+)+x", L"", corvel::SearchActionFind,
         L"The expression is too complex to search this text with."},
        {nullptr, L"(\\w+)+x", L"-", corvel::SearchActionReplaceAll,
         L"The expression is too complex to search this text with."},
    };
    int index = 0;
    for (const auto& row : rows) {
        ++index;
        setText(row.text ? std::wstring(row.text) : run + L" wx");
        setCaret(0, 0);
        SearchRequest request;
        request.findText = row.find;
        request.replaceText = row.replace;
        request.regularExpression = true;
        request.scopeId = SearchRequest::SCOPE_CURRENT_DOCUMENT;
        request.failure = L"left by the search before";
        editor->ssOnAction(&request, row.action, false);
        // The reason begins as given (a format's ends the places it names).
        const std::wstring expected = row.failure;
        EXPECT_EQ(expected, request.failure.substr(0, expected.empty() ? std::wstring::npos : expected.size()))
            << "row " << index;
    }
}

TEST_F(EditorSearchTest, FillsTheFindTextFromTheSelectionForTheDocumentOnly) {
    setText(L"alpha beta");
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->selectOffsets(6, 10, corvel::Selection::ID_NORMAL);
    controller->endEdit();
    std::wstring find = L"old", replace = L"kept";
    editor->fillSearchText(find, replace, SearchRequest::SCOPE_CURRENT_SELECTION);
    EXPECT_EQ(L"old", find);
    editor->fillSearchText(find, replace, SearchRequest::SCOPE_CURRENT_DOCUMENT);
    EXPECT_EQ(L"beta", find);
    EXPECT_EQ(L"kept", replace);
}

} // namespace

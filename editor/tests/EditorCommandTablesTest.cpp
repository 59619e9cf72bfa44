// The editor's command tables on a real editor: every row as registered (name, title,
// scope, keys and their priority), every handler declining without a document, and the
// commands run by their keys through the key invoker.
#include "corvel/document/LineHeader.h"
#include "corvel/editor/EditingCommands.h"
#include "corvel/editor/GotoLine.h"
#include "corvel/editor/PairedCharacterAction.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionChooser.h"
#include "corvel/widgets/afActionTriggerKey.h"
#include "corvel/widgets/Hint.h"
#include "corvel/widgets/StringDialog.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afLabel.h"
#include "support/CommandFixture.h"
#include "support/SelectedText.h"
#include "support/TestGrammar.h"
#include "../../ui_framework/widgets/tests/ModalSteps.h"

#include <string>
#include <vector>

namespace {

using corvel::TextPosition;

struct Row {
    std::wstring name;
    std::wstring title;
    std::wstring scope;
    std::vector<std::pair<std::wstring, bool>> keys; // key text, priority
};

std::vector<Row> expectedRows() {
    const wchar_t* E = L"ui.editor";
    std::vector<Row> rows = {
        {L"edit.undo", L"Undo", E, {{L"Ctrl+Z", true}}},
        {L"edit.redo", L"Redo", E, {{L"Ctrl+Y", true}, {L"Ctrl+Shift+Z", true}}},
        {L"edit.delete.forward", L"Delete Forward", E, {{L"Del", true}}},
        {L"edit.delete.backward", L"Delete Backward", E, {{L"Backspace", true}, {L"Shift+Backspace", false}}},
        {L"edit.delete.word.end", L"Delete To Word End", E, {{L"Ctrl+Del", true}}},
        {L"edit.delete.word.begin", L"Delete To Word Begin", E, {{L"Ctrl+Backspace", true}}},
        {L"edit.new_line", L"New Line", E, {{L"Enter", false}, {L"Ctrl+Enter", false}, {L"Shift+Enter", false}}},
        {L"edit.select.all", L"Select All", E, {{L"Ctrl+A", true}}},
        {L"edit.select.indent", L"Select Indent Level", E, {{L"Ctrl+Shift+Alt+A", true}}},
        {L"edit.select.lines", L"Select Lines", E, {{L"Ctrl+Shift+L", true}}},
        {L"edit.select.lines.text", L"Select Lines Text", E, {{L"Ctrl+Shift+Alt+L", true}}},
        {L"edit.select.word", L"Select Lines Text", E, {{L"Ctrl+Shift+W", true}}},
        {L"edit.copy", L"Copy", E, {{L"Ctrl+C", true}, {L"Ctrl+Ins", false}}},
        {L"edit.paste", L"Paste", E, {{L"Ctrl+V", true}, {L"Shift+Ins", false}}},
        {L"edit.cut", L"Cut", E, {{L"Ctrl+X", true}}},
        {L"edit.cut", L"Cut", E, {{L"Shift+Del", true}}},
        {L"edit.bookmark.toggle", L"Toggle bookmark", E, {{L"Ctrl+F2", true}}},
        {L"edit.bookmark.next", L"Next bookmark", E, {{L"F2", true}}},
        {L"edit.bookmark.previous", L"Previous bookmark", E, {{L"Shift+F2", true}}},
    };
    struct Move {
        const wchar_t* name;
        const wchar_t* moveTitle;
        const wchar_t* selectTitle;
        const wchar_t* rectTitle;
        const wchar_t* key;
    } const moves[] = {
        {L"char.right", L"Move Caret Right", L"Select Caret Right", L"Rect Caret Right", L"Right"},
        {L"char.left", L"Move Caret Left", L"Select Caret Left", L"Rect Caret Left", L"Left"},
        {L"line.up", L"Move Line Up", L"Select Line Up", L"Rect Line Up", L"Up"},
        {L"line.down", L"Move Line Down", L"Select Line Down", L"Rect Line Down", L"Down"},
        {L"word.right", L"Move Caret Word Right", L"Select Caret Word Right", L"Rect Caret Word Right", L"Ctrl+Right"},
        {L"word.left", L"Move Caret Word Left", L"Select Caret Word Left", L"Rect Caret Word Left", L"Ctrl+Left"},
        {L"line.home", L"Move Line Home", L"Select Line Home", L"Rect Line Home", L"Home"},
        {L"line.end", L"Move Line End", L"Select Line End", L"Rect Line End", L"End"},
        {L"page.up", L"Move Page Up", L"Select Page Up", L"Rect Page Up", L"Page-Up"},
        {L"page.down", L"Move Page Down", L"Select Page Down", L"Rect Page Down", L"Page-Down"},
        {L"document.home", L"Move Document Home", L"Select Document Home", L"Rect Document Home", L"Ctrl+Home"},
        {L"document.end", L"Move Document End", L"Select Document End", L"Rect Document End", L"Ctrl+End"},
    };
    for (const Move& m : moves)
        rows.push_back({std::wstring(L"caret.move.") + m.name, m.moveTitle, E, {{m.key, true}}});
    for (const Move& m : moves)
        rows.push_back({std::wstring(L"caret.select.normal.") + m.name, m.selectTitle, E,
                        {{std::wstring(L"Shift+") + m.key, true}}});
    for (const Move& m : moves)
        rows.push_back({std::wstring(L"caret.select.rect.") + m.name, m.rectTitle, E,
                        {{std::wstring(L"Alt+") + m.key, true}}});
    const wchar_t* S = L"ui.editor ui.editor.selection";
    const std::vector<Row> more = {
        {L"edit.lines.move.up", L"Move Lines Up", E, {{L"Ctrl+Shift+Up", true}}},
        {L"edit.lines.move.down", L"Move Lines Down", E, {{L"Ctrl+Shift+Down", true}}},
        {L"edit.lines.duplicate", L"Duplicate Lines", E, {{L"Ctrl+Shift+D", true}}},
        {L"edit.lines.indent.sel", L"Indent Lines If Selected", S, {{L"Tab", true}}},
        {L"edit.lines.unindent.sel", L"Unindent Lines If Selected", S, {{L"Shift+Tab", true}}},
        {L"edit.transpose", L"Transpose", E, {{L"Ctrl+T", true}}},
        {L"edit.inflect.uppercase", L"Uppercase", E, {{L"Ctrl+U", true}}},
        {L"edit.inflect.lowercase", L"Lowercase", E, {{L"Ctrl+Shift+U", true}}},
        {L"edit.inflect.capitalize", L"Capitalize", E, {{L"Alt+Shift+U", true}}},
        {L"edit.inflect.hyphenize", L"Hyphenize", E, {{L"Alt+Shift+U", true}}},
        {L"edit.inflect.underscore", L"Underscore", E, {{L"Alt+Shift+U", true}}},
        {L"edit.inflect.camelcase.upper", L"Upper CamelCase", E, {{L"Alt+Shift+U", true}}},
        {L"edit.inflect.camelcase.lower", L"Lower camelCase", E, {{L"Alt+Shift+U", true}}},
        {L"edit.inflect.split", L"Split To Words", E, {{L"Alt+Shift+U", true}}},
        {L"edit.inflect.systemize", L"Systemize", E, {{L"Alt+Shift+U", true}}},
        {L"show.scope", L"Show Scope", E, {{L"Ctrl+P", true}}},
        {L"launch.grammar", L"Select Grammar", E, {{L"Ctrl+Shift+G", true}}},
        {L"launch.snippet", L"Select Snippet", E, {{L"Ctrl+Space", true}}},
        {L"goto.line", L"Go To Line", E, {{L"Ctrl+G", true}}},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

::testing::AssertionResult registeredAs(const corvel::afAction* action, const Row& row) {
    if (action->getName() != row.name || action->getTitle() != row.title || action->getScopeText() != row.scope)
        return ::testing::AssertionFailure() << "row " << testing::PrintToString(row.name) << " registered as "
                                             << testing::PrintToString(action->getName()) << " / "
                                             << testing::PrintToString(action->getTitle()) << " / "
                                             << testing::PrintToString(action->getScopeText());
    const std::vector<corvel::afActionTrigger*>& triggers = action->getTriggers();
    if (triggers.size() != row.keys.size())
        return ::testing::AssertionFailure() << testing::PrintToString(row.name) << " has " << triggers.size()
                                             << " keys";
    for (size_t i = 0; i < triggers.size(); ++i) {
        auto* key = static_cast<const corvel::afActionTriggerKey*>(triggers[i]);
        if (key->getKeyCode() != corvel::afKey::parse(row.keys[i].first) || key->isPriority() != row.keys[i].second)
            return ::testing::AssertionFailure() << testing::PrintToString(row.name) << " key " << i << " is "
                                                 << testing::PrintToString(key->getText()) << " priority "
                                                 << key->isPriority();
    }
    return ::testing::AssertionSuccess();
}

class EditorCommandTablesTest : public edtest::CommandFixture {
protected:
    ::testing::AssertionResult caretIs(int32_t line, int32_t offset) {
        const TextPosition c = caret();
        if (c.line == line && c.offset == offset && selection()->isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "caret (" << c.line << ", " << c.offset << ")"
                                             << (selection()->isEmpty() ? "" : " with a selection");
    }
    std::wstring selectedText() { return edtest::selectedText(*controller); }
    // The lines that hold a marker; a line with more than one is listed twice.
    std::vector<int32_t> markedLines() {
        std::vector<int32_t> marked;
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        for (int32_t line = 0; line < controller->getLineCount(); ++line)
            if (const std::vector<corvel::LineMarker>* markers = controller->getLineMarkers(line))
                marked.insert(marked.end(), markers->size(), line);
        controller->endEdit();
        return marked;
    }
};

TEST_F(EditorCommandTablesTest, TablesRegisterEveryRowInOrder) {
    const std::vector<Row> rows = expectedRows();
    const std::vector<corvel::afAction*>& actions = registry->getActions();
    ASSERT_EQ(rows.size(), actions.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(registeredAs(actions[i], rows[i]));
    // A second registration (a second editor) adds nothing.
    corvel::EditorCmd::registerCommandTables(registry.get());
    EXPECT_EQ(rows.size(), registry->getActions().size());
}

TEST_F(EditorCommandTablesTest, EveryHandlerDeclinesWithoutADocument) {
    controller->setEditor(nullptr);
    editor->getCmd().activate();
    for (corvel::afAction* action : registry->getActions()) {
        corvel::afActionEvent event;
        event.action = action;
        EXPECT_FALSE(action->execute(&event)) << testing::PrintToString(action->getName());
    }
}

TEST_F(EditorCommandTablesTest, PlainMovesCollapseASelectionFirst) {
    setText(L"abcdefgh\nabcdefgh\nabcdefgh\nxy");
    struct Case {
        const wchar_t* key;
        int line, offset;
    } const cases[] = {
        {L"Right", 0, 5}, // collapse to the later end, no move
        {L"Left", 0, 2},  // to the earlier end
        {L"Down", 1, 5},  // collapse to the end, then one row down
        {L"Up", 0, 0},    // to the start, then up past the first row: the document start
    };
    for (const Case& c : cases) {
        select(2, 5);
        EXPECT_TRUE(press(c.key));
        EXPECT_TRUE(caretIs(c.line, c.offset)) << testing::PrintToString(std::wstring(c.key));
    }
}

TEST_F(EditorCommandTablesTest, MovesAtTheEdges) {
    setText(L"    abc\nabc   \nx\nyz");
    struct Case {
        int line, offset;
        const wchar_t* key;
        int expectLine, expectOffset;
    } const cases[] = {
        {0, 6, L"Home", 0, 4}, {0, 4, L"Home", 0, 0},   {0, 0, L"Home", 0, 4},
        {1, 0, L"End", 1, 3},  {1, 3, L"End", 1, 6},    {1, 6, L"End", 1, 3},
        {3, 0, L"Left", 2, 1}, {1, 6, L"Right", 2, 0},  {0, 2, L"Page-Up", 0, 0},
        {0, 2, L"Page-Down", 3, 2}, {2, 1, L"Ctrl+Home", 0, 0}, {0, 1, L"Ctrl+End", 3, 2},
    };
    for (const Case& c : cases) {
        setCaret(c.line, c.offset);
        EXPECT_TRUE(press(c.key));
        EXPECT_TRUE(caretIs(c.expectLine, c.expectOffset))
            << testing::PrintToString(std::wstring(c.key)) << " from (" << c.line << ", " << c.offset << ")";
    }
    setCaret(3, 2);
    EXPECT_TRUE(press(L"Shift+Right")); // the end of the last line: nothing
    EXPECT_TRUE(caretIs(3, 2));
    setCaret(2, 0);
    EXPECT_TRUE(press(L"Alt+Left")); // column 0: stays
    EXPECT_EQ(0, caret().offset);
    EXPECT_EQ(2, caret().line);
    setCaret(2, 1);
    EXPECT_TRUE(press(L"Alt+Right")); // into virtual space
    EXPECT_EQ(2, caret().offset);
    EXPECT_EQ(2, caret().line);
}

TEST_F(EditorCommandTablesTest, DeletesByKey) {
    struct Case {
        const wchar_t* text;
        int line, offset;
        const wchar_t* key;
        const wchar_t* expected;
    } const cases[] = {
        {L"ab\ncd", 0, 2, L"Del", L"abcd"},             // joins the next line
        {L"ab", 0, 2, L"Del", L"ab"},                   // the document's end
        {L"ab", 0, 2, L"Backspace", L"a"},
        {L"one two", 0, 0, L"Ctrl+Del", L" two"}, // up to the white space
        {L"one two", 0, 7, L"Ctrl+Backspace", L"one "},
        {L"ab\ncd", 1, 0, L"Ctrl+Backspace", L"abcd"}, // wraps to the previous line's end
        // A character beyond the first plane is two units: Backspace took one, leaving half
        // of it, which saving wrote as U+FFFD.
        {L"x\U0001F600y", 0, 3, L"Backspace", L"xy"},
        {L"x\U0001F600y", 0, 1, L"Del", L"xy"},
    };
    for (const Case& c : cases) {
        setText(c.text);
        setCaret(c.line, c.offset);
        EXPECT_TRUE(press(c.key));
        EXPECT_EQ(c.expected, text()) << testing::PrintToString(std::wstring(c.key)) << " on "
                                      << testing::PrintToString(std::wstring(c.text));
    }
}

// Each deleting key deletes at every caret of several, and leaves them all for the next key:
// with no text selected the carets were a selection of empty ranges, whose deletion removed
// nothing and left one caret; and the carets typing at several left behind lost all but one
// once a deletion reached past the typed text.
class SeveralCaretsTest : public EditorCommandTablesTest {
protected:
    // Three carets after the second character of each line; the last line starts with a
    // character of two units.
    void placeCarets() {
        setText(L"abcd\nabcd\n\U0001F600bcd");
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        selection()->selectRanges({corvel::SelectionRange(2, 2, 1), corvel::SelectionRange(7, 7, 2),
                                   corvel::SelectionRange(13, 13, 3)});
        controller->endEdit();
    }
};

TEST_F(SeveralCaretsTest, EachDeletingKeyDeletesAtEveryCaret) {
    struct Case {
        const wchar_t* key;
        const wchar_t* once;
        const wchar_t* twice;
    } const cases[] = {
        {L"Backspace", L"acd\nacd\n\U0001F600cd", L"cd\ncd\ncd"},
        {L"Del", L"abd\nabd\n\U0001F600bd", L"ab\nab\n\U0001F600b"},
        // Back to the words' starts; then the second line's caret takes the line break
        // before it, and the first, at the document's start, nothing.
        {L"Ctrl+Backspace", L"cd\ncd\n\U0001F600cd", L"cdcd\ncd"},
        // To the words' ends; then the line breaks after them.
        {L"Ctrl+Del", L"ab\nab\n\U0001F600b", L"abab\U0001F600b"},
    };
    for (const Case& c : cases) {
        const std::string key = testing::PrintToString(std::wstring(c.key));
        placeCarets();
        const std::wstring start = text();
        EXPECT_TRUE(press(c.key));
        EXPECT_EQ(c.once, text()) << key;
        EXPECT_TRUE(press(c.key));
        EXPECT_EQ(c.twice, text()) << key;
        EXPECT_TRUE(press(L"Ctrl+Z"));
        EXPECT_EQ(c.once, text()) << key << ": one undo step a key";
        EXPECT_TRUE(press(L"Ctrl+Z"));
        EXPECT_EQ(start, text()) << key;
    }
}

TEST_F(SeveralCaretsTest, TypingAndDeletingTakeTurnsAtEveryCaret) {
    placeCarets();
    EXPECT_TRUE(press(L"Backspace"));
    typeChar(L'X');
    EXPECT_EQ(L"aXcd\naXcd\n\U0001F600Xcd", text());
    // Back over the typed text and on past it.
    EXPECT_TRUE(press(L"Backspace"));
    EXPECT_TRUE(press(L"Backspace"));
    EXPECT_EQ(L"cd\ncd\ncd", text());
    typeChar(L'Y');
    EXPECT_EQ(L"Ycd\nYcd\nYcd", text());
}

TEST_F(EditorCommandTablesTest, UndoThenRedoByKey) {
    setText(L"ab");
    setCaret(0, 2);
    EXPECT_TRUE(press(L"Backspace"));
    EXPECT_TRUE(press(L"Ctrl+Z"));
    EXPECT_EQ(L"ab", text());
    EXPECT_TRUE(press(L"Ctrl+Y"));
    EXPECT_EQ(L"a", text());
    EXPECT_TRUE(press(L"Ctrl+Shift+Z")); // nothing left to redo
    EXPECT_EQ(L"a", text());
}

TEST_F(EditorCommandTablesTest, SelectWordAtAWordStartStaysOnTheLine) {
    setText(L"x\nalpha beta");
    setCaret(1, 6);
    EXPECT_TRUE(press(L"Ctrl+Shift+W"));
    EXPECT_EQ(L"beta", selectedText());
    setCaret(1, 0);
    EXPECT_TRUE(press(L"Ctrl+Shift+W"));
    EXPECT_EQ(L"alpha", selectedText());
}

TEST_F(EditorCommandTablesTest, SelectWordJustBeforeABlankTakesTheWordBeforeIt) {
    // Caught: the caret before the space selected the space itself, (3,4).
    setText(L"abc def");
    setCaret(0, 3);
    EXPECT_TRUE(press(L"Ctrl+Shift+W"));
    EXPECT_EQ(L"abc", selectedText());
    EXPECT_EQ(TextPosition(0, 0), selection()->getAnchor());
    EXPECT_EQ(TextPosition(0, 3), selection()->getCaret());
    setCaret(0, 7);
    EXPECT_TRUE(press(L"Ctrl+Shift+W"));
    EXPECT_EQ(L"def", selectedText());
}

TEST_F(EditorCommandTablesTest, ClipboardByKey) {
    setText(L"ab\ncd");
    select(0, 5);
    EXPECT_TRUE(press(L"Ctrl+C"));
    setCaret(1, 2);
    EXPECT_TRUE(press(L"Ctrl+V"));
    EXPECT_EQ(L"ab\ncdab\ncd", text());
    setCaret(0, 1);
    EXPECT_TRUE(press(L"Shift+Del"));
    EXPECT_EQ(L"cdab\ncd", text());
    select(0, 2);
    EXPECT_TRUE(press(L"Ctrl+X"));
    EXPECT_EQ(L"ab\ncd", text());
    setCaret(0, 0);
    EXPECT_TRUE(press(L"Ctrl+X")); // nothing selected: nothing cut
    EXPECT_EQ(L"ab\ncd", text());
    EXPECT_TRUE(press(L"Shift+Ins"));
    EXPECT_EQ(L"cdab\ncd", text());
}

TEST_F(EditorCommandTablesTest, BookmarksByKey) {
    setText(L"a\nb\nc");
    setCaret(1, 0);
    EXPECT_TRUE(press(L"Ctrl+F2"));
    setCaret(2, 1);
    EXPECT_TRUE(press(L"F2")); // wraps once to line 1
    EXPECT_TRUE(caretIs(1, 0));
    EXPECT_TRUE(press(L"Shift+F2")); // the only marked line is the caret's: stays
    EXPECT_TRUE(caretIs(1, 0));
    EXPECT_TRUE(press(L"Ctrl+F2"));
    EXPECT_EQ(nullptr, controller->getLineMarkers(1));
}

// A line joined to the one above keeps its bookmark whichever key joins them, as a line
// that an Enter at its start moves down does; a line whose text goes whole takes its
// bookmark with it.
TEST_F(EditorCommandTablesTest, ABookmarkedLineJoinedToTheLineAboveKeepsItsBookmark) {
    const struct {
        const char* what;
        const wchar_t* text;
        std::vector<int32_t> marked;
        int32_t line, column;
        const wchar_t* key;
        const wchar_t* after;
        std::vector<int32_t> markedAfter;
    } cases[] = {
        {"Delete at the end of the line above", L"one\ntwo\nthree", {1}, 0, 3, L"Del", L"onetwo\nthree", {0}},
        {"Backspace at its start", L"one\ntwo\nthree", {1}, 1, 0, L"Backspace", L"onetwo\nthree", {0}},
        {"Backspace below an empty line", L"\ntwo\nthree", {1}, 1, 0, L"Backspace", L"two\nthree", {0}},
        {"Delete at the end of an empty line above", L"\ntwo\nthree", {1}, 0, 0, L"Del", L"two\nthree", {0}},
        {"Enter at its start", L"one\ntwo", {1}, 1, 0, L"Enter", L"one\n\ntwo", {2}},
        {"Delete with both lines marked", L"one\ntwo\nthree", {0, 1}, 0, 3, L"Del", L"onetwo\nthree", {0}},
        {"Delete taking an empty marked line", L"one\n\nthree", {1}, 0, 3, L"Del", L"one\nthree", {}},
        {"Delete on the last line", L"one\ntwo", {1}, 0, 3, L"Del", L"onetwo", {0}},
    };
    for (const auto& c : cases) {
        setText(c.text);
        for (int32_t line : c.marked) {
            setCaret(line, 0);
            EXPECT_TRUE(press(L"Ctrl+F2")) << c.what;
        }
        setCaret(c.line, c.column);
        EXPECT_TRUE(press(c.key)) << c.what;
        EXPECT_EQ(c.after, text()) << c.what;
        EXPECT_EQ(c.markedAfter, markedLines()) << c.what;
        // The bookmark kept is one that the toggle takes off.
        if (!c.markedAfter.empty()) {
            setCaret(c.markedAfter[0], 0);
            EXPECT_TRUE(press(L"Ctrl+F2")) << c.what;
            EXPECT_EQ(nullptr, controller->getLineMarkers(c.markedAfter[0])) << c.what;
        }
    }
}

// Undo puts a line's bookmark back where the line comes back, and redo where the edit took
// it; the journal replays text only, which gave lines put back fresh headers.
TEST_F(EditorCommandTablesTest, UndoAndRedoPutBookmarksBackWithTheirLines) {
    const struct {
        const char* what;
        const wchar_t* text;
        std::vector<int32_t> marked;
        int32_t anchor, caret; // offsets
        const wchar_t* key;
        const wchar_t* after;
        std::vector<int32_t> markedAfter;
    } cases[] = {
        {"a line deleted whole", L"a\nb\nc", {1}, 2, 4, L"Del", L"a\nc", {}},
        {"lines deleted whole", L"a\nb\nc\nd", {1, 2, 3}, 2, 6, L"Del", L"a\nd", {1}},
        {"a line joined by Delete", L"one\ntwo", {1}, 3, 3, L"Del", L"onetwo", {0}},
        {"a line joined to a marked line", L"one\ntwo", {0, 1}, 3, 3, L"Del", L"onetwo", {0}},
        {"a line cut from inside the line above", L"one\ntwo\nthree", {1, 2}, 2, 9, L"Del", L"onhree", {0}},
        {"a line moved down", L"0\n1\n2\n3", {0, 3}, 0, 0, L"Ctrl+Shift+Down", L"1\n0\n2\n3", {1, 3}},
        {"a line moved up", L"0\n1\n2\n3", {2}, 4, 4, L"Ctrl+Shift+Up", L"0\n2\n1\n3", {1}},
    };
    for (const auto& c : cases) {
        setText(c.text);
        // A new text keeps its last line's header, and the case before may have left a mark.
        controller->getDocument()->removeAllLineMarkers(corvel::EditingCommands::BOOKMARK_KIND);
        for (int32_t line : c.marked) {
            setCaret(line, 0);
            EXPECT_TRUE(press(L"Ctrl+F2")) << c.what;
        }
        select(c.anchor, c.caret);
        EXPECT_TRUE(press(c.key)) << c.what;
        EXPECT_EQ(c.after, text()) << c.what;
        EXPECT_EQ(c.markedAfter, markedLines()) << c.what;
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(press(L"Ctrl+Z")) << c.what;
            EXPECT_EQ(c.text, text()) << c.what;
            EXPECT_EQ(c.marked, markedLines()) << c.what << ", undone " << round + 1 << " times";
            EXPECT_TRUE(press(L"Ctrl+Y")) << c.what;
            EXPECT_EQ(c.after, text()) << c.what;
            EXPECT_EQ(c.markedAfter, markedLines()) << c.what << ", redone " << round + 1 << " times";
        }
    }
}

TEST_F(EditorCommandTablesTest, LineCommandsByKey) {
    setText(L"0\n1\n2\n3");
    setCaret(0, 0);
    EXPECT_TRUE(press(L"Ctrl+Shift+Down"));
    EXPECT_TRUE(press(L"Ctrl+Shift+Down"));
    EXPECT_EQ(L"1\n2\n0\n3", text());
    EXPECT_TRUE(press(L"Ctrl+Shift+D"));
    EXPECT_EQ(L"1\n2\n0\n0\n3", text());
    // Tab indents only with a selection; a single caret leaves Tab to others.
    setCaret(0, 0);
    EXPECT_FALSE(press(L"Tab"));
    EXPECT_EQ(L"1\n2\n0\n0\n3", text());
    select(0, 3);
    EXPECT_TRUE(press(L"Tab"));
    EXPECT_EQ(L"\t1\n\t2\n0\n0\n3", text());
    EXPECT_TRUE(press(L"Shift+Tab"));
    EXPECT_EQ(L"1\n2\n0\n0\n3", text());
}

TEST_F(EditorCommandTablesTest, UppercaseOfTwoRangesIsOneUndoStep) {
    setText(L"ab\ncd");
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->selectRanges({corvel::SelectionRange(0, 1, 1), corvel::SelectionRange(3, 4, 2)});
    controller->endEdit();
    EXPECT_TRUE(press(L"Ctrl+U"));
    EXPECT_EQ(L"Ab\nCd", text());
    EXPECT_TRUE(press(L"Ctrl+Z"));
    EXPECT_EQ(L"ab\ncd", text());
}

TEST_F(EditorCommandTablesTest, EnterIndentsByKey) {
    setText(L"        x\n");
    setCaret(1, 0);
    EXPECT_TRUE(press(L"Enter"));
    EXPECT_EQ(L"        x\n\n\t\t", text());
}

} // namespace

namespace {

class PairedCharacterActionTest : public edtest::CommandFixture {
protected:
    void SetUp() override {
        edtest::CommandFixture::SetUp();
        parens = corvel::PairedCharacterAction::createPair(L')', L"ui.editor", L'(', false, registry.get());
        quotes = corvel::PairedCharacterAction::createPair(L'"', L"ui.editor", L'"', false, registry.get());
    }
    std::pair<corvel::PairedCharacterAction*, corvel::PairedCharacterAction*> parens;
    std::pair<corvel::PairedCharacterAction*, corvel::PairedCharacterAction*> quotes;
};

TEST_F(PairedCharacterActionTest, CreatePairMakesTheOpeningThenTheClosingAction) {
    ASSERT_NE(nullptr, parens.first);
    EXPECT_EQ(corvel::PairedCharacterAction::TYPE_TAG, parens.first->getTypeTag());
    EXPECT_EQ(L"ui.editor", parens.first->getScopeText());
    EXPECT_EQ(L"document.context.char_pair.2829 ui.editor, ui.editor document.context.char_pair.2829",
              parens.second->getScopeText());
    EXPECT_EQ(L"<PairedCharacterAction>", parens.first->getTitle());
    EXPECT_EQ(L"<Unknown>", parens.first->getSource());
    EXPECT_EQ(L'(', static_cast<corvel::afActionTriggerKey*>(parens.first->getTriggers()[0])->getCharacter());
    EXPECT_EQ(L')', static_cast<corvel::afActionTriggerKey*>(parens.second->getTriggers()[0])->getCharacter());
}

TEST_F(PairedCharacterActionTest, TypedCharactersOpenStepOverAndDelete) {
    setText(L"abc");
    setCaret(0, 3);
    typeChar(L'(');
    EXPECT_EQ(L"abc()", text());
    EXPECT_EQ(4, caretOffset());
    typeChar(L')');
    EXPECT_EQ(L"abc()", text());
    EXPECT_EQ(5, caretOffset());
    typeChar(L'(');
    EXPECT_TRUE(press(L"Backspace"));
    EXPECT_EQ(L"abc()", text());
    typeChar(L'"');
    typeChar(L'x');
    EXPECT_EQ(L"abc()\"x\"", text());
    typeChar(L'"');
    EXPECT_EQ(L"abc()\"x\"", text());
    EXPECT_EQ(8, caretOffset());
}

// Keys typed at several carets, one row per layout: the text and the carets after them
// ("\b" presses Backspace, "\r" Enter).
struct CaretsRow {
    const wchar_t* text;
    std::vector<int32_t> carets;
    const wchar_t* keys;
    // Where the carets are put after the first key, as a click with Ctrl would; empty: left.
    std::vector<int32_t> movedTo;
    const wchar_t* expected;
    std::vector<int32_t> expectedCarets;
};

std::string describe(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c == L'\n' ? std::string("\\n") : std::string(1, static_cast<char>(c));
    return out;
}

std::string describe(const std::vector<int32_t>& carets) {
    std::string out;
    for (int32_t caret : carets)
        out += (out.empty() ? "" : ",") + std::to_string(caret);
    return "{" + out + "}";
}

class PairsAtSeveralCaretsTest : public PairedCharacterActionTest {
protected:
    void putCarets(const std::vector<int32_t>& carets) {
        std::vector<corvel::SelectionRange> ranges;
        for (int32_t caret : carets)
            ranges.emplace_back(caret, caret, static_cast<int32_t>(ranges.size() + 1));
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        selection()->selectRanges(ranges);
        controller->endEdit();
    }
    // Every caret the next key reaches, whether kept as ranges or mirrored by typing.
    std::vector<int32_t> carets() {
        corvel::EditBracket read(*controller, corvel::DocumentController::EDIT_READ);
        std::vector<int32_t> all = controller->collectCarets();
        if (all.empty())
            all.push_back(controller->getCaretOffset());
        return all;
    }
    ::testing::AssertionResult types(const CaretsRow& row) {
        setText(row.text);
        putCarets(row.carets);
        for (const wchar_t* key = row.keys; *key; ++key) {
            if (*key == L'\b')
                press(L"Backspace");
            else if (*key == L'\r')
                press(L"Enter");
            else
                typeChar(*key);
            if (key == row.keys && !row.movedTo.empty())
                putCarets(row.movedTo);
        }
        const std::wstring typed = text();
        const std::vector<int32_t> now = carets();
        if (typed == row.expected && now == row.expectedCarets)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "typing " << describe(row.keys) << " at " << describe(row.carets) << " of " << describe(row.text)
               << " gave " << describe(typed) << " " << describe(now) << ", not " << describe(row.expected) << " "
               << describe(row.expectedCarets);
    }
};

// Caught: ")" typed at several carets, each just before the ")" its "(" had added, added
// another ")" at each instead of stepping over as one caret does.
TEST_F(PairsAtSeveralCaretsTest, TheClosingCharacterStepsOverAtEveryCaretBeforeIt) {
    const CaretsRow rows[] = {
        {L"a", {1}, L"()", {}, L"a()", {3}},
        {L"a\nb\nc", {1, 3, 5}, L"()", {}, L"a()\nb()\nc()", {3, 7, 11}},
        {L"a\nb\nc", {1, 3, 5}, L"(x)", {}, L"a(x)\nb(x)\nc(x)", {4, 9, 14}},
        {L"a\nb\nc", {1, 3, 5}, L"(x)y", {}, L"a(x)y\nb(x)y\nc(x)y", {5, 11, 17}},
        {L"ab", {0, 1, 2}, L"()", {}, L"()a()b()", {2, 5, 8}},
        {L"a\nb", {1, 3}, L"\"\"", {}, L"a\"\"\nb\"\"", {3, 7}},
        // The middle caret moved past its ")": typed there, stepped over at the others.
        {L"a\nb\nc", {1, 3, 5}, L"()", {2, 7, 10}, L"a()\nb())\nc()", {3, 8, 12}},
    };
    for (const CaretsRow& row : rows)
        EXPECT_TRUE(types(row));
}

// Caught in the program: Backspace right after "(" typed at several carets took the "(" at
// each and left the ")", where at one caret it takes both.
TEST_F(PairsAtSeveralCaretsTest, BackspaceInEmptyPairsRemovesThemAtEveryCaret) {
    const CaretsRow rows[] = {
        {L"a", {1}, L"(\b", {}, L"a", {1}},
        {L"a\nb\nc", {1, 3, 5}, L"(\b", {}, L"a\nb\nc", {1, 3, 5}},
        {L"ab", {0, 1, 2}, L"(\b", {}, L"ab", {0, 1, 2}},
        {L"a\nb", {1, 3}, L"\"\b", {}, L"a\nb", {1, 3}},
        // Empty again once what was typed inside is deleted.
        {L"a\nb\nc", {1, 3, 5}, L"(x\b\b", {}, L"a\nb\nc", {1, 3, 5}},
        {L"a\nb", {1, 3}, L"((\b", {}, L"a()\nb()", {2, 6}},
        // Not in the pair any more, or not empty: one character at each.
        {L"a\nb", {1, 3}, L"()\b", {}, L"a(\nb(", {2, 5}},
        {L"a\nb", {1, 3}, L"(x\b", {}, L"a()\nb()", {2, 6}},
        {L"a\nb", {1, 3}, L"(xy\b", {}, L"a(x)\nb(x)", {3, 8}},
        // The outer pair of two is not empty once the inner one is stepped over.
        {L"a", {1}, L"(()\b\b", {}, L"a()", {2}},
        {L"a\nb", {1, 3}, L"(()\b\b", {}, L"a()\nb()", {2, 6}},
    };
    for (const CaretsRow& row : rows)
        EXPECT_TRUE(types(row));
}

// Caught in the program: Enter right after "(" typed at several carets put a line break
// before each ")", where at one caret it opens a block with the caret on its middle line.
TEST_F(PairsAtSeveralCaretsTest, EnterInEmptyPairsOpensABlockAtEveryCaret) {
    const CaretsRow rows[] = {
        {L"a", {1}, L"(\r", {}, L"a(\n\t\n)", {4}},
        {L"a\nb\nc", {1, 3, 5}, L"(\r", {}, L"a(\n\t\n)\nb(\n\t\n)\nc(\n\t\n)", {4, 11, 18}},
        // Each block takes its own line's indentation.
        {L"\tx\ny", {2, 4}, L"(\r", {}, L"\tx(\n\t\t\n\t)\ny(\n\t\n)", {6, 14}},
        {L"ab", {0, 1, 2}, L"(\r", {}, L"(\n\t\n)a(\n\t\n)b(\n\t\n)", {3, 9, 15}},
        // Not empty, or not in the pair any more: a line break at each.
        {L"a\nb", {1, 3}, L"(x\r", {}, L"a(x\n)\nb(x\n)", {4, 10}},
        {L"a\nb", {1, 3}, L"()\r", {}, L"a()\n\nb()\n", {4, 9}},
    };
    for (const CaretsRow& row : rows)
        EXPECT_TRUE(types(row));
}

} // namespace

namespace {

BOOL CALLBACK findGotoWindow(HWND hwnd, LPARAM out) {
    wchar_t title[32] = {};
    GetWindowTextW(hwnd, title, 32);
    if (std::wstring(title) != L"Go to line")
        return TRUE;
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
}

// The open string dialog of the thread, found by its title.
corvel::StringDialog* openGotoDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findGotoWindow, reinterpret_cast<LPARAM>(&found));
    if (!found)
        return nullptr;
    return dynamic_cast<corvel::StringDialog*>(static_cast<corvel::afView*>(GetPropW(found, L"AFWIDGETPTR")));
}

class GotoLineTest : public edtest::CommandFixture {
protected:
    // Runs Ctrl+G, types text into the dialog and closes it with OK (or Cancel).
    void gotoLine(const wchar_t* text, bool ok = true) {
        std::wstring prompt;
        std::wstring value;
        widgetstest::runWithSteps(
            [this] {
                press(L"Ctrl+G");
                return 0u;
            },
            {[&, text, ok] {
                corvel::StringDialog* dialog = openGotoDialog();
                ASSERT_NE(nullptr, dialog);
                prompt = dialog->getPrompt()->getText();
                wchar_t field[32] = {};
                GetWindowTextW(dialog->getEdit()->getHandle(), field, 32);
                value = field;
                SetWindowTextW(dialog->getEdit()->getHandle(), text);
                dialog->close(ok ? corvel::afWindow::RESULT_OK : corvel::afWindow::RESULT_CANCEL);
            }});
        lastPrompt = prompt;
        lastValue = value;
    }
    std::wstring lastPrompt;
    std::wstring lastValue;
};

TEST(GotoLineTextTest, OnlyALineNumberOfTheDocumentCounts) {
    struct Case {
        const wchar_t* text;
        int32_t line;
    } const cases[] = {{L"1", 0}, {L"4", 3}, {L"", -1}, {L"abc", -1}, {L"0", -1}, {L"-1", -1}, {L"5", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.line, corvel::GotoLine::parseLineNumber(c.text, 4)) << testing::PrintToString(std::wstring(c.text));
}

TEST_F(GotoLineTest, TheDialogGoesToTheLineOnOkOnly) {
    setText(L"a\nb\nc\nd");
    setCaret(2, 1);
    gotoLine(L"2");
    EXPECT_EQ(L"Line number: (1 - 4)", lastPrompt);
    EXPECT_EQ(L"3", lastValue);
    EXPECT_EQ(1, caret().line);
    EXPECT_EQ(0, caret().offset);
    gotoLine(L"4", false); // Cancel
    EXPECT_EQ(1, caret().line);
    gotoLine(L"9"); // past the last line
    EXPECT_EQ(1, caret().line);
}

TEST_F(GotoLineTest, ShowScopeListsThePathOutermostFirst) {
    setText(L"abc");
    setCaret(0, 1);
    EXPECT_TRUE(press(L"Ctrl+P"));
    auto* hint = dynamic_cast<corvel::Hint*>(editor->getCaretPopup());
    ASSERT_NE(nullptr, hint);
    EXPECT_TRUE(hint->getLines().empty()); // no grammar, no selection: an empty path
    select(0, 2);
    EXPECT_TRUE(press(L"Ctrl+P"));
    ASSERT_EQ(1u, hint->getLines().size());
    EXPECT_EQ(L"ui.selection.normal", hint->getLines()[0]);
}

} // namespace

namespace {

// Caught: Show Scope listed the scopes at the caret innermost first, the string before the
// function and the language, the reverse of how a scope path reads.
class ShowScopeTest : public edtest::CommandFixture {
protected:
    void SetUp() override {
        edtest::CommandFixture::SetUp();
        documenttest::TestGrammar grammar(L"source.c");
        corvel::ParserRule* function = grammar.block(grammar.root(), L"\\{", L"\\}", L"meta.function.c");
        grammar.block(function, L"\"", L"\"", L"string.quoted.double.c");
        corvel::EndPatternCache cache;
        ASSERT_TRUE(documenttest::loadAndParse(grammar, *controller->getDocument(), L"f() { s = \"abc\"; }", cache));
        grammars->setRepository(grammar.release());
    }

    // The lines Show Scope shows with the caret at the column, joined by "|".
    ::testing::AssertionResult showsAt(int32_t column, const std::wstring& expected) {
        setCaret(0, column);
        if (!press(L"Ctrl+P"))
            return ::testing::AssertionFailure() << "Ctrl+P ran nothing";
        auto* hint = dynamic_cast<corvel::Hint*>(editor->getCaretPopup());
        if (!hint)
            return ::testing::AssertionFailure() << "no hint at column " << column;
        std::wstring shown;
        for (const std::wstring& line : hint->getLines())
            shown += (shown.empty() ? L"" : L"|") + line;
        if (shown == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at column " << column << ": " << testing::PrintToString(shown)
                                             << ", not " << testing::PrintToString(expected);
    }
};

TEST_F(ShowScopeTest, ListsTheScopesOutermostFirst) {
    EXPECT_TRUE(showsAt(1, L"source.c"));
    EXPECT_TRUE(showsAt(7, L"source.c|meta.function.c"));
    EXPECT_TRUE(showsAt(12, L"source.c|meta.function.c|string.quoted.double.c"));
}

} // namespace

namespace {

size_t g_offered = 0;

// Picks "Upper CamelCase" among the offered actions.
int pickUpperCamelCase(corvel::afActionMatchList& matches, corvel::afView*) {
    g_offered = matches.size();
    for (size_t i = 0; i < matches.size(); ++i) {
        if (matches[i].action->getName() == L"edit.inflect.camelcase.upper")
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(EditorCommandTablesTest, TheSharedInflectionKeyLetsTheUserChoose) {
    corvel::afActionChooserFunction saved = corvel::getActionChooser();
    corvel::setActionChooser(&pickUpperCamelCase);
    setText(L"foo bar");
    select(0, 7);
    EXPECT_TRUE(press(L"Alt+Shift+U"));
    corvel::setActionChooser(saved);
    EXPECT_EQ(7u, g_offered);
    EXPECT_EQ(L"FooBar", text());
}

} // namespace

/*
 * Drives an editor window with mouse, key, wheel and input-method messages and checks the
 * selection, text, scroll position or menu that results. Clicks and drags go through helpers that
 * turn text cells into client points and move the real pointer along with each message, while held
 * modifiers are written into the thread's keyboard state. Click counts and modifiers carry over
 * from one press to the next, so a test resets the gesture and sets the keys before each
 * independent click. The context menu tests hand their findings from timer callbacks to the test
 * body through globals.
 */
#include "corvel/editor/EditorCaret.h"
#include "corvel/widgets/Hint.h"
#include "corvel/widgets/afActionHandler.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionSystem.h"
#include "corvel/widgets/afMenu.h"
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

using corvel::Editor;
using corvel::Selection;
using corvel::TextPosition;

namespace {

// Each modifier is a bit of its own, so holdKeys can test them one by one and several can be
// combined.
enum Keys { NONE = 0, SHIFT = 1, CTRL = 2, ALT = 4 };

class EditorInputTest : public edtest::EditorFixture {
protected:
    void TearDown() override {
        // The keyboard state belongs to the thread, not to the fixture, so a modifier left down by
        // one test would still be held in the next.
        holdKeys(NONE);
        edtest::EditorFixture::TearDown();
    }
    // Modifiers as GetKeyState reports them from now on.
    void holdKeys(int keys) {
        // SetKeyboardState replaces all 256 entries, so the array is first filled with the current
        // state and only the modifiers are changed in it.
        BYTE state[256] = {};
        GetKeyboardState(state);
        // The high bit, 0x80, marks a key as down. The general and the left-hand code are set
        // together so that a query for either one gives the same answer.
        auto set = [&](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
        set(VK_SHIFT, keys & SHIFT);
        set(VK_LSHIFT, keys & SHIFT);
        set(VK_CONTROL, keys & CTRL);
        set(VK_LCONTROL, keys & CTRL);
        set(VK_MENU, keys & ALT);
        set(VK_LMENU, keys & ALT);
        SetKeyboardState(state);
    }
    // Client point of a text cell's left part.
    POINT cell(int line, int column) const { return POINT{editor->getTextLeft() + column * CELL + 2, line * ROW + 5}; }
    // Moves the real pointer before sending, so that code asking for the cursor position and code
    // reading the message's coordinates see the same point. The message is sent, not posted, so
    // the editor has handled it when this returns. wParam is 0: modifiers reach the editor through
    // holdKeys only, not as message flags.
    void mouse(UINT message, POINT client) {
        POINT screen = client;
        ClientToScreen(editor->getHandle(), &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageW(editor->getHandle(), message, 0, MAKELPARAM(client.x, client.y));
    }
    // The system sends the second of two quick presses on the editor's class as a double click
    // (and a third as a press again); a test may also send each as a press.
    void click(POINT client, int clicks = 1, bool asTheSystem = false) {
        // Three clicks with asTheSystem go out as press, double click, press, each with its own
        // release; without it, as three presses.
        for (int i = 0; i < clicks; ++i) {
            mouse(asTheSystem && i % 2 == 1 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, client);
            mouse(WM_LBUTTONUP, client);
        }
    }
    // Forgets the last press so that the next one counts as a first click.
    void newGesture() { editor->clickState() = corvel::afView::ClickState(); }
    ::testing::AssertionResult selects(int anchorLine, int anchorOffset, int caretLine, int caretOffset) {
        // Anchor and caret are compared separately, so direction counts: a selection from 10 back
        // to 0 does not match one from 0 to 10.
        const TextPosition& a = selection()->getAnchor();
        const TextPosition& c = selection()->getCaret();
        if (a.samePlace(TextPosition(anchorLine, anchorOffset)) && c.samePlace(TextPosition(caretLine, caretOffset)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "selection (" << a.line << ", " << a.offset << ") .. (" << c.line << ", " << c.offset << ")";
    }
    // Calls the key handler directly and returns its answer on whether the key was taken. No
    // WM_CHAR follows from this, so tests that type a character send that message themselves.
    bool keyDown(int virtualKey) {
        MSG msg{editor->getHandle(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0, 0, {0, 0}};
        corvel::afEvent event(msg, static_cast<unsigned>(virtualKey));
        return editor->onKeyDown(&event);
    }
};

TEST_F(EditorInputTest, ClicksSelectByTheirCount) {
    setText(L"alpha beta gamma\nsecond line");
    struct Case {
        int clicks;
        int line, column;
        int anchorLine, anchorOffset, caretLine, caretOffset;
    };
    const Case cases[] = {
        {1, 0, 7, 0, 7, 0, 7},  // a caret
        {2, 0, 7, 0, 6, 0, 10}, // the word under the mouse
        {2, 0, 6, 0, 6, 0, 10}, // on its first character too
        {3, 1, 2, 1, 0, 1, 11}, // the line
        {1, 5, 3, 1, 3, 1, 3},  // below the last line: on the last row
    };
    // Every case runs with both kinds of message, since the result must depend on the number of
    // clicks and not on how the second press arrives.
    for (bool asTheSystem : {false, true}) {
        for (const Case& c : cases) {
            // The second case presses where the first one did; without the reset its first press
            // could be counted as a further click there.
            newGesture();
            click(cell(c.line, c.column), c.clicks, asTheSystem);
            EXPECT_TRUE(selects(c.anchorLine, c.anchorOffset, c.caretLine, c.caretOffset))
                << c.clicks << " clicks at (" << c.line << ", " << c.column << ")"
                << (asTheSystem ? " as the system sends them" : "");
        }
    }
}

// Caught in the program: a double click on the right half of a word's last letter selected
// the blank after the word, and one right of a wrapped row's end the first word of the next
// row; dragging on by words went one word too far on a right half the same way.
TEST_F(EditorInputTest, ADoubleClickSelectsTheWordOfTheCharacterUnderTheMouse) {
    setText(L"alpha beta gamma");
    // Two pixels short of the next cell: for column 4 the nearest gap between characters is
    // already 5, though the pointer is still over character 4.
    auto rightPart = [&](int line, int column) {
        return POINT{editor->getTextLeft() + (column + 1) * CELL - 2, line * ROW + 5};
    };
    struct Case {
        const char* what;
        POINT at;
        int anchor, caret;
    };
    // The words span 0 to 5, 6 to 10 and 11 to 16. The right half of character 4 must give 0 to 5,
    // although offset 5, the nearest gap, is where the blank starts. Only a point on the blank
    // itself selects the blank, 5 to 6.
    const Case cases[] = {
        {"the right half of a word's last letter", rightPart(0, 4), 0, 5},
        {"the right half of the line's last letter", rightPart(0, 15), 11, 16},
        {"the left half of a word's last letter", cell(0, 4), 0, 5},
        {"the right half of a word's first letter", rightPart(0, 6), 6, 10},
        {"the right half of a blank", rightPart(0, 5), 5, 6},
    };
    for (const Case& c : cases) {
        newGesture();
        click(c.at, 2);
        EXPECT_TRUE(selects(0, c.anchor, 0, c.caret)) << c.what;
    }
    newGesture();
    click(cell(0, 7), 1);
    // A second press without a release starts a drag by words from "beta", 6 to 10. Going left,
    // the anchor moves to the word's far end, 10, and the caret to the start of "alpha", 0.
    mouse(WM_LBUTTONDOWN, cell(0, 7));
    mouse(WM_MOUSEMOVE, rightPart(0, 4));
    EXPECT_TRUE(selects(0, 10, 0, 0)) << "dragged back onto the right half of a word's last letter";
    mouse(WM_LBUTTONUP, rightPart(0, 4));

    // A wrapped row: right of its end lies its last character, not the next row's first.
    corvel::FacePreset preset = controller->getFacePreset();
    preset.wordWrap = true;
    editor->applyFacePreset(preset);
    // Eight times "ab " makes 24 characters, followed by 14 letters without a blank. If the row
    // has room for the 24 but not for all 38, the break falls after the last blank, at offset 24.
    std::wstring line;
    for (int word = 0; word < 8; ++word)
        line += L"ab ";
    setText(line + L"abcdefghijklmn"); // too long for the rest of the first row
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    int32_t secondRow = -1;
    // Walks the offsets until one is laid out on row 1. If the line does not wrap, secondRow stays
    // -1 and the assertion below stops the test. The assertions come after endEdit because a
    // failing one returns at once and would leave the edit open.
    for (int32_t offset = 1; offset <= controller->getLineTextLength(0) && secondRow < 0; ++offset) {
        int32_t row = 0;
        editor->getXAtPosition(TextPosition(0, offset), false, &row);
        if (row == 1)
            secondRow = offset;
    }
    controller->endEdit();
    ASSERT_GT(secondRow, 0) << "the line is not wrapped";
    ASSERT_EQ(24, secondRow) << "the first row does not end after the blanks";
    newGesture();
    // Half a cell past the row's 24 characters. The last character of that row is the blank at 23,
    // so 23 to 24 is expected, not the long word that starts at 24 on the next row.
    click(POINT{editor->getTextLeft() + secondRow * CELL + CELL / 2, 5}, 2);
    EXPECT_TRUE(selects(0, secondRow - 1, 0, secondRow)) << "right of a wrapped row's end";
}

TEST_F(EditorInputTest, AGutterClickSelectsTheLineAndDraggingThereScrollsRowsOnly) {
    setText(L"one\ntwo\nthree");
    newGesture();
    mouse(WM_LBUTTONDOWN, POINT{0, ROW + 3});
    EXPECT_TRUE(selects(1, 0, 1, 3));
    EXPECT_EQ(Editor::DRAG_LINES, editor->getDragMode());
    mouse(WM_MOUSEMOVE, POINT{5, 2 * ROW + 3});
    EXPECT_TRUE(selects(1, 0, 2, 5));
    EXPECT_TRUE(editor->isAutoScrolling());
    EXPECT_EQ(1, editor->getAutoScrollAxes());
    mouse(WM_LBUTTONUP, POINT{5, 2 * ROW + 3});
    EXPECT_FALSE(editor->isAutoScrolling());
}

TEST_F(EditorInputTest, ModifiersExtendAddOrMakeRectangles) {
    setText(L"abcdef\nabcdef\nab");
    newGesture();
    click(cell(0, 1));
    holdKeys(SHIFT);
    newGesture();
    click(cell(1, 3));
    EXPECT_TRUE(selects(0, 1, 1, 3));
    // Ctrl adds a caret to the range the Shift+click left, hence two ranges.
    holdKeys(CTRL);
    newGesture();
    click(cell(2, 1));
    EXPECT_EQ(2u, selection()->getRanges().size());
    holdKeys(ALT);
    newGesture();
    // The drag ends at column 5 of a line with two characters. A rectangle keeps that column,
    // where the caret of a normal selection would stop at the line's end.
    mouse(WM_LBUTTONDOWN, cell(0, 1));
    mouse(WM_MOUSEMOVE, cell(2, 5));
    mouse(WM_LBUTTONUP, cell(2, 5));
    EXPECT_EQ(Selection::ID_RECTANGLE, selection()->getBehaviorId());
    // The caret may stand beyond the short last line.
    EXPECT_EQ(TextPosition(2, 5).offset, selection()->getCaret().offset);
}

// Caught in the program: Shift+click in the gutter selected the clicked line alone, and
// Shift+double-click the clicked word alone, once the button came up.
TEST_F(EditorInputTest, AShiftClickByLinesOrWordsExtendsFromTheAnchor) {
    setText(L"alpha beta gamma\none\ntwo\nthree\nfour");
    auto gutter = [](int line) { return POINT{0, line * ROW + 3}; };
    struct Case {
        const char* what;
        POINT first;
        POINT press; // with Shift held
        int clicks;
        POINT release;
        int anchorLine, anchorOffset, caretLine, caretOffset;
    };
    const Case cases[] = {
        {"a gutter click above a line selected there", gutter(3), gutter(1), 1, gutter(1), 3, 5, 1, 0},
        {"a gutter click below a line selected there", gutter(1), gutter(4), 1, gutter(4), 1, 0, 4, 4},
        {"dragged on in the gutter", gutter(3), gutter(1), 1, gutter(0), 3, 5, 0, 0},
        {"a double click after the caret", cell(0, 1), cell(0, 12), 2, cell(0, 12), 0, 1, 0, 16},
        {"a double click before the caret", cell(0, 14), cell(0, 7), 2, cell(0, 7), 0, 14, 0, 6},
    };
    for (const Case& c : cases) {
        holdKeys(NONE);
        newGesture();
        click(c.first);
        holdKeys(SHIFT);
        newGesture();
        // All clicks but the last are complete. The last press is held, so that a move can come
        // before its release, and the selection is checked only after the button is up.
        for (int i = 1; i < c.clicks; ++i)
            click(c.press);
        mouse(WM_LBUTTONDOWN, c.press);
        if (c.release.y != c.press.y || c.release.x != c.press.x)
            mouse(WM_MOUSEMOVE, c.release);
        mouse(WM_LBUTTONUP, c.release);
        EXPECT_TRUE(selects(c.anchorLine, c.anchorOffset, c.caretLine, c.caretOffset)) << c.what;
    }
}

// Caught in the program: a quick drag in a busy editor deleted one character, not the span
// dragged over, its press handled after the pointer reached the release point.
TEST_F(EditorInputTest, APressHandledLateStartsWhereItWasMade) {
    setText(L"abcdef\nabcdef\nabcdef");
    newGesture();
    // The messages are sent directly here because mouse() would bring the pointer back to the
    // press. The pointer already stands at the release point while the press carries its own
    // coordinates, and the selection must start from those, (0, 1). No move is sent either, so the
    // release alone has to extend the selection to (2, 4).
    const POINT press = cell(0, 1);
    const POINT release = cell(2, 4);
    POINT screen = release;
    ClientToScreen(editor->getHandle(), &screen);
    SetCursorPos(screen.x, screen.y); // the pointer has moved on
    SendMessageW(editor->getHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    EXPECT_TRUE(selects(0, 1, 0, 1));
    SendMessageW(editor->getHandle(), WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
    EXPECT_TRUE(selects(0, 1, 2, 4));
}

TEST_F(EditorInputTest, DoubleClickDragExtendsByWholeWords) {
    setText(L"one two three four");
    newGesture();
    click(cell(0, 9), 1);
    // The second press selects "three", 8 to 13, which stays selected whichever way the drag goes.
    // To the left the anchor is its end, 13, and the caret the start of "two", 4; to the right the
    // anchor is its start, 8, and the caret the end of "four", 18.
    mouse(WM_LBUTTONDOWN, cell(0, 9));
    mouse(WM_MOUSEMOVE, cell(0, 5));
    EXPECT_TRUE(selects(0, 13, 0, 4));
    mouse(WM_MOUSEMOVE, cell(0, 15));
    EXPECT_TRUE(selects(0, 8, 0, 18));
    mouse(WM_LBUTTONUP, cell(0, 15));
}

TEST_F(EditorInputTest, AClickInsideTheSelectionReleasedWithoutMovingPlacesTheCaret) {
    setText(L"hello world");
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->select(TextPosition(0, 0), TextPosition(0, 11), 1, Selection::ID_NORMAL);
    controller->endEdit();
    newGesture();
    // A press on selected text may begin a drag of that text, so it leaves the selection alone.
    // Only the release without a move shows that it was a click, and the caret is placed then.
    mouse(WM_LBUTTONDOWN, cell(0, 3));
    EXPECT_EQ(Editor::DRAG_SELECTION, editor->getDragMode());
    EXPECT_TRUE(selects(0, 0, 0, 11));
    mouse(WM_LBUTTONUP, cell(0, 3));
    EXPECT_TRUE(selects(0, 3, 0, 3));
}

TEST_F(EditorInputTest, AutoScrollStepsGrowWithTheDistance) {
    struct Case {
        int distance, tick, step;
    };
    // The values sit on both sides of each border: 4 to 16 gives 1 a tick, 17 to 48 gives 2, and
    // 49 gives 5. Distances of 1 to 3 give nothing at tick 1 but one step at ticks 5 and 10, which
    // makes the slowest speed. Negative distances mirror this, and 0 does not move.
    const Case cases[] = {{60, 1, 5},  {49, 1, 5},   {48, 1, 2},   {17, 1, 2},   {16, 1, 1},   {4, 1, 1},
                          {3, 1, 0},   {2, 5, 1},    {1, 10, 1},   {0, 5, 0},    {-2, 1, 0},   {-2, 5, -1},
                          {-4, 1, -1}, {-16, 1, -1}, {-17, 1, -2}, {-48, 1, -2}, {-49, 1, -5}, {-60, 3, -5}};
    for (const Case& c : cases)
        EXPECT_EQ(c.step, Editor::autoScrollStep(c.distance, c.tick)) << c.distance << " at tick " << c.tick;
}

TEST_F(EditorInputTest, AWheelSettingOfOneLineScrollsThreeRows) {
    std::wstring all;
    for (int i = 0; i < 100; ++i)
        all += L"x\n";
    setText(all);
    // The wheel setting belongs to the whole system, so it is read first and put back at the end.
    // The checks in between are EXPECTs, which do not return on failure, so the restoring call is
    // still reached. The 3 stands in if the setting cannot be read.
    UINT saved = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 1, nullptr, 0);
    editor->scrollTo(0, 20, 0, false);
    // -120 is one notch down: with the setting at 1 the view moves three rows, from 20 to 23.
    SendMessageW(editor->getHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(23, editor->getTopIterator().line);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 5, nullptr, 0);
    // 240 is two notches up at five lines each, so the top goes from 23 to 13. A setting other
    // than 1 is taken as it is.
    SendMessageW(editor->getHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(13, editor->getTopIterator().line);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
}

TEST_F(EditorInputTest, WithoutWrapTheCaretKeepsFiveColumnsFromTheEdges) {
    setText(std::wstring(300, L'x'));
    const int columns = editor->getVisibleColumns();
    setCaret(0, columns);
    // Starting at column 6, the view reaches five columns past the caret. On the way back, caret 8
    // with five columns to its left gives a start of 3.
    EXPECT_EQ(6, editor->getHorizontalColumn());
    setCaret(0, 8);
    EXPECT_EQ(3, editor->getHorizontalColumn());
}

TEST_F(EditorInputTest, EscapeCollapsesASelectionOnly) {
    setText(L"hello");
    // With nothing to collapse the key is reported as not taken, which leaves it to other
    // handlers.
    EXPECT_FALSE(keyDown(VK_ESCAPE));
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->select(TextPosition(0, 1), TextPosition(0, 4), 1, Selection::ID_NORMAL);
    controller->endEdit();
    EXPECT_TRUE(keyDown(VK_ESCAPE));
    // The selection collapses onto its caret, 4, not onto its anchor, 1.
    EXPECT_TRUE(selects(0, 4, 0, 4));
    editor->setEscapeCollapses(false);
    EXPECT_FALSE(keyDown(VK_ESCAPE));
}

TEST_F(EditorInputTest, TabIndentsSelectedLinesAndInsertsAtACaret) {
    setText(L"a\nb\nc");
    setCaret(0, 1);
    EXPECT_TRUE(keyDown(VK_TAB));
    EXPECT_EQ(L"a\t\nb\nc", text());
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->select(TextPosition(1, 0), TextPosition(2, 1), 1, Selection::ID_NORMAL);
    controller->endEdit();
    EXPECT_TRUE(keyDown(VK_TAB));
    EXPECT_EQ(L"a\t\n\tb\n\tc", text());
    holdKeys(SHIFT);
    EXPECT_TRUE(keyDown(VK_TAB));
    EXPECT_EQ(L"a\t\nb\nc", text());
    // Ctrl+Tab belongs to other handlers unless the editor asks for it.
    holdKeys(CTRL);
    EXPECT_FALSE(keyDown(VK_TAB));
    // With this setting a Tab without Ctrl is no longer taken, and the text must stay as it was.
    editor->setTabNeedsCtrl(true);
    holdKeys(NONE);
    EXPECT_FALSE(keyDown(VK_TAB));
    EXPECT_EQ(L"a\t\nb\nc", text());
}

// Caught: the selection a Tab leaves ends at the start of the line after the block, and the
// next Tab or Shift+Tab shifted that line too, one more line every time.
TEST_F(EditorInputTest, TabAndShiftTabShiftOnlyTheSelectedLines) {
    struct Case {
        const char* what;
        const wchar_t* text;
        TextPosition anchor, caret;
        std::vector<bool> backward; // the presses: Tab (false) or Shift+Tab (true)
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"Tab, then Shift+Tab", L"a\nb\n\tc", {0, 1}, {1, 1}, {false, true}, L"a\nb\n\tc"},
        {"Tab twice", L"a\nb\nc", {0, 1}, {1, 1}, {false, false}, L"\t\ta\n\t\tb\nc"},
        {"Shift+Tab twice", L"\t\ta\n\t\tb\n\t\tc", {0, 0}, {1, 2}, {true, true}, L"a\nb\n\t\tc"},
        {"lines selected down to a line start", L"a\nb\nc", {0, 0}, {2, 0}, {false}, L"\ta\n\tb\nc"},
        {"upwards from a line start", L"a\nb\nc", {2, 0}, {0, 0}, {false}, L"\ta\n\tb\nc"},
        {"a caret at a line start", L"\ta\n\tb", {1, 0}, {1, 0}, {true}, L"\ta\nb"},
    };
    for (const Case& c : cases) {
        setText(c.text);
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        selection()->select(c.anchor, c.caret, 1, Selection::ID_NORMAL);
        controller->endEdit();
        for (bool backward : c.backward) {
            holdKeys(backward ? SHIFT : NONE);
            EXPECT_TRUE(keyDown(VK_TAB)) << c.what;
        }
        holdKeys(NONE);
        EXPECT_EQ(c.expected, text()) << c.what;
    }
}

// Caught in the program: after typing at several carets Shift+Tab unindented the line of the
// caret typed at alone, though Tab had gone on at every caret.
TEST_F(EditorInputTest, ShiftTabAfterTypingAtSeveralCaretsTakesEveryCaretsLine) {
    struct Case {
        const char* what;
        std::vector<wchar_t> keys; // a character typed, or '<' for Shift+Tab and '>' for Tab
        const wchar_t* expected;
    };
    // Typing x makes each of the first three lines a tab, x and the letter. Shift+Tab removes the
    // leading tab and leaves the caret behind the x, so a Tab after it goes between x and the
    // letter, and a typed y gives "xya". The last line has no caret and must keep its tab in every
    // case.
    const Case cases[] = {
        {"Shift+Tab", {L'x', L'<'}, L"xa\nxb\nxc\n\td"},
        {"Tab, then Shift+Tab", {L'x', L'>', L'<'}, L"x\ta\nx\tb\nx\tc\n\td"},
        {"Shift+Tab, then Tab at the carets it keeps", {L'x', L'<', L'>'}, L"x\ta\nx\tb\nx\tc\n\td"},
        {"Shift+Tab, then a character at the carets it keeps", {L'x', L'<', L'y'}, L"xya\nxyb\nxyc\n\td"},
    };
    for (const Case& c : cases) {
        setText(L"\ta\n\tb\n\tc\n\td");
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        // Offsets count through the whole document, a line break as one character: 1, 4 and 7 lie
        // between the tab and the letter of the first three lines.
        selection()->selectRanges(
            {corvel::SelectionRange(1, 1, 1), corvel::SelectionRange(4, 4, 2), corvel::SelectionRange(7, 7, 3)});
        controller->endEdit();
        for (wchar_t key : c.keys) {
            if (key == L'<' || key == L'>') {
                holdKeys(key == L'<' ? SHIFT : NONE);
                EXPECT_TRUE(keyDown(VK_TAB)) << c.what;
                holdKeys(NONE);
            } else {
                SendMessageW(editor->getHandle(), WM_CHAR, key, 1);
            }
        }
        EXPECT_EQ(c.expected, text()) << c.what;
    }
}

// Caught: Shift+Tab at a caret selected the whole line, line break and all, and the next
// character typed replaced the line.
TEST_F(EditorInputTest, ShiftTabAtACaretUnindentsItsLineAndKeepsTheCaretInTheText) {
    struct Case {
        const char* what;
        const wchar_t* text;
        TextPosition caret;
        const wchar_t* expected; // after Shift+Tab and the character x
    };
    // The caret moves with the text it stands in: offset 8 at the end of the second line becomes
    // 7, and 4 behind "foo" becomes 3, so the x lands in the same place in the text. In the
    // indentation 1 becomes 0. Without indentation nothing is removed and the caret stays at 1,
    // but the key still counts as taken.
    const Case cases[] = {
        {"at the line's end", L"\t\tfoo();\n\t\tbar();", {1, 8}, L"\t\tfoo();\n\tbar();x"},
        {"inside the text", L"\tfoo();", {0, 4}, L"foox();"},
        {"inside the indentation", L"\t\tfoo", {0, 1}, L"x\tfoo"},
        {"on a line without indentation", L"foo\nbar", {1, 1}, L"foo\nbxar"},
    };
    for (const Case& c : cases) {
        setText(c.text);
        setCaret(c.caret.line, c.caret.offset);
        holdKeys(SHIFT);
        EXPECT_TRUE(keyDown(VK_TAB)) << c.what;
        holdKeys(NONE);
        EXPECT_TRUE(selection()->isEmpty()) << c.what;
        // Typing shows where the caret really is, and that no selection is left for the character
        // to replace.
        SendMessageW(editor->getHandle(), WM_CHAR, L'x', 1);
        EXPECT_EQ(c.expected, text()) << c.what;
    }
}

bool g_imeHasResult = false;
// Takes the place of reading the result from the input method. It reports success in both cases,
// so the editor has to look at the text it gets and not only at the return value.
bool fakeImeResult(HWND, std::wstring& out) {
    out = g_imeHasResult ? L"\x65E5\x672C" : L"";
    return true;
}

TEST_F(EditorInputTest, InputMethodResultsAndCharactersAreInserted) {
    // The reader is set for the class, not for this one editor, so it has to be reset at the end
    // or later tests would get the fake text.
    Editor::setImeResultReader(&fakeImeResult);
    setText(L"ab");
    setCaret(0, 1);
    g_imeHasResult = false;
    SendMessageW(editor->getHandle(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_EQ(L"ab", text());
    g_imeHasResult = true;
    // The result must go in once. Windows' default handling of a result string sends its
    // characters again as WM_IME_CHAR, and the editor inserts those too, as the check further down
    // shows.
    EXPECT_EQ(0, SendMessageW(editor->getHandle(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR));
    // The literal is split because "b" is a hexadecimal digit: written directly after \x672C it
    // would become part of the escape.
    EXPECT_EQ(L"a\x65E5\x672C"
              L"b",
              text());
    SendMessageW(editor->getHandle(), WM_IME_CHAR, L'z', 0);
    EXPECT_EQ(L"a\x65E5\x672Cz"
              L"b",
              text());
    Editor::setImeResultReader(nullptr);
}

TEST_F(EditorInputTest, AMarkerHintShowsTheLinesMarkersInTheGutter) {
    setText(L"one\ntwo");
    controller->getDocument()->addLineMarker(1, L"A warning", 0, 2);
    mouse(WM_MOUSEMOVE, POINT{3, ROW + 4});
    ASSERT_NE(nullptr, editor->getMarkerHint());
    EXPECT_EQ(1, editor->getMarkerHintLine());
    ASSERT_EQ(1u, editor->getMarkerHint()->getLines().size());
    EXPECT_EQ(L"A warning", editor->getMarkerHint()->getLines()[0]);
    mouse(WM_MOUSEMOVE, POINT{3, 4});
    EXPECT_EQ(nullptr, editor->getMarkerHint());
}

// A timer callback gets no pointer of the caller's, so the editor goes in and the findings come
// out through globals. The count starts at -1, which no menu can have, so a menu that never opened
// fails the check.
Editor* g_menuEditor = nullptr;
int g_menuItemCount = -1;
bool g_cutGreyed = false;
// Runs while onContextMenu is still busy with the open menu, whose message loop delivers the
// timer. It reads the menu and then closes it, and that lets onContextMenu return to the test.
void CALLBACK inspectMenu(HWND, UINT, UINT_PTR id, DWORD) {
    corvel::afMenu* menu = g_menuEditor->getOpenContextMenu();
    // The timer can fire before the menu is up. It is left running then, and the next tick tries
    // again.
    if (!menu)
        return;
    KillTimer(nullptr, id);
    g_menuItemCount = GetMenuItemCount(menu->getHandle());
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    // TRUE makes the 0 a position, not a command id, so this reads the topmost item.
    GetMenuItemInfoW(menu->getHandle(), 0, TRUE, &info);
    g_cutGreyed = (info.fState & MFS_DISABLED) != 0;
    EndMenu();
}

// The greyed state of the open context menu's first three items (Cut, Copy, Paste).
std::vector<bool> g_greyed;
// Works like inspectMenu but records three items by position. The timer is stopped first so that
// later ticks cannot repeat the reading.
void CALLBACK inspectFirstItems(HWND, UINT, UINT_PTR id, DWORD) {
    corvel::afMenu* menu = g_menuEditor->getOpenContextMenu();
    if (!menu)
        return;
    KillTimer(nullptr, id);
    g_greyed.clear();
    for (UINT position = 0; position < 3; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        GetMenuItemInfoW(menu->getHandle(), position, TRUE, &info);
        g_greyed.push_back((info.fState & MFS_DISABLED) != 0);
    }
    EndMenu();
}

// A live handler for the clipboard commands, as the application has one.
class ClipboardCommands : public corvel::afActionHandler {
public:
    // Activates itself at once, so the commands bound to its class have a live handler for as long
    // as the object exists.
    explicit ClipboardCommands(corvel::afActionRegistry* registry)
        : corvel::afActionHandler(L"ClipboardTest", registry) {
        activate();
    }
    // Does nothing with the command: the test looks only at whether the items are enabled.
    bool run(corvel::afActionEvent*) { return true; }
};

// Caught: opening the menu brought every item's state up to date again, so Cut and Copy
// of live commands showed enabled without a selection.
TEST_F(EditorInputTest, CutAndCopyOfLiveCommandsNeedASelection) {
    // Owns a registry only if none exists yet. It is declared before the handler and therefore
    // destroyed after it, so the handler never outlives the registry it was given. The assertion
    // below relies on a new registry becoming the shared instance.
    std::unique_ptr<corvel::afActionRegistry> own;
    corvel::afActionRegistry* registry = corvel::afActionRegistry::getInstance();
    if (!registry) {
        own.reset(new corvel::afActionRegistry());
        registry = own.get();
    }
    ASSERT_EQ(registry, corvel::afActionRegistry::getInstance());
    ClipboardCommands handler(registry);
    // Holds just the actions this test had to add, so that the removal at the end leaves those
    // already registered in place.
    std::vector<corvel::afAction*> added;
    for (const wchar_t* name : {L"edit.cut", L"edit.copy", L"edit.paste"}) {
        if (!registry->findAction(name))
            added.push_back(registry->addAction(std::make_unique<corvel::afActionSystem>(
                L"Command", handler.getHandlerClass(), name, L"", &ClipboardCommands::run)));
    }
    setText(L"hello world");
    g_menuEditor = editor;
    ShowWindow(host->getHandle(), SW_SHOWNA);
    struct Case {
        const char* what;
        int anchor, caret, pointAt; // the menu opens over column pointAt
        std::vector<bool> greyed;   // Cut, Copy, Paste
    };
    // The second case opens the menu at column 2, inside the selection from 0 to 5, so that the
    // selection is still there when the items are read. Paste is enabled in both cases because it
    // needs no selection.
    const Case cases[] = {
        {"no selection", 3, 3, 3, {true, true, false}},
        {"a selection", 0, 5, 2, {false, false, false}},
    };
    for (const Case& c : cases) {
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        selection()->selectOffsets(c.anchor, c.caret, Selection::ID_NORMAL);
        controller->endEdit();
        // Cleared for each case, so that a menu that fails to open gives a mismatch and not the
        // result of the case before.
        g_greyed.clear();
        // Has to be started first, because onContextMenu does not return until the callback closes
        // the menu. The call after it stops the timer if no menu appeared.
        UINT_PTR timer = SetTimer(nullptr, 0, 20, &inspectFirstItems);
        editor->onContextMenu(cell(0, c.pointAt));
        KillTimer(nullptr, timer);
        EXPECT_EQ(c.greyed, g_greyed) << c.what;
    }
    ShowWindow(host->getHandle(), SW_HIDE);
    for (corvel::afAction* action : added)
        registry->removeAction(action);
}

TEST_F(EditorInputTest, TheContextMenuGreysCutAndCopyWithoutASelection) {
    setText(L"hello world");
    g_menuEditor = editor;
    ShowWindow(host->getHandle(), SW_SHOWNA);
    UINT_PTR timer = SetTimer(nullptr, 0, 20, &inspectMenu);
    editor->onContextMenu(cell(0, 3));
    KillTimer(nullptr, timer);
    ShowWindow(host->getHandle(), SW_HIDE);
    // The count includes separators, which Windows counts as items.
    EXPECT_EQ(11, g_menuItemCount);
    EXPECT_TRUE(g_cutGreyed);
    // Without a selection, opening the menu at column 3 leaves the caret there.
    EXPECT_TRUE(selects(0, 3, 0, 3));
}

} // namespace

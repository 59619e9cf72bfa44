// Auto-closed pairs on a real controller: typing, stepping over, wrapping a selection,
// Backspace and Enter inside the pair and away from it, and the undo steps.
#include "corvel/document/Span.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "corvel/editor/EditingCommands.h"
#include "corvel/editor/PairedCharacters.h"
#include "support/ControllerFixture.h"

namespace {

using corvel::PairedCharacters;

// Both helpers pass the opening and the closing character, so a test picks which command runs even
// for quotes, where the two characters are equal.
class PairedCharactersTest : public documenttest::ControllerFixture {
protected:
    void open(wchar_t o, wchar_t c, bool block = false) { PairedCharacters::typeOpening(*controller, o, c, block); }
    void close(wchar_t o, wchar_t c, bool block = false) { PairedCharacters::typeClosing(*controller, o, c, block); }
    std::wstring currentSpanName() { return controller->spans()->getCurrent()->getName(); }
};

// The suffix is the code of the opening character followed by that of the closing one: `{` is 7b
// and `}` is 7d, giving 7b7d. The block flag adds its own segment, so block and plain pairs get
// different names.
TEST(PairedCharacterNameTest, NamesInLowerCaseHexadecimal) {
    EXPECT_EQ(L"document.context.char_pair.block.7b7d", PairedCharacters::spanName(L'{', L'}', true));
    EXPECT_EQ(L"document.context.char_pair.2829", PairedCharacters::spanName(L'(', L')', false));
    EXPECT_EQ(L"document.context.char_pair.2222", PairedCharacters::spanName(L'"', L'"', false));
}

TEST_F(PairedCharactersTest, OpeningInsertsBothAndClosingStepsOver) {
    setText(L"abc");
    controller->getSelection()->setCaretOffset(3);
    open(L'(', L')');
    EXPECT_EQ(L"abc()", text());
    EXPECT_EQ(4, caret());
    EXPECT_EQ(L"document.context.char_pair.2829", currentSpanName());
    type(L"x");
    // The caret is at 5, just before the inserted parenthesis, so closing moves it to 6 and adds
    // no text.
    close(L'(', L')');
    EXPECT_EQ(L"abc(x)", text());
    EXPECT_EQ(6, caret());
    // Stepping over also leaves the pair's span: the root is current again. The cast gives both
    // sides the same pointer type for the comparison.
    EXPECT_EQ(static_cast<corvel::Span*>(controller->spans()->getRoot()), controller->spans()->getCurrent());
}

TEST_F(PairedCharactersTest, QuotesOpenAwayFromAPairAndStepOverItsEnd) {
    setText(L"");
    open(L'"', L'"');
    EXPECT_EQ(L"\"\"", text());
    close(L'"', L'"');
    EXPECT_EQ(L"\"\"", text());
    EXPECT_EQ(2, caret());
    close(L'"', L'"'); // no pair at the caret now: a new one
    EXPECT_EQ(L"\"\"\"\"", text());
    EXPECT_EQ(3, caret());
}

TEST_F(PairedCharactersTest, ClosingAwayFromThePairIsTyped) {
    setText(L"ab");
    // Unlike a quote, which opens a new pair here, a distinct closing character goes in alone.
    close(L'(', L')');
    EXPECT_EQ(L")ab", text());
}

TEST_F(PairedCharactersTest, WrapsTheSelectionAndKeepsItSelected) {
    setText(L"abc");
    selectOffsets(0, 3);
    open(L'(', L')');
    EXPECT_EQ(L"(abc)", text());
    const std::vector<corvel::SelectionRange>& ranges = selection()->getRanges();
    // Must be an assertion that stops the test, since the next lines index the first range.
    ASSERT_EQ(1u, ranges.size());
    // The selection moves from 0..3 to 1..4, past the opening parenthesis, and still covers only
    // "abc".
    EXPECT_EQ(1, ranges[0].start());
    EXPECT_EQ(4, ranges[0].end());
}

TEST_F(PairedCharactersTest, TextTypedOverAWrappedSelectionClosesOnce) {
    struct Case {
        wchar_t opening;
        wchar_t closing;
        const wchar_t* expected;
    } const cases[] = {
        {L'(', L')', L"if (a || b) {"},
        {L'"', L'"', L"if \"a || b\" {"},
    };
    for (const Case& c : cases) {
        setText(L"if cond {");
        selectOffsets(3, 7);
        open(c.opening, c.closing);
        // The wrapped word is still selected, so typing replaces it inside the pair. The text then
        // ends at 4 + 6 = 10, and closing steps over to 11.
        type(L"a || b");
        close(c.opening, c.closing);
        EXPECT_EQ(c.expected, text());
        EXPECT_EQ(11, caret());
        // Typing once more shows that the caret really is outside the pair: the mark lands after
        // the closing character.
        type(L"!");
        EXPECT_EQ(std::wstring(c.expected).insert(11, L"!"), text());
    }
}

TEST_F(PairedCharactersTest, BackspaceInTheEmptyPairRemovesBoth) {
    setText(L"abc");
    controller->getSelection()->setCaretOffset(3);
    open(L'(', L')');
    // The caret is at 4, between the two parentheses, so one Backspace takes both.
    corvel::EditingCommands::deleteBackward(*controller);
    EXPECT_EQ(L"abc", text());
    EXPECT_EQ(3, caret());
}

TEST_F(PairedCharactersTest, BackspaceAwayFromThePairDeletesOneCharacter) {
    setText(L"ab\ncd");
    controller->getSelection()->setCaretOffset(2);
    open(L'(', L')');
    controller->getSelection()->setCaretOffset(6); // "ab()\ncd": after "c"... on the other line
    corvel::EditingCommands::deleteBackward(*controller);
    EXPECT_EQ(L"ab()\nd", text());
}

TEST_F(PairedCharactersTest, EnterInABlockPairOpensAnIndentedBlock) {
    setText(L"    f");
    controller->getSelection()->setCaretOffset(5);
    open(L'{', L'}', true);
    // Enter splits the pair over three lines: the closing brace takes the indentation of the
    // opening line, and the empty line between gets one level more.
    corvel::EditingCommands::newLine(*controller);
    // Hard tabs of width 4: the line's 4 columns are written as one tab.
    EXPECT_EQ(L"    f{\n\t\t\n\t}", text());
    // Six characters in the first line, its line break and two tabs put the caret at 9, the end of
    // the middle line.
    EXPECT_EQ(9, caret());
}

TEST_F(PairedCharactersTest, UndoTakesTheClosingCharacterFirst) {
    setText(L"a");
    controller->getSelection()->setCaretOffset(1);
    open(L'(', L')');
    // One opening command leaves two undo steps, so the first undo keeps the typed parenthesis and
    // the second removes it.
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"a(", text());
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"a", text());
}

} // namespace

// "Select Indent Level" on a real controller: the run of lines around each caret that are
// indented at least as deep as its line, blank lines inside the run taken along.
#include "corvel/editor/IndentLevelSelection.h"
#include "support/ControllerFixture.h"
#include "support/MarkedText.h"

namespace {

using corvel::IndentLevelSelection;

class IndentLevelSelectionTest : public documenttest::ControllerFixture {
protected:
    ::testing::AssertionResult selects(const std::wstring& before, const std::wstring& after) {
        const edtest::MarkedText parsed = edtest::parseMarked(before);
        setText(parsed.text);
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        selection()->selectRanges(parsed.ranges);
        controller->endEdit();
        IndentLevelSelection::select(*controller);
        const std::wstring result = edtest::markedText(*controller);
        if (result != after)
            return ::testing::AssertionFailure()
                   << testing::PrintToString(before) << " gave " << testing::PrintToString(result) << ", expected "
                   << testing::PrintToString(after);
        if (text() != parsed.text)
            return ::testing::AssertionFailure() << testing::PrintToString(before) << " changed the text";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(IndentLevelSelectionTest, Runs) {
    const struct {
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"a\n  b|\n  c\nd", L"a\n[  b\n  c]\nd"},
        {L"f\n  a|\n    b\n  c\ng", L"f\n[  a\n    b\n  c]\ng"}, // deeper lines belong to the run
        {L"x\n  a\n\n  b|\ny", L"x\n[  a\n\n  b]\ny"},           // a blank line inside it too
        {L"x\n  a\n   \n  b|\ny", L"x\n[  a\n   \n  b]\ny"},     // also one of blanks
        {L"x\n\n  a|\n\ny", L"x\n\n[  a]\n\ny"},                 // but not those at its edges
        {L"a|\n  b\nc", L"[a\n  b\nc]"},                         // level 0: every line
        {L"a\n  b|", L"a\n[  b]"},                               // the last line
        {L"\ta|\n    b\nc", L"[\ta\n    b]\nc"},                 // a tab is as deep as four blanks
        // A blank caret line takes the deeper of its nearest neighbours.
        {L"f\n  a\n|\n  b\ng", L"f\n[  a\n\n  b]\ng"},
        {L"f\n  a\n|\ng\n  b", L"f\n[  a]\n\ng\n  b"},
        {L"  \n|", L"  \n|"}, // only blanks: nothing
        {L"|", L"|"},         // empty document
        // Several carets: a run each, one range for one run.
        {L"f\n  a|\ng\n  b|", L"f\n[  a]\ng\n[  b]"},
        {L"f\n  a|\n  b|\ng", L"f\n[  a\n  b]\ng"},
        {L"f\n  a\n    b|\n  c|\ng", L"f\n[  a\n    b\n  c]\ng"}, // a deeper run inside another
    };
    for (const auto& c : cases)
        EXPECT_TRUE(selects(c.before, c.after));
}

TEST_F(IndentLevelSelectionTest, AnEmptyRectangleSelectsTheRunOfItsRows) {
    documenttest::FakeEditor view; // columns of 10 units: the rectangle's geometry
    controller->setEditor(&view);
    setText(L"f\n  a\n  b\ng");
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->select(corvel::TextPosition(1, 0), corvel::TextPosition(2, 0), 2, corvel::Selection::ID_RECTANGLE);
    controller->endEdit();
    IndentLevelSelection::select(*controller);
    EXPECT_EQ(L"f\n[  a\n  b]\ng", edtest::markedText(*controller));
    controller->setEditor(nullptr);
}

} // namespace

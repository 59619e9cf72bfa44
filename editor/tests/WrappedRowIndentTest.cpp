// Where the rows a wrapped line continues on start: at the line's indent when the preset
// aligns wrapped lines, two columns further in, room for their mark, when it shows it.
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <string>

using corvel::TextPosition;

namespace {

class WrappedRowIndentTest : public edtest::EditorFixture {
protected:
    // x of the first character of the line's second row, from the text area's left; -1 when
    // the line has one row.
    int secondRowX(int32_t line) {
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        int x = -1;
        for (int32_t offset = 0; offset <= controller->getLineTextLength(line) && x < 0; ++offset) {
            int32_t row = 0;
            const int32_t at = editor->getXAtPosition(TextPosition(line, offset), false, &row);
            if (row == 1)
                x = at;
        }
        controller->endEdit();
        return x;
    }
    ::testing::AssertionResult rowsStartAt(bool align, bool mark, int columns) {
        corvel::FacePreset preset = controller->getFacePreset();
        preset.wordWrap = true;
        preset.sublinesAlign = align;
        preset.sublinesAlignShow = mark;
        editor->applyFacePreset(preset);
        const int x = secondRowX(0);
        if (x == columns * CELL)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "aligned " << align << ", mark " << mark
                                             << ": the second row starts at x " << x << ", not " << columns * CELL;
    }
};

// Caught: the preset's "Align wrapped lines" and "Show marker" reached no layout, and wrapped
// rows started at the indent and two columns in whatever they said.
TEST_F(WrappedRowIndentTest, ThePresetDecidesWhereContinuationRowsStart) {
    struct Case {
        bool align;
        bool mark;
        int columns; // where the second row starts
    };
    const int indent = 6;
    const Case cases[] = {
        {true, true, indent + 2}, {false, true, 2}, {true, false, indent}, {false, false, 0}, {true, true, indent + 2},
    };
    std::wstring line(static_cast<size_t>(indent), L' ');
    while (line.size() < 200)
        line += L"word ";
    setText(line + L"\nend");
    for (const Case& c : cases)
        EXPECT_TRUE(rowsStartAt(c.align, c.mark, c.columns));
}

} // namespace

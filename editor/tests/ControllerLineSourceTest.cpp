// What an editor's line source reads of a line's units, into a buffer kept from one read to the
// next as wrapping a long line keeps it: exactly the units asked for, clamped to the line,
// wherever the document's gap lies, and nothing of what the buffer held before.
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LineTextSource.h"
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class ControllerLineSourceTest : public edtest::EditorFixture {
protected:
    // The units of the line from start, count of them, as the line's text has them clamped.
    static std::wstring expected(const std::wstring& line, int32_t start, int32_t count) {
        const int32_t length = static_cast<int32_t>(line.size());
        start = std::max(0, std::min(start, length));
        count = std::max(0, std::min(count, length - start));
        return line.substr(static_cast<size_t>(start), static_cast<size_t>(count));
    }
};

TEST_F(ControllerLineSourceTest, ReadsTheUnitsAskedForWhereverTheGapIs) {
    std::wstring line;
    for (int i = 0; line.size() < 300; ++i)
        line += L"{\"id\":" + std::to_wstring(i) + L",\"name\":\"x\"},";
    setText(L"first\n" + line + L"\nlast");
    // Typed in the middle of the long line: the document's gap now lies inside it.
    setCaret(1, 150);
    controller->beginEdit(corvel::DocumentController::EDIT_WRITE);
    controller->insertString(L"Q");
    controller->endEdit();
    line.insert(150, L"Q");
    corvel::LineTextSource* source = editor->getLineCache().getSource();
    ASSERT_NE(nullptr, source);
    const int32_t length = static_cast<int32_t>(line.size());
    const struct {
        int32_t start;
        int32_t count;
    } reads[] = {{0, length}, {140, 20}, {151, 0},    {0, 10}, {152, 100}, {150, 1},        {149, 2},
                 {280, 1000}, {-5, 10},  {length, 5}, {0, 1},  {10, 4096}, {length - 1, 1}, {0, length}};
    // Longer than any read, then the reads one after another into the same buffer.
    std::wstring units(5000, L'#');
    for (const auto& read : reads) {
        source->readText(1, read.start, read.count, units);
        EXPECT_EQ(expected(line, read.start, read.count), units) << "units " << read.start << " + " << read.count;
    }
    source->readText(0, 0, 100, units);
    EXPECT_EQ(L"first", units);
    source->readText(2, 1, 2, units);
    EXPECT_EQ(L"as", units);
    source->readText(7, 0, 10, units);
    EXPECT_EQ(L"", units) << "a line past the last";
}

} // namespace

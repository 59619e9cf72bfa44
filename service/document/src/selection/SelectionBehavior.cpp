#include "corvel/document/SelectionBehavior.h"

#include <algorithm>

namespace corvel {

void SelectionBehavior::highlight(int32_t line, int32_t column, int32_t length, CellMarks& cells, uint8_t bit) {
    int32_t start = 0;
    int32_t end = 0;
    if (!getLineRange(line, start, end))
        return;
    // Clipped to the cells, which hold one past their text for the line break: marking in
    // line columns would grow them to the line's length and mark the wrong characters.
    if (start == end) {
        if (start >= column && start <= column + length)
            cells.mark(start - column, start - column, bit);
        return;
    }
    const int32_t from = std::max(start, column) - column;
    const int32_t to = std::min(end, column + length + 1) - column;
    if (from < to)
        cells.mark(from, to, bit);
}

} // namespace corvel

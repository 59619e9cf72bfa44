#include "corvel/editor/TransposeCommand.h"

#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/PatternTree.h" // the two units of a surrogate pair
#include "corvel/document/Selection.h"
#include "corvel/editor/LineCommands.h"

#include <algorithm>

namespace corvel {

namespace {

// The start of the character that ends at offset: one unit back, two for a whole pair.
int32_t previousStart(const std::wstring& line, int32_t offset) {
    if (offset >= 2 && isLowSurrogate(line[static_cast<size_t>(offset - 1)]) &&
        isHighSurrogate(line[static_cast<size_t>(offset - 2)]))
        return offset - 2;
    return offset - 1;
}

int32_t nextEnd(const std::wstring& line, int32_t offset) {
    const int32_t length = static_cast<int32_t>(line.size());
    if (offset + 1 < length && isHighSurrogate(line[static_cast<size_t>(offset)]) &&
        isLowSurrogate(line[static_cast<size_t>(offset + 1)]))
        return offset + 2;
    return offset + 1;
}

// Units read on either side of a caret: a pair of two surrogate pairs reaches four back.
const int32_t NEAR_UNITS = 4;

} // namespace

bool TransposeCommand::findPair(const std::wstring& line, int32_t column, Pair& pair) {
    const int32_t length = static_cast<int32_t>(line.size());
    column = std::min(column, length); // a caret in virtual space stands at the line's end
    // A caret between the halves of a pair stands before the pair.
    if (column > 0 && column < length && isLowSurrogate(line[static_cast<size_t>(column)]) &&
        isHighSurrogate(line[static_cast<size_t>(column - 1)]))
        --column;
    if (column <= 0)
        return false;
    if (column == length) {
        pair.end = length;
        pair.middle = previousStart(line, length);
        if (pair.middle <= 0)
            return false;
        pair.first = previousStart(line, pair.middle);
        return true;
    }
    pair.first = previousStart(line, column);
    pair.middle = column;
    pair.end = nextEnd(line, column);
    return true;
}

bool TransposeCommand::selectsWholeLines(DocumentController& controller) {
    const std::vector<SelectionRange>& ranges = controller.getSelection()->getRanges();
    if (ranges.empty())
        return false;
    for (const SelectionRange& range : ranges) {
        if (range.isEmpty())
            return false;
        const TextPosition start = controller.offsetToPosition(range.start());
        const TextPosition end = controller.offsetToPosition(range.end());
        const bool endsAtLineStart = end.offset == 0 && end.line > start.line;
        const bool endsAtTextEnd = end.offset == controller.getLineTextLength(end.line);
        if (start.offset != 0 || !(endsAtLineStart || endsAtTextEnd))
            return false;
    }
    return true;
}

void TransposeCommand::swapCharacters(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    ChangeBatchScope batch(controller);
    Selection* selection = controller.getSelection();
    std::vector<SelectionRange> ranges = selection->getRanges();
    // From the last caret back: a swap keeps the length, so the offsets of the carets
    // before it stay good. The ranges keep their order, and so the primary caret.
    std::vector<size_t> order(ranges.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ranges[a].start() > ranges[b].start(); });
    bool changed = false;
    for (size_t index : order) {
        SelectionRange& range = ranges[index];
        if (!range.isEmpty())
            continue;
        const TextPosition caret = controller.offsetToPosition(range.caret);
        // The pair lies within two characters (four units) on either side of the caret: only
        // those are read, not a whole line of megabytes at each caret.
        const int32_t length = controller.getLineTextLength(caret.line);
        const int32_t column = std::min(caret.offset, length);
        const int32_t from = std::max(0, column - NEAR_UNITS);
        const int32_t lineStart = controller.positionToOffset(TextPosition(caret.line, 0));
        std::wstring near;
        controller.getText(near, std::min(length, column + NEAR_UNITS) - from, lineStart + from);
        Pair pair;
        if (!findPair(near, column - from, pair))
            continue;
        const std::wstring swapped =
            near.substr(static_cast<size_t>(pair.middle), static_cast<size_t>(pair.end - pair.middle)) +
            near.substr(static_cast<size_t>(pair.first), static_cast<size_t>(pair.middle - pair.first));
        controller.removeAt(pair.end - pair.first, lineStart + from + pair.first);
        controller.insertAt(lineStart + from + pair.first, static_cast<int32_t>(swapped.size()), swapped.c_str());
        // The caret goes on past the pair, so that repeating the command carries a
        // character along the line.
        range.anchor = range.caret = lineStart + from + pair.end;
        changed = true;
    }
    if (changed)
        selection->selectRanges(ranges);
}

void TransposeCommand::apply(DocumentController& controller) {
    bool wholeLines = false;
    {
        EditBracket read(controller, DocumentController::EDIT_READ);
        wholeLines = selectsWholeLines(controller);
    }
    // Lines swap with the line above exactly as they move up one line.
    if (wholeLines)
        LineCommands::moveLines(controller, false);
    else
        swapCharacters(controller);
}

} // namespace corvel

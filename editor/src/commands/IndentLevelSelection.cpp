/*
 * Extends each caret to the run of lines around it that are indented at least as deeply as its own
 * line. A level is determined first, the run is grown up and down from there, and the runs of all
 * carets are then sorted and merged into ranges that don't overlap. Blank lines have no level of
 * their own: they take one from their neighbours and never end a run.
 */
#include "corvel/editor/IndentLevelSelection.h"

#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"

#include <algorithm>

namespace corvel {

namespace {

const int32_t BLANK = -1; // the indentation width of a line of blanks only

// Offset -1 measures the whole line, so BLANK comes back only when nothing but blanks is on it.
int32_t indentOf(const DocumentController& controller, int32_t line) {
    return controller.getLineIndentWidth(line, -1, false);
}

// The nearest line from line on, stepping by step, that is not blank; -1 when none.
int32_t nearestNonBlank(const DocumentController& controller, int32_t line, int32_t step) {
    const int32_t count = controller.getLineCount();
    for (; line >= 0 && line < count; line += step) {
        if (indentOf(controller, line) != BLANK)
            return line;
    }
    return -1;
}

} // namespace

// A blank line takes the deeper of its nearest neighbours that aren't blank: between widths 4 and
// 8 it gets 8. BLANK remains only if the document has no other kind of line.
int32_t IndentLevelSelection::levelOf(const DocumentController& controller, int32_t line) {
    const int32_t own = indentOf(controller, line);
    if (own != BLANK)
        return own;
    int32_t level = BLANK;
    for (int32_t step : {-1, 1}) {
        const int32_t neighbour = nearestNonBlank(controller, line + step, step);
        if (neighbour >= 0)
            level = std::max(level, indentOf(controller, neighbour));
    }
    return level;
}

std::pair<int32_t, int32_t> IndentLevelSelection::runAround(const DocumentController& controller, int32_t line) {
    const int32_t level = levelOf(controller, line);
    if (level == BLANK)
        return {-1, -1};
    // Blank lines do not end the run; a shallower line does.
    auto inRun = [&](int32_t at) {
        const int32_t indent = indentOf(controller, at);
        return indent == BLANK || indent >= level;
    };
    const int32_t count = controller.getLineCount();
    int32_t first = line;
    while (first > 0 && inRun(first - 1))
        --first;
    int32_t last = line;
    while (last + 1 < count && inRun(last + 1))
        ++last;
    // Blank lines at the run's edges belong to no level.
    first = nearestNonBlank(controller, first, 1);
    // Both searches find a line, because a run with a level contains at least one that isn't
    // blank.
    last = nearestNonBlank(controller, last, -1);
    return {first, last};
}

void IndentLevelSelection::select(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_READ);
    ChangeBatchScope batch(controller);
    Selection* selection = controller.getSelection();
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const SelectionRange& range : selection->getRanges()) {
        const std::pair<int32_t, int32_t> run = runAround(controller, controller.offsetToPosition(range.caret).line);
        if (run.first >= 0)
            runs.push_back(run);
    }
    // Merging compares each run only with the last line covered so far, so they must be in order
    // of their first line.
    std::sort(runs.begin(), runs.end());
    std::vector<SelectionRange> ranges;
    int32_t sequence = 0;
    int32_t lastLine = -1;
    for (const std::pair<int32_t, int32_t>& run : runs) {
        // Runs {2, 9} and {4, 6} leave just the first. As lastLine starts at -1, the first run
        // never gets here and ranges.back() exists.
        if (run.first <= lastLine) {
            if (run.second <= lastLine)
                continue;
            // Overlapping runs of several carets make one range.
            ranges.back().caret = controller.positionToOffset(controller.getLineEndPosition(run.second, false, false));
            lastLine = run.second;
            continue;
        }
        const int32_t start = controller.positionToOffset(TextPosition(run.first, 0));
        const int32_t end = controller.positionToOffset(controller.getLineEndPosition(run.second, false, false));
        ranges.emplace_back(start, end, ++sequence);
        lastLine = run.second;
    }
    // With no runs at all the old selection stays.
    if (!ranges.empty())
        selection->selectRanges(ranges);
}

} // namespace corvel

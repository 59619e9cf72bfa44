/*
 * Paints the other ranges that change along with the one being typed into. refresh takes the
 * ranges from the controller, leaves out the one at the caret and marks the lines affected as
 * changed; highlight then marks the cells of a line from the stored ranges. The object adds itself
 * to the controller's highlighters and removes itself at its end, so the controller must outlive
 * it.
 */
#include "corvel/document/MirrorHighlighter.h"

#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SelectionRange.h"

#include <algorithm>

namespace corvel {

MirrorHighlighter::MirrorHighlighter(DocumentController* controller) : m_controller(controller) {
    m_controller->addHighlighter(this);
}

MirrorHighlighter::~MirrorHighlighter() {
    m_controller->removeHighlighter(this);
}

HighlightStyle MirrorHighlighter::getStyle() const {
    const Selection* selection = m_controller->getSelection();
    return selection ? selection->getStyle() : m_style;
}

void MirrorHighlighter::refresh() {
    const std::vector<SelectionRange> mirrored = m_controller->mirrorSelection();
    if (mirrored.empty() && m_ranges.empty())
        return;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const Selection* selection = m_controller->getSelection();
    // The range typed into is the selection's own, painted by it.
    const int32_t primary = selection ? m_controller->positionToOffset(selection->getCaret()) : -1;
    bool skipped = false;
    for (const SelectionRange& range : mirrored) {
        // Only the first range with its caret there is dropped; a second one at the same offset is
        // still painted.
        if (!skipped && range.caret == primary) {
            skipped = true;
            continue;
        }
        ranges.emplace_back(range.start(), range.end());
    }
    if (ranges == m_ranges)
        return;
    int32_t firstLine = m_firstLine;
    int32_t lastLine = m_lastLine;
    m_ranges = std::move(ranges);
    m_firstLine = m_ranges.empty() ? -1 : m_controller->offsetToPosition(m_ranges.front().first).line;
    m_lastLine = m_ranges.empty() ? -1 : m_controller->offsetToPosition(m_ranges.back().second).line;
    if (m_firstLine >= 0) {
        firstLine = firstLine < 0 ? m_firstLine : std::min(firstLine, m_firstLine);
        lastLine = std::max(lastLine, m_lastLine);
    }
    if (firstLine < 0)
        return;
    const int32_t lines = m_controller->getLineCount();
    // The old lines may lie past the end once text has been removed.
    firstLine = std::min(firstLine, lines - 1);
    lastLine = std::min(lastLine, lines - 1);
    m_controller->markChanged(m_controller->positionToOffset(TextPosition(firstLine, 0)),
                              m_controller->positionToOffset(TextPosition(lastLine, 0)) +
                                  m_controller->getLineTextLength(lastLine));
}

void MirrorHighlighter::highlight(int32_t line, int32_t lineStart, int32_t lineEnd, CellMarks& cells) {
    (void)line;
    // Finds the first range that does not end before the line. With ranges 2 to 5 and 12 to 15 and
    // a line starting at 10, the search begins at the second. This needs the ranges in ascending
    // order, and refresh keeps the order mirrorSelection gave them.
    auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), lineStart,
                               [](const std::pair<int32_t, int32_t>& range, int32_t at) { return range.second < at; });
    for (; it != m_ranges.end(); ++it) {
        if (!markRangeOnLine(it->first, it->second, lineStart, lineEnd, m_markBit, cells))
            break;
    }
}

} // namespace corvel

// Paints the carets (and the selection) that typing at several carets keeps beside the one
// typed at: the keys reach every range of that context alike, so each shows where they go.
// The selection paints the range typed into; this highlighter the same place in each other.
#pragma once
#include "corvel/document/TextHighlighter.h"

#include <utility>
#include <vector>

namespace corvel {

class DocumentController;

class MirrorHighlighter : public TextHighlighter {
public:
    // Registers with the controller.
    explicit MirrorHighlighter(DocumentController* controller);
    ~MirrorHighlighter() override;
    MirrorHighlighter(const MirrorHighlighter&) = delete;
    MirrorHighlighter& operator=(const MirrorHighlighter&) = delete;

    void highlight(int32_t line, int32_t lineStart, int32_t lineEnd, CellMarks& cells) override;
    // The selection's look: a caret kept by typing is drawn as one placed by the user.
    HighlightStyle getStyle() const override;

    // Works the places out again from the controller; when they moved, the lines they left
    // and the lines they reach are marked changed, so that the view repaints both.
    void refresh();

    // The painted ranges (start, end), in document order.
    const std::vector<std::pair<int32_t, int32_t>>& getRanges() const { return m_ranges; }

private:
    DocumentController* m_controller;
    std::vector<std::pair<int32_t, int32_t>> m_ranges;
    // The lines the painted ranges stood on: kept as lines, since the text's edits move
    // offsets without telling this highlighter.
    int32_t m_firstLine = -1;
    int32_t m_lastLine = -1;
};

} // namespace corvel

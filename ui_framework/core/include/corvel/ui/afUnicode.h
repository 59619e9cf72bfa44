// The layout of one text line: UTF-16 text plus one style cell per character become
// shaped, placed runs in visual order, broken into rows when wrapping is on, with
// hit testing between offsets and x positions. Owned by its user and reused from line
// to line (arrays are resized, not reallocated). Main thread only.
#pragma once
#include "corvel/ui/afUnicodeItem.h"
#include "corvel/ui/afUnicodeStyle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class afUnicodeContext;

class afUnicode {
public:
    // SCRIPT_LOGATTR bits of the per-character attributes.
    enum Attr : uint8_t { SOFT_BREAK = 1, WHITE_SPACE = 2, CHAR_STOP = 4, WORD_STOP = 8, INVALID = 16 };

    afUnicode();

    // Empties text and cells, zeroes logical length, indent and whitespace bounds (the
    // end-of-line colour stays) and asks for a restyle.
    void reset();
    bool process(afUnicodeContext& context);

    // What the editor fills before process().
    std::wstring& text() { return m_text; }
    const std::wstring& text() const { return m_text; }
    void setText(const std::wstring& text) { m_text = text; }
    std::vector<afUnicodeStyleCell>& cells() { return m_cells; }
    const std::vector<afUnicodeStyleCell>& cells() const { return m_cells; }
    // The cells' layer masks must be cleared before the layers write them again.
    void markCellsDirty() { m_cellsDirty = true; }
    bool cellsDirty() const { return m_cellsDirty; }
    void clearCellsDirty() { m_cellsDirty = false; }
    int logicalLength() const { return m_logicalLength; }
    void setLogicalLength(int length) { m_logicalLength = length; }
    uint32_t endOfLineColor() const { return m_endOfLineColor; }
    void setEndOfLineColor(uint32_t packed) { m_endOfLineColor = packed; }
    int indent() const { return m_indent; }
    void setIndent(int columns) { m_indent = columns; }
    int leadingWhitespaceEnd() const { return m_leadingEnd; }
    int trailingWhitespaceStart() const { return m_trailingStart; }
    void setWhitespaceBounds(int leadingEnd, int trailingStart) {
        m_leadingEnd = leadingEnd;
        m_trailingStart = trailingStart;
    }
    // A layout may hold only a stretch of a long line: the line offset of its first
    // character and that character's x in the whole line (tab stops count from the line's
    // start, so tabs in the stretch are as wide as in the whole line). 0 for a whole line.
    int windowStart() const { return m_windowStart; }
    int windowX() const { return m_windowX; }
    void setWindow(int start, int x) {
        m_windowStart = start;
        m_windowX = x;
    }
    // A wrapped line's stretch holds whole rows: the line's row its first row is, and
    // whether its last row is the line's. A row's room and indent follow the line's row;
    // x in a row counts from the row's start, not from windowX.
    int windowRow() const { return m_windowRow; }
    bool windowEndsLine() const { return m_windowEndsLine; }
    void setWindowRows(int firstRow, bool endsLine) {
        m_windowRow = firstRow;
        m_windowEndsLine = endsLine;
    }
    // Where a wrapped stretch's rows after its first start (offsets in it), as its user
    // found them in the whole line: a stretch's own text does not show where the rows
    // around its ends break. Empty: rows are broken by width.
    std::vector<int32_t>& givenRowStarts() { return m_givenRowStarts; }
    // Whether a row is the line's last.
    bool isLastRow(int row) const { return row == rowCount() - 1 && m_windowEndsLine; }
    // Lays lines out through the itemizer, the line breaker and the shaper even where the
    // shortcut for simple scripts or the font's memory of shaped items would serve: for the
    // tests that hold the shortcuts to them.
    void setPlainPath(bool on) { m_plainPath = on; }
    bool needsRestyle() const { return m_restyle != 0; }
    void setRestyleMark(bool on) { m_restyle = on ? 1 : 0; }

    // Results of process().
    const std::vector<afUnicodeItem>& items() const { return m_items; }
    const std::vector<int32_t>& visualOrder() const { return m_visualOrder; }
    const std::vector<int32_t>& rowEnds() const { return m_rowEnds; }
    const std::vector<int32_t>& rowWidths() const { return m_rowWidths; }
    int rowCount() const { return static_cast<int>(m_rowEnds.size()); }
    // Positions in visualOrder() of row's items: [first, last]; empty when last < first.
    int rowFirstPosition(int row) const { return row <= 0 ? 0 : m_rowEnds[row - 1] + 1; }
    int rowLastPosition(int row) const { return m_rowEnds[row]; }
    int lineWidth() const { return m_lineWidth; }
    int widestRow() const { return m_widestRow; }
    uint8_t attributes(int i) const { return m_attrs[i]; }
    const WORD* clusters() const { return m_clusters.data(); }
    const WORD* glyphs() const { return m_glyphs.data(); }
    const int* advances() const { return m_advances.data(); }
    const GOFFSET* glyphOffsets() const { return m_offsets.data(); }
    const SCRIPT_VISATTR* visualAttributes() const { return m_visattrs.data(); }
    // First and last glyph of the characters [from, to) of an item (offsets in the item).
    void clusterGlyphRange(const afUnicodeItem& item, int fromChar, int toChar, int* first, int* last) const;

    // Hit testing. A place inside a character (between the halves of a pair, before a mark)
    // stands where the character starts.
    int getXFromOffset(int offset, bool trailing, int extraColumns);
    int getRowXFromOffset(int offset, bool trailing, int extraColumns, int* row);
    int getRowFromOffset(int offset, bool trailing) const;
    int getRowStart(int row) const;
    int getRowEnd(int row, bool* soft) const;
    int getOffsetFromX(int x, bool* trailing, int* extraColumns);
    int getOffsetFromRowX(int row, int x, bool* trailing, int* extraColumns);
    int findCaretStop(int offset, bool forward, bool byWord) const;
    // The item's logical widths, computed on first use.
    const int* getLogicalWidths(size_t item);

private:
    struct ItemizerItem;

    bool itemize(afUnicodeContext& context, std::vector<SCRIPT_ITEM>* out);
    bool itemizeText(afUnicodeContext& context, std::vector<SCRIPT_ITEM>* out);
    // The breaker's attributes of the item of count units at start, from the context's memory
    // of items broken before where it has them (not on the plain path).
    void breakItem(afUnicodeContext& context, const SCRIPT_ANALYSIS& analysis, int start, int count);
    void merge(afUnicodeContext& context, std::vector<SCRIPT_ITEM>* items);
    void splitRuns(afUnicodeContext& context, const std::vector<SCRIPT_ITEM>& items);
    void buildItems(afUnicodeContext& context);
    bool shapeItem(afUnicodeContext& context, afUnicodeItem& item, const wchar_t* chars);
    bool placeItem(afUnicodeContext& context, afUnicodeItem& item);
    // An item the font shaped and placed before, as it did (asked: the analysis before
    // shaping); false when it is not kept or not one to keep.
    bool recallShape(afUnicodeItem& item, const SCRIPT_ANALYSIS& asked);
    void keepShape(const afUnicodeItem& item, const SCRIPT_ANALYSIS& asked);
    bool shapeKept(const afUnicodeItem& item) const;
    // The caret stop at or before offset: where the character holding it starts.
    int characterStart(int offset) const;
    void placeMarks();
    void setSpecialWidths(afUnicodeContext& context);
    void keepClusterAdvances(const afUnicodeItem& item);
    void orderRows();
    void levelRowEnds(BYTE paragraphLevel);
    int levelTrailingBlanks(int first, int last, BYTE paragraphLevel, afUnicodeItem& letters);
    void wrapRows(afUnicodeContext& context);
    void cutGivenRows();
    int findBreakOffset(int item, int room, int totalRoom, int rowStart);
    // Cuts the item at count characters: the second part takes its place, the first is returned.
    afUnicodeItem splitItem(size_t item, int count);
    // A row of the items [firstItem, endItem), or of the rows' items from first on.
    void closeRow(int firstItem, int endItem);
    void closeRowItems(int first);
    int closeRowAt(int offset, int rowFirst);
    void takeRowItems();
    int itemAt(int offset) const;
    int widthBefore(int firstPosition, int position) const;
    int itemXFromOffset(const afUnicodeItem& item, int cp, bool trailing) const;
    // The x of a unit's leading or trailing edge from the start of the positions
    // [firstPosition, lastPosition] in visual order; false where its item lies outside them.
    bool edgeXInRange(int unit, bool trailing, int firstPosition, int lastPosition, int& x) const;
    int getOffsetFromXRange(int lastPosition, int firstPosition, int x, int rangeWidth, bool isLastRow,
                            bool* trailing, int* extraColumns);

    afUnicodeContext* m_context = nullptr; // the context of the last process()
    std::wstring m_text;
    std::wstring m_itemized;                 // what the itemizer is shown, where it is not m_text
    std::vector<afUnicodeStyleCell> m_cells; // at least one per character
    bool m_cellsDirty = false;
    int m_logicalLength = 0;
    uint32_t m_endOfLineColor = 0;
    int m_indent = 0;
    int m_leadingEnd = 0;
    int m_trailingStart = 0;
    int m_windowStart = 0;
    int m_windowX = 0;
    int m_windowRow = 0;
    bool m_windowEndsLine = true;
    std::vector<int32_t> m_givenRowStarts;
    // What the itemizer fills, kept from one layout to the next: a block this large is given
    // back to the system when freed.
    std::vector<SCRIPT_ITEM> m_itemizerItems;
    std::vector<afUnicodeItem> m_items;       // logical order, covering the text
    std::vector<int32_t> m_visualOrder;       // item indices, row by row
    std::vector<int32_t> m_rowEnds;           // per row: position of its last item in m_visualOrder
    std::vector<int32_t> m_rowWidths;
    std::vector<uint8_t> m_attrs;             // SCRIPT_LOGATTR per character
    std::vector<WORD> m_clusters;             // per character, relative to its item's first glyph
    std::vector<int> m_logicalWidths;         // per character, filled per item on demand
    std::vector<WORD> m_glyphs;               // shared by all items
    std::vector<SCRIPT_VISATTR> m_visattrs;
    std::vector<GOFFSET> m_offsets;
    std::vector<int> m_advances;
    // While the line is wrapped, the items of the rows closed so far.
    std::vector<afUnicodeItem> m_rowItems;
    int m_glyphCount = 0;
    int m_lineWidth = 0;
    int m_widestRow = 0;
    uint8_t m_restyle = 1;
    bool m_plainPath = false;
};

} // namespace corvel

// Pieces of a row's text gathered to be drawn by one ScriptTextOut call: under Wine each call
// costs a microsecond or more, and a row of code or JSON is cut into a piece at nearly every
// change of script class or colour. One call draws the same pixels as a call per piece while
// the pieces share a font and a colour, run left to right in logical order, carry no glyph
// offsets and follow each other without a gap, and nothing is drawn between them: the glyphs
// land at the same pen positions and are drawn in the same order, an underline is the same
// strips end to end. The renderer flushes the batch before it draws anything else. Where the
// platform's own advances are the layout's, the glyphs are drawn without them (the pixels are
// the same, and under Wine the call costs a third as much).
#pragma once
#include <windows.h>

#include <usp10.h>

#include <vector>

namespace corvel {

class afUnicodeFont;

class GlyphBatch {
public:
    bool empty() const { return m_glyphs.empty(); }
    // Whether a piece in font at pen would continue the batch (in any colour).
    bool continuedBy(const afUnicodeFont* font, int pen) const { return !empty() && font == m_font && pen == m_end; }
    COLORREF color() const { return m_color; }
    // Starts a batch at pen, to be drawn into dc (which has the font selected), with the
    // analysis of the batch's first item (only its direction matters, and every item in a
    // batch is left to right).
    void start(HDC dc, afUnicodeFont* font, const SCRIPT_ANALYSIS* analysis, COLORREF color, int pen, int top);
    void add(const WORD* glyphs, const int* advances, int count);
    // Draws what was gathered into the batch's DC and empties the batch.
    void flush();

private:
    HDC m_dc = nullptr;
    afUnicodeFont* m_font = nullptr;
    const SCRIPT_ANALYSIS* m_analysis = nullptr;
    COLORREF m_color = 0;
    int m_start = 0; // pen where the first glyph is drawn
    int m_end = 0;   // pen past the last advance
    int m_top = 0;
    std::vector<WORD> m_glyphs;
    std::vector<int> m_advances;
};

// Whether any of count glyphs is moved off its pen position (combining marks, positioned glyphs).
bool hasGlyphOffsets(const GOFFSET* offsets, int count);

} // namespace corvel

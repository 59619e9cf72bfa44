/*
 * Collects glyphs and their advances in parallel arrays and draws them in one call; a batch goes
 * through start, add calls, then flush.
 */
#include "GlyphBatch.h"

#include "corvel/ui/afUnicodeFont.h"

namespace corvel {

// Gathered glyphs are not cleared here, so an earlier batch must be flushed first; analysis is
// kept as a pointer and must stay valid until flush.
void GlyphBatch::start(HDC dc, afUnicodeFont* font, const SCRIPT_ANALYSIS* analysis, COLORREF color, int pen, int top) {
    m_dc = dc;
    m_font = font;
    m_analysis = analysis;
    m_color = color;
    m_start = pen;
    m_end = pen;
    m_top = top;
}

void GlyphBatch::add(const WORD* glyphs, const int* advances, int count) {
    m_glyphs.insert(m_glyphs.end(), glyphs, glyphs + count);
    m_advances.insert(m_advances.end(), advances, advances + count);
    // From pen 10, advances 7 and 8 make the end 25, where continuedBy expects the next piece.
    for (int g = 0; g < count; ++g)
        m_end += advances[g];
}

void GlyphBatch::flush() {
    if (empty())
        return;
    const HDC dc = m_dc;
    SetTextColor(dc, m_color);
    const int count = static_cast<int>(m_glyphs.size());
    if (m_font->drawsAlone(dc, m_glyphs.data(), m_advances.data(), count))
        ExtTextOutW(dc, m_start, m_top, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(m_glyphs.data()),
                    static_cast<UINT>(count), nullptr);
    else
        ScriptTextOut(dc, m_font->scriptCache(), m_start, m_top, 0, nullptr, m_analysis, nullptr, 0, m_glyphs.data(),
                      count, m_advances.data(), nullptr, nullptr);
    // empty() goes by the glyphs, so a second flush draws nothing.
    m_glyphs.clear();
    m_advances.clear();
}

bool hasGlyphOffsets(const GOFFSET* offsets, int count) {
    for (int g = 0; g < count; ++g) {
        if (offsets[g].du != 0 || offsets[g].dv != 0)
            return true;
    }
    return false;
}

} // namespace corvel

#include "PlatformAdvances.h"

#include "ScreenDC.h"
#include "corvel/ui/afBitmap.h"

#include <algorithm>

namespace corvel {

namespace {

const MAT2 IDENTITY{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A 32-bit white bitmap of its own to draw a run into, and its pixels.
class Scratch {
public:
    Scratch(int width, int height) : m_width(width), m_height(height) {
        ScreenDC screen;
        m_dc = CreateCompatibleDC(screen.get());
        if (m_dc)
            m_bitmap = afBitmap::createDibSection(width, height, &m_bits);
        if (m_bitmap)
            m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~Scratch() {
        if (m_previous)
            SelectObject(m_dc, m_previous);
        if (m_bitmap)
            DeleteObject(m_bitmap);
        if (m_dc)
            DeleteDC(m_dc);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool ok() const { return m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    // The run drawn black on white at x, y; its pixels.
    std::vector<uint32_t> draw(int x, int y, const WORD* glyphs, int count, const int* advances) {
        RECT all{0, 0, m_width, m_height};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ExtTextOutW(m_dc, x, y, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs), static_cast<UINT>(count),
                    advances);
        GdiFlush();
        const uint32_t* bits = static_cast<const uint32_t*>(m_bits);
        return std::vector<uint32_t>(bits, bits + static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    void* m_bits = nullptr;
};

} // namespace

bool PlatformAdvances::drawsAlone(HDC dc, HFONT font, const TEXTMETRICW& metrics, const WORD* glyphs,
                                  const int* advances, int count) {
    if (m_state == REFUSED || count <= 0 || (m_state == UNTRIED && count < PROBE_GLYPHS))
        return false;
    // A glyph is asked about the second time it is drawn: asking costs more than drawing it
    // with its advance, and a page of text in a script of thousands of characters (each
    // page's mostly new) is often shown once.
    bool seenAll = true;
    for (int g = 0; g < count; ++g) {
        if (glyphs[g] >= m_advances.size())
            m_advances.resize(static_cast<size_t>(glyphs[g]) + 1, UNSEEN);
        int16_t& known = m_advances[glyphs[g]];
        if (known == UNSEEN) {
            known = UNKNOWN;
            seenAll = false;
        }
    }
    if (!seenAll)
        return false;
    for (int g = 0; g < count; ++g) {
        if (advanceOf(dc, font, glyphs[g]) != advances[g])
            return false;
    }
    if (m_state == UNTRIED)
        m_state = sameBothWays(font, metrics, glyphs, advances, count) ? TRUSTED : REFUSED;
    return m_state == TRUSTED;
}

int PlatformAdvances::advanceOf(HDC dc, HFONT font, WORD glyph) {
    int16_t& known = m_advances[glyph];
    if (known != UNKNOWN)
        return known;
    // Asked of this face whatever the DC holds: a verdict kept for another face's glyph
    // would draw this one's wrongly ever after.
    const HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
    if (selected != font)
        SelectObject(dc, font);
    int advance = -1;
    for (UINT format : {GGO_BITMAP, GGO_GRAY8_BITMAP}) {
        GLYPHMETRICS metrics{};
        if (GetGlyphOutlineW(dc, glyph, GGO_GLYPH_INDEX | format, &metrics, 0, nullptr, &IDENTITY) == GDI_ERROR ||
            metrics.gmCellIncY != 0 || metrics.gmCellIncX < 0 || (advance >= 0 && metrics.gmCellIncX != advance)) {
            advance = DIFFERS;
            break;
        }
        advance = metrics.gmCellIncX;
    }
    if (selected != font)
        SelectObject(dc, selected);
    known = static_cast<int16_t>(advance);
    return known;
}

bool PlatformAdvances::sameBothWays(HFONT font, const TEXTMETRICW& metrics, const WORD* glyphs, const int* advances,
                                    int count) {
    int width = 0;
    for (int g = 0; g < count; ++g)
        width += advances[g];
    // Room for what glyphs reach past their advances on either side.
    const int margin = 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth);
    Scratch scratch(width + 2 * margin, metrics.tmHeight + margin);
    if (!scratch.ok())
        return false;
    HGDIOBJ before = SelectObject(scratch.dc(), font);
    SetBkMode(scratch.dc(), TRANSPARENT);
    SetTextColor(scratch.dc(), RGB(0, 0, 0));
    const bool same = scratch.draw(margin, margin / 2, glyphs, count, advances) ==
                      scratch.draw(margin, margin / 2, glyphs, count, nullptr);
    SelectObject(scratch.dc(), before);
    return same;
}

} // namespace corvel

#include "corvel/ui/afUnicodeFont.h"

#include "PlatformAdvances.h"
#include "ShapeMemory.h"

#include <algorithm>
#include <cstdlib>

namespace corvel {

afUnicodeFont::afUnicodeFont(HFONT handle, bool owned, HDC dc) : m_handle(handle), m_owned(owned) {
    HGDIOBJ previous = SelectObject(dc, handle);
    GetTextMetricsW(dc, &m_metrics);
    SelectObject(dc, previous);
}

void afUnicodeFont::readWidths(const WORD* glyphs, int count) {
    std::vector<WORD> unread;
    for (int g = 0; g < count; ++g) {
        if (glyphs[g] >= m_widths.size())
            m_widths.resize(static_cast<size_t>(glyphs[g]) + 1, Widths{0, UNREAD, 0});
        if (m_widths[glyphs[g]].b == UNREAD)
            unread.push_back(glyphs[g]);
    }
    if (unread.empty())
        return;
    if (!m_dc) {
        m_dc = CreateCompatibleDC(nullptr);
        if (m_dc)
            m_dcPrevious = SelectObject(m_dc, m_handle);
    }
    std::vector<ABC> read(unread.size(), ABC{0, 0, 0});
    const bool ok = m_dc && GetCharABCWidthsI(m_dc, 0, static_cast<UINT>(unread.size()), unread.data(), read.data());
    for (size_t i = 0; i < unread.size(); ++i) {
        const ABC& abc = read[i];
        const bool fits = ok && abc.abcA >= INT16_MIN && abc.abcA <= INT16_MAX && abc.abcB < NONE &&
                          abc.abcC >= INT16_MIN && abc.abcC <= INT16_MAX;
        m_widths[unread[i]] = fits ? Widths{static_cast<int16_t>(abc.abcA), static_cast<uint16_t>(abc.abcB),
                                            static_cast<int16_t>(abc.abcC)}
                                   : Widths{0, NONE, 0};
    }
}

bool afUnicodeFont::glyphWidths(WORD glyph, ABC& out) {
    readWidths(&glyph, 1);
    const Widths& known = m_widths[glyph];
    out = known.b == NONE ? ABC{0, 0, 0} : ABC{known.a, known.b, known.c};
    return out.abcB > 0;
}

bool afUnicodeFont::inkReach(const WORD* glyphs, const int* advances, const GOFFSET* offsets, int count, int& left,
                             int& right) {
    // The platform's widths leave out the slant it gives a face made italic.
    if (m_metrics.tmItalic)
        return false;
    readWidths(glyphs, count);
    // The platform draws an underline or a strike-through from where a glyph is moved to, a
    // pixel long under a mark that does not advance: a mark moved back over its letter puts
    // it under the cell before, which its ink may not reach.
    const bool lined = m_metrics.tmUnderlined || m_metrics.tmStruckOut;
    left = 0;
    right = 0;
    for (int g = 0; g < count; ++g) {
        const Widths& known = m_widths[glyphs[g]];
        if (known.b == NONE || advances[g] < 0)
            return false;
        // An offset moves the glyph along the run's direction, which right to left is leftwards.
        const int moved = offsets ? std::abs(offsets[g].du) : 0;
        if (lined && moved > 0) {
            left = std::max(left, moved);
            right = std::max(right, moved + 1);
        }
        if (known.b == 0)
            continue;
        left = std::max(left, moved - known.a);
        right = std::max(right, known.a + moved + static_cast<int>(known.b) - advances[g]);
    }
    return true;
}

ShapeMemory& afUnicodeFont::shapes() {
    if (!m_shapes)
        m_shapes.reset(new ShapeMemory());
    return *m_shapes;
}

void afUnicodeFont::markLacking(WORD script) {
    if (script >= m_lacking.size())
        m_lacking.resize(script + 1u);
    m_lacking[script] = true;
}

bool afUnicodeFont::drawsAlone(HDC dc, const WORD* glyphs, const int* advances, int count) {
    if (!m_platform)
        m_platform.reset(new PlatformAdvances());
    return m_platform->drawsAlone(dc, m_handle, m_metrics, glyphs, advances, count);
}

afUnicodeFont::~afUnicodeFont() {
    if (m_dc) {
        SelectObject(m_dc, m_dcPrevious);
        DeleteDC(m_dc);
    }
    ScriptFreeCache(&m_cache);
    if (m_owned && m_handle)
        DeleteObject(m_handle);
}

} // namespace corvel

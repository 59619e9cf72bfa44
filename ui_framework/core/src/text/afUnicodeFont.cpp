#include "corvel/ui/afUnicodeFont.h"

#include "PlatformAdvances.h"
#include "ShapeMemory.h"

namespace corvel {

afUnicodeFont::afUnicodeFont(HFONT handle, bool owned, HDC dc) : m_handle(handle), m_owned(owned) {
    HGDIOBJ previous = SelectObject(dc, handle);
    GetTextMetricsW(dc, &m_metrics);
    SelectObject(dc, previous);
}

bool afUnicodeFont::glyphWidths(HDC dc, WORD glyph, ABC& out) {
    auto found = m_widths.find(glyph);
    if (found == m_widths.end()) {
        ABC read{0, 0, 0};
        HGDIOBJ previous = SelectObject(dc, m_handle);
        WORD index = glyph;
        if (!GetCharABCWidthsI(dc, 0, 1, &index, &read))
            read = ABC{0, 0, 0};
        SelectObject(dc, previous);
        found = m_widths.emplace(glyph, read).first;
    }
    out = found->second;
    return out.abcB > 0;
}

ShapeMemory& afUnicodeFont::shapes() {
    if (!m_shapes)
        m_shapes.reset(new ShapeMemory());
    return *m_shapes;
}

bool afUnicodeFont::drawsAlone(HDC dc, const WORD* glyphs, const int* advances, int count) {
    if (!m_platform)
        m_platform.reset(new PlatformAdvances());
    return m_platform->drawsAlone(dc, m_handle, m_metrics, glyphs, advances, count);
}

afUnicodeFont::~afUnicodeFont() {
    ScriptFreeCache(&m_cache);
    if (m_owned && m_handle)
        DeleteObject(m_handle);
}

} // namespace corvel

// A created font as the text stack uses it: the handle, Uniscribe's per-font cache and
// the font's metrics. The font manager owns every record and keeps it until it is
// destroyed, so layouts may hold plain pointers.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <memory>
#include <unordered_map>

namespace corvel {

class PlatformAdvances;
class ShapeMemory;

class afUnicodeFont {
public:
    // Reads the metrics with the font selected into dc; owned handles are deleted with
    // the record.
    afUnicodeFont(HFONT handle, bool owned, HDC dc);
    ~afUnicodeFont();
    afUnicodeFont(const afUnicodeFont&) = delete;
    afUnicodeFont& operator=(const afUnicodeFont&) = delete;

    HFONT handle() const { return m_handle; }
    SCRIPT_CACHE* scriptCache() { return &m_cache; }
    const TEXTMETRICW& metrics() const { return m_metrics; }
    // The ABC widths of a glyph, read once (dc: a memory DC to select the font into); false
    // where it draws nothing or the font gives none.
    bool glyphWidths(HDC dc, WORD glyph, ABC& out);
    // The items this font shaped and placed, kept by their text (made when first asked for).
    ShapeMemory& shapes();
    // Whether a run drawn into dc (the font selected) lands where advances, the layout's,
    // put its glyphs when the platform advances them itself.
    bool drawsAlone(HDC dc, const WORD* glyphs, const int* advances, int count);

private:
    HFONT m_handle;
    bool m_owned;
    SCRIPT_CACHE m_cache = nullptr;
    TEXTMETRICW m_metrics{};
    std::unordered_map<WORD, ABC> m_widths; // of the glyphs asked for
    std::unique_ptr<ShapeMemory> m_shapes;
    std::unique_ptr<PlatformAdvances> m_platform; // made when first asked
};

} // namespace corvel

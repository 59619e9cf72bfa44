// A created font as the text stack uses it: the handle, Uniscribe's per-font cache and
// the font's metrics. The font manager owns every record and keeps it until it is
// destroyed, so layouts may hold plain pointers.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstdint>
#include <memory>
#include <vector>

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
    // The ABC widths of a glyph, read once; false where it draws nothing or the font gives
    // none.
    bool glyphWidths(WORD glyph, ABC& out);
    // How far the ink of a run of glyphs (and the face's underline or strike-through), each
    // drawn in its advance's cell (moved by its offset, if any) in whatever order the cells
    // stand, may reach left of the run's first cell and
    // right of its last, in pixels. False when the font gives some glyph's widths no account,
    // or an advance is negative.
    bool inkReach(const WORD* glyphs, const int* advances, const GOFFSET* offsets, int count, int& left, int& right);
    // The items this font shaped and placed, kept by their text (made when first asked for).
    ShapeMemory& shapes();
    // Whether the shaper found nothing in this font for a script (under Wine: not the
    // features the script needs). Such an item is shaped as plain text; told once, the
    // layout skips asking again for every blank between two Arabic words the primary face
    // was given.
    bool lacksScript(WORD script) const { return script < m_lacking.size() && m_lacking[script]; }
    void markLacking(WORD script);
    // Whether a run drawn into dc (the font selected) lands where advances, the layout's,
    // put its glyphs when the platform advances them itself.
    bool drawsAlone(HDC dc, const WORD* glyphs, const int* advances, int count);

private:
    HFONT m_handle;
    bool m_owned;
    SCRIPT_CACHE m_cache = nullptr;
    TEXTMETRICW m_metrics{};
    // A glyph's ABC widths; UNREAD before it is asked for, NONE where the font gave none.
    struct Widths {
        int16_t a;
        uint16_t b;
        int16_t c;
    };
    static constexpr uint16_t UNREAD = 0xFFFF;
    static constexpr uint16_t NONE = 0xFFFE;
    // Reads the widths of the glyphs not read yet, in one call.
    void readWidths(const WORD* glyphs, int count);

    std::vector<Widths> m_widths; // by glyph
    // A DC of its own with the font selected, to read widths without selecting it anywhere:
    // under Wine a selection costs more than reading a run's widths.
    HDC m_dc = nullptr;
    HGDIOBJ m_dcPrevious = nullptr;
    std::unique_ptr<ShapeMemory> m_shapes;
    std::vector<bool> m_lacking;                  // by script
    std::unique_ptr<PlatformAdvances> m_platform; // made when first asked
};

} // namespace corvel

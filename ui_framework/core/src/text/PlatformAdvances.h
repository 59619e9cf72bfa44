// Whether the platform, left to advance a face's glyphs itself, draws a run where the layout
// placed it. Drawn with the layout's advances, a run costs the platform a conversion per glyph
// (under Wine a third of a row's drawing); drawn without them, each glyph moves the pen by
// its advance as the rasterizer hinted it, which for some glyphs of proportional faces at
// small sizes (hinted for black and white) is not the layout's. A glyph is trusted when the
// rasterizer's advance for black-and-white and for grey drawing both equal the layout's; a
// face, once a run of trusted glyphs drawn both ways gave the same pixels. A glyph drawn for
// the first time is drawn with its advance.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace corvel {

class PlatformAdvances {
public:
    // A run shorter than this does not try the face: too few glyphs to tell by.
    static constexpr int PROBE_GLYPHS = 8;

    // dc: the DC the run is drawn into (with font selected, as drawing needs); advances: the
    // layout's.
    bool drawsAlone(HDC dc, HFONT font, const TEXTMETRICW& metrics, const WORD* glyphs, const int* advances, int count);

private:
    enum State { UNTRIED, TRUSTED, REFUSED };
    static constexpr int16_t UNSEEN = -3;  // never drawn
    static constexpr int16_t UNKNOWN = -2; // drawn before, not asked about yet
    static constexpr int16_t DIFFERS = -1; // the rasterizer's advances disagree, or none was given

    // The rasterizer's advance for a glyph seen before (its entry exists), or DIFFERS.
    int advanceOf(HDC dc, HFONT font, WORD glyph);
    // Draws the run both ways off screen; true when the pixels agree.
    static bool sameBothWays(HFONT font, const TEXTMETRICW& metrics, const WORD* glyphs, const int* advances,
                             int count);

    State m_state = UNTRIED;
    std::vector<int16_t> m_advances; // by glyph index, UNSEEN until drawn
};

} // namespace corvel

// The styles the layout fuzzers give their lines' runs: the font variants a run can pick
// (plain, bold, italic, bold italic, underlined) and the flags a fresh style carries. A style
// number past them takes the variant its remainder picks, so that numbers far apart can share
// a face or not.
#pragma once
#include "corvel/ui/afUnicodeStyle.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

constexpr uint32_t STYLE_FLAGS[] = {0, 1, 2, 8, 3, 4};
constexpr uint16_t STYLE_COUNT = sizeof(STYLE_FLAGS) / sizeof(STYLE_FLAGS[0]);

class FlagStyles : public corvel::afUnicodeStyleProvider {
public:
    FlagStyles() {
        for (uint16_t id = 0; id < STYLE_COUNT; ++id)
            m_styles[id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, STYLE_FLAGS[id]};
    }
    const corvel::afUnicodeStyle& styleFor(uint16_t styleId) override {
        return m_styles[styleId % STYLE_COUNT];
    }

private:
    corvel::afUnicodeStyle m_styles[STYLE_COUNT];
};

// The same faces in a few colours, for the checks of what is drawn: id = face + STYLE_COUNT *
// colour. The first two colours differ by one byte.
constexpr uint32_t STYLE_COLOURS[] = {0xFF202020, 0xFF212020, 0xFF1010C0, 0xFF00A000};
constexpr uint16_t PAINTED_STYLE_COUNT = STYLE_COUNT * (sizeof(STYLE_COLOURS) / sizeof(STYLE_COLOURS[0]));

class PaintedStyles : public corvel::afUnicodeStyleProvider {
public:
    PaintedStyles() {
        for (uint16_t id = 0; id < PAINTED_STYLE_COUNT; ++id)
            m_styles[id] =
                corvel::afUnicodeStyle{0xFFF8F8F0, STYLE_COLOURS[id / STYLE_COUNT], 0, STYLE_FLAGS[id % STYLE_COUNT]};
    }
    const corvel::afUnicodeStyle& styleFor(uint16_t styleId) override {
        return m_styles[styleId < PAINTED_STYLE_COUNT ? styleId : 0];
    }

private:
    corvel::afUnicodeStyle m_styles[PAINTED_STYLE_COUNT];
};

} // namespace fuzz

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

} // namespace fuzz

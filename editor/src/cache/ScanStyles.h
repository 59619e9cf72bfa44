// The widths and faces of the styles one scan of a long line meets, asked of CharWidths once a
// style. A highlighted line changes style every few units, and a style's face is found through
// the document's scopes and styles each time it is asked: wrapping the rows a keystroke moved
// asked it thousands of times. Kept for one scan only, while no style can change.
#pragma once
#include "corvel/editor/LongLineIndex.h"

#include <cstdint>

namespace corvel {

class ScanStyles {
public:
    explicit ScanStyles(LongLineMeasure& measure) : m_measure(measure) {}
    ScanStyles(const ScanStyles&) = delete;
    ScanStyles& operator=(const ScanStyles&) = delete;

    // As CharWidths::forStyle gives them: the printable ASCII widths (null without widths)
    // and the face.
    const int* widths(uint16_t style, uint32_t* face = nullptr) {
        Slot& slot = find(style);
        if (face)
            *face = slot.face;
        return slot.widths;
    }
    // As CharWidths::uniformWidth gives it (0 without widths).
    int uniform(uint16_t style) {
        Slot& slot = find(style);
        if (slot.uniform < 0)
            slot.uniform = m_measure.widths ? m_measure.widths->uniformWidth(style, m_measure.context) : 0;
        return slot.uniform;
    }

private:
    static constexpr uint32_t NONE = UINT32_MAX;
    static constexpr unsigned SLOTS = 64; // a line takes turns among a few styles
    struct Slot {
        uint32_t style = NONE;
        const int* widths = nullptr;
        uint32_t face = 0;
        int uniform = -1; // not asked yet
    };
    Slot& find(uint16_t style) {
        Slot& slot = m_slots[style % SLOTS];
        if (slot.style != style) {
            slot.style = style;
            slot.face = 0;
            slot.widths = m_measure.widths ? m_measure.widths->forStyle(style, m_measure.context, &slot.face) : nullptr;
            slot.uniform = -1;
        }
        return slot;
    }

    LongLineMeasure& m_measure;
    Slot m_slots[SLOTS];
};

} // namespace corvel

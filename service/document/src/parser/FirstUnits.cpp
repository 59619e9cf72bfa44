/*
 * Represents a set of text units as one bit for each value below 128 and a single flag for all the
 * rest, so units from 128 on cannot be told apart.
 */
#include "corvel/document/FirstUnits.h"

namespace corvel {

FirstUnits FirstUnits::any() {
    FirstUnits out;
    out.m_ascii[0] = out.m_ascii[1] = ~0ull;
    out.m_other = true;
    return out;
}

FirstUnits FirstUnits::presentIn(const wchar_t* text, int32_t length) {
    FirstUnits out;
    for (int32_t i = 0; i < length; ++i)
        out.add(text[i]);
    return out;
}

int FirstUnits::weight() const {
    // The flag outweighs all 128 bits together.
    return __builtin_popcountll(m_ascii[0]) + __builtin_popcountll(m_ascii[1]) + (m_other ? 1000 : 0);
}

void FirstUnits::add(wchar_t unit) {
    // For example "a" is 97: word 1, bit 33.
    if (unit >= 128)
        m_other = true;
    else
        m_ascii[unit >> 6] |= 1ull << (unit & 63);
}

void FirstUnits::addRange(wchar_t first, wchar_t last) {
    for (wchar_t unit = first; unit <= last && unit < 128; ++unit)
        add(unit);
    if (last >= 128)
        m_other = true;
}

void FirstUnits::addAll(const FirstUnits& other) {
    m_ascii[0] |= other.m_ascii[0];
    m_ascii[1] |= other.m_ascii[1];
    m_other = m_other || other.m_other;
}

} // namespace corvel

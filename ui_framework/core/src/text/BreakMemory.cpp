/*
 * Remembers the break attributes of short runs, one byte per text unit, so that a repeated run can
 * be answered by find() after keep() has stored it. The key joins the script analysis and the
 * text, since equal text under another analysis is a separate entry.
 */
#include "corvel/ui/BreakMemory.h"

#include <cstring>

namespace corvel {

// Returns the shared m_key buffer, so the reference holds only until the next call.
const std::wstring& BreakMemory::keyFor(const SCRIPT_ANALYSIS& analysis, const wchar_t* text, int count) {
    // The analysis's bits (script, direction, level, flags) lead the text.
    static_assert(sizeof(SCRIPT_ANALYSIS) % sizeof(wchar_t) == 0, "the analysis fills whole units");
    constexpr size_t units = sizeof(SCRIPT_ANALYSIS) / sizeof(wchar_t);
    m_key.resize(units + static_cast<size_t>(count));
    std::memcpy(&m_key[0], &analysis, sizeof(SCRIPT_ANALYSIS));
    std::memcpy(&m_key[units], text, static_cast<size_t>(count) * sizeof(wchar_t));
    return m_key;
}

bool BreakMemory::find(const SCRIPT_ANALYSIS& analysis, const wchar_t* text, int count, uint8_t* attrs) {
    if (count <= 0 || count > MOST_UNITS)
        return false;
    const auto found = m_items.find(keyFor(analysis, text, count));
    if (found == m_items.end())
        return false;
    std::memcpy(attrs, found->second.data(), static_cast<size_t>(count));
    return true;
}

void BreakMemory::keep(const SCRIPT_ANALYSIS& analysis, const wchar_t* text, int count, const uint8_t* attrs) {
    if (count <= 0 || count > MOST_UNITS)
        return;
    // A full map is emptied outright; no record of use is kept to choose single entries by.
    if (m_items.size() >= MOST_ITEMS)
        m_items.clear();
    m_items[keyFor(analysis, text, count)].assign(attrs, attrs + count);
}

} // namespace corvel

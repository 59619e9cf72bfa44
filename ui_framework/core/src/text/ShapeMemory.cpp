/*
 * Looks up and stores shaped items under a key made of the analysis's raw bytes followed by the
 * text, so the same text under another analysis is a separate entry.
 */
#include "ShapeMemory.h"

#include <cstring>

namespace corvel {

// The key buffer is shared, so the next call overwrites the returned key.
const std::wstring& ShapeMemory::keyFor(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count) {
    // The analysis's bits (script, direction, level, shaping flags) lead the text.
    static_assert(sizeof(SCRIPT_ANALYSIS) % sizeof(wchar_t) == 0, "the analysis fills whole units");
    constexpr size_t units = sizeof(SCRIPT_ANALYSIS) / sizeof(wchar_t);
    m_key.resize(units + count);
    std::memcpy(&m_key[0], &asked, sizeof(SCRIPT_ANALYSIS));
    std::memcpy(&m_key[units], text, count * sizeof(wchar_t));
    return m_key;
}

const ShapeMemory::Shape* ShapeMemory::find(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count) {
    if (count <= 0 || count > MOST_UNITS)
        return nullptr;
    auto found = m_shapes.find(keyFor(asked, text, count));
    return found == m_shapes.end() ? nullptr : &found->second;
}

void ShapeMemory::keep(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count, Shape shape) {
    if (count <= 0 || count > MOST_UNITS)
        return;
    // A full memory is emptied whole, which leaves pointers from earlier find calls dangling.
    if (m_shapes.size() >= MOST_SHAPES)
        m_shapes.clear();
    m_shapes[keyFor(asked, text, count)] = std::move(shape);
}

} // namespace corvel

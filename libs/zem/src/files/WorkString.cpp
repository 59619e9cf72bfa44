/*
 * Keeps a growable, NUL-terminated wide string that starts in a buffer inside the object and moves
 * to the heap once it no longer fits. m_data points at whichever buffer is in use; m_length leaves
 * the terminator out, m_capacity counts it. Appending and inserting grow through reserve, which
 * may move the text, so pointers taken earlier, such as those from getFileName, may not survive a
 * change.
 */
#include "zem/files/WorkString.h"

#include "zem/base/Assert.h"
#include "zem/files/Path.h"

#include <cstring>
#include <cwchar>

namespace zem {

WorkString::WorkString() : m_data(m_inline), m_length(0), m_capacity(INLINE_CAPACITY) {
    m_inline[0] = 0;
}

WorkString::WorkString(const wchar_t* text) : WorkString() {
    assign(text);
}

WorkString::WorkString(const wchar_t* text, size_t length) : WorkString() {
    assign(text, length);
}

WorkString::WorkString(const WorkString& other) : WorkString() {
    assign(other.m_data, other.m_length);
}

WorkString& WorkString::operator=(const WorkString& other) {
    if (this != &other)
        assign(other.m_data, other.m_length);
    return *this;
}

WorkString::~WorkString() = default;

void WorkString::truncate(size_t length) {
    if (length >= m_length)
        return;
    m_length = length;
    m_data[m_length] = 0;
}

// length excludes the terminator, so an equal capacity is still too small. The new capacity is
// rounded up to a multiple of GROW_STEP: with a step of 64, length 63 would give 64 and length 64
// would give 128.
void WorkString::reserve(size_t length) {
    if (length < m_capacity)
        return;
    size_t capacity = (length + 1 + GROW_STEP - 1) / GROW_STEP * GROW_STEP;
    std::unique_ptr<wchar_t[]> block(new wchar_t[capacity]);
    std::memcpy(block.get(), m_data, (m_length + 1) * sizeof(wchar_t));
    // Frees the previous heap block, so the copy out of m_data has to come first.
    m_heap = std::move(block);
    m_data = m_heap.get();
    m_capacity = capacity;
}

WorkString& WorkString::assign(const wchar_t* text) {
    return assign(text, text ? std::wcslen(text) : 0);
}

WorkString& WorkString::assign(const wchar_t* text, size_t length) {
    if (text >= m_data && text <= m_data + m_length) {
        // A part of ourselves: no reallocation can happen, the text only shrinks.
        std::memmove(m_data, text, length * sizeof(wchar_t));
        m_length = length;
        m_data[m_length] = 0;
        return *this;
    }
    m_length = 0;
    m_data[0] = 0;
    return append(text, length);
}

WorkString& WorkString::append(const wchar_t* text) {
    return append(text, text ? std::wcslen(text) : 0);
}

WorkString& WorkString::append(const wchar_t* text, size_t length) {
    if (length == 0)
        return *this;
    if (text >= m_data && text <= m_data + m_length) {
        // Growing could free the block text points into. The copy lies in another buffer, so the
        // nested call takes the plain path.
        WorkString copy(text, length);
        return append(copy.c_str(), length);
    }
    reserve(m_length + length);
    std::memcpy(m_data + m_length, text, length * sizeof(wchar_t));
    m_length += length;
    m_data[m_length] = 0;
    return *this;
}

WorkString& WorkString::append(wchar_t ch) {
    reserve(m_length + 1);
    m_data[m_length++] = ch;
    m_data[m_length] = 0;
    return *this;
}

WorkString& WorkString::insert(size_t position, const wchar_t* text) {
    return insert(position, text, text ? std::wcslen(text) : 0);
}

WorkString& WorkString::insert(size_t position, const wchar_t* text, size_t length) {
    ZEM_ASSERT(position <= m_length);
    if (length == 0)
        return *this;
    if (text >= m_data && text <= m_data + m_length) {
        WorkString copy(text, length);
        return insert(position, copy.c_str(), length);
    }
    reserve(m_length + length);
    // The + 1 carries the terminator along: inserting two units at 1 in "abcd" moves four units,
    // "bcd" and the NUL, from 1 to 3.
    std::memmove(m_data + position + length, m_data + position, (m_length - position + 1) * sizeof(wchar_t));
    std::memcpy(m_data + position, text, length * sizeof(wchar_t));
    m_length += length;
    return *this;
}

void WorkString::syncLength() {
    // Bounds the wcslen below even if the whole buffer was filled.
    m_data[m_capacity - 1] = 0;
    m_length = std::wcslen(m_data);
}

const wchar_t* WorkString::getFileName() const {
    for (size_t i = m_length; i > 0; --i) {
        if (isPathSeparator(m_data[i - 1]))
            return m_data + i;
    }
    return m_data;
}

// Searches the file name only, so dir.x/file yields the empty string at the terminator, while
// a.tar.gz yields gz.
const wchar_t* WorkString::getExtension() const {
    const wchar_t* name = getFileName();
    const wchar_t* dot = std::wcsrchr(name, L'.');
    return dot ? dot + 1 : m_data + m_length;
}

bool WorkString::operator==(const wchar_t* text) const {
    return text && std::wcslen(text) == m_length && std::wmemcmp(text, m_data, m_length) == 0;
}

} // namespace zem

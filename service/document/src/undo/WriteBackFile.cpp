/*
 * Lays one contiguous window of unwritten bytes over an inner file and answers sizes, reads and
 * seeks from the two together. The logical position lives in m_position; the inner file's own
 * position is arbitrary between calls, so each inner read, write or truncate seeks first. Window
 * bytes reach the inner file only through writeOut, which write, truncate, flush and an
 * out-of-range seek call. An empty window leaves m_windowStart stale, hence the checks for
 * emptiness before it is used.
 */
#include "undo/WriteBackFile.h"

#include <algorithm>
#include <cstring>

namespace corvel {

WriteBackFile::WriteBackFile(zem::File* inner, uint32_t window) : m_inner(inner), m_capacity(window) {
    const uint32_t size = m_inner->getSize();
    m_innerSize = size == INVALID_POSITION ? 0 : size;
    m_window.reserve(m_capacity);
}

uint32_t WriteBackFile::getSize() {
    // The window can lie inside the file or run past its end. With 100 bytes in the inner file, a
    // window over [40, 60) leaves the size at 100, while one over [90, 120) makes it 120.
    return m_window.empty() ? m_innerSize : std::max(m_innerSize, windowEnd());
}

uint32_t WriteBackFile::readInner(uint32_t at, uint8_t* buffer, uint32_t count) {
    if (count == 0 || m_inner->seek(zem::FILE_SEEK_BEGIN, static_cast<int32_t>(at)) != at)
        return 0;
    return m_inner->read(buffer, count);
}

uint32_t WriteBackFile::writeInner(uint32_t at, const uint8_t* buffer, uint32_t count) {
    if (count == 0 || m_inner->seek(zem::FILE_SEEK_BEGIN, static_cast<int32_t>(at)) != at)
        return 0;
    const uint32_t written = std::min(m_inner->write(buffer, count), count);
    m_innerSize = std::max(m_innerSize, at + written);
    return written;
}

bool WriteBackFile::writeOut() {
    if (m_window.empty())
        return true;
    const uint32_t size = static_cast<uint32_t>(m_window.size());
    // After a short write the whole window is sent again next time; rewriting the part that
    // arrived puts the same bytes in the same place.
    if (writeInner(m_windowStart, m_window.data(), size) != size)
        return false;
    m_window.clear();
    return true;
}

// Takes up to three pieces in file order. With 100 bytes in the inner file and a window over [40,
// 60), reading 80 bytes from 10 takes 30 from the file, 20 from the window and 30 from the file. A
// short inner read ends the call early, with the position just behind the bytes delivered.
uint32_t WriteBackFile::read(void* buffer, uint32_t count) {
    const uint32_t size = getSize();
    if (m_position >= size)
        return 0;
    count = std::min(count, size - m_position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const uint32_t start = m_position;
    const uint32_t end = m_position + count;
    uint32_t at = start;
    // Before the window, from the file.
    if (at < m_windowStart || m_window.empty()) {
        const uint32_t until = m_window.empty() ? end : std::min(end, m_windowStart);
        const uint32_t got = readInner(at, out, until - at);
        at += got;
        if (at != until) {
            m_position = at;
            return at - start;
        }
    }
    // From the window.
    if (at < end && at >= m_windowStart && at < windowEnd()) {
        const uint32_t until = std::min(end, windowEnd());
        std::memcpy(out + (at - start), m_window.data() + (at - m_windowStart), until - at);
        at = until;
    }
    // After the window, from the file.
    if (at < end)
        at += readInner(at, out + (at - start), end - at);
    m_position = at;
    return at - start;
}

uint32_t WriteBackFile::write(const void* buffer, uint32_t count) {
    if (count == 0)
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    const uint32_t start = m_position;
    // Refuses a write whose end would wrap past 32 bits, since the comparisons below depend on end
    // not being less than start.
    if (count > 0xFFFFFFFFu - start)
        return 0;
    const uint32_t end = start + count;
    if (!m_window.empty() && end <= m_windowStart) {
        // Wholly before the window (a record's header written again): straight to the file.
        const uint32_t written = writeInner(start, bytes, count);
        m_position = start + written;
        return written;
    }
    // The write must start inside the window or exactly at its end, so the window never has a gap.
    // A write that begins before the window and runs into it does not fit either, and starts a new
    // window after the old one is written out.
    const bool fits = !m_window.empty() && start >= m_windowStart && start <= windowEnd() &&
                      end - m_windowStart <= m_capacity;
    if (!fits) {
        if (!writeOut())
            return 0;
        // Larger than a whole window, so buffering gains nothing. The old window is already out,
        // so it cannot overwrite these newer bytes later.
        if (count > m_capacity) {
            const uint32_t written = writeInner(start, bytes, count);
            m_position = start + written;
            return written;
        }
        m_windowStart = start;
    }
    const size_t offset = start - m_windowStart;
    // Grows only when the write passes the window's end. In a 20-byte window, 4 bytes at offset 2
    // leave the size alone, and at offset 18 make it 22.
    if (offset + count > m_window.size())
        m_window.resize(offset + count);
    std::memcpy(m_window.data() + offset, bytes, count);
    m_position = end;
    return count;
}

uint32_t WriteBackFile::seek(int origin, int32_t offset) {
    const int64_t size = getSize();
    // Computed in 64 bits so that position plus offset cannot overflow. It stays -1 for an unknown
    // origin or a positive offset from the end, which leaves the answer to the inner file.
    int64_t target = -1;
    if (origin == zem::FILE_SEEK_BEGIN)
        target = offset;
    else if (origin == zem::FILE_SEEK_END && offset <= 0)
        target = size + offset;
    else if (origin == zem::FILE_SEEK_CURRENT)
        target = int64_t(m_position) + offset;
    if (target >= 0 && target <= size) {
        m_position = static_cast<uint32_t>(target);
        return m_position;
    }
    // Out of range: as the file itself answers it, with everything written in it and from
    // the same place.
    if (!writeOut() || m_inner->seek(zem::FILE_SEEK_BEGIN, static_cast<int32_t>(m_position)) != m_position)
        return INVALID_POSITION;
    const uint32_t moved = m_inner->seek(origin, offset);
    if (moved != INVALID_POSITION)
        m_position = moved;
    return moved;
}

bool WriteBackFile::truncate() {
    // The window goes out first, so no held-back byte can reappear behind the cut. With a window
    // over [40, 60) and the position at 50, bytes 50 to 59 are written and then cut off.
    if (!writeOut() || m_inner->seek(zem::FILE_SEEK_BEGIN, static_cast<int32_t>(m_position)) != m_position ||
        !m_inner->truncate())
        return false;
    m_innerSize = m_position;
    return true;
}

bool WriteBackFile::flush() {
    return writeOut() && m_inner->flush();
}

} // namespace corvel

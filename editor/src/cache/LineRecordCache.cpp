/*
 * Keeps afUnicode records by line number in a fixed set of slots, giving up the least recently
 * acquired one when none is free. A header's stamp orders the acquisitions, and 0 marks a free
 * slot. m_lines holds the lines of the slots in use in ascending order, which lets the drop
 * methods return early when no line of theirs is held. Whatever frees a slot or renumbers its line
 * has to change header and list together.
 */
#include "corvel/editor/LineRecordCache.h"

#include <algorithm>

namespace corvel {

// When hit comes back false the caller has to fill the record. The reference is to the slot
// itself, which a later acquire may empty and give to another line.
afUnicode& LineRecordCache::acquire(int32_t line, bool* hit) {
    // A slot in use for the line wins; a free slot still naming it comes next.
    int found = -1;
    int victim = -1;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const Header& header = m_headers[i];
        if (header.line == line) {
            if (header.stamp != 0) {
                found = i;
                break;
            }
            if (found < 0)
                found = i;
        }
        // The first free slot, once chosen, stays the victim; otherwise the lowest stamp wins:
        // stamps 7, 3, 0, 0 choose slot 2.
        if (victim < 0 || (m_headers[victim].stamp != 0 && header.stamp < m_headers[victim].stamp))
            victim = i;
    }
    int slot = found;
    if (slot >= 0) {
        *hit = m_headers[slot].stamp != 0;
    } else {
        slot = victim;
        if (m_headers[slot].stamp != 0) {
            m_records[slot].reset();
            forgetLine(m_headers[slot].line);
            m_headers[slot].stamp = 0;
        }
        m_headers[slot].line = line;
        *hit = false;
    }
    // Asked before the slot is stamped: afterwards a newly taken slot would look like a hit, and
    // its line would be missing from m_lines.
    if (m_headers[slot].stamp == 0)
        noteLine(line);
    bool wraps = m_clock == 0xFFFFFFFFu;
    m_headers[slot].stamp = m_clock++;
    if (wraps)
        renormalise();
    return m_records[slot];
}

afUnicode* LineRecordCache::find(int32_t line) {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (m_headers[i].stamp != 0 && m_headers[i].line == line)
            return &m_records[i];
    }
    return nullptr;
}

// Runs when the clock wraps to 0, which would mark a slot as free. Stamps move down with their
// order kept: 5 and 9 become 1 and 5, and the clock goes on at 6.
void LineRecordCache::renormalise() {
    uint32_t low = 0xFFFFFFFFu;
    uint32_t high = 0;
    for (const Header& header : m_headers) {
        if (header.stamp == 0)
            continue;
        if (header.stamp < low)
            low = header.stamp;
        if (header.stamp > high)
            high = header.stamp;
    }
    if (high == 0) {
        m_clock = 1;
        return;
    }
    for (Header& header : m_headers) {
        if (header.stamp != 0)
            header.stamp -= low - 1;
    }
    m_clock = high - low + 2;
}

bool LineRecordCache::holdsLineIn(int32_t first, int32_t last) const {
    const auto found = std::lower_bound(m_lines.begin(), m_lines.end(), first);
    return found != m_lines.end() && *found <= last;
}

void LineRecordCache::forgetLine(int32_t line) {
    const auto found = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (found != m_lines.end() && *found == line)
        m_lines.erase(found);
}

void LineRecordCache::noteLine(int32_t line) {
    m_lines.insert(std::lower_bound(m_lines.begin(), m_lines.end(), line), line);
}

void LineRecordCache::freeSlot(int slot) {
    m_records[slot].reset();
    if (m_headers[slot].stamp != 0)
        forgetLine(m_headers[slot].line);
    // The header keeps its line number, so acquire can find this slot again for the same line.
    m_headers[slot].stamp = 0;
}

void LineRecordCache::dropRange(int32_t first, int32_t last) {
    if (!holdsLineIn(first, last))
        return;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (m_headers[i].stamp != 0 && m_headers[i].line >= first && m_headers[i].line <= last)
            freeSlot(i);
    }
}

void LineRecordCache::dropFrom(int32_t line) {
    if (m_lines.empty() || m_lines.back() < line)
        return;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (m_headers[i].stamp != 0 && m_headers[i].line >= line)
            freeSlot(i);
    }
}

void LineRecordCache::dropUpTo(int32_t line) {
    if (m_lines.empty() || m_lines.front() > line)
        return;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (m_headers[i].stamp != 0 && m_headers[i].line <= line)
            freeSlot(i);
    }
}

void LineRecordCache::clear() {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (m_headers[i].stamp != 0)
            freeSlot(i);
    }
    m_clock = 1;
    m_lines.clear();
}

void LineRecordCache::removeLines(int32_t first, int32_t end) {
    if (first == end) {
        dropRange(first, first);
        return;
    }
    for (int i = 0; i < SLOT_COUNT; ++i) {
        Header& header = m_headers[i];
        if (header.stamp == 0)
            continue;
        if (header.line >= first && header.line <= end)
            freeSlot(i);
        else if (header.line > end)
            header.line -= end - first;
    }
    // The lines past end close up behind first: their order holds.
    for (int32_t& line : m_lines) {
        if (line > end)
            line -= end - first;
    }
}

void LineRecordCache::insertLines(int32_t count, int32_t from) {
    for (Header& header : m_headers) {
        if (header.line >= from)
            header.line += count;
    }
    for (int32_t& line : m_lines) {
        if (line >= from)
            line += count;
    }
    // Moved back past lines that stay, they are in order no more.
    if (count < 0)
        std::sort(m_lines.begin(), m_lines.end());
}

} // namespace corvel

/*
 * Drives two line indexes over the same text through the same random steps and reports where they
 * part. The constructor fills one by installLoaded and the other by a single insertion, then
 * step() turns its three numbers into a valid operation and applies it to both. m_text is the
 * plain copy of the text that bounds the offsets, so insert() and remove() must change it together
 * with the indexes. difference() writes the lines of both as strings and compares those.
 */
#include "parsercheck/LineIndexComparison.h"

#include "corvel/document/IntList.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/TextChange.h"

#include <cstring>
#include <vector>

namespace corvel {

namespace {

// Gives the offset just after each LF, counted from the start of units: "a\nb\n" gives 2 and 4.
std::vector<int32_t> breaksOf(const std::wstring& units) {
    std::vector<int32_t> breaks;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == L'\n')
            breaks.push_back(static_cast<int32_t>(i + 1));
    }
    return breaks;
}

// The value a parsed line's block holds, or -1 without one.
int32_t blockValue(const LineHeader* header) {
    if (!header->parserBlock)
        return -1;
    int32_t value = 0;
    std::memcpy(&value, header->parserBlock, sizeof value);
    return value;
}

// Each index gets a block of its own, because the old block is freed here on the next parse and a
// shared one would be freed twice. The flag is added to those already set, so the line's other
// flags stay.
void parse(LineIndex& index, int32_t line, int32_t value) {
    LineHeader* header = index.getHeader(line);
    freeParserBlock(header->parserBlock);
    header->parserBlock = allocateParserBlock(sizeof value);
    std::memcpy(header->parserBlock, &value, sizeof value);
    header->flags |= LINE_PARSED;
}

// Markers are listed in their stored order, so a different order counts as a difference. A line
// without a marker list reads the same as one whose list is empty.
std::string describeLine(const LineIndex& index, int32_t line) {
    const LineHeader* header = index.getHeader(line);
    std::string out = "end " + std::to_string(index.getLineEnd(line)) + " flags " + std::to_string(header->flags) +
                      " block " + std::to_string(blockValue(header)) + " markers";
    if (const std::vector<LineMarker>* markers = index.getMarkers(line)) {
        for (const LineMarker& marker : *markers)
            out += " " + std::to_string(marker.value);
    }
    return out;
}

} // namespace

LineIndexPair::LineIndexPair(const std::wstring& text) : m_text(text) {
    const std::vector<int32_t> breaks = breaksOf(text);
    IntList ends;
    ends.reallocate(IntList::roundUp(static_cast<int32_t>(breaks.size()) + 1));
    for (int32_t end : breaks)
        ends.push(end);
    // The last line has no break, so its end is the text's length: "ab\nc" gives 3 and 4, and an
    // empty text the single end 0.
    ends.push(static_cast<int32_t>(text.size()));
    m_loaded.installLoaded(ends);

    TextChange change;
    change.offset = 0;
    change.count = static_cast<int32_t>(text.size());
    change.line = 0;
    change.lineBreaks = static_cast<int32_t>(breaks.size());
    // Points into the local vector, which has to outlive the insert call.
    change.breakOffsets = breaks.data();
    m_plain.insert(change);
    // What a load promises: every line dirty, only the last one edited.
    const int32_t lines = m_plain.getLineCount();
    // The second call covers all lines but the last and has to come second, or the first would
    // mark them again. With one line its count is 0.
    m_plain.markLines(0, lines, true);
    m_plain.markLines(0, lines - 1, false);
}

LineIndexPair::~LineIndexPair() = default;

// The line is looked up before the index changes, and in each index separately, so a lookup that
// differs shows up in the comparison too.
void LineIndexPair::insert(int32_t offset, const std::wstring& units) {
    const std::vector<int32_t> breaks = breaksOf(units);
    TextChange change;
    change.offset = offset;
    change.count = static_cast<int32_t>(units.size());
    change.line = m_loaded.getLineOfOffset(offset);
    change.lineBreaks = static_cast<int32_t>(breaks.size());
    change.breakOffsets = breaks.data();
    m_text.insert(static_cast<size_t>(offset), units);
    m_loaded.insert(change);
    change.line = m_plain.getLineOfOffset(offset);
    m_plain.insert(change);
}

void LineIndexPair::remove(int32_t offset, int32_t count) {
    TextChange change;
    change.offset = offset;
    change.count = count;
    change.line = m_loaded.getLineOfOffset(offset);
    change.lineBreaks = m_loaded.getLineOfOffset(offset + count) - change.line;
    m_text.erase(static_cast<size_t>(offset), static_cast<size_t>(count));
    m_loaded.remove(change);
    change.line = m_plain.getLineOfOffset(offset);
    m_plain.remove(change);
}

// The offset may equal the length, so steps also land at the very end of the text. The remainder
// for the line needs a line count of at least one.
std::string LineIndexPair::step(uint32_t choice, uint32_t place, uint32_t size) {
    const int32_t length = static_cast<int32_t>(m_text.size());
    const int32_t lines = m_loaded.getLineCount();
    const int32_t offset = static_cast<int32_t>(place % static_cast<uint32_t>(length + 1));
    const int32_t line = static_cast<int32_t>(place % static_cast<uint32_t>(lines));
    switch (choice % 7) {
    case 0:
    case 1: {
        std::wstring piece;
        // Up to 11 units; unit i is a break when the two bits of size from i + 4 up are both 0.
        // Size 26 gives two units: bits 01 make "a", then bits 00 make a break.
        for (uint32_t i = 0; i < size % 12; ++i)
            piece += ((size >> (i + 4)) & 3) == 0 ? L'\n' : static_cast<wchar_t>(L'a' + i);
        insert(offset, piece);
        return "insert " + std::to_string(piece.size()) + " at " + std::to_string(offset);
    }
    case 2: {
        // Within the line, as typing removes.
        const int32_t lineEnd = m_loaded.getLineEnd(m_loaded.getLineOfOffset(offset));
        // The line's end lies after its break, so one less keeps the break in place: in "abc\nd"
        // at offset 1 the end is 4 and the room 2. The floor of 0 keeps the divisor below at least
        // 1 when the offset is at the end.
        const int32_t room = lineEnd - offset - 1 > 0 ? lineEnd - offset - 1 : 0;
        const int32_t count = static_cast<int32_t>(size % static_cast<uint32_t>(room + 1));
        remove(offset, count);
        return "remove " + std::to_string(count) + " at " + std::to_string(offset) + " in its line";
    }
    case 3: {
        // The added 1 lets the removal reach the end of the text; 0 is possible as well.
        const int32_t count = static_cast<int32_t>(size % static_cast<uint32_t>(length - offset + 1));
        remove(offset, count);
        return "remove " + std::to_string(count) + " at " + std::to_string(offset);
    }
    case 4: {
        // Runs from -1 to the line count, so with 3 lines from -1 to 3: ranges that start before
        // the first line or after the last are tried too.
        const int32_t first = static_cast<int32_t>(place % static_cast<uint32_t>(lines + 2)) - 1;
        const int32_t count = static_cast<int32_t>(size % 5);
        const bool set = (size >> 3) & 1;
        m_loaded.markLines(first, count, set);
        m_plain.markLines(first, count, set);
        return std::string(set ? "mark " : "unmark ") + std::to_string(count) + " from " + std::to_string(first);
    }
    case 5: {
        const int32_t value = static_cast<int32_t>(size);
        parse(m_loaded, line, value);
        parse(m_plain, line, value);
        return "parse line " + std::to_string(line);
    }
    default: {
        LineMarker marker;
        // Both indexes get the same number and the next marker a new one, so a lost, moved or
        // swapped marker can be told apart.
        marker.value = m_nextMarker++;
        m_loaded.getMarkers(line, true)->push_back(marker);
        m_plain.getMarkers(line, true)->push_back(marker);
        return "marker on line " + std::to_string(line);
    }
    }
}

// The counts are compared first because the loop reads both indexes at the same line numbers.
std::string LineIndexPair::difference() const {
    if (m_loaded.getLineCount() != m_plain.getLineCount())
        return "line counts " + std::to_string(m_loaded.getLineCount()) + " and " +
               std::to_string(m_plain.getLineCount());
    for (int32_t line = 0; line < m_loaded.getLineCount(); ++line) {
        const std::string loaded = describeLine(m_loaded, line);
        const std::string plain = describeLine(m_plain, line);
        if (loaded != plain)
            return "line " + std::to_string(line) + ": loaded " + loaded + ", plain " + plain;
    }
    return std::string();
}

} // namespace corvel

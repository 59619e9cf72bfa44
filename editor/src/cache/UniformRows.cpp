#include "UniformRows.h"

#include "RowBreaks.h"
#include "corvel/editor/LineTextSource.h"

#include <algorithm>

namespace corvel {

namespace {

// What is read at a time, and how far before the unit asked for: a row's end is looked for
// back from the unit that overflows it, after the next row's is asked for past it.
const int32_t READ_UNITS = 4096;
const int32_t READ_BEFORE = 256;

// How far past a row's start the chunks are looked at when one is: a few rows.
const int32_t PLAIN_AHEAD = 4096;

// Only printable ASCII is counted: other characters whose widths are their own may be drawn in
// another face, or be wider, in a monospaced one too.
bool plain(const LongLineIndex::Chunk& chunk) {
    return chunk.measured && chunk.ascii && !chunk.hasTab;
}

} // namespace

UniformRows::UniformRows(LongLineIndex& index, LineTextSource& source, LongLineMeasure& measure,
                         const std::vector<StyleRun>& runs, std::wstring& units)
    : m_index(index), m_source(source), m_measure(measure), m_runs(runs), m_units(units), m_length(index.length()) {
    m_units.clear();
}

bool UniformRows::rowEnd(int32_t start, int32_t x, int32_t room, int32_t& end, int32_t& endX) {
    if (!m_measure.widths)
        return false;
    m_unreadable = false;
    int32_t over = 0;
    int64_t overX = 0;
    if (!overflow(start, x, static_cast<int64_t>(x) + room, over, overX))
        return false;
    if (over >= m_length) {
        end = m_length;
        endX = static_cast<int32_t>(overX);
        return true;
    }
    // From here as the scan goes: back from the overflowing unit, within a row's room, to
    // where a word or a blank starts (the row's start never is: the row up to the unit
    // overflows), then on past the blanks after that place.
    const int overWidth = width(over);
    if (overWidth < 0)
        return false;
    int64_t endAt = overX; // the x of `end`
    end = over;
    if (!rowbreaks::isBlank(unit(over)) && over > 0) {
        int64_t sum = 0;
        for (int32_t k = over; k > start; --k) {
            const int w = width(k);
            if (w < 0)
                return false;
            sum += w;
            if (sum > room)
                break;
            const wchar_t c = unit(k);
            if (rowbreaks::isBlank(c) || rowbreaks::mayEndBefore(unit(k - 1), c)) {
                end = k;
                endAt = overX + overWidth - sum;
                break;
            }
        }
    }
    for (;; ++end) {
        if (end >= m_length) {
            end = m_length;
            endX = static_cast<int32_t>(endAt);
            return !m_unreadable;
        }
        const wchar_t c = unit(end);
        // A tab's width follows from where it stands, and blanks after it are not sums.
        if (c == L'\t')
            return false;
        if (c != L' ')
            break;
        const int w = width(end);
        if (w < 0)
            return false;
        endAt += w;
    }
    // A row holds at least one character.
    if (end <= start) {
        end = start + 1;
        endAt = static_cast<int64_t>(x) + overWidth;
    }
    endX = static_cast<int32_t>(endAt);
    return !m_unreadable;
}

bool UniformRows::overflow(int32_t start, int64_t x, int64_t limit, int32_t& over, int64_t& overX) {
    int32_t at = start;
    while (at < m_length) {
        const int32_t plainEnd = plainUntil(at);
        int32_t runEnd = 0;
        const Face& face = faceAt(at, &runEnd);
        if (plainEnd <= at || face.uniform <= 0)
            return false;
        const int32_t to = std::min(std::min(plainEnd, runEnd), m_length);
        const int64_t w = face.uniform;
        if (x + (to - at) * w > limit) {
            // The first unit whose end lies past the limit.
            const int64_t fit = limit > x ? (limit - x) / w : 0;
            over = at + static_cast<int32_t>(fit);
            overX = x + fit * w;
            return true;
        }
        x += (to - at) * w;
        at = to;
    }
    over = m_length;
    overX = x;
    return true;
}

int32_t UniformRows::plainUntil(int32_t column) {
    if (column >= m_plainFrom && column < m_plainTo)
        return m_plainTo;
    // Rows go forward: the chunk after the last one looked at is most often the next.
    const int32_t count = m_index.chunkCount();
    if (m_chunk < 0 || column < m_index.startOf(m_chunk) || column >= m_index.startOf(m_chunk + 1)) {
        if (m_chunk >= 0 && m_chunk + 1 < count && column >= m_index.startOf(m_chunk + 1) &&
            column < m_index.startOf(m_chunk + 2))
            ++m_chunk;
        else
            m_chunk = m_index.chunkAtColumn(column);
    }
    if (!plain(m_index.chunk(m_chunk)))
        return column;
    // The chunks after it too, a few of them: most rows lie in one stretch looked up once.
    m_plainFrom = m_index.startOf(m_chunk);
    while (m_chunk + 1 < count && m_index.startOf(m_chunk + 1) < column + PLAIN_AHEAD &&
           plain(m_index.chunk(m_chunk + 1)))
        ++m_chunk;
    m_plainTo = m_index.startOf(m_chunk + 1);
    return m_plainTo;
}

const UniformRows::Face& UniformRows::faceAt(int32_t column, int32_t* runEnd) {
    if (m_face.widths && column >= m_runFrom && column < m_runTo) {
        if (runEnd)
            *runEnd = m_runTo;
        return m_face;
    }
    const size_t count = m_runs.size();
    while (m_run + 1 < count && m_runs[m_run + 1].column <= column)
        ++m_run;
    while (m_run > 0 && m_runs[m_run].column > column)
        --m_run;
    // As the scan takes them: the first run's style before it too, style 0 without runs.
    const uint16_t style = m_run < count ? m_runs[m_run].styleId : 0;
    m_runFrom = m_run > 0 ? m_runs[m_run].column : INT32_MIN;
    m_runTo = m_run + 1 < count ? m_runs[m_run + 1].column : INT32_MAX;
    if (runEnd)
        *runEnd = m_runTo;
    if (!m_face.widths || style != m_style) {
        m_style = style;
        m_face.widths = m_styles.widths(style);
        m_face.uniform = m_styles.uniform(style);
    }
    return m_face;
}

wchar_t UniformRows::unit(int32_t column) {
    const int32_t held = static_cast<int32_t>(m_units.size());
    if (column < m_unitsStart || column >= m_unitsStart + held) {
        // Looking back from a block's start reads the block before it, mostly.
        const int32_t from = column < m_unitsStart ? column + READ_BEFORE - READ_UNITS : column - READ_BEFORE;
        m_unitsStart = std::max(0, std::min(from, column));
        m_source.readText(m_index.line(), m_unitsStart, std::min(READ_UNITS, m_length - m_unitsStart), m_units);
        if (column - m_unitsStart >= static_cast<int32_t>(m_units.size())) {
            // The source holds less than the index knows of: the scan finds out.
            m_unreadable = true;
            m_units.clear();
            return 0;
        }
    }
    return m_units[column - m_unitsStart];
}

int UniformRows::width(int32_t column) {
    const unsigned printable = static_cast<unsigned>(unit(column)) - 0x20u;
    if (printable >= 0x5Fu)
        return -1;
    return faceAt(column).widths[printable];
}

} // namespace corvel

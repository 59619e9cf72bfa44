// A long line's rows when wrapped, found from its characters' widths the way a layout breaks
// a line into rows: a row takes what fits in its room; one that would overflow ends at the
// last place before the overflow where a word or a blank starts (else at the overflowing
// character), and the blanks after that place hang at its end.
#include "corvel/editor/LongLineIndex.h"

#include "RowBreaks.h"
#include "ScanStyles.h"
#include "Stretches.h"
#include "UniformRows.h"
#include "corvel/editor/LineTextSource.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace corvel {

namespace {

// What to read at a time; at first and after a jump, a row or two (the rows wrapped again
// after an edit most often meet the old ones there, and after a jump the rows after it are
// most often counted again). Reads grow while their units are sums, which cost little to read
// ahead; a unit of a stretch read ahead is a stretch found and looked up, and in prose, every
// unit in one, the two rows a key wraps again read 4,096 units, 1,300 stretches.
const int32_t READ_UNITS = 4096;
const int32_t READ_FIRST = 256;

using rowbreaks::isBlank;

// The line's units from a place on, read as far as asked, with the x where each starts: a
// buffer that forgets what lies before the row being wrapped. Whether a word starts at a unit
// is read from the units when a row's end is looked for, a few per row.
class RowScanner {
public:
    // `runs`: the line's styles, as the source gives them.
    RowScanner(LineTextSource& source, LongLineMeasure& measure, int32_t line, int32_t length, int32_t from, int32_t x,
               const std::vector<StyleRun>& runs, std::vector<int32_t>& xs, std::wstring& units, std::wstring& piece)
        : m_source(source), m_measure(measure), m_line(line), m_length(length), m_base(from),
          m_tabUnit(std::max(1, measure.context.tabWidth() * measure.context.spaceWidth())), m_runs(runs), m_xs(xs),
          m_units(units), m_piece(piece) {
        m_xs.assign(1, x);
        m_units.clear();
    }

    // Goes on from a place the rows were counted to, at its x, as if it had read up to it.
    void jump(int32_t from, int32_t x) {
        m_base = from;
        m_xs.assign(1, x);
        m_units.clear();
        m_readUnits = READ_FIRST;
        // What was read before may have run far past the place, and the run with it.
        while (m_run > 0 && m_runs[m_run].column > from)
            --m_run;
        m_last = 0;
        if (from > 0) {
            m_source.readText(m_line, from - 1, 1, m_piece);
            m_last = m_piece.empty() ? 0 : m_piece[0];
        }
    }

    // Whether the unit is held, read with those after it where it is not: false where a width
    // before it, or its own, is neither a sum nor found in the stretch laid out around it. Read
    // ahead, such a width fails no row that ends before it: counted or read, the rows fail at
    // the same place.
    bool need(int32_t at) {
        if (!has(at))
            fill(at + m_readUnits);
        return has(at);
    }

    // Reads up to `end` (or the line's end), or as far as a width that is neither a sum nor
    // found in the stretch laid out around it.
    void fill(int32_t end) {
        end = std::min(end, m_length);
        while (heldEnd() < end) {
            const int32_t at = heldEnd();
            int32_t asked = std::min(m_readUnits, m_length - at);
            // A stretch met in the block read last reaches past it: read on to its end.
            asked = std::max(asked, std::min(m_length, m_readTo) - at);
            m_source.readText(m_line, at, asked, m_piece);
            // A surrogate pair is read whole: its width lies on its first unit.
            if (!m_piece.empty() && rowbreaks::isHighSurrogate(m_piece.back()) && at + asked < m_length)
                m_source.readText(m_line, at, asked + 1, m_piece);
            if (m_piece.empty())
                return;
            const size_t run = m_run;
            const Block block = readBlock(at);
            m_readUnits = m_stretchMet ? READ_FIRST : std::min(READ_UNITS, m_readUnits * 2);
            if (block == FAILED)
                return;
            if (block == SHORT) {
                m_run = run;
                continue;
            }
            m_units += m_piece;
        }
    }
    // Where the units held end.
    int32_t heldEnd() const { return m_base + static_cast<int32_t>(m_units.size()); }
    bool has(int32_t at) const { return at < heldEnd(); }
    // The x where the unit starts, from `at` on as far as the end of what is held (one past
    // the last unit held).
    const int32_t* xsFrom(int32_t at) const { return m_xs.data() + (at - m_base); }
    int32_t xAt(int32_t at) const { return m_xs[at - m_base]; }
    int32_t width(int32_t at) const { return xAt(at + 1) - xAt(at); }
    bool blank(int32_t at) const {
        if (const Stretch* stretch = stretchAt(at))
            return stretch->attributes[at - stretch->start] & afUnicode::WHITE_SPACE;
        return isBlank(m_units[at - m_base]);
    }
    // Whether a row may end before the unit: a word or a blank starts there, or the layout's
    // line breaking puts a break there.
    bool wordStart(int32_t at) const {
        if (const Stretch* stretch = stretchAt(at))
            return stretch->attributes[at - stretch->start] & (afUnicode::SOFT_BREAK | afUnicode::WORD_STOP);
        const wchar_t before = at > m_base ? m_units[at - m_base - 1] : m_last;
        return rowbreaks::mayEndBefore(before, m_units[at - m_base]);
    }
    // Whether the caret may stop before the unit (a row takes whole clusters).
    bool charStop(int32_t at) const {
        if (const Stretch* stretch = stretchAt(at))
            return stretch->attributes[at - stretch->start] & afUnicode::CHAR_STOP;
        const wchar_t before = at > m_base ? m_units[at - m_base - 1] : m_last;
        return !(rowbreaks::isLowSurrogate(m_units[at - m_base]) && rowbreaks::isHighSurrogate(before));
    }
    // Whether a row ending before the unit would cut a right-to-left word (the unit and the
    // one before it are right-to-left letters).
    bool cutsRightToLeft(int32_t at) const {
        if (at <= m_base || at >= heldEnd())
            return false;
        return stretches::isRightToLeft(m_units[at - m_base - 1]) && stretches::isRightToLeft(m_units[at - m_base]);
    }
    // Where a width that is not a sum was met, and no stretch around it was found.
    int32_t failedAt = -1;
    // The end of the stretches met that start at or before the place (0: none): the rows
    // wrapped before an edit there, inside them, may have other widths after it.
    int32_t stretchesReach(int32_t at) const {
        const auto after = firstAfter(at);
        return after == m_stretches.begin() ? 0 : std::prev(after)->end;
    }
    // What lies before `at` is not looked at again.
    void forget(int32_t at) {
        const int32_t drop = at - m_base;
        if (drop < READ_UNITS * 4)
            return;
        m_last = m_units[drop - 1];
        m_units.erase(0, drop);
        m_xs.erase(m_xs.begin(), m_xs.begin() + drop);
        m_base = at;
        // So are the stretches that end before it: in prose every word is one, and settling
        // rows kept the thousands a step met, each with its units' widths, moving them all
        // whenever the list grew.
        m_stretches.erase(m_stretches.begin(),
                          std::partition_point(m_stretches.begin(), m_stretches.end(),
                                               [at](const Stretch& stretch) { return stretch.end <= at; }));
    }

private:
    enum Block { READ, FAILED, SHORT };

    // The stretch met that holds the unit (a stretch's first unit is the letter after a cut,
    // whose attributes follow from the letter before it), or null.
    const Stretch* stretchAt(int32_t at) const {
        const auto after = firstAfter(at - 1);
        if (after == m_stretches.begin())
            return nullptr;
        const Stretch& stretch = *std::prev(after);
        return at > stretch.start && at < stretch.end ? &stretch : nullptr;
    }

    // The stretches met lie apart from one another (each from a cut to the next), kept in
    // order: the first that starts past the place.
    std::vector<Stretch>::const_iterator firstAfter(int32_t at) const {
        return std::upper_bound(m_stretches.begin(), m_stretches.end(), at,
                                [](int32_t place, const Stretch& stretch) { return place < stretch.start; });
    }

    // The stretch around a unit whose width is not a sum, laid out when first met; null where
    // none is found.
    const Stretch* stretchFor(int32_t at) {
        const auto after = firstAfter(at);
        if (after != m_stretches.begin() && at < std::prev(after)->end)
            return &*std::prev(after);
        Stretch stretch;
        if (!stretches::find(m_source, m_line, m_length, at, m_around, stretch.start, stretch.end))
            return nullptr;
        if (!m_layout)
            m_layout.reset(new afUnicode());
        stretches::layOut(m_source, m_line, m_measure.context, *m_layout, stretch, m_measure.stretches);
        if (static_cast<int32_t>(stretch.widths.size()) != stretch.end - stretch.start)
            return nullptr;
        // A stretch with right-to-left text in it starts farther back than one without (not
        // where the first item holds a mark): it may take in stretches met before, whose
        // units it holds too. They go, so that the stretches stay apart and one is found for
        // each unit; a mark looked up in none took a row's end before it.
        auto from = firstAfter(stretch.start);
        if (from != m_stretches.begin() && std::prev(from)->end > stretch.start)
            --from;
        auto to = from;
        while (to != m_stretches.end() && to->start < stretch.end)
            ++to;
        from = m_stretches.erase(from, to);
        return &*m_stretches.insert(from, std::move(stretch));
    }

    // Adds up the x of the block read at `at`; SHORT where a stretch met reaches past it (read
    // again as far), FAILED where a width is not a sum and no stretch was found.
    Block readBlock(int32_t at) {
        m_stretchMet = false;
        const std::wstring& text = m_piece;
        const size_t count = text.size();
        const size_t before = m_xs.size();
        m_xs.resize(before + count);
        int32_t* out = m_xs.data() + before; // the x after each unit read
        int32_t x = m_xs[before - 1];
        wchar_t last = m_units.empty() ? m_last : m_units.back();
        // A style run at a time: a highlighted line changes style every few units, a
        // plain one never.
        for (size_t i = 0; i < count;) {
            const int32_t column = at + static_cast<int32_t>(i);
            while (m_run + 1 < m_runs.size() && m_runs[m_run + 1].column <= column)
                ++m_run;
            const uint16_t style = m_run < m_runs.size() ? m_runs[m_run].styleId : 0;
            const size_t runEnd = m_run + 1 < m_runs.size()
                                      ? std::min(count, static_cast<size_t>(m_runs[m_run + 1].column - at))
                                      : count;
            uint32_t face = 0;
            const int* widths = m_styles.widths(style, &face);
            if (!widths) {
                m_xs.resize(before + i);
                m_units.append(text, 0, i);
                return FAILED;
            }
            while (i < runEnd) {
                // Printable ASCII and tabs in a loop of their own: a call in it for the
                // other units made the whole of it a third slower.
                for (; i < runEnd; ++i) {
                    const wchar_t c = text[i];
                    const unsigned printable = static_cast<unsigned>(c) - 0x20u;
                    // Blanks after a tab are laid out as items of their own, not as sums.
                    if (printable < 0x5Fu && !(c == L' ' && last == L'\t'))
                        x += widths[printable];
                    else if (c == L'\t')
                        x += m_tabUnit - x % m_tabUnit;
                    else
                        break;
                    out[i] = x;
                    last = c;
                }
                if (i >= runEnd)
                    break;
                const wchar_t c = text[i];
                // A pair is measured in its first unit's face, and its second unit adds
                // nothing, even where a style run starts at it.
                const bool pair = i + 1 < count && rowbreaks::isHighSurrogate(c);
                const int other = c <= 0x7E ? -1
                                  : pair ? m_measure.widths->pairWidth(c, text[i + 1], face, style, m_measure.context)
                                         : m_measure.widths->otherWidth(c, face, style, m_measure.context);
                if (other >= 0) {
                    x += other;
                    out[i++] = x;
                    if (pair)
                        out[i++] = x;
                    last = text[i - 1];
                    continue;
                }
                const int32_t unit = at + static_cast<int32_t>(i);
                m_stretchMet = true;
                const Stretch* stretch = stretchFor(unit);
                if (!stretch) {
                    failedAt = unit;
                    m_xs.resize(before + i);
                    m_units.append(text, 0, i);
                    return FAILED;
                }
                if (stretch->end > at + static_cast<int32_t>(count)) {
                    m_xs.resize(before);
                    m_readTo = stretch->end;
                    return SHORT;
                }
                // The units of the stretch from the first held, as its layout has them.
                const int32_t first = std::max(stretch->start, m_base);
                int32_t* xs = m_xs.data() + (first - m_base);
                x = *xs;
                for (int32_t v = first; v < stretch->end; ++v)
                    *++xs = x += stretch->widths[static_cast<size_t>(v - stretch->start)];
                i = static_cast<size_t>(stretch->end - at);
                last = text[i - 1];
                break;
            }
        }
        return READ;
    }

    LineTextSource& m_source;
    LongLineMeasure& m_measure;
    int32_t m_line;
    int32_t m_length;
    int32_t m_base;
    int32_t m_tabUnit;
    // The unit before the first one held (none before the scan's start).
    wchar_t m_last = 0;
    const std::vector<StyleRun>& m_runs;
    ScanStyles m_styles{m_measure};
    size_t m_run = 0; // the run the units read last are in
    int32_t m_readUnits = READ_FIRST;
    bool m_stretchMet = false; // in the block read last
    // m_xs[i]: the x where unit m_base + i starts, one more than the units held.
    std::vector<int32_t>& m_xs;
    std::wstring& m_units;
    std::wstring& m_piece;
    // The stretches met, laid out, and where the next read must reach to hold the last one.
    std::vector<Stretch> m_stretches;
    std::unique_ptr<afUnicode> m_layout;
    std::wstring m_around;
    int32_t m_readTo = 0;
};

// Where the row that starts at `start` with `room` ends (the next row's start; the line's
// length for the last row), -1 where a width is not a sum.
int32_t rowEnd(RowScanner& scan, int32_t start, int32_t room, int32_t length) {
    int32_t j = start;
    // The first unit whose end lies past the room, searched for among the x read, a read
    // block at a time: a row of a wide window holds hundreds of units.
    for (;;) {
        if (j >= length)
            return length;
        if (!scan.need(j))
            return -1;
        const int32_t limit = scan.xAt(start) + room;
        const int32_t held = std::min(scan.heldEnd(), length);
        const int32_t* from = scan.xsFrom(j + 1);
        const int32_t* to = scan.xsFrom(held + 1);
        const int32_t* past = std::upper_bound(from, to, limit);
        if (past != to) {
            j += static_cast<int32_t>(past - from);
            break;
        }
        j = held;
    }
    int32_t end = j;
    if (!scan.blank(j) && j > 0) {
        // Back from the overflowing character, within a row's room, to where a word or a
        // blank starts, else to the last place before it that cuts no cluster.
        int32_t sum = 0;
        int32_t found = -1;
        int32_t stop = -1;
        for (int32_t k = j; k >= start; --k) {
            sum += scan.width(k);
            if (sum > room)
                break;
            if (scan.blank(k) || scan.wordStart(k)) {
                found = k;
                break;
            }
            if (stop < 0 && scan.charStop(k))
                stop = k;
        }
        end = found > start ? found : stop >= 0 ? stop : j;
    }
    for (;; ++end) {
        if (end >= length)
            return length;
        if (!scan.need(end))
            return -1;
        if (!scan.blank(end))
            break;
    }
    // A row holds at least one cluster.
    if (end <= start) {
        for (end = start + 1; end < length; ++end) {
            if (!scan.need(end))
                return -1;
            if (scan.charStop(end))
                break;
        }
    }
    return end;
}

} // namespace

int32_t LongLineIndex::rowAtColumn(int32_t column) const {
    return std::max<int32_t>(0, firstRowAfter(column) - 1);
}

int32_t LongLineIndex::firstRowAfter(int32_t column) const {
    int32_t low = 0;
    int32_t high = rowCount();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (rowStart(middle) <= column)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int32_t LongLineIndex::firstRowFrom(int32_t column) const {
    return column <= 0 ? 0 : firstRowAfter(column - 1);
}

void LongLineIndex::shiftRows(int32_t row, int32_t by) {
    const int32_t rows = rowCount();
    if (row >= rows || by == 0)
        return;
    // The tree is all zeros while nothing is shifted: sized to the rows, it holds as it is.
    if (static_cast<int32_t>(m_shifts.size()) != rows + 1)
        m_shifts.assign(static_cast<size_t>(rows) + 1, 0);
    for (int32_t i = row + 1; i <= rows; i += i & -i)
        m_shifts[i] += by;
    m_shifted = true;
}

void LongLineIndex::applyShift() {
    if (!m_shifted)
        return;
    const int32_t rows = rowCount();
    // Each row's own move back from the partial sums, then added up along the rows.
    for (int32_t i = rows; i > 0; --i) {
        const int32_t parent = i + (i & -i);
        if (parent <= rows)
            m_shifts[parent] -= m_shifts[i];
    }
    int32_t by = 0;
    for (int32_t i = 1; i <= rows; ++i) {
        by += m_shifts[i];
        m_shifts[i] = 0;
        m_rowStarts[i - 1] += by;
    }
    m_shifted = false;
}

int32_t LongLineIndex::xAtColumn(int32_t column, LongLineMeasure& measure) {
    column = std::max(0, std::min(column, m_length));
    // The chunk holding the column measured (a wrapped line may have left it to be), which may
    // split it.
    if (!m_chunks[chunkAtColumn(column)].measured)
        xOf(chunkAtColumn(column) + 1, measure);
    const int32_t k = chunkAtColumn(column);
    int32_t x = xOf(k, measure);
    const int32_t start = startOf(k);
    if (column <= start)
        return x;
    afUnicode& piece = measure.scratch;
    const int32_t tabUnit = std::max(1, measure.context.tabWidth() * measure.context.spaceWidth());
    if (m_chunks[k].measured && !m_chunks[k].summed) {
        // The units before the column as wide as its width was measured.
        unitWidths(k, x % tabUnit, measure, m_unitWidths);
        const size_t before = std::min(m_unitWidths.size(), static_cast<size_t>(column - start));
        return std::accumulate(m_unitWidths.begin(), m_unitWidths.begin() + before, x);
    }
    piece.reset();
    m_source.readRange(m_line, start, column - start, piece);
    const std::wstring& text = piece.text();
    ScanStyles styles(measure);
    const int* widths = nullptr;
    uint16_t lastStyle = 0;
    uint32_t face = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint16_t style = i < piece.cells().size() ? piece.cells()[i].styleId : 0;
        if (!widths || style != lastStyle) {
            lastStyle = style;
            widths = styles.widths(style, &face);
        }
        const wchar_t c = text[i];
        if (c == L'\t') {
            x += tabUnit - x % tabUnit;
        } else if (widths && c >= 0x20 && c <= 0x7E) {
            x += widths[c - 0x20];
        } else if (widths && i + 1 < text.size() && rowbreaks::isHighSurrogate(c)) {
            x += std::max(0, measure.widths->pairWidth(c, text[i + 1], face, style, measure.context));
            ++i; // the pair's second unit adds nothing
        } else if (widths) {
            x += std::max(0, measure.widths->otherWidth(c, face, style, measure.context));
        }
    }
    return x;
}

bool LongLineIndex::wrap(int32_t firstRoom, int32_t room, int32_t rowsAhead, LongLineMeasure& measure) {
    if (m_unsummableAt >= 0 && firstRoom == m_firstRoom && room == m_room)
        return false;
    if (m_rowStarts.empty() || firstRoom != m_firstRoom || room != m_room) {
        m_firstRoom = firstRoom;
        m_room = room;
        m_dirtyRow = -1;
        m_dirtyEnd = 0;
        m_changesEnd = 0;
        m_unsummableAt = -1;
        // Wrapping a line of megabytes whole took longer than a frame at every change of
        // width: the rows are guessed, and wrapped as far as someone looks, the rest settled
        // a slice at a time.
        clearRows();
        m_rowStarts.push_back(0);
        estimateRows(guessedXs(measure));
        m_pendingAt = m_estimatedAt = 0;
        return true;
    }
    if (m_dirtyRow >= 0) {
        const int32_t from = std::min(m_dirtyRow, rowCount() - 1);
        m_dirtyRow = -1;
        // Rows past the first provisional one are wrapped when someone needs them.
        if (m_pendingAt >= 0 && exactRows() <= from)
            return true;
        if (!wrapFrom(from, from + std::max(0, rowsAhead), 0, measure)) {
            clearRows();
            return false;
        }
    }
    return true;
}

int32_t LongLineIndex::exactRows() const {
    if (m_pendingAt < 0)
        return rowCount();
    return firstRowFrom(m_pendingAt);
}

bool LongLineIndex::settleRow(int32_t row, LongLineMeasure& measure) {
    while (m_pendingAt >= 0) {
        const int32_t pending = exactRows();
        if (row < pending)
            return true;
        if (!wrapFrom(pending, row, 0, measure))
            return false;
    }
    return true;
}

bool LongLineIndex::settleColumn(int32_t column, LongLineMeasure& measure) {
    // The row holding the column is exact once the row after it starts exactly.
    while (m_pendingAt >= 0 && m_pendingAt <= column) {
        if (!wrapFrom(exactRows(), 0, column + 1, measure))
            return false;
    }
    return true;
}

bool LongLineIndex::settleSome(int32_t units, LongLineMeasure& measure) {
    if (m_pendingAt < 0)
        return true;
    return wrapFrom(exactRows(), 0, m_pendingAt + std::max(1, units), measure);
}

bool LongLineIndex::holdsTab(LongLineMeasure& measure) {
    // The chunks whose text changed since, from the first of them on: walking every chunk to
    // find them cost 57 us a key in 10 MB.
    for (int32_t k = m_tabsUnknownFrom; m_tabsUnknownChunks > 0 && k < chunkCount(); ++k) {
        // Read ahead where many are (a new line); a key's chunk is read alone, not with the
        // 16,384 units and styles after it.
        if (!m_chunks[k].tabsKnown)
            this->measure(k, 0, m_tabsUnknownChunks > 1 ? m_length : startOf(k + 1), measure, false);
    }
    m_tabsUnknownFrom = chunkCount();
    forgetReadAhead();
    return m_tabChunks > 0;
}

std::vector<int32_t> LongLineIndex::guessedXs(LongLineMeasure& measure) {
    // Laying out every chunk of 10 MB of Arabic prose, every word a stretch, took 4-6 s as the
    // wrap was turned on, where the rows in view need a few.
    holdsTab(measure);
    const int64_t unit = unitGuess(measure);
    std::vector<int32_t> xs(m_chunks.size() + 1, 0);
    int64_t x = 0;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        const Chunk& chunk = m_chunks[k];
        x += chunk.measured ? chunk.width : chunk.length * unit / 256;
        xs[k + 1] = static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX));
    }
    return xs;
}

void LongLineIndex::estimateRows(const std::vector<int32_t>& xs) {
    const int32_t count = chunkCount();
    startOf(count);
    int32_t k = 0;
    int32_t at = 0;
    int64_t x = 0; // where the row being guessed starts
    // Rows end a word early: as full as the rows wrapped so far were, at any width.
    const int64_t offered = std::max<int64_t>(1, m_roomOffered);
    const int64_t used = m_roomOffered > 0 ? std::min(offered, std::max(offered / 2, m_roomUsed)) : 1;
    for (int32_t row = 0;; ++row) {
        const int64_t end = x + std::max<int64_t>(1, (row == 0 ? m_firstRoom : m_room) * used / offered);
        while (k < count && xs[k + 1] <= end)
            ++k;
        if (k >= count)
            break;
        // Within the chunk as if its units were all as wide.
        const int64_t width = std::max(1, xs[k + 1] - xs[k]);
        const int64_t length = std::max(1, m_chunks[k].length);
        const int32_t next = std::max(at + 1, m_starts[k] + static_cast<int32_t>((end - xs[k]) * length / width));
        if (next >= m_length)
            break;
        m_rowStarts.push_back(next);
        at = next;
        x = xs[k] + (next - m_starts[k]) * width / length;
    }
}

bool LongLineIndex::wrapFrom(int32_t row, int32_t stopRow, int32_t stopAt, LongLineMeasure& measure) {
    const bool tabs = holdsTab(measure);
    // The rows an edit moved are left moved in the tree of shifts: putting every row's shift
    // in place cost a pass over all the rows after each key near the start of a long line
    // (90,000 rows in 10 MB). They are put in place only where rows come or go below.
    const int32_t start = rowStart(row);
    // The styles once, not a style per unit read: the units' widths follow from the runs'.
    m_source.readStyleRuns(m_line, m_scanRuns);
    // Without tabs a row's end follows from the widths of its units alone, wherever it starts.
    int32_t x = tabs ? xAtColumn(start, measure) : 0;
    RowScanner scan(m_source, measure, m_line, m_length, start, x, m_scanRuns, m_scanXs, m_scanUnits, m_scanPiece);
    // Reading every unit of a row, and adding up its x, cost 2.5 ns a unit: Ctrl+End after a
    // change of width took 40 ms in a line of 10 MB. Where the row's characters are all as
    // wide, its end is counted instead, and the scan takes over where they are not.
    UniformRows counted(*this, m_source, measure, m_scanRuns, m_rowUnits);
    bool scanned = true; // the scan has read up to `at`
    std::vector<int32_t>& made = m_madeRows;
    made.clear();
    int32_t at = start;
    int32_t rest = -1; // where the old rows are met again
    bool metExact = false; // among the exact rows, before where wrapping stopped short
    bool stopped = false;
    // Whether a tab lies between the changes' end and `tabsReadTo`: read on from where the last
    // row met left off, not from the changes again at every row met. With a tab before the
    // changes and none after, each row met read every unit since the changes once more, and
    // indenting a wrapped line of 10 MB with the caret at its end froze the editor for minutes.
    bool tabSinceChanges = !tabs;
    int32_t tabsReadTo = m_dirtyEnd;
    std::wstring since;
    for (int32_t r = row;; ++r) {
        const int32_t room = r == 0 ? m_firstRoom : m_room;
        int32_t end = 0;
        int32_t endX = 0;
        if (m_rowShortcut && counted.rowEnd(at, x, room, end, endX)) {
            scanned = false;
        } else {
            if (!scanned)
                scan.jump(at, x);
            scanned = true;
            end = rowEnd(scan, at, room, m_length);
            if (end < 0) {
                m_unsummableAt = std::max(0, scan.failedAt);
                m_unsummableCut = false;
                return false;
            }
            // A right-to-left word longer than a row, cut between two of its letters, is laid
            // out whole: its rows' order and shaping at the cut were not found the whole
            // line's.
            if (end < m_length && scan.cutsRightToLeft(end)) {
                m_unsummableAt = end;
                m_unsummableCut = true;
                return false;
            }
            endX = end < m_length ? scan.xAt(end) : 0;
        }
        if (end >= m_length)
            break;
        // How full rows are, for the rows guessed at the next width; a sample of them is enough.
        if (m_roomOffered < (int64_t(1) << 40)) {
            m_roomUsed += endX - x;
            m_roomOffered += room;
        }
        made.push_back(end);
        at = end;
        x = endX;
        if (scanned)
            scan.forget(at);
        // A row that starts where an old one did, past the changes, goes on as the old
        // rows did, unless tabs after the changes now stand elsewhere between two stops:
        // a tab from there on brings them back.
        if (at >= m_dirtyEnd && (m_estimatedAt < 0 || at < m_estimatedAt) && (!tabs || at > m_dirtyEnd) &&
            at >= scan.stretchesReach(m_dirtyEnd)) {
            const int32_t old = std::max(row + 1, firstRowFrom(at));
            if (old < rowCount() && rowStart(old) == at) {
                if (!tabSinceChanges && at > tabsReadTo) {
                    m_source.readText(m_line, tabsReadTo, at - tabsReadTo, since);
                    tabSinceChanges = since.find(L'\t') != std::wstring::npos;
                    tabsReadTo = at;
                }
                if (tabSinceChanges) {
                    rest = old;
                    break;
                }
            }
        } else if (!tabs && at < m_pendingAt && at >= m_changesEnd && at >= scan.stretchesReach(m_changesEnd)) {
            const int32_t old = std::max(row + 1, firstRowFrom(at));
            if (old < rowCount() && rowStart(old) == at) {
                rest = old;
                metExact = true;
                break;
            }
        }
        if (r >= stopRow && at >= stopAt) {
            stopped = true;
            break;
        }
    }
    // The rows made take the place of those after `row` up to the old row met, or up to
    // where wrapping stopped (all of them when it reached the line's end), in place.
    const int32_t firstIndex = row + 1;
    const int32_t lastIndex = rest >= 0 ? rest + 1 : stopped ? std::max(firstIndex, firstRowAfter(at)) : rowCount();
    const size_t replaced = static_cast<size_t>(lastIndex - firstIndex);
    const size_t common = std::min(replaced, made.size());
    // The tree of shifts counts rows by their place: rows that come or go move the places.
    if (made.size() != replaced)
        applyShift();
    for (size_t j = 0; j < common; ++j) {
        const int32_t i = firstIndex + static_cast<int32_t>(j);
        m_rowStarts[static_cast<size_t>(i)] = made[j] - (m_shifted ? shiftAt(i) : 0);
    }
    const auto first = m_rowStarts.begin() + firstIndex;
    if (made.size() > replaced)
        m_rowStarts.insert(first + common, made.begin() + common, made.end());
    else
        m_rowStarts.erase(first + common, m_rowStarts.begin() + lastIndex);
    if (stopped) {
        // The row from `at` on is provisional: the old rows after it are met again only past it.
        m_pendingAt = at;
        m_dirtyEnd = std::max(m_dirtyEnd, at + 1);
        if (m_estimatedAt >= 0)
            m_estimatedAt = std::max(m_estimatedAt, at);
    } else if (metExact) {
        // Met past every change: the old rows are exact as far as they were.
        m_changesEnd = 0;
    } else if (rest >= 0 && m_estimatedAt >= 0) {
        // Met past every change: the old rows are exact as far as the guessed ones.
        m_pendingAt = m_estimatedAt;
        m_dirtyEnd = m_estimatedAt + 1;
        m_changesEnd = 0;
    } else {
        // Met past every change and every place wrapping stopped before, or at the end.
        m_pendingAt = m_estimatedAt = -1;
        m_dirtyEnd = 0;
        m_changesEnd = 0;
    }
    return true;
}

} // namespace corvel

#include "corvel/editor/LongLineIndex.h"

#include "RowBreaks.h"
#include "ScanStyles.h"
#include "Stretches.h"
#include "corvel/editor/LineTextSource.h"
#include "corvel/text/StringUtils.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace corvel {

namespace {

// How far from a chunk's nominal end a place that cuts no cluster is looked for.
const int32_t BOUNDARY_SEARCH = 64;

// How much is read at a time when chunks are cut or measured one after another.
const int32_t READ_AHEAD = 16384;

bool isPrintableAscii(wchar_t c) {
    return c >= 0x20 && c <= 0x7E;
}

// A chunk may start before an ASCII character or a tab: neither joins the character before
// it into one cluster, nor is it the second half of a surrogate pair. Not before a blank:
// a window that starts with a blank before a tab lays the blank out alone, as wide as
// nothing, where the whole line has it as wide as a blank.
bool startsCleanly(wchar_t c) {
    return (isPrintableAscii(c) && c != L' ') || c == L'\t';
}

// A joiner joins the characters on both sides of it into one cluster (an emoji and what
// follows its joiner): no chunk starts after one.
bool isJoiner(wchar_t c) {
    return c == 0x200C || c == 0x200D;
}

bool isSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool isRegionalIndicator(const wchar_t* text) {
    return text[0] == 0xD83C && text[1] >= 0xDDE6 && text[1] <= 0xDDFF;
}

// Whether the character at text[i] belongs to the one before it, which no chunk may start
// with: the second half of a pair, a mark, a presentation selector, a joiner or what follows
// one, a skin tone, a tag or the second letter of a flag (from: how many units before text[0]
// may be read, at most two).
bool belongsBefore(const wchar_t* text, ptrdiff_t i, ptrdiff_t from, ptrdiff_t count) {
    const wchar_t c = text[i];
    if ((c >= 0xDC00 && c <= 0xDFFF) || isJoiner(c) || (c >= 0xFE00 && c <= 0xFE0F) ||
        (i > -from && isJoiner(text[i - 1])))
        return true;
    if (c == 0xDB40 || (c == 0xD83C && i + 1 < count && text[i + 1] >= 0xDFFB && text[i + 1] <= 0xDFFF))
        return true;
    if (c == 0xD83C && i + 1 < count && i - 2 >= -from && isRegionalIndicator(text + i) &&
        isRegionalIndicator(text + i - 2))
        return true;
    WORD marks = 0;
    return !isSurrogate(c) && GetStringTypeW(CT_CTYPE3, &c, 1, &marks) &&
           (marks & (C3_NONSPACING | C3_DIACRITIC | C3_VOWELMARK));
}

// Whether a character whose width is its own starts at text[i] (a surrogate pair whole).
bool startsOwnCharacter(const wchar_t* text, size_t i, size_t count) {
    if (!isSurrogate(text[i]))
        return CharWidths::hasOwnWidth(text[i]);
    return i + 1 < count && CharWidths::hasOwnWidth(text[i], text[i + 1]);
}

// Whether a character whose width is its own ends before text[i] (i > 0).
bool endsOwnCharacter(const wchar_t* text, size_t i) {
    if (!isSurrogate(text[i - 1]))
        return CharWidths::hasOwnWidth(text[i - 1]);
    return i >= 2 && CharWidths::hasOwnWidth(text[i - 2], text[i - 1]);
}

int32_t nextTabStop(int32_t x, int32_t tabUnit) {
    return x - (x % tabUnit) + tabUnit;
}

// The faces a stretch of a line is drawn in, as one number (FNV-1a): the face at its start
// and each place after it where another starts, counted from the stretch's start. The same
// from a stretch's cells as from the line's style runs.
class FaceSignature {
public:
    void at(int32_t offset, uint32_t face) {
        if (face == m_face)
            return;
        m_face = face;
        mix(static_cast<uint32_t>(offset));
        mix(face);
    }
    uint64_t value() const { return m_hash; }

private:
    void mix(uint32_t value) {
        for (int byte = 0; byte < 4; ++byte) {
            m_hash ^= (value >> (8 * byte)) & 0xFF;
            m_hash *= 1099511628211ULL;
        }
    }
    uint64_t m_hash = 14695981039346656037ULL;
    uint32_t m_face = UINT32_MAX;
};

uint64_t facesOfCells(const afUnicodeStyleCell* cells, size_t count, afUnicodeContext& context) {
    FaceSignature faces;
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || cells[i].styleId != cells[i - 1].styleId)
            faces.at(static_cast<int32_t>(i), CharWidths::faceOf(cells[i].styleId, context));
    }
    return faces.value();
}

// Where changes end after an edit at the column: an end past it moves with the text (by
// `moved` units), and reaches `least`, the edit's own end, at least.
int32_t endAfterEdit(int32_t end, int32_t column, int32_t moved, int32_t least) {
    return std::max(end > column ? end + moved : end, least);
}

} // namespace

LongLineIndex::LongLineIndex(LineTextSource& source, int32_t line, int32_t length, int32_t chunkSize)
    : m_source(source), m_line(line), m_length(std::max(0, length)), m_chunkSize(std::max(16, chunkSize)) {
    cut(0, m_length, m_chunks);
    forgetReadAhead();
    if (m_chunks.empty())
        m_chunks.push_back(Chunk());
    for (const Chunk& chunk : m_chunks)
        countChunk(chunk, 1);
    m_starts.assign(m_chunks.size() + 1, 0);
    m_xs.assign(m_chunks.size() + 1, 0);
    m_keptChunks = chunkCount();
    readIndent();
}

LongLineIndex::~LongLineIndex() = default;

void LongLineIndex::readIndent() {
    // The line's start as far as its first unit that is not a blank.
    std::wstring start;
    afUnicode piece;
    for (int32_t at = 0; at < m_length;) {
        const int32_t count = std::min(m_chunkSize, m_length - at);
        m_source.readRange(m_line, at, count, piece);
        start += piece.text();
        at += count;
        if (countLeadingBlanks(start.c_str(), static_cast<int>(start.size())) < static_cast<int>(start.size()))
            break;
    }
    const int count = static_cast<int>(start.size());
    const int indent = measureIndent(count, start.c_str(), m_source.getTabWidth(), true);
    m_indent = indent < 0 ? 0 : indent;
    m_leadingBlanks = countLeadingBlanks(start.c_str(), count);
}

int32_t LongLineIndex::trailingBlanksStart() {
    afUnicode piece;
    for (int32_t end = m_length; end > 0;) {
        const int32_t start = std::max(0, end - m_chunkSize);
        m_source.readRange(m_line, start, end - start, piece);
        const int kept = lengthWithoutTrailingBlanks(static_cast<int>(piece.text().size()), piece.text().c_str());
        if (kept > 0)
            return start + kept;
        end = start;
    }
    return 0;
}

size_t LongLineIndex::readAhead(int32_t start, int32_t count, int32_t readTo, const wchar_t*& chars,
                                const afUnicodeStyleCell*& cells) {
    if (!m_ahead)
        m_ahead.reset(new afUnicode());
    const int32_t held = static_cast<int32_t>(m_ahead->text().size());
    if (m_aheadStart < 0 || start < m_aheadStart || start + count > m_aheadStart + held) {
        m_ahead->reset();
        m_source.readRange(m_line, start, std::max(count, std::min(READ_AHEAD, readTo - start)), *m_ahead);
        m_aheadStart = start;
        if (m_ahead->cells().size() < m_ahead->text().size())
            m_ahead->cells().resize(m_ahead->text().size());
    }
    const int32_t offset = start - m_aheadStart;
    chars = m_ahead->text().data() + offset;
    cells = m_ahead->cells().data() + offset;
    return static_cast<size_t>(std::max(0, std::min(count, static_cast<int32_t>(m_ahead->text().size()) - offset)));
}

int32_t LongLineIndex::boundaryNear(int32_t at, int32_t limit) {
    const int32_t end = std::min(limit, at + BOUNDARY_SEARCH);
    const wchar_t* text = nullptr;
    const afUnicodeStyleCell* cells = nullptr;
    // From the units before `at`: whether a joiner or a flag's first letter stands before a place.
    const int32_t from = std::max(0, at - 2);
    const size_t read = readAhead(from, end - from, m_length, text, cells);
    const size_t before = static_cast<size_t>(at - from);
    if (read <= before)
        return end;
    text += before;
    const size_t count = read - before;
    for (size_t i = 0; i < count; ++i) {
        if (startsCleanly(text[i]) && !(i + before > 0 && isJoiner(text[static_cast<ptrdiff_t>(i) - 1])))
            return at + static_cast<int32_t>(i);
    }
    // No ASCII near: between two characters whose widths are their own, which join no
    // neighbour; a skin tone, a joiner or a mark after an emoji or a letter is not cut off it
    // (laid out alone a skin tone is a swatch as wide as an emoji).
    for (size_t i = 1; i < count; ++i) {
        if (endsOwnCharacter(text, i) && startsOwnCharacter(text, i, count))
            return at + static_cast<int32_t>(i);
    }
    // Else nothing is cut off the character it belongs to: a window that ended there had its
    // own place for the caret at its end, inside the character, and drew a selector or a skin
    // tone alone.
    for (size_t i = 0; i < count; ++i) {
        if (!belongsBefore(text, static_cast<ptrdiff_t>(i), static_cast<ptrdiff_t>(before),
                           static_cast<ptrdiff_t>(count)))
            return at + static_cast<int32_t>(i);
    }
    return end;
}

void LongLineIndex::cut(int32_t start, int32_t end, std::vector<Chunk>& out) {
    while (start < end) {
        const int32_t next =
            end - start <= m_chunkSize + m_chunkSize / 2 ? end : boundaryNear(start + m_chunkSize, end);
        Chunk chunk;
        chunk.length = next - start;
        out.push_back(chunk);
        start = next;
    }
}

int32_t LongLineIndex::startOf(int32_t k) {
    k = std::max(0, std::min(k, chunkCount()));
    for (; m_startsValid <= k; ++m_startsValid)
        m_starts[m_startsValid] = m_starts[m_startsValid - 1] + m_chunks[m_startsValid - 1].length;
    return m_starts[k];
}

int32_t LongLineIndex::xOf(int32_t k, LongLineMeasure& measurer) {
    k = std::max(0, std::min(k, chunkCount()));
    const int32_t tabUnit = std::max(1, measurer.context.tabWidth() * measurer.context.spaceWidth());
    for (; m_xsValid <= k; ++m_xsValid) {
        const int32_t j = m_xsValid - 1;
        const int32_t phase = m_xs[j] % tabUnit;
        if (!m_chunks[j].measured || (m_chunks[j].hasTab && !m_chunks[j].summed && m_chunks[j].phase != phase)) {
            // A chunk grown long by typing is split: the chunk asked for moves on.
            const int32_t before = chunkCount();
            measure(j, phase, startOf(k), measurer);
            k += chunkCount() - before;
        }
        const Chunk& chunk = m_chunks[j];
        const bool old = m_oldXsFrom > 0 && j + 1 >= m_oldXsFrom;
        const int32_t was = m_xs[j + 1];
        if (chunk.hasTab && chunk.summed)
            m_xs[j + 1] = nextTabStop(m_xs[j] + chunk.lead, tabUnit) + chunk.tail;
        else
            m_xs[j + 1] = m_xs[j] + chunk.width;
        if (old && takeOldXs(j + 1, m_xs[j + 1] - was))
            break;
    }
    // What this walk found is the x of the chunks as they are now, not as they were.
    if (m_xsValid > chunkCount()) {
        m_oldXsFrom = 0;
        m_measuredThrough = true;
    } else if (m_oldXsFrom > 0) {
        m_oldXsFrom = std::max(m_oldXsFrom, m_xsValid);
    }
    // What was read ahead may not stand once the text or its styles change.
    forgetReadAhead();
    return m_xs[k];
}

bool LongLineIndex::takeOldXs(int32_t at, int32_t moved) {
    // Every chunk after `at` is as it was when its x was last found: met again at the same x
    // (a tab stop took up what the edit moved), they all stand there still; without a tab in
    // the line, each stands as far along as this one moved.
    const int32_t chunks = chunkCount();
    if (moved != 0 && (m_tabChunks > 0 || m_tabsUnknownChunks > 0))
        return false;
    if (moved != 0) {
        for (int32_t i = at + 1; i <= chunks; ++i)
            m_xs[i] += moved;
    }
    m_xsValid = chunks + 1;
    return true;
}

int32_t LongLineIndex::widthSoFar(LongLineMeasure& measurer) {
    if (m_measuredThrough)
        return width(measurer);
    // The rest a little narrower than guessed: the width known at last only grows the view's
    // scroll range.
    const int32_t k = m_xsValid - 1;
    const int64_t rest = static_cast<int64_t>(m_length - startOf(k)) * unitGuess(measurer) * 7 / 8 / 256;
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, m_xs[k] + rest));
}

int64_t LongLineIndex::unitGuess(LongLineMeasure& measurer) {
    if (m_unitGuess >= 0)
        return m_unitGuess;
    // A few chunks spread along the line, measured where they stand between tab stops or not.
    const int32_t SAMPLES = 8;
    int64_t width = 0;
    int64_t length = 0;
    for (int32_t s = 0; s < SAMPLES; ++s) {
        const int32_t k = static_cast<int32_t>(static_cast<int64_t>(chunkCount()) * (2 * s + 1) / (2 * SAMPLES));
        if (!m_chunks[k].measured)
            measure(k, 0, startOf(k + 1), measurer);
        width += m_chunks[k].width;
        length += m_chunks[k].length;
    }
    forgetReadAhead();
    m_unitGuess = length > 0 ? width * 256 / length : std::max(1, measurer.context.averageCharWidth()) * 256;
    return m_unitGuess;
}

void LongLineIndex::measureSome(int32_t units, LongLineMeasure& measurer) {
    if (m_measuredThrough)
        return;
    const int32_t from = m_xsValid - 1;
    xOf(chunkAtColumn(std::min(m_length, startOf(from) + std::max(1, units))) + 1, measurer);
}

int32_t LongLineIndex::chunkAtColumn(int32_t column) {
    if (column <= 0)
        return 0;
    if (column >= m_length)
        return chunkCount() - 1;
    // Starts are added up only as far as the column: edits made one after another along
    // the line (a replace of every match) would otherwise each add up the rest of it.
    const int32_t count = chunkCount();
    for (; m_startsValid <= count && m_starts[m_startsValid - 1] <= column; ++m_startsValid)
        m_starts[m_startsValid] = m_starts[m_startsValid - 1] + m_chunks[m_startsValid - 1].length;
    // The first chunk whose end lies past the column.
    auto it = std::upper_bound(m_starts.begin() + 1, m_starts.begin() + m_startsValid, column);
    return static_cast<int32_t>(it - m_starts.begin()) - 1;
}

int32_t LongLineIndex::chunkAtX(int32_t x, LongLineMeasure& measurer) {
    if (x <= 0)
        return 0;
    // Chunks are measured only as far as x reaches; those measured are searched.
    while (m_xsValid <= chunkCount() && m_xs[m_xsValid - 1] <= x)
        xOf(m_xsValid, measurer);
    // The last chunk that starts at or before x.
    auto it = std::upper_bound(m_xs.begin(), m_xs.begin() + m_xsValid, x);
    return std::min(chunkCount() - 1, static_cast<int32_t>(it - m_xs.begin()) - 1);
}

void LongLineIndex::changedFrom(int32_t k) {
    forgetReadAhead();
    // Typing at the start of a line of 10 MB added up the x of its 39,000 chunks after every
    // key, for the width the view scrolls over. Where this chunk alone changed since every x
    // was known, the x after it are kept as they were, to be met again.
    const int32_t chunks = chunkCount();
    const bool allKnown = m_xsValid == chunks + 1 && m_oldXsFrom == 0;
    const bool sameChunk = m_oldXsFrom > 0 && m_oldXsChunk == k;
    if (chunks == m_keptChunks && (allKnown || sameChunk)) {
        if (allKnown)
            m_oldXsFrom = k + 1;
        m_oldXsChunk = k;
    } else {
        m_oldXsFrom = 0;
    }
    // Chunk k has other text; the chunks after it have other places in the list where chunks
    // came or went, and else the text they had (a key in the middle of a long line kept
    // none of the widths of the chunks shown after it).
    for (KeptWidths& kept : m_keptWidths) {
        if (kept.chunk == k || (chunks != m_keptChunks && kept.chunk >= k))
            kept.chunk = -1;
    }
    m_keptChunks = chunks;
    m_tabsUnknownFrom = std::min(m_tabsUnknownFrom, k);
    m_startsValid = std::min(m_startsValid, k + 1);
    m_xsValid = std::min(m_xsValid, k + 1);
    m_starts.resize(m_chunks.size() + 1, 0);
    m_xs.resize(m_chunks.size() + 1, 0);
    m_startsValid = std::min<int32_t>(m_startsValid, static_cast<int32_t>(m_starts.size()));
    m_xsValid = std::min<int32_t>(m_xsValid, static_cast<int32_t>(m_xs.size()));
}

void LongLineIndex::inserted(int32_t column, int32_t count) {
    if (count <= 0)
        return;
    column = std::max(0, std::min(column, m_length));
    // Text at a chunk's start joins the chunk before: what follows the boundary stays the
    // clean character it was, and a combining mark stays with the character it marks.
    int32_t k = column == 0 ? 0 : chunkAtColumn(column - 1);
    m_chunks[k].length += count;
    unmeasure(m_chunks[k], true);
    m_length += count;
    // The chunks after the column move on with their faces.
    if (column < m_tailFrom)
        m_tailFrom = m_tailFrom > INT32_MAX - count ? INT32_MAX : m_tailFrom + count;
    m_edited = true;
    changedFrom(k);
    // Text that ends with a joiner before the next chunk joins that chunk's first character.
    if (k + 1 < chunkCount() && startOf(k + 1) == column + count && joinerBefore(column + count))
        joinNext(k);
    unsummableMoved(column, count, 0);
    if (!m_rowStarts.empty()) {
        const int32_t row = rowAtColumn(column);
        shiftRows(firstRowAfter(column), count);
        if (m_pendingAt > column)
            m_pendingAt += count;
        if (m_estimatedAt > column)
            m_estimatedAt += count;
        m_dirtyEnd = endAfterEdit(m_dirtyEnd, column, count, column + count);
        m_changesEnd = endAfterEdit(m_changesEnd, column, count, column + count);
        const int32_t from = std::max(0, std::min(row - 1, lastExactBefore(column)));
        m_dirtyRow = m_dirtyRow < 0 ? from : std::min(m_dirtyRow, from);
    }
    // Text among the leading blanks or just after them changes them.
    if (column <= m_leadingBlanks)
        readIndent();
}

void LongLineIndex::removed(int32_t column, int32_t count) {
    column = std::max(0, std::min(column, m_length));
    count = std::min(count, m_length - column);
    if (count <= 0)
        return;
    int32_t first = chunkAtColumn(column);
    const bool atStart = column == startOf(first);
    int32_t left = count;
    int32_t at = column - startOf(first);
    int32_t k = first;
    while (left > 0 && k < chunkCount()) {
        const int32_t taken = std::min(left, m_chunks[k].length - at);
        m_chunks[k].length -= taken;
        left -= taken;
        at = 0;
        ++k;
    }
    // What is left of the chunks the removal touched is one stretch of text now, and the
    // character after the removal may join the one before it: one chunk holds both.
    for (int32_t j = first + 1; j < k; ++j) {
        m_chunks[first].length += m_chunks[j].length;
        m_chunks[j].length = 0;
    }
    if (atStart && first > 0) {
        m_chunks[first - 1].length += m_chunks[first].length;
        m_chunks[first].length = 0;
        --first;
    }
    unmeasure(m_chunks[first], true);
    // Only the chunks the removal reached can have been emptied.
    const auto reached = m_chunks.begin() + k;
    for (auto it = m_chunks.begin() + first + 1; it != reached; ++it) {
        if (it->length == 0)
            countChunk(*it, -1);
    }
    m_chunks.erase(std::remove_if(m_chunks.begin() + first + 1, reached, [](const Chunk& chunk) { return chunk.length == 0; }),
                   reached);
    if (m_chunks[first].length == 0 && m_chunks.size() > 1) {
        countChunk(m_chunks[first], -1);
        m_chunks.erase(m_chunks.begin() + first);
    }
    m_length -= count;
    // The chunks after the removal move back with their faces; what it touched is one
    // chunk now, starting at or before the column, and is measured again.
    if (column < m_tailFrom && m_tailFrom != INT32_MAX)
        m_tailFrom = std::max(column, m_tailFrom - count);
    m_edited = true;
    changedFrom(first);
    // A removal that ends where the next chunk starts may leave a joiner before it.
    if (first + 1 < chunkCount() && startOf(first + 1) == column && joinerBefore(column))
        joinNext(first);
    unsummableMoved(column, 0, count);
    if (!m_rowStarts.empty()) {
        const int32_t row = rowAtColumn(column);
        // The rows that started in the removed text go; those after it move back.
        const int32_t gone = firstRowAfter(column);
        const int32_t after = firstRowAfter(column + count);
        if (after > gone) {
            applyShift();
            m_rowStarts.erase(m_rowStarts.begin() + gone, m_rowStarts.begin() + after);
        }
        shiftRows(gone, -count);
        // The first provisional row's start moves with the text, or gives way to the start
        // of the row that holds the removal when it was removed.
        if (m_pendingAt > column + count)
            m_pendingAt -= count;
        else if (m_pendingAt > column)
            m_pendingAt = rowStart(rowAtColumn(column));
        // So does the first guessed row's: rows before it stay those a wrap made.
        if (m_estimatedAt > column + count)
            m_estimatedAt -= count;
        else if (m_estimatedAt > column)
            m_estimatedAt = rowStart(rowAtColumn(column));
        // A row that started at the column holds other text now: rows meet again past it.
        m_dirtyEnd = endAfterEdit(m_dirtyEnd, column, -count, column + 1);
        m_changesEnd = endAfterEdit(m_changesEnd, column, -count, column + 1);
        const int32_t from = std::max(0, std::min(std::min(row, rowCount() - 1) - 1, lastExactBefore(column)));
        m_dirtyRow = m_dirtyRow < 0 ? from : std::min(m_dirtyRow, from);
    }
    if (column <= m_leadingBlanks)
        readIndent();
}

int32_t LongLineIndex::lastExactBefore(int32_t column) const {
    // A provisional row may be much shorter than a row wrapped there would be: text past it,
    // far into the rows after, may change where the last exact row ends.
    if (m_pendingAt < 0 || column < m_pendingAt)
        return INT32_MAX;
    return exactRows() - 1;
}

void LongLineIndex::unsummableMoved(int32_t column, int32_t inserted, int32_t removed) {
    if (m_unsummableAt < 0)
        return;
    // An edit at the place may have made it a sum, or one just before it (a tab before a
    // blank) or just after it (the second half of a surrogate pair given to the first).
    if (column + removed >= m_unsummableAt - 1 && column <= m_unsummableAt + 1) {
        m_unsummableAt = -1;
        m_firstRoom = m_room = -1;
    } else if (column < m_unsummableAt) {
        m_unsummableAt += inserted - removed;
    }
}

bool LongLineIndex::joinerBefore(int32_t column) {
    if (column <= 0)
        return false;
    std::wstring unit;
    m_source.readText(m_line, column - 1, 1, unit);
    return !unit.empty() && isJoiner(unit[0]);
}

void LongLineIndex::joinNext(int32_t k) {
    Chunk& chunk = m_chunks[k];
    countChunk(chunk, -1);
    countChunk(m_chunks[k + 1], -1);
    chunk.length += m_chunks[k + 1].length;
    chunk.hasTab = chunk.hasTab || m_chunks[k + 1].hasTab;
    chunk.summed = chunk.summed && m_chunks[k + 1].summed;
    chunk.ascii = chunk.ascii && m_chunks[k + 1].ascii;
    chunk.tabsKnown = false; // and its faces
    chunk.measured = false;
    countChunk(chunk, 1);
    m_chunks.erase(m_chunks.begin() + k + 1);
    changedFrom(k);
}

void LongLineIndex::splitLong(int32_t k) {
    const int32_t start = startOf(k);
    std::vector<Chunk> pieces;
    cut(start, start + m_chunks[k].length, pieces);
    countChunk(m_chunks[k], -1);
    for (const Chunk& piece : pieces)
        countChunk(piece, 1);
    m_chunks.erase(m_chunks.begin() + k);
    m_chunks.insert(m_chunks.begin() + k, pieces.begin(), pieces.end());
    changedFrom(k);
}

void LongLineIndex::measure(int32_t k, int32_t phase, int32_t readTo, LongLineMeasure& measurer, bool layOut) {
    if (m_chunks[k].length > 4 * m_chunkSize)
        splitLong(k);
    Chunk& chunk = m_chunks[k];
    chunk.phase = phase;
    const wchar_t* chars = nullptr;
    const afUnicodeStyleCell* cells = nullptr;
    const size_t count = readAhead(startOf(k), chunk.length, readTo, chars, cells);
    countChunk(chunk, -1);
    chunk.hasTab = std::find(chars, chars + count, L'\t') != chars + count;
    chunk.tabsKnown = true;
    chunk.summed = measureFast(chars, cells, count, measurer, chunk);
    chunk.measured = chunk.summed || layOut;
    countChunk(chunk, 1);
    if (chunk.summed) {
        tailMeasured(k);
        return;
    }
    // Its faces, before the widths are found, which read ahead again; restyling compares
    // them where it is left unmeasured too, as the rows over it were wrapped in them.
    chunk.faces = facesOfCells(cells, count, measurer.context);
    if (!layOut) {
        tailMeasured(k);
        return;
    }
    chunk.width = unitWidths(k, phase, measurer, m_unitWidths);
    tailMeasured(k);
}

bool LongLineIndex::widthsAroundStretches(int32_t k, int32_t phase, LongLineMeasure& measure,
                                          std::vector<int>& widths, int32_t& width) {
    if (!measure.widths)
        return false;
    const int32_t start = startOf(k);
    const int32_t end = start + m_chunks[k].length;
    const wchar_t* chars = nullptr;
    const afUnicodeStyleCell* cells = nullptr;
    const size_t count = readAhead(start, end - start, m_length, chars, cells);
    if (static_cast<int32_t>(count) != end - start)
        return false;
    widths.assign(count, 0);
    if (!m_stretchLayout)
        m_stretchLayout.reset(new afUnicode());
    // What the layouts of the stretches that end in the chunk are wider than their units.
    int32_t rest = 0;
    // Takes the widths of the stretch around the unit (laid out, or found kept) for the units
    // of it in the chunk; where the walk goes on.
    auto around = [&](int32_t unit, int32_t& next) {
        Stretch stretch;
        if (!stretches::find(m_source, m_line, m_length, unit, m_stretchText, stretch.start, stretch.end))
            return false;
        stretches::layOut(m_source, m_line, measure.context, *m_stretchLayout, stretch, measure.stretches);
        if (static_cast<int32_t>(stretch.widths.size()) != stretch.end - stretch.start)
            return false;
        next = std::min(end, stretch.end);
        for (int32_t i = std::max(start, stretch.start); i < next; ++i)
            widths[static_cast<size_t>(i - start)] = stretch.widths[static_cast<size_t>(i - stretch.start)];
        if (stretch.end <= end && stretch.end > start)
            rest += stretch.width - std::accumulate(stretch.widths.begin(), stretch.widths.end(), 0);
        return true;
    };
    int32_t at = start;
    // A stretch around the last units of the chunk before may reach into this one.
    if (!stretches::isClear(m_source, m_line, m_length, start, m_stretchText) &&
        !stretches::isTabCut(m_source, m_line, m_length, start, m_stretchText) && !around(start - 1, at))
        return false;
    at = std::max(at, start);
    ScanStyles styles(measure);
    const int* ascii = nullptr;
    uint16_t lastStyle = 0;
    uint32_t face = 0;
    const int32_t tabUnit = std::max(1, measure.context.tabWidth() * measure.context.spaceWidth());
    int32_t x = phase; // where the unit at `at` starts, from the last tab stop before the chunk
    int32_t xTo = start; // x is of the units up to here
    while (at < end) {
        const size_t i = static_cast<size_t>(at - start);
        const wchar_t c = chars[i];
        const uint16_t style = cells[i].styleId;
        if (!ascii || style != lastStyle) {
            lastStyle = style;
            ascii = styles.widths(style, &face);
            if (!ascii)
                return false;
        }
        // A blank after a tab is laid out apart: only its stretch is, which holds the tab.
        if (isPrintableAscii(c) && !(c == L' ' && i > 0 && chars[i - 1] == L'\t')) {
            widths[i] = ascii[c - 0x20];
            ++at;
            continue;
        }
        if (c == L'\t') {
            for (; xTo < at; ++xTo)
                x += widths[static_cast<size_t>(xTo - start)];
            widths[i] = tabUnit - x % tabUnit;
            ++at;
            continue;
        }
        // A pair's width lies on its first unit, in that unit's face as the layout takes it.
        const bool pair = i + 1 < count && rowbreaks::isHighSurrogate(c);
        const int own = pair ? measure.widths->pairWidth(c, chars[i + 1], face, style, measure.context)
                             : measure.widths->otherWidth(c, face, style, measure.context);
        if (own >= 0) {
            widths[i] = own;
            at += pair ? 2 : 1;
            continue;
        }
        if (!around(at, at))
            return false;
    }
    width = std::accumulate(widths.begin(), widths.end(), rest);
    return true;
}

int32_t LongLineIndex::unitWidths(int32_t k, int32_t phase, LongLineMeasure& measure, std::vector<int>& widths) {
    // The rows painted ask for the x where each starts at every key, twice (the rows changed,
    // the rows painted): 40 chunks' widths found again a key where the rows shown hold tabs.
    // A parse that leaves a chunk's faces as they were leaves its widths.
    const uint64_t faces = m_chunks[k].faces;
    for (KeptWidths& kept : m_keptWidths) {
        if (kept.chunk == k && kept.phase == phase && kept.faces == faces) {
            widths = kept.widths;
            return kept.width;
        }
    }
    KeptWidths& kept = m_keptWidths[m_nextKept];
    m_nextKept = (m_nextKept + 1) % m_keptWidths.size();
    kept.chunk = -1;
    kept.width = unitWidthsOf(k, phase, measure, kept.widths);
    kept.chunk = k;
    kept.phase = phase;
    kept.faces = faces;
    widths = kept.widths;
    return kept.width;
}

int32_t LongLineIndex::unitWidthsOf(int32_t k, int32_t phase, LongLineMeasure& measure, std::vector<int>& widths) {
    int32_t summed = 0;
    if (widthsAroundStretches(k, phase, measure, widths, summed))
        return summed;
    const int32_t start = startOf(k);
    const int32_t end = start + m_chunks[k].length;
    if (m_chunks[k].hasTab) {
        // Laid out where it stands between two tab stops, its tabs are as wide as in the line.
        afUnicode& scratch = measure.scratch;
        scratch.reset();
        m_source.readRange(m_line, start, end - start, scratch);
        const int length = static_cast<int>(scratch.text().size());
        scratch.setLogicalLength(length);
        if (scratch.cells().size() < static_cast<size_t>(length))
            scratch.cells().resize(length);
        scratch.setWindow(0, phase);
        scratch.process(measure.context);
        widths.assign(static_cast<size_t>(length), 0);
        for (size_t item = 0; item < scratch.items().size(); ++item) {
            const afUnicodeItem& run = scratch.items()[item];
            const int* logical = scratch.getLogicalWidths(item);
            std::copy(logical, logical + run.charCount, widths.begin() + run.firstChar);
        }
        return scratch.lineWidth();
    }
    Stretch chunk;
    chunk.start = start;
    chunk.end = end;
    stretches::layOut(m_source, m_line, measure.context, measure.scratch, chunk, measure.stretches);
    widths.swap(chunk.widths);
    // A chunk's end inside a stretch of right-to-left text laid out around characters whose
    // widths are not their own (a word joined across it) gives the units near it other widths
    // alone: those take the stretch's, and the chunk's width is made of the stretches' units,
    // the part between them laid out alone (it lies between two cuts), and what a stretch's
    // layout is wider than its units (a right-to-left item's advances), in the chunk that
    // ends the stretch: the chunks are as wide together as the line.
    int32_t clearFrom = start; // the units between the stretches: [clearFrom, clearTo)
    int32_t clearTo = end;
    int32_t rest = 0;
    for (const int32_t edge : {start, end}) {
        if (stretches::isClear(m_source, m_line, m_length, edge, m_stretchText))
            continue;
        Stretch around;
        if (!stretches::find(m_source, m_line, m_length, std::max(0, edge - 1), m_stretchText, around.start,
                             around.end))
            continue;
        afUnicode layout;
        stretches::layOut(m_source, m_line, measure.context, layout, around, measure.stretches);
        // Elsewhere a chunk's own layout is the line's: it starts and ends between clusters.
        if (!stretches::holdsRightToLeft(layout.text()))
            continue;
        const int32_t from = std::max(start, around.start);
        const int32_t to = std::min(end, around.end);
        for (int32_t i = from; i < to && static_cast<size_t>(i - start) < widths.size(); ++i)
            widths[static_cast<size_t>(i - start)] = around.widths[static_cast<size_t>(i - around.start)];
        if (edge == start) {
            clearFrom = to;
            if (around.end <= end)
                rest += around.width - std::accumulate(around.widths.begin(), around.widths.end(), 0);
        } else {
            clearTo = std::max(clearFrom, from);
        }
    }
    if (clearFrom == start && clearTo == end)
        return chunk.width;
    int32_t width = rest;
    for (int32_t i = start; i < end && static_cast<size_t>(i - start) < widths.size(); ++i) {
        if (i < clearFrom || i >= clearTo)
            width += widths[static_cast<size_t>(i - start)];
    }
    if (clearFrom < clearTo) {
        Stretch between;
        between.start = clearFrom;
        between.end = clearTo;
        afUnicode layout;
        stretches::layOut(m_source, m_line, measure.context, layout, between, measure.stretches);
        width += between.width;
    }
    return width;
}

bool LongLineIndex::chunkCountsHold() const {
    int32_t tabs = 0;
    int32_t unsummed = 0;
    int32_t unmeasured = 0;
    int32_t tabsUnknown = 0;
    int32_t firstUnknown = -1;
    for (size_t k = 0; k < m_chunks.size(); ++k) {
        const Chunk& chunk = m_chunks[k];
        tabs += chunk.hasTab ? 1 : 0;
        unsummed += chunk.summed ? 0 : 1;
        unmeasured += chunk.measured ? 0 : 1;
        tabsUnknown += chunk.tabsKnown ? 0 : 1;
        if (!chunk.tabsKnown && firstUnknown < 0)
            firstUnknown = static_cast<int32_t>(k);
    }
    return tabs == m_tabChunks && unsummed == m_unsummedChunks && unmeasured == m_unmeasuredChunks &&
           tabsUnknown == m_tabsUnknownChunks && (firstUnknown < 0 || firstUnknown >= m_tabsUnknownFrom);
}

void LongLineIndex::tailMeasured(int32_t k) {
    if (m_tailFrom != INT32_MAX && startOf(k) >= m_tailFrom && m_chunks[k].faces != m_tailFaces)
        m_tailFrom = INT32_MAX;
}

bool LongLineIndex::measureFast(const wchar_t* chars, const afUnicodeStyleCell* cells, size_t count,
                                LongLineMeasure& measurer, Chunk& chunk) const {
    chunk.ascii = false;
    if (!measurer.widths)
        return false;
    ScanStyles styles(measurer);
    const int* widths = nullptr;
    uint16_t lastStyle = 0;
    uint32_t face = 0;
    FaceSignature faces;
    const int32_t tabUnit = std::max(1, measurer.context.tabWidth() * measurer.context.spaceWidth());
    // From the chunk's start, and after its first tab from that tab's stop.
    int32_t x = 0;
    bool tabbed = false;
    bool ascii = true;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t c = chars[i];
        const uint16_t style = cells[i].styleId;
        if (!widths || style != lastStyle) {
            lastStyle = style;
            widths = styles.widths(style, &face);
            if (!widths)
                return false;
            faces.at(static_cast<int32_t>(i), face);
        }
        if (c == L'\t') {
            // Blanks after a tab are laid out as items of their own, whose widths are not
            // the sums measured here.
            if (i + 1 < count && chars[i + 1] == L' ')
                return false;
            if (!tabbed) {
                tabbed = true;
                chunk.lead = x;
                x = 0;
            } else {
                x = nextTabStop(x, tabUnit);
            }
            continue;
        }
        if (isPrintableAscii(c)) {
            x += widths[c - 0x20];
            continue;
        }
        // A pair's width was taken at its first unit, in that unit's face as the layout takes it.
        if (i > 0 && CharWidths::hasOwnWidth(chars[i - 1], c))
            continue;
        const int width = i + 1 < count && rowbreaks::isHighSurrogate(c)
                              ? measurer.widths->pairWidth(c, chars[i + 1], face, style, measurer.context)
                              : measurer.widths->otherWidth(c, face, style, measurer.context);
        if (width < 0)
            return false;
        x += width;
        ascii = false;
    }
    if (tabbed) {
        chunk.tail = x;
        chunk.width = nextTabStop(chunk.phase + chunk.lead, tabUnit) + chunk.tail - chunk.phase;
    } else {
        chunk.width = x;
    }
    chunk.faces = faces.value();
    chunk.ascii = ascii;
    return true;
}

bool LongLineIndex::restyled(const std::vector<StyleRun>& runs, afUnicodeContext& context) {
    // The runs as runs of one face each: a change of style in the same face changes no width.
    std::vector<StyleRun>& faces = m_faceRuns;
    faces.clear();
    // Runs take turns among a few styles: their faces are kept as they are found.
    const uint32_t NONE = UINT32_MAX;
    uint32_t styles[64];
    uint16_t found[64];
    std::fill(std::begin(styles), std::end(styles), NONE);
    for (const StyleRun& run : runs) {
        if (run.column >= m_length && !faces.empty())
            break;
        const unsigned slot = run.styleId % 64;
        if (styles[slot] != run.styleId) {
            styles[slot] = run.styleId;
            found[slot] = static_cast<uint16_t>(CharWidths::faceOf(run.styleId, context));
        }
        if (faces.empty() || faces.back().styleId != found[slot])
            faces.push_back(StyleRun{faces.empty() ? 0 : run.column, found[slot]});
    }
    if (faces.empty())
        faces.push_back(StyleRun{0, static_cast<uint16_t>(CharWidths::faceOf(0, context))});
    // Each chunk measured against what the runs give it; past the last run every chunk is in
    // its face alone. Past the last run and the chunks known to be in that face, none
    // changes: a parse of a long line does not walk the whole line.
    const size_t count = faces.size();
    FaceSignature alone;
    alone.at(0, faces.back().styleId);
    const uint64_t tail = alone.value();
    const int32_t lastRun = faces.back().column;
    const int32_t known = m_tailShortcut && m_tailFaces == tail ? std::max(lastRun, m_tailFrom) : INT32_MAX;
    int32_t first = -1;
    int32_t last = -1;
    size_t r = 0;
    for (int32_t k = 0; k < chunkCount(); ++k) {
        Chunk& chunk = m_chunks[k];
        const int32_t start = startOf(k);
        if (start >= known)
            break;
        // A chunk left unmeasured in a wrapped line knows its faces too: the rows over it
        // were wrapped in them.
        if (!chunk.measured && !chunk.tabsKnown) {
            // Its text changed since its faces were taken, and no wrap has looked at it
            // since: the rows over it were wrapped in faces it no longer knows, which this
            // parse may have changed. Without rows there is nothing to wrap again.
            if (!m_rowStarts.empty()) {
                first = first < 0 ? k : first;
                last = k;
            }
            continue;
        }
        const int32_t end = start + chunk.length;
        while (r + 1 < count && faces[r + 1].column <= start)
            ++r;
        uint64_t now = tail;
        if (r + 1 < count) {
            FaceSignature signature;
            if (end > start)
                signature.at(0, faces[r].styleId);
            for (size_t j = r + 1; j < count && faces[j].column < end; ++j)
                signature.at(faces[j].column - start, faces[j].styleId);
            now = signature.value();
        } else if (end == start) {
            now = FaceSignature().value();
        }
        if (now == chunk.faces)
            continue;
        unmeasure(chunk, false);
        chunk.faces = now;
        first = first < 0 ? k : first;
        last = k;
    }
    m_tailFrom = lastRun;
    m_tailFaces = tail;
    if (first < 0)
        return false;
    // A row that cut a right-to-left word ended where the widths before it, in the old faces,
    // ended it: in the new ones it may end elsewhere, and the line be wrapped in rows again,
    // not laid out whole until an edit there.
    if (m_unsummableCut && startOf(first) < m_unsummableAt) {
        m_unsummableAt = -1;
        m_unsummableCut = false;
        m_firstRoom = m_room = -1;
    }
    changedFrom(first);
    // The x after a later chunk restyled are not the old ones shifted.
    if (last != first)
        m_oldXsFrom = 0;
    if (!m_rowStarts.empty()) {
        // As an edit of the units from the first chunk to the last: rows wrap again from the
        // row before it, as far as they meet the old ones past it.
        const int32_t from = startOf(first);
        const int32_t row = rowAtColumn(from);
        m_dirtyEnd = std::max(m_dirtyEnd, startOf(last + 1));
        m_changesEnd = std::max(m_changesEnd, startOf(last + 1));
        const int32_t again = std::max(0, std::min(row - 1, lastExactBefore(from)));
        m_dirtyRow = m_dirtyRow < 0 ? again : std::min(m_dirtyRow, again);
    }
    return true;
}

CharWidths::CharWidths() : m_scratch(new afUnicode()) {
    clear();
}

CharWidths::~CharWidths() = default;

namespace {

// The units past printable ASCII whose widths are their own: the Latin-1 and Latin Extended
// letters and signs but the no-break blank and the soft hyphen, Greek and Cyrillic but their
// combining marks and the places no character is given, and a few punctuation marks; and the
// ideographs, kana, Hangul syllables, fullwidth letters and digits whose breaks the row scan
// knows, and the CJK and fullwidth punctuation, which no word runs through (not the
// ideographic blank, the combining marks or the places no character is given). Each takes a
// slot of the table of widths measured.
const wchar_t BLOCKS_START = 0xA1;
const wchar_t BLOCKS_END = 0x530;
const wchar_t PUNCTUATION[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC};
const size_t PUNCTUATION_COUNT = sizeof(PUNCTUATION) / sizeof(PUNCTUATION[0]);
// The CJK blocks, each its own run of slots after the ones above.
constexpr struct {
    wchar_t first;
    wchar_t last;
} CJK_BLOCKS[] = {{0x3001, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xFF01, 0xFFEE}};
// The punctuation of those blocks.
const struct {
    wchar_t first;
    wchar_t last;
} CJK_PUNCTUATION[] = {{0x3001, 0x3004}, {0x3008, 0x3020}, {0x3030, 0x3030}, {0x3036, 0x3037}, {0x303D, 0x303F},
                       {0x309B, 0x309C}, {0x30A0, 0x30A0}, {0x30FB, 0x30FB}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20},
                       {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFE0, 0xFFE6}, {0xFFE8, 0xFFEE}};

constexpr size_t cjkSlots() {
    size_t slots = 0;
    for (const auto& block : CJK_BLOCKS)
        slots += static_cast<size_t>(block.last - block.first) + 1;
    return slots;
}
const size_t CJK_END = (BLOCKS_END - BLOCKS_START) + PUNCTUATION_COUNT + cjkSlots();
// The emoji blocks whose code points stand alone, each a surrogate pair (the skin-tone
// modifiers, which join the emoji before them, are among them but are not given widths).
constexpr struct {
    uint32_t first;
    uint32_t last;
} EMOJI_BLOCKS[] = {{0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}};
const uint32_t SKIN_TONES_FIRST = 0x1F3FB;
const uint32_t SKIN_TONES_LAST = 0x1F3FF;

constexpr size_t emojiSlots() {
    size_t slots = 0;
    for (const auto& block : EMOJI_BLOCKS)
        slots += block.last - block.first + 1;
    return slots;
}
const size_t OTHER_SLOTS = CJK_END + emojiSlots();

bool isCjkOwnWidth(wchar_t c) {
    if (rowbreaks::kindOf(c) != rowbreaks::NONE)
        return true;
    return std::any_of(std::begin(CJK_PUNCTUATION), std::end(CJK_PUNCTUATION),
                       [c](const auto& range) { return c >= range.first && c <= range.last; });
}

// The slot of a unit whose width is its own, or -1.
int otherSlot(wchar_t c) {
    if (c >= BLOCKS_START && c < BLOCKS_END) {
        const bool own = (c <= 0x24F && c != 0xAD) ||
                         (c >= 0x384 && c <= 0x3CE && c != 0x38B && c != 0x38D && c != 0x3A2) ||
                         (c >= 0x400 && (c < 0x483 || c > 0x489));
        return own ? c - BLOCKS_START : -1;
    }
    if (c >= CJK_BLOCKS[0].first) {
        if (!isCjkOwnWidth(c))
            return -1;
        int slot = static_cast<int>(BLOCKS_END - BLOCKS_START + PUNCTUATION_COUNT);
        for (const auto& block : CJK_BLOCKS) {
            if (c <= block.last)
                return slot + (c - block.first);
            slot += block.last - block.first + 1;
        }
        return -1;
    }
    const wchar_t* found = std::find(std::begin(PUNCTUATION), std::end(PUNCTUATION), c);
    return found == std::end(PUNCTUATION) ? -1 : static_cast<int>(BLOCKS_END - BLOCKS_START + (found - PUNCTUATION));
}

// The slot of the character a surrogate pair makes, or -1.
int pairSlot(wchar_t high, wchar_t low) {
    if (!rowbreaks::isHighSurrogate(high) || !rowbreaks::isLowSurrogate(low))
        return -1;
    const uint32_t codePoint = 0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
    if (codePoint >= SKIN_TONES_FIRST && codePoint <= SKIN_TONES_LAST)
        return -1;
    size_t slot = CJK_END;
    for (const auto& block : EMOJI_BLOCKS) {
        if (codePoint < block.first)
            return -1;
        if (codePoint <= block.last)
            return static_cast<int>(slot + (codePoint - block.first));
        slot += block.last - block.first + 1;
    }
    return -1;
}

} // namespace

uint32_t CharWidths::faceOf(uint16_t styleId, afUnicodeContext& context) {
    // The face follows from the style's variant alone.
    return context.styleFor(styleId).flags & (VARIANTS - 1);
}

bool CharWidths::hasOwnWidth(wchar_t c) {
    return isPrintableAscii(c) || otherSlot(c) >= 0;
}

bool CharWidths::hasOwnWidth(wchar_t high, wchar_t low) {
    return pairSlot(high, low) >= 0;
}

int CharWidths::measureAlone(const wchar_t* units, size_t count, uint16_t styleId, afUnicodeContext& context) {
    afUnicodeStyleCell cell;
    cell.styleId = styleId;
    m_scratch->reset();
    m_scratch->text().assign(units, count);
    m_scratch->cells().assign(count, cell);
    m_scratch->setLogicalLength(static_cast<int>(count));
    m_scratch->process(context);
    const int width = m_scratch->lineWidth();
    // Where a row ends inside an item, the whole line's layout reads its characters' logical
    // widths: a pair laid out as more than one item, or whose units' logical widths do not
    // add up to its advance, would end rows elsewhere than its sum does.
    if (count > 1) {
        if (m_scratch->items().size() != 1)
            return NOT_OWN;
        const int* logical = m_scratch->getLogicalWidths(0);
        if (std::accumulate(logical, logical + count, 0) != width)
            return NOT_OWN;
    }
    return width;
}

const int* CharWidths::forStyle(uint16_t styleId, afUnicodeContext& context, uint32_t* face) {
    const uint32_t variant = faceOf(styleId, context);
    if (face)
        *face = variant;
    std::vector<int>& widths = m_widths[variant];
    if (widths.empty()) {
        for (wchar_t c = 0x20; c <= 0x7E; ++c)
            widths.push_back(measureAlone(&c, 1, styleId, context));
    }
    return widths.data();
}

int CharWidths::otherWidth(wchar_t c, uint32_t face, uint16_t styleId, afUnicodeContext& context) {
    return slotWidth(otherSlot(c), &c, 1, face, styleId, context);
}

int CharWidths::pairWidth(wchar_t high, wchar_t low, uint32_t face, uint16_t styleId, afUnicodeContext& context) {
    const wchar_t units[] = {high, low};
    return slotWidth(pairSlot(high, low), units, 2, face, styleId, context);
}

int CharWidths::slotWidth(int slot, const wchar_t* units, size_t count, uint32_t face, uint16_t styleId,
                          afUnicodeContext& context) {
    if (slot < 0 || face >= VARIANTS)
        return -1;
    std::vector<int>& widths = m_others[face];
    if (widths.empty())
        widths.assign(OTHER_SLOTS, UNMEASURED);
    int& width = widths[static_cast<size_t>(slot)];
    if (width == UNMEASURED)
        width = measureAlone(units, count, styleId, context);
    return std::max(-1, width);
}

int CharWidths::uniformWidth(uint16_t styleId, afUnicodeContext& context) {
    uint32_t face = 0;
    const int* widths = forStyle(styleId, context, &face);
    int& uniform = m_uniform[face];
    if (uniform < 0) {
        const int count = 0x7E - 0x20 + 1;
        uniform =
            std::all_of(widths, widths + count, [widths](int width) { return width == widths[0]; }) ? widths[0] : 0;
    }
    return uniform;
}

bool CharWidths::digitsAlike(uint16_t styleId, afUnicodeContext& context) {
    uint32_t face = 0;
    const int* digits = forStyle(styleId, context, &face) + (L'0' - 0x20);
    int& alike = m_digitsAlike[face];
    if (alike < 0)
        alike = std::all_of(digits, digits + 10, [digits](int width) { return width == digits[0]; }) ? 1 : 0;
    return alike > 0;
}

void CharWidths::clear() {
    for (std::vector<int>& widths : m_widths)
        widths.clear();
    for (std::vector<int>& widths : m_others)
        widths.clear();
    std::fill(std::begin(m_uniform), std::end(m_uniform), -1);
    std::fill(std::begin(m_digitsAlike), std::end(m_digitsAlike), -1);
}

} // namespace corvel

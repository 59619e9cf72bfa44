#include "corvel/editor/LineCache.h"

#include "Brackets.h"
#include "Stretches.h"

#include "corvel/editor/LineTextSource.h"
#include "corvel/text/StringUtils.h"
#include "corvel/ui/afUnicodeContext.h"

#include "zem/base/Exception.h"

#include <algorithm>
#include <utility>

namespace corvel {

LineCache::LineCache(afUnicodeContext& context)
    : m_context(context), m_records(new LineRecordCache()), m_stretchCache(new StretchCache(&m_charWidths)) {}

LineCache::~LineCache() = default;

void LineCache::setSource(LineTextSource* source) {
    m_source = source;
    if (source) {
        m_context.setNoDocumentMark(false);
        reset(source->getLineCount());
    } else {
        m_context.setNoDocumentMark(true);
        reset(0);
    }
}

void LineCache::setLongLineLimits(int32_t longLine, int32_t chunkSize) {
    m_longLine = longLine;
    m_chunkSize = chunkSize;
    invalidateAll();
}

afUnicode* LineCache::getLine(int32_t line) {
    return lineFor(line, nullptr);
}

afUnicode* LineCache::getLineAt(int32_t line, int32_t column) {
    Want want;
    want.column = column;
    return lineFor(line, &want);
}

afUnicode* LineCache::getLineForX(int32_t line, int32_t x0, int32_t x1) {
    Want want;
    want.byX = true;
    want.x0 = x0;
    want.x1 = x1;
    return lineFor(line, &want);
}

afUnicode* LineCache::getLineForRows(int32_t line, int32_t row0, int32_t row1) {
    Want want;
    want.byRow = true;
    want.row0 = std::max(0, row0);
    want.row1 = std::max(want.row0, row1);
    return lineFor(line, &want);
}

int32_t LineCache::getLineLength(int32_t line) {
    if (!m_source || line < 0 || line >= getLineCount())
        return 0;
    if (LongLineIndex* index = indexFor(line, false))
        return index->length();
    if (afUnicode* record = m_records->find(line))
        return record->logicalLength();
    return m_source->getLineLength(line);
}

LongLineIndex* LineCache::longLine(int32_t line) {
    return indexFor(line, false);
}

afUnicode* LineCache::lineFor(int32_t line, const Want* want) {
    if (!m_source || line < 0 || line >= getLineCount())
        return nullptr;
    bool hit = false;
    afUnicode& record = m_records->acquire(line, &hit);
    LongLineIndex* index = indexFor(line, !hit);
    if (hit && (!index || !want || holds(*index, record, *want)))
        return &record;
    try {
        if (index && m_context.wrapEnabled()) {
            if (!fillRows(*index, want ? *want : Want(), record)) {
                index->giveUpWrapping();
                record.reset();
                fill(line, record);
                // Rows counted from the index before are void.
                LineEntry& entry = m_entries[line];
                if (entry.subLineCount != 0 && entry.subLineCount != std::max(1, record.rowCount())) {
                    entry = LineEntry();
                    if (m_rowsCallback)
                        m_rowsCallback(m_rowsData, line);
                }
            }
        } else if (index) {
            // Without a wish the window that shows the line's start.
            fillWindow(*index, want ? *want : Want(), record);
        } else {
            fill(line, record);
        }
    } catch (...) {
        // A slot left naming the line would answer the next lookup with an empty record.
        m_records->dropRange(line, line);
        throw;
    }
    return &record;
}

void LineCache::setRowShortcut(bool on) {
    m_rowShortcut = on;
    for (const auto& index : m_longLines)
        index->setRowShortcut(on);
}

LongLineIndex* LineCache::findIndex(int32_t line) {
    for (const auto& index : m_longLines) {
        if (index->line() == line)
            return index.get();
    }
    return nullptr;
}

LongLineIndex* LineCache::indexFor(int32_t line, bool make) {
    LongLineIndex* index = findIndex(line);
    if (!index && make) {
        const int32_t length = m_source->getLineLength(line);
        // Only in a monospaced face. In another, the layout may move a glyph by the kerning
        // of its pair (Wine's does, inside an item, while the item keeps the width of its
        // characters alone) or join characters into a ligature: a window that starts inside
        // an item of the whole line, or a sum of widths, would put the characters after it
        // a pixel or so from where the whole line has them. Such a line is laid out whole.
        if (length > m_longLine && m_charWidths.uniformWidth(0, m_context) > 0) {
            m_longLines.emplace_back(new LongLineIndex(*m_source, line, length, m_chunkSize));
            index = m_longLines.back().get();
            index->setRowShortcut(m_rowShortcut);
            index->setStyleChanges(m_source->getStyleChanges());
        }
    }
    if (index && m_context.wrapEnabled() && !wrapIndex(*index))
        return nullptr;
    return index;
}

void LineCache::catchUpStyles(LongLineIndex& index) {
    const uint32_t changes = m_source->getStyleChanges();
    if (changes == index.styleChanges())
        return;
    index.setStyleChanges(changes);
    m_source->readStyleRuns(index.line(), m_styleRuns);
    index.restyled(m_styleRuns, m_context);
}

bool LineCache::wrapIndex(LongLineIndex& index) {
    if (m_context.wrapWidth() <= 0)
        return false;
    catchUpStyles(index);
    m_probe.reset();
    m_probe.setIndent(index.indent());
    LongLineMeasure measure = measurer();
    if (!index.wrap(m_context.rowRoom(m_probe, 0), m_context.rowRoom(m_probe, 1), m_rowsAhead, measure))
        return false;
    rowsMoved(index);
    return true;
}

bool LineCache::settle(LongLineIndex& index, int32_t row, int32_t column) {
    catchUpStyles(index);
    if (index.settled())
        return true;
    LongLineMeasure measure = measurer();
    if (!(column >= 0 ? index.settleColumn(column, measure) : index.settleRow(row, measure))) {
        lostRows(index);
        return false;
    }
    rowsMoved(index);
    return true;
}

void LineCache::lostRows(LongLineIndex& index) {
    const int32_t line = index.line();
    index.giveUpWrapping();
    if (line < 0 || line >= getLineCount())
        return;
    m_records->dropRange(line, line);
    const bool known = m_entries[line].subLineCount != 0;
    m_entries[line] = LineEntry();
    if (known && m_rowsCallback)
        m_rowsCallback(m_rowsData, line);
}

void LineCache::rowsMoved(LongLineIndex& index) {
    const int32_t line = index.line();
    if (line < 0 || line >= getLineCount())
        return;
    LineEntry& entry = m_entries[line];
    const int32_t rows = std::max(1, index.rowCount());
    if (entry.subLineCount == 0 || entry.subLineCount == rows)
        return;
    entry.subLineCount = rows;
    if (m_rowsCallback)
        m_rowsCallback(m_rowsData, line);
}

bool LineCache::settleSome(int32_t units) {
    if (!m_source)
        return false;
    if (!m_context.wrapEnabled()) {
        for (const auto& index : m_longLines) {
            if (index->measuredThrough())
                continue;
            LongLineMeasure measure = measurer();
            index->measureSome(units, measure);
            reportWidth(index->widthSoFar(measure));
            break;
        }
        return rowsPending();
    }
    for (size_t i = 0; i < m_longLines.size(); ++i) {
        LongLineIndex& index = *m_longLines[i];
        catchUpStyles(index);
        if (index.settled() || !wrapIndex(index) || index.settled())
            continue;
        LongLineMeasure measure = measurer();
        if (!index.settleSome(units, measure))
            lostRows(index);
        else
            rowsMoved(index);
        break;
    }
    return rowsPending();
}

bool LineCache::rowsPending() const {
    const bool wrapped = m_context.wrapEnabled();
    for (const auto& index : m_longLines) {
        if (wrapped ? !index->settled() : !index->measuredThrough())
            return true;
    }
    return false;
}

int32_t LineCache::longLineRowAt(int32_t line, int32_t column) {
    if (!m_source || !m_context.wrapEnabled() || line < 0 || line >= getLineCount())
        return -1;
    LongLineIndex* index = indexFor(line, false);
    if (!index || !settle(*index, 0, std::max(0, column)))
        return -1;
    return index->rowAtColumn(column);
}

int32_t LineCache::longLineXBefore(int32_t line, int32_t column) {
    if (!m_source || m_context.wrapEnabled() || line < 0 || line >= getLineCount())
        return -1;
    LongLineIndex* index = indexFor(line, false);
    if (!index)
        return -1;
    LongLineMeasure measure = measurer();
    return index->xOf(index->chunkAtColumn(std::max(0, column)), measure);
}

int32_t LineCache::windowX(int32_t line, const afUnicode& record) {
    if (!m_source || !m_context.wrapEnabled() || line < 0 || line >= getLineCount())
        return record.windowX();
    LongLineIndex* index = findIndex(line);
    if (!index || index->length() != m_source->getLineLength(line))
        return record.windowX();
    LongLineMeasure measure = measurer();
    return index->xAtColumn(record.windowStart(), measure);
}

LongLineMeasure LineCache::measurer() {
    return LongLineMeasure{m_context, m_scratch, &m_charWidths, m_stretchCache.get()};
}

bool LineCache::holds(LongLineIndex& index, const afUnicode& record, const Want& want) {
    const int32_t start = record.windowStart();
    const int32_t end = start + record.logicalLength();
    if (m_context.wrapEnabled()) {
        const int32_t first = record.windowRow();
        const int32_t last = first + record.rowCount() - 1;
        // Only rows that are exact can match the record's.
        LongLineMeasure measure = measurer();
        if (!index.settleRow(last, measure))
            return false;
        rowsMoved(index);
        if (index.rowStart(first) != start || index.rowStart(last + 1) != end ||
            (record.windowEndsLine() != (last + 1 >= index.rowCount())))
            return false;
        if (want.byRow)
            return first <= want.row0 && (last >= want.row1 || record.windowEndsLine());
        if (want.byX)
            return false;
        return start <= want.column && (want.column < end || record.windowEndsLine());
    }
    if (!want.byX)
        return want.column >= start && (want.column <= end || end >= index.length());
    return (start == 0 || record.windowX() <= want.x0) &&
           (end >= index.length() || record.windowX() + record.lineWidth() > want.x1);
}

// Reads the units start..end of a long line into the record, with the blanks at the
// line's two ends marked where they fall inside the window.
void LineCache::readWindow(LongLineIndex& index, int32_t start, int32_t end, afUnicode& record) {
    record.reset();
    m_source->readRange(index.line(), start, end - start, record);
    const std::wstring& text = record.text();
    const int length = static_cast<int>(text.size());
    record.setLogicalLength(length);
    record.setIndent(index.indent());
    const int leading = std::max(0, std::min(length, index.leadingBlanks() - start));
    const int trailing = end >= index.length() ? lengthWithoutTrailingBlanks(length, text.c_str()) : length;
    record.setWhitespaceBounds(leading, trailing);
    if (record.cells().size() < static_cast<size_t>(length))
        record.cells().resize(length);
}

void LineCache::fillWindow(LongLineIndex& index, const Want& want, afUnicode& record) {
    LongLineMeasure measure = measurer();
    int32_t first = 0, last = 0;
    if (want.byX) {
        first = index.chunkAtX(want.x0, measure);
        last = index.chunkAtX(std::max(want.x0, want.x1), measure);
    } else {
        // Measuring the chunk splits it when an insertion (a paste) made it long: the window
        // is then a few chunks, not the whole pasted text.
        index.xOf(index.chunkAtColumn(want.column) + 1, measure);
        // The chunks on either side too: the caret moves a little before it leaves them.
        const int32_t k = index.chunkAtColumn(want.column);
        first = std::max(0, k - 1);
        last = std::min(index.chunkCount() - 1, k + 1);
    }
    const int32_t x = index.xOf(first, measure);
    const int32_t start = index.startOf(first);
    const int32_t end = index.startOf(last + 1);
    readWindow(index, start, end, record);
    record.setWindow(start, x);
    record.setRestyleMark(true);
    if (!record.process(m_context))
        throw zem::IllegalStateException(L"Unicode processing failed.");
    reportWidth(index.widthSoFar(measure));
}

bool LineCache::fillRows(LongLineIndex& index, const Want& want, afUnicode& record) {
    // A look before this one, settling the rows of the record it found, may have met a width
    // that is no sum: the rows wrapped so far are given up with the line's, not left
    // provisional for good with the settling timer waiting on them.
    if (index.unsummable())
        return false;
    LongLineMeasure measure = measurer();
    int32_t first = 0, last = 0;
    if (want.byRow) {
        first = want.row0;
        last = want.row1;
    } else {
        // The rows on either side too: the caret moves a little before it leaves them. A
        // place by x (in the line not wrapped) is found near the chunk under it.
        const int32_t column = want.byX ? index.startOf(index.chunkAtX(want.x0, measure)) : want.column;
        if (!index.settleColumn(std::max(0, column), measure))
            return false;
        const int32_t row = index.rowAtColumn(column);
        first = row - 1;
        last = row + (want.byX ? 3 : 1);
    }
    // What is laid out is exact: a layout's rows are compared with these.
    if (!index.settleRow(last, measure))
        return false;
    rowsMoved(index);
    const int32_t settled = index.rowCount();
    first = std::max(0, std::min(first, settled - 1));
    last = std::max(first, std::min(last, settled - 1));
    // Rows laid out from a place inside a stretch around characters whose widths are not
    // their own may be ordered or shaped otherwise than in the whole line: the window takes
    // the rows before and after as far as places outside any.
    if (index.hasUnsummed() && !clearRows(index, first, last, measure))
        return false;
    const int32_t rows = index.rowCount();
    const int32_t start = index.rowStart(first);
    const int32_t end = index.rowStart(last + 1);
    readWindow(index, start, end, record);
    // The x of a place far into a line of shaped text measures every chunk before it: a
    // line without tabs lays its rows out without it (what is found by x has it measured).
    const bool tabs = index.holdsTab(measure);
    record.setWindow(start, tabs || want.byX ? index.xAtColumn(start, measure) : 0);
    record.setWindowRows(first, last == rows - 1);
    for (int32_t row = first + 1; row <= last; ++row)
        record.givenRowStarts().push_back(index.rowStart(row) - start);
    record.setRestyleMark(true);
    if (!record.process(m_context))
        throw zem::IllegalStateException(L"Unicode processing failed.");
    // The rows the line's widths gave are the ones its layout makes.
    if (record.rowCount() != last - first + 1)
        return false;
    for (int32_t row = 1; row < record.rowCount(); ++row) {
        if (start + record.getRowStart(row) != index.rowStart(first + row))
            return false;
    }
    reportWidth(scrolledWidth(record));
    return true;
}

bool LineCache::clearRows(LongLineIndex& index, int32_t& first, int32_t& last, LongLineMeasure& measure) {
    const int32_t length = index.length();
    const int32_t line = index.line();
    int32_t back = 0; // rows taken before and after
    int32_t on = 0;
    auto takeBefore = [&] {
        if (back++ == CLEAR_ROWS)
            return false;
        --first;
        return true;
    };
    auto takeAfter = [&] {
        if (on++ == CLEAR_ROWS || !index.settleRow(last + 1, measure))
            return false;
        ++last;
        return true;
    };
    for (;;) {
        while (!stretches::isClear(*m_source, line, length, index.rowStart(first), m_stretchText)) {
            if (!takeBefore())
                return false;
        }
        while (!stretches::isClear(*m_source, line, length, index.rowStart(last + 1), m_stretchText)) {
            if (!takeAfter())
                return false;
        }
        int32_t from = 0, to = 0;
        brackets::partners(*m_source, line, length, index.rowStart(first), index.rowStart(last + 1), m_stretchText,
                           from, to);
        if (from >= index.rowStart(first) && to <= index.rowStart(last + 1))
            break;
        // A partner lies within the brackets' reach in units, however many rows that is: a
        // window of narrow rows in a parenthesis of prose gave up, and the line, however
        // long, was laid out whole at every look from then on.
        while (first > 0 && from < index.rowStart(first))
            --first;
        while (to > index.rowStart(last + 1)) {
            if (!index.settleRow(last + 1, measure))
                return false;
            ++last;
        }
    }
    rowsMoved(index);
    return true;
}

void LineCache::reportWidth(int width) {
    int space = m_context.spaceWidth() < 1 ? 1 : m_context.spaceWidth();
    int32_t columns = width / space;
    if (columns > m_widest) {
        m_widest = columns;
        if (m_widthCallback)
            m_widthCallback(m_widthData, columns);
    }
}

int LineCache::scrolledWidth(const afUnicode& record) const {
    if (!m_context.wrapEnabled())
        return record.lineWidth();
    return std::min(record.widestRow(), m_context.wrapWidth());
}

void LineCache::textInserted(int32_t line, int32_t column, int32_t count) {
    if (LongLineIndex* index = findIndex(line))
        index->inserted(column, count);
}

void LineCache::textRemoved(int32_t line, int32_t column, int32_t count) {
    if (LongLineIndex* index = findIndex(line))
        index->removed(column, count);
}

void LineCache::dropLongLines(int32_t first, int32_t last, bool all) {
    m_longLines.erase(std::remove_if(m_longLines.begin(), m_longLines.end(),
                                     [&](const std::unique_ptr<LongLineIndex>& index) {
                                         if (index->line() < first || index->line() > last)
                                             return false;
                                         // An index that followed the line's edits is kept.
                                         return all || !m_source ||
                                                index->length() != m_source->getLineLength(index->line());
                                     }),
                      m_longLines.end());
}

void LineCache::restyleLongLines(int32_t first, int32_t last) {
    if (!m_source)
        return;
    // A parse, or another grammar, changes the faces of a line whose text stays. An edit's
    // styles move with its text (until the line is parsed again): the chunks it did not
    // touch keep their faces, and those it did are measured again anyway.
    for (const auto& index : m_longLines) {
        if (index->line() < first || index->line() > last || index->takeEdited())
            continue;
        index->setStyleChanges(m_source->getStyleChanges());
        m_source->readStyleRuns(index->line(), m_styleRuns);
        index->restyled(m_styleRuns, m_context);
    }
}

void LineCache::fill(int32_t line, afUnicode& record) {
    m_source->readLine(line, record);
    const std::wstring& text = record.text();
    int length = static_cast<int>(text.size());
    record.setLogicalLength(length);
    int indent = measureIndent(length, text.c_str(), m_source->getTabWidth(), true);
    record.setIndent(indent < 0 ? 0 : indent);
    record.setWhitespaceBounds(countLeadingBlanks(text.c_str(), length),
                               lengthWithoutTrailingBlanks(length, text.c_str()));
    if (record.cells().size() < static_cast<size_t>(length))
        record.cells().resize(length);
    record.setRestyleMark(true);
    if (!record.process(m_context))
        throw zem::IllegalStateException(L"Unicode processing failed.");
    reportWidth(scrolledWidth(record));
}

const LineCache::LineEntry& LineCache::getLineEntry(int32_t line) {
    static const LineEntry none{1, 0};
    if (m_entries.empty())
        return none;
    line = clampLine(line);
    LineEntry& entry = m_entries[line];
    if (entry.subLineCount == 0) {
        // A long line's rows and width are known from its index: laying out a window of it
        // here would put the window at the line's start, where no one asked for it.
        int rows = 1;
        if (LongLineIndex* index = m_source ? indexFor(line, true) : nullptr) {
            // Wrapped, what scrolls sideways is the widest row laid out: the width of the line
            // not wrapped would measure every chunk of it.
            if (m_context.wrapEnabled()) {
                rows = index->rowCount();
            } else {
                LongLineMeasure measure = measurer();
                entry.width = index->widthSoFar(measure);
                reportWidth(entry.width);
            }
        } else {
            afUnicode* record = getLine(line);
            if (!record)
                return none;
            rows = record->rowCount();
            entry.width = record->lineWidth();
        }
        entry.subLineCount = rows < 1 ? 1 : rows;
    }
    return entry;
}

bool LineCache::rowSignatures(int32_t line, int32_t first, int32_t last, std::vector<uint64_t>& out,
                              const afUnicode* painted) {
    out.clear();
    if (!m_source || !m_context.wrapEnabled() || line < 0 || line >= getLineCount())
        return false;
    LongLineIndex* index = indexFor(line, false);
    if (!index || !settle(*index, last))
        return false;
    first = std::max(0, first);
    last = std::min(last, index->rowCount() - 1);
    if (first > last)
        return true;
    int32_t start = index->rowStart(first);
    const int32_t end = index->rowStart(last + 1);
    const afUnicode* from = painted;
    m_check.reset();
    if (painted) {
        const int32_t held = static_cast<int32_t>(std::min(painted->text().size(), painted->cells().size()));
        if (start < painted->windowStart() || end > painted->windowStart() + held)
            return false;
        // A layout draws its tabs as blanks: where the tabs stand is read from the line.
        m_source->readText(line, start, end - start, m_checkText);
    } else {
        m_source->readRange(line, start, end - start, m_check);
        from = &m_check;
    }
    // Offsets into the text read count from its start.
    const int32_t base = painted ? painted->windowStart() : start;
    const std::wstring& units = painted ? m_checkText : m_check.text(); // from `start`
    const std::wstring& text = from->text();
    const std::vector<afUnicodeStyleCell>& cells = from->cells();
    const int32_t read = static_cast<int32_t>(std::min(text.size(), cells.size()));
    const int32_t tabUnit = std::max(1, m_context.tabWidth() * m_context.spaceWidth());
    LongLineMeasure measure = measurer();
    for (int32_t row = first; row <= last; ++row) {
        // FNV-1a over what the row draws.
        uint64_t hash = 14695981039346656037ULL;
        auto mix = [&hash](uint64_t value) {
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (value >> (8 * byte)) & 0xFF;
                hash *= 1099511628211ULL;
            }
        };
        const int32_t rowFrom = index->rowStart(row) - base;
        const int32_t to = std::min(read, index->rowStart(row + 1) - base);
        bool tab = false;
        mix(static_cast<uint64_t>(to - rowFrom));
        for (int32_t i = rowFrom; i < to; ++i) {
            const wchar_t c = text[i] == L'\t' ? L' ' : text[i];
            mix(c | static_cast<uint64_t>(cells[i].styleId) << 16);
            const size_t unit = static_cast<size_t>(i + base - start);
            tab = tab || (unit < units.size() && units[unit] == L'\t');
        }
        // A tab is as wide as the way to the next stop, counted from the line's start.
        if (tab)
            mix(static_cast<uint64_t>(index->xAtColumn(index->rowStart(row), measure) % tabUnit));
        // The rows after the first stand at the line's indent; blanks at the line's start and
        // its end, and its last row's end, may be drawn apart from the text.
        mix(static_cast<uint64_t>(row > 0 ? index->indent() : 0));
        mix(static_cast<uint64_t>(index->rowStart(row) <= index->leadingBlanks() ? index->leadingBlanks() : -1));
        mix(row + 1 >= index->rowCount() ? 1 : 0);
        out.push_back(hash == 0 ? 1 : hash);
    }
    return true;
}

void LineCache::markDirty(int32_t lineA, int32_t lineB) {
    if (m_entries.empty())
        return;
    int32_t first = clampLine(lineA < lineB ? lineA : lineB);
    int32_t last = clampLine(lineA < lineB ? lineB : lineA);
    for (int i = 0; i < LineRecordCache::SLOT_COUNT; ++i) {
        const LineRecordCache::Header& header = m_records->header(i);
        if (header.stamp != 0 && header.line >= first && header.line <= last)
            m_records->record(i).setRestyleMark(true);
    }
}

int32_t LineCache::clampLine(int32_t line) const {
    int32_t last = static_cast<int32_t>(m_entries.size()) - 1;
    if (line > last)
        line = last;
    return line < 0 ? 0 : line;
}

void LineCache::zeroEntries(int32_t first, int32_t last) {
    int32_t count = getLineCount();
    if (first < 0)
        first = 0;
    for (int32_t i = first; i <= last && i < count; ++i)
        m_entries[i] = LineEntry();
}

void LineCache::invalidateRange(int32_t first, int32_t last) {
    if (m_entries.empty())
        return;
    first = clampLine(first);
    last = clampLine(last);
    if (first > last)
        std::swap(first, last);
    dropLongLines(first, last);
    restyleLongLines(first, last);
    // A parse that changed no style, or an edit beside a long line's window, leaves the
    // window's layout as it was: laying it out again is most of a keystroke's work.
    LongLineIndex* index = first == last ? findIndex(first) : nullptr;
    afUnicode* record = index ? m_records->find(first) : nullptr;
    if (record && windowStands(*index, *record))
        record->setRestyleMark(true);
    else
        m_records->dropRange(first, last);
    zeroEntries(first, last);
}

bool LineCache::windowStands(LongLineIndex& index, const afUnicode& record) {
    const int32_t start = record.windowStart();
    const int32_t length = record.logicalLength();
    const int32_t end = start + length;
    if (length <= 0 || end > index.length() || static_cast<int32_t>(record.text().size()) != length ||
        static_cast<int32_t>(record.cells().size()) < length)
        return false;
    LongLineMeasure measure = measurer();
    if (m_context.wrapEnabled()) {
        // It holds the rows the line has there now, from the x its first row has now.
        if (!wrapIndex(index))
            return false;
        const int32_t first = record.windowRow();
        const int32_t rows = record.rowCount();
        if (!settle(index, first + rows - 1))
            return false;
        if (index.rowStart(first) != start || index.rowStart(first + rows) != end ||
            record.windowEndsLine() != (first + rows >= index.rowCount()) ||
            (index.holdsTab(measure) && index.xAtColumn(start, measure) != record.windowX()))
            return false;
    } else {
        // It starts where a chunk does, at the x that chunk has now.
        const int32_t k = index.chunkAtColumn(start);
        if (index.startOf(k) != start || index.xOf(k, measure) != record.windowX())
            return false;
    }
    // The same units in the same styles.
    m_check.reset();
    m_source->readRange(index.line(), start, length, m_check);
    const std::wstring& text = m_check.text();
    if (m_check.cells().size() < static_cast<size_t>(length) || text.size() != record.text().size())
        return false;
    for (int32_t i = 0; i < length; ++i) {
        // A layout draws its tabs as blanks.
        if (text[i] != record.text()[i] && !(text[i] == L'\t' && record.text()[i] == L' '))
            return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (m_check.cells()[i].styleId != record.cells()[i].styleId)
            return false;
    }
    // The same blanks around it as a window laid out now would have.
    const int leading = std::max(0, std::min(length, index.leadingBlanks() - start));
    const int trailing = end >= index.length() ? lengthWithoutTrailingBlanks(length, text.c_str()) : length;
    return record.indent() == index.indent() && record.leadingWhitespaceEnd() == leading &&
           record.trailingWhitespaceStart() == trailing;
}

void LineCache::invalidateFrom(int32_t line) {
    int32_t count = getLineCount();
    int32_t n = line < 0 ? 0 : (line > count ? count : line);
    m_records->dropFrom(n);
    zeroEntries(n, count - 1);
    m_longLines.erase(std::remove_if(m_longLines.begin(), m_longLines.end(),
                                     [&](const std::unique_ptr<LongLineIndex>& index) { return index->line() >= n; }),
                      m_longLines.end());
}

void LineCache::invalidateUpTo(int32_t line) {
    int32_t count = getLineCount();
    int32_t n = line < 0 ? 0 : (line > count ? count : line);
    m_records->dropUpTo(n);
    zeroEntries(0, n);
    m_longLines.erase(std::remove_if(m_longLines.begin(), m_longLines.end(),
                                     [&](const std::unique_ptr<LongLineIndex>& index) { return index->line() <= n; }),
                      m_longLines.end());
}

void LineCache::invalidateAll() {
    m_records->clear();
    // Fonts, tabs or wrapping changed: every width measured is void.
    m_longLines.clear();
    m_charWidths.clear();
    m_stretchCache->clear();
    zeroEntries(0, getLineCount() - 1);
}

void LineCache::invalidateRows() {
    m_records->clear();
    zeroEntries(0, getLineCount() - 1);
}

void LineCache::reset(int32_t lineCount) {
    m_entries.assign(lineCount < 0 ? 0 : lineCount, LineEntry());
    m_records->clear();
    m_longLines.clear();
    m_charWidths.clear();
    m_stretchCache->clear();
}

void LineCache::insertLines(int32_t line, int32_t count) {
    if (count <= 0)
        return;
    int32_t size = getLineCount();
    if (line < 0)
        line = 0;
    if (line > size)
        line = size;
    if (line < size) {
        invalidateRange(line, line);
        m_records->insertLines(count, line + 1);
        for (const auto& index : m_longLines) {
            if (index->line() >= line + 1)
                index->setLine(index->line() + count);
        }
    }
    m_entries.insert(m_entries.begin() + line, count, LineEntry());
}

void LineCache::removeLines(int32_t line, int32_t count) {
    int32_t size = getLineCount();
    if (count <= 0 || line < 0 || line >= size)
        return;
    m_records->removeLines(line, line + count);
    m_longLines.erase(std::remove_if(m_longLines.begin(), m_longLines.end(),
                                     [&](const std::unique_ptr<LongLineIndex>& index) {
                                         return index->line() >= line && index->line() <= line + count;
                                     }),
                      m_longLines.end());
    for (const auto& index : m_longLines) {
        if (index->line() > line + count)
            index->setLine(index->line() - count);
    }
    int32_t end = line + count > size ? size : line + count;
    m_entries.erase(m_entries.begin() + line, m_entries.begin() + end);
}

SubLineIterator LineCache::makeIterator(int32_t line, int32_t subLine) {
    return SubLineIterator(this, line, subLine);
}

SubLineIterator LineCache::begin() {
    return SubLineIterator(this, 0, 0);
}

SubLineIterator LineCache::end() {
    int32_t last = getLineCount() - 1;
    return SubLineIterator(this, last, getSubLineCount(last, false));
}

int32_t LineCache::getSubLineCount(int32_t line, bool fallback) {
    if (line < 0 || line >= getLineCount())
        return fallback ? 1 : 0;
    if (isOneSubLinePerLine())
        return 1;
    return getLineEntry(line).subLineCount;
}

bool LineCache::isOneSubLinePerLine() {
    return !m_context.wrapEnabled();
}

int32_t LineCache::distance(const SubLineIterator& a, const SubLineIterator& b) {
    if (a == b)
        return 0;
    if (isOneSubLinePerLine())
        return b.line - a.line;
    SubLineIterator step = a;
    int32_t count = 0;
    if (step < b) {
        while (step < b) {
            step.advance(1);
            ++count;
        }
    } else {
        while (step > b) {
            step.retreat(1);
            --count;
        }
    }
    return count;
}

} // namespace corvel

// An editor's laid-out lines and, per document line, how many rows it takes and how
// wide it is. Records are made on demand and kept in a 200-slot cache; the editor
// invalidates them as text, wrap width, font or tabs change. Main thread only.
#pragma once
#include "corvel/editor/LineRecordCache.h"
#include "corvel/editor/LongLineIndex.h"
#include "corvel/editor/SubLineIteratorBuilderInterface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvel {

class LineTextSource;
class afUnicodeContext;

class LineCache : public SubLineIteratorBuilderInterface {
public:
    struct LineEntry {
        int32_t subLineCount = 0; // 0: not known yet
        // Pixels. A long line's is a guess until every chunk's x is added up
        // (LongLineIndex::widthSoFar); a wrapped long line's is not asked.
        int32_t width = 0;
    };
    // Told the widest line so far, in space widths.
    typedef void (*WidthCallback)(void* data, int32_t columns);
    // Told that a line's row count changed while the line's rows were settled.
    typedef void (*RowsCallback)(void* data, int32_t line);

    explicit LineCache(afUnicodeContext& context);
    ~LineCache();
    LineCache(const LineCache&) = delete;
    LineCache& operator=(const LineCache&) = delete;

    // Binds the lines of a source (reset to its line count); null unbinds.
    void setSource(LineTextSource* source);
    LineTextSource* getSource() const { return m_source; }
    void setWidthCallback(void* data, WidthCallback callback) {
        m_widthData = data;
        m_widthCallback = callback;
    }
    void setRowsCallback(void* data, RowsCallback callback) {
        m_rowsData = data;
        m_rowsCallback = callback;
    }
    afUnicodeContext& context() { return m_context; }

    // Lines longer than this are laid out a window at a time (wrapped: a few rows at a
    // time, when their widths are sums of their characters'); their chunks hold about
    // chunkSize units. Only in a monospaced plain face: in another they are laid out whole.
    static constexpr int32_t LONG_LINE = 4096;
    static constexpr int32_t CHUNK_SIZE = 256;
    void setLongLineLimits(int32_t longLine, int32_t chunkSize);
    // An edit wraps a long line's rows again this many rows past the edit's row at most; the
    // rows after are provisional until a lookup, a paint or settleSome needs them exact.
    static constexpr int32_t ROWS_AHEAD = 2;
    void setRowsAhead(int32_t rows) { m_rowsAhead = rows < 0 ? 0 : rows; }
    // Off, the rows of the long lines are found by reading every unit (as
    // LongLineIndex::setRowShortcut): the path counting them is checked against.
    void setRowShortcut(bool on);
    // Wraps on the provisional rows of the long lines over about `units` units, or, not
    // wrapped, adds up the x of a long line's chunks as far, for the width the view scrolls
    // over (a guess until then); true while some rows are still provisional, or some width a
    // guess.
    bool settleSome(int32_t units);
    bool rowsPending() const;
    // The row of a wrapped long line holding the column, settled; -1 for other lines.
    int32_t longLineRowAt(int32_t line, int32_t column);
    // The x where the piece of an unwrapped long line holding the column starts (at or
    // before the column's); -1 for other lines.
    int32_t longLineXBefore(int32_t line, int32_t column);
    // The x where a layout of the line starts in the line not wrapped: a window of a wrapped
    // long line without tabs is laid out without it (0), and it is found when asked.
    int32_t windowX(int32_t line, const afUnicode& record);

    // The laid-out line; null when unbound or out of range. Throws
    // zem::IllegalStateException when the layout fails. A long line's layout may hold only
    // a window of it (afUnicode::windowStart): getLine gives whichever window is cached,
    // getLineAt one that holds the column, getLineForX one that covers x0..x1 (pixels from
    // the line's start).
    afUnicode* getLine(int32_t line);
    afUnicode* getLineAt(int32_t line, int32_t column);
    afUnicode* getLineForX(int32_t line, int32_t x0, int32_t x1);
    // One that holds the rows row0..row1 of a wrapped line (afUnicode::windowRow).
    afUnicode* getLineForRows(int32_t line, int32_t row0, int32_t row1);
    // The line's length (units, without its break); 0 out of range.
    int32_t getLineLength(int32_t line);
    // The index of a line laid out a window at a time, else null. A wrapped line's rows
    // are known from it.
    LongLineIndex* longLine(int32_t line);
    // Whether the line is laid out a window at a time, not wrapping it to know.
    bool isLongLine(int32_t line) { return findIndex(line) != nullptr; }
    // Where a row of a wrapped long line starts as its rows stand, not wrapping them (the
    // text may hold an edit the cache has not been told of yet); -1 for a row not known.
    int32_t knownRowStart(int32_t line, int32_t row) {
        const LongLineIndex* index = findIndex(line);
        return index && row >= 0 && row < index->rowCount() ? index->rowStart(row) : -1;
    }
    // Text typed into or removed from one line (no line break involved): a long line's
    // index follows it instead of being measured anew.
    void textInserted(int32_t line, int32_t column, int32_t count);
    void textRemoved(int32_t line, int32_t column, int32_t count);
    // The line's text changed in another way: its index is measured anew.
    void forgetLongLine(int32_t line) { dropLongLines(line, line, true); }
    const LineEntry& getLineEntry(int32_t line);
    // What each of the rows first..last of a wrapped line laid out a few rows at a time shows,
    // as a number that changes with the row's text, styles, tab stops or indent (0 stands
    // for none); false for other lines. Rows past the line's last are left out. With `painted`
    // (a layout of the line that holds the rows) its text and styles are read, not the
    // source's: a parse stored after the layout was made changes what the source answers,
    // not what that layout showed; false when it does not hold the rows.
    bool rowSignatures(int32_t line, int32_t first, int32_t last, std::vector<uint64_t>& out,
                       const afUnicode* painted = nullptr);
    // The line's row count when known, without laying it out; 0 when not known.
    int32_t knownSubLineCount(int32_t line) const {
        return line >= 0 && line < static_cast<int32_t>(m_entries.size()) ? m_entries[line].subLineCount : 0;
    }
    // Asks cached layouts of lines a..b (either order) to be restyled.
    void markDirty(int32_t lineA, int32_t lineB);

    void invalidateRange(int32_t first, int32_t last);
    void invalidateFrom(int32_t line);
    void invalidateUpTo(int32_t line);
    void invalidateAll();
    // Every line laid out anew, where only how lines are cut into rows changed (the wrap
    // width, the rows' indent): what the long lines' characters measure is kept.
    void invalidateRows();
    void reset(int32_t lineCount);
    void insertLines(int32_t line, int32_t count);
    void removeLines(int32_t line, int32_t count);

    int32_t getWidestLine() const { return m_widest; }
    void resetWidestLine() { m_widest = 0; }
    // What an earlier view of the same text had seen; only wider lines are told from here.
    void setWidestLine(int32_t columns) { m_widest = columns < 0 ? 0 : columns; }
    LineRecordCache& records() { return *m_records; }

    SubLineIterator makeIterator(int32_t line, int32_t subLine) override;
    SubLineIterator begin() override;
    SubLineIterator end() override;
    int32_t getLineCount() override { return static_cast<int32_t>(m_entries.size()); }
    int32_t getSubLineCount(int32_t line, bool fallback) override;
    bool isOneSubLinePerLine() override;
    int32_t distance(const SubLineIterator& a, const SubLineIterator& b) override;

private:
    // What a caller needs a long line's window to hold.
    struct Want {
        bool byX = false;
        bool byRow = false;
        int32_t column = 0;
        int32_t x0 = 0, x1 = 0;
        int32_t row0 = 0, row1 = 0;
    };
    afUnicode* lineFor(int32_t line, const Want* want);
    void fill(int32_t line, afUnicode& record);
    void readWindow(LongLineIndex& index, int32_t start, int32_t end, afUnicode& record);
    void fillWindow(LongLineIndex& index, const Want& want, afUnicode& record);
    // A wrapped line's rows; false when they are not what a layout makes.
    bool fillRows(LongLineIndex& index, const Want& want, afUnicode& record);
    // Widens the rows first..last to rows that start and end outside any stretch laid out
    // around characters whose widths are not their own, within CLEAR_ROWS rows either way,
    // and that hold the partner of each bracket they would leave alone between right-to-left
    // words (within brackets::REACH units).
    bool clearRows(LongLineIndex& index, int32_t& first, int32_t& last, LongLineMeasure& measure);
    static constexpr int32_t CLEAR_ROWS = 64;
    // Finds a long line's rows when lines wrap; false when it is laid out whole.
    bool wrapIndex(LongLineIndex& index);
    bool holds(LongLineIndex& index, const afUnicode& record, const Want& want);
    // Whether the cached window of a long line still shows what the line holds there.
    bool windowStands(LongLineIndex& index, const afUnicode& record);
    // The index of a line laid out a window at a time (made when make and the line is
    // long); null for lines laid out whole. findIndex: any index the line has.
    LongLineIndex* indexFor(int32_t line, bool make);
    LongLineIndex* findIndex(int32_t line);
    LongLineMeasure measurer();
    // Rows are wrapped in the styles the source gives when they are: the line is restyled
    // first if a parse was stored since it last was (its report still to come), so that the
    // faces its chunks were measured in are those its rows were wrapped in, and the report
    // finds what changed since.
    void catchUpStyles(LongLineIndex& index);
    // Rows of the line exact through `row`, or through the one holding the column (when
    // column >= 0); false, and the line laid out whole from now on, where they cannot be
    // found from widths.
    bool settle(LongLineIndex& index, int32_t row, int32_t column = -1);
    // The line's rows are found by laying it out whole from now on.
    void lostRows(LongLineIndex& index);
    // The line's entry follows its index's row count, and the change is told.
    void rowsMoved(LongLineIndex& index);
    void reportWidth(int width);
    // What a laid-out line scrolls sideways over: unwrapped its width, wrapped its widest row
    // as far as the wrap width. Only the blanks that end a row pass the width (a row takes at
    // least one character, and the wrap width at least 30), and they are no text to scroll to.
    int scrolledWidth(const afUnicode& record) const;
    // Drops the indexes of lines first..last; unless all, those that followed the edits stay.
    void dropLongLines(int32_t first, int32_t last, bool all = false);
    // The long lines first..last kept over a change are measured again where their faces
    // changed.
    void restyleLongLines(int32_t first, int32_t last);
    int32_t clampLine(int32_t line) const;
    void zeroEntries(int32_t first, int32_t last);

    void* m_widthData = nullptr;
    WidthCallback m_widthCallback = nullptr;
    void* m_rowsData = nullptr;
    RowsCallback m_rowsCallback = nullptr;
    int32_t m_rowsAhead = ROWS_AHEAD;
    bool m_rowShortcut = true;
    LineTextSource* m_source = nullptr; // not owned
    afUnicodeContext& m_context;
    std::unique_ptr<LineRecordCache> m_records;
    int32_t m_widest = 0;
    std::vector<LineEntry> m_entries;
    int32_t m_longLine = LONG_LINE;
    int32_t m_chunkSize = CHUNK_SIZE;
    std::vector<std::unique_ptr<LongLineIndex>> m_longLines; // few: one per long line seen
    CharWidths m_charWidths;
    afUnicode m_scratch;               // measures chunks
    std::wstring m_stretchText;        // what finding a window's clear ends reads
    std::unique_ptr<StretchCache> m_stretchCache;
    afUnicode m_check;                 // what a cached window is compared with
    std::wstring m_checkText;          // where the tabs stand in rows painted
    afUnicode m_probe;                 // asks the context for rows' rooms
    std::vector<StyleRun> m_styleRuns; // a long line's styles, read to find what a change restyled
};

} // namespace corvel

// What a line cache knows of one long line without laying it all out: the line cut into
// chunks of a few hundred characters, each chunk's width measured once, and from those
// the x where every chunk starts. An editor lays out only the chunks in view (a window of
// the line); the x of the window's start comes from here. Typing changes one chunk, which
// alone is measured again. Main thread only.
#pragma once
#include "corvel/editor/LineTextSource.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvel {

class afUnicode;
class afUnicodeContext;
struct afUnicodeStyleCell;
class StretchCache;

// The widths of the characters whose width in a run is their own, in each face a style can
// pick (its variant: bold, italic, underline), each character measured alone on first need:
// a run of them in one face is as wide as the sum of theirs. Those are the printable ASCII
// characters (0x20..0x7E), the letters, digits and signs of the Latin, Greek and Cyrillic
// blocks and a few common punctuation marks, and the ideographs, kana, Hangul syllables,
// fullwidth forms and CJK punctuation: none of them joins a neighbour into one cluster, is a
// blank, or needs shaping, and where a row may end among them the row scan knows (the
// ideographs and kana have breaks of their own, drawn from a fallback face as wide alone as
// in a run), and single emoji, each a surrogate pair whose width lies on its first unit and
// which a row never ends inside. A minified file with accented names, whose strings are
// Chinese or Japanese, or whose messages hold emoji, is not laid out whole when wrapped.
class CharWidths {
public:
    CharWidths();
    ~CharWidths();
    CharWidths(const CharWidths&) = delete;
    CharWidths& operator=(const CharWidths&) = delete;

    // The printable ASCII characters' widths in the face the style is drawn in (and that
    // face, when asked).
    const int* forStyle(uint16_t styleId, afUnicodeContext& context, uint32_t* face = nullptr);
    // The width every printable ASCII character has in the style's face, or 0 when they
    // differ (a face that is not monospaced).
    int uniformWidth(uint16_t styleId, afUnicodeContext& context);
    // Whether the style's face draws every ASCII digit as wide.
    bool digitsAlike(uint16_t styleId, afUnicodeContext& context);
    // Whether a unit's width in a run is its own (printable ASCII among them).
    static bool hasOwnWidth(wchar_t c);
    // Whether the character a surrogate pair makes has a width of its own.
    static bool hasOwnWidth(wchar_t high, wchar_t low);
    // The width of a unit that is not printable ASCII in the style's face (`face`, as
    // forStyle gave it), or -1 when its width is not its own.
    int otherWidth(wchar_t c, uint32_t face, uint16_t styleId, afUnicodeContext& context);
    // The width of the character a surrogate pair makes, likewise, in the face of the pair's
    // first unit: it is taken there, and the second unit adds none.
    int pairWidth(wchar_t high, wchar_t low, uint32_t face, uint16_t styleId, afUnicodeContext& context);
    // The face a style is drawn in: what a character's width follows from.
    static uint32_t faceOf(uint16_t styleId, afUnicodeContext& context);
    // Fonts or styles changed.
    void clear();

private:
    static constexpr unsigned VARIANTS = 16;
    // A slot's width before it is measured, and where it was found not to be a sum.
    static constexpr int UNMEASURED = -1;
    static constexpr int NOT_OWN = -2;
    int measureAlone(const wchar_t* units, size_t count, uint16_t styleId, afUnicodeContext& context);
    int slotWidth(int slot, const wchar_t* units, size_t count, uint32_t face, uint16_t styleId,
                  afUnicodeContext& context);
    std::vector<int> m_widths[VARIANTS];
    std::vector<int> m_others[VARIANTS]; // by slot: UNMEASURED, NOT_OWN or the width
    int m_uniform[VARIANTS];             // -1: not yet known
    int m_digitsAlike[VARIANTS];         // -1: not yet known, else 0 or 1
    std::unique_ptr<afUnicode> m_scratch;
};

// What measuring needs: the context lines are laid out in, a layout to measure in, and the
// widths of the characters whose widths are their own (null: measure by layout).
struct LongLineMeasure {
    afUnicodeContext& context;
    afUnicode& scratch;
    CharWidths* widths;
    // Stretches around characters whose widths are not their own, laid out lately (may be null).
    StretchCache* stretches = nullptr;
};

class LongLineIndex {
public:
    // A chunk's width depends on where it starts only through its tabs: it is measured for
    // the start's place between two tab stops (phase) and again when that changes. A chunk
    // whose widths are sums of its characters' needs no measuring again: after its first
    // tab it goes on from a tab stop whatever the phase, so its end lies `tail` past the
    // stop that follows its start's x plus `lead`.
    struct Chunk {
        int32_t length = 0;
        int32_t width = 0;
        int32_t phase = 0;
        int32_t lead = 0;
        int32_t tail = 0;
        // The faces it was measured in: the one at its start and where another starts, as a
        // number.
        uint64_t faces = 0;
        bool hasTab = false;
        bool summed = false;
        bool ascii = false; // summed, and of printable ASCII and tabs only
        bool measured = false;
        // hasTab holds for the chunk's text as it stands: read when it was measured, or
        // looked at alone where laying it out was left for later.
        bool tabsKnown = false;
    };

    // Cuts the line (of length units) into chunks of about chunkSize units, at places where
    // no character cluster is cut.
    LongLineIndex(LineTextSource& source, int32_t line, int32_t length, int32_t chunkSize);
    ~LongLineIndex();
    LongLineIndex(const LongLineIndex&) = delete;
    LongLineIndex& operator=(const LongLineIndex&) = delete;

    int32_t length() const { return m_length; }
    int32_t chunkCount() const { return static_cast<int32_t>(m_chunks.size()); }
    const Chunk& chunk(int32_t k) const { return m_chunks[k]; }
    // The line's indent (columns) and its blanks at the start, as the whole line has them.
    int32_t indent() const { return m_indent; }
    int32_t leadingBlanks() const { return m_leadingBlanks; }
    // Where the blanks at the line's end start (its length without them), read from the
    // line as far back as they go.
    int32_t trailingBlanksStart();

    // Line offset where chunk k starts (k = chunkCount(): the line's length).
    int32_t startOf(int32_t k);
    // x where chunk k starts (k = chunkCount(): the line's width), measuring what it must.
    int32_t xOf(int32_t k, LongLineMeasure& measure);
    int32_t width(LongLineMeasure& measure) { return xOf(chunkCount(), measure); }
    // The line's width once every chunk's x has been added up (the line's end looked at, or
    // measureSome done); until then a guess a little short of it: the x reached so far and the
    // rest at the mean width a unit has in a few chunks laid out along the line. Opening a line
    // of 10 MB of Arabic prose measured every chunk for the view's scroll range, 4-6 s.
    int32_t widthSoFar(LongLineMeasure& measure);
    bool measuredThrough() const { return m_measuredThrough; }
    // Adds up the x of the chunks after those added up, over about `units` units.
    void measureSome(int32_t units, LongLineMeasure& measure);
    // The chunk holding the column (the last one for the line's end).
    int32_t chunkAtColumn(int32_t column);
    // The chunk under x (the first for x < 0, the last past the end).
    int32_t chunkAtX(int32_t x, LongLineMeasure& measure);

    // The line changed: units inserted at a column, or removed from it. The chunks that
    // hold the change are measured again when next needed.
    void inserted(int32_t column, int32_t count);
    void removed(int32_t column, int32_t count);
    // The line's styles changed and its text did not (a parse came, a grammar went): the
    // chunks measured in other faces than those the runs give now are measured again when
    // next needed, and the rows from the first of them wrapped again as after an edit
    // there. False when every chunk measured stands.
    bool restyled(const std::vector<StyleRun>& runs, afUnicodeContext& context);
    // Off, restyled compares every chunk of the line with the runs, as far as its end: the
    // path its shortcut past the last run is checked against.
    void setTailShortcut(bool on) { m_tailShortcut = on; }
    // Off, every row is found by reading its units and adding up their x: the path that
    // counting a row's units where they are all as wide is checked against.
    void setRowShortcut(bool on) { m_rowShortcut = on; }
    // Whether the counts of the chunks that hold a tab, of those whose widths are not sums, of
    // those not measured and of those whose tabs are not known are those of a walk over every
    // chunk, and the first of the last lies where wrapping looks for it from: the check of what
    // wrapping reads instead of walking them.
    bool chunkCountsHold() const;
    // Whether a chunk measured has widths that are not sums of its characters'.
    bool hasUnsummed() const { return m_unsummedChunks > 0; }
    // The source's count of style changes the chunks' faces were last compared with.
    uint32_t styleChanges() const { return m_styleChanges; }
    void setStyleChanges(uint32_t changes) { m_styleChanges = changes; }
    // Whether the line was edited since this was last asked.
    bool takeEdited() {
        const bool edited = m_edited;
        m_edited = false;
        return edited;
    }

    // The line wrapped into rows of the given room (the first row's, the other rows'): where
    // each row starts, found from the characters' widths without laying the line out. After
    // an edit the rows are wrapped again from the row before the edit, as far as they come
    // back to where they started but no more than rowsAhead rows past that row: the rows
    // after keep their old starts, moved with the text, and are provisional until settled
    // (a keystroke in the middle of a long line may move every row after it). A unit whose
    // width is not its own is measured in the stretch laid out around it; where none is
    // found, false: the line is laid out whole. New rooms (the first wrap, a
    // change of width) wrap no row at once: every row is estimated from the chunks' widths
    // and provisional, and is wrapped when someone needs it exact (a paint, the caret's row)
    // or when settled.
    bool wrap(int32_t firstRoom, int32_t room, int32_t rowsAhead, LongLineMeasure& measure);
    // The row count, provisional while rows are.
    int32_t rowCount() const { return static_cast<int32_t>(m_rowStarts.size()); }
    // Rows before this one start and end where wrapping the whole line puts them; the rows
    // from it on are provisional (rowCount() when none is).
    int32_t exactRows() const;
    bool settled() const { return m_pendingAt < 0; }
    // A width met in wrapping was neither a sum nor found in a stretch, or a row cut a
    // right-to-left word: the line is laid out whole until an edit where it stands or another
    // width (for a row's cut, or other faces before it).
    bool unsummable() const { return m_unsummableAt >= 0; }
    // Wraps on until the row is exact (INT32_MAX: every row), until the row holding the
    // column is, or over about `units` more units; false where a width is not a sum.
    bool settleRow(int32_t row, LongLineMeasure& measure);
    bool settleColumn(int32_t column, LongLineMeasure& measure);
    bool settleSome(int32_t units, LongLineMeasure& measure);
    // The rows found do not match a layout's, or a width met in settling them is not a sum:
    // the line is laid out whole from now on, or until an edit where that width stands.
    void giveUpWrapping() {
        if (m_unsummableAt < 0) {
            m_unsummableAt = 0;
            m_unsummableCut = false;
        }
        clearRows();
    }
    // Where a row starts (row = rowCount(): the line's length).
    int32_t rowStart(int32_t row) const {
        if (row >= rowCount())
            return m_length;
        row = std::max(0, row);
        return m_rowStarts[row] + (m_shifted ? shiftAt(row) : 0);
    }
    // The row holding the column (a row's start belongs to it).
    int32_t rowAtColumn(int32_t column) const;
    // The x of a column in the line not wrapped (tab stops count from there).
    int32_t xAtColumn(int32_t column, LongLineMeasure& measure);
    // Whether any chunk holds a tab, looking at the chunks whose text changed since it was
    // last asked; those found sums are measured on the way. Wrapping needs the x of a row's
    // start only for its tabs' stops (the chunks before it measured, not those after): a
    // line without tabs lays its rows out wherever they start, and the x of their start is
    // asked for only where someone wants a place in the line as if not wrapped.
    bool holdsTab(LongLineMeasure& measure);

    // The line's source; the line index changes as lines above come and go.
    void setLine(int32_t line) { m_line = line; }
    int32_t line() const { return m_line; }

private:
    // Wraps again from a row whose start is exact, as far as the rows meet the old ones past
    // the changes (not the guessed ones) or the line's end, or stops once past both stopRow
    // and the column stopAt; false where a width is not a sum.
    bool wrapFrom(int32_t row, int32_t stopRow, int32_t stopAt, LongLineMeasure& measure);
    // The last exact row when an edit at the column lies among the provisional rows, whose
    // ends tell nothing of where it ends (else INT32_MAX).
    int32_t lastExactBefore(int32_t column) const;
    // The rows after the first, as far as the line's end, guessed from where the chunks' x
    // reach each row's room, as if every row were filled to its last pixel: strictly
    // increasing, within the line, and never taken for exact ones. `xs`: the chunks' x.
    void estimateRows(const std::vector<int32_t>& xs);
    // The chunks' x as the rows are guessed from: the widths of the chunks measured, and for
    // the others their units at unitGuess (the chunks whose widths are sums are measured on the
    // way).
    std::vector<int32_t> guessedXs(LongLineMeasure& measure);
    // The mean width of a unit in a few chunks laid out along the line, in 1/256 px: what the
    // units of the chunks not measured are guessed to take.
    int64_t unitGuess(LongLineMeasure& measure);
    // A chunk joins the counts (by 1) or leaves them (by -1): each change of a chunk's flags,
    // and each chunk made or dropped, passes through here.
    void countChunk(const Chunk& chunk, int32_t by) {
        m_tabChunks += chunk.hasTab ? by : 0;
        m_tabsUnknownChunks += chunk.tabsKnown ? 0 : by;
        m_unsummedChunks += chunk.summed ? 0 : by;
        m_unmeasuredChunks += chunk.measured ? 0 : by;
    }
    // A chunk's text or faces changed: it is measured again when next asked, and where its
    // text did, its tabs looked at again.
    void unmeasure(Chunk& chunk, bool textChanged) {
        countChunk(chunk, -1);
        chunk.measured = false;
        chunk.tabsKnown = chunk.tabsKnown && !textChanged;
        countChunk(chunk, 1);
    }
    // The indent and the leading blanks, read from the line's start as far as they go.
    void readIndent();
    // readTo: where the chunks measured next end (read ahead that far). Without layOut, a
    // chunk whose widths are not sums is left unmeasured, its tabs known.
    void measure(int32_t k, int32_t phase, int32_t readTo, LongLineMeasure& measure, bool layOut = true);
    // Chunk k was measured: what is known of the chunks past the last run holds on only if
    // it is in their face.
    void tailMeasured(int32_t k);
    bool measureFast(const wchar_t* chars, const afUnicodeStyleCell* cells, size_t count, LongLineMeasure& measure,
                     Chunk& chunk) const;
    // The line's units [start, start + count) and their styles, from a block read ahead of
    // them (as far as `readTo`, within bounds): measuring every chunk of a line one read
    // each cost more than the measuring. Valid until the next read; fewer at the line's end.
    size_t readAhead(int32_t start, int32_t count, int32_t readTo, const wchar_t*& chars,
                     const afUnicodeStyleCell*& cells);
    void forgetReadAhead() { m_aheadStart = -1; }
    void splitLong(int32_t k);
    // The widths of chunk k's units, starting at `phase` past a tab stop, as the whole line
    // has them where the chunk's ends lie in stretches laid out around characters whose
    // widths are not their own; the chunk's width.
    int32_t unitWidths(int32_t k, int32_t phase, LongLineMeasure& measure, std::vector<int>& widths);
    int32_t unitWidthsOf(int32_t k, int32_t phase, LongLineMeasure& measure, std::vector<int>& widths);
    // The same without laying the chunk out: its units' own widths, its tabs' from where they
    // stand, and for the other units the widths of the stretches laid out around them. False
    // where a stretch is not found.
    bool widthsAroundStretches(int32_t k, int32_t phase, LongLineMeasure& measure, std::vector<int>& widths,
                               int32_t& width);
    // The place of a width that is not a sum follows an edit, or is forgotten when the edit
    // is there.
    void unsummableMoved(int32_t column, int32_t inserted, int32_t removed);
    // Chunks of about the chunk size over the line's units [start, end).
    void cut(int32_t start, int32_t end, std::vector<Chunk>& out);
    void changedFrom(int32_t k);
    // The x found at chunk `at` is `moved` from the one kept there: true, with every x known,
    // where the kept ones after it stand (met again) or all move with it (the line holds no
    // tab).
    bool takeOldXs(int32_t at, int32_t moved);
    // The first row starting past the column, or at it or past it (rowCount(): none).
    int32_t firstRowAfter(int32_t column) const;
    int32_t firstRowFrom(int32_t column) const;
    // Rows from the row on move by `by` units.
    void shiftRows(int32_t row, int32_t by);
    // What the row's start has moved by since it was stored.
    int32_t shiftAt(int32_t row) const {
        int32_t by = 0;
        for (int32_t i = row + 1; i > 0; i -= i & -i)
            by += m_shifts[i];
        return by;
    }
    // Every row's start as it stands, before the rows are changed in place.
    void applyShift();
    // No rows, so none provisional or guessed.
    void clearRows() {
        m_rowStarts.clear();
        m_shifts.clear();
        m_shifted = false;
        m_pendingAt = -1;
        m_estimatedAt = -1;
    }
    // Where a chunk may start near `at`: a place that cuts no cluster or surrogate pair.
    int32_t boundaryNear(int32_t at, int32_t limit);
    // Whether the unit before the column is a joiner.
    bool joinerBefore(int32_t column);
    // Chunk k + 1 becomes part of chunk k, measured again.
    void joinNext(int32_t k);

    LineTextSource& m_source;
    int32_t m_line;
    int32_t m_length;
    int32_t m_chunkSize;
    int32_t m_indent = 0;
    int32_t m_leadingBlanks = 0;
    std::vector<Chunk> m_chunks;
    // How many chunks hold a tab, and how many have widths that are not sums, as their flags
    // stand (a chunk never measured is not a sum; every chunk is measured before the counts
    // are read): every slice of wrapping asks both, and walking the 39,000 chunks of a 10 MB
    // line cost more than the slice's rows.
    int32_t m_tabChunks = 0;
    int32_t m_unsummedChunks = 0;
    int32_t m_unmeasuredChunks = 0;
    // How many chunks' tabs are not known, and the first chunk that may be one of them.
    int32_t m_tabsUnknownChunks = 0;
    int32_t m_tabsUnknownFrom = 0;
    std::vector<int32_t> m_starts; // m_starts[k]: offset of chunk k; valid below m_startsValid
    std::vector<int32_t> m_xs;     // m_xs[k]: x of chunk k; valid below m_xsValid
    int32_t m_startsValid = 1;
    int32_t m_xsValid = 1;
    // Past m_xsValid, from m_oldXsFrom on (0: none), the x the chunks had before the one
    // chunk m_oldXsChunk changed, every other chunk as it is now.
    int32_t m_oldXsFrom = 0;
    int32_t m_oldXsChunk = -1;
    std::unique_ptr<afUnicode> m_ahead; // read ahead; its units start at m_aheadStart (-1: none)
    std::unique_ptr<afUnicode> m_stretchLayout;
    int32_t m_aheadStart = -1;
    // Rows of the wrapped line: their starts, for these rooms, as stored; since then each has
    // moved by the sum of the moves of the rows up to it, kept as a tree of partial sums
    // (m_shifts[i] for rows i - (i & -i) .. i - 1): edits made one after another along the
    // line, in either direction (a replace of every match, its undo), move the rows after
    // each without walking them all.
    std::vector<int32_t> m_rowStarts;
    std::vector<int32_t> m_shifts;
    std::vector<int> m_unitWidths;
    // The widths unitWidths found lately, for as many chunks as a view shows: of the chunk
    // (-1: none) at the phase, measured in those faces. Forgotten when their chunk changes;
    // each gives way to a new one in turn.
    struct KeptWidths {
        int32_t chunk = -1;
        int32_t phase = 0;
        uint64_t faces = 0;
        int32_t width = 0;
        std::vector<int> widths;
    };
    std::array<KeptWidths, 64> m_keptWidths;
    size_t m_nextKept = 0;
    int32_t m_keptChunks = 0; // the chunk count when the chunks last changed
    std::wstring m_stretchText;
    bool m_shifted = false;
    int32_t m_firstRoom = -1;
    int32_t m_room = -1;
    // Where a width that is not a sum stands, or a row cut a right-to-left word (-1: none):
    // the line is laid out whole until an edit there.
    int32_t m_unsummableAt = -1;
    // It is where a row cut a right-to-left word: where rows end follows from the widths
    // before it, which other faces change.
    bool m_unsummableCut = false;
    int32_t m_dirtyRow = -1; // rows from here wrap again; -1: none
    // Where the changes since the line was last wrapped to its end end, and where wrapping
    // stopped short: rows made again meet the old ones only past this.
    int32_t m_dirtyEnd = 0;
    // Where the edits and restylings end that rows made since have not met past (0: none):
    // past it, a row made again may meet an exact old row before the place wrapping stopped
    // short, the rows after it staying as exact as they were. A key in the middle of wrapped
    // prose wrapped every row to the view's bottom again, as the rows wrapped for the key
    // before had stopped there.
    int32_t m_changesEnd = 0;
    // The start of the first provisional row (-1: none); rows before it are exact. Kept as
    // a column, which edits move, rather than as a row, which they renumber.
    int32_t m_pendingAt = -1;
    // The start of the first row whose end is a guess (-1: none), at or after m_pendingAt.
    // Rows before it ended where a wrap put them, for the text as it was then: a row made again
    // may meet one of those and go on as they do, never one of the guessed rows after it.
    int32_t m_estimatedAt = -1;
    // The x the rows wrapped so far took of the room they had (a row ends a word early, and
    // its blanks hang past the room): guessed rows are as full.
    int64_t m_roomUsed = 0;
    int64_t m_roomOffered = 0;
    // What wrapping reads the line into, kept from one keystroke to the next: a block as
    // large as these is given back to the system when freed, which costs more than the
    // wrapping does.
    std::vector<int32_t> m_scanXs;
    std::wstring m_scanUnits;
    std::wstring m_scanPiece;
    std::vector<StyleRun> m_scanRuns;
    std::vector<int32_t> m_madeRows;
    std::wstring m_rowUnits;          // the units read about the ends of rows counted
    std::vector<StyleRun> m_faceRuns; // what restyled compares the chunks with
    // Every chunk measured that starts at or after m_tailFrom was measured in m_tailFaces
    // alone (INT32_MAX: nothing is known). A parse of a long line changes its first units
    // only and leaves the rest in the face it had: the chunks there need no comparing.
    int32_t m_tailFrom = INT32_MAX;
    uint64_t m_tailFaces = 0;
    bool m_tailShortcut = true;
    bool m_rowShortcut = true;
    bool m_edited = false;
    bool m_measuredThrough = false; // every chunk's x added up once
    int64_t m_unitGuess = -1;       // unitGuess, once found
    uint32_t m_styleChanges = 0;
};

} // namespace corvel

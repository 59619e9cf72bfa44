// What a document keeps per line beside its text: the dirty flags, the grammar parser's
// stored result (the parser block) and the line's markers.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

struct LineMarker {
    int32_t kind = 0;
    int32_t value = 0;
    std::wstring text;
};

// Flag bits of a line header. A header of zeros is a line never parsed nor edited since the
// load, as a load leaves every header: it writes none of them.
enum : uint16_t {
    LINE_PARSED = 0x1, // the stored result is current: set by the parser when it stores one, cleared by an edit
    LINE_EDITED = 0x2, // set on every line an edit touches; a load clears it
};

// The start of a parser block as the document reads it; offsets count bytes from the
// start of the block. Runs are ScopeRun records in increasing column order; the saved
// end state is a sequence of 16-bit units.
struct ParserBlockHeader {
    uint32_t capacity;       // bytes
    uint32_t runsOffset;     // first run
    uint32_t endStateOffset; // just past the last run
    uint32_t endStateSize;   // bytes
};

struct ScopeRun {
    uint16_t column;
    uint16_t scope;
};

// Columns [first, end) of a line (end INT32_MAX: on to its end); none when first >= end.
struct ColumnSpan {
    int32_t first = 0;
    int32_t end = INT32_MAX;

    bool empty() const { return first >= end; }
    // Grows to take in the other span.
    void add(const ColumnSpan& other) {
        if (other.empty())
            return;
        if (empty()) {
            *this = other;
            return;
        }
        first = first < other.first ? first : other.first;
        end = end > other.end ? end : other.end;
    }
    static ColumnSpan none() { return ColumnSpan{0, 0}; }
};

// The columns to which one list of runs gives another scope than the other, from the first
// such column to the last (end INT32_MAX when they differ up to the line's end). A column
// before a list's first run, or any column of an empty list, is in scope 0: a line without
// runs is drawn in the root's style.
ColumnSpan changedColumns(const ScopeRun* before, size_t beforeCount, const ScopeRun* after, size_t afterCount);

// Parser blocks are owned by their line and freed by the line index: both sides use these.
uint8_t* allocateParserBlock(size_t bytes);
void freeParserBlock(uint8_t* block);

// Moves the runs of a line's stored result with an edit inside the line: `count` units
// inserted (> 0) or removed (< 0) at `column`. Until the line is parsed again the text
// after the edit keeps its own colours rather than those of the text that stood there, and
// a wrapped long line shows no change in the rows the edit left alone, then or when the
// parse comes. A run at the edit's column stays: what is typed there takes its scope.
void moveParserRuns(uint8_t* block, int32_t column, int32_t count);

// A large file has a header per line: the markers are reached through a number beside the
// flags, not a pointer of their own, so that a header takes 16 bytes, not 24.
struct LineHeader {
    uint16_t flags = 0;
    uint16_t reserved = 0;
    // 0 until the line has had a marker; else the line index's marker set (LineIndex::getMarkers).
    uint32_t markerSet = 0;
    uint8_t* parserBlock = nullptr; // owned; null without a stored result

    // Frees the block and clears the flags, for the slot's next line; the line index frees
    // the markers.
    void clear();
    // To be parsed again: never parsed, or edited since.
    bool isDirty() const { return (flags & LINE_PARSED) == 0; }
    const ParserBlockHeader* blockHeader() const { return reinterpret_cast<const ParserBlockHeader*>(parserBlock); }
};

static_assert(sizeof(LineHeader) == 8 + sizeof(void*), "a line header is the flags, a number and a pointer");

} // namespace corvel

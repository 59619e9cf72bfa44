// Where a wrapped long line's rows end, found by counting rather than reading, where that is
// exact: among characters that are all printable ASCII without a tab, in a face whose printable
// ASCII characters are all as wide (a monospaced one), a unit's x is the row start's plus a
// multiple of that width, so the unit that overflows a row is known without reading the row.
// Only the units about the row's end are read: back to where a word or a blank starts, and on
// past the blanks that hang after it. The chunks' knowledge tells which stretches hold only
// such characters; elsewhere the caller scans the row unit by unit.
#pragma once
#include "ScanStyles.h"
#include "corvel/editor/LongLineIndex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class UniformRows {
public:
    // `runs`: the line's styles, as the source gives them; `units`: what the units read are
    // kept in. Every chunk of the index is measured.
    UniformRows(LongLineIndex& index, LineTextSource& source, LongLineMeasure& measure,
                const std::vector<StyleRun>& runs, std::wstring& units);

    // The row that starts at `start`, at x, with `room`: its end (the next row's start, or
    // the line's length for the last row) and that end's x, as scanning the row puts them.
    // False where the row cannot be counted: a unit it would skip is not known to be
    // printable ASCII without a tab, or is in a face whose characters differ in width, or a
    // unit it reads is a tab.
    bool rowEnd(int32_t start, int32_t x, int32_t room, int32_t& end, int32_t& endX);

private:
    struct Face {
        const int* widths = nullptr;
        int uniform = 0; // every printable ASCII character's width; 0: they differ
    };
    // The unit that overflows the row, counted; false where it cannot be.
    bool overflow(int32_t start, int64_t x, int64_t limit, int32_t& over, int64_t& overX);
    // Where the stretch of chunks known to hold only printable ASCII without a tab that holds
    // the column ends (the column itself when its chunk is not such a chunk).
    int32_t plainUntil(int32_t column);
    // The face the unit at the column is drawn in, and where its style run ends.
    const Face& faceAt(int32_t column, int32_t* runEnd = nullptr);
    // The unit at the column, read a block at a time.
    wchar_t unit(int32_t column);
    // The unit's width, or -1 for a tab or a unit that is not printable ASCII.
    int width(int32_t column);

    LongLineIndex& m_index;
    LineTextSource& m_source;
    LongLineMeasure& m_measure;
    const std::vector<StyleRun>& m_runs;
    std::wstring& m_units;
    int32_t m_length;
    int32_t m_unitsStart = 0; // the line's column of m_units[0]
    int32_t m_chunk = -1;     // the chunk looked at last (-1: none yet)
    // The stretch of chunks known plain looked up last, and the run the face is of.
    int32_t m_plainFrom = 0;
    int32_t m_plainTo = 0;
    int32_t m_runFrom = 0;
    int32_t m_runTo = 0;
    size_t m_run = 0;     // the style run looked at last
    uint16_t m_style = 0; // the style m_face is for (m_face.widths null: none yet)
    Face m_face;
    ScanStyles m_styles{m_measure};
    bool m_unreadable = false; // the source gave fewer units than the index knows of
};

} // namespace corvel

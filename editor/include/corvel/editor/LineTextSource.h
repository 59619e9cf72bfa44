// Where a line cache reads its lines: the text, styles and background of one line of
// the document a view shows. The source opens its own read bracket.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class afUnicode;

// A stretch of a line in one style: from its column to the next run's (the line's end for
// the last).
struct StyleRun {
    int32_t column;
    uint16_t styleId;
};

class LineTextSource {
public:
    virtual ~LineTextSource() = default;

    virtual int32_t getLineCount() = 0;
    virtual int32_t getTabWidth() = 0;
    // Gives the record the line's text (without its break), its length, one style cell
    // per character and the line background; the cache lays it out.
    virtual void readLine(int32_t line, afUnicode& record) = 0;
    // The line's length without its break. The plain way reads the line.
    virtual int32_t getLineLength(int32_t line);
    // As readLine for the units [start, start + count) of the line only (clamped to it):
    // a long line is read a stretch at a time. The plain way reads the whole line.
    virtual void readRange(int32_t line, int32_t start, int32_t count, afUnicode& record);
    // The units readRange gives, without their styles (what wrapping a long line reads, its
    // styles taken from readStyleRuns). The plain way reads the range.
    virtual void readText(int32_t line, int32_t start, int32_t count, std::wstring& text);
    // The styles readRange gives the line's units, as runs: the first at column 0, each
    // after it where the style changes. The plain way reads the line.
    virtual void readStyleRuns(int32_t line, std::vector<StyleRun>& runs);
    // A number that moves whenever the styles of lines change in a way the cache is told of
    // later (a parse stored before its report comes); the plain way never moves.
    virtual uint32_t getStyleChanges() { return 0; }
};

} // namespace corvel

/*
 * Derives lengths, substrings and style runs from readLine, which delivers a whole line into a
 * record. Each call here reads the full line again, however small the part asked for.
 */
#include "corvel/editor/LineTextSource.h"

#include "corvel/ui/afUnicode.h"

#include <algorithm>

namespace corvel {

int32_t LineTextSource::getLineLength(int32_t line) {
    afUnicode record;
    readLine(line, record);
    return static_cast<int32_t>(record.text().size());
}

void LineTextSource::readRange(int32_t line, int32_t start, int32_t count, afUnicode& record) {
    readLine(line, record);
    std::wstring& text = record.text();
    // The start is clamped first, so the subtraction below cannot wrap: with 10 units, start 8 and
    // count 5 give 2 units.
    const size_t from = std::min(text.size(), static_cast<size_t>(std::max(0, start)));
    const size_t length = std::min(text.size() - from, static_cast<size_t>(std::max(0, count)));
    text = text.substr(from, length);
    std::vector<afUnicodeStyleCell>& cells = record.cells();
    const size_t cellFrom = std::min(cells.size(), from);
    cells.erase(cells.begin(), cells.begin() + cellFrom);
    // Leaves one cell per unit, adding default cells where the line had fewer.
    cells.resize(length);
}

void LineTextSource::readText(int32_t line, int32_t start, int32_t count, std::wstring& text) {
    afUnicode record;
    readRange(line, start, count, record);
    text.swap(record.text());
}

void LineTextSource::readStyleRuns(int32_t line, std::vector<StyleRun>& runs) {
    afUnicode record;
    readLine(line, record);
    // There is at least one run, even for an empty line; styles 4, 4, 7 give runs at columns 0 and
    // 2.
    runs.assign(1, StyleRun{0, 0});
    const std::vector<afUnicodeStyleCell>& cells = record.cells();
    const size_t count = std::min(cells.size(), record.text().size());
    if (count > 0)
        runs[0].styleId = cells[0].styleId;
    for (size_t i = 1; i < count; ++i) {
        if (cells[i].styleId != runs.back().styleId)
            runs.push_back(StyleRun{static_cast<int32_t>(i), cells[i].styleId});
    }
}

} // namespace corvel

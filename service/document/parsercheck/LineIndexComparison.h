// A line index that took its text as a load does (headers left as the system gives them,
// the used list implied) beside one that took the same text as one insertion into an
// empty index and had its flags set by edits, the plain way. Both go through the same
// steps; every line's end, flags, markers and parser block must stay the same in both.
#pragma once
#include "corvel/document/LineIndex.h"

#include <cstdint>
#include <string>

namespace corvel {

class LineIndexPair {
public:
    // The text's breaks are LF alone.
    explicit LineIndexPair(const std::wstring& text);
    ~LineIndexPair();
    LineIndexPair(const LineIndexPair&) = delete;
    LineIndexPair& operator=(const LineIndexPair&) = delete;

    // One step, chosen and placed by the numbers: an insertion (now and then with line
    // breaks), a removal within a line or across lines, lines marked or unmarked as an edit
    // does, a line parsed, a marker added. Returns what was done, for a report.
    std::string step(uint32_t choice, uint32_t place, uint32_t size);
    // Empty when the two agree on every line; else the first difference.
    std::string difference() const;
    int32_t lineCount() const { return m_loaded.getLineCount(); }

private:
    void insert(int32_t offset, const std::wstring& units);
    void remove(int32_t offset, int32_t count);

    LineIndex m_loaded;
    LineIndex m_plain;
    std::wstring m_text;
    int32_t m_nextMarker = 1;
};

} // namespace corvel

// The line breaker's attributes of items broken before, by their text and analysis. A line
// with a unit outside the simple scripts (a word of Arabic or Hebrew, a joined emoji, a
// combining mark) goes through the itemizer and the breaker, and a window of wrapped JSON with
// such a word in each object is hundreds of short items, the same few over and over (quotes,
// keys, digits, punctuation), each a quarter of a microsecond to break under Wine: a key that
// moved the words of a view's rows broke them all again. The breaker's attributes depend on
// the text and the analysis alone, so an item found here is what it would give again.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel {

class BreakMemory {
public:
    // Longer items recur less and would fill the memory faster.
    static constexpr int MOST_UNITS = 32;
    // Past this many the memory starts again empty.
    static constexpr size_t MOST_ITEMS = 4096;

    // The attributes (SCRIPT_LOGATTR bytes, one a unit) of the item of count units at text,
    // broken under the analysis, copied to attrs; false when not kept.
    bool find(const SCRIPT_ANALYSIS& analysis, const wchar_t* text, int count, uint8_t* attrs);
    void keep(const SCRIPT_ANALYSIS& analysis, const wchar_t* text, int count, const uint8_t* attrs);
    size_t size() const { return m_items.size(); }

private:
    const std::wstring& keyFor(const SCRIPT_ANALYSIS& analysis, const wchar_t* text, int count);

    std::unordered_map<std::wstring, std::vector<uint8_t>> m_items;
    std::wstring m_key; // reused: a key is made at every item broken
};

} // namespace corvel

// What the platform gave for items of a line before, by the item's text and analysis. A line
// of JSON or code is a few short items over and over (quotes, keys, digits, punctuation), and
// the platform takes microseconds for each: a view of wrapped rows laid out again asked it a
// thousand times and more. What it gives depends on the analysis and the text alone (and on
// what the memory's holder keeps fixed, such as the font), so an item found here is what it
// would give again.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

namespace corvel {

template <class Value, int MostUnits, size_t MostItems = 4096> class ItemMemory {
public:
    // Longer items recur less and would fill the memory faster.
    static constexpr int MOST_UNITS = MostUnits;
    // Past this many the memory starts again empty.
    static constexpr size_t MOST_ITEMS = MostItems;

    // asked: the analysis the platform was asked with. Null when not kept.
    const Value* find(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count) {
        if (count <= 0 || count > MOST_UNITS)
            return nullptr;
        const auto found = m_items.find(keyFor(asked, text, count));
        return found == m_items.end() ? nullptr : &found->second;
    }
    void keep(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count, Value value) {
        if (count <= 0 || count > MOST_UNITS)
            return;
        if (m_items.size() >= MOST_ITEMS)
            m_items.clear();
        m_items[keyFor(asked, text, count)] = std::move(value);
    }
    size_t size() const { return m_items.size(); }

private:
    const std::wstring& keyFor(const SCRIPT_ANALYSIS& asked, const wchar_t* text, int count) {
        // The analysis's bits (script, direction, level, flags) lead the text.
        static_assert(sizeof(SCRIPT_ANALYSIS) % sizeof(wchar_t) == 0, "the analysis fills whole units");
        constexpr size_t units = sizeof(SCRIPT_ANALYSIS) / sizeof(wchar_t);
        m_key.resize(units + static_cast<size_t>(count));
        std::memcpy(&m_key[0], &asked, sizeof(SCRIPT_ANALYSIS));
        std::memcpy(&m_key[units], text, static_cast<size_t>(count) * sizeof(wchar_t));
        return m_key;
    }

    std::unordered_map<std::wstring, Value> m_items;
    std::wstring m_key; // reused: a key is made at every item laid out
};

} // namespace corvel

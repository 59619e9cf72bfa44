// Items and break attributes of a line in simple scripts (printable ASCII and tabs, Latin-1
// and Latin Extended-A letters, Greek, Cyrillic, CJK ideographs, kana, Hangul syllables,
// fullwidth forms, the commonest CJK punctuation, and emoji standing alone) made without the
// itemizer and the line breaker, exactly as those two give them: a long line of short items
// (minified JSON cuts into an item at every change between letters, digits and punctuation)
// cost a call of each per item, most of a layout's time. What the itemizer gives each
// character alone and what the breaker gives a few characters are asked once and reused; the
// rules that join them stand beside the code that applies them, and a differential test and
// a fuzzer hold the result to the two calls it replaces.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel {

class SimpleScriptItemizer {
public:
    // Asks the itemizer, under these settings, what each ASCII character is alone.
    SimpleScriptItemizer(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state);

    // Whether the itemizer is asked with the settings this was made for.
    bool madeFor(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state) const;
    // Whether every character of text is one this lays out (an emoji is a surrogate pair).
    static bool takes(const std::wstring& text);
    // Text with emoji is taken up to this length: an item longer than the breaker takes is
    // cut at a character stop, which may fall between a pair's halves.
    static constexpr size_t MOST_UNITS_WITH_PAIRS = 32768;
    // The itemizer's items of text (all of it taken), ending with the end mark.
    void itemize(const std::wstring& text, std::vector<SCRIPT_ITEM>* out);
    // The line breaker's attributes (SCRIPT_LOGATTR bytes) of the item of count units at chars.
    void breakItem(const wchar_t* chars, int count, uint8_t* attrs);

private:
    static constexpr int ASCII_SIZE = 128;
    static constexpr uint8_t UNKNOWN = 0xFF; // no SCRIPT_LOGATTR has every bit set
    static constexpr size_t MAX_WIDE_PAIRS = 1 << 16;
    // Where a character stands in its item, for the breaker: nothing before it, only blanks,
    // another character right before it, or one and then blanks.
    enum Place : uint8_t { FIRST, AFTER_BLANKS, ADJACENT, SPACED };

    static bool inSet(wchar_t c);
    static bool inSetPair(uint32_t codePoint);
    const SCRIPT_ANALYSIS& alone(uint32_t c);
    SCRIPT_ANALYSIS itemizeAlone(uint32_t c) const;
    // Of c's first unit, or with lowHalf of the second unit of a pair.
    uint8_t attributesAt(Place place, uint32_t before, uint32_t c, bool lowHalf = false);
    uint8_t probeBreak(Place place, uint32_t before, uint32_t c, bool lowHalf) const;

    SCRIPT_CONTROL m_control;
    SCRIPT_STATE m_state;
    // The itemizer's analysis of each character alone: ASCII asked at once, the rest as met.
    SCRIPT_ANALYSIS m_alone[ASCII_SIZE];
    std::unordered_map<uint32_t, SCRIPT_ANALYSIS> m_aloneWide;
    // The breaker's attributes of a character by its place and the character before it,
    // filled as they come up (UNKNOWN until then): ASCII pairs in tables, the rest by key.
    uint8_t m_first[ASCII_SIZE];
    uint8_t m_afterBlanks[ASCII_SIZE];
    uint8_t m_adjacent[ASCII_SIZE][ASCII_SIZE];
    uint8_t m_spaced[ASCII_SIZE][ASCII_SIZE];
    std::unordered_map<uint64_t, uint8_t> m_wide;
};

} // namespace corvel

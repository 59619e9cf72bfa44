// Items and break attributes of a line of printable ASCII and tabs made without the itemizer
// and the line breaker, exactly as those two give them: a long line of short items (minified
// JSON cuts into an item at every change between letters, digits and punctuation) cost a
// call of each per item, most of a layout's time. What the itemizer gives each character
// alone and what the breaker gives a few characters are asked once and reused; the rules
// that join them stand beside the code that applies them, and a differential test and a
// fuzzer hold the result to the two calls it replaces.
#pragma once
#include <windows.h>
#include <usp10.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvel {

class AsciiItemizer {
public:
    // Asks the itemizer, under these settings, what each character of the set is alone.
    AsciiItemizer(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state);

    // Whether the itemizer is asked with the settings this was made for.
    bool madeFor(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state) const;
    // Whether every unit of text is one this lays out: printable ASCII and tabs.
    static bool takes(const std::wstring& text);
    // The itemizer's items of text (all of it taken), ending with the end mark.
    void itemize(const std::wstring& text, std::vector<SCRIPT_ITEM>* out) const;
    // The line breaker's attributes (SCRIPT_LOGATTR bytes) of the item of count units at chars.
    void breakItem(const wchar_t* chars, int count, uint8_t* attrs);

private:
    static constexpr int SET_SIZE = 128;
    static constexpr uint8_t UNKNOWN = 0xFF; // no SCRIPT_LOGATTR has every bit set

    static bool inSet(wchar_t c) { return c == L'\t' || (c >= 0x20 && c < 0x7F); }
    uint8_t probeBreak(const std::wstring& chars, int at) const;
    uint8_t after(uint8_t (&table)[SET_SIZE][SET_SIZE], wchar_t before, wchar_t c, const wchar_t* gap);

    SCRIPT_CONTROL m_control;
    SCRIPT_STATE m_state;
    SCRIPT_ANALYSIS m_alone[SET_SIZE]; // the itemizer's analysis of each character alone
    // The breaker's attributes of a character, by what stands before it in its item: nothing
    // (first), only blanks (afterBlanks), another character (adjacent) or one and then blanks
    // (spaced). Filled as pairs come up; UNKNOWN until then.
    uint8_t m_first[SET_SIZE];
    uint8_t m_afterBlanks[SET_SIZE];
    uint8_t m_adjacent[SET_SIZE][SET_SIZE];
    uint8_t m_spaced[SET_SIZE][SET_SIZE];
};

} // namespace corvel

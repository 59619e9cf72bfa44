#include "AsciiItemizer.h"

#include <cstring>

namespace corvel {

AsciiItemizer::AsciiItemizer(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state)
    : m_control(control), m_state(state) {
    for (int c = 0; c < SET_SIZE; ++c) {
        m_alone[c] = SCRIPT_ANALYSIS{};
        if (!inSet(static_cast<wchar_t>(c)))
            continue;
        const wchar_t unit = static_cast<wchar_t>(c);
        SCRIPT_ITEM items[3]{};
        int count = 0;
        if (SUCCEEDED(ScriptItemize(&unit, 1, 2, &m_control, &m_state, items, &count)))
            m_alone[c] = items[0].a;
    }
    std::memset(m_first, UNKNOWN, sizeof(m_first));
    std::memset(m_afterBlanks, UNKNOWN, sizeof(m_afterBlanks));
    std::memset(m_adjacent, UNKNOWN, sizeof(m_adjacent));
    std::memset(m_spaced, UNKNOWN, sizeof(m_spaced));
}

bool AsciiItemizer::madeFor(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state) const {
    return std::memcmp(&control, &m_control, sizeof(control)) == 0 && std::memcmp(&state, &m_state, sizeof(state)) == 0;
}

bool AsciiItemizer::takes(const std::wstring& text) {
    for (wchar_t c : text) {
        if (!inSet(c))
            return false;
    }
    return true;
}

// The itemizer's rules for these characters, found by asking it and held to it by the tests:
// a blank takes the analysis of the nearest character before it that is not a blank (blanks
// at the line's start that of the first that is not, a line of blanks its own); an item
// starts where the script changes, at every tab, and at every unit of the tab's script (a
// tab, or a blank after one) unless its item started the line. Levels never change here.
void AsciiItemizer::itemize(const std::wstring& text, std::vector<SCRIPT_ITEM>* out) const {
    out->clear();
    const int length = static_cast<int>(text.size());
    const size_t firstSolid = text.find_first_not_of(L' ');
    wchar_t source = firstSolid == std::wstring::npos ? L' ' : text[firstSolid];
    const WORD tabScript = m_alone[L'\t'].eScript;
    int itemStart = 0;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c != L' ')
            source = c;
        const SCRIPT_ANALYSIS& analysis = m_alone[source];
        if (i > 0 && analysis.eScript == out->back().a.eScript && c != L'\t' &&
            !(itemStart > 0 && analysis.eScript == tabScript))
            continue;
        SCRIPT_ITEM item{};
        item.iCharPos = i;
        item.a = analysis;
        out->push_back(item);
        itemStart = i;
    }
    SCRIPT_ITEM end{};
    end.iCharPos = length;
    out->push_back(end);
}

// The breaker's rules between these characters look no further back than the last one that
// is not a blank and whether blanks stand between (a break after blanks unless an opening
// bracket or a quote before them holds it), and an item's first character never breaks:
// what it gives a character in one of four such places, asked once, is what it gives there
// in any item.
void AsciiItemizer::breakItem(const wchar_t* chars, int count, uint8_t* attrs) {
    int solid = -1; // the last unit before that is not a blank
    for (int k = 0; k < count; ++k) {
        const wchar_t c = chars[k];
        if (k == 0) {
            if (m_first[c] == UNKNOWN)
                m_first[c] = probeBreak(std::wstring(1, c), 0);
            attrs[k] = m_first[c];
        } else if (solid < 0) {
            if (m_afterBlanks[c] == UNKNOWN)
                m_afterBlanks[c] = probeBreak(std::wstring(L" ") + c, 1);
            attrs[k] = m_afterBlanks[c];
        } else if (solid == k - 1) {
            attrs[k] = after(m_adjacent, chars[solid], c, L"");
        } else {
            attrs[k] = after(m_spaced, chars[solid], c, L" ");
        }
        if (c != L' ')
            solid = k;
    }
}

uint8_t AsciiItemizer::after(uint8_t (&table)[SET_SIZE][SET_SIZE], wchar_t before, wchar_t c, const wchar_t* gap) {
    uint8_t& known = table[before][c];
    if (known == UNKNOWN) {
        const std::wstring chars = std::wstring(1, before) + gap + c;
        known = probeBreak(chars, static_cast<int>(chars.size()) - 1);
    }
    return known;
}

uint8_t AsciiItemizer::probeBreak(const std::wstring& chars, int at) const {
    const int length = static_cast<int>(chars.size());
    SCRIPT_ITEM items[8]{};
    int count = 0;
    SCRIPT_CONTROL control = m_control;
    SCRIPT_STATE state = m_state;
    ScriptItemize(chars.data(), length, 7, &control, &state, items, &count);
    SCRIPT_LOGATTR found[4]{};
    ScriptBreak(chars.data(), length, &items[0].a, found);
    uint8_t bits = 0;
    std::memcpy(&bits, &found[at], 1);
    return bits;
}

} // namespace corvel

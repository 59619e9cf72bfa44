#include "SimpleScriptItemizer.h"

#include <cstring>

namespace corvel {

SimpleScriptItemizer::SimpleScriptItemizer(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state)
    : m_control(control), m_state(state) {
    for (int c = 0; c < ASCII_SIZE; ++c)
        m_alone[c] = inSet(static_cast<wchar_t>(c)) ? itemizeAlone(static_cast<wchar_t>(c)) : SCRIPT_ANALYSIS{};
    std::memset(m_first, UNKNOWN, sizeof(m_first));
    std::memset(m_afterBlanks, UNKNOWN, sizeof(m_afterBlanks));
    std::memset(m_adjacent, UNKNOWN, sizeof(m_adjacent));
    std::memset(m_spaced, UNKNOWN, sizeof(m_spaced));
}

bool SimpleScriptItemizer::madeFor(const SCRIPT_CONTROL& control, const SCRIPT_STATE& state) const {
    return std::memcmp(&control, &m_control, sizeof(control)) == 0 && std::memcmp(&state, &m_state, sizeof(state)) == 0;
}

// The characters whose items and breaks the rules below were found to give exactly. Left
// out: controls, combining marks, blanks other than the space, letters of right-to-left
// scripts, and punctuation past ASCII but for the commonest CJK marks.
bool SimpleScriptItemizer::inSet(wchar_t c) {
    if (c < 0x80)
        return c == L'\t' || (c >= 0x20 && c < 0x7F);
    if (c < 0x3000) {
        return (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7) || (c >= 0x391 && c <= 0x3C9 && c != 0x3A2) ||
               (c >= 0x410 && c <= 0x44F);
    }
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || c == 0x3005 ||
           (c >= 0x3001 && c <= 0x3002) || (c >= 0x300C && c <= 0x300F) || (c >= 0xFF10 && c <= 0xFF19) ||
           (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) || c == 0xFF01 || c == 0xFF08 ||
           c == 0xFF09 || c == 0xFF0C || c == 0xFF1A || c == 0xFF1B || c == 0xFF1F;
}

bool SimpleScriptItemizer::takes(const std::wstring& text) {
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
void SimpleScriptItemizer::itemize(const std::wstring& text, std::vector<SCRIPT_ITEM>* out) {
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
        const SCRIPT_ANALYSIS& analysis = alone(source);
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
void SimpleScriptItemizer::breakItem(const wchar_t* chars, int count, uint8_t* attrs) {
    int solid = -1; // the last unit before that is not a blank
    for (int k = 0; k < count; ++k) {
        const wchar_t c = chars[k];
        if (k == 0)
            attrs[k] = attributesAt(FIRST, 0, c);
        else if (solid < 0)
            attrs[k] = attributesAt(AFTER_BLANKS, 0, c);
        else
            attrs[k] = attributesAt(solid == k - 1 ? ADJACENT : SPACED, chars[solid], c);
        if (c != L' ')
            solid = k;
    }
}

const SCRIPT_ANALYSIS& SimpleScriptItemizer::alone(wchar_t c) {
    if (c < ASCII_SIZE)
        return m_alone[c];
    auto found = m_aloneWide.find(c);
    if (found == m_aloneWide.end())
        found = m_aloneWide.emplace(c, itemizeAlone(c)).first;
    return found->second;
}

SCRIPT_ANALYSIS SimpleScriptItemizer::itemizeAlone(wchar_t c) const {
    SCRIPT_ITEM items[3]{};
    int count = 0;
    SCRIPT_CONTROL control = m_control;
    SCRIPT_STATE state = m_state;
    if (FAILED(ScriptItemize(&c, 1, 2, &control, &state, items, &count)))
        return SCRIPT_ANALYSIS{};
    return items[0].a;
}

uint8_t SimpleScriptItemizer::attributesAt(Place place, wchar_t before, wchar_t c) {
    uint8_t* known = nullptr;
    if (c < ASCII_SIZE && before < ASCII_SIZE) {
        switch (place) {
        case FIRST:
            known = &m_first[c];
            break;
        case AFTER_BLANKS:
            known = &m_afterBlanks[c];
            break;
        case ADJACENT:
            known = &m_adjacent[before][c];
            break;
        case SPACED:
            known = &m_spaced[before][c];
            break;
        }
    } else {
        // Pairs of ideographs alone are counted in hundreds of millions: what a long session
        // met is forgotten now and then rather than kept.
        if (m_wide.size() >= MAX_WIDE_PAIRS)
            m_wide.clear();
        const uint64_t key = (static_cast<uint64_t>(place) << 32) | (static_cast<uint64_t>(before) << 16) | c;
        known = &m_wide.emplace(key, UNKNOWN).first->second;
    }
    if (*known == UNKNOWN)
        *known = probeBreak(place, before, c);
    return *known;
}

// What the breaker gives c in the shortest item that puts it in its place.
uint8_t SimpleScriptItemizer::probeBreak(Place place, wchar_t before, wchar_t c) const {
    std::wstring chars;
    if (place == AFTER_BLANKS)
        chars = L" ";
    else if (place != FIRST)
        chars = std::wstring(1, before) + (place == SPACED ? L" " : L"");
    chars += c;
    const int length = static_cast<int>(chars.size());
    SCRIPT_ITEM items[8]{};
    int count = 0;
    SCRIPT_CONTROL control = m_control;
    SCRIPT_STATE state = m_state;
    ScriptItemize(chars.data(), length, 7, &control, &state, items, &count);
    SCRIPT_LOGATTR found[4]{};
    ScriptBreak(chars.data(), length, &items[0].a, found);
    uint8_t bits = 0;
    std::memcpy(&bits, &found[length - 1], 1);
    return bits;
}

} // namespace corvel

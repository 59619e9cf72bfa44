#include "SimpleScriptItemizer.h"

#include "Surrogates.h"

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

// The emoji blocks whose characters stand alone (pictographs, emoticons, transport, and
// supplemental symbols), less the skin tones, which join the emoji before them.
bool SimpleScriptItemizer::inSetPair(uint32_t c) {
    return (c >= 0x1F300 && c <= 0x1F64F && !(c >= 0x1F3FB && c <= 0x1F3FF)) || (c >= 0x1F680 && c <= 0x1F6FF) ||
           (c >= 0x1F900 && c <= 0x1F9FF);
}

bool SimpleScriptItemizer::takes(const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length;) {
        int units = 1;
        const uint32_t c = characterAt(text.data(), i, length, &units);
        if (units == 2 ? text.size() > MOST_UNITS_WITH_PAIRS || !inSetPair(c) : !inSet(static_cast<wchar_t>(c)))
            return false;
        i += units;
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
    int units = 1;
    uint32_t source = firstSolid == std::wstring::npos
                          ? L' '
                          : characterAt(text.data(), static_cast<int>(firstSolid), length, &units);
    const WORD tabScript = m_alone[L'\t'].eScript;
    int itemStart = 0;
    for (int i = 0; i < length; i += units) {
        const uint32_t c = characterAt(text.data(), i, length, &units);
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
    int solidEnd = -1;  // where the last character before that is not a blank ends
    uint32_t solid = 0; // that character
    int units = 1;
    for (int k = 0; k < count; k += units) {
        const uint32_t c = characterAt(chars, k, count, &units);
        Place place = FIRST;
        if (k > 0)
            place = solidEnd < 0 ? AFTER_BLANKS : solidEnd == k ? ADJACENT : SPACED;
        const uint32_t before = place == ADJACENT || place == SPACED ? solid : 0;
        attrs[k] = attributesAt(place, before, c);
        if (units == 2)
            attrs[k + 1] = attributesAt(place, before, c, true);
        if (c != L' ') {
            solid = c;
            solidEnd = k + units;
        }
    }
}

const SCRIPT_ANALYSIS& SimpleScriptItemizer::alone(uint32_t c) {
    if (c < ASCII_SIZE)
        return m_alone[c];
    auto found = m_aloneWide.find(c);
    if (found == m_aloneWide.end())
        found = m_aloneWide.emplace(c, itemizeAlone(c)).first;
    return found->second;
}

SCRIPT_ANALYSIS SimpleScriptItemizer::itemizeAlone(uint32_t c) const {
    SCRIPT_ITEM items[3]{};
    int count = 0;
    SCRIPT_CONTROL control = m_control;
    SCRIPT_STATE state = m_state;
    std::wstring units;
    appendCharacter(units, c);
    if (FAILED(ScriptItemize(units.data(), static_cast<int>(units.size()), 2, &control, &state, items, &count)))
        return SCRIPT_ANALYSIS{};
    return items[0].a;
}

uint8_t SimpleScriptItemizer::attributesAt(Place place, uint32_t before, uint32_t c, bool lowHalf) {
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
        const uint64_t key = (static_cast<uint64_t>(lowHalf) << 45) | (static_cast<uint64_t>(place) << 42) |
                             (static_cast<uint64_t>(before) << 21) | c;
        known = &m_wide.emplace(key, UNKNOWN).first->second;
    }
    if (*known == UNKNOWN)
        *known = probeBreak(place, before, c, lowHalf);
    return *known;
}

// What the breaker gives c in the shortest item that puts it in its place.
uint8_t SimpleScriptItemizer::probeBreak(Place place, uint32_t before, uint32_t c, bool lowHalf) const {
    std::wstring chars;
    if (place == AFTER_BLANKS)
        chars = L" ";
    else if (place != FIRST) {
        appendCharacter(chars, before);
        if (place == SPACED)
            chars += L' ';
    }
    appendCharacter(chars, c);
    const int length = static_cast<int>(chars.size());
    SCRIPT_ITEM items[8]{};
    int count = 0;
    SCRIPT_CONTROL control = m_control;
    SCRIPT_STATE state = m_state;
    ScriptItemize(chars.data(), length, 7, &control, &state, items, &count);
    SCRIPT_LOGATTR found[6]{};
    ScriptBreak(chars.data(), length, &items[0].a, found);
    // c ends the probe: its first unit is the last but one when it is a pair.
    const int at = length - 1 - (c >= 0x10000 && !lowHalf ? 1 : 0);
    uint8_t bits = 0;
    std::memcpy(&bits, &found[at], 1);
    return bits;
}

} // namespace corvel

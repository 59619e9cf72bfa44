// The units a class of a pattern stands for, as read by the readers that work out where a
// pattern's matches can start and what they hold. Units from 128 on are not followed: a
// class that may hold some says so (hasOther), whatever the engine's own idea of them.
#pragma once
#include "corvel/document/FirstUnits.h"

#include <string>

namespace corvel {

inline bool isAsciiWord(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

// What a unit beside a word says of the \b between them.
enum class Side { BOUNDARY, NO_BOUNDARY, ASK_ENGINE };
// Outside ASCII the engine's idea of a word unit is not followed here.
inline Side wordSide(wchar_t unit) {
    if (unit >= 0x80)
        return Side::ASK_ENGINE;
    return isAsciiWord(unit) ? Side::NO_BOUNDARY : Side::BOUNDARY;
}

// Every ASCII unit not in the set, and (maybe) the units from 128 on.
inline FirstUnits allUnitsBut(const FirstUnits& units) {
    return FirstUnits::ofWords(~units.asciiWord(0), ~units.asciiWord(1), true);
}

// The class of a shorthand escape (the unit after the backslash): \w \d \s, their
// negations, and the escapes of control units; false for any other.
inline bool readShorthand(wchar_t c, FirstUnits& units) {
    switch (c) {
    case L'w':
    case L'W':
        units.addRange(L'a', L'z');
        units.addRange(L'A', L'Z');
        units.addRange(L'0', L'9');
        units.add(L'_');
        break;
    case L'd':
    case L'D':
        units.addRange(L'0', L'9');
        break;
    case L's':
    case L'S':
        units.addRange(L'\t', L'\r');
        units.add(L' ');
        break;
    default: {
        // The escapes of control units.
        static const wchar_t names[] = L"tnrfv";
        static const wchar_t controls[] = L"\t\n\r\f\v";
        for (int k = 0; names[k]; ++k) {
            if (c == names[k]) {
                units.add(controls[k]);
                return true;
            }
        }
        return false;
    }
    }
    // Letters, digits and spaces of other scripts are in the class, and most units from 128
    // on are in the negated ones.
    units = c >= L'a' ? FirstUnits::ofWords(units.asciiWord(0), units.asciiWord(1), true) : allUnitsBut(units);
    return true;
}

// Whether an escaped unit names something of its own (a class, a reference, a code point)
// rather than standing for itself.
inline bool escapeNames(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c >= 0x80;
}

enum class Escape { ASSERTION, UNITS, UNREAD };

// What an escape outside a class (the unit after the backslash) stands for: an assertion
// (\b \B \A \z \Z \G), a class of units (a shorthand, or a punctuation unit standing for
// itself), or what is not read here (references, code points, other classes).
inline Escape readEscape(wchar_t c, FirstUnits& units) {
    if (c == L'b' || c == L'B' || c == L'A' || c == L'z' || c == L'Z' || c == L'G')
        return Escape::ASSERTION;
    if (readShorthand(c, units))
        return Escape::UNITS;
    if (escapeNames(c))
        return Escape::UNREAD;
    units.add(c);
    return Escape::UNITS;
}

// Reads a bracketed class from just after its [ and moves past its ]. False for what is not
// read here: nested classes, intersections, a ] first, ranges from escaped units.
inline bool readClass(const std::wstring& text, size_t& at, FirstUnits& units) {
    const bool negated = at < text.size() && text[at] == L'^';
    if (negated)
        ++at;
    FirstUnits listed;
    bool start = true;
    while (at < text.size()) {
        const wchar_t c = text[at++];
        if (c == L']') {
            if (start)
                return false; // a class that starts with "]" is not read
            units = negated ? allUnitsBut(listed) : listed;
            return true;
        }
        start = false;
        if (c == L'[' || (c == L'&' && at < text.size() && text[at] == L'&'))
            return false;
        if (c == L'\\') {
            if (at >= text.size())
                return false;
            const wchar_t e = text[at++];
            FirstUnits shorthand;
            if (readShorthand(e, shorthand)) {
                listed.addAll(shorthand);
                continue;
            }
            if (escapeNames(e) || (at < text.size() && text[at] == L'-'))
                return false;
            listed.add(e);
            continue;
        }
        if (at + 1 < text.size() && text[at] == L'-' && text[at + 1] != L']') {
            const wchar_t last = text[at + 1];
            if (last == L'\\' || last == L'[' || last < c)
                return false;
            at += 2;
            listed.addRange(c, last);
            continue;
        }
        listed.add(c);
    }
    return false;
}

} // namespace corvel

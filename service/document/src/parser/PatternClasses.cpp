/*
 * Turns the name of a character class into the set of units it may hold. Small helpers build the
 * ASCII part exactly, and the two lookups then widen or complement it, which in both cases marks
 * units from 128 on as possible. An unknown name returns false and leaves the caller's set as it
 * was.
 */
#include "PatternClasses.h"

namespace corvel {

namespace {

FirstUnits range(wchar_t first, wchar_t last) {
    FirstUnits out;
    out.addRange(first, last);
    return out;
}

FirstUnits words() {
    FirstUnits out = range(L'a', L'z');
    out.addRange(L'A', L'Z');
    out.addRange(L'0', L'9');
    out.add(L'_');
    return out;
}

FirstUnits hexDigits() {
    FirstUnits out = range(L'0', L'9');
    out.addRange(L'a', L'f');
    out.addRange(L'A', L'F');
    return out;
}

FirstUnits spaces() {
    // Tab to carriage return is 9 to 13, so line feed, vertical tab and form feed are covered too.
    FirstUnits out = range(L'\t', L'\r');
    out.add(L' ');
    return out;
}

// Letters, digits, spaces and punctuation of other scripts are in these classes too.
FirstUnits withOthers(const FirstUnits& units) {
    // The two words hold units 0 to 63 and 64 to 127 and are copied as they are; only the flag for
    // the rest is forced on.
    return FirstUnits::ofWords(units.asciiWord(0), units.asciiWord(1), true);
}

} // namespace

bool shorthandClass(wchar_t letter, FirstUnits& units) {
    switch (letter) {
    case L'w':
        units = withOthers(words());
        return true;
    case L'W':
        // Complements the bare ASCII set. A unit such as 0xE9 is thus possible in both \w and \W,
        // since neither can rule it out.
        units = complementOf(words());
        return true;
    case L'd':
        units = withOthers(range(L'0', L'9'));
        return true;
    case L'D':
        units = complementOf(range(L'0', L'9'));
        return true;
    case L's':
        units = withOthers(spaces());
        return true;
    case L'S':
        units = complementOf(spaces());
        return true;
    case L'h':
        units = withOthers(hexDigits());
        return true;
    case L'H':
        units = complementOf(hexDigits());
        return true;
    default:
        // PatternReader then tries the letter as a control escape or a back-reference.
        return false;
    }
}

bool posixClass(const std::wstring& name, FirstUnits& units) {
    const bool negated = !name.empty() && name[0] == L'^';
    // "^digit" is looked up as "digit"; a lone "^" leaves an empty name, which matches no class.
    const std::wstring bare = negated ? name.substr(1) : name;
    FirstUnits set;
    if (bare == L"alnum") {
        set = range(L'a', L'z');
        set.addRange(L'A', L'Z');
        set.addRange(L'0', L'9');
    } else if (bare == L"alpha") {
        set = range(L'a', L'z');
        set.addRange(L'A', L'Z');
    } else if (bare == L"blank") {
        set.add(L'\t');
        set.add(L' ');
    } else if (bare == L"cntrl") {
        set = range(0, 0x1F);
        set.add(0x7F);
    } else if (bare == L"digit") {
        set = range(L'0', L'9');
    } else if (bare == L"graph") {
        set = range(0x21, 0x7E);
    } else if (bare == L"lower") {
        set = range(L'a', L'z');
    } else if (bare == L"print") {
        set = range(0x20, 0x7E);
    } else if (bare == L"punct") {
        // The engine's punctuation is Unicode's: the symbols $ + < = > ^ ` | ~ are not in it.
        for (const wchar_t* c = L"!\"#%&'()*,-./:;?@[\\]_{}"; *c; ++c)
            set.add(*c);
    } else if (bare == L"space") {
        set = spaces();
    } else if (bare == L"upper") {
        set = range(L'A', L'Z');
    } else if (bare == L"xdigit") {
        set = hexDigits();
    } else if (bare == L"word") {
        set = words();
    } else if (bare == L"ascii") {
        set = range(0, 0x7F);
        // The one class whose edge at 128 is exact, so it skips the widening below: plain, it
        // holds nothing from 128 on; negated, nothing under it.
        units = negated ? FirstUnits::ofWords(0, 0, true) : set;
        return true;
    } else {
        return false;
    }
    units = negated ? complementOf(set) : withOthers(set);
    return true;
}

} // namespace corvel

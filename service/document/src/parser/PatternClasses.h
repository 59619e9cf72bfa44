// The code points of the engine's named classes (\w \d \s \h, their negations, and the
// POSIX brackets of a class), as the pattern reader takes them: exact below 128, and
// "may hold some" from 128 on, where the engine's Unicode tables are its own.
#pragma once
#include "corvel/document/FirstUnits.h"

#include <string>

namespace corvel {

// The class of a shorthand escape (the unit after the backslash); false for any other.
bool shorthandClass(wchar_t letter, FirstUnits& units);

// The class of a POSIX bracket's name ("alpha", "^digit"); false for an unknown name.
bool posixClass(const std::wstring& name, FirstUnits& units);

// Every code point not in the set.
inline FirstUnits complementOf(const FirstUnits& units) {
    return FirstUnits::ofWords(~units.asciiWord(0), ~units.asciiWord(1), true);
}

} // namespace corvel

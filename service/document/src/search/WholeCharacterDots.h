// The user's pattern read so that "." takes a surrogate pair as one character: the
// engine reads UTF-16 units, and a plain "." matched half of a character outside the
// Basic Multilingual Plane.
#pragma once
#include <string>

namespace corvel {

// The pattern with each "." outside a character class, a quotation and a look-behind taking
// one character: a whole pair, or a unit that is no half of one. A dot repeated without
// bound, or past a count of characters, runs on as plain dots that may only stop where no
// pair is cut. Group numbers are kept.
std::wstring withWholeCharacterDots(const std::wstring& pattern);

} // namespace corvel

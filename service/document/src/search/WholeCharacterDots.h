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

// The pattern without its empty quotations ("\Q\E") and the quantifier of each, which
// match the empty text however often they are repeated. The engine repeats an empty literal
// as many times as the quantifier allows, up to four billion at each place it tries, and no
// step of that loop moves over the text, so no bound on a search's steps ended it: "a\Q\E+"
// froze the find. Each is left as an empty group, and group numbers are kept.
std::wstring withoutEmptyQuotations(const std::wstring& pattern);

// The pattern with each class member the engine would take for syntax escaped: a ":" just
// before the class's "]" (which the engine reads as the end of a "[:name:]" and then runs
// out of pattern: "[a-z_:]+" was refused), and a "[" before "=" or "." (which it refuses as a
// collation it does not know). Every other reading of expressions takes them as members.
std::wstring withPlainClassMembers(const std::wstring& pattern);

} // namespace corvel

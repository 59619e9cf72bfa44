// Every UTF-16 unit's upper and lower case as the system maps it, unit by unit, each table
// built once. Plain and regular-expression find and the filters of the choosers fold case
// through the same tables, so all agree on which letters are alike.
#pragma once
#include <locale>

namespace corvel {

// 0x10000 units each; a unit without a case maps to itself.
const wchar_t* upperCaseTable();
const wchar_t* lowerCaseTable();

// The C library's case mapping under the only locale the program has knows ASCII letters
// alone, so an expression ignoring case found "e" in "E" but not "é" in "É". This facet maps
// through the tables above; a locale holding it is what the engine compiles with.
class UnitCaseType : public std::ctype<wchar_t> {
protected:
    wchar_t do_toupper(wchar_t c) const override;
    const wchar_t* do_toupper(wchar_t* low, const wchar_t* high) const override;
    wchar_t do_tolower(wchar_t c) const override;
    const wchar_t* do_tolower(wchar_t* low, const wchar_t* high) const override;
};

// The classic locale with UnitCaseType.
const std::locale& unitCaseLocale();

} // namespace corvel

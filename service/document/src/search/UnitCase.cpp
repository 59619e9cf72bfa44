/*
 * Maps the case of single UTF-16 units through two tables of 0x10000 entries, filled by the
 * Windows case functions and shared by the locale facet. Each table is built on the first call
 * that needs it and then kept, so the returned pointers stay valid.
 */
#include "corvel/document/UnitCase.h"

#include <windows.h>

#include <vector>

namespace corvel {

namespace {

// CharUpperBuffW and CharLowerBuffW map each unit on its own; a surrogate maps to itself.
template <DWORD(WINAPI* Map)(LPWSTR, DWORD)> std::vector<wchar_t> mappedUnits() {
    std::vector<wchar_t> units(0x10000);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<wchar_t>(i);
    // Starts from the identity and maps it in place, in 16 blocks of 0x1000 units.
    for (size_t i = 0; i < units.size(); i += 0x1000)
        Map(&units[i], 0x1000);
    return units;
}

} // namespace

const wchar_t* upperCaseTable() {
    static const std::vector<wchar_t> table = mappedUnits<CharUpperBuffW>();
    return table.data();
}

const wchar_t* lowerCaseTable() {
    static const std::vector<wchar_t> table = mappedUnits<CharLowerBuffW>();
    return table.data();
}

wchar_t UnitCaseType::do_toupper(wchar_t c) const {
    // The cast keeps the index within the table's 0x10000 entries.
    return upperCaseTable()[static_cast<unsigned short>(c)];
}

const wchar_t* UnitCaseType::do_toupper(wchar_t* low, const wchar_t* high) const {
    const wchar_t* table = upperCaseTable();
    for (; low < high; ++low)
        *low = table[static_cast<unsigned short>(*low)];
    // The ctype interface expects the end of the range back.
    return high;
}

wchar_t UnitCaseType::do_tolower(wchar_t c) const {
    return lowerCaseTable()[static_cast<unsigned short>(c)];
}

const wchar_t* UnitCaseType::do_tolower(wchar_t* low, const wchar_t* high) const {
    const wchar_t* table = lowerCaseTable();
    for (; low < high; ++low)
        *low = table[static_cast<unsigned short>(*low)];
    return high;
}

const std::locale& unitCaseLocale() {
    // The locale owns the facet from here on.
    static const std::locale locale(std::locale::classic(), new UnitCaseType);
    return locale;
}

} // namespace corvel

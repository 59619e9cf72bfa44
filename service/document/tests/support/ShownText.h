// Text as a failing test prints it: each unit outside printable ASCII written as \x{....},
// so a lone half of a surrogate pair shows which half it is.
#pragma once
#include <cstdio>
#include <string>

namespace documenttest {

inline std::string shown(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
            continue;
        }
        char code[16];
        std::snprintf(code, sizeof code, "\\x{%04X}", static_cast<unsigned>(c));
        out += code;
    }
    return out;
}

} // namespace documenttest

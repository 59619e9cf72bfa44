// Minified JSON as the long-line benchmarks type into and parse it.
#pragma once
#include <string>

namespace bench {

// At least `units` units of minified JSON, objects with numbers, strings, escapes and
// literals; with `lineLength` > 0 a line break follows the first comma after every
// lineLength units (the same text in short lines); with `tabs` a tab follows every
// object's comma; `accented`, the tag's letters are written as they are, not escaped.
inline std::wstring makeJson(size_t units, size_t lineLength = 0, bool tabs = false, bool accented = false) {
    const wchar_t* tag = accented ? L"\x00E9t\x00E9" : L"\\u00e9t\\u00e9";
    std::wstring text = L"[";
    text.reserve(units + 256);
    size_t lineStart = 0;
    for (unsigned n = 0; text.size() < units; ++n) {
        const std::wstring id = std::to_wstring(n);
        text += L"{\"id\":" + id + L",\"name\":\"item " + id + L"\",\"ok\":" + (n % 2 ? L"true" : L"false") +
                L",\"v\":[" + id + L".5,-" + id + L"e3,null],\"tag\":\"" + tag + L"\"},";
        if (tabs)
            text += L'\t';
        if (lineLength > 0 && text.size() - lineStart >= lineLength) {
            text += L'\n';
            lineStart = text.size();
        }
    }
    text += L"{}]";
    return text;
}

} // namespace bench

// The plain swap "Transpose" is held to, for the tests and the fuzzer: each caret's pair
// found in the whole of its line, from the last caret back.
#pragma once
#include "corvel/editor/TransposeCommand.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace edtest {

inline std::wstring swappedInWholeLines(std::wstring text, std::vector<int32_t> carets) {
    std::sort(carets.rbegin(), carets.rend());
    for (int32_t caret : carets) {
        const size_t lineStart = text.rfind(L'\n', caret == 0 ? std::wstring::npos : static_cast<size_t>(caret - 1));
        const size_t start = lineStart == std::wstring::npos || caret == 0 ? 0 : lineStart + 1;
        const size_t end = std::min(text.find(L'\n', start), text.size());
        const std::wstring line = text.substr(start, end - start);
        corvel::TransposeCommand::Pair pair;
        if (!corvel::TransposeCommand::findPair(line, caret - static_cast<int32_t>(start), pair))
            continue;
        const std::wstring swapped =
            line.substr(pair.middle, pair.end - pair.middle) + line.substr(pair.first, pair.middle - pair.first);
        text.replace(start + pair.first, swapped.size(), swapped);
    }
    return text;
}

} // namespace edtest

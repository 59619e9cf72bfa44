/*
 * Builds the name of a span between two characters, and a selector that ties that name to an
 * existing selector text. The text first loses its exclusions and outer blanks; what is left is
 * either grouped whole or split into alternatives, each joined with the span's name.
 */
#include "corvel/document/CharPairSpan.h"

#include "zem/base/Format.h"

#include <algorithm>

namespace corvel {

namespace {

std::wstring hex(wchar_t unit) {
    return zem::format(L"%x", static_cast<unsigned>(unit));
}

} // namespace

// The units are written in hex with no separator: "(" and ")" give the prefix followed by "2829",
// or by "block.2829" for a block.
std::wstring charPairSpanName(wchar_t opening, wchar_t closing, bool block) {
    std::wstring name = CHAR_PAIR_SPAN_PREFIX;
    if (block)
        name += L"block.";
    return name + hex(opening) + hex(closing);
}

namespace {

bool isOperator(wchar_t unit) {
    return unit == L'&' || unit == L'|' || unit == L',' || unit == L'-' || unit == L'(' || unit == L')';
}

// Where the operand that starts at `at` ends: after its balanced parentheses, or at the
// next operator of a path operand.
size_t operandEnd(const std::wstring& text, size_t at) {
    while (at < text.size() && text[at] <= L' ')
        ++at;
    if (at < text.size() && text[at] == L'(') {
        int depth = 0;
        for (; at < text.size(); ++at) {
            if (text[at] == L'(')
                ++depth;
            else if (text[at] == L')' && --depth == 0)
                return at + 1;
        }
        // An unclosed parenthesis makes the operand run to the end of the text.
        return at;
    }
    while (at < text.size() && !isOperator(text[at]))
        ++at;
    return at;
}

// The selector without its exclusions: every "-" and the operand it takes away.
std::wstring withoutExclusions(const std::wstring& text) {
    std::wstring kept;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == L'-') {
            // The operator that ends the operand is not consumed: "a - b, c" keeps "a , c", and in
            // "a - b - c" the second "-" starts the next exclusion.
            at = operandEnd(text, at + 1);
            continue;
        }
        kept += text[at++];
    }
    return kept;
}

std::wstring trimmed(const std::wstring& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= L' ')
        ++first;
    while (last > first && text[last - 1] <= L' ')
        --last;
    return text.substr(first, last - first);
}

} // namespace

std::wstring charPairClosingSelector(const std::wstring& selectorText, wchar_t opening, wchar_t closing, bool block) {
    const std::wstring pairName = charPairSpanName(opening, closing, block);
    const std::wstring kept = trimmed(withoutExclusions(selectorText));
    if (kept.empty())
        return pairName;
    // Splitting at commas could cut through a group, so such a selector is kept whole in
    // parentheses.
    if (kept.find_first_of(L"&()") != std::wstring::npos)
        return pairName + L" & (" + kept + L")";
    // Each alternative with the span's atom on either side of it.
    std::wstring selector;
    for (size_t at = 0; at <= kept.size();) {
        const size_t end = std::min(kept.find_first_of(L",|", at), kept.size());
        const std::wstring alternative = trimmed(kept.substr(at, end - at));
        // After the last alternative this passes kept.size(), which ends the loop.
        at = end + 1;
        if (alternative.empty())
            continue;
        if (!selector.empty())
            selector += L", ";
        // With P as the span's name, "a, b" becomes "P a, a P, P b, b P".
        selector += pairName + L" " + alternative + L", " + alternative + L" " + pairName;
    }
    // Text made only of separators, such as ",", leaves no alternative and gives the name alone.
    return selector.empty() ? pairName : selector;
}

} // namespace corvel

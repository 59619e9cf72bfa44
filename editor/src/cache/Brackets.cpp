#include "Brackets.h"

#include "Stretches.h"
#include "corvel/editor/LineTextSource.h"

#include <algorithm>
#include <vector>

#include <windows.h>

namespace corvel {
namespace brackets {

namespace {

enum Side { NEUTRAL, LEFT, RIGHT };

// The side a character's own direction puts it on, for the neutrals beside it: digits go
// with right-to-left text (the algorithm takes numbers for it there), marks with the
// character they belong to, and what is neither a letter nor a number with neither.
Side sideOf(wchar_t c) {
    if (c < 0x80) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
            return LEFT;
        return c >= L'0' && c <= L'9' ? RIGHT : NEUTRAL;
    }
    if (stretches::isRightToLeft(c))
        return RIGHT;
    if (stretches::isCombiningMark(c))
        return NEUTRAL;
    WORD type = 0;
    if (!GetStringTypeW(CT_CTYPE2, &c, 1, &type))
        return NEUTRAL;
    if (type == C2_LEFTTORIGHT)
        return LEFT;
    return type == C2_RIGHTTOLEFT || type == C2_EUROPENUMBER || type == C2_ARABICNUMBER ? RIGHT : NEUTRAL;
}

// Whether the first character with a side before the unit at `at`, and the first after it,
// are both right-to-left (the window's ends are left to right).
bool rightToLeftAround(const std::wstring& text, size_t at) {
    Side before = NEUTRAL;
    for (size_t i = at; i > 0 && before == NEUTRAL; --i)
        before = sideOf(text[i - 1]);
    if (before != RIGHT)
        return false;
    Side after = NEUTRAL;
    for (size_t i = at + 1; i < text.size() && after == NEUTRAL; ++i)
        after = sideOf(text[i]);
    return after == RIGHT;
}

struct Bracket {
    size_t at;
    int kind;
};

// Where the partner of a bracket the window leaves unpaired lies outside it, -1 where none is within
// reach: `depth` brackets of its kind, it among them, wait for one going the other way.
int32_t partnerOf(LineTextSource& source, int32_t line, int32_t length, int32_t edge, bool onwards, int kind, int depth,
                  std::wstring& text) {
    const int32_t from = onwards ? edge : std::max(0, edge - REACH);
    const int32_t to = onwards ? std::min(length, edge + REACH) : edge;
    source.readText(line, from, to - from, text);
    const int32_t count = static_cast<int32_t>(text.size());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = onwards ? k : count - 1 - k;
        const int found = kindOf(text[static_cast<size_t>(i)]);
        if (found == kind)
            ++depth;
        else if (found == -kind && --depth == 0)
            return from + i;
    }
    return -1;
}

} // namespace

int kindOf(wchar_t c) {
    static const wchar_t PAIRS[][2] = {
        {L'(', L')'},     {L'[', L']'},     {L'{', L'}'},     {0x2045, 0x2046}, {0x207D, 0x207E}, {0x208D, 0x208E},
        {0x2308, 0x2309}, {0x230A, 0x230B}, {0x2329, 0x232A}, {0x27E6, 0x27E7}, {0x27E8, 0x27E9}, {0x27EA, 0x27EB},
        {0x2983, 0x2984}, {0x2985, 0x2986}, {0x3008, 0x3009}, {0x300A, 0x300B}, {0x300C, 0x300D}, {0x300E, 0x300F},
        {0x3010, 0x3011}, {0x3014, 0x3015}, {0x3016, 0x3017}, {0x3018, 0x3019}, {0x301A, 0x301B}, {0xFE59, 0xFE5A},
        {0xFE5B, 0xFE5C}, {0xFE5D, 0xFE5E}, {0xFF08, 0xFF09}, {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5D}, {0xFF5F, 0xFF60},
        {0xFF62, 0xFF63}};
    if (c < 0x80 ? c != L'(' && c != L')' && c != L'[' && c != L']' && c != L'{' && c != L'}'
                 : c < 0x2045 || (c > 0x2986 && c < 0x3008) || (c > 0x301B && c < 0xFE59))
        return 0;
    for (size_t k = 0; k < sizeof(PAIRS) / sizeof(PAIRS[0]); ++k) {
        if (c == PAIRS[k][0])
            return static_cast<int>(k) + 1;
        if (c == PAIRS[k][1])
            return -static_cast<int>(k) - 1;
    }
    return 0;
}

void partners(LineTextSource& source, int32_t line, int32_t length, int32_t start, int32_t end, std::wstring& text,
              int32_t& from, int32_t& to) {
    from = start;
    to = end;
    source.readText(line, start, end - start, text);
    // Paired within the window as the algorithm pairs them: a closing bracket takes the
    // nearest opening one of its kind still open, and closes those opened after it.
    std::vector<Bracket> open;
    std::vector<Bracket> lone; // closing brackets with none to take
    for (size_t i = 0; i < text.size(); ++i) {
        const int kind = kindOf(text[i]);
        if (kind > 0) {
            open.push_back({i, kind});
        } else if (kind < 0) {
            auto match = std::find_if(open.rbegin(), open.rend(), [&](const Bracket& o) { return o.kind == -kind; });
            if (match == open.rend())
                lone.push_back({i, -kind});
            else
                open.erase(std::prev(match.base()), open.end());
        }
    }
    if (open.empty() && lone.empty())
        return;
    std::wstring outside;
    for (size_t j = 0; j < lone.size(); ++j) {
        if (!rightToLeftAround(text, lone[j].at))
            continue;
        // The closing brackets of its kind before it, it too, wait for as many opening ones.
        const int depth = static_cast<int>(std::count_if(lone.begin(), lone.begin() + j + 1,
                                                         [&](const Bracket& l) { return l.kind == lone[j].kind; }));
        const int32_t partner = partnerOf(source, line, length, start, false, -lone[j].kind, depth, outside);
        if (partner >= 0)
            from = std::min(from, partner);
    }
    for (size_t j = 0; j < open.size(); ++j) {
        if (!rightToLeftAround(text, open[j].at))
            continue;
        const int depth = static_cast<int>(
            std::count_if(open.begin() + j, open.end(), [&](const Bracket& o) { return o.kind == open[j].kind; }));
        const int32_t partner = partnerOf(source, line, length, end, true, open[j].kind, depth, outside);
        if (partner >= 0)
            to = std::max(to, partner + 1);
    }
}

} // namespace brackets
} // namespace corvel

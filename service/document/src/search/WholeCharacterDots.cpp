#include "WholeCharacterDots.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace corvel {

namespace {

std::wstring surrogateClass(unsigned first, unsigned last) {
    std::wstring out = L"[";
    out += static_cast<wchar_t>(first);
    out += L'-';
    out += static_cast<wchar_t>(last);
    out += L']';
    return out;
}

// Not between the two units of a pair.
std::wstring notInsidePair() {
    return L"(?!(?<=" + surrogateClass(0xD800, 0xDBFF) + L")" + surrogateClass(0xDC00, 0xDFFF) + L")";
}

// One character: a unit, and the low half after a high one. The group is atomic, so that a
// pair is never given back as its high half alone (".{2}" took a pair as two characters),
// and the engine leaves it whole before it goes on, which keeps a repeat of it as cheap in
// stack as a repeat of a plain dot.
std::wstring oneCharacter() {
    return L"(?>.(?:(?<=" + surrogateClass(0xD800, 0xDBFF) + L")" + surrogateClass(0xDC00, 0xDFFF) + L")?)";
}

// A quantifier after a dot: its counts (most -1 without bound) and its suffix ("?" lazy or
// "+" possessive); length 0 for none, or for one read as the engine reads it as it stands.
struct Repeat {
    size_t length = 0;
    long least = 0;
    long most = -1;
    std::wstring suffix;
};

// A count of up to six digits from at, or -1.
long countAt(const std::wstring& pattern, size_t& at) {
    const size_t start = at;
    long count = 0;
    while (at < pattern.size() && at - start < 6 && pattern[at] >= L'0' && pattern[at] <= L'9')
        count = count * 10 + (pattern[at++] - L'0');
    return at == start ? -1 : count;
}

Repeat repeatAt(const std::wstring& pattern, size_t at) {
    Repeat repeat;
    const size_t size = pattern.size();
    size_t end = at;
    if (at < size && (pattern[at] == L'*' || pattern[at] == L'+')) {
        repeat.least = pattern[at] == L'*' ? 0 : 1;
        end = at + 1;
    } else if (at < size && pattern[at] == L'{') {
        end = at + 1;
        repeat.least = countAt(pattern, end);
        repeat.most = repeat.least;
        if (repeat.least < 0 || end >= size)
            return Repeat();
        if (pattern[end] == L',') {
            ++end;
            repeat.most = end < size && pattern[end] == L'}' ? -1 : countAt(pattern, end);
            if (repeat.most == -1 && (end >= size || pattern[end] != L'}'))
                return Repeat();
        }
        if (end >= size || pattern[end] != L'}' || (repeat.most >= 0 && repeat.most < repeat.least))
            return Repeat();
        ++end;
    } else {
        return Repeat();
    }
    if (end < size && (pattern[end] == L'?' || pattern[end] == L'+'))
        repeat.suffix = pattern.substr(end++, 1);
    repeat.length = end - at;
    return repeat;
}

// How many characters a repeat counts out one group each: a repeated group nests a call per
// character in the engine, and a long line would run past the stack a search may use. Past
// this, or without bound, the rest of a repeat runs as one loop of the engine over plain
// dots, which take pairs whole as long as the loop does not stop inside one (a pair then
// counts as two toward a most past this).
constexpr long COUNTED_CHARACTERS = 255;

// The dot and its repeat as they read in the rewritten pattern.
std::wstring repeatedDot(const Repeat& repeat, const std::wstring& character, const std::wstring& guard) {
    if (repeat.most >= 0 && repeat.most <= COUNTED_CHARACTERS) {
        std::wstring out = character + L"{" + std::to_wstring(repeat.least);
        if (repeat.most != repeat.least)
            out += L"," + std::to_wstring(repeat.most);
        return out + L"}" + repeat.suffix;
    }
    if (repeat.least > COUNTED_CHARACTERS) {
        std::wstring out = L".{" + std::to_wstring(repeat.least) + L",";
        if (repeat.most >= 0)
            out += std::to_wstring(repeat.most);
        return out + L"}" + repeat.suffix + guard;
    }
    std::wstring out;
    if (repeat.least > 0)
        out = character + L"{" + std::to_wstring(repeat.least) + L"}";
    out += repeat.most < 0 ? L".*" : L".{0," + std::to_wstring(repeat.most - repeat.least) + L"}";
    return out + repeat.suffix + guard;
}

// Where the engine's reading of a character class that opens at `open` ends (one past its
// "]"), or the pattern's size when it is left open. A "]" first (after a "^") is a member,
// and so is the first unit the engine then reads; "[:name:]" is a class of its own.
size_t classEnd(const std::wstring& pattern, size_t open) {
    const size_t size = pattern.size();
    size_t at = open + 1;
    if (at < size && pattern[at] == L'^')
        ++at;
    if (at < size && pattern[at] == L']')
        ++at;
    if (at < size && pattern[at] == L']')
        ++at;
    while (at < size) {
        const wchar_t c = pattern[at];
        if (c == L'\\') {
            at += 2;
            continue;
        }
        if (c == L']')
            return at + 1;
        if (c == L'[' && at + 1 < size && pattern[at + 1] == L':') {
            const size_t close = pattern.find(L":]", at + 2);
            const size_t stop = pattern.find_first_of(L"]\\[", at + 2);
            if (close != std::wstring::npos && (stop == std::wstring::npos || stop > close)) {
                at = close + 2;
                continue;
            }
        }
        ++at;
    }
    return size;
}

// One past the "\E" that ends a quotation whose text starts at `from`, read as the
// engine reads it (an escaped pair is skipped whole), or the pattern's size.
size_t quotationEnd(const std::wstring& pattern, size_t from) {
    size_t at = from;
    while (at < pattern.size()) {
        if (pattern[at] != L'\\') {
            ++at;
            continue;
        }
        if (at + 1 < pattern.size() && pattern[at + 1] == L'E')
            return at + 2;
        at += 2;
    }
    return pattern.size();
}

// Whether whitespace may stand between an atom and its quantifier: some inline flag group
// of the pattern, before `at`, turns on the extended reading ("(?x)", "(?ix:").
bool extendedBefore(const std::wstring& pattern, size_t at) {
    for (size_t open = pattern.find(L"(?"); open < at; open = pattern.find(L"(?", open + 2)) {
        for (size_t i = open + 2; i < at && pattern[i] != L')' && pattern[i] != L':' && pattern[i] != L'-'; ++i) {
            if (pattern[i] == L'x')
                return true;
            if (!((pattern[i] >= L'a' && pattern[i] <= L'z') || (pattern[i] >= L'A' && pattern[i] <= L'Z')))
                break;
        }
    }
    return false;
}

// One past the quantifier the engine reads at `at` (with its lazy or possessive suffix), or
// `at` when none stands there.
size_t quantifierEnd(const std::wstring& pattern, size_t at) {
    const size_t size = pattern.size();
    size_t end = at;
    if (at < size && (pattern[at] == L'*' || pattern[at] == L'+' || pattern[at] == L'?')) {
        end = at + 1;
    } else if (at < size && pattern[at] == L'{') {
        end = at + 1;
        const size_t digits = end;
        while (end < size && pattern[end] >= L'0' && pattern[end] <= L'9')
            ++end;
        if (end == digits)
            return at;
        if (end < size && pattern[end] == L',') {
            ++end;
            while (end < size && pattern[end] >= L'0' && pattern[end] <= L'9')
                ++end;
        }
        if (end >= size || pattern[end] != L'}')
            return at;
        ++end;
    } else {
        return at;
    }
    if (end < size && (pattern[end] == L'?' || pattern[end] == L'+'))
        ++end;
    return end;
}

// Where a quotation (from "\Q" to "\E"), an escape or a class that starts at `at` ends; `at`
// itself when none starts there. What they hold is the pattern's text, not its syntax.
size_t literalEnd(const std::wstring& pattern, size_t at) {
    const size_t size = pattern.size();
    if (pattern[at] == L'\\' && at + 1 < size && pattern[at + 1] == L'Q')
        return quotationEnd(pattern, at + 2);
    if (pattern[at] == L'\\')
        return std::min(size, at + 2);
    if (pattern[at] == L'[')
        return classEnd(pattern, at);
    return at;
}

// The class that opens at `open` and ends before `end` (as classEnd reads it), its
// colons before the "]" and its "[" before "=" or "." escaped.
std::wstring plainClass(const std::wstring& pattern, size_t open, size_t end) {
    std::wstring out(1, L'[');
    size_t at = open + 1;
    // A "]" first (after a "^") is a member, as is a second one after it.
    if (at < end && pattern[at] == L'^')
        out += pattern[at++];
    for (int i = 0; i < 2 && at < end && pattern[at] == L']'; ++i)
        out += pattern[at++];
    while (at < end) {
        const wchar_t c = pattern[at];
        if (c == L'\\') {
            out.append(pattern, at, std::min<size_t>(2, end - at));
            at += 2;
            continue;
        }
        if (c == L'[' && at + 1 < end && pattern[at + 1] == L':') {
            const size_t close = pattern.find(L":]", at + 2);
            const size_t stop = pattern.find_first_of(L"]\\[", at + 2);
            if (close != std::wstring::npos && close + 2 <= end && (stop == std::wstring::npos || stop > close)) {
                out.append(pattern, at, close + 2 - at);
                at = close + 2;
                continue;
            }
        }
        const wchar_t next = at + 1 < size_t(pattern.size()) ? pattern[at + 1] : 0;
        if ((c == L':' && next == L']' && at + 2 == end) || (c == L'[' && (next == L'=' || next == L'.')))
            out += L'\\';
        out += c;
        ++at;
    }
    return out;
}

} // namespace

std::wstring withPlainClassMembers(const std::wstring& pattern) {
    std::wstring out;
    out.reserve(pattern.size() + 2);
    const size_t size = pattern.size();
    size_t at = 0;
    while (at < size) {
        const size_t next = literalEnd(pattern, at);
        if (next == at) {
            out += pattern[at++];
            continue;
        }
        // A class left open is left to the engine to refuse.
        if (pattern[at] == L'[' && next <= size && pattern[next - 1] == L']')
            out += plainClass(pattern, at, next);
        else
            out.append(pattern, at, next - at);
        at = next;
    }
    return out;
}

std::wstring withoutEmptyQuotations(const std::wstring& pattern) {
    std::wstring out;
    out.reserve(pattern.size());
    const size_t size = pattern.size();
    size_t at = 0;
    while (at < size) {
        size_t next = literalEnd(pattern, at);
        if (next == at) {
            next = at + 1;
        } else if (pattern[at] == L'\\' && pattern[at + 1] == L'Q') {
            if (next == at + 4 && pattern.compare(at + 2, 2, L"\\E") == 0) {
                size_t after = next;
                // Read extended, blanks and "#" comments to the line's end may come first.
                while (extendedBefore(pattern, at) && after < size) {
                    if (pattern[after] == L'#') {
                        while (after < size && pattern[after] != L'\n')
                            ++after;
                    } else if (pattern[after] == L' ' || pattern[after] == L'\t' || pattern[after] == L'\n' ||
                               pattern[after] == L'\r' || pattern[after] == L'\f' || pattern[after] == L'\v') {
                        ++after;
                    } else {
                        break;
                    }
                }
                // An empty group in its place keeps the units around it apart ("\1\Q\E0").
                const size_t end = quantifierEnd(pattern, after);
                out += L"(?:)";
                at = end > after ? end : next;
                continue;
            }
        }
        out.append(pattern, at, next - at);
        at = next;
    }
    return out;
}

std::wstring withWholeCharacterDots(const std::wstring& pattern) {
    const std::wstring character = oneCharacter();
    const std::wstring guard = notInsidePair();
    std::wstring out;
    out.reserve(pattern.size());
    const size_t size = pattern.size();
    std::vector<bool> groups; // open groups, true for a look-behind
    int lookBehinds = 0;      // open look-behinds, which must keep their fixed width
    size_t at = 0;
    while (at < size) {
        const wchar_t c = pattern[at];
        // Quoted text, escapes and classes are literal: their dots stay dots.
        size_t next = literalEnd(pattern, at);
        if (next != at) {
            out.append(pattern, at, next - at);
            at = next;
            continue;
        }
        next = at + 1;
        if (c == L'(') {
            const bool lookBehind = pattern.compare(at, 4, L"(?<=") == 0 || pattern.compare(at, 4, L"(?<!") == 0;
            groups.push_back(lookBehind);
            lookBehinds += lookBehind ? 1 : 0;
        } else if (c == L')' && !groups.empty()) {
            lookBehinds -= groups.back() ? 1 : 0;
            groups.pop_back();
        } else if (c == L'.' && lookBehinds == 0) {
            const Repeat repeat = repeatAt(pattern, at + 1);
            out += repeat.length ? repeatedDot(repeat, character, guard) : character;
            at += 1 + repeat.length;
            continue;
        }
        out.append(pattern, at, next - at);
        at = next;
    }
    return out;
}

} // namespace corvel

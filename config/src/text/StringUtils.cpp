/*
 * Text helpers for blanks, indentation, integers, decoding, line breaks and dumps. Some append to
 * the caller's string, such as decodeText and makeIndent, while toCrLf and format replace it, so
 * check which applies before reusing a string. decodeText picks an encoding, decodes in a loop,
 * and folds line breaks to LF with foldLineBreaks, which normalizeLineBreaks also uses.
 */
#include "corvel/text/StringUtils.h"

#include "corvel/text/DecodeToUtf16.h"
#include "corvel/text/EncodingMark.h"
#include "corvel/text/Utf8Text.h"
#include "zem/base/Format.h"

#include <cstdarg>
#include <cwchar>
#include <vector>
#include <windows.h>

namespace corvel {
namespace {

// Takes in all control characters, including line breaks and NUL, but not the no-break space
// (160).
bool isBlank(wchar_t c) {
    return c <= 32;
}

} // namespace

bool hasNonBlank(const wchar_t* text, int count) {
    if (!text)
        return false;
    for (int i = 0; i < count && text[i]; ++i) {
        if (!isBlank(text[i]))
            return true;
    }
    return false;
}

// Line breaks end the count although isBlank accepts them, so an indent is measured within its own
// line: two spaces before a line feed give 2.
int countLeadingBlanks(const wchar_t* text, int count) {
    if (!text)
        return 0;
    int n = 0;
    while (n < count && text[n] && isBlank(text[n]) && text[n] != L'\r' && text[n] != L'\n')
        ++n;
    return n;
}

// Line breaks are stripped here too. There is no stop at NUL, so count must not exceed the real
// length.
int lengthWithoutTrailingBlanks(int count, const wchar_t* text) {
    if (!text)
        return 0;
    while (count > 0 && isBlank(text[count - 1]))
        --count;
    return count;
}

void trim(std::wstring& text) {
    // The tail goes first, so that a text of blanks alone is already empty when the front is
    // counted.
    int length = lengthWithoutTrailingBlanks(static_cast<int>(text.size()), text.c_str());
    text.resize(static_cast<size_t>(length));
    text.erase(0, static_cast<size_t>(countLeadingBlanks(text.c_str(), length)));
}

// Returns the indent width in columns. Null or blank text gives -1, unless force asks for a width
// regardless.
int measureIndent(int count, const wchar_t* text, int tabWidth, bool force) {
    if (!text)
        return force ? 0 : -1;
    if (!force && !hasNonBlank(text, count))
        return -1;
    if (tabWidth < 1)
        tabWidth = 1;
    // A tab moves on to the next multiple of tabWidth: at width 4, two spaces and a tab give (2 /
    // 4 + 1) * 4 = 4.
    int columns = 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] == L' ')
            columns += 1;
        else if (text[i] == L'\t')
            columns = (columns / tabWidth + 1) * tabWidth;
        else
            break;
    }
    return columns;
}

void makeIndent(int columns, int tabWidth, std::wstring& out) {
    if (columns <= 0)
        return;
    if (tabWidth <= 0) {
        out.append(static_cast<size_t>(columns), L' ');
        return;
    }
    // For 10 columns at tabWidth 4 this appends two tabs and two spaces.
    out.append(static_cast<size_t>(columns / tabWidth), L'\t');
    out.append(static_cast<size_t>(columns % tabWidth), L' ');
}

wchar_t toUpperUnit(wchar_t unit) {
    wchar_t buffer[1] = {unit};
    CharUpperBuffW(buffer, 1);
    return buffer[0];
}

void appendInteger(int32_t value, std::wstring& out, int radix) {
    if (radix < 2 || radix > 36)
        radix = 10;
    // Only radix 10 shows a sign; other radixes print the 32-bit pattern, so -1 in radix 16 gives
    // "ffffffff".
    bool negative = radix == 10 && value < 0;
    // Negating as unsigned also works for the smallest int32_t, whose magnitude 2147483648 does
    // not fit the signed type.
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Radix 2 needs up to 32 digits. They are produced lowest first, hence the backward loop at
    // the end.
    wchar_t digits[33];
    int n = 0;
    do {
        uint32_t d = magnitude % static_cast<uint32_t>(radix);
        digits[n++] = static_cast<wchar_t>(d < 10 ? L'0' + d : L'a' + d - 10);
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude);
    if (negative)
        out += L'-';
    while (n > 0)
        out += digits[--n];
}

bool isInteger(const wchar_t* text) {
    if (!text || !*text)
        return false;
    wchar_t* end = nullptr;
    // wcstol skips leading white space and takes a sign, so " -5" passes but "5 " does not. Only
    // the end position is tested, so a number too large for long passes as well.
    std::wcstol(text, &end, 10);
    return end && *end == 0 && end != text;
}

// Appends to out, and on failure cuts it back to its old length. Input that is empty or just a
// mark succeeds and adds nothing.
bool decodeText(const uint8_t* bytes, size_t length, std::wstring& out) {
    if (!bytes)
        length = 0;
    const EncodingMark* mark = &findEncodingMark(length, bytes);
    // Without a mark the bytes count as UTF-8 if they pass isUtf8Text, and otherwise stay with the
    // CP_ANSI row.
    if (mark->length == 0 && isUtf8Text(bytes, length))
        mark = &plainUtf8Mark();
    const uint8_t* source = bytes + mark->length;
    size_t remaining = length - mark->length;
    if (remaining == 0)
        return true;
    // Decoded straight into out and its breaks folded there: a scratch copy of every file
    // read was the first bundle load's largest block of fresh memory after the values.
    // No code page gives more units than bytes, and one more covers a final U+FFFD.
    const size_t base = out.size();
    out.resize(base + remaining + 1);
    size_t written = 0;
    while (remaining > 0) {
        // consumed and room go in as limits and come back as bytes read and units written.
        size_t consumed = remaining;
        size_t room = out.size() - base - written;
        decodeToUtf16(&out[base + written], source, consumed, mark->codePage, room, true);
        // No progress on either side would repeat forever.
        if (consumed == 0 && room == 0)
            break;
        source += consumed;
        remaining -= consumed;
        written += room;
        // A surrogate pair is written whole or not at all, so a single free unit could stall the
        // next round.
        if (out.size() - base - written < 2)
            out.resize(out.size() + remaining + 2);
    }
    if (written == 0 || remaining > 0) {
        out.resize(base);
        return false;
    }
    out.resize(base + foldLineBreaks(&out[base], written));
    return true;
}

// Works in place: kept never passes i, so no unread unit is overwritten. The six units "a\r\nb\rc"
// become the five of "a\nb\nc". The caller must shorten the text to the returned length.
size_t foldLineBreaks(wchar_t* text, size_t length) {
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        wchar_t c = text[i];
        if (c == L'\r') {
            c = L'\n';
            if (i + 1 < length && text[i + 1] == L'\n')
                ++i;
        }
        text[kept++] = c;
    }
    return kept;
}

void normalizeLineBreaks(const wchar_t* text, std::wstring& out) {
    if (text)
        normalizeLineBreaks(text, std::wcslen(text), out);
}

void normalizeLineBreaks(const wchar_t* text, size_t length, std::wstring& out) {
    if (!text || length == 0)
        return;
    const size_t base = out.size();
    out.append(text, length);
    out.resize(base + foldLineBreaks(&out[base], length));
}

// Expects bare LF breaks: a CR already in front of an LF is copied too, so "\r\n" would become
// "\r\r\n".
void toCrLf(std::wstring& out, const wchar_t* text) {
    out.clear();
    if (!text)
        return;
    // Sized once and copied in runs: a copied text can be megabytes.
    size_t length = 0;
    size_t breaks = 0;
    for (; text[length]; ++length)
        breaks += text[length] == L'\n';
    out.reserve(length + breaks);
    size_t runStart = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != L'\n')
            continue;
        out.append(text + runStart, i - runStart);
        out += L"\r\n";
        runStart = i + 1;
    }
    // The rest after the last break, or the whole text when it has none.
    out.append(text + runStart, length - runStart);
}

// A backslash is copied unchanged, so the result is for display: a real tab and a typed "\t" look
// the same.
void escapeControls(const wchar_t* text, std::wstring& out) {
    if (!text)
        return;
    for (const wchar_t* p = text; *p; ++p) {
        switch (*p) {
        case L'\t':
            out += L"\\t";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\n':
            out += L"\\n";
            break;
        default:
            // The escape character, 27, comes out as "\x1b".
            if (*p < 32)
                out += zem::format(L"\\x%x", static_cast<unsigned>(*p));
            else
                out += *p;
            break;
        }
    }
}

void hexDump(const void* bytes, size_t size, std::wstring& out, const wchar_t* prefix) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (!data)
        size = 0;
    for (size_t offset = 0; offset < size; offset += 16) {
        size_t chunk = size - offset < 16 ? size - offset : 16;
        out += zem::format(L"%s%04X:", prefix ? prefix : L"", static_cast<unsigned>(offset));
        for (size_t group = 0; group < 4; ++group) {
            for (size_t i = 0; i < 4; ++i) {
                size_t at = group * 4 + i;
                // Padding as wide as one printed byte keeps the text column aligned on a short
                // last row.
                if (at < chunk)
                    out += zem::format(L" %02X", static_cast<unsigned>(data[offset + at]));
                else
                    out += L"   ";
            }
            out += L'|';
        }
        out += L"  ";
        for (size_t i = 0; i < chunk; ++i) {
            uint8_t b = data[offset + i];
            out += (b < 32 || b >= 128) ? L'.' : static_cast<wchar_t>(b);
        }
        out += L'\n';
    }
}

void format(std::wstring& out, const wchar_t* format, ...) {
    wchar_t buffer[4096];
    buffer[0] = 0;
    va_list args;
    va_start(args, format);
    zem::formatInto(buffer, 4096, format ? format : L"", args);
    va_end(args);
    // Assigned only after formatting, so an argument may point into the old text of out.
    out = buffer;
}

// The suffix must be the whole name or follow a dot or slash: "ini" fits "a.ini" and "ini", but
// not "mini". Case counts.
bool matchesFileSuffix(const wchar_t* name, const wchar_t* suffix) {
    if (!name || !suffix)
        return false;
    size_t nameLength = std::wcslen(name);
    size_t suffixLength = std::wcslen(suffix);
    if (suffixLength > nameLength || std::wcscmp(name + nameLength - suffixLength, suffix) != 0)
        return false;
    if (suffixLength == nameLength)
        return true;
    wchar_t before = name[nameLength - suffixLength - 1];
    return before == L'.' || before == L'/' || before == L'\\';
}

} // namespace corvel

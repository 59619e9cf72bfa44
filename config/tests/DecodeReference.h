// The plain decoding of a file's bytes that decodeText folds into its own buffer: decoded
// whole into a scratch buffer, then copied out with its breaks folded. The string tests
// and the UTF-8 fuzzer hold decodeText to it.
#pragma once
#include "corvel/text/DecodeToUtf16.h"
#include "corvel/text/EncodingMark.h"
#include "corvel/text/StringUtils.h"
#include "corvel/text/Utf8Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace decodetest {

inline bool decodeThroughScratch(const uint8_t* bytes, size_t length, std::wstring& out) {
    if (!bytes)
        length = 0;
    const corvel::EncodingMark* mark = &corvel::findEncodingMark(length, bytes);
    if (mark->length == 0 && corvel::isUtf8Text(bytes, length))
        mark = &corvel::plainUtf8Mark();
    const uint8_t* source = bytes + mark->length;
    size_t remaining = length - mark->length;
    if (remaining == 0)
        return true;
    std::vector<wchar_t> units(remaining + 1);
    size_t written = 0;
    while (remaining > 0) {
        size_t consumed = remaining;
        size_t room = units.size() - written;
        corvel::decodeToUtf16(units.data() + written, source, consumed, mark->codePage, room, true);
        if (consumed == 0 && room == 0)
            break;
        source += consumed;
        remaining -= consumed;
        written += room;
        if (units.size() - written < 2)
            units.resize(units.size() + remaining + 2);
    }
    if (written == 0 || remaining > 0)
        return false;
    corvel::normalizeLineBreaks(units.data(), written, out);
    return true;
}

// Bytes of a made-up file from a seed: now and then a byte-order mark, then pieces that
// matter to the decoders (breaks of each kind, multi-byte and broken UTF-8, UTF-16 units,
// bytes above 127 alone) in any order.
inline std::string madeUpFile(uint32_t seed) {
    static const char* const marks[] = {"", "", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xFF\xFE\0\0"};
    static const size_t markLengths[] = {0, 0, 0, 3, 2, 2, 4};
    static const char* const pieces[] = {"\r\n", "\r", "\n", "a", "xyz ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                         "\x80", "\xFF", "\xC3", "\xED\xA0\x80", "\r\0", "\n\0", "\0\r", "\0"};
    static const size_t pieceLengths[] = {2, 1, 1, 1, 4, 2, 3, 4, 1, 1, 1, 3, 2, 2, 2, 1};
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const size_t markIndex = next() % 7;
    std::string file(marks[markIndex], markLengths[markIndex]);
    const uint32_t count = next() % 40;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t piece = next() % 16;
        file.append(pieces[piece], pieceLengths[piece]);
    }
    return file;
}

} // namespace decodetest

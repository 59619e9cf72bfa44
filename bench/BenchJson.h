// Minified JSON as the long-line benchmarks type into and parse it.
#pragma once
#include <string>

namespace bench {

// What the strings of the JSON are written in: ASCII with the tag's accented letters escaped,
// those letters as they are, Chinese (a name and a sentence in each object, as a locale
// file has them), a chat message with an emoji, a different one from object to object, or
// text whose characters' widths are not their own: an Arabic word, two emoji joined or an
// accent written as a combining mark, in turn.
enum class JsonText { ESCAPED, ACCENTED, CHINESE, EMOJI, SHAPED };

const wchar_t* const JSON_SHAPED[] = {L"\x0645\x0631\x062D\x0628\x0627", L"\xD83D\xDC68\x200D\xD83D\xDCBB",
                                      L"cafe\x0301"};

// Emoji as chat messages hold them, some an odd number of pixels wide in the fallback faces.
const wchar_t* const JSON_EMOJI[] = {L"\xD83D\xDE00", L"\xD83D\xDE02", L"\xD83D\xDC4D", L"\xD83C\xDF89",
                                     L"\xD83D\xDD25", L"\xD83E\xDD14", L"\xD83D\xDE80", L"\xD83D\xDE4F",
                                     L"\xD83D\xDCAF", L"\xD83D\xDE0D", L"\xD83C\xDF1F", L"\xD83E\xDD73"};

// At least `units` units of minified JSON, objects with numbers, strings, escapes and
// literals; with `lineLength` > 0 a line break follows the first comma after every
// lineLength units (the same text in short lines); with `tabs` a tab follows every
// object's comma.
inline std::wstring makeJson(size_t units, size_t lineLength = 0, bool tabs = false,
                             JsonText strings = JsonText::ESCAPED) {
    const bool chinese = strings == JsonText::CHINESE;
    const wchar_t* tag = strings == JsonText::ACCENTED ? L"\x00E9t\x00E9"
                         : chinese ? L"\x4FDD\x5B58\x6587\x4EF6\x5931\x8D25\xFF0C\x8BF7\x7A0D\x540E\x91CD\x8BD5\x3002"
                                   : L"\\u00e9t\\u00e9";
    const wchar_t* item = chinese ? L"\x9879\x76EE " : L"item ";
    std::wstring text = L"[";
    text.reserve(units + 256);
    size_t lineStart = 0;
    for (unsigned n = 0; text.size() < units; ++n) {
        const std::wstring id = std::to_wstring(n);
        const std::wstring message = strings == JsonText::EMOJI
                                         ? std::wstring(L"see you at ") + id + L" " +
                                               JSON_EMOJI[n % (sizeof(JSON_EMOJI) / sizeof(JSON_EMOJI[0]))]
                                     : strings == JsonText::SHAPED
                                         ? std::wstring(L"see you at ") + id + L" " +
                                               JSON_SHAPED[n % (sizeof(JSON_SHAPED) / sizeof(JSON_SHAPED[0]))]
                                         : tag;
        text += L"{\"id\":" + id + L",\"name\":\"" + item + id + L"\",\"ok\":" + (n % 2 ? L"true" : L"false") +
                L",\"v\":[" + id + L".5,-" + id + L"e3,null],\"tag\":\"" + message + L"\"},";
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

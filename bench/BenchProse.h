// Prose in Arabic and Hebrew, as a long-line benchmark types into it: words of both scripts
// and blanks, no Latin letter, now and then a number and a comma.
#pragma once
#include <random>
#include <string>

namespace bench {

// At least `units` units of it; with `lineLength` > 0 a line break follows the first blank
// after every lineLength units (the same text in short lines).
inline std::wstring makeProse(size_t units, size_t lineLength = 0) {
    static const wchar_t* const words[] = {L"\x0645\x0631\x062D\x0628\x0627",
                                           L"\x0628\x0627\x0644\x0639\x0627\x0644\x0645",
                                           L"\x0647\x0630\x0627",
                                           L"\x0646\x0635",
                                           L"\x0639\x0631\x0628\x064A",
                                           L"\x0627\x0644\x0637\x0631\x064A\x0642",
                                           L"\x0645\x062F\x0631\x0633\x0629",
                                           L"\x0643\x062A\x0627\x0628",
                                           L"\x05E9\x05DC\x05D5\x05DD",
                                           L"\x05E2\x05D1\x05E8\x05D9\x05EA",
                                           L"\x05E1\x05E4\x05E8",
                                           L"\x05D4\x05D9\x05D5\x05DD"};
    std::mt19937 random(17u);
    std::wstring text;
    text.reserve(units + 64);
    size_t lineStart = 0;
    while (text.size() < units) {
        text += words[random() % (sizeof(words) / sizeof(words[0]))];
        if (random() % 16 == 0)
            text += L" " + std::to_wstring(random() % 1000) + L",";
        if (lineLength > 0 && text.size() - lineStart >= lineLength) {
            text += L'\n';
            lineStart = text.size();
        } else {
            text += L' ';
        }
    }
    return text;
}

} // namespace bench

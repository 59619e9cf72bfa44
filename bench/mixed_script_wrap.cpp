// Wrapping a long line of mixed scripts, which the editor lays out whole: words of Cyrillic
// and of Han characters in turn (each run of Han in a fallback face, so an item of its own)
// with an emoji now and then. Prints, for lines of growing length, the layout's time not
// wrapped (the baseline, in the same process) and wrapped at 78 columns, and their ratio:
// a wrap that costs the same for each row stays a steady multiple of the layout.
#include "BenchClock.h"
#include "BenchPlainStyles.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace corvel;

namespace {

std::wstring mixedLine(size_t units) {
    static const wchar_t cyrillic[] = L"абвгдежзийклмнопрстуфхцчшщъыьэюя";
    bench::Random random;
    std::wstring text;
    while (text.size() < units) {
        const uint32_t kind = random.below(20);
        if (kind < 10) {
            for (uint32_t n = 3 + random.below(7); n > 0; --n)
                text += cyrillic[random.below(32)];
            text += L' ';
        } else if (kind < 19) {
            for (uint32_t n = 2 + random.below(5); n > 0; --n)
                text += static_cast<wchar_t>(0x4E00 + random.below(200));
        } else {
            text += L"\xD83D\xDE00";
        }
    }
    return text;
}

double layOut(afUnicodeContext& context, const std::wstring& text, int* rows) {
    afUnicode line;
    line.setText(text);
    line.cells().assign(text.size(), afUnicodeStyleCell());
    line.setLogicalLength(static_cast<int>(text.size()));
    const bench::Clock::time_point start = bench::Clock::now();
    line.process(context);
    const double seconds = bench::secondsSince(start);
    *rows = line.rowCount();
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    const size_t largest = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) * 1000 : 2000000;
    bench::PlainStyles styles;
    afUnicodeContext context(afUnicodeFontManager::instance());
    context.setFontFamily(afUnicodeFontManager::instance()->getFontGroup({L"Courier New"}, 10), 0, 0);
    context.setStyleProvider(&styles);
    std::printf("%10s %8s %12s %12s %8s\n", "units", "rows", "unwrapped s", "wrapped s", "ratio");
    for (size_t units = largest / 8; units <= largest; units *= 2) {
        const std::wstring text = mixedLine(units);
        int rows = 0;
        context.setWrap(false, 0);
        const double plain = layOut(context, text, &rows);
        context.setWrap(true, 78 * context.spaceWidth());
        const double wrapped = layOut(context, text, &rows);
        std::printf("%10zu %8d %12.3f %12.3f %8.1f\n", text.size(), rows, plain, wrapped, wrapped / plain);
        std::fflush(stdout);
    }
    return 0;
}

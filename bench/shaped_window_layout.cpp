// Laying out the rows a key changes in a wrapped line of JSON with a shaped word (Arabic, a
// joined emoji or a combining accent) in every object: such text goes through the itemizer
// and the line breaker, and a window of it is hundreds of short items, the same few over and
// over. Windows of the editor's sizes (the three rows about the caret, and a view's rows from
// the caret down) are laid out wrapped as a key types into each, a letter at a time, with the
// breaker's attributes of items broken before taken from the context's memory, and again with
// every item broken anew (the baseline, in the same process, the two taking turns): the mean
// time of a layout and its ratio.
#include "BenchClock.h"
#include "BenchJson.h"
#include "BenchPlainStyles.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace corvel;

namespace {

const int KEYS = 200;
const int TURNS = 7;

// Mean microseconds a layout of the window starting at `start` takes with a letter typed
// into its middle at each key.
double typeInto(afUnicodeContext& context, const std::wstring& text, size_t start, size_t units) {
    std::wstring window = text.substr(start, units);
    afUnicode line;
    double seconds = 0;
    for (int key = 0; key < KEYS; ++key) {
        window.insert(window.size() / 2 + key % 7, 1, static_cast<wchar_t>(L'a' + key % 26));
        line.reset();
        line.setText(window);
        line.cells().assign(window.size(), afUnicodeStyleCell());
        line.setLogicalLength(static_cast<int>(window.size()));
        const bench::Clock::time_point begin = bench::Clock::now();
        line.process(context);
        seconds += bench::secondsSince(begin);
    }
    return seconds * 1e6 / KEYS;
}

} // namespace

int main() {
    bench::PlainStyles styles;
    afUnicodeContext context(afUnicodeFontManager::instance());
    context.setFontFamily(afUnicodeFontManager::instance()->getFontGroup({L"Courier New"}, 10), 0, 0);
    context.setStyleProvider(&styles);
    context.setWrap(true, 120 * context.spaceWidth());
    const std::wstring text = bench::makeJson(200000, 0, false, bench::JsonText::SHAPED);
    std::printf("%8s %18s %18s %8s\n", "units", "memory us/layout", "anew us/layout", "ratio");
    for (size_t units : {size_t(330), size_t(1300), size_t(5300)}) {
        std::vector<double> kept, anew;
        for (int turn = 0; turn < TURNS; ++turn) {
            const size_t start = 1000 + static_cast<size_t>(turn) * 20011;
            // The same window both ways, the first of each turn in turn.
            for (int way = 0; way < 2; ++way) {
                const bool memory = (way + turn) % 2 == 0;
                context.setBreakMemoryOn(memory);
                (memory ? kept : anew).push_back(typeInto(context, text, start, units));
            }
        }
        std::sort(kept.begin(), kept.end());
        std::sort(anew.begin(), anew.end());
        const double withMemory = kept[TURNS / 2];
        const double without = anew[TURNS / 2];
        std::printf("%8zu %18.1f %18.1f %8.2f\n", units, withMemory, without, withMemory / without);
        std::fflush(stdout);
    }
    return 0;
}

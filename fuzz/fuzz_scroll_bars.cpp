// An editor that lets a scroll bar whose thumb alone moved wait for a pause before drawing
// it and moves its pixels when it scrolls sideways, against an editor that draws every
// change at once and repaints its whole client: the input's bytes choose a text (line count
// and widths) and then edits (keys typed into a line, inserted and removed text, line
// breaks) and scroll requests made to both. After some steps and at the end the waiting
// editor draws what waits, and both windows must show the same bars (values and pixels)
// and the same text (pixels).
#include "EditorTwinsPlatform.h"
#include "FuzzHarness.h"
#include "InputBytes.h"

#include "support/ScrollBarTwins.h"

#include <windows.h>

#include <string>

namespace {

using Bytes = fuzz::InputBytes;

using Platform = fuzz::EditorTwinsPlatform<edtest::ScrollBarTwins>;

Platform& platform() {
    static Platform* made = new Platform(L"corvel-fuzz-scroll-bars"); // lives to the process's end
    return *made;
}

void check(edtest::ScrollBarTwins& twins, int step) {
    const std::string differs = twins.compare();
    if (!differs.empty())
        throw fuzz::Changed{differs + " after step " + std::to_string(step)};
}

fuzz::Verdict run(const std::string& input) {
    edtest::ScrollBarTwins& twins = *platform().twins;
    Bytes bytes(input);
    twins.setText(fuzz::linesOfLetters(bytes, 48, 96));
    for (int step = 0; step < 24 && !bytes.done(); ++step) {
        const unsigned op = bytes.next();
        const int32_t length = twins.controller(0)->getTextLength();
        const unsigned high = bytes.next();
        const unsigned place = high << 8 | bytes.next();
        const int32_t at = static_cast<int32_t>(place % static_cast<unsigned>(length + 1));
        switch (op % 7) {
        case 0: {
            const int32_t line = static_cast<int32_t>(bytes.next() % 64);
            const int32_t column = static_cast<int32_t>(bytes.next() % 100);
            twins.typeAt(line, column, std::wstring(1 + bytes.next() % 16, static_cast<wchar_t>(L'k' + op % 8)));
        } break;
        case 1:
            twins.insert(at, std::wstring(1 + bytes.next() % 5, L'\n'));
            break;
        case 2:
            twins.remove(at, static_cast<int32_t>(1 + bytes.next() % 64));
            break;
        case 3:
            twins.insert(at, std::wstring(1 + bytes.next() % 120, L'w'));
            break;
        case 4:
            twins.scroll((op & 8) != 0, (op & 16) ? SB_PAGEDOWN : SB_LINEDOWN);
            break;
        case 5:
            twins.scroll((op & 8) != 0, (op & 16) ? SB_TOP : SB_LINEUP);
            break;
        default:
            check(twins, step);
            break;
        }
    }
    check(twins, -1);
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_scroll_bars", {std::string(1, '\0'), "\x06", "\x03", "\x7f", "\xff"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}

// An editor that keeps its client's size for an update against one that asks the window
// each time it wants it: the input's bytes choose a text and then steps that change or may
// change the client (the host and the editor resized or moved, the frame changed, a border
// or an edge put on or off, the host minimized while text comes, presets that wrap, number
// the lines or centre the text, distraction-free mode, font sizes, edits around a resize
// inside one update) between edits, typing and scrolls. After each step no kept size may
// differ from the window's, and both windows must show the same bars, pixels and scroll.
#include "EditorTwinsPlatform.h"
#include "FuzzHarness.h"
#include "InputBytes.h"

#include "support/ClientTwins.h"

#include <windows.h>

#include <string>

namespace {

using Bytes = fuzz::InputBytes;

using Platform = fuzz::EditorTwinsPlatform<edtest::ClientTwins>;

Platform& platform() {
    static Platform* made = new Platform(L"corvel-fuzz-client-size"); // lives to the process's end
    return *made;
}

fuzz::Verdict run(const std::string& input) {
    edtest::ClientTwins& twins = *platform().twins;
    Bytes bytes(input);
    // Each input starts from the same frame, preset and font.
    twins.reset(420, 260);
    twins.edits().setText(fuzz::linesOfLetters(bytes, 64, 120));
    for (int step = 0; step < 16 && !bytes.done(); ++step) {
        const std::string what = twins.step([&] { return static_cast<unsigned>(bytes.next()); });
        const std::string differs = twins.compare();
        if (!differs.empty())
            throw fuzz::Changed{differs + " after step " + std::to_string(step) + " (" + what + ")"};
    }
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_client_size", {std::string(1, '\0'), "\x09", "\x10", "\x7f", "\xff"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}

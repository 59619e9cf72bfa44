// An editor that lets a scroll bar whose thumb alone moved wait for a pause before drawing
// it and moves its pixels when it scrolls sideways, against an editor that draws every
// change at once and repaints its whole client: the input's bytes choose a text (line count
// and widths) and then edits (keys typed into a line, inserted and removed text, line
// breaks) and scroll requests made to both. After some steps and at the end the waiting
// editor draws what waits, and both windows must show the same bars (values and pixels)
// and the same text (pixels).
#include "FuzzHarness.h"
#include "InputBytes.h"

#include "support/ScrollBarTwins.h"

#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/ui/afResources.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/files/RamDisk.h"
#include "zem/files/TempDevice.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <memory>
#include <string>

namespace {

using Bytes = fuzz::InputBytes;

// The editors, their documents and what they need, made once: shown windows cost time.
struct Platform {
    Platform() {
        zem::recordMainThread();
        OleInitialize(nullptr);
        wchar_t folder[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, folder);
        const std::wstring root = std::wstring(folder) + L"corvel-fuzz-scroll-bars";
        CreateDirectoryW(root.c_str(), nullptr);
        zem::fileAttachDevice(new zem::RamDisk(), L"mem", 100);
        zem::fileAttachDevice(new zem::FileDeviceWin32(root.c_str()), L"tmp", 100);
        zem::fileAttachDevice(new zem::TempDevice(L"mem:", L"tmp:"), L"vtmp", 100);
        corvel::afResources::create();
        window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        messages.init(window);
        documents = std::make_unique<corvel::DocumentManager>(nullptr, &grammars);
        controllers = std::make_unique<corvel::DocumentControllerManager>(documents.get());
        twins = std::make_unique<edtest::ScrollBarTwins>(*controllers, 420, 260);
    }

    HWND window = nullptr;
    zem::MessageRegistry messages;
    corvel::GrammarRegistry grammars;
    std::unique_ptr<corvel::DocumentManager> documents;
    std::unique_ptr<corvel::DocumentControllerManager> controllers;
    std::unique_ptr<edtest::ScrollBarTwins> twins;
};

Platform& platform() {
    static Platform* made = new Platform(); // lives to the process's end: windows go with it
    return *made;
}

std::wstring textFrom(Bytes& bytes) {
    const unsigned lines = bytes.next() % 48;
    std::wstring text;
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned width = bytes.next() % 96;
        text += std::wstring(width, static_cast<wchar_t>(L'a' + i % 26));
        text += L'\n';
    }
    return text;
}

void check(edtest::ScrollBarTwins& twins, int step) {
    const std::string differs = twins.compare();
    if (!differs.empty())
        throw fuzz::Changed{differs + " after step " + std::to_string(step)};
}

fuzz::Verdict run(const std::string& input) {
    edtest::ScrollBarTwins& twins = *platform().twins;
    Bytes bytes(input);
    twins.setText(textFrom(bytes));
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

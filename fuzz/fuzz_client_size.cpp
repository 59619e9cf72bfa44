// An editor that keeps its client's size for an update against one that asks the window
// each time it wants it: the input's bytes choose a text and then steps that change or may
// change the client (the host and the editor resized or moved, the frame changed, a border
// or an edge put on or off, the host minimized while text comes, presets that wrap, number
// the lines or centre the text, distraction-free mode, font sizes, edits around a resize
// inside one update) between edits, typing and scrolls. After each step no kept size may
// differ from the window's, and both windows must show the same bars, pixels and scroll.
#include "FuzzHarness.h"
#include "InputBytes.h"

#include "support/ClientTwins.h"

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
        const std::wstring root = std::wstring(folder) + L"corvel-fuzz-client-size";
        CreateDirectoryW(root.c_str(), nullptr);
        zem::fileAttachDevice(new zem::RamDisk(), L"mem", 100);
        zem::fileAttachDevice(new zem::FileDeviceWin32(root.c_str()), L"tmp", 100);
        zem::fileAttachDevice(new zem::TempDevice(L"mem:", L"tmp:"), L"vtmp", 100);
        corvel::afResources::create();
        window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        messages.init(window);
        documents = std::make_unique<corvel::DocumentManager>(nullptr, &grammars);
        controllers = std::make_unique<corvel::DocumentControllerManager>(documents.get());
        twins = std::make_unique<edtest::ClientTwins>(*controllers, 420, 260);
    }

    HWND window = nullptr;
    zem::MessageRegistry messages;
    corvel::GrammarRegistry grammars;
    std::unique_ptr<corvel::DocumentManager> documents;
    std::unique_ptr<corvel::DocumentControllerManager> controllers;
    std::unique_ptr<edtest::ClientTwins> twins;
};

Platform& platform() {
    static Platform* made = new Platform(); // lives to the process's end: windows go with it
    return *made;
}

std::wstring textFrom(Bytes& bytes) {
    const unsigned lines = bytes.next() % 64;
    std::wstring text;
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned width = bytes.next() % 120;
        text += std::wstring(width, static_cast<wchar_t>(L'a' + i % 26));
        text += L'\n';
    }
    return text;
}

fuzz::Verdict run(const std::string& input) {
    edtest::ClientTwins& twins = *platform().twins;
    Bytes bytes(input);
    // Each input starts from the same frame, preset and font.
    twins.reset(420, 260);
    twins.edits().setText(textFrom(bytes));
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

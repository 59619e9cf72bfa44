// What the fuzzers that hold two editors side by side need, made once for the process:
// shown windows cost time, and the windows go with the process.
#pragma once

#include "InputBytes.h"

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

namespace fuzz {

template <class Twins>
struct EditorTwinsPlatform {
    explicit EditorTwinsPlatform(const wchar_t* folderName) {
        zem::recordMainThread();
        OleInitialize(nullptr);
        wchar_t folder[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, folder);
        const std::wstring root = std::wstring(folder) + folderName;
        CreateDirectoryW(root.c_str(), nullptr);
        zem::fileAttachDevice(new zem::RamDisk(), L"mem", 100);
        zem::fileAttachDevice(new zem::FileDeviceWin32(root.c_str()), L"tmp", 100);
        zem::fileAttachDevice(new zem::TempDevice(L"mem:", L"tmp:"), L"vtmp", 100);
        corvel::afResources::create();
        window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        messages.init(window);
        documents = std::make_unique<corvel::DocumentManager>(nullptr, &grammars);
        controllers = std::make_unique<corvel::DocumentControllerManager>(documents.get());
        twins = std::make_unique<Twins>(*controllers, 420, 260);
    }

    HWND window = nullptr;
    zem::MessageRegistry messages;
    corvel::GrammarRegistry grammars;
    std::unique_ptr<corvel::DocumentManager> documents;
    std::unique_ptr<corvel::DocumentControllerManager> controllers;
    std::unique_ptr<Twins> twins;
};

// Lines of one letter each (a, b, c...), as many and as wide as the bytes say, below the bounds.
inline std::wstring linesOfLetters(InputBytes& bytes, unsigned lineBound, unsigned widthBound) {
    const unsigned lines = bytes.next() % lineBound;
    std::wstring text;
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned width = bytes.next() % widthBound;
        text += std::wstring(width, static_cast<wchar_t>(L'a' + i % 26));
        text += L'\n';
    }
    return text;
}

} // namespace fuzz

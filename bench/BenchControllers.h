// What the benchmarks that drive document controllers without a view share: the main
// thread's message registry on a message-only window, the document devices, and a document
// manager with its controllers. Members go in the reverse of their order here, the window
// last, as the controllers may still post to it while they go.
#pragma once
#include "BenchDocuments.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <windows.h>

namespace bench {

class ControllerWorld {
public:
    explicit ControllerWorld(const wchar_t* folderName) : m_window(folderName) {
        m_messages.registry.init(m_window.hwnd);
    }

private:
    struct MessageWindow {
        explicit MessageWindow(const wchar_t* folderName) {
            zem::recordMainThread();
            attachDocumentDevices(folderName);
            hwnd = CreateWindowExW(0, L"STATIC", L"bench", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        }
        ~MessageWindow() { DestroyWindow(hwnd); }
        HWND hwnd = nullptr;
    };
    // Shut down once the controllers and documents are gone, before the window.
    struct Messages {
        ~Messages() { registry.shutdown(); }
        zem::MessageRegistry registry;
    };
    MessageWindow m_window;
    Messages m_messages;

public:
    corvel::GrammarRegistry grammars;
    corvel::DocumentManager documents{nullptr, &grammars};
    corvel::DocumentControllerManager controllers{&documents};
};

} // namespace bench

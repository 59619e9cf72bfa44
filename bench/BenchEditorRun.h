// What every editor typing benchmark sets up before its first row and takes down after its
// last: the main thread, OLE, the documents' devices, the framework's resources and a
// message registry on a message-only window; then the shipped grammars, a document manager
// whose parsers run on their workers, and a controller manager.
#pragma once
#include "BenchDocuments.h"
#include "BenchGrammars.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/ui/afResources.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <windows.h>

namespace bench {

class EditorBenchPlatform {
public:
    explicit EditorBenchPlatform(const wchar_t* folderName) {
        zem::recordMainThread();
        OleInitialize(nullptr);
        attachDocumentDevices(folderName);
        corvel::afResources::create();
        m_window = CreateWindowExW(0, L"STATIC", L"bench", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        m_messages.init(m_window);
    }
    ~EditorBenchPlatform() {
        m_messages.shutdown();
        DestroyWindow(m_window);
        corvel::afResources::destroy();
        OleUninitialize();
    }
    EditorBenchPlatform(const EditorBenchPlatform&) = delete;
    EditorBenchPlatform& operator=(const EditorBenchPlatform&) = delete;

private:
    HWND m_window = nullptr;
    zem::MessageRegistry m_messages;
};

// The documents live inside the platform: they are gone before its message registry is.
class EditorBenchRun : public EditorBenchPlatform {
public:
    explicit EditorBenchRun(const wchar_t* folderName)
        : EditorBenchPlatform(folderName), shipped(grammars), documents(nullptr, &grammars),
          controllers(startedParsers(documents)) {}

    corvel::GrammarRegistry grammars;
    ShippedGrammars shipped;
    corvel::DocumentManager documents;
    corvel::DocumentControllerManager controllers;

private:
    static corvel::DocumentManager* startedParsers(corvel::DocumentManager& documents) {
        startParsers(documents);
        return &documents;
    }
};

} // namespace bench

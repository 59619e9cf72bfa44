// A load of bundle folders, whose files are read on several threads and taken in on one,
// against each entry read alone. The input is pieces, each "\n@" then three bytes: the
// bundle (0-3), the kind ('i' information, 'g' grammar, 't' theme, 's' snippet, 'p' scope
// preferences) and where the file goes ('r' shipped, 'u' the user's, 'b' both); the rest
// of the piece is the file.
#include "BenchBundles.h"
#include "FuzzHarness.h"
#include "support/ReadAlone.h"

#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

struct Kind {
    char letter;
    const wchar_t* folder;
    const wchar_t* extension;
};
const Kind KINDS[] = {{'g', L"grammars", L"cvGrammar"},
                      {'t', L"themes", L"cvTheme"},
                      {'s', L"snippets", L"cvSnippet"},
                      {'p', L"preferences", L"cvPreferences"}};

std::wstring uuidText(unsigned n) {
    wchar_t text[40];
    swprintf(text, 40, L"%08x-0000-4000-8000-000000000000", n);
    return text;
}

// The bundle manager with every kind the program loads, over "root:" and "user:" devices
// that each input points at folders of its own.
class Session {
public:
    Session() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_dir = std::wstring(temp) + L"fuzz-bundle-load-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
        m_window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        m_registry.init(m_window);
        m_manager.reset(new corvel::BundleManager());
        bench::addEveryKind(*m_manager, m_config);
        m_manager->onLoadEnd.add(
            [](void* self, corvel::BundleManager*, bool) { ++static_cast<Session*>(self)->m_loads; }, this);
    }
    ~Session() {
        m_manager.reset();
        m_registry.shutdown();
        DestroyWindow(m_window);
        detach();
        bench::removeTree(m_dir);
    }

    // Empty folders for the next input, attached as the two roots; the input's own path.
    std::wstring fresh() {
        detach();
        bench::removeTree(m_dir + L"\\" + std::to_wstring(m_input));
        std::wstring dir = m_dir + L"\\" + std::to_wstring(++m_input);
        CreateDirectoryW(dir.c_str(), nullptr);
        for (const wchar_t* root : {L"root", L"user"}) {
            CreateDirectoryW((dir + L"\\" + root).c_str(), nullptr);
            CreateDirectoryW((dir + L"\\" + root + L"\\bundles").c_str(), nullptr);
        }
        m_root.reset(new zem::FileDeviceWin32((dir + L"\\root\\").c_str()));
        m_user.reset(new zem::FileDeviceWin32((dir + L"\\user\\").c_str()));
        zem::fileAttachDevice(m_root.get(), L"root", 200);
        zem::fileAttachDevice(m_user.get(), L"user", 200);
        return dir;
    }

    // Loads the roots again and waits for the load's end; false when it did not end.
    bool load() {
        int before = m_loads;
        m_manager->reload();
        DWORD start = GetTickCount();
        MSG msg;
        while (m_loads == before && GetTickCount() - start < 60000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        return m_loads > before;
    }

    corvel::BundleManager& manager() { return *m_manager; }

private:
    void detach() {
        if (!m_root)
            return;
        zem::fileDetachDevice(L"root");
        zem::fileDetachDevice(L"user");
        m_root.reset();
        m_user.reset();
    }

    std::wstring m_dir;
    int m_input = 0;
    std::unique_ptr<zem::FileDeviceWin32> m_root;
    std::unique_ptr<zem::FileDeviceWin32> m_user;
    HWND m_window = nullptr;
    zem::MessageRegistry m_registry;
    corvel::Config m_config;
    std::unique_ptr<corvel::BundleManager> m_manager;
    int m_loads = 0;
};

Session* g_session = nullptr;

// Writes the input's pieces as bundle folders under dir; every bundle named gets an
// information file in "root:" unless a piece gives it one.
void writeFolders(const std::string& input, const std::wstring& dir) {
    bool named[4] = {}, informed[4] = {};
    unsigned piece = 0;
    for (size_t at = input.find("\n@"); at != std::string::npos; ++piece) {
        size_t next = input.find("\n@", at + 2);
        std::string body = input.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        at = next;
        if (body.size() < 3)
            continue;
        const unsigned bundle = static_cast<unsigned char>(body[0]) % 4;
        const char kindLetter = body[1], where = body[2];
        const std::wstring bundleFolder = L"b" + std::to_wstring(bundle) + L"." + uuidText(bundle + 1) + L".cvBundle";
        std::wstring file;
        if (kindLetter == 'i') {
            file = L"info." + uuidText(bundle + 1) + L".cvInfo";
            informed[bundle] = true;
        } else {
            for (const Kind& kind : KINDS) {
                if (kind.letter == kindLetter)
                    file = std::wstring(kind.folder) + L"\\e." + uuidText(100 + piece) + L"." + kind.extension;
            }
        }
        if (file.empty())
            continue;
        named[bundle] = true;
        for (const wchar_t* root : {L"root", L"user"}) {
            if ((where == 'r' && root[0] == L'u') || (where == 'u' && root[0] == L'r'))
                continue;
            std::wstring folder = dir + L"\\" + root + L"\\bundles\\" + bundleFolder;
            CreateDirectoryW(folder.c_str(), nullptr);
            for (const Kind& kind : KINDS)
                CreateDirectoryW((folder + L"\\" + kind.folder).c_str(), nullptr);
            bench::writeFile(folder + L"\\" + file, body.substr(3));
        }
    }
    for (unsigned bundle = 0; bundle < 4; ++bundle) {
        if (!named[bundle] || informed[bundle])
            continue;
        std::wstring folder =
            dir + L"\\root\\bundles\\b" + std::to_wstring(bundle) + L"." + uuidText(bundle + 1) + L".cvBundle";
        CreateDirectoryW(folder.c_str(), nullptr);
        bench::writeFile(folder + L"\\info." + uuidText(bundle + 1) + L".cvInfo", "{ title: 'B' }");
    }
}

fuzz::Verdict run(const std::string& input) {
    std::wstring dir = g_session->fresh();
    writeFolders(input, dir);
    if (!g_session->load())
        throw fuzz::Changed{"the load did not end"};
    bundletest::ReadDifference difference = bundletest::compareWithReadingAlone(g_session->manager());
    if (!difference.loaded.empty())
        throw fuzz::Changed{"loaded " + fuzz::printable(difference.loaded) + ", alone " +
                            fuzz::printable(difference.alone)};
    return difference.compared > 0 ? fuzz::ACCEPTED : fuzz::REJECTED;
}

} // namespace

int main(int argc, char** argv) {
    zem::recordMainThread();
    int result = 0;
    {
        Session session;
        g_session = &session;
        fuzz::Target target{"fuzz_bundle_load",
                            {"\n@0gr", "\n@1tu",   "\n@2sb", "\n@3pr",  "\n@0ib",   "{",     "}",
                             "[",      "]",        "title",  "name",    "patterns", "match", "begin",
                             "end",    "captures", "scope",  "content", "settings", "/",     "'",
                             ":",      ",",        "(",      ")",       "\\1"},
                            &run};
        result = fuzz::runFuzzer(argc, argv, target);
        g_session = nullptr;
    }
    return result;
}

// Prints how long a project takes to scan and merge 20,000 generated files (one folder of
// 10,000, the rest in 100 folders of 100), and an unchanged rescan with its main-thread
// merge, against a plain FindFirstFileW walk of the same tree in the same run; ms and ratio.
#include "BenchFiles.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectUpdater.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <cstdio>
#include <memory>
#include <string>
#include <windows.h>

namespace {

using bench::removeTree;
using bench::writeFile;

// The tree holds 10,000 + 100 * 100 = 20,000 files in 101 folders, so a complete count of the
// entries below the root is 20,101.
constexpr int BIG_FOLDER = 10000;
constexpr int FOLDERS = 100;
constexpr int PER_FOLDER = 100;

// Counts files and folders at every depth below dir, but not dir itself. A folder that cannot be
// opened adds nothing beyond its own entry in its parent.
size_t walk(const std::wstring& dir) {
    size_t count = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    do {
        std::wstring name = data.cFileName;
        // Following these two entries would send the recursion back into the same folder or its
        // parent.
        if (name == L"." || name == L"..")
            continue;
        ++count;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            count += walk(dir + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// Counts the direct children, then adds what each child folder holds. Like walk(), it leaves out
// the starting folder, so the two printed counts can be compared directly.
size_t countItems(const corvel::ProjectFolder* folder) {
    size_t count = folder->childCount();
    for (size_t i = 0; i < folder->childCount(); ++i) {
        if (folder->childAt(i)->isFolder())
            count += countItems(static_cast<const corvel::ProjectFolder*>(folder->childAt(i)));
    }
    return count;
}

// Keeps the last merge time the updater logs.
class MergeTimes : public zem::LogListener {
public:
    // swscanf returns 1 only when the text opens with this wording and a number follows, so other
    // records leave the last value alone. The match depends on the exact wording of the updater's
    // log line.
    void onLog(zem::LogMessage* record) override {
        int ms = 0;
        if (swscanf(record->text(), L"mergeSubTree() time %d ms", &ms) == 1)
            last = ms;
    }
    // Stays -1 until a merge time has been logged.
    int last = -1;
};

// Runs the message loop until the counter reaches the wanted value or 600,000 ms have passed; the
// caller is not told which. The counter is a reference, so a callback run during dispatch can end
// the wait.
void pumpUntil(const int& counter, int wanted) {
    MSG msg;
    DWORD start = GetTickCount();
    while (counter < wanted && GetTickCount() - start < 600000) {
        // The 50 ms limit lets the loop check the counter and the clock again even when no message
        // arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}

// The count runs on across both scans, which is why main() waits for 1 and then for 2.
void onFinished(void* counter, corvel::Project*) {
    ++*static_cast<int*>(counter);
}

} // namespace

int main() {
    zem::recordMainThread();
    zem::FileDeviceWin32 native(nullptr, zem::FILEDEV_NATIVE);
    zem::fileAttachDevice(&native, L"__benchnative", 256);
    // A message-only window is enough: it is never shown, but its messages are still dispatched by
    // pumpUntil().
    HWND window = CreateWindowExW(0, L"STATIC", L"bench", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    zem::MessageRegistry registry;
    registry.init(window);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring root = std::wstring(temp) + L"corvel-project-scan-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root.c_str(), nullptr);
    CreateDirectoryW((root + L"\\big").c_str(), nullptr);
    for (int i = 0; i < BIG_FOLDER; ++i)
        writeFile(root + L"\\big\\file" + std::to_wstring(i) + L".txt", "");
    for (int f = 0; f < FOLDERS; ++f) {
        std::wstring folder = root + L"\\dir" + std::to_wstring(f);
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int i = 0; i < PER_FOLDER; ++i)
            writeFile(folder + L"\\f" + std::to_wstring(i) + L".c", "");
    }

    DWORD start = GetTickCount();
    size_t walked = walk(root);
    DWORD walkMs = GetTickCount() - start;

    MergeTimes merges;
    zem::LogManager_Impl::instance().addListener(&merges, false);
    // Declared outside the block so that it outlives the project, which is given its address.
    int finished = 0;
    {
        // Declared before the project that points to it, and so destroyed after it.
        corvel::ProjectUpdater updater(nullptr);
        updater.init();
        corvel::Project project(nullptr, &updater);
        auto top = std::make_unique<corvel::ProjectVirtualFolder>(&project);
        top->setName(L"Bench");
        // Taken before the move below empties top.
        corvel::ProjectVirtualFolder* into = top.get();
        project.setRoot(std::move(top));
        project.updateFinished().add(&onFinished, &finished);
        std::unique_ptr<corvel::ProjectItem> made = project.createItem(corvel::ProjectItem::KIND_FOLDER, nullptr);
        made->setPath(root);
        corvel::ProjectItem* folder = project.attachItem(std::move(made), into);

        start = GetTickCount();
        updater.startUpdate(&project);
        pumpUntil(finished, 1);
        DWORD scanMs = GetTickCount() - start;
        // Copied now because the rescan's merge overwrites the listener's value.
        int firstMerge = merges.last;
        size_t items = countItems(static_cast<corvel::ProjectFolder*>(folder));

        start = GetTickCount();
        updater.scanFolder(static_cast<corvel::ProjectFolder*>(folder), false);
        pumpUntil(finished, 2);
        DWORD rescanMs = GetTickCount() - start;

        std::printf("project_scan: %u entries walked, %u items in the project\n", static_cast<unsigned>(walked),
                    static_cast<unsigned>(items));
        std::printf("FindFirstFileW walk (baseline): %lu ms\n", walkMs);
        // The ratio is printed as 0.00 when the walk was too short for the tick count to advance.
        // A 300 ms scan against a 200 ms walk gives 1.50.
        std::printf("scan and merge: %lu ms (merge on the main thread %d ms), ratio %.2f\n", scanMs, firstMerge,
                    walkMs ? static_cast<double>(scanMs) / walkMs : 0.0);
        std::printf("unchanged rescan: %lu ms (merge on the main thread %d ms), ratio %.2f\n", rescanMs, merges.last,
                    walkMs ? static_cast<double>(rescanMs) / walkMs : 0.0);
        updater.stopUpdate(&project);
    }
    zem::LogManager_Impl::instance().removeListener(&merges);
    removeTree(root);
    registry.shutdown();
    DestroyWindow(window);
    return 0;
}

/*
 * Runs the watch pool against real folders under a temporary root and checks what its observers
 * are told. A test opens handles, changes files on disk and waits on a Recorder, whose onEvent
 * copies each event into a locked list on a pool thread. Delivery is asynchronous, so the tests
 * look for a matching event within a time limit instead of comparing whole sequences. Folder and
 * thread counts show how handles share folders and how folders are spread over threads. The
 * fixture closes the handles it still tracks before it destroys the recorders.
 */
#include "zem/files/WatchPool.h"
#include "support/HeldWatch.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "zem/base/Error.h"
#include "zem/thread/CriticalSection.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using zem::FileChangeEvent;
using zem::WatchPool;
using zemtest::appendNativeFile;

const DWORD EVENT_TIMEOUT_MS = 10000;

// Holds copies of the fields, so the list needs no reference to the event once onEvent has
// returned.
struct SeenEvent {
    FileChangeEvent::Kind kind;
    std::wstring path;
    std::wstring secondPath;
    uint32_t nameHash;
};

// Collects what the pool reports and lets the test wait for it with a time-out.
class Recorder : public zem::DirObserver {
public:
    // The event resets itself when a wait succeeds and stays set until then, so a change reported
    // between a failed look at the list and the wait still ends that wait.
    Recorder() : m_arrived(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    virtual ~Recorder() { CloseHandle(m_arrived); }

    void onEvent(zem::DirObserverHandle* handle, FileChangeEvent* event) override {
        (void)handle;
        {
            zem::CriticalSectionLock guard(m_lock);
            m_events.push_back(
                SeenEvent{event->getKind(), event->getPath(), event->getSecondPath(), event->getNameHash()});
        }
        // Signalled after the lock is released, so that the woken test does not run straight into
        // a lock still held here.
        SetEvent(m_arrived);
    }

    // Waits until an event matches; duplicates and their order do not matter.
    bool waitFor(const std::function<bool(const SeenEvent&)>& match, DWORD timeoutMs = EVENT_TIMEOUT_MS) {
        // The wake-up says only that something arrived, so the list is searched again for the
        // wanted event. The search covers the whole list, and an event that came before the call
        // counts too.
        return zemtest::waitUntil([&] { return find(match); }, timeoutMs,
                                  [this](DWORD left) { WaitForSingleObject(m_arrived, left); });
    }
    bool find(const std::function<bool(const SeenEvent&)>& match) {
        zem::CriticalSectionLock guard(m_lock);
        for (const SeenEvent& e : m_events) {
            if (match(e))
                return true;
        }
        return false;
    }
    // What arrived, for failure messages: "kind:path>second" each.
    std::string dump() {
        zem::CriticalSectionLock guard(m_lock);
        std::wstring out;
        for (const SeenEvent& e : m_events)
            out += std::to_wstring(e.kind) + L":" + e.path + L">" + e.secondPath + L" ";
        return std::string(out.begin(), out.end());
    }
    size_t count() {
        zem::CriticalSectionLock guard(m_lock);
        return m_events.size();
    }

private:
    zem::CriticalSection m_lock;
    std::vector<SeenEvent> m_events; // guarded by m_lock
    HANDLE m_arrived;
};

// The lambda captures kind and path by value, so it stays usable after the temporary string passed
// in is gone. Paths are compared exactly, including case, and are relative to the watched folder.
std::function<bool(const SeenEvent&)> is(FileChangeEvent::Kind kind, const std::wstring& path) {
    return [=](const SeenEvent& e) { return e.kind == kind && e.path == path; };
}

class WatchPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = zemtest::makeTempFolder(L"watchpool");
        ASSERT_FALSE(m_root.empty());
        m_pool = WatchPool::instance();
    }

    // The order matters: handles are closed while their observers still exist, the counts are read
    // while this fixture still holds the pool, and the recorders go only after that. The tree is
    // removed last, when no watch should have a folder in it open.
    void TearDown() override {
        for (zem::DirObserverHandle* handle : m_open)
            m_pool->closeWatchHandle(handle);
        m_open.clear();
        EXPECT_EQ(0u, m_pool->folderCount());
        EXPECT_EQ(0u, m_pool->threadCount());
        WatchPool::release(m_pool);
        m_recorders.clear();
        zemtest::removeTree(m_root);
    }

    // CreateDirectoryW makes one level only, so for a nested name such as "tree\sub" the parent
    // must exist already. The result ends in a backslash, so file names can be appended directly.
    std::wstring folder(const std::wstring& name) {
        std::wstring path = m_root + name + L"\\";
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }

    // Handles opened here are closed by TearDown unless unwatch takes them first. The user value 7
    // is what the first test expects back from getUserValue, and a failed open returns null and is
    // not tracked.
    zem::DirObserverHandle* watch(const std::wstring& path, zem::DirObserver& recorder, uint32_t flags = 0) {
        zem::DirObserverHandle* handle = m_pool->openWatchHandle(path.c_str(), path.c_str(), &recorder, flags, 7);
        if (handle)
            m_open.push_back(handle);
        return handle;
    }

    // The handle leaves m_open before it is closed, otherwise TearDown would close it a second
    // time. The loop must stop after erase, which invalidates the iterator.
    void unwatch(zem::DirObserverHandle* handle) {
        for (auto it = m_open.begin(); it != m_open.end(); ++it) {
            if (*it == handle) {
                m_open.erase(it);
                break;
            }
        }
        EXPECT_TRUE(m_pool->closeWatchHandle(handle));
    }

    // Observers outlive the handles that call them: they go in TearDown.
    template <class T = Recorder> T& newRecorder() {
        T* recorder = new T();
        m_recorders.emplace_back(recorder);
        return *recorder;
    }

    std::wstring m_root;
    WatchPool* m_pool = nullptr;
    std::vector<std::unique_ptr<Recorder>> m_recorders;
    std::vector<zem::DirObserverHandle*> m_open;
};

TEST_F(WatchPoolTest, ReportsAddedModifiedRenamedAndRemovedEntries) {
    std::wstring dir = folder(L"plain");
    Recorder& recorder = newRecorder();
    zem::DirObserverHandle* handle = watch(dir, recorder);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(dir, handle->getPath());
    EXPECT_EQ(&recorder, handle->getObserver());
    EXPECT_EQ(7u, handle->getUserValue());

    appendNativeFile(dir + L"a.txt", "one");
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::ADDED, L"a.txt")));
    appendNativeFile(dir + L"a.txt", "two");
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::MODIFIED, L"a.txt")));
    ASSERT_TRUE(MoveFileW((dir + L"a.txt").c_str(), (dir + L"b.txt").c_str()));
    // A rename arrives as one event with the old name as path and the new one as secondPath. The
    // hash belongs to the old name.
    EXPECT_TRUE(recorder.waitFor([](const SeenEvent& e) {
        return e.kind == FileChangeEvent::RENAMED && e.path == L"a.txt" && e.secondPath == L"b.txt" &&
               e.nameHash == zem::FileChangeEvent::nameHashOf(L"a.txt");
    }));
    ASSERT_TRUE(DeleteFileW((dir + L"b.txt").c_str()));
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::REMOVED, L"b.txt")));
}

TEST_F(WatchPoolTest, HandlesOnOneFolderShareItAndCloseIndependently) {
    std::wstring dir = folder(L"shared");
    Recorder& first = newRecorder();
    Recorder& second = newRecorder();
    Recorder& recursive = newRecorder();
    zem::DirObserverHandle* a = watch(dir, first);
    // The same folder spelled differently is still one folder.
    std::wstring other = dir;
    // The second spelling is in upper case and lacks the final backslash, so the pool has to match
    // folders by more than the literal string.
    CharUpperBuffW(&other[0], static_cast<DWORD>(other.size()));
    other.pop_back();
    zem::DirObserverHandle* b = watch(other, second);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(1u, m_pool->folderCount());
    // A recursive watch of the same path does not share with the plain ones and counts as a second
    // folder, though one thread serves both.
    ASSERT_NE(nullptr, watch(dir, recursive, zem::WATCH_RECURSIVE));
    EXPECT_EQ(2u, m_pool->folderCount());
    EXPECT_EQ(1u, m_pool->threadCount());

    appendNativeFile(dir + L"x", "1");
    EXPECT_TRUE(first.waitFor(is(FileChangeEvent::ADDED, L"x")));
    EXPECT_TRUE(second.waitFor(is(FileChangeEvent::ADDED, L"x")));
    EXPECT_TRUE(recursive.waitFor(is(FileChangeEvent::ADDED, L"x")));

    // The second handle still uses the plain folder, so the count stays at 2 after the first one
    // closes.
    unwatch(a);
    EXPECT_EQ(2u, m_pool->folderCount());
    appendNativeFile(dir + L"y", "1");
    EXPECT_TRUE(second.waitFor(is(FileChangeEvent::ADDED, L"y")));
    // No wait is needed here: the first handle was closed before y was created, and the event for
    // y has already reached the second recorder.
    EXPECT_FALSE(first.find(is(FileChangeEvent::ADDED, L"y")));
}

TEST_F(WatchPoolTest, RecursiveWatchReportsSubFolderEntriesWithoutNameHash) {
    std::wstring dir = folder(L"tree");
    Recorder& recorder = newRecorder();
    ASSERT_NE(nullptr, watch(dir, recorder, zem::WATCH_RECURSIVE));
    // The subfolder is created after the watch is open, so its own creation is reported, and what
    // happens inside it must be covered without another open.
    std::wstring sub = folder(L"tree\\sub");
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::ADDED, L"sub"))) << recorder.dump();
    appendNativeFile(sub + L"deep.txt", "1");
    EXPECT_TRUE(recorder.waitFor([](const SeenEvent& e) {
        return e.kind == FileChangeEvent::ADDED && e.path == L"sub\\deep.txt" && e.nameHash == 0;
    })) << recorder.dump();
}

// The loop opens f0 to f62, which is 63 folders on one thread, and f63 is the 64th that needs
// another. Closing it must bring the counts back to 1 and 63 by the time the close returns, as
// they are checked without waiting.
TEST_F(WatchPoolTest, SixtyFourthFolderStartsASecondThreadThatStopsWithIt) {
    Recorder& recorder = newRecorder();
    std::vector<zem::DirObserverHandle*> handles;
    for (int i = 0; i < 63; ++i) {
        zem::DirObserverHandle* handle = watch(folder(L"f" + std::to_wstring(i)), recorder);
        ASSERT_NE(nullptr, handle) << i;
        handles.push_back(handle);
    }
    EXPECT_EQ(1u, m_pool->threadCount());
    std::wstring last = folder(L"f63");
    zem::DirObserverHandle* extra = watch(last, recorder);
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(2u, m_pool->threadCount());
    EXPECT_EQ(64u, m_pool->folderCount());

    // Both threads serve their folders.
    appendNativeFile(last + L"on-second", "1");
    // f62 is the last folder opened before the second thread came up, so its event shows that the
    // first thread goes on working with a full load.
    appendNativeFile(m_root + L"f62\\on-first", "1");
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::ADDED, L"on-second")));
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::ADDED, L"on-first")));

    unwatch(extra);
    EXPECT_EQ(1u, m_pool->threadCount());
    EXPECT_EQ(63u, m_pool->folderCount());
}

// Caught: a folder that vanished tripped an assertion on the pool thread and silenced
// every other folder of that thread.
TEST_F(WatchPoolTest, VanishedFolderDropsOnlyItsOwnWatch) {
    std::wstring doomed = folder(L"doomed");
    std::wstring kept = folder(L"kept");
    Recorder& lost = newRecorder();
    Recorder& alive = newRecorder();
    ASSERT_NE(nullptr, watch(doomed, lost));
    ASSERT_NE(nullptr, watch(kept, alive));
    appendNativeFile(doomed + L"f", "1");
    EXPECT_TRUE(lost.waitFor(is(FileChangeEvent::ADDED, L"f")));
    // RemoveDirectoryW accepts only an empty folder, so the file has to go first.
    ASSERT_TRUE(DeleteFileW((doomed + L"f").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(doomed.c_str()));

    appendNativeFile(kept + L"still", "1");
    EXPECT_TRUE(alive.waitFor(is(FileChangeEvent::ADDED, L"still")));
    // Both folders were served by this one thread, so it must have outlived the loss of the first.
    // The handle of the vanished folder is still open and is closed by TearDown, which then
    // expects no folders left.
    EXPECT_EQ(1u, m_pool->threadCount());
}

TEST_F(WatchPoolTest, BadFoldersAndHandlesFailWithTheirCodes) {
    Recorder& recorder = newRecorder();
    EXPECT_EQ(nullptr, watch(m_root + L"missing\\", recorder));
    // The code is read straight after the failed open, before another pool call can replace it.
    uint32_t code = zem::lastErrorCode();
    EXPECT_TRUE(code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) << code;

    appendNativeFile(m_root + L"plain.txt", "1");
    // The path exists but names a file, which has to be told apart from a missing folder.
    EXPECT_EQ(nullptr, watch(m_root + L"plain.txt", recorder));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_DIRECTORY), zem::lastErrorCode());

    EXPECT_EQ(nullptr, m_pool->openWatchHandle(nullptr, nullptr, &recorder, 0, 0));
    EXPECT_EQ(static_cast<uint32_t>(zem::ERR_INVALID_CALL), zem::lastErrorCode());
    EXPECT_EQ(nullptr, m_pool->openWatchHandle(m_root.c_str(), nullptr, nullptr, 0, 0));
    EXPECT_EQ(static_cast<uint32_t>(zem::ERR_INVALID_CALL), zem::lastErrorCode());

    zem::DirObserverHandle* handle = watch(m_root, recorder);
    ASSERT_NE(nullptr, handle);
    unwatch(handle);
    // Closing twice is refused rather than freeing the handle again.
    EXPECT_FALSE(m_pool->closeWatchHandle(handle));
    EXPECT_EQ(static_cast<uint32_t>(zem::ERR_INVALID_CALL), zem::lastErrorCode());
    // Zero here also shows that the failed opens above left no folder registered.
    EXPECT_EQ(0u, m_pool->folderCount());
}

// Closes its own handle from inside onEvent, on the pool thread.
class SelfClosingRecorder : public Recorder {
public:
    WatchPool* pool = nullptr;
    zem::DirObserverHandle* own = nullptr;
    bool closed = false;
    void onEvent(zem::DirObserverHandle* handle, FileChangeEvent* event) override {
        // Both files may be reported, so a second event can follow the close. Without the check on
        // closed, a second close would be refused and turn closed back to false.
        if (!closed && handle == own) {
            closed = pool->closeWatchHandle(handle);
        }
        // Recorded after the close, so once waitFor has seen an event, closed has been set, and
        // the recorder's lock makes it visible to the test thread. The handle passed on is no
        // longer open, but the base method does not use it.
        Recorder::onEvent(handle, event);
    }
};

TEST_F(WatchPoolTest, ObserverMayCloseItsOwnHandleOnThePoolThread) {
    std::wstring dir = folder(L"self");
    SelfClosingRecorder& recorder = newRecorder<SelfClosingRecorder>();
    recorder.pool = m_pool;
    // Opened directly and not through watch, so that m_open does not keep a handle which the
    // observer closes itself. own is set before the first file is created, so the callback for
    // that file can recognise it.
    recorder.own = m_pool->openWatchHandle(dir.c_str(), dir.c_str(), &recorder, 0, 0);
    ASSERT_NE(nullptr, recorder.own);
    appendNativeFile(dir + L"a", "1");
    appendNativeFile(dir + L"b", "1");
    ASSERT_TRUE(recorder.waitFor([](const SeenEvent&) { return true; }));
    EXPECT_TRUE(recorder.closed);
    // The thread that closed its last folder retires; the next open or close joins it.
    Recorder& other = newRecorder();
    zem::DirObserverHandle* next = watch(folder(L"next"), other);
    ASSERT_NE(nullptr, next);
    unwatch(next);
    EXPECT_EQ(0u, m_pool->threadCount());
}

// An observer that takes the caller's lock inside onEvent, as a file watcher does.
class LockingRecorder : public Recorder {
public:
    zem::CriticalSection lock;
    // Manual reset: it stays set after the first dispatch, so the test may start waiting before or
    // after the pool thread gets there.
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~LockingRecorder() override { CloseHandle(entered); }
    void onEvent(zem::DirObserverHandle* handle, FileChangeEvent* event) override {
        // Must come before the lock is taken, because the test holds that lock while it waits for
        // this signal.
        SetEvent(entered);
        zem::CriticalSectionLock guard(lock);
        Recorder::onEvent(handle, event);
    }
};

// Caught: the pool called observers under its own lock, so opening a watch while holding
// the observer's lock deadlocked against a dispatch waiting for that lock.
TEST_F(WatchPoolTest, OpeningUnderTheObserversLockDoesNotDeadlockWithADispatch) {
    std::wstring dir = folder(L"locks");
    std::wstring fresh = folder(L"fresh");
    LockingRecorder& recorder = newRecorder<LockingRecorder>();
    Recorder& other = newRecorder();
    ASSERT_NE(nullptr, watch(dir, recorder));
    {
        // Taken before the file is created, otherwise the dispatch could pass through the lock
        // before the test holds it and nothing would be blocked.
        zem::CriticalSectionLock guard(recorder.lock);
        appendNativeFile(dir + L"go", "1");
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(recorder.entered, EVENT_TIMEOUT_MS));
        // The pool thread now waits for the lock inside its dispatch. The same folder and
        // a new one served by that thread both open; an open that waited for the first read
        // of the new one would time out and fail.
        EXPECT_NE(nullptr, watch(dir, recorder));
        EXPECT_NE(nullptr, watch(fresh, other)) << "error " << zem::lastErrorCode();
    }
    // Leaving the block released the lock, so the held dispatch can finish and record its event.
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::ADDED, L"go")));
    // The handle opened during the dispatch came back before its first read started;
    // another open waits for that read, after which no change is missed.
    ASSERT_NE(nullptr, watch(fresh, other));
    appendNativeFile(fresh + L"later", "1");
    EXPECT_TRUE(other.waitFor(is(FileChangeEvent::ADDED, L"later")));
}

} // namespace

TEST_F(WatchPoolTest, AReadThatOverflowedIsToldAsLostChanges) {
    std::wstring dir = folder(L"flood");
    Recorder& recorder = newRecorder();
    ASSERT_NE(nullptr, watch(dir, recorder, zem::WATCH_RECURSIVE));
    // The same folder's read is shared: held, it leaves the burst below to pile up.
    zemtest::HeldWatch held;
    zem::DirObserverHandle* holding = watch(dir, held, zem::WATCH_RECURSIVE);
    ASSERT_NE(nullptr, holding);
    // held is a local and is gone before TearDown runs, unlike the recorders in m_recorders. Its
    // handle therefore gets a closer of its own, which goes through unwatch so that TearDown does
    // not close it again.
    held.closeWith([this, holding] { unwatch(holding); });
    appendNativeFile(dir + L"first.txt", "x");
    // The burst may start only once the pool thread is stuck in the held observer, or it could be
    // read away in small portions without overflowing.
    ASSERT_TRUE(held.waitUntilHolding());
    // Far more records than one read of 8192 bytes holds.
    for (int i = 0; i < 600; ++i)
        appendNativeFile(dir + L"a_burst_of_files_" + std::to_wstring(i) + L".txt", "x");
    // A record of the burst takes 56 to 60 bytes: 12 plus 22 to 24 characters of two bytes,
    // rounded up to four. A read of 8192 bytes thus holds at most 146 of them, while the 600
    // additions alone need more than 33000 bytes.
    held.letGo();
    // A loss concerns the whole folder, so its path is empty. The dump is cut to 400 characters
    // because hundreds of events may have been recorded.
    EXPECT_TRUE(recorder.waitFor([](const SeenEvent& e) { return e.kind == FileChangeEvent::LOST && e.path.empty(); }))
        << recorder.dump().substr(0, 400);
    // The watch goes on after it.
    appendNativeFile(dir + L"after.txt", "x");
    EXPECT_TRUE(recorder.waitFor(is(FileChangeEvent::ADDED, L"after.txt")));
}

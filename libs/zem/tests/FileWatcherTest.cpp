/*
 * Exercises the file watcher against real files in a temporary folder. The fixture maps that
 * folder to a device name, so watches are opened through device paths while the files are changed
 * through native ones. The watcher's callback appends what it receives to a shared log, and the
 * tests pump the window's messages until the log or the queue shows what they wait for. The
 * message registry must be bound to the window before changes can be delivered. Where a test has
 * to prove that nothing arrived, it waits for a later change to another watch first.
 */
#include "zem/files/FileWatcher.h"
#include "support/HeldWatch.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "zem/base/Clock.h"
#include "zem/base/Exception.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/thread/MessageRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using zem::FileChangeEvent;
using zem::FileWatcher;
using zem::FileWatchObject;

// Device name the temporary folder is attached under; dev(L"a.txt") becomes "fwtest:a.txt" and
// dev(L"") becomes "fwtest:", the folder itself.
const wchar_t DEVICE[] = L"fwtest";

// One delivered change, copied out of the event so that tests can examine it after the callback
// has returned. The watch pointer serves as an identity to compare, because the watch may have
// been removed by then.
struct Seen {
    FileWatchObject* watch;
    FileChangeEvent::Kind kind;
    std::wstring path;
    std::wstring secondPath;
    // Tells whether the event carried file information at all; size is 0 when it did not.
    bool hasInfo;
    uint64_t size;
    DWORD tick; // when the callback ran
};

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with a half-built fixture.
        ASSERT_NE(nullptr, window.handle()) << "windows need a display (run under Xvfb)";
        registry = std::make_unique<zem::MessageRegistry>();
        // Creating a registry is expected to make it the one that instance() returns.
        ASSERT_EQ(registry.get(), zem::MessageRegistry::instance());
        root = zemtest::makeTempFolder(L"filewatcher");
        ASSERT_FALSE(root.empty());
        device = std::make_unique<zem::FileDeviceWin32>(root.c_str());
        ASSERT_TRUE(zem::fileAttachDevice(device.get(), DEVICE, 0));
    }

    void TearDown() override {
        // The watcher goes first, while the registry and the device it works with still exist. Its
        // folder handles must also be closed before the tree is removed, since Windows keeps a
        // folder in place while a handle to it is open.
        watcher.reset();
        // The registry is null if SetUp stopped early, and inactive if the test did not bind it.
        if (registry && registry->isActive())
            registry->shutdown();
        registry.reset();
        // The device was attached by raw pointer, so it is detached before the object behind that
        // pointer is destroyed.
        zem::fileDetachDevice(DEVICE);
        device.reset();
        zemtest::removeTree(root);
    }

    // Binds the registry and starts the watcher, as most tests want.
    void start(int64_t holdBackMs = FileWatcher::DEFAULT_HOLD_BACK_MS) {
        // Binding comes first so that the watcher can post its wake-ups from the start. A test
        // that needs a failing post calls makeWatcher() directly instead.
        registry->init(window.handle());
        makeWatcher(holdBackMs);
    }
    void makeWatcher(int64_t holdBackMs) {
        watcher = std::make_unique<FileWatcher>(L"TestWatcher");
        watcher->setHoldBack(holdBackMs);
        watcher->callbacks().add(&FileWatcherTest::record, this);
    }

    // Static because the callback list takes a plain function plus a context pointer; self is the
    // fixture passed to add().
    static void record(void* self, FileWatchObject* watch, FileChangeEvent* event) {
        FileWatcherTest* test = static_cast<FileWatcherTest*>(self);
        const zem::FileInfo* info = event->getFileInfo();
        test->seen.push_back(Seen{watch, event->getKind(), event->getPath(), event->getSecondPath(), info != nullptr,
                                  info ? info->size : 0, GetTickCount()});
        // Runs after the event is logged, so a test's own hook already finds its entry at
        // seen.back().
        if (test->onCallback)
            test->onCallback(watch, event);
    }

    std::wstring native(const std::wstring& name) const { return root + name; }
    static std::wstring dev(const std::wstring& name) { return std::wstring(DEVICE) + L":" + name; }

    void writeFile(const std::wstring& name, const std::string& bytes, bool append = false) {
        if (append)
            zemtest::appendNativeFile(native(name), bytes);
        else
            zemtest::writeNativeFile(native(name), bytes);
    }
    // The fatal assertion only leaves this helper; the calling test carries on and fails at a
    // later step.
    void makeFolder(const std::wstring& name) { ASSERT_TRUE(CreateDirectoryW(native(name).c_str(), nullptr)); }

    // Counts the logged events of one watch and kind. An empty path matches whatever path the
    // event had.
    size_t count(FileWatchObject* watch, FileChangeEvent::Kind kind, const std::wstring& path = L"") const {
        size_t n = 0;
        for (const Seen& s : seen) {
            if (s.watch == watch && s.kind == kind && (path.empty() || s.path == path))
                ++n;
        }
        return n;
    }
    // Pumps until at least one matching event is in the log. Events logged earlier count too, so a
    // second event of the same kind needs a comparison with a count taken before, not this.
    bool waitFor(FileWatchObject* watch, FileChangeEvent::Kind kind, const std::wstring& path = L"") {
        return window.pumpUntil([&] { return count(watch, kind, path) > 0; });
    }

    // Declared first and so destroyed last: the registry is bound to this window's handle.
    zemtest::TestWindow window;
    std::unique_ptr<zem::MessageRegistry> registry;
    std::unique_ptr<zem::FileDeviceWin32> device;
    std::unique_ptr<FileWatcher> watcher;
    std::wstring root; // native, ends in '\'
    std::vector<Seen> seen;
    // Optional hook of a single test, called inside the watcher's callback; empty by default.
    std::function<void(FileWatchObject*, FileChangeEvent*)> onCallback;
};

TEST_F(FileWatcherTest, ThreadPriorityCanBeLowered) {
    start();
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, watcher->getThreadPriority());
    watcher->setThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, watcher->getThreadPriority());
    // The thread exists although no watch has been added.
    EXPECT_TRUE(watcher->hasThread());
}

TEST_F(FileWatcherTest, MissingPathsAndForeignWatches) {
    start();
    // A path that does not exist and a null path both yield a null watch, not an exception.
    EXPECT_EQ(nullptr, watcher->addObserver(dev(L"nothing.txt").c_str(), false, nullptr));
    EXPECT_EQ(nullptr, watcher->addObserver(nullptr, false, nullptr));
    writeFile(L"a.txt", "a");
    FileWatchObject* watch = watcher->addObserver(dev(L"a.txt").c_str(), false, this);
    ASSERT_NE(nullptr, watch);
    EXPECT_EQ(this, watch->getUserData());
    EXPECT_FALSE(watch->isDirectory());
    FileWatcher other(L"Other");
    // Only the watcher that made a watch may remove it. The failed attempt leaves the watch
    // intact, as the successful removal below shows.
    EXPECT_THROW(other.removeObserver(watch), zem::AssertionViolationException);
    EXPECT_THROW(watcher->removeObserver(nullptr), zem::AssertionViolationException);
    watch->addRef(); // keep it readable after removal
    EXPECT_TRUE(watcher->removeObserver(watch));
    // The second removal must be refused by the watcher, and the extra reference keeps the pointer
    // valid for that check.
    EXPECT_THROW(watcher->removeObserver(watch), zem::AssertionViolationException);
    watch->release();
}

// Traces the handle count: two files and a plain watch of the same folder need one handle, and a
// recursive watch of that folder adds a second. A handle closes with its last watch, so removing a
// leaves 2, removing b and plain leaves 1, and removing deep leaves 0.
TEST_F(FileWatcherTest, WatchesShareOneHandlePerFolderAndKind) {
    start();
    writeFile(L"a.txt", "a");
    writeFile(L"b.txt", "b");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    FileWatchObject* b = watcher->addObserver(dev(L"b.txt").c_str(), false, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(1u, watcher->handleCount());
    FileWatchObject* plain = watcher->addObserver(dev(L"").c_str(), false, nullptr);
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(plain->isDirectory());
    EXPECT_EQ(1u, watcher->handleCount()); // the folder of the files is the folder itself
    FileWatchObject* deep = watcher->addObserver(dev(L"").c_str(), true, nullptr);
    ASSERT_NE(nullptr, deep);
    EXPECT_EQ(2u, watcher->handleCount()); // recursive and plain never share
    watcher->removeObserver(a);
    EXPECT_EQ(2u, watcher->handleCount());
    watcher->removeObserver(b);
    watcher->removeObserver(plain);
    EXPECT_EQ(1u, watcher->handleCount());
    watcher->removeObserver(deep);
    EXPECT_EQ(0u, watcher->handleCount());
    EXPECT_EQ(0u, watcher->watchCount());
}

TEST_F(FileWatcherTest, FileWatchSeesOnlyItsOwnName) {
    start(0);
    writeFile(L"a.txt", "a");
    writeFile(L"b.txt", "b");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    FileWatchObject* deep = watcher->addObserver(dev(L"").c_str(), true, nullptr);
    ASSERT_TRUE(a && deep);
    makeFolder(L"sub");
    // Waiting for the folder's own event first makes sure the recursive watch knows "sub" before a
    // file appears in it.
    ASSERT_TRUE(waitFor(deep, FileChangeEvent::ADDED, L"sub"));
    // Same file name as the watched one but in another folder, so a match on the bare name would
    // show up in the loop below.
    writeFile(L"sub\\a.txt", "a");
    ASSERT_TRUE(waitFor(deep, FileChangeEvent::ADDED, L"sub\\a.txt")); // a sub-folder path holds '\'
    // Changed before "a.txt", so that an event wrongly matched to the watch of a would normally be
    // in the log by the time its own change arrives.
    writeFile(L"b.txt", "changed", true);
    writeFile(L"a.txt", "changed", true);
    ASSERT_TRUE(waitFor(a, FileChangeEvent::MODIFIED, L"a.txt"));
    for (const Seen& s : seen) {
        if (s.watch == a) {
            EXPECT_EQ(L"a.txt", s.path);
        }
    }
}

TEST_F(FileWatcherTest, RepeatedModificationsCollapseIntoOne) {
    start(300);
    writeFile(L"a.txt", "a");
    writeFile(L"sentinel.txt", "s");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    FileWatchObject* sentinel = watcher->addObserver(dev(L"sentinel.txt").c_str(), false, nullptr);
    ASSERT_TRUE(a && sentinel);
    // Caught: a hold-back divided by 1000, which delivered at once and collapsed nothing.
    DWORD written = GetTickCount();
    writeFile(L"a.txt", "x", true);
    ASSERT_TRUE(waitFor(a, FileChangeEvent::MODIFIED));
    // The start time is taken before the write, so the wait should be at least the 300 ms
    // hold-back. The 20 ms of slack allow for the coarse steps of GetTickCount, and the unsigned
    // subtraction stays right when the counter wraps.
    EXPECT_GE(seen.back().tick - written, 280u) << "delivered before its hold-back";

    // A hold-back no run outlasts: however slow the machine, all ten writes and the sentinel
    // are waiting together, one change for "a.txt" among them.
    watcher->setHoldBack(24 * 3600 * 1000);
    // Counted after the first delivery, so the checks below are relative to it.
    size_t before = count(a, FileChangeEvent::MODIFIED);
    for (int i = 0; i < 10; ++i)
        writeFile(L"a.txt", "x", true);
    writeFile(L"sentinel.txt", "x", true);
    // Eleven writes give two queue entries, one for each file. The sentinel is written last, so
    // its entry shows that the writes to "a.txt" were taken in before it.
    ASSERT_TRUE(window.pumpUntil([&] { return watcher->queuedCount() == 2; }));
    EXPECT_EQ(before, count(a, FileChangeEvent::MODIFIED));
    // Lowering the hold-back releases what waits at once, in order.
    watcher->setHoldBack(0);
    // The sentinel was queued behind "a.txt", so once it is delivered the count for a is final and
    // can be compared exactly.
    ASSERT_TRUE(waitFor(sentinel, FileChangeEvent::MODIFIED));
    EXPECT_EQ(before + 1, count(a, FileChangeEvent::MODIFIED));
    // Delivery clears the mark: the next change is reported again.
    writeFile(L"a.txt", "y", true);
    EXPECT_TRUE(window.pumpUntil([&] { return count(a, FileChangeEvent::MODIFIED) == before + 2; }));
}

// With KEEP_PENDING_MARK set, delivery leaves MODIFY_PENDING on the watch, and further
// modifications are swallowed until the caller clears it. Here "x" is reported, "y" is not, and
// "z" is reported again after the clearing, which makes two events.
TEST_F(FileWatcherTest, KeptPendingMarkBlocksLaterModificationsUntilCleared) {
    start(0);
    writeFile(L"a.txt", "a");
    writeFile(L"sentinel.txt", "s");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    FileWatchObject* sentinel = watcher->addObserver(dev(L"sentinel.txt").c_str(), false, nullptr);
    ASSERT_TRUE(a && sentinel);
    // The second argument holds the flags to set, the third the flags to clear.
    watcher->changeFlags(a, FileWatchObject::KEEP_PENDING_MARK, 0);
    writeFile(L"a.txt", "x", true);
    ASSERT_TRUE(waitFor(a, FileChangeEvent::MODIFIED));
    EXPECT_TRUE(a->getFlags() & FileWatchObject::MODIFY_PENDING);
    writeFile(L"a.txt", "y", true);
    writeFile(L"sentinel.txt", "x", true);
    // The sentinel was written after "y", so its arrival means that the change to "a.txt" has been
    // dealt with and not merely delayed.
    ASSERT_TRUE(waitFor(sentinel, FileChangeEvent::MODIFIED));
    EXPECT_EQ(1u, count(a, FileChangeEvent::MODIFIED));
    watcher->changeFlags(a, 0, FileWatchObject::MODIFY_PENDING);
    writeFile(L"a.txt", "z", true);
    EXPECT_TRUE(window.pumpUntil([&] { return count(a, FileChangeEvent::MODIFIED) == 2; }));
    // CLOSING is not a flag that callers may set; the attempt raises an assertion.
    EXPECT_THROW(watcher->changeFlags(a, FileWatchObject::CLOSING, 0), zem::AssertionViolationException);
}

TEST_F(FileWatcherTest, SuspendedWatchDeliversNothingAndResumesWithNewerChanges) {
    start(0);
    writeFile(L"a.txt", "a");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    FileWatchObject* folder = watcher->addObserver(dev(L"").c_str(), false, nullptr); // sees what a misses
    ASSERT_TRUE(a && folder);
    // With this flag a modification is reported only if the file's last-write time is newer than
    // the one the watch has recorded.
    watcher->changeFlags(a, FileWatchObject::CHECK_LAST_WRITE, 0);
    watcher->setSuspended(a, true);
    EXPECT_TRUE(a->getFlags() & FileWatchObject::SUSPENDED);
    writeFile(L"a.txt", "x", true);
    // The folder watch sees the same write, which proves the change was noticed and withheld from
    // a because of the suspension.
    ASSERT_TRUE(waitFor(folder, FileChangeEvent::MODIFIED, L"a.txt"));
    EXPECT_EQ(0u, count(a, FileChangeEvent::MODIFIED));

    watcher->setSuspended(a, false);
    EXPECT_FALSE(a->getFlags() & FileWatchObject::SUSPENDED);
    // An attribute change is a modification that leaves the last-write time alone.
    size_t before = count(folder, FileChangeEvent::MODIFIED);
    ASSERT_TRUE(SetFileAttributesW(native(L"a.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // The folder watch has no last-write check, so it reports the attribute change that a must
    // filter out.
    ASSERT_TRUE(window.pumpUntil([&] { return count(folder, FileChangeEvent::MODIFIED) > before; }));
    EXPECT_EQ(0u, count(a, FileChangeEvent::MODIFIED));

    // A write after the resume is newer than the time recorded then.
    writeFile(L"a.txt", "z", true);
    ASSERT_TRUE(waitFor(a, FileChangeEvent::MODIFIED));
    for (const Seen& s : seen) {
        if (s.watch == a) {
            EXPECT_TRUE(s.hasInfo); // the last-write check needs it
        }
    }
}

TEST_F(FileWatcherTest, RemovedWatchGetsNothingOfItsQueuedEvents) {
    // The hold-back of one second leaves time to remove the watch while its event is still queued.
    start(1000);
    makeFolder(L"other");
    writeFile(L"a.txt", "a");
    writeFile(L"other\\sentinel.txt", "s");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    // Placed in another folder so that it has a handle of its own, which stays open when the one
    // for "a.txt" closes.
    FileWatchObject* sentinel = watcher->addObserver(dev(L"other\\sentinel.txt").c_str(), false, nullptr);
    ASSERT_TRUE(a && sentinel);
    writeFile(L"a.txt", "x", true);
    ASSERT_TRUE(window.pumpUntil([&] { return watcher->queuedCount() > 0; }));
    watcher->removeObserver(a);
    EXPECT_EQ(1u, watcher->handleCount());
    writeFile(L"other\\sentinel.txt", "x", true);
    ASSERT_TRUE(waitFor(sentinel, FileChangeEvent::MODIFIED));
    // The queue must run empty even though the watch of one entry is gone; that entry is dropped
    // without a callback.
    EXPECT_TRUE(window.pumpUntil([&] { return watcher->queuedCount() == 0; }));
    for (const Seen& s : seen)
        EXPECT_EQ(sentinel, s.watch);
}

TEST_F(FileWatcherTest, RenameReachesTheOldNameOnly) {
    start(0);
    writeFile(L"a.txt", "a");
    writeFile(L"c.txt", "c");
    writeFile(L"sentinel.txt", "s");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    FileWatchObject* c = watcher->addObserver(dev(L"c.txt").c_str(), false, nullptr);
    FileWatchObject* sentinel = watcher->addObserver(dev(L"sentinel.txt").c_str(), false, nullptr);
    ASSERT_TRUE(a && c && sentinel);
    // No flags are needed because "b.txt" does not exist yet; the second move needs
    // MOVEFILE_REPLACE_EXISTING since "c.txt" does.
    ASSERT_TRUE(MoveFileExW(native(L"a.txt").c_str(), native(L"b.txt").c_str(), 0));
    ASSERT_TRUE(waitFor(a, FileChangeEvent::RENAMED, L"a.txt"));
    EXPECT_EQ(L"b.txt", seen.back().secondPath);
    ASSERT_TRUE(MoveFileExW(native(L"b.txt").c_str(), native(L"c.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    writeFile(L"sentinel.txt", "x", true);
    ASSERT_TRUE(waitFor(sentinel, FileChangeEvent::MODIFIED));
    // Without RENAME_ONTO, a watch is not told of a rename that ends at its name. Only the RENAMED
    // kind is checked here, not other changes to "c.txt".
    EXPECT_EQ(0u, count(c, FileChangeEvent::RENAMED));
}

// Caught: a file another program saved through a new file renamed over it was never
// reported to the file's watch, so an open document kept showing the old text.
TEST_F(FileWatcherTest, ARenameOntoTheNameReachesAWatchThatAsksForIt) {
    start(0);
    writeFile(L"c.txt", "c");
    writeFile(L"same.txt", "s");
    FileWatchObject* c = watcher->addObserver(dev(L"c.txt").c_str(), false, nullptr);
    FileWatchObject* same = watcher->addObserver(dev(L"same.txt").c_str(), false, nullptr);
    ASSERT_TRUE(c && same);
    watcher->changeFlags(c, FileWatchObject::RENAME_ONTO | FileWatchObject::CHECK_LAST_WRITE, 0);
    watcher->changeFlags(same, FileWatchObject::RENAME_ONTO | FileWatchObject::CHECK_LAST_WRITE, 0);
    // A file no newer than the one the watch knows, renamed over it, is the program's own save.
    watcher->setSuspended(same, true);
    writeFile(L"same.new", "saved");
    ASSERT_TRUE(MoveFileExW(native(L"same.new").c_str(), native(L"same.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    // Resuming records the file's current last-write time, so the file just moved into place
    // counts as already known.
    watcher->setSuspended(same, false);

    writeFile(L"b.txt", "b");
    // Moves the time of "b.txt" clearly past the one recorded for "c.txt"; with files written
    // moments apart the newer-than check could otherwise fail.
    zemtest::setNativeLastWriteLater(native(L"b.txt"), 10);
    ASSERT_TRUE(MoveFileExW(native(L"b.txt").c_str(), native(L"c.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    // The event keeps the direction of the rename: the path is the old name "b.txt" and the second
    // path is the watched name "c.txt".
    ASSERT_TRUE(waitFor(c, FileChangeEvent::RENAMED, L"b.txt"));
    EXPECT_EQ(L"c.txt", seen.back().secondPath);
    EXPECT_TRUE(seen.back().hasInfo) << "the last-write check needs the file's time";
    // The rename onto "same.txt" happened first in the same folder, so an event for it would be
    // expected before the one just received.
    EXPECT_EQ(0u, count(same, FileChangeEvent::RENAMED));
}

TEST_F(FileWatcherTest, FolderWatchFiltersAndFileInformation) {
    start(0);
    makeFolder(L"dir");
    FileWatchObject* all = watcher->addObserver(dev(L"dir\\").c_str(), false, nullptr);
    FileWatchObject* quiet = watcher->addObserver(dev(L"dir").c_str(), false, nullptr);
    ASSERT_TRUE(all && quiet);
    EXPECT_EQ(1u, watcher->handleCount()); // a trailing separator names the same folder
    watcher->changeFlags(all, FileWatchObject::INFO_ON_ADDED, 0);
    // IGNORE_STRUCTURE suppresses the added event and IGNORE_MODIFIED the write, so creating a
    // file with content must leave this watch silent.
    watcher->changeFlags(quiet, FileWatchObject::IGNORE_STRUCTURE | FileWatchObject::IGNORE_MODIFIED, 0);
    writeFile(L"dir\\new.txt", "12345");
    // Paths in events are relative to the watched folder, hence "new.txt" without "dir".
    ASSERT_TRUE(waitFor(all, FileChangeEvent::ADDED, L"new.txt"));
    for (const Seen& s : seen) {
        EXPECT_EQ(all, s.watch);
        if (s.kind == FileChangeEvent::ADDED) {
            EXPECT_TRUE(s.hasInfo);
        }
    }
}

// Caught: a failed wake-up post was never repeated, and changes waited for good.
TEST_F(FileWatcherTest, DeliveryResumesWhenTheRegistryCanPostAgain) {
    makeWatcher(0); // the registry is not bound yet: every post fails
    writeFile(L"a.txt", "a");
    FileWatchObject* a = watcher->addObserver(dev(L"a.txt").c_str(), false, nullptr);
    ASSERT_NE(nullptr, a);
    writeFile(L"a.txt", "x", true);
    ASSERT_TRUE(window.pumpUntil([&] { return watcher->queuedCount() > 0; }));
    // No file changes after this point, so the delivery below can only come from what was already
    // queued.
    registry->init(window.handle());
    EXPECT_TRUE(waitFor(a, FileChangeEvent::MODIFIED));
}

// Caught: callbacks ran under the watcher's lock, so one that opened a watch waited for
// the pool, which waited for the watcher's lock to hand over the next change.
TEST_F(FileWatcherTest, CallbacksMayAddAndRemoveWatches) {
    start(0);
    makeFolder(L"one");
    makeFolder(L"two");
    writeFile(L"one\\a.txt", "a");
    writeFile(L"two\\b.txt", "b");
    FileWatchObject* first = watcher->addObserver(dev(L"one").c_str(), false, nullptr);
    ASSERT_NE(nullptr, first);
    FileWatchObject* second = nullptr;
    // Removes the very watch whose callback is running. The test on second limits this to one run,
    // although more events for the first watch may be waiting.
    onCallback = [&](FileWatchObject* watch, FileChangeEvent*) {
        if (watch == first && !second) {
            second = watcher->addObserver(dev(L"two").c_str(), false, nullptr);
            watcher->removeObserver(first);
        }
    };
    // Keep the pool busy with changes while the callback opens a handle.
    for (int i = 0; i < 20; ++i)
        writeFile(L"one\\a.txt", "x", true);
    ASSERT_TRUE(window.pumpUntil([&] { return second != nullptr; }));
    writeFile(L"two\\b.txt", "y", true);
    EXPECT_TRUE(waitFor(second, FileChangeEvent::MODIFIED, L"b.txt"));
    // Only the handle for "two" is left; the one for "one" closed with the removal inside the
    // callback.
    EXPECT_EQ(1u, watcher->handleCount());
}

} // namespace

TEST_F(FileWatcherTest, ChangesLostInABurstReachAFolderWatch) {
    start(0);
    makeFolder(L"dir");
    // Recursive, like the handle opened below; recursive and plain watches do not share a handle,
    // so both must agree for the read to be shared.
    FileWatchObject* folder = watcher->addObserver(dev(L"dir").c_str(), true, nullptr);
    ASSERT_TRUE(folder);
    // The watcher's read of the folder is shared: held, it leaves the burst below to pile up.
    zemtest::HeldWatch held;
    zem::DirObserverHandle* holding = zem::fileOpenWatchHandle(dev(L"dir").c_str(), &held, true);
    ASSERT_NE(nullptr, holding);
    held.closeWith([holding] { zem::fileCloseWatchHandle(holding); });
    writeFile(L"dir\\first.txt", "x");
    // The burst may start only once the callback is blocked, otherwise the changes would be read
    // as they come and none would be lost.
    ASSERT_TRUE(held.waitUntilHolding());
    // The long names help to fill the change buffer: the 600 names alone come to 14,290
    // characters, or 28,580 bytes in UTF-16.
    for (int i = 0; i < 600; ++i)
        writeFile(L"dir\\a_burst_of_files_" + std::to_wstring(i) + L".txt", "x");
    held.letGo();
    // When single changes can no longer be told, the folder watch gets LOST in their place, so
    // that its owner knows to look at the folder again.
    EXPECT_TRUE(waitFor(folder, FileChangeEvent::LOST));
}

/*
 * Runs a real ProjectUpdater over temporary folders and checks that the project tree follows the
 * disk, first by a scan and then by watching. Scans end on a worker, but their results enter the
 * tree while the test window's messages are pumped, so the tests change the disk, pump until the
 * tree or the finish count has the expected state, and then compare. The tree is compared as one
 * string built from the sorted names. Other tests suspend, stop or delete in the middle of an
 * update and check that late results do no harm.
 */
#include "corvel/projects/ProjectUpdater.h"
#include "WorkspaceDevices.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "support/HeldWatch.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestWindow.h"
#include "zem/files/FileIO.h"
#include "zem/files/FileWatcher.h"
#include "zem/thread/MessageRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using corvel::Project;
using corvel::ProjectFolder;
using corvel::ProjectItem;
using corvel::ProjectUpdater;
using corvel::ProjectVirtualFolder;

namespace {

class ProjectUpdaterTest : public ::testing::Test {
protected:
    // The order matters: the registry needs the window's handle, and the project is given a raw
    // pointer to the updater, which therefore has to exist first. The root is set before the tests
    // attach folders to it.
    void SetUp() override {
        ASSERT_NE(nullptr, window.handle()) << "windows need a display (run under Xvfb)";
        workspacetest::WorkspaceDevices::ensure();
        registry = std::make_unique<zem::MessageRegistry>();
        registry->init(window.handle());
        dir = zemtest::makeTempFolder(L"projupd");
        ASSERT_FALSE(dir.empty());
        updater = std::make_unique<ProjectUpdater>(nullptr);
        updater->init();
        project = std::make_unique<Project>(nullptr, updater.get());
        auto root = std::make_unique<ProjectVirtualFolder>(project.get());
        root->setName(L"Demo");
        project->setRoot(std::move(root));
        project->updateFinished().add(&ProjectUpdaterTest::finished, this);
    }
    // Undoes SetUp in reverse: the project goes before the updater it points to, and the registry
    // is shut down after both. The null checks are needed because TearDown also runs when an
    // ASSERT in SetUp returned early, and because one test deletes the project itself.
    void TearDown() override {
        if (updater && project)
            updater->stopUpdate(project.get());
        project.reset();
        updater.reset();
        if (registry && registry->isActive())
            registry->shutdown();
        registry.reset();
        zemtest::removeTree(dir);
    }
    // Static because the event calls a plain function with the pointer given to add(), which is
    // the fixture here.
    static void finished(void* self, Project*) { ++static_cast<ProjectUpdaterTest*>(self)->finishedCount; }

    // Makes the folder on disk and a matching item under the project's root. The project owns the
    // item once it is attached, so the returned pointer is good only until the item is removed or
    // the project deleted.
    ProjectFolder* addRealFolder(const std::wstring& name) {
        CreateDirectoryW((dir + name).c_str(), nullptr);
        std::unique_ptr<ProjectItem> item = project->createItem(ProjectItem::KIND_FOLDER, nullptr);
        item->setPath(dir + name);
        return static_cast<ProjectFolder*>(project->attachItem(std::move(item), project->getRoot()));
    }
    // The count runs over the whole test and is not reset: a test that waits for a second scan has
    // to ask for scanned(2), as scanned() would return at once. Gives false if the time runs out
    // first.
    bool scanned(int count = 1) {
        return window.pumpUntil([&] { return finishedCount >= count; });
    }
    // The names under a folder, sorted, joined by ','; folders end in '\'.
    static std::wstring names(const ProjectFolder* folder) {
        std::vector<std::wstring> out;
        for (size_t i = 0; i < folder->childCount(); ++i) {
            const ProjectItem* child = folder->childAt(i);
            std::wstring text = child->name() + (child->isFolder() ? L"\\" : L"");
            // Folders carry their content in brackets, so one string shows the whole subtree: sub
            // holding b.txt gives "sub\(b.txt)", an empty folder "in\()".
            if (child->isFolder())
                text += L"(" + names(static_cast<const ProjectFolder*>(child)) + L")";
            out.push_back(text);
        }
        // Makes the result independent of the order in which entries reached the tree. The order
        // is by character code, so "MiXeD.TXT" comes before "b.txt", and a name starting with
        // U+00DC comes after both.
        std::sort(out.begin(), out.end());
        std::wstring joined;
        for (const std::wstring& name : out)
            joined += (joined.empty() ? L"" : L",") + name;
        return joined;
    }

    // Declared first and so destroyed last, after the registry that was given its handle.
    zemtest::TestWindow window;
    std::unique_ptr<zem::MessageRegistry> registry;
    std::unique_ptr<ProjectUpdater> updater;
    std::unique_ptr<Project> project;
    std::wstring dir; // ends in '\'
    int finishedCount = 0;
};

} // namespace

TEST_F(ProjectUpdaterTest, InitMakesOneLowPriorityWorkerAndASlowWatcher) {
    EXPECT_EQ(1u, updater->getScheduler()->workerCount());
    EXPECT_EQ(std::wstring(L"ProjectWatcher"), updater->getWatcher()->getName());
    EXPECT_EQ(1000, updater->getWatcher()->getHoldBack());
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, updater->getWatcher()->getThreadPriority());
    EXPECT_EQ(std::wstring(L"ProjectScheduler"), updater->getScheduler()->name());
}

TEST_F(ProjectUpdaterTest, ScanSkipsHiddenEntriesAndMarksReadOnlyFiles) {
    ProjectFolder* src = addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\a.txt", "a");
    zemtest::writeNativeFile(dir + L"src\\ro.txt", "r");
    SetFileAttributesW((dir + L"src\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    zemtest::writeNativeFile(dir + L"src\\hidden.txt", "h");
    SetFileAttributesW((dir + L"src\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW((dir + L"src\\sub").c_str(), nullptr);
    zemtest::writeNativeFile(dir + L"src\\sub\\b.txt", "b");
    CreateDirectoryW((dir + L"src\\.git").c_str(), nullptr);
    // The folder is skipped for its hidden attribute, so the test has to set it: a leading dot
    // alone does not hide anything on Windows.
    SetFileAttributesW((dir + L"src\\.git").c_str(), FILE_ATTRIBUTE_HIDDEN);

    zemtest::LogCapture log;
    updater->startUpdate(project.get());
    // The second start is deliberate: it must not begin another scan, only log that one is
    // running. The count at the end of the test expects that line exactly once.
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());
    EXPECT_EQ(L"a.txt,ro.txt,sub\\(b.txt)", names(src));
    ProjectItem* ro = src->findChildByName(L"ro.txt", false);
    ASSERT_NE(nullptr, ro);
    EXPECT_TRUE(ro->hasFlag(ProjectItem::FLAG_READ_ONLY));
    EXPECT_FALSE(src->findChildByName(L"a.txt", false)->hasFlag(ProjectItem::FLAG_READ_ONLY));
    std::vector<ProjectItem*> found;
    EXPECT_TRUE(project->findByPath((dir + L"src\\sub\\b.txt").c_str(), found)) << "scanned items are indexed";
    // Scans key entries from their folder's resolved path: the keys must be the file layer's.
    for (const wchar_t* name : {L"MiXeD.TXT", L"\u00dcn\u00ef.txt"}) {
        zemtest::writeNativeFile(dir + L"src\\sub\\" + name, "x");
    }
    // The folder item was made by the first scan, so it can be looked up only after scanned() has
    // returned.
    ProjectFolder* sub = static_cast<ProjectFolder*>(src->findChildByName(L"sub", false));
    ASSERT_NE(nullptr, sub);
    updater->scanFolder(sub, false);
    // A scan of a single folder also ends with updateFinished, which brings the count to 2.
    ASSERT_TRUE(scanned(2));
    // Asks with other capitals than the disk has (SRC for src, mixed.txt for MiXeD.TXT), so it
    // succeeds only if the key ignores case.
    EXPECT_TRUE(project->findByPath((dir + L"SRC\\sub\\mixed.txt").c_str(), found));
    EXPECT_TRUE(project->findByPath((dir + L"src\\sub\\\u00dcn\u00ef.txt").c_str(), found));
    EXPECT_EQ(L"MiXeD.TXT,b.txt,\u00dcn\u00ef.txt", names(sub));

    size_t already = 0;
    for (const auto& line : log.lines())
        already += line.text.find(L"Project \"Demo\": update already started") == 0;
    EXPECT_EQ(1u, already);
}

TEST_F(ProjectUpdaterTest, ChangesOnDiskReachTheTreeAfterTheScan) {
    ProjectFolder* src = addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\a.txt", "a");
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());
    // Kept to compare after the rename below: b.txt must be this same item and not a new one put
    // in place of a removed a.txt.
    ProjectItem* a = src->findChildByName(L"a.txt", false);
    ASSERT_NE(nullptr, a);

    zemtest::writeNativeFile(dir + L"src\\new.txt", "n");
    EXPECT_TRUE(window.pumpUntil([&] { return src->findChildByName(L"new.txt", false) != nullptr; }));
    zemtest::writeNativeFile(dir + L"src\\secret.txt", "s");
    // The file exists unhidden for a moment before this call. Its absence is checked at the end,
    // after the later rename and deletion have arrived, so that its own change had time to come
    // through.
    SetFileAttributesW((dir + L"src\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(MoveFileW((dir + L"src\\a.txt").c_str(), (dir + L"src\\b.txt").c_str()));
    EXPECT_TRUE(window.pumpUntil([&] { return src->findChildByName(L"b.txt", false) != nullptr; }));
    EXPECT_EQ(a, src->findChildByName(L"b.txt", false)) << "a rename keeps the item";
    DeleteFileW((dir + L"src\\new.txt").c_str());
    EXPECT_TRUE(window.pumpUntil([&] { return src->findChildByName(L"new.txt", false) == nullptr; }));
    EXPECT_EQ(nullptr, src->findChildByName(L"secret.txt", true)) << "hidden files never enter";
}

// The watch is in place before the scan lists the folders: a change between the listing
// and the watch was lost, and under Wine a recursive watch sees only the folders listed
// after it began, so files made in a nested folder never reached the tree.
TEST_F(ProjectUpdaterTest, ChangesInNestedFoldersReachTheTree) {
    ProjectFolder* src = addRealFolder(L"src");
    CreateDirectoryW((dir + L"src\\deep").c_str(), nullptr);
    CreateDirectoryW((dir + L"src\\deep\\deeper").c_str(), nullptr);
    zemtest::writeNativeFile(dir + L"src\\deep\\deeper\\a.txt", "a");
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());
    ASSERT_EQ(L"deep\\(deeper\\(a.txt))", names(src));

    zemtest::writeNativeFile(dir + L"src\\deep\\n.txt", "n");
    zemtest::writeNativeFile(dir + L"src\\deep\\deeper\\m.txt", "m");
    // Waits for the state of the whole tree and not for single changes, because the two files may
    // arrive in either order or together.
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"deep\\(deeper\\(a.txt,m.txt),n.txt)"; }))
        << names(src);
    DeleteFileW((dir + L"src\\deep\\deeper\\a.txt").c_str());
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"deep\\(deeper\\(m.txt),n.txt)"; })) << names(src);

    // A move between two folders of the watch comes as a rename whose new name lies in
    // another folder: the entry left the folder it was in only in the tree.
    ASSERT_TRUE(MoveFileW((dir + L"src\\deep\\deeper\\m.txt").c_str(), (dir + L"src\\m.txt").c_str()));
    // The emptied folder stays in the tree as "deeper\()", while m.txt now stands directly under
    // src.
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"deep\\(deeper\\(),n.txt),m.txt"; })) << names(src);
    ASSERT_TRUE(MoveFileW((dir + L"src\\m.txt").c_str(), (dir + L"src\\deep\\deeper\\k.txt").c_str()));
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"deep\\(deeper\\(k.txt),n.txt)"; })) << names(src);
    // Moves a folder that has content: k.txt must come along under the new name, and nothing of
    // "deeper" may stay behind in deep.
    ASSERT_TRUE(MoveFileW((dir + L"src\\deep\\deeper").c_str(), (dir + L"src\\moved").c_str()));
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"deep\\(n.txt),moved\\(k.txt)"; })) << names(src);
}

// A folder renamed on disk keeps its place in the tree, and what is made in it afterwards,
// and in its sub-folders, reaches the tree under the new name: renamed by another program,
// and renamed by this one (the tree first, the disk while the updater is held back).
TEST_F(ProjectUpdaterTest, ChangesInARenamedFolderReachTheTree) {
    ProjectFolder* src = addRealFolder(L"src");
    CreateDirectoryW((dir + L"src\\fa").c_str(), nullptr);
    CreateDirectoryW((dir + L"src\\fa\\in").c_str(), nullptr);
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());
    ASSERT_EQ(L"fa\\(in\\())", names(src));

    ASSERT_TRUE(MoveFileW((dir + L"src\\fa").c_str(), (dir + L"src\\fb").c_str()));
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"fb\\(in\\())"; })) << names(src);
    zemtest::writeNativeFile(dir + L"src\\fb\\z.txt", "z");
    // One file goes directly into the renamed folder and one into its sub-folder, since the path
    // of the sub-folder changed as well although it was not renamed itself.
    zemtest::writeNativeFile(dir + L"src\\fb\\in\\y.txt", "y");
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"fb\\(in\\(y.txt),z.txt)"; })) << names(src);

    // Between the next two calls the tree says fc while the disk still says fb. The suspension
    // keeps the updater from acting on that state.
    updater->suspend(project.get(), true);
    ASSERT_TRUE(project->renameItem(src->findChildByName(L"fb", false), L"fc"));
    ASSERT_TRUE(MoveFileW((dir + L"src\\fb").c_str(), (dir + L"src\\fc").c_str()));
    updater->suspend(project.get(), false);
    // Written after the suspension ends. The expected tree has x.txt beside the earlier y.txt, so
    // the folder kept its content and is followed under its third name.
    zemtest::writeNativeFile(dir + L"src\\fc\\in\\x.txt", "x");
    EXPECT_TRUE(window.pumpUntil([&] { return names(src) == L"fc\\(in\\(x.txt,y.txt),z.txt)"; })) << names(src);
}

TEST_F(ProjectUpdaterTest, SuspensionHoldsResultsBackAndStopLeavesTheTree) {
    ProjectFolder* src = addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\a.txt", "a");
    updater->startUpdate(project.get());
    // Comes before messages are pumped, so the scan's result cannot have been merged yet, however
    // fast the worker is.
    updater->suspend(project.get(), true);
    // The scan ends on the worker; its merge waits for the suspension to end.
    window.pumpUntil([&] { return false; }, 300);
    EXPECT_EQ(0u, src->childCount());
    EXPECT_EQ(0, finishedCount);
    updater->suspend(project.get(), false);
    ASSERT_TRUE(scanned());
    EXPECT_EQ(1u, src->childCount());

    // Stopping drops the watch, as the missing WATCH_TAG shows, but leaves the scanned items in
    // the tree. The wait of 1500 that follows is longer than the watcher's hold-back of 1000, so a
    // change still being followed would have had time to show.
    updater->stopUpdate(project.get());
    EXPECT_FALSE(updater->isUpdating(project.get()));
    EXPECT_EQ(nullptr, src->getTag(ProjectUpdater::WATCH_TAG));
    zemtest::writeNativeFile(dir + L"src\\late.txt", "l");
    window.pumpUntil([&] { return false; }, 1500);
    EXPECT_EQ(1u, src->childCount()) << "a stopped project is no longer followed";
}

TEST_F(ProjectUpdaterTest, FolderThatCannotBeReadIsMarked) {
    // Built by hand because addRealFolder would create the folder on disk, and here it must be
    // missing. The update still has to finish, with the failure kept on the item.
    std::unique_ptr<ProjectItem> made = project->createItem(ProjectItem::KIND_FOLDER, nullptr);
    made->setPath(dir + L"missing");
    ProjectItem* item = project->attachItem(std::move(made), project->getRoot());
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());
    EXPECT_TRUE(item->hasFlag(ProjectItem::FLAG_ERROR));
    EXPECT_NE(nullptr, item->getError());
}

TEST_F(ProjectUpdaterTest, ACopiedFolderIsScannedOnceWhereItLands) {
    ProjectFolder* src = addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\a.txt", "a");
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());
    ProjectItem* group =
        project->attachItem(project->createItem(ProjectItem::KIND_VIRTUAL_FOLDER, L"group"), project->getRoot());
    std::unique_ptr<ProjectItem> copy = src->clone(0);
    // Marks the clone as a fresh copy. Attaching it clears the flag and starts its scan, which the
    // checks right after attachItem confirm.
    copy->setFlags(ProjectItem::FLAG_NEW_COPY);
    ProjectFolder* landed = static_cast<ProjectFolder*>(copy.get());
    zemtest::writeNativeFile(dir + L"src\\b.txt", "b"); // the copy learns of it by its own scan
    project->attachItem(std::move(copy), static_cast<ProjectFolder*>(group));
    EXPECT_FALSE(landed->hasFlag(ProjectItem::FLAG_NEW_COPY));
    // Read before messages are pumped again, so the scan cannot have been merged and its tag must
    // still be there. After the second finish the tag must be gone.
    EXPECT_NE(nullptr, landed->getTag(ProjectUpdater::JOB_TAG)) << "one scan runs for the copy";
    EXPECT_NE(nullptr, landed->getTag(ProjectUpdater::WATCH_TAG)) << "a folder under a virtual folder is watched";
    ASSERT_TRUE(scanned(2));
    EXPECT_EQ(L"a.txt,b.txt", names(landed));
    EXPECT_EQ(nullptr, landed->getTag(ProjectUpdater::JOB_TAG));
}

TEST_F(ProjectUpdaterTest, DetachingAFolderWhileItIsScannedEndsTheScan) {
    ProjectFolder* src = addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\a.txt", "a");
    updater->startUpdate(project.get());
    updater->suspend(project.get(), true); // the scan's result waits for the merge
    window.pumpUntil([&] { return false; }, 200);
    // Frees the folder, so src must not be used from here on.
    project->removeItem(src);
    updater->suspend(project.get(), false);
    // Checked without pumping: the finish has to be reported within the removal or the end of the
    // suspension, not by a later message.
    EXPECT_EQ(1, finishedCount) << "the update ends when its last scan is dropped";
    EXPECT_EQ(0u, project->getRoot()->childCount());
    window.pumpUntil([&] { return false; }, 200);
    // The one entry left in the index is the root; a late merge would have added a.txt.
    EXPECT_EQ(1u, project->indexSize()) << "nothing was merged into the freed folder";
}

TEST_F(ProjectUpdaterTest, DeletingAProjectStopsItsUpdate) {
    addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\a.txt", "a");
    updater->startUpdate(project.get());
    // Only the address is kept, and it dangles after the reset. isUpdating may look it up but must
    // not read through it.
    Project* gone = project.get();
    project.reset();
    EXPECT_FALSE(updater->isUpdating(gone));
    window.pumpUntil([&] { return false; }, 200); // a finished scan arriving now finds no project
}

TEST_F(ProjectUpdaterTest, ABurstOfChangesTooBigToBeToldIsFoundByAScan) {
    ProjectFolder* src = addRealFolder(L"src");
    zemtest::writeNativeFile(dir + L"src\\kept.txt", "k");
    zemtest::writeNativeFile(dir + L"src\\gone.txt", "g");
    updater->startUpdate(project.get());
    ASSERT_TRUE(scanned());

    // A checkout or a build: more changes at once than the system can tell one by one.
    zemtest::HeldWatch held;
    // A second watch on the same folder, apart from the updater's own, whose observer holds until
    // letGo() is called. The handle is closed through the function given to closeWith.
    zem::DirObserverHandle* holding = zem::fileOpenWatchHandle((dir + L"src").c_str(), &held, true);
    ASSERT_NE(nullptr, holding);
    held.closeWith([holding] { zem::fileCloseWatchHandle(holding); });
    zemtest::writeNativeFile(dir + L"src\\first.txt", "f");
    // first.txt is the change that sets off the holding. The deletion and the burst must come
    // after this point, so that they pile up while the watch is held.
    ASSERT_TRUE(held.waitUntilHolding());
    ASSERT_TRUE(DeleteFileW((dir + L"src\\gone.txt").c_str()));
    CreateDirectoryW((dir + L"src\\sub").c_str(), nullptr);
    zemtest::writeNativeFile(dir + L"src\\sub\\deep.txt", "d");
    const size_t BURST = 600;
    for (size_t i = 0; i < BURST; ++i)
        zemtest::writeNativeFile(dir + L"src\\a_burst_of_files_" + std::to_wstring(i) + L".txt", "x");
    // Called only after the last file is written, so the whole burst is on disk before the changes
    // are worked through.
    held.letGo();

    // kept, first, sub and the burst; gone is gone.
    EXPECT_TRUE(window.pumpUntil([&] { return src->childCount() == BURST + 3; })) << src->childCount();
    EXPECT_EQ(nullptr, src->findChildByName(L"gone.txt", false));
    ProjectItem* sub = src->findChildByName(L"sub", false);
    ASSERT_NE(nullptr, sub);
    // deep.txt is not among the 603 children counted above, as it lies one level down. Finding it
    // shows that the scan also went into the new folder.
    EXPECT_EQ(L"deep.txt", names(static_cast<ProjectFolder*>(sub)));
    // The burst is numbered from 0 to 599, so this is its last file.
    EXPECT_NE(nullptr, src->findChildByName(L"a_burst_of_files_599.txt", false));
}

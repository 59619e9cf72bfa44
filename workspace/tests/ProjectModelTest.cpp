/*
 * Tests the Project tree without a manager: how items of the three kinds work out their paths, how
 * attaching and detaching keep the path index, the parent links and the notifications in step, and
 * how a scanned folder is merged into the tree. Each test starts with a project whose root is the
 * virtual folder Demo. Items built by hand are passed over with attachItem, after which the tree
 * owns them and the tests keep plain pointers. A Recorder logs the notifications so that their
 * order can be compared.
 */
#include "WorkspaceDevices.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "support/TempFolder.h"
#include "zem/base/Error.h"
#include "zem/base/Exception.h"
#include "zem/base/Format.h"
#include "zem/files/FileIO.h"
#include "zem/thread/Thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using corvel::Project;
using corvel::ProjectFolder;
using corvel::ProjectItem;
using corvel::ProjectVirtualFolder;

namespace {

// Records the notifications of a project as "added:name", "removing:name" ... in order.
class Recorder {
public:
    // Registers its own address with the project, so a Recorder must stay where it is while the
    // project can still raise events.
    explicit Recorder(Project& project) {
        project.itemAdded().add(&Recorder::added, this);
        project.itemRemoving().add(&Recorder::removing, this);
        project.itemNameChanged().add(&Recorder::renamed, this);
        project.projectModified().add(&Recorder::modified, this);
    }
    std::vector<std::wstring> events;

private:
    static void added(void* self, ProjectItem* item) { push(self, L"added:" + item->name()); }
    // Removing is raised while the item is still whole; its name is copied at once, because the
    // item may be gone when the log is compared.
    static void removing(void* self, ProjectItem* item) { push(self, L"removing:" + item->name()); }
    static void renamed(void* self, ProjectItem* item) { push(self, L"renamed:" + item->name()); }
    static void modified(void* self, Project*) { push(self, L"modified"); }
    static void push(void* self, const std::wstring& text) { static_cast<Recorder*>(self)->events.push_back(text); }
};

class ProjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        workspacetest::WorkspaceDevices::ensure();
        dir = zemtest::makeTempFolder(L"projmodel");
        ASSERT_FALSE(dir.empty());
        project = std::make_unique<Project>(nullptr);
        auto root = std::make_unique<ProjectVirtualFolder>(project.get());
        root->setName(L"Demo");
        project->setRoot(std::move(root));
    }
    void TearDown() override {
        project.reset();
        zemtest::removeTree(dir);
    }
    ProjectVirtualFolder* root() { return project->getRoot(); }
    // Gives the item its path before attaching it, so that the index gets the key of the final
    // path. Nothing has to exist on disk, unlike with addPath.
    ProjectFolder* addFolder(const std::wstring& path, ProjectFolder* into) {
        std::unique_ptr<ProjectItem> item = project->createItem(ProjectItem::KIND_FOLDER, nullptr);
        item->setPath(path);
        return static_cast<ProjectFolder*>(project->attachItem(std::move(item), into));
    }
    ProjectItem* addBareFile(const std::wstring& name, ProjectFolder* into) {
        return project->attachItem(project->createItem(ProjectItem::KIND_FILE, name.c_str()), into);
    }

    std::wstring dir; // ends in '\'
    std::unique_ptr<Project> project;
};

::testing::AssertionResult pathIs(const ProjectItem* item, const std::wstring& expected) {
    std::wstring actual = item->getPath();
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "path " << ::testing::PrintToString(actual) << ", expected "
                                         << ::testing::PrintToString(expected);
}

} // namespace

TEST_F(ProjectModelTest, KindsAndTypes) {
    const struct {
        int kind;
        uint32_t type;
        bool folder;
    } rows[] = {{0, 0xe9bc9fe9u, false}, {1, 0x9cebd282u, true}, {2, 0xbdbba33cu, true}};
    for (const auto& row : rows) {
        std::unique_ptr<ProjectItem> item = project->createItem(row.kind, L"x");
        ASSERT_NE(nullptr, item) << row.kind;
        EXPECT_EQ(row.kind, item->getKind());
        EXPECT_EQ(row.type, item->getType());
        EXPECT_EQ(row.folder, item->isFolder());
        EXPECT_EQ(L"x", item->name());
    }
    // Kinds run from 0 to 2; a number on either side gives null and no default item.
    EXPECT_EQ(nullptr, project->createItem(3, nullptr));
    EXPECT_EQ(nullptr, project->createItem(-1, nullptr));
    EXPECT_EQ(0x1941767eu, project->getType());
}

TEST_F(ProjectModelTest, PathsOfFilesFoldersAndVirtualFolders) {
    ProjectFolder* real = addFolder(L"C:\\src\\", root());
    EXPECT_TRUE(pathIs(real, L"C:\\src")) << "one trailing separator is dropped from a folder";
    ProjectItem* bare = addBareFile(L"main.cpp", real);
    EXPECT_TRUE(pathIs(bare, L"C:\\src\\main.cpp")) << "a bare name follows its folder";
    // Only the last part of the folder's path changes, C:\src to C:\lib. The file stores just its
    // name, so its full path follows without being touched.
    project->renameItem(real, L"lib");
    EXPECT_TRUE(pathIs(bare, L"C:\\lib\\main.cpp"));

    std::unique_ptr<ProjectItem> file = project->createItem(ProjectItem::KIND_FILE, nullptr);
    file->setPath(L"C:\\src\\");
    EXPECT_EQ(L"", file->name()) << "a file keeps the text unchanged, so its name is empty";
    EXPECT_TRUE(pathIs(file.get(), L"C:\\src\\"));

    std::unique_ptr<ProjectItem> loose = project->createItem(ProjectItem::KIND_FILE, L"a.txt");
    // With no parent there is no directory to put in front, so the address of the item goes into
    // the path and keeps two loose items of the same name apart.
    EXPECT_TRUE(pathIs(loose.get(), zem::format(L".\\ProjectItem_%p a.txt", static_cast<void*>(loose.get()))));
    std::unique_ptr<ProjectItem> empty = project->createItem(ProjectItem::KIND_FILE, nullptr);
    EXPECT_TRUE(pathIs(empty.get(), L"empty_name"));
    EXPECT_TRUE(pathIs(root(), zem::format(L".\\VirtualFolder_%p Demo", static_cast<void*>(root()))));

    std::unique_ptr<ProjectItem> full = project->createItem(ProjectItem::KIND_FILE, nullptr);
    full->setPath(L"D:\\docs\\readme.txt");
    full->setName(L"notes.txt");
    EXPECT_TRUE(pathIs(full.get(), L"D:\\docs\\notes.txt")) << "renaming keeps the directory part";
}

TEST_F(ProjectModelTest, OverlapsPath) {
    ProjectFolder* real = addFolder(dir + L"src", root());
    // Overlap counts in both directions: a path below the folder and the directory above it both
    // match, and letter case is ignored.
    EXPECT_TRUE(real->overlapsPath((dir + L"SRC\\a.txt").c_str()));
    EXPECT_TRUE(real->overlapsPath(dir.c_str()));
    EXPECT_FALSE(real->overlapsPath((dir + L"lib").c_str()));
    EXPECT_TRUE(root()->overlapsPath((dir + L"src\\x").c_str())) << "a virtual folder asks its children";
    EXPECT_FALSE(root()->overlapsPath(L"Q:\\elsewhere"));
}

TEST_F(ProjectModelTest, NotificationOrderAndTheModifiedRule) {
    // The whole subtree is put together before it is attached, and the plain pointer is taken
    // before the owner is moved away. The recorder therefore sees one attach that covers four
    // items.
    auto made = std::make_unique<ProjectVirtualFolder>(project.get());
    made->setName(L"group");
    ProjectVirtualFolder* group = made.get();
    ProjectFolder* real = group->appendChild(std::make_unique<ProjectFolder>(project.get()));
    real->setPath(dir + L"src");
    real->appendChild(project->createItem(0, L"a.txt"));
    real->appendChild(project->createItem(0, L"b.txt"));
    Recorder recorder(*project);
    project->attachItem(std::move(made), root());
    EXPECT_EQ((std::vector<std::wstring>{L"added:group", L"added:src", L"added:a.txt", L"added:b.txt", L"modified"}),
              recorder.events)
        << "pre-order on attach";
    EXPECT_TRUE(project->isModified());
    // Root, group, src, a.txt and b.txt: each attached item has one index entry, the root
    // included.
    EXPECT_EQ(5u, project->indexSize());

    project->setModified(false);
    recorder.events.clear();
    addBareFile(L"c.txt", real);
    EXPECT_EQ(std::vector<std::wstring>{L"added:c.txt"}, recorder.events) << "a real folder does not modify";
    EXPECT_FALSE(project->isModified());

    recorder.events.clear();
    EXPECT_FALSE(project->renameItem(real->childAt(0), L"a.txt"));
    EXPECT_TRUE(recorder.events.empty()) << "renaming to the current name does nothing";
    // The renamed file keeps its place as the first child; the removals below therefore start with
    // z.txt, not end with it.
    EXPECT_TRUE(project->renameItem(real->childAt(0), L"z.txt"));
    EXPECT_EQ(std::vector<std::wstring>{L"renamed:z.txt"}, recorder.events);

    recorder.events.clear();
    project->removeItem(group);
    EXPECT_EQ((std::vector<std::wstring>{L"removing:z.txt", L"removing:b.txt", L"removing:c.txt", L"removing:src",
                                         L"removing:group", L"modified"}),
              recorder.events)
        << "post-order on detach";
    // Of six entries, the five of group's subtree are gone and the root is left.
    EXPECT_EQ(1u, project->indexSize());
}

TEST_F(ProjectModelTest, IndexFollowsRenamesAndFindsByPath) {
    ProjectFolder* real = addFolder(dir + L"src", root());
    ProjectItem* file = addBareFile(L"a.txt", real);
    std::vector<ProjectItem*> found;
    ASSERT_TRUE(project->findByPath((dir + L"SRC\\A.TXT").c_str(), found));
    EXPECT_EQ(std::vector<ProjectItem*>{file}, found);
    // Changes the project only; no such folder exists on disk. Every key below the folder depends
    // on its path, so the file has to be found under lib and no longer under src.
    project->renameItem(real, L"lib");
    EXPECT_FALSE(project->findByPath((dir + L"src\\a.txt").c_str(), found));
    ASSERT_TRUE(project->findByPath((dir + L"lib\\a.txt").c_str(), found)) << "the subtree is re-keyed";
    EXPECT_EQ(file, found[0]);
    EXPECT_TRUE(project->isInIndex(file));
    EXPECT_FALSE(project->findByPath(L"nodevice:x", found));
}

// Caught: detaching cleared the keys, and attaching again indexed the subtree under key 0,
// so a moved subtree could no longer be found by its paths.
TEST_F(ProjectModelTest, ASubtreeAttachedAgainIsFoundUnderItsPaths) {
    // Builds root with group and other; group holds the real folder src, with a.txt in it, and the
    // file b.txt with its full path. With the root that makes the six index entries checked after
    // each move.
    auto* group = static_cast<ProjectVirtualFolder*>(
        project->attachItem(project->createItem(ProjectItem::KIND_VIRTUAL_FOLDER, L"group"), root()));
    auto* other = static_cast<ProjectVirtualFolder*>(
        project->attachItem(project->createItem(ProjectItem::KIND_VIRTUAL_FOLDER, L"other"), root()));
    ProjectFolder* real = addFolder(dir + L"src", group);
    ProjectItem* bare = addBareFile(L"a.txt", real);
    std::unique_ptr<ProjectItem> made = project->createItem(ProjectItem::KIND_FILE, nullptr);
    made->setPath(dir + L"b.txt");
    ProjectItem* full = project->attachItem(std::move(made), group);

    struct Case {
        const char* what;
        ProjectItem* moved;
        ProjectFolder* into;
    };
    // The rows build on each other: group goes into other and back to the root, then src and b.txt
    // leave it one at a time. Changing the order changes what is tested.
    const Case cases[] = {
        {"a virtual folder moved into another", group, other},
        {"the same folder moved back", group, root()},
        {"a real folder moved on its own", real, other},
        {"a file with a full path", full, other},
    };
    for (const Case& c : cases) {
        project->attachItem(project->detachItem(c.moved), c.into);
        // The expected paths are the same in each round, since virtual folders add nothing to a
        // path. a.txt is looked up as well because it moves only along with src.
        const struct {
            ProjectItem* item;
            std::wstring path;
        } lookups[] = {{real, dir + L"src"}, {bare, dir + L"src\\a.txt"}, {full, dir + L"b.txt"}};
        for (const auto& lookup : lookups) {
            std::vector<ProjectItem*> found;
            EXPECT_TRUE(project->findByPath(lookup.path.c_str(), found)) << c.what << ": " << lookup.path;
            EXPECT_EQ(std::vector<ProjectItem*>{lookup.item}, found) << c.what << ": " << lookup.path;
        }
        EXPECT_EQ(6u, project->indexSize()) << c.what;
    }

    // Detached and attached again in two steps.
    std::unique_ptr<ProjectItem> taken = project->detachItem(real);
    ASSERT_EQ(real, taken.get()) << "the owner comes back to the caller";
    EXPECT_EQ(nullptr, real->getParent());
    // The key is 0 while detached, so attaching has to work out a new one from the path and cannot
    // reuse the old.
    EXPECT_EQ(0u, real->getKey());
    project->attachItem(std::move(taken), root());
    std::vector<ProjectItem*> found;
    EXPECT_TRUE(project->findByPath((dir + L"src\\a.txt").c_str(), found));
}

TEST_F(ProjectModelTest, CloneCopiesTheSubtreeWithoutParentOrIndexMark) {
    ProjectFolder* real = addFolder(dir + L"src", root());
    ProjectItem* file = addBareFile(L"a.txt", real);
    file->setFlags(ProjectItem::FLAG_READ_ONLY);
    zem::ErrorRecord record;
    record.code = 5;
    // Storing the record also raises FLAG_ERROR, which the clone is expected to carry.
    real->setError(record);
    std::unique_ptr<ProjectItem> copy = real->clone(0);
    EXPECT_EQ(nullptr, copy->getParent());
    EXPECT_EQ(ProjectItem::KIND_FOLDER, copy->getKind());
    EXPECT_FALSE(copy->hasFlag(ProjectItem::FLAG_INDEXED));
    EXPECT_TRUE(copy->hasFlag(ProjectItem::FLAG_ERROR));
    ASSERT_NE(nullptr, copy->getError());
    EXPECT_NE(real->getError(), copy->getError()) << "the error record is copied, not shared";
    ProjectFolder* copied = static_cast<ProjectFolder*>(copy.get());
    ASSERT_EQ(1u, copied->childCount());
    EXPECT_EQ(copied, copied->childAt(0)->getParent());
    EXPECT_TRUE(copied->childAt(0)->hasFlag(ProjectItem::FLAG_READ_ONLY));
    // Same path, same key. Having a key does not mean being in the index: the copy came back
    // without FLAG_INDEXED.
    EXPECT_EQ(real->getKey(), copy->getKey());
}

TEST_F(ProjectModelTest, AddPathNeedsAnExistingPath) {
    zemtest::writeNativeFile(dir + L"a.txt", "a");
    CreateDirectoryW((dir + L"sub").c_str(), nullptr);
    EXPECT_EQ(nullptr, project->addPath(dir + L"missing.txt", root()));
    ProjectItem* file = project->addPath(dir + L"a.txt", root());
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(pathIs(file, dir + L"a.txt")) << "a file under a virtual folder keeps its full path";
    ProjectItem* sub = project->addPath(dir + L"sub", root());
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(ProjectItem::KIND_FOLDER, sub->getKind());
    ProjectItem* inner = project->addPath(dir + L"a.txt", static_cast<ProjectFolder*>(sub));
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(L"a.txt", inner->getPathText()) << "a file under a real folder keeps only its name";
}

namespace {

// A scanned tree as the updater makes it: bare file names, folders with full paths.
std::unique_ptr<ProjectFolder> scanned(Project* project, const std::wstring& path,
                                       const std::vector<std::wstring>& files,
                                       const std::vector<std::wstring>& folders) {
    auto result = std::make_unique<ProjectFolder>(project);
    result->setPath(path);
    // Folders are put in before files, and merged items are added in this order: that is why x
    // comes before c.txt in the test below.
    for (const std::wstring& name : folders) {
        ProjectFolder* folder = result->appendChild(std::make_unique<ProjectFolder>(project));
        folder->setPath(path + L"\\" + name);
        folder->setScannedKey(zem::fileGetPathHash(folder->getPath().c_str(), nullptr));
    }
    for (const std::wstring& name : files) {
        ProjectItem* file = result->appendChild(std::make_unique<ProjectItem>(project));
        file->setName(name);
        // The key hashes the full path although the item stores a bare name; equal names in
        // different folders would otherwise share a key.
        file->setScannedKey(zem::fileGetPathHash((path + L"\\" + name).c_str(), nullptr));
    }
    return result;
}

} // namespace

TEST_F(ProjectModelTest, MergeKeepsIdentityAndReplacesWhatChangedSort) {
    std::wstring src = dir + L"src";
    ProjectFolder* real = addFolder(src, root());
    std::unique_ptr<ProjectFolder> first = scanned(project.get(), src, {L"a.txt", L"b.txt", L"x"}, {});
    project->mergeSubTree(real, first.get());
    ASSERT_EQ(3u, real->childCount());
    ProjectItem* a = real->childAt(0);

    project->setModified(false);
    // Listens only from here on, so the three items of the first merge are not in the log.
    Recorder recorder(*project);
    std::unique_ptr<ProjectFolder> same = scanned(project.get(), src, {L"a.txt", L"b.txt", L"x"}, {});
    project->mergeSubTree(real, same.get());
    EXPECT_TRUE(recorder.events.empty()) << "an unchanged rescan raises nothing";
    EXPECT_EQ(a, real->childAt(0)) << "items keep their identity";

    // Against the tree, b.txt is gone, c.txt is new and x has the same path but another kind. A
    // changed kind counts as another item, so x is removed and added again, and removals come
    // before additions.
    std::unique_ptr<ProjectFolder> changed = scanned(project.get(), src, {L"a.txt", L"c.txt"}, {L"x"});
    project->mergeSubTree(real, changed.get());
    EXPECT_EQ((std::vector<std::wstring>{L"removing:b.txt", L"removing:x", L"added:x", L"added:c.txt"}),
              recorder.events);
    ASSERT_EQ(3u, real->childCount());
    EXPECT_EQ(a, real->childAt(0));
    EXPECT_EQ(ProjectItem::KIND_FOLDER, real->childAt(1)->getKind()) << "the file that became a folder";
    EXPECT_FALSE(real->childAt(1)->hasFlag(ProjectItem::FLAG_MERGE_MARK));
    EXPECT_EQ(real, real->childAt(1)->getParent());
    EXPECT_FALSE(project->isModified()) << "merges inside real folders do not modify the project";
}

TEST_F(ProjectModelTest, TreeOperationsBelongToTheMainThread) {
    Project* p = project.get();
    ProjectVirtualFolder* r = root();
    std::unique_ptr<ProjectItem> item = p->createItem(0, L"a");
    std::wstring message;
    std::thread other([&] {
        try {
            // Only the attach runs on the other thread; the item was made on the main one. The
            // exception has to be caught in here, since one leaving a thread function ends the
            // program.
            p->attachItem(std::move(item), r);
        } catch (const zem::IllegalStateException& e) {
            message = e.message();
        }
    });
    other.join();
    // Read after join(), so the two threads never touch message at the same time.
    EXPECT_EQ(L"Not a main thread.", message);
    // The refusal comes before the tree is changed.
    EXPECT_EQ(0u, r->childCount());
}

/*
 * Tests a project window against real folders on disk, a live tree control and the dialogs its
 * commands open. The fixture builds a temporary folder, a project with that folder as its first
 * root child, and a window with its tree; tests then change the project or call the window's
 * commands and compare three views of the result: tree texts, project items and files on disk.
 * Tree entries are reached through the window's lookup by item, so a project must be attached
 * before a lookup. Dialogs are driven by a list of steps handed over with the command, and work
 * the window puts off is awaited by pumping messages. One test counts window messages through a
 * thread hook to show how often the tree is sorted and redrawn.
 */
#include "corvel/projects/ProjectWindow.h"
#include "../../ui_framework/widgets/tests/WidgetHost.h"
#include "PromptSteps.h"
#include "WorkspaceDevices.h"
#include "corvel/document/ScopePath.h"
#include "corvel/projects/Project.h"
#include "corvel/projects/ProjectFolder.h"
#include "corvel/projects/ProjectInfo.h"
#include "corvel/projects/ProjectItemNames.h"
#include "corvel/projects/ProjectManager.h"
#include "corvel/projects/ProjectTreeState.h"
#include "corvel/projects/ProjectVirtualFolder.h"
#include "corvel/ui/afEvent.h"
#include "corvel/widgets/afActionMenuItem.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afControlTree.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDropAction.h"
#include "corvel/widgets/afMenu.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using corvel::afControlTree;
using corvel::afControlTreeItem;
using corvel::afDropAction;
using corvel::Project;
using corvel::ProjectFolder;
using corvel::ProjectInfo;
using corvel::ProjectItem;
using corvel::ProjectManager;
using corvel::ProjectWindow;
using workspacetest::answerPrompt;
using workspacetest::runWithPrompts;
using workspacetest::SeenPrompt;
using workspacetest::typeIntoDialog;

namespace {

using workspacetest::exists;

// The texts of an entry's children, in the tree's order.
std::vector<std::wstring> childTexts(afControlTree* tree, afControlTreeItem* parent) {
    // Walks one level only, so grandchildren are left out. A null parent starts at the tree's
    // first top-level entry instead, which is how a test reads the top of the project.
    std::vector<std::wstring> texts;
    for (afControlTreeItem* entry = parent ? tree->getFirstChild(parent) : tree->getFirstItem(); entry;
         entry = tree->getNextSibling(entry))
        texts.push_back(tree->getItemText(entry));
    return texts;
}

// A built menu's titles in order, separators as "-".
std::vector<std::wstring> menuTitles(const corvel::afMenu& menu) {
    std::vector<std::wstring> titles;
    for (corvel::afMenuNode* node : menu.children())
        titles.push_back(node->getKind() == corvel::afMenuNode::SEPARATOR ? L"-" : node->getTitle());
    return titles;
}

// Compares the whole title, including the "&" that marks the access key, and returns the first
// match. The pointer is borrowed from the menu and dies with it. Null means either that no title
// matched or that the node which matched is not an action entry, so callers check it before use.
corvel::afActionMenuItem* findEntry(const corvel::afMenu& menu, const std::wstring& title) {
    for (corvel::afMenuNode* node : menu.children()) {
        if (node->getTitle() == title)
            return dynamic_cast<corvel::afActionMenuItem*>(node);
    }
    return nullptr;
}

// Gives a test its own temporary folder, project and window, so that one test's files and items do
// not show up in the next. The framework runs TearDown even when an assertion in SetUp fails,
// which is why the raw pointers start as null: deleting a window that was never made does nothing.
class ProjectWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        workspacetest::WorkspaceDevices::ensure();
        dir = zemtest::makeTempFolder(L"projwin");
        ASSERT_FALSE(dir.empty());
        // Names are appended to dir without a backslash, so it has to end in one, while real has
        // none and needs L"\\" before a name. Mixing the two up gives a path beside the folder
        // instead of inside it.
        real = dir + L"R";
        ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
        // The manager keeps working with the registry and the host by address. Both are declared
        // before it as members, so they are destroyed after it.
        manager.reset(new ProjectManager(nullptr, &registry));
        manager->setOwner(&host);
        info = manager->createProjectWithPaths(L"Demo", {real});
        project = info->getProject();
        // The cast relies on the project having been created from a single real path: its root
        // then has one child, the folder R. A path list that starts with something else would
        // break the tests that use this pointer.
        folder = static_cast<ProjectFolder*>(project->getRoot()->childAt(0));
        window = new ProjectWindow(&host, manager.get());
        window->afViewPlatform::create();
        window->setProject(project);
        tree = window->getTree();
    }
    void TearDown() override {
        // The window was built on a plain pointer to the manager, so it goes first. The folder on
        // disk is removed last, when neither of them is left to work with it.
        delete window;
        manager.reset();
        zemtest::removeTree(dir);
    }

    std::wstring dir;
    std::wstring real;
    widgetstest::HostWindow host;
    corvel::afActionRegistry registry;
    std::unique_ptr<ProjectManager> manager;
    // The info, project and folder are obtained through the manager and not deleted here; they are
    // not to be used once the manager is reset. The window is the one raw pointer the fixture
    // deletes itself, and the tree is fetched from that window.
    ProjectInfo* info = nullptr;
    Project* project = nullptr;
    ProjectFolder* folder = nullptr;
    ProjectWindow* window = nullptr;
    afControlTree* tree = nullptr;
};

// Goes through one window's life in order, each part building on the entries left by the one
// before: collapsed, expanded, renamed, selected, detached and restored. Moving a block changes
// the counts and selections that later lines expect.
TEST_F(ProjectWindowTest, TheTreeFollowsTheProjectAndSortsFoldersFirstOnExpansion) {
    EXPECT_EQ(std::vector<std::wstring>{L"R"}, childTexts(tree, nullptr));
    afControlTreeItem* folderEntry = window->entryOf(folder);
    ASSERT_NE(nullptr, folderEntry);

    // Added to a collapsed folder: kept in arrival order until the first expansion.
    zemtest::writeNativeFile(real + L"\\b.txt", "");
    zemtest::writeNativeFile(real + L"\\A.txt", "");
    ASSERT_TRUE(CreateDirectoryW((real + L"\\zdir").c_str(), nullptr));
    // The arrival order b, A, zdir differs from the sorted one at both ends, so the two checks
    // below cannot both pass unless the expansion really sorts.
    project->addPath(real + L"\\b.txt", folder);
    project->addPath(real + L"\\A.txt", folder);
    project->addPath(real + L"\\zdir", folder);
    EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"A.txt", L"zdir"}), childTexts(tree, folderEntry));
    tree->expandItem(folderEntry, true);
    EXPECT_EQ((std::vector<std::wstring>{L"zdir", L"A.txt", L"b.txt"}), childTexts(tree, folderEntry));
    // Expanded: a new child sorts in at once.
    zemtest::writeNativeFile(real + L"\\a0.txt", "");
    project->addPath(real + L"\\a0.txt", folder);
    // "A.txt" comes before "a0.txt" because the names first differ at the second character, where
    // "." (0x2E) is lower than "0" (0x30). The letter case of the first character plays no part.
    EXPECT_EQ((std::vector<std::wstring>{L"zdir", L"A.txt", L"a0.txt", L"b.txt"}), childTexts(tree, folderEntry));

    // Names and removals follow.
    ProjectItem* b = folder->findChildByName(L"b.txt", false);
    project->renameItem(b, L"c.txt");
    EXPECT_EQ(L"c.txt", tree->getItemText(window->entryOf(b)));
    project->removeItem(b);
    // Four children were listed, and the removal of the renamed one leaves zdir, A.txt and a0.txt.
    EXPECT_EQ(3u, childTexts(tree, folderEntry).size());

    // The selection decides the scope and where new items go.
    corvel::ScopePath scope;
    // Nothing has been selected yet, so the scope is that of the root. Once a file is selected,
    // the scope names the file while the current folder is the file's parent, because new items
    // cannot go into a file.
    window->addScopeEntries(scope);
    EXPECT_EQ(L"project.item.root", scope.toString());
    ProjectItem* a = folder->findChildByName(L"A.txt", false);
    tree->selectItem(window->entryOf(a));
    EXPECT_EQ(folder, window->getCurrentFolder());
    corvel::ScopePath fileScope;
    window->addScopeEntries(fileScope);
    EXPECT_EQ(L"project.item.file", fileScope.toString());

    // Detached, the tree is empty; a stored state comes back.
    corvel::ProjectTreeState state;
    window->storeTreeState(state);
    // Stored paths are made of item names from the project's root down, not of disk paths. That
    // lets them be matched again after the tree has been emptied and filled with new entries.
    EXPECT_EQ(L"\\R\\A.txt", state.selected);
    window->setProject(nullptr);
    EXPECT_TRUE(tree->isEmpty());
    // Detaching the window drops the tree entries but not the project's items, so the item pointer
    // stays good and only its entry is gone. Entry pointers taken before this point must be looked
    // up again.
    EXPECT_EQ(nullptr, window->entryOf(a));
    window->setProject(project);
    window->restoreTreeState(state);
    EXPECT_EQ(a, window->getSelectedItem());
    // Unlike the stored state, this takes a full disk path, and it selects the entry it finds.
    EXPECT_TRUE(window->showPath(real + L"\\zdir"));
    EXPECT_EQ(L"zdir", tree->getItemText(tree->getSelectedItem()));
}

// Counts the whole-folder sorts the tree is asked for while it lives, and how often its
// drawing is held and let go.
class SortCounter {
public:
    // The counters are set to zero and the watched window is stored before the hook goes in, so
    // the first message seen is already counted against a clean start. The hook covers the calling
    // thread only, so the tree has to belong to that thread.
    explicit SortCounter(HWND tree) {
        s_tree = tree;
        s_sorts = s_holds = s_releases = 0;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &SortCounter::onCall, nullptr, GetCurrentThreadId());
    }
    ~SortCounter() {
        // The hook is removed before the watched window is forgotten. It may be null if it could
        // not be set, which is why tests ask isHooked first: without a hook the counts would stay
        // at zero.
        if (m_hook)
            UnhookWindowsHookEx(m_hook);
        s_tree = nullptr;
    }
    bool isHooked() const { return m_hook != nullptr; }
    int sorts() const { return s_sorts; }
    int holds() const { return s_holds; }
    int releases() const { return s_releases; }

private:
    // Windows calls this before a sent message reaches its window procedure, so it counts
    // requests, not finished sorts. Messages to other windows on the thread are passed over by
    // comparing handles.
    static LRESULT CALLBACK onCall(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call && call->hwnd == s_tree) {
            if (call->message == TVM_SORTCHILDRENCB)
                ++s_sorts;
            else if (call->message == WM_SETREDRAW)
                ++(call->wParam ? s_releases : s_holds);
        }
        // The call is passed on whatever was counted, so that other hooks on the thread still get
        // it.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    // A hook procedure gets no pointer to an object, so its state has to be static. Two counters
    // alive at once would therefore share one window and one set of numbers.
    static HWND s_tree;
    static int s_sorts;
    static int s_holds;
    static int s_releases;
    HHOOK m_hook;
};
HWND SortCounter::s_tree = nullptr;
int SortCounter::s_sorts = 0;
int SortCounter::s_holds = 0;
int SortCounter::s_releases = 0;

// Caught: a checkout that brought 3,000 files into an open folder held the window for a
// minute and a half: the whole folder was sorted again for each new file.
TEST_F(ProjectWindowTest, ABurstOfChildrenInABigOpenFolderIsSortedOnceWhenItIsOver) {
    afControlTreeItem* folderEntry = window->entryOf(folder);
    ASSERT_NE(nullptr, folderEntry);
    std::vector<std::wstring> files;
    auto add = [&](int n) {
        // Arriving in no order, in both cases.
        wchar_t name[32];
        // Odd numbers give "File_719.txt" and even ones "file_538.c", so a sort that minded letter
        // case would put the odd names apart from the even ones and fail the comparison.
        swprintf(name, 32, n % 2 ? L"File_%03d.txt" : L"file_%03d.c", n);
        files.push_back(name);
        // Items are attached straight to the project with no file written, which keeps a burst of
        // hundreds cheap and leaves the disk out of what is measured.
        project->attachItem(project->createItem(ProjectItem::KIND_FILE, name), folder);
    };
    // Multiplying by 7919 scatters the numbers: 1 gives 719 and 2 gives 538. As 7919 shares no
    // factor with 900, i from 0 to 899 yields each number once, so this loop and the later one
    // never make the same name twice.
    for (int i = 0; i < 300; ++i)
        add((i * 7919) % 900);
    tree->expandItem(folderEntry, true);

    // Set up after the expansion, so the sort that the expansion causes is not counted and the
    // burst alone accounts for the numbers below.
    SortCounter counter(tree->getHandle());
    ASSERT_TRUE(counter.isHooked());
    for (int i = 300; i < 900; ++i)
        add((i * 7919) % 900);
    project->attachItem(project->createItem(ProjectItem::KIND_FOLDER, L"zdir"), folder);
    project->attachItem(project->createItem(ProjectItem::KIND_FOLDER, L"Adir"), folder);

    // Folders first, then the files by their names in lower case.
    std::sort(files.begin(), files.end(), [](const std::wstring& a, const std::wstring& b) {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    });
    std::vector<std::wstring> expected{L"Adir", L"zdir"};
    expected.insert(expected.end(), files.begin(), files.end());
    // Drawn once, when the burst is over: the tree measured itself again for every entry.
    EXPECT_EQ(1, counter.holds());
    EXPECT_TRUE(widgetstest::pumpUntil([&] { return childTexts(tree, folderEntry) == expected; }));
    EXPECT_EQ(1, counter.sorts());
    EXPECT_TRUE(widgetstest::pumpUntil([&] { return counter.releases() == 1; }));

    // Leaving in thousands costs the same.
    while (folder->childCount() > 100)
        project->removeItem(folder->childAt(folder->childCount() - 1));
    EXPECT_EQ(2, counter.holds());
    EXPECT_TRUE(widgetstest::pumpUntil([&] { return counter.releases() == 2; }));

    // A small open folder still sorts a new child in at once.
    ProjectItem* small = project->attachItem(project->createItem(ProjectItem::KIND_FOLDER, L"small"), folder);
    afControlTreeItem* smallEntry = window->entryOf(small);
    tree->expandItem(smallEntry, true);
    project->attachItem(project->createItem(ProjectItem::KIND_FILE, L"b.txt"), static_cast<ProjectFolder*>(small));
    project->attachItem(project->createItem(ProjectItem::KIND_FILE, L"a.txt"), static_cast<ProjectFolder*>(small));
    // Read without pumping messages, so a sort put off until later would show b.txt first and fail
    // here.
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt"}), childTexts(tree, smallEntry));
}

// Caught: a project opened again showed its real folders' sub-folders collapsed and nothing
// selected in them: the stored state was applied before the first scan brought them in.
TEST_F(ProjectWindowTest, AStoredStateReachesWhatTheFirstScanBringsIn) {
    ASSERT_TRUE(CreateDirectoryW((real + L"\\sub").c_str(), nullptr));
    zemtest::writeNativeFile(real + L"\\sub\\f.txt", "");
    corvel::ProjectTreeState state;
    // The expanded list names the outer folder before the inner one, and the selected path lies
    // inside both. At restore time only \R exists, so the two deeper paths have nothing to match
    // yet.
    state.expanded = {L"\\R", L"\\R\\sub"};
    state.selected = L"\\R\\sub\\f.txt";
    // The flag tells the restore whether to wait for the scan. With true, the sub-folder ends up
    // expanded and f.txt selected; with false, the state is applied at once, reaches no deeper
    // than \R, and what arrives later is left alone.
    struct Case {
        bool untilScanned;
        bool subExpanded; // and its file selected, not the deepest folder found at first
    } const cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        window->setProject(nullptr);
        // Emptying the folder while the window is detached puts the second case in the same
        // starting position as the first: a project whose real folder has not been read yet.
        while (folder->childCount() > 0)
            project->removeItem(folder->childAt(0));
        window->setProject(project);
        window->restoreTreeState(state, c.untilScanned);
        // What a scan merges in, then its end.
        ProjectItem* sub = project->addPath(real + L"\\sub", folder);
        ASSERT_NE(nullptr, sub);
        ProjectItem* f = project->addPath(real + L"\\sub\\f.txt", static_cast<ProjectFolder*>(sub));
        ASSERT_NE(nullptr, f);
        // Stands for the end of a scan. In the waiting case this is the moment when the stored
        // state takes effect, so the items have to be added before it.
        project->onUpdateFinished();
        EXPECT_EQ(c.subExpanded, tree->isExpanded(window->entryOf(sub))) << c.untilScanned;
        EXPECT_EQ(c.subExpanded ? f : folder, window->getSelectedItem()) << c.untilScanned;
        // Applied once: a later update leaves the selection where the user put it.
        tree->selectItem(window->entryOf(folder));
        project->onUpdateFinished();
        EXPECT_EQ(folder, window->getSelectedItem()) << c.untilScanned;
    }
}

// The commands act on the current selection, and creating an item selects it. That is why rename
// and delete follow here without selecting anything in between, and why the order of the blocks
// matters.
TEST_F(ProjectWindowTest, CommandsCreateRenameAndDeleteThroughTheirDialogs) {
    tree->selectItem(window->entryOf(folder));
    SeenPrompt seen;
    // "..\x.txt" is refused in the dialog, which stays open for "new.txt".
    size_t left = runWithPrompts([&] { window->onNewFile(nullptr); },
                                 {typeIntoDialog(L"..\\x.txt", &seen), typeIntoDialog(L"new.txt")});
    EXPECT_EQ(0u, left);
    EXPECT_EQ(L"Create a new file", seen.title);
    // From R, "..\x.txt" would land one level up, in the temporary folder itself, so that is where
    // its absence is checked.
    EXPECT_FALSE(exists(dir + L"x.txt"));
    ASSERT_TRUE(exists(real + L"\\new.txt"));
    ProjectItem* made = window->getSelectedItem();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"new.txt"), made->getName());

    left = runWithPrompts([&] { window->onRename(nullptr); }, {typeIntoDialog(L"b.txt", &seen)});
    EXPECT_EQ(0u, left);
    EXPECT_EQ(L"Renaming a file", seen.title);
    EXPECT_TRUE(exists(real + L"\\b.txt"));

    // Delete asks first; Cancel keeps the file, Delete removes it.
    left = runWithPrompts([&] { window->onDelete(nullptr); }, {answerPrompt(L"&Cancel", &seen)});
    EXPECT_EQ(0u, left);
    EXPECT_EQ(L"Deleting item(s)...", seen.title);
    EXPECT_TRUE(exists(real + L"\\b.txt"));
    left = runWithPrompts([&] { window->onDelete(nullptr); }, {answerPrompt(L"&Delete")});
    EXPECT_EQ(0u, left);
    EXPECT_FALSE(exists(real + L"\\b.txt"));
    EXPECT_EQ(0u, folder->childCount());

    // A virtual folder is only removed from the project.
    tree->selectItem(nullptr);
    // With nothing selected the new folder goes under the root, next to R, which makes two
    // children. It is selected afterwards, so the delete that follows applies to it and brings the
    // count back to one.
    left = runWithPrompts([&] { window->onNewVirtualFolder(nullptr); }, {typeIntoDialog(L"group")});
    EXPECT_EQ(0u, left);
    ASSERT_EQ(2u, project->getRoot()->childCount());
    left = runWithPrompts([&] { window->onDelete(nullptr); }, {answerPrompt(L"&Remove from Project", &seen)});
    EXPECT_EQ(0u, left);
    EXPECT_EQ(L"Removing a folder", seen.title);
    EXPECT_EQ(1u, project->getRoot()->childCount());
}

// Caught: the rename dialog of a virtual folder took "CON" and "..", which its creation
// dialog refuses.
TEST_F(ProjectWindowTest, RenamingAVirtualFolderRefusesWhatCreatingOneRefuses) {
    ProjectItem* group = manager->createItem(project->getRoot(), ProjectItem::KIND_VIRTUAL_FOLDER, L"group");
    ASSERT_NE(nullptr, group);
    tree->selectItem(window->entryOf(group));
    SeenPrompt afterCon;
    SeenPrompt afterDots;
    size_t left = runWithPrompts([&] { window->onRename(nullptr); },
                                 {typeIntoDialog(L"CON"), typeIntoDialog(L"..", &afterCon),
                                  typeIntoDialog(L"team", &afterDots)});
    EXPECT_EQ(0u, left);
    EXPECT_TRUE(afterCon.hasLabel(corvel::ProjectItemNames::UNSAFE_NAME_MESSAGE));
    EXPECT_TRUE(afterDots.hasLabel(corvel::ProjectItemNames::UNSAFE_NAME_MESSAGE));
    EXPECT_EQ(std::wstring(L"team"), group->getName());
}

TEST_F(ProjectWindowTest, TheContextMenuGathersTheContributorsOfTheSelection) {
    zemtest::writeNativeFile(real + L"\\f.txt", "f");
    ProjectItem* file = project->addPath(real + L"\\f.txt", folder);
    ProjectItem* group = manager->createItem(project->getRoot(), ProjectItem::KIND_VIRTUAL_FOLDER, L"group");
    ASSERT_NE(nullptr, group);
    // The same disk path is now in the project twice, once under the real folder and once under
    // the virtual one. The two items differ only in their parent, which is what makes their menus
    // differ below.
    ProjectItem* linked = project->addPath(real + L"\\f.txt", static_cast<ProjectFolder*>(group));
    ASSERT_NE(nullptr, linked);
    struct Case {
        const char* name;
        ProjectItem* selected;
        std::vector<std::wstring> titles;
    } cases[] = {
        {"nothing selected", nullptr, {L"&New Virtual Folder", L"-", L"&Open Project"}},
        {"a file in a real folder",
         file,
         {L"&Edit", L"&Rename", L"&Delete", L"-", L"&New File", L"&New Folder", L"-", L"&Open Project"}},
        {"a real folder", folder, {L"&Rename", L"&Delete", L"-", L"&New File", L"&New Folder", L"-", L"&Open Project"}},
        {"a virtual folder",
         group,
         {L"&Rename", L"&Remove from project", L"-", L"&New Virtual Folder", L"-", L"&Open Project"}},
        // Its folder is virtual: only virtual folders can be made there.
        {"a file in a virtual folder",
         linked,
         {L"&Edit", L"&Rename", L"&Delete", L"-", L"&New Virtual Folder", L"-", L"&Open Project"}},
    };
    for (const Case& c : cases) {
        // The first case passes a null item, for which the lookup has to give a null entry, so
        // that selecting it clears the selection.
        tree->selectItem(window->entryOf(c.selected));
        corvel::ScopePath scope;
        std::unique_ptr<corvel::afMenu> menu = window->buildContextMenu(scope);
        ASSERT_NE(nullptr, menu) << c.name;
        EXPECT_EQ(c.titles, menuTitles(*menu)) << c.name;
    }

    // With an active project the project's own commands join.
    manager->setActiveProject(info);
    tree->selectItem(nullptr);
    corvel::ScopePath scope;
    std::unique_ptr<corvel::afMenu> menu = window->buildContextMenu(scope);
    EXPECT_EQ((std::vector<std::wstring>{L"&New Virtual Folder", L"-", L"&Open Project", L"&Close Project",
                                         L"&Update Project"}),
              menuTitles(*menu));

    // The chosen entry runs on this window with the menu's scope.
    tree->selectItem(window->entryOf(file));
    // Replacing the menu destroys the one before it, so the entry is looked up in the new menu,
    // which has to stay alive until the entry has run.
    menu = window->buildContextMenu(scope);
    corvel::afActionMenuItem* rename = findEntry(*menu, L"&Rename");
    ASSERT_NE(nullptr, rename);
    SeenPrompt seen;
    EXPECT_EQ(0u, runWithPrompts([&] { rename->execute(&scope); }, {typeIntoDialog(L"g.txt", &seen)}));
    EXPECT_EQ(L"Renaming a file", seen.title);
    EXPECT_TRUE(exists(real + L"\\g.txt"));
}

// Covers a drop in its two stages, first which action is chosen for a target and then what
// carrying it out does to the project and the disk, and ends with the data a drag out of the tree
// offers.
TEST_F(ProjectWindowTest, DropsLandInTheFolderUnderTheCursorByTheirKind) {
    zemtest::writeNativeFile(real + L"\\f.txt", "f");
    ProjectItem* file = project->addPath(real + L"\\f.txt", folder);
    ProjectItem* group = manager->createItem(project->getRoot(), ProjectItem::KIND_VIRTUAL_FOLDER, L"group");
    ASSERT_NE(nullptr, group);
    afControlTreeItem* folderEntry = window->entryOf(folder);
    afControlTreeItem* fileEntry = window->entryOf(file);
    afControlTreeItem* groupEntry = window->entryOf(group);
    const int NONE = afDropAction::NONE;
    const int COPY = afDropAction::COPY;
    const int MOVE = afDropAction::MOVE;
    const int LINK = afDropAction::LINK;
    const int ALL = NONE | COPY | MOVE | LINK;
    // The target's kind sets which actions are possible, the source's offer limits them, and the
    // keys choose among what remains. Without a match the result is NONE, never another action: a
    // virtual folder offered only copy and move takes nothing.
    struct Case {
        const char* name;
        afControlTreeItem* entry;
        int allowed;
        DWORD keys;
        int expected;
    } cases[] = {
        {"a real folder moves without keys", folderEntry, ALL, 0, MOVE},
        {"a real folder copies with Ctrl", folderEntry, ALL, MK_CONTROL, COPY},
        {"a file stands for its folder", fileEntry, ALL, MK_CONTROL, COPY},
        {"a real folder never links", folderEntry, NONE | LINK, MK_CONTROL | MK_SHIFT, NONE},
        {"a virtual folder links", groupEntry, ALL, 0, LINK},
        {"a virtual folder without a link offered", groupEntry, NONE | COPY | MOVE, 0, NONE},
        {"empty space is the root", nullptr, ALL, MK_CONTROL, LINK},
    };
    for (const Case& c : cases) {
        // The target entry is handed over directly, so the point in the event is a filler and the
        // keys are what vary.
        corvel::afEvent event = afDropAction::makeDragEvent(c.keys, POINTL{0, 0});
        EXPECT_EQ(c.expected, window->decideDrop(c.entry, c.allowed, event)) << c.name;
    }

    // Files from outside: into the folder of the file they fell on, or as links of the root.
    std::wstring outside = dir + L"out";
    ASSERT_TRUE(CreateDirectoryW(outside.c_str(), nullptr));
    zemtest::writeNativeFile(outside + L"\\a.txt", "a");
    zemtest::writeNativeFile(outside + L"\\b.txt", "b");
    // The return value is the action that was carried out. A copy leaves the outside file where it
    // was, while the move below must make it vanish there.
    EXPECT_EQ(COPY, window->dropPaths(fileEntry, COPY, {outside + L"\\a.txt"}));
    EXPECT_TRUE(exists(real + L"\\a.txt"));
    EXPECT_TRUE(exists(outside + L"\\a.txt"));
    EXPECT_EQ(MOVE, window->dropPaths(folderEntry, MOVE, {outside + L"\\b.txt"}));
    EXPECT_TRUE(exists(real + L"\\b.txt"));
    EXPECT_FALSE(exists(outside + L"\\b.txt"));
    // Taken before the refused copy, so the later check for exactly one more child also proves
    // that the refusal added nothing. The new link comes last, at index top.
    size_t top = project->getRoot()->childCount();
    EXPECT_EQ(NONE, window->dropPaths(nullptr, COPY, {outside}));
    EXPECT_EQ(LINK, window->dropPaths(nullptr, LINK, {outside}));
    ASSERT_EQ(top + 1, project->getRoot()->childCount());
    EXPECT_EQ(L"out", tree->getItemText(window->entryOf(project->getRoot()->childAt(top))));
    EXPECT_EQ(NONE, window->dropText(folderEntry));

    // An item dragged onto a virtual folder: a copy lands there, the item stays.
    EXPECT_EQ(LINK, window->dropItems(groupEntry, LINK, {file}));
    auto* groupFolder = static_cast<ProjectFolder*>(group);
    ASSERT_EQ(1u, groupFolder->childCount());
    // The new item in the virtual folder points at the original path; no second file is expected
    // on disk. The dragged item keeps its parent.
    EXPECT_EQ(real + L"\\f.txt", groupFolder->childAt(0)->getPath());
    EXPECT_EQ(folder, file->getParent());

    // Dragged out, a file carries itself and its path; a virtual folder only itself.
    std::unique_ptr<corvel::afDataObject> data = window->makeDragData(fileEntry);
    auto* composite = dynamic_cast<corvel::afDataObjectComposite*>(data.get());
    ASSERT_NE(nullptr, composite);
    // One part is the item itself, for drops inside the program, and the other is the CF_HDROP
    // list of paths that other Windows programs understand. A virtual folder has no path of its
    // own to offer, so its data has a single part.
    EXPECT_EQ(2u, composite->getPartCount());
    auto* files = dynamic_cast<corvel::afDataObjectFiles*>(composite->findPart(CF_HDROP));
    ASSERT_NE(nullptr, files);
    EXPECT_EQ(std::vector<std::wstring>{real + L"\\f.txt"}, files->getPaths());
    std::unique_ptr<corvel::afDataObject> virtualData = window->makeDragData(groupEntry);
    ASSERT_NE(nullptr, dynamic_cast<corvel::afDataObjectComposite*>(virtualData.get()));
    EXPECT_EQ(1u, static_cast<corvel::afDataObjectComposite*>(virtualData.get())->getPartCount());
}

} // namespace


/*
 * Checks a tree control against the native tree view beneath it: item counts and data ownership,
 * paths and saved state, renaming, mouse and keyboard notifications, drags, sorting and icon
 * drawing. The fixture puts the tree in a host window, and its helpers either send native messages
 * to the tree or send the host the notifications a native tree would send. Callbacks write lines
 * into the Receiver's log, so most tests read as an action followed by the expected log. The log
 * takes an item's text at the moment of the call, which makes the order of events visible.
 */
#include "corvel/widgets/afControlTree.h"
#include "WidgetHost.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afControlTreeInplaceEdit.h"
#include "corvel/widgets/afDataObjectText.h"
#include "corvel/widgets/afDropAction.h"
#include "support/ActionBench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace corvel;
using widgetstest::HostWindow;
using widgetstest::makeEvent;

namespace {

// Data that tells when it is deleted.
struct Tracked : zem::Object {
    // In the initializer the inner name is the parameter, so the member binds to the caller's
    // counter. That counter must outlive the object, since the destructor writes to it.
    explicit Tracked(int& deletions) : deletions(deletions) {}
    ~Tracked() override { ++deletions; }
    int& deletions;
};

// Receives every callback and writes what it was told into a log.
struct Receiver {
    // Has to be set before a callback names an item, because name() reads the text through it.
    afControlTree* tree = nullptr;
    std::vector<std::wstring> log;
    bool answer = true;     // of canRename, onRenamed, onNewItemNamed and onItemExpanding
    bool aliveAtEnd = true; // each onRenameEnded found its item in the tree

    // Reads the text when the callback runs: after a committed rename the same item is logged
    // under its new name.
    std::wstring name(afControlTreeItem* item) { return item ? tree->getItemText(item) : L"(null)"; }

    // Reads the item's text, so it relies on the item still being in the tree when the callback
    // comes.
    static void deleted(void* self, afControlTree*, afControlTreeItem* item) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"deleted " + r->name(item));
    }
    static void activated(void* self, afControlTree*, afControlTreeItem* item) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"activated " + r->name(item));
    }
    static void selected(void* self, afControlTree*, afControlTreeItem* item) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"selected " + r->name(item));
    }
    // Logs first and answers afterwards, so a refused request leaves its line as well.
    static bool expanding(void* self, afControlTree*, afControlTreeItem* item, bool expand) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(std::wstring(expand ? L"expanding " : L"collapsing ") + r->name(item));
        return r->answer;
    }
    static void beginRename(void* self, afControlTree*, afControlTreeItem* item) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"begin " + r->name(item));
    }
    static bool canRename(void* self, afControlTree*, afControlTreeItem* item) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"can " + r->name(item));
        return r->answer;
    }
    // The item still carries its old name here, and text is the one proposed, as in "renamed a2 to
    // 'x'".
    static bool renamed(void* self, afControlTree*, afControlTreeItem* item, const std::wstring& text, bool cancelled) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"renamed " + r->name(item) + L" to '" + text + (cancelled ? L"' cancelled" : L"'"));
        return r->answer;
    }
    static bool named(void* self, afControlTree*, afControlTreeItem* item, const std::wstring& text, bool cancelled) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"named " + r->name(item) + L" '" + text + (cancelled ? L"' cancelled" : L"'"));
        return r->answer;
    }
    // Looks the item up again by its handle to prove that it has not been removed yet. The flag
    // only ever goes to false, so one failure in a series is kept.
    static void ended(void* self, afControlTree* tree, afControlTreeItem* item) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"ended " + r->name(item));
        if (!item || tree->getItem(item->getHandle()) != item)
            r->aliveAtEnd = false;
    }
    static void checked(void* self, afControlTree*, afControlTreeItem* item, bool on) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"check " + r->name(item) + (on ? L" on" : L" off"));
    }
    // Logs the selection as it stands while the menu is up, which can differ from the one after
    // the notification returns.
    static void menu(void* self, afControlTree* tree, afControlTreeItem* item, int, int) {
        auto* r = static_cast<Receiver*>(self);
        r->log.push_back(L"menu " + r->name(item) + L", selection " + r->name(tree->getSelectedItem()));
    }
    // Swapping the operands reverses the order: for a = "a" and b = "c" it compares "c" with "a",
    // gets a positive result and so puts "c" first.
    static int byTextDescending(void*, afControlTreeItem* a, afControlTreeItem* b) {
        return b->getTree()->getItemText(b).compare(a->getTree()->getItemText(a));
    }

    // Leaves canRename out, so a test that wants existing items to be editable has to connect it
    // itself.
    void connectRenames() {
        tree->onBeginRename.set(this, &beginRename);
        tree->onRenamed.set(this, &renamed);
        tree->onNewItemNamed.set(this, &named);
        tree->onRenameEnded.set(this, &ended);
    }
};

// A tree whose drags end at once with a chosen action instead of running OLE's loop.
class DragTree : public afControlTree {
public:
    explicit DragTree(afView* parent) : afControlTree(parent) {}
    // Keeps the pointer for comparing addresses only and owns nothing. The answer is MOVE whatever
    // was allowed, which lets a test tell the result of the drag from the permission given to it.
    int runDrag(afDataObject* data, int allowed) override {
        draggedData = data;
        draggedAllowed = allowed;
        return afDropAction::MOVE;
    }
    afDataObject* draggedData = nullptr;
    int draggedAllowed = 0;
};

struct TreeTest : ::testing::Test {
    void SetUp() override {
        ShowWindow(host.getHandle(), SW_SHOWNOACTIVATE);
        // Built directly as a DragTree so that its runDrag replaces the real drag loop; the native
        // window is then created by a separate call.
        tree = new DragTree(&host);
        tree->afViewPlatform::create();
        tree->setFrameRect(0, 0, 200, 140);
        receiver.tree = tree;
    }

    // Folders a (with a1, a2) and b (with b1, which holds b11), then c.
    void fill() {
        // Nothing is expanded here. A second call after clear() points the members at the new
        // items; until then they refer to deleted ones.
        a = tree->insertItem(nullptr, L"a");
        a1 = tree->insertItem(a, L"a1");
        a2 = tree->insertItem(a, L"a2");
        b = tree->insertItem(nullptr, L"b");
        b1 = tree->insertItem(b, L"b1");
        b11 = tree->insertItem(b1, L"b11");
        c = tree->insertItem(nullptr, L"c");
    }
    // Sends a notification from the tree to its parent window, as the native tree does.
    LRESULT notify(NMHDR& header, UINT code) {
        // The header is the first member of the larger notification structures, so its address is
        // also theirs and a test can pass info.hdr of any of them. The send is synchronous, and
        // the host's result is the control's answer.
        header.hwndFrom = tree->getHandle();
        header.code = code;
        return SendMessageW(host.getHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    // Null means that the edit was refused.
    HWND beginEdit(afControlTreeItem* item) {
        return reinterpret_cast<HWND>(
            SendMessageW(tree->getHandle(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item->getHandle())));
    }
    // TRUE drops the typed text, FALSE tries to commit it.
    void endEdit(bool cancel) { SendMessageW(tree->getHandle(), TVM_ENDEDITLABELNOW, cancel ? TRUE : FALSE, 0); }
    // Asks the native tree itself, because isExpanded also answers true for an empty folder that
    // is only waiting to open.
    bool nativeExpanded(afControlTreeItem* item) {
        return (SendMessageW(tree->getHandle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item->getHandle()),
                             TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    }
    // In client coordinates. TRUE in the message asks for the text's rectangle, not the whole
    // row's. The item must not sit in a closed folder, since the native tree gives a rectangle
    // only for visible items.
    POINT labelCentre(afControlTreeItem* item) {
        RECT rect{};
        HTREEITEM handle = item->getHandle();
        std::memcpy(&rect, &handle, sizeof(HTREEITEM)); // the item travels in the rectangle
        SendMessageW(tree->getHandle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    ::testing::AssertionResult logIs(const std::vector<std::wstring>& expected) {
        if (receiver.log == expected)
            return ::testing::AssertionSuccess();
        std::wstring actual;
        for (const std::wstring& line : receiver.log)
            actual += L"[" + line + L"] ";
        // Narrows character by character, which suffices for the plain ASCII names used here.
        return ::testing::AssertionFailure() << "log: " << std::string(actual.begin(), actual.end());
    }

    HostWindow host;
    DragTree* tree = nullptr;
    Receiver receiver;
    afControlTreeItem *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr, *b1 = nullptr, *b11 = nullptr,
                      *c = nullptr;
};

TEST_F(TreeTest, TheCountFollowsEveryNativeDeletion) {
    tree->onItemDeleted.set(&receiver, &Receiver::deleted);
    EXPECT_TRUE(tree->isEmpty());
    fill();
    // Three items at the top and four below them.
    EXPECT_EQ(7, tree->getItemCount());
    EXPECT_FALSE(tree->isEmpty());
    int deletions = 0;
    b11->setData(new Tracked(deletions), true);
    // Takes b, b1 and b11, so 7 - 3 = 4 remain. Each of the three is announced once, and the data
    // owned by b11 is deleted with it.
    tree->removeItem(b); // with its two descendants
    EXPECT_EQ(4, tree->getItemCount());
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(3u, receiver.log.size());
    tree->removeItem(a1);
    tree->removeItem(a2);
    EXPECT_FALSE(a->hasChildren());
    TVITEMW entry{};
    entry.mask = TVIF_HANDLE | TVIF_CHILDREN;
    // The button is checked in the native item, since hasChildren alone would not show whether the
    // native tree was told.
    entry.hItem = a->getHandle();
    SendMessageW(tree->getHandle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    EXPECT_EQ(0, entry.cChildren); // a bare parent loses its button
    tree->removeItem(a);
    tree->removeItem(c);
    EXPECT_EQ(0, tree->getItemCount());
    EXPECT_TRUE(tree->isEmpty());
    fill();
    tree->clear();
    EXPECT_EQ(0, tree->getItemCount());
    EXPECT_TRUE(tree->isEmpty());
    tree->removeItem(nullptr); // nothing
}

TEST_F(TreeTest, DataIsOwnedOnlyWhenSaid) {
    int deletions = 0;
    afControlTreeItem* item = tree->insertItem(nullptr, L"x");
    Tracked* kept = new Tracked(deletions);
    item->setData(kept, false);
    // Ownership belongs to each setData call, not to the item: replacing the first object deletes
    // nothing, while replacing the second, set with true, deletes it.
    item->setData(new Tracked(deletions), true); // the unowned one stays
    EXPECT_EQ(0, deletions);
    item->setData(new Tracked(deletions), true); // the owned one goes
    EXPECT_EQ(1, deletions);
    // The third object is still attached and owned, so removing its item brings the count to 2.
    // The first was detached long ago and is deleted by hand below.
    tree->clear();
    EXPECT_EQ(2, deletions);
    delete kept;
}

TEST_F(TreeTest, AFolderAskedToExpandWhileEmptyOpensWithItsFirstChild) {
    afControlTreeItem* folder = tree->insertItem(nullptr, L"folder");
    EXPECT_FALSE(tree->isExpanded(folder));
    // The native tree cannot open an item without children, so the control remembers the request.
    // That is why isExpanded and the native state differ until the first child arrives.
    tree->expandItem(folder, true);
    EXPECT_TRUE(tree->isExpanded(folder));
    EXPECT_FALSE(nativeExpanded(folder));
    afControlTreeItem* child = tree->insertItem(folder, L"child");
    EXPECT_TRUE(nativeExpanded(folder));
    EXPECT_TRUE(tree->isExpanded(folder));
    // Also withdraws the request, so both views agree that the folder is closed.
    tree->expandItem(folder, false);
    EXPECT_FALSE(nativeExpanded(folder));
    // A folder never asked stays closed.
    afControlTreeItem* other = tree->insertItem(nullptr, L"other");
    tree->insertItem(other, L"inner");
    EXPECT_FALSE(tree->isExpanded(other));
    tree->expandItem(nullptr, true); // nothing
    EXPECT_EQ(folder, child->getParent());
}

::testing::AssertionResult findsAs(afControlTree* tree, const wchar_t* path, const wchar_t* expected) {
    // Compares the path of the item found, not the path asked for, so a search that stops early
    // shows how far it got. A search that finds nothing reads "(null)".
    afControlTreeItem* item = tree->findByPath(path);
    std::wstring actual = item ? tree->getItemPath(item) : L"(null)";
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "path '" << std::string(path, path + wcslen(path)) << "' found '"
                                         << std::string(actual.begin(), actual.end()) << "'";
}

TEST_F(TreeTest, PathsFindTheDeepestItemOnTheWay) {
    fill();
    // A path starts with a backslash and runs from the top-level item down; no item gives an empty
    // string.
    EXPECT_EQ(L"\\b\\b1\\b11", tree->getItemPath(b11));
    EXPECT_EQ(L"\\c", tree->getItemPath(c));
    EXPECT_EQ(L"", tree->getItemPath(nullptr));
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"\\b\\b1\\b11", L"\\b\\b1\\b11"}, {L"b\\b1", L"\\b\\b1"}, // the leading backslash is optional
        {L"\\\\a\\\\a2", L"\\a\\a2"},                               // empty components are skipped
        {L"\\b\\missing\\b11", L"\\b"},                             // stops at the deepest item found
        {L"\\a\\a2\\deeper", L"\\a\\a2"},   {L"\\A", L"(null)"},    // case-sensitive
        {L"\\missing\\a1", L"(null)"},      {L"", L"(null)"},       {L"\\", L"(null)"},
    };
    // For "\b\missing\b11" the search finds b, has no child called "missing" there and returns b,
    // without looking for b11 any further.
    for (const Case& test : cases)
        EXPECT_TRUE(findsAs(tree, test.path, test.expected));
    EXPECT_EQ(a2, tree->findChild(a, L"a2"));
    // An empty name matches no child, while a null parent searches the top level.
    EXPECT_EQ(nullptr, tree->findChild(a, L""));
    EXPECT_EQ(c, tree->findChild(nullptr, L"c"));
}

TEST_F(TreeTest, StateSurvivesARebuild) {
    fill();
    // Opened in the order b, b1, a, yet the saved list below follows the tree from top to bottom.
    // A parent therefore stands before its children.
    tree->expandItem(b, true);
    tree->expandItem(b1, true);
    tree->expandItem(a, true);
    tree->selectItem(b11);
    afControlTreeState state;
    tree->saveState(state);
    EXPECT_EQ(L"\\b\\b1\\b11", state.selected);
    EXPECT_EQ(L"\\a", state.firstVisible);
    EXPECT_EQ((std::vector<std::wstring>{L"\\a", L"\\b", L"\\b\\b1"}), state.expanded);

    tree->clear();
    fill();
    // Shows that the rebuilt folders start closed, so what follows is the work of restoreState.
    EXPECT_FALSE(nativeExpanded(b1));
    tree->restoreState(state);
    EXPECT_TRUE(nativeExpanded(a) && nativeExpanded(b) && nativeExpanded(b1));
    // These are new items behind the same members, so the state can only have found them by path.
    EXPECT_EQ(b11, tree->getSelectedItem());
    afControlTreeState again;
    tree->saveState(again);
    EXPECT_EQ(state.expanded, again.expanded);
    EXPECT_EQ(state.selected, again.selected);
}

TEST_F(TreeTest, RestoringBelowAMissingFolderOpensItsDeepestAncestor) {
    fill();
    afControlTreeState state;
    // Only b exists on this path, so the search ends there and b is the folder that opens.
    state.expanded = {L"\\b\\gone\\deeper"};
    tree->restoreState(state);
    EXPECT_TRUE(nativeExpanded(b));
    // A folder still empty when restored opens when its contents arrive.
    afControlTreeItem* lazy = tree->insertItem(nullptr, L"lazy");
    state.expanded = {L"\\lazy"};
    tree->restoreState(state);
    // The restored state is held as a pending request, just as expandItem holds one for an empty
    // folder.
    EXPECT_TRUE(tree->isExpanded(lazy));
    tree->insertItem(lazy, L"content");
    EXPECT_TRUE(nativeExpanded(lazy));
}

TEST_F(TreeTest, WithoutARenameReceiverItemsKeepTheirNames) {
    fill();
    receiver.connectRenames();
    // canRename is not connected, and that alone refuses the edit. The begin is still matched by
    // an end, so a receiver can undo in onRenameEnded what it prepared in onBeginRename.
    EXPECT_EQ(nullptr, beginEdit(a1));
    EXPECT_TRUE(logIs({L"begin a1", L"ended a1"}));
}

TEST_F(TreeTest, ARenameIsCommittedByTheReceiver) {
    fill();
    receiver.connectRenames();
    // From here on both canRename and onRenamed answer with receiver.answer, so changing it
    // between beginEdit and endEdit picks which of the two refuses.
    tree->canRename.set(&receiver, &Receiver::canRename);
    HWND edit = beginEdit(a1);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(edit, tree->getInplaceEdit()->getHandle()); // adopted
    EXPECT_EQ(tree, tree->getInplaceEdit()->getParent());
    SetWindowTextW(edit, L"renamed");
    endEdit(false);
    EXPECT_EQ(L"renamed", tree->getItemText(a1));
    EXPECT_EQ(nullptr, tree->getInplaceEdit()->getHandle()); // the native tree destroyed it

    // Refused by the receiver: the name stays.
    receiver.log.clear();
    receiver.answer = false;
    // A refusal at this point means that no edit window appears and onRenamed is not called.
    EXPECT_EQ(nullptr, beginEdit(a2));
    EXPECT_TRUE(logIs({L"begin a2", L"can a2", L"ended a2"}));
    receiver.answer = true;
    edit = beginEdit(a2);
    ASSERT_NE(nullptr, edit); // the next edit is adopted afresh
    EXPECT_EQ(edit, tree->getInplaceEdit()->getHandle());
    SetWindowTextW(edit, L"x");
    // Changed only after the edit has opened: canRename has already agreed, and now it is the
    // commit that is refused.
    receiver.answer = false;
    receiver.log.clear();
    endEdit(false);
    EXPECT_EQ(L"a2", tree->getItemText(a2));
    EXPECT_TRUE(logIs({L"renamed a2 to 'x'", L"ended a2"}));
}

TEST_F(TreeTest, TheEditHandsItsKeysToTheNativeEditAndClaimsThem) {
    fill();
    receiver.connectRenames();
    tree->canRename.set(&receiver, &Receiver::canRename);
    HWND edit = beginEdit(b1);
    ASSERT_NE(nullptr, edit);
    afControlTreeInplaceEdit* inplace = tree->getInplaceEdit();
    // An ordinary letter is not claimed, so it takes its normal way to the edit.
    afEvent letter = makeEvent(edit, WM_KEYDOWN, 'A');
    EXPECT_FALSE(inplace->onKeyDown(&letter));
    // These keys mean something to the edit and could also be shortcuts. Claiming them ends their
    // way here, whether or not the edit changes anything.
    for (unsigned key : {VK_DELETE, VK_F2}) {
        afEvent event = makeEvent(edit, WM_KEYDOWN, key);
        EXPECT_TRUE(inplace->onKeyDown(&event)) << key;
    }
    SetWindowTextW(edit, L"by enter");
    receiver.log.clear();
    afEvent enter = makeEvent(edit, WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(inplace->onKeyDown(&enter));
    EXPECT_EQ(L"by enter", tree->getItemText(b1));
    // The end is logged under the new name, which shows the order: the receiver agrees, the text
    // is set, then the end is told.
    EXPECT_TRUE(logIs({L"renamed b1 to 'by enter'", L"ended by enter"}));

    edit = beginEdit(b1);
    ASSERT_NE(nullptr, edit);
    SetWindowTextW(edit, L"dropped");
    receiver.log.clear();
    afEvent escape = makeEvent(edit, WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(inplace->onKeyDown(&escape));
    EXPECT_EQ(L"by enter", tree->getItemText(b1));
    // A cancelled rename reports empty text, not the "dropped" that was typed, and the item keeps
    // its name.
    EXPECT_TRUE(logIs({L"renamed by enter to '' cancelled", L"ended by enter"}));
    // The inplace object outlives the native edit. With no edit attached it must let Enter pass,
    // or the key would be lost to the rest of the window.
    afEvent late = makeEvent(edit, WM_KEYDOWN, VK_RETURN);
    EXPECT_FALSE(inplace->onKeyDown(&late)); // no edit any more: nothing claimed
}

TEST_F(TreeTest, EnterAtTheEditEndsTheRenameAndRunsNoAction) {
    corveltest::ActionBench actions;
    afActionInvokerKey keys(&actions.registry);
    // Enter is bound to an action on purpose, so that the edit and the shortcut compete for the
    // same key.
    actions.registry.addInvoker(&keys, afActionEventType::KEY);
    keys.bindShortcut(actions.add(L"tree.open", L""), L"Enter", true);
    fill();
    receiver.connectRenames();
    tree->canRename.set(&receiver, &Receiver::canRename);
    HWND edit = beginEdit(c);
    ASSERT_NE(nullptr, edit);
    SetWindowTextW(edit, L"entered");
    // Built by hand, since preTranslateMessage sees a message before it is dispatched to its
    // window.
    MSG message{};
    message.hwnd = edit;
    message.message = WM_KEYDOWN;
    message.wParam = VK_RETURN;
    EXPECT_TRUE(keys.preTranslateMessage(tree->getInplaceEdit(), message)); // claimed by the edit
    // A true result alone does not tell who took the key. The empty list rules out the action, and
    // the item's new text shows that the edit committed.
    EXPECT_TRUE(actions.handler.ran.empty());
    EXPECT_EQ(L"entered", tree->getItemText(c));
    // Without an edit the key runs the bound action.
    EXPECT_TRUE(keys.preTranslateMessage(tree, message));
    EXPECT_EQ(1u, actions.handler.ran.size());
    // The invoker is destroyed before the registry, being declared after it, so the registry has
    // to let go of it first.
    actions.registry.removeInvoker(&keys);
}

TEST_F(TreeTest, ANewItemIsNamedOrRemoved) {
    receiver.connectRenames();
    afControlTreeItem* folder = tree->insertItem(nullptr, L"folder");
    // Named: the flag goes, the text is set.
    afControlTreeItem* item = tree->insertItem(folder, L"");
    // Must come before the edit begins. canRename is not connected in this test, so it is the flag
    // that lets the edit open, and it sends the result to onNewItemNamed instead of onRenamed.
    item->setNew(true);
    HWND edit = beginEdit(item);
    ASSERT_NE(nullptr, edit);
    SetWindowTextW(edit, L"named");
    endEdit(false);
    EXPECT_FALSE(item->isNew());
    EXPECT_EQ(L"named", tree->getItemText(item));

    // Refused, or Escape: the item goes, after the receiver was told the rename ended,
    // and the end its removal causes is not committed again.
    struct Case {
        bool answer;
        bool cancel;
        std::vector<std::wstring> log;
    } cases[] = {
        {false, false, {L"begin ", L"named  'bad'", L"ended "}},
        {true, true, {L"begin ", L"named  '' cancelled", L"ended "}},
    };
    // Connected only now, so that the removals are logged along with the renames.
    tree->onItemDeleted.set(&receiver, &Receiver::deleted);
    for (const Case& test : cases) {
        afControlTreeItem* fresh = tree->insertItem(folder, L"");
        fresh->setNew(true);
        receiver.log.clear();
        receiver.answer = test.answer;
        edit = beginEdit(fresh);
        ASSERT_NE(nullptr, edit);
        SetWindowTextW(edit, L"bad");
        endEdit(test.cancel);
        std::vector<std::wstring> expected = test.log;
        // The item has no text, so nothing follows the word. As the last line it shows that the
        // removal comes after the end and brings no second "named".
        expected.push_back(L"deleted ");
        EXPECT_TRUE(logIs(expected));
        EXPECT_TRUE(receiver.aliveAtEnd);
        // The folder and the item called "named" are left; each fresh item is gone before the next
        // case starts.
        EXPECT_EQ(2, tree->getItemCount());
    }
    // Without a naming receiver a new item cannot be edited.
    tree->onNewItemNamed.set(nullptr, nullptr);
    // A new item left without a receiver to name it is refused the edit, much as an existing one
    // is without canRename.
    afControlTreeItem* unnamed = tree->insertItem(folder, L"");
    unnamed->setNew(true);
    EXPECT_EQ(nullptr, beginEdit(unnamed));
}

TEST_F(TreeTest, ADoubleClickActivatesWithoutToggling) {
    fill();
    tree->onItemActivated.set(&receiver, &Receiver::activated);
    POINT point = labelCentre(a);
    // By default the native tree opens or closes a folder on a double click, so the item must
    // still be closed afterwards to show that this did not happen.
    SendMessageW(tree->getHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    EXPECT_TRUE(logIs({L"activated a"}));
    EXPECT_FALSE(nativeExpanded(a));
    // Below every item: nothing is activated.
    SendMessageW(tree->getHandle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 135));
    EXPECT_EQ(1u, receiver.log.size());
}

TEST_F(TreeTest, NotificationsReachTheReceivers) {
    fill();
    tree->onItemExpanding.set(&receiver, &Receiver::expanding);
    tree->onSelectionChanged.set(&receiver, &Receiver::selected);
    // The notification is made up and the native tree takes no part in it, so only the answer and
    // the log can be checked, not the folder's state.
    NMTREEVIEWW info{};
    info.action = TVE_EXPAND;
    info.itemNew.hItem = a->getHandle();
    info.itemNew.lParam = reinterpret_cast<LPARAM>(a);
    receiver.answer = false;
    // For this notification TRUE prevents the change, so the receiver's answer comes out reversed:
    // false becomes TRUE.
    EXPECT_EQ(TRUE, notify(info.hdr, TVN_ITEMEXPANDINGW)); // refused
    receiver.answer = true;
    info.action = TVE_COLLAPSE;
    EXPECT_EQ(FALSE, notify(info.hdr, TVN_ITEMEXPANDINGW));
    tree->selectItem(c); // the native tree tells of its own selection
    EXPECT_TRUE(logIs({L"expanding a", L"collapsing a", L"selected c"}));
}

// The click's place is its message's: the pointer moved on before the click was handled
// (caught in the editor, whose quick drags selected nothing) must not choose another item.
TEST_F(TreeTest, ARightClickShowsTheMenuOfTheItemUnderTheClick) {
    fill();
    tree->onContextMenu.set(&receiver, &Receiver::menu);
    tree->selectItem(c);
    // The pointer is left over b after each click. A control that asked for the current pointer
    // position would then choose b, which appears nowhere in the expected log.
    POINT elsewhere = labelCentre(b);
    ClientToScreen(tree->getHandle(), &elsewhere);
    auto clickAt = [&](POINT client) {
        POINT screen = client;
        ClientToScreen(tree->getHandle(), &screen);
        SetCursorPos(screen.x, screen.y);
        // A posted message records where the pointer is, and taking it from the queue makes that
        // the place GetMessagePos reports. The pointer may move afterwards without changing it.
        PostMessageW(tree->getHandle(), WM_NULL, 0, 0);
        MSG msg;
        PeekMessageW(&msg, tree->getHandle(), WM_NULL, WM_NULL, PM_REMOVE);
        SetCursorPos(elsewhere.x, elsewhere.y);
    };
    NMHDR header{};
    clickAt(labelCentre(a));
    // A nonzero result tells the native tree to leave out its own handling of the click.
    EXPECT_EQ(1, notify(header, NM_RCLICK));
    clickAt(POINT{5, 135});
    notify(header, NM_RCLICK);
    // The right click moved the selection from c to a before the menu opened. Over no item the
    // selection is empty while the menu is up.
    EXPECT_TRUE(logIs({L"menu a, selection a", L"menu (null), selection (null)"}));
    EXPECT_EQ(a, tree->getSelectedItem()); // given back after the menu over no item
}

TEST_F(TreeTest, CheckBoxesAnnounceTheStateTheNativeToggleWillSet) {
    // The style is added to the existing window before it holds items, as the native tree requires
    // for check boxes.
    SetWindowLongW(tree->getHandle(), GWL_STYLE, tree->getStyle() | TVS_CHECKBOXES);
    fill();
    tree->onCheckChanged.set(&receiver, &Receiver::checked);
    // The receiver is already connected, yet the log checked at the end has no line for this: a
    // check set by code is not announced.
    tree->setCheck(b, true);
    EXPECT_TRUE(tree->isChecked(b));
    tree->selectItem(b);
    NMTVKEYDOWN key{};
    key.wVKey = VK_SPACE;
    // The notification comes before the native toggle, so the control announces "off", the state
    // to come, and leaves the box on. Leaving it off would let the native toggle turn it on again.
    // As the message is made up, no toggle follows here.
    EXPECT_EQ(0, notify(key.hdr, TVN_KEYDOWN));
    EXPECT_TRUE(tree->isChecked(b)); // flipped back for the native toggle
    key.wVKey = 'X';
    notify(key.hdr, TVN_KEYDOWN);
    EXPECT_TRUE(logIs({L"check b off"}));
}

TEST_F(TreeTest, ADragTakesTheReceiversObject) {
    fill();
    struct Drag {
        int ended = 0;
        int effect = 0;
        afDataObject* data = nullptr;
        // The allowed actions come in as an offer and go out as the receiver's choice. The
        // returned pointer hands the data object over to the tree.
        static std::unique_ptr<afDataObject> begin(void*, afControlTree*, afControlTreeItem*, int, int, int& allowed) {
            EXPECT_EQ(28, allowed);
            allowed = afDropAction::COPY;
            return std::make_unique<afDataObjectText>(L"dragged");
        }
        static void end(void* self, afControlTree*, afControlTreeItem*, afDataObject* data, int effect) {
            auto* drag = static_cast<Drag*>(self);
            ++drag->ended;
            drag->effect = effect;
            drag->data = data;
        }
    } drag;
    NMTREEVIEWW info{};
    // Only the handle is filled in, so the control has to find its item from that.
    info.itemNew.hItem = b1->getHandle();
    notify(info.hdr, TVN_BEGINDRAGW); // nobody asked: no drag
    EXPECT_EQ(nullptr, tree->draggedData);
    tree->onBeginDrag.set(&drag, &Drag::begin);
    tree->onDragEnded.set(&drag, &Drag::end);
    notify(info.hdr, TVN_BEGINDRAGW);
    // Starting a drag also selects the dragged item, even though nothing was selected before.
    EXPECT_EQ(b1, tree->getSelectedItem());
    EXPECT_EQ(afDropAction::COPY, tree->draggedAllowed);
    EXPECT_EQ(1, drag.ended);
    // The drag reports MOVE although only COPY was allowed, so this value must come from runDrag
    // and not from the permission.
    EXPECT_EQ(afDropAction::MOVE, drag.effect);
    EXPECT_EQ(tree->draggedData, drag.data);
}

TEST_F(TreeTest, ChildrenSortByTheComparer) {
    fill();
    afCallback<afControlTree::CompareFunction> comparer;
    // With no function set there is nothing to order by, and a stays first.
    tree->sortChildren(nullptr, comparer); // unset: nothing
    EXPECT_EQ(a, tree->getFirstItem());
    // The comparer takes no notice of its data pointer, so null will do.
    comparer.set(nullptr, &Receiver::byTextDescending);
    tree->sortChildren(nullptr, comparer);
    EXPECT_EQ(c, tree->getFirstItem());
    EXPECT_EQ(b, c->getNextSibling());
    EXPECT_EQ(a, b->getNextSibling());
    // Each call sorts a single level. The children of a kept their order when the top level was
    // sorted, and only now does a2 come before a1.
    tree->sortChildren(a, comparer);
    EXPECT_EQ(a2, a->getFirstChild());
}

TEST_F(TreeTest, DecorationIconsAskForTheItemsPostPaint) {
    fill();
    // Walks through the stages of a custom draw: the answer at one stage decides whether the
    // native tree sends the next, so a wrong one would leave the icons undrawn.
    NMTVCUSTOMDRAW draw{};
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    EXPECT_EQ(CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT, notify(draw.nmcd.hdr, NM_CUSTOMDRAW));
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    // No item is named in the structure yet, so the request for a post-paint does not depend on an
    // item having icons.
    EXPECT_EQ(CDRF_NOTIFYPOSTPAINT, notify(draw.nmcd.hdr, NM_CUSTOMDRAW));
    // A shared system icon, which must not be destroyed. Adding it twice gives two entries, so
    // equal icons are not merged.
    HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
    a->addIcon(icon);
    a->addIcon(icon);
    ASSERT_NE(nullptr, a->getIcons());
    EXPECT_EQ(2u, a->getIcons()->size());
    HDC screen = GetDC(nullptr);
    // A memory context takes the drawing, so nothing is painted on the screen.
    HDC dc = CreateCompatibleDC(screen);
    draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
    draw.nmcd.hdc = dc;
    draw.nmcd.lItemlParam = reinterpret_cast<LPARAM>(a);
    EXPECT_EQ(CDRF_DODEFAULT, notify(draw.nmcd.hdr, NM_CUSTOMDRAW));
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    a->clearIcons();
    // The list itself remains after clearing and is merely empty, whereas null would break this
    // line.
    EXPECT_TRUE(a->getIcons()->empty());
}

TEST_F(TreeTest, DestroyingTheTreeFreesItsItemsWithoutCallbacks) {
    tree->onItemDeleted.set(&receiver, &Receiver::deleted);
    fill();
    int deletions = 0;
    b11->setData(new Tracked(deletions), true);
    // The window goes without clear() or removeItem being called first. The data is still freed
    // once, but unlike with removeItem the connected receiver hears nothing of the items.
    DestroyWindow(tree->getHandle());
    EXPECT_EQ(1, deletions);
    EXPECT_TRUE(receiver.log.empty());
}

} // namespace

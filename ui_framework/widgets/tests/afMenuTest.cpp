/*
 * Builds menus through afMenu and compares them with the native menu behind them, read back by
 * position, state or item data. The MenuTest fixture supplies a popup and a registry with key and
 * tab invokers, from which action items take their shortcut, word and enabled state. The data
 * tests go the other way: they send window messages to a host window, which has to get from the
 * native handle or item data back to the right object. Greyed states and contents built from a
 * definition change in a prepare, update or refresh step, so the tests run that step before
 * reading them.
 */
#include "corvel/widgets/afMenu.h"

#include "corvel/ui/afCanvas.h"

#include "WidgetHost.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionInvokerTab.h"
#include "corvel/widgets/afActionMenuItem.h"
#include "corvel/widgets/afMenuDef.h"
#include "support/ActionBench.h"
#include "support/LogCapture.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvel;
using corveltest::ActionBench;

namespace {

// Returns the text as Windows holds it, with the tab and shortcut part included. It is cut at 127
// characters, and a position that does not exist gives an empty string because the buffer starts
// zeroed.
std::wstring nativeText(afMenu& menu, int position) {
    wchar_t text[128] = {};
    GetMenuStringW(menu.getHandle(), position, text, 128, MF_BYPOSITION);
    return text;
}

// For a position that does not exist GetMenuState returns a value with all bits set, which also
// reads as greyed. Check the item count first when the position is in doubt.
bool isGreyed(afMenu& menu, int position) {
    return (GetMenuState(menu.getHandle(), position, MF_BYPOSITION) & MF_GRAYED) != 0;
}

// The stored value is reinterpreted, not converted, so it is right only if exactly an afMenuNode
// pointer was stored. The structure starts zeroed, so a failed query gives null.
afMenuNode* itemData(afMenu& menu, int position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_ID;
    GetMenuItemInfoW(menu.getHandle(), position, TRUE, &info);
    return reinterpret_cast<afMenuNode*>(info.dwItemData);
}

// Gives each test an empty popup and a registry that knows both invokers. The bench is declared
// first because the invokers take its registry when they are constructed, and it is therefore
// destroyed after them.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        bench.registry.addInvoker(&keys, afActionEventType::KEY);
        bench.registry.addInvoker(&tabs, afActionEventType::TAB);
        menu = afMenu::createPopup(L"Test");
        ASSERT_NE(nullptr, menu);
    }
    // The menu goes first, while the registry and invokers its items may use are still in place.
    // The invokers are then taken out of the registry, which outlives them.
    void TearDown() override {
        menu.reset();
        bench.registry.removeInvoker(&keys);
        bench.registry.removeInvoker(&tabs);
    }

    ActionBench bench;
    afActionInvokerKey keys{&bench.registry};
    afActionInvokerTab tabs{&bench.registry};
    std::unique_ptr<afMenu> menu;
};

TEST_F(MenuTest, ItemsCarryTheirTextsIdsAndNodes) {
    afMenuItem* open = menu->addItem(std::make_unique<afMenuItem>(L"&Open", afMenuNode::ITEM, L"Ctrl+O"));
    afMenuItem* separator = menu->addSeparator();
    afMenuItem* plain = menu->addItem(std::make_unique<afMenuItem>(L"Plain"));
    // A null item is refused and adds nothing, so the count below stays at 3.
    EXPECT_EQ(nullptr, menu->addItem(nullptr));
    EXPECT_EQ(3, GetMenuItemCount(menu->getHandle()));
    EXPECT_EQ(L"&Open\tCtrl+O", nativeText(*menu, 0));
    // The tab is written even when an item has no shortcut text.
    EXPECT_EQ(L"Plain\t", nativeText(*menu, 2));
    EXPECT_EQ(1, open->getId());
    // The item at position 2 has id 2, so the separator took up a position but no id from the
    // sequence.
    EXPECT_EQ(2, plain->getId());
    EXPECT_EQ(open, itemData(*menu, 0));
    EXPECT_EQ(separator, itemData(*menu, 1));
    EXPECT_EQ(open, menu->findById(1));
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_MENUDATA;
    GetMenuInfo(menu->getHandle(), &info);
    EXPECT_EQ(menu.get(), reinterpret_cast<afMenu*>(info.dwMenuData));

    // Changing the title of an item already in the menu must rewrite the native text at once and
    // keep the shortcut part.
    open->setTitle(L"&Open File");
    EXPECT_EQ(L"&Open File\tCtrl+O", nativeText(*menu, 0));
    menu->setItemEnabled(plain, false);
    EXPECT_TRUE(isGreyed(*menu, 2));
    menu->updateItemStates(); // no enabled callback: enabled
    EXPECT_FALSE(isGreyed(*menu, 2));
}

// Follows a native handle to the pointer stored with it. As in itemData, the value is only
// reinterpreted, so an address of another base sub-object would come back as a wrong pointer. A
// handle that cannot be queried gives null.
afMenu* menuOfData(HMENU handle) {
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_MENUDATA;
    if (!GetMenuInfo(handle, &info))
        return nullptr;
    return reinterpret_cast<afMenu*>(info.dwMenuData);
}

// One way to make a menu. For a submenu the returned pointer is not the owner's, so the owner has
// to be kept for as long as the result is used.
struct MenuDataCase {
    const char* what;
    std::function<afMenu*(std::unique_ptr<afMenu>& owner)> make; // the menu to look at; owner holds the top
};

// The native menu's data is the afMenu, and the window procedure prepares that menu.
::testing::AssertionResult holdsItsMenu(const MenuDataCase& c) {
    std::unique_ptr<afMenu> owner;
    afMenu* menu = c.make(owner);
    int prepared = 0;
    afMenu* preparedMenu = nullptr;
    // The callback is a plain function with an object pointer, so the lambda cannot capture and
    // reaches the two locals through this struct.
    struct Seen {
        int* count;
        afMenu** menu;
    } seen{&prepared, &preparedMenu};
    menu->prepareCallback = afMenu::PrepareCallback(&seen, [](void* object, afMenu* m) {
        Seen* s = static_cast<Seen*>(object);
        ++*s->count;
        *s->menu = m;
    });
    // The pointer is compared before it is used, so a wrong one makes the case fail with a message
    // instead of being called through.
    afMenu* found = menuOfData(menu->getHandle());
    // Code that follows the handle to its menu prepares what it found.
    if (found == menu)
        found->prepare();
    widgetstest::HostWindow host;
    // Windows sends this message when a popup is about to open, with the menu handle in wParam.
    // The host's window procedure has to find the menu from it.
    SendMessageW(host.getHandle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu->getHandle()), 0);
    // Two calls are expected, one made directly above and one through the window message. A count
    // of 1 means that one of the two paths missed the menu.
    if (found == menu && prepared == 2 && preparedMenu == menu)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.what << ": data " << found << " for menu " << menu << ", prepared "
                                         << prepared << " times";
}

// Caught: the menu data held the model sub-object, so a cast to afMenu* gave a wrong pointer.
TEST(MenuDataTest, TheNativeMenuHoldsItsAfMenu) {
    const MenuDataCase cases[] = {
        {"popup",
         [](std::unique_ptr<afMenu>& owner) {
             owner = afMenu::createPopup(L"Popup");
             return owner.get();
         }},
        {"bar",
         [](std::unique_ptr<afMenu>& owner) {
             owner.reset(new afMenuBar());
             owner->create();
             return owner.get();
         }},
        {"submenu",
         [](std::unique_ptr<afMenu>& owner) {
             owner = afMenu::createPopup(L"Top");
             return owner->addMenu(afMenu::createPopup(L"Sub"));
         }},
    };
    for (const MenuDataCase& c : cases)
        EXPECT_TRUE(holdsItsMenu(c));
}

// One kind of menu entry, the way to add it, and whether choosing it should call the item's
// callback.
struct ItemDataCase {
    const char* what;
    std::function<afMenuNode*(afMenu& menu)> add; // adds the node, the menu's only entry
    bool runs;                                    // choosing it runs its command
};

// The native item's data is the node, and the window procedure measures and runs the node
// it finds there.
::testing::AssertionResult holdsItsNode(const ItemDataCase& c) {
    std::unique_ptr<afMenu> menu = afMenu::createPopup(L"Top");
    afMenuNode* node = c.add(*menu);
    int ran = 0;
    // The callback is set for nodes of kind ITEM alone, so for a separator or a submenu the count
    // stays at 0.
    if (node->getKind() == afMenuNode::ITEM)
        static_cast<afMenuItem*>(node)->activateCallback =
            afMenuItem::ActivateCallback(&ran, [](void* count, void*, afMenuItem*) { ++*static_cast<int*>(count); });
    afMenuNode* found = itemData(*menu, 0);
    widgetstest::HostWindow host;
    // The sizes start at zero, so values above zero afterwards show that the window procedure
    // reached the node and measured it.
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = reinterpret_cast<ULONG_PTR>(found);
    SendMessageW(host.getHandle(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
    // This message carries the position in wParam and the menu handle in lParam. Position 0 is the
    // node under test, as it is the only entry.
    SendMessageW(host.getHandle(), WM_MENUCOMMAND, 0, reinterpret_cast<LPARAM>(menu->getHandle()));
    if (found == node && measure.itemWidth > 0 && measure.itemHeight > 0 && ran == (c.runs ? 1 : 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.what << ": data " << found << " for node " << node << ", measured "
                                         << measure.itemWidth << " x " << measure.itemHeight << ", ran " << ran;
}

// Caught: the item data held the node's interface sub-object, so a cast to the node gave a
// wrong pointer.
TEST(MenuItemDataTest, TheNativeItemHoldsItsNode) {
    const ItemDataCase cases[] = {
        {"item", [](afMenu& menu) -> afMenuNode* { return menu.addItem(std::make_unique<afMenuItem>(L"&Open")); },
         true},
        {"separator", [](afMenu& menu) -> afMenuNode* { return menu.addSeparator(); }, false},
        {"submenu", [](afMenu& menu) -> afMenuNode* { return menu.addMenu(afMenu::createPopup(L"Sub")); }, false},
    };
    for (const ItemDataCase& c : cases)
        EXPECT_TRUE(holdsItsNode(c));
}

TEST_F(MenuTest, ActionItemsShowKeysOrTabWordsAndGreyWithoutALiveHandler) {
    afAction* save = keys.bindShortcut(bench.add(L"file.save", L"", L"Save File"), L"Ctrl+S", true);
    // The binding calls hand the action on, so they can be nested. This action has both a shortcut
    // and a tab word, and its menu text below shows the word, "for", not Ctrl+F.
    afAction* snippet = tabs.bindWord(L"for", keys.bindShortcut(bench.add(L"snippet.for", L""), L"Ctrl+F", true));
    menu->addItem(std::make_unique<afActionMenuItem>(save));
    menu->addItem(std::make_unique<afActionMenuItem>(snippet));
    menu->addItem(std::make_unique<afActionMenuItem>(L"By Name", L"file.save"));
    menu->addItem(std::make_unique<afActionMenuItem>(L"Missing", L"no.such.action"));
    EXPECT_EQ(L"Save File\tCtrl+S", nativeText(*menu, 0));
    EXPECT_EQ(L"Title\tfor", nativeText(*menu, 1));
    // Brings the greyed states up to date. The name "file.save" leads to an action, while
    // "no.such.action" matches none and is greyed.
    menu->prepare();
    EXPECT_FALSE(isGreyed(*menu, 2));
    EXPECT_TRUE(isGreyed(*menu, 3));
    // The action itself stays registered. With its handler inactive nobody can run it, and the
    // next prepare greys the item.
    bench.handler.deactivate();
    menu->prepare();
    EXPECT_TRUE(isGreyed(*menu, 0));

    bench.handler.activate();
    // The item made by name must run the very action registered under it, with an event that says
    // it came from a menu.
    static_cast<afMenuItem*>(menu->children()[2])->runCommand();
    ASSERT_EQ(1u, bench.handler.ran.size());
    EXPECT_EQ(save, bench.handler.ran[0]);
    EXPECT_EQ(afActionEventType::MENU_ITEM_ACTIVATED, bench.handler.types[0]);
    zemtest::LogCapture log;
    // An item whose name leads to no action does not fail when executed but leaves one line in the
    // log.
    static_cast<afActionMenuItem*>(menu->children()[3])->execute(nullptr);
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ(L"afActionMenuItem::execute(): Command for item is NULL", log.lines()[0].text);
}

// Caught: a menu filled by its prepare callback (the Bundles menu) updates no item states,
// so "Reload Bundles", an item made by name, was chosen unresolved and only logged.
TEST_F(MenuTest, AnItemByNameChosenWithoutAStateUpdateRunsItsAction) {
    afAction* save = bench.add(L"file.save", L"", L"Save File");
    menu->prepareCallback = afMenu::PrepareCallback(this, [](void*, afMenu* filled) {
        filled->addItem(std::make_unique<afActionMenuItem>(L"By Name", L"file.save"));
    });
    // The item comes into being during this call, so the command below has to look up the action
    // by its name itself.
    menu->prepare();
    zemtest::LogCapture log;
    static_cast<afMenuItem*>(menu->children()[0])->runCommand();
    ASSERT_EQ(1u, bench.handler.ran.size());
    EXPECT_EQ(save, bench.handler.ran[0]);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MenuTest, ReleasedIdsAreReusedLastFirstByTheMenuThatGaveThemOut) {
    afMenuItem* a = menu->addItem(std::make_unique<afMenuItem>(L"a"));
    afMenuItem* b = menu->addItem(std::make_unique<afMenuItem>(L"b"));
    // The submenu takes no id of its own: a has 1, b has 2, and inner has 3.
    afMenu* sub = menu->addMenu(std::make_unique<afMenu>(L"Sub"));
    afMenuItem* inner = sub->addItem(std::make_unique<afMenuItem>(L"inner"));
    EXPECT_EQ(3, inner->getId()); // from the topmost menu
    EXPECT_EQ(inner, menu->findById(3));
    EXPECT_EQ(L"Sub", nativeText(*menu, 2));

    EXPECT_TRUE(menu->remove(a));
    EXPECT_TRUE(menu->remove(b));
    // Removing an item that is no longer in the menu reports false. The old pointer serves for
    // comparison here, as the item has left the menu.
    EXPECT_FALSE(menu->remove(b));
    // Released ids are handed out as from a stack. Id 1 was released first and 2 after it, so c
    // gets 2 and d gets 1.
    EXPECT_EQ(2, menu->addItem(std::make_unique<afMenuItem>(L"c"))->getId());
    EXPECT_EQ(1, menu->addItem(std::make_unique<afMenuItem>(L"d"))->getId());

    // Caught: the id went to the submenu's free list and stayed in the top's map.
    EXPECT_TRUE(sub->remove(inner));
    EXPECT_EQ(nullptr, menu->findById(3));
    // Id 3 was released through the submenu, yet the top menu can give it out again, because both
    // draw on the top menu's ids.
    EXPECT_EQ(3, menu->addItem(std::make_unique<afMenuItem>(L"e"))->getId());

    menu->clear();
    EXPECT_EQ(0, GetMenuItemCount(menu->getHandle()));
    EXPECT_TRUE(menu->isEmpty());
    // Clearing also gives the ids back: three were in use, and the next item gets 1 and not 4.
    EXPECT_EQ(1, menu->addItem(std::make_unique<afMenuItem>(L"f"))->getId());
}

// The definition has five children, but the submenu without entries is left out. Four remain, with
// "Recent" at position 3. An action that is not registered still appears, under its name and
// greyed.
TEST_F(MenuTest, ADefinitionBuildsItsMenuWhenPrepared) {
    bench.add(L"file.open", L"", L"Open File");
    MenuDefNodePtr definition = MenuDefNode::makeMenu(L"File");
    definition->children.push_back(MenuDefNode::makeItem(L"file.open"));
    definition->children.push_back(MenuDefNode::makeSeparator());
    definition->children.push_back(MenuDefNode::makeItem(L"file.gone"));
    definition->children.push_back(MenuDefNode::makeMenu(L"Empty"));
    MenuDefNodePtr recent = MenuDefNode::makeMenu(L"Recent");
    recent->children.push_back(MenuDefNode::makeItem(L"file.open"));
    definition->children.push_back(recent);
    auto made = std::make_unique<afMenuDef>(L"File", definition);
    ASSERT_TRUE(made->create());
    // Ownership moves into the parent menu, so the returned pointer is what the rest of the test
    // works with.
    afMenu* def = menu->addMenu(std::move(made));
    // The second pass shows that a refresh replaces the entries: appending would give more than 4.
    for (int pass = 0; pass < 2; ++pass) {
        def->refresh(def->getHandle());
        ASSERT_EQ(4, GetMenuItemCount(def->getHandle())) << pass;
        EXPECT_EQ(L"Open File\t", nativeText(*def, 0));
        EXPECT_FALSE(isGreyed(*def, 0));
        EXPECT_EQ(L"file.gone\t", nativeText(*def, 2));
        EXPECT_TRUE(isGreyed(*def, 2));
        EXPECT_EQ(L"Recent", nativeText(*def, 3));
    }
}

// Stops its own timer, so that it fires once, and then closes the menu this thread has open. It
// runs from the message loop of the open menu.
void CALLBACK endMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

TEST_F(MenuTest, APopupClosedWithoutAChoiceGivesNull) {
    menu->addItem(std::make_unique<afMenuItem>(L"Never chosen"));
    // No timer is set yet, so without an owner window the call has to return by itself.
    EXPECT_EQ(nullptr, menu->popup(nullptr, 10, 10, false));
    zemtest::TestWindow window;
    ShowWindow(window.handle(), SW_SHOW);
    SetForegroundWindow(window.handle());
    // Must be set before the popup, which does not return until the menu closes. Without it the
    // test would wait for a user.
    SetTimer(nullptr, 0, 100, &endMenu);
    EXPECT_EQ(nullptr, menu->popup(window.handle(), 10, 10, true));
}

// Adds one entry for the action it is asked about, as the project window's handlers do.
class Contributor : public afActionHandler {
public:
    explicit Contributor(afActionRegistry* registry) : afActionHandler(L"Contributor", registry) {}
    // The cast is made after the event type is checked, because the menu is reached through the
    // menu-activated event type.
    bool contribute(afActionEvent* event) {
        if (event->type == afActionEventType::MENU_ACTIVATED)
            static_cast<afActionEventMenuActivated*>(event)->menu->addItem(
                std::make_unique<afMenuItem>(event->action->getTitle()));
        return true;
    }
};

TEST_F(MenuTest, AContextMenuGathersEveryMatchingAction) {
    Contributor contributor(&bench.registry);
    contributor.activate();
    auto add = [&](const wchar_t* title, const wchar_t* scope) {
        bench.registry.addAction(std::make_unique<afActionSystem>(title, contributor.getHandlerClass(), L"", scope,
                                                                  &Contributor::contribute));
    };
    add(L"General", L"ui.menu.project");
    add(L"Specific", L"ui.data.project ui.menu.project");
    add(L"Elsewhere", L"ui.menu.tree");
    add(L"Unscoped", L"");
    // The context names the view the menu is for and those around it, innermost first.
    auto context = corveltest::pathOf({L"ui.menu.project", L"ui.data.project", L"ui.tree"});
    std::unique_ptr<afMenu> gathered = createActionContextMenu(*context);
    ASSERT_NE(nullptr, gathered);
    ASSERT_EQ(2, GetMenuItemCount(gathered->getHandle()));
    // "Specific" names two parts of the context and comes before "General", which names one,
    // although it was added later. "Elsewhere" asks for ui.menu.tree, which the context lacks.
    EXPECT_EQ(L"Specific\t", nativeText(*gathered, 0));
    EXPECT_EQ(L"General\t", nativeText(*gathered, 1));
}

TEST_F(MenuTest, ClassicMeasuresFollowTheLayout) {
    afMenuItem* key = menu->addItem(std::make_unique<afMenuItem>(L"&Key", afMenuNode::ITEM, L"Ctrl+K"));
    afMenuItem* separator = menu->addSeparator();
    HDC screen = GetDC(nullptr);
    std::unique_ptr<afCanvas> canvas = afCanvas::create(screen);
    MEASUREITEMSTRUCT measure{};
    separator->measureItem(*canvas, measure);
    EXPECT_EQ(8u, measure.itemWidth);
    EXPECT_EQ(4u, measure.itemHeight);
    key->measureItem(*canvas, measure);
    // Lower bounds only, because the text's size depends on the font in use.
    EXPECT_GE(measure.itemWidth, 41u + 5u);
    EXPECT_GE(measure.itemHeight, 20u);
    // The canvas was made on the screen's device context, so it is dropped before that context is
    // released.
    canvas.reset();
    ReleaseDC(nullptr, screen);
}

} // namespace

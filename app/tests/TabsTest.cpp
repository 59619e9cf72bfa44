/*
 * Tests the tab docks, the horizontal strip and the sidebar, with buttons of known size, so that
 * the points for clicks and drops can be worked out by hand. The Scripted subclasses replace the
 * tab menu and the drag, which would otherwise run modal loops, with prepared choices and a
 * prepared drop point. Positions are only as fresh as the last layoutView(), so a test that moves
 * tabs and then aims at them has to lay out again first. The fake controller supplies the views
 * and records closings and menu runs.
 */
#include "corvel/app/Tabs.h"

#include "../../ui_framework/core/tests/support/DibTarget.h"
#include "../../ui_framework/core/tests/support/TestWidgets.h"
#include "../../ui_framework/widgets/tests/support/SlotDropScript.h"
#include "corvel/app/DropMarker.h"
#include "corvel/app/TabManager.h"
#include "corvel/app/TabsSidebar.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afDataObject.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDropTarget.h"
#include "support/FakeSlotController.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvel;
using apptest::FakeSlotController;
using apptest::intern;
using apptest::nameOf;

namespace {

// Three such tabs cover x from 0 to 300 with their middles at 50, 150 and 250, on a strip 16
// pixels high. The coordinates in the tests follow from these sizes.
constexpr int BUTTON_WIDTH = 100;
constexpr int BUTTON_HEIGHT = 16;

void layoutView(afViewPlatform& view, int width, int height) {
    // Measured first: placing the frame lays out and would clear the request to measure.
    view.measure(afMeasureSpec::make(afMeasureSpec::EXACTLY, width),
                 afMeasureSpec::make(afMeasureSpec::EXACTLY, height));
    view.setFrameRect(0, 0, width, height);
    view.layout();
}

// Makes a mouse event at a point of a dock's client area, in screen coordinates.
afEvent eventAt(afViewPlatform& view, int x, int y, unsigned detail) {
    // The message carries only the window; the point and the button are written into the event
    // afterwards. The tests pass 1 for the left, 2 for the right and 4 for the middle button, and
    // 0 where no button matters.
    MSG msg{};
    msg.hwnd = view.getHandle();
    afEvent event(msg, detail);
    POINT point{x, y};
    ClientToScreen(view.getHandle(), &point);
    event.x = point.x;
    event.y = point.y;
    event.code = detail;
    return event;
}

// Drives a slot drag by hand onto dropOnto at (dropX, dropY), and chooses from the tab
// menu by title without its modal loop.
template <class Base> class Scripted : public Base {
public:
    // The window is created at once because eventAt() needs its handle to convert points. The call
    // is qualified since Base depends on the template parameter, and a bare create() would not be
    // looked up in it.
    explicit Scripted(afView* parent) : Base(parent) { afViewPlatform::create(); }

    using Base::hitTestDrop;

    // Titles are recorded only up to the chosen one and pile up over several menus, so a test that
    // compares the whole list has to do it after the first menu. A title that is not in the menu
    // gives null, as if the menu had been dismissed.
    afMenuNode* runSlotMenu(afMenu* menu, int, int) override {
        for (afMenuNode* node : menu->children()) {
            menuTitles.push_back(node->getTitle());
            if (node->getTitle() == choose)
                return node;
        }
        return nullptr;
    }
    int runSlotDrag(afDataObject* data, int allowed) override {
        // Without a target nothing is run and the effect is 0, that is DROPEFFECT_NONE.
        if (!dropOnto)
            return 0;
        widgetstest::SlotDropScript script;
        script.at = POINT{dropX, dropY};
        script.leave = leaveInstead;
        // The pending position and the marker exist only while the drag is over the dock, so they
        // are copied at that moment for checks made after the drag.
        script.afterOver = [&] {
            pendingDuringDrag = dropOnto->getPendingDropPosition();
            markerShown = dropOnto->getDropMarker() && dropOnto->getDropMarker()->isVisible();
        };
        DWORD effect = script.run(*dropOnto, data, allowed);
        overEffect = script.overEffect;
        return static_cast<int>(effect);
    }

    std::wstring choose;
    std::vector<std::wstring> menuTitles;
    DockSimple* dropOnto = nullptr;
    int dropX = 0;
    int dropY = 0;
    bool leaveInstead = false;
    DWORD overEffect = 0;
    // Starts at -2 because -1 already means that no drop is pending, and so a drag that never ran
    // can be told apart.
    int pendingDuringDrag = -2;
    bool markerShown = false;
};

typedef Scripted<Tabs> TestTabs;
typedef Scripted<TabsSidebar> TestSidebar;

class TabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.width = 420;
        host.height = 320;
        host.create();
        palette = std::make_unique<WidgetPalette>();
        palette->setGradientMode(false);
    }

    // The interned name serves as the slot's data word: equal names give the same pointer, which
    // the shared view test depends on. Position -1 appends. The minimum size overrides what the
    // title would need and keeps the geometry predictable.
    afDockSlot* add(DockSimple* dock, const char* name, int position = -1) {
        afDockSlot* slot =
            dock->addSlot(&files, const_cast<char*>(intern(name)), afDockSlot::DEFAULT_ID, position).second;
        DockSimple::getButton(slot)->setMinimumSize(BUTTON_WIDTH, BUTTON_HEIGHT);
        return slot;
    }
    // Runs the names together without a separator, so the order of tabs named by single letters
    // reads as "bca".
    static std::string names(afDock* dock) {
        std::string out;
        for (int i = 0; i < dock->getSlotCount(); ++i)
            out += nameOf(dock->getSlot(i));
        return out;
    }
    // Tabs "a", "b" and "c" laid out on a strip whose drags end over it at (250, 5), the right
    // half of "c"; returns "a".
    afDockSlot* addThreeDraggedToTheEnd(TestTabs* tabs) {
        afDockSlot* a = add(tabs, "a");
        add(tabs, "b");
        add(tabs, "c");
        layoutView(*tabs, 400, 150);
        tabs->dropOnto = tabs;
        tabs->dropX = 250;
        tabs->dropY = 5;
        return a;
    }

    uitest::WithResources resources;
    uitest::TestWidget host{nullptr, false};
    std::unique_ptr<WidgetPalette> palette;
    FakeSlotController files{L"files"};
};

// For a point that is no hit, position and markerX are not compared. The marker's y must be 0, the
// top of the strip, for all hits.
struct TabsHitCase {
    int x, y;
    bool hit;
    int position;
    int markerX;
};

::testing::AssertionResult hitsAs(TestTabs& tabs, const TabsHitCase& c) {
    DockSimple::DropHit hit;
    bool found = tabs.hitTestDrop(c.x, c.y, hit);
    if (found != c.hit)
        return ::testing::AssertionFailure() << "(" << c.x << ", " << c.y << "): hit " << found;
    if (found && (hit.position != c.position || hit.marker.x != c.markerX || hit.marker.y != 0))
        return ::testing::AssertionFailure()
               << "(" << c.x << ", " << c.y << "): position " << hit.position << " marker " << hit.marker.x << ","
               << hit.marker.y << ", expected " << c.position << " at " << c.markerX;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TabsTest, DropsLandBesideTheTabUnderThePointer) {
    auto* tabs = new TestTabs(&host);
    add(tabs, "a");
    add(tabs, "b");
    add(tabs, "c");
    layoutView(*tabs, 400, 150);
    // A drop goes before a tab in its left half and after it in its right half. So 60 and 140, on
    // either side of the border at 100, both give position 1 with the marker at 100. At 250 the
    // right half of the last tab gives 3. Past the tabs, at 350, it is still a hit but with
    // position -1, which appends, and the marker stays at 300. At y 40 the point is below the
    // 16-pixel strip.
    const TabsHitCase cases[] = {
        {10, 5, true, 0, 0},     {60, 5, true, 1, 100},   {140, 5, true, 1, 100}, {250, 5, true, 3, 300},
        {299, 15, true, 3, 300}, {350, 5, true, -1, 300}, {50, 40, false, 0, 0},
    };
    for (const TabsHitCase& c : cases)
        EXPECT_TRUE(hitsAs(*tabs, c));
    // The dock's own answer for a drop at a point: beside the tab under it.
    EXPECT_EQ(0, tabs->dropPosition(10, 5, nullptr));
    EXPECT_EQ(1, tabs->dropPosition(60, 5, nullptr)); // the right half of the first tab
    // The marker is optional: the calls around this one pass null and get only the position.
    POINT marker{};
    EXPECT_EQ(1, tabs->dropPosition(140, 5, &marker));
    EXPECT_EQ(100, marker.x);
    EXPECT_EQ(-1, tabs->dropPosition(50, 40, nullptr)); // below the strip
}

TEST_F(TabsTest, DraggingATabToTheRightHalfOfTheLastPutsItAtTheEnd) {
    auto* tabs = new TestTabs(&host);
    afDockSlot* a = addThreeDraggedToTheEnd(tabs);
    ASSERT_TRUE(tabs->dragSlot(a));
    // The position is counted with the dragged tab still in its place. Position 3 of "abc" is the
    // end, and once "a" has left its old place it stands last, at index 2.
    EXPECT_EQ(3, tabs->pendingDuringDrag);
    EXPECT_TRUE(tabs->markerShown);
    EXPECT_EQ("bca", names(tabs));
    EXPECT_EQ(ViewVirtualButton::STATE_NORMAL, DockSimple::getButton(a)->getState()); // put back after the drag

    layoutView(*tabs, 400, 150); // the window's deferred layout pass
    // After the new layout "b" is first, so x 10 lies in its left half and the tab goes back to
    // position 0.
    tabs->dropX = 10;
    ASSERT_TRUE(tabs->dragSlot(a));
    EXPECT_EQ("abc", names(tabs));

    // Leaving the dock takes the marker away and forgets the position.
    tabs->leaveInstead = true;
    // The result tells that the drag was run and not that the tab moved: it is also true for a
    // drag that left the dock and for one that was refused.
    ASSERT_TRUE(tabs->dragSlot(a));
    EXPECT_EQ(-1, tabs->getPendingDropPosition());
    EXPECT_EQ(nullptr, tabs->getDropMarker());
    // Below the strip the drop is refused and nothing moves.
    tabs->leaveInstead = false;
    tabs->dropY = 100;
    ASSERT_TRUE(tabs->dragSlot(a));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), tabs->overEffect);
    EXPECT_EQ("abc", names(tabs));
}

// The document and project tabs offer no action of their own, so a tab's drag offers only
// the link every slot drag adds, which the keys pick only with Ctrl and Shift held: a plain
// drag showed where the tab would land and dropped nothing.
TEST_F(TabsTest, ATabDraggedWithoutKeysLandsWhateverItsControllerOffers) {
    // Both rounds must behave alike, since the move within the dock may not depend on what the
    // controller offers.
    for (int offered : {1, 1 | 8}) {
        files.dragActions = offered;
        auto* tabs = new TestTabs(&host);
        afDockSlot* a = addThreeDraggedToTheEnd(tabs);
        ASSERT_TRUE(tabs->dragSlot(a));
        EXPECT_NE(static_cast<DWORD>(DROPEFFECT_NONE), tabs->overEffect) << "controller offers " << offered;
        EXPECT_EQ("bca", names(tabs)) << "controller offers " << offered;
        // The host stays for the next round, so this round's dock is taken out of it first.
        delete tabs;
    }
}

TEST_F(TabsTest, ADragOverWithoutATabBeingDraggedIsRefusedUnlessAHandlerTakesIt) {
    auto* tabs = new TestTabs(&host);
    add(tabs, "a");
    add(tabs, "b");
    layoutView(*tabs, 400, 150);
    afEvent event = eventAt(*tabs, 60, 5, 0);
    // The event is handed over without a dragSlot() running, so the dock knows of no tab to move.
    // The answer 1 is the refusal, and no position may be left pending.
    EXPECT_EQ(1, tabs->onSlotDragOver(tabs->getDropTarget(), &event, 1 | 8 | 16, 8));
    EXPECT_EQ(-1, tabs->getPendingDropPosition());

    // With a handler of files (the document tabs) they are copied in beside the tab.
    tabs->addDropHandler(std::make_unique<afDataObjectFiles>(), nullptr,
                         [](void*, afDock*, afDataObject*, int, afEvent*, int, int last) { return last; });
    EXPECT_EQ(1, tabs->onSlotDragOver(tabs->getDropTarget(), &event, 1 | 8 | 16, 8)); // copy not offered
    // The same point is accepted once 4, the copy, is among the offered actions. At x 60 it lies
    // in the right half of "a", hence position 1.
    EXPECT_EQ(4, tabs->onSlotDragOver(tabs->getDropTarget(), &event, 1 | 4 | 8, 8));
    EXPECT_EQ(1, tabs->getPendingDropPosition());
    afEvent below = eventAt(*tabs, 60, 100, 0);
    // An offered copy does not help below the strip: y 100 is far past its 16 pixels.
    EXPECT_EQ(1, tabs->onSlotDragOver(tabs->getDropTarget(), &below, 1 | 4 | 8, 4));
}

TEST_F(TabsTest, ButtonsActivateCloseAndOfferTheirMenu) {
    auto* tabs = new TestTabs(&host);
    afDockSlot* a = add(tabs, "a");
    afDockSlot* b = add(tabs, "b");
    afDockSlot* c = add(tabs, "c");
    afDockSlot* d = add(tabs, "d");
    layoutView(*tabs, 400, 150);
    ViewVirtualButton* buttonB = DockSimple::getButton(b);
    afEvent left = eventAt(*tabs, 150, 5, 1);
    // Press and release go straight to the button object. The dock is not asked which tab lies
    // under the point, so the events used further down need not match the places of the tabs after
    // some were closed.
    buttonB->onMouseDown(&left);
    buttonB->onMouseUp(&left);
    EXPECT_EQ(b, tabs->getActiveSlot());
    EXPECT_EQ(ViewVirtualButton::STATE_HIGHLIGHTED, buttonB->getState());
    EXPECT_TRUE(b->getView()->isVisible());
    EXPECT_FALSE(a->getView()->isVisible());

    afEvent middle = eventAt(*tabs, 10, 5, 4);
    DockSimple::getButton(a)->onMouseDown(&middle);
    // The middle button closes a tab that is not active, and the controller is told of it.
    DockSimple::getButton(a)->onMouseUp(&middle);
    EXPECT_EQ("bcd", names(tabs));
    EXPECT_EQ((std::vector<std::string>{"a"}), files.closing);

    tabs->choose = L"Own item";
    afEvent right = eventAt(*tabs, 10, 5, 2);
    DockSimple::getButton(c)->onMouseDown(&right);
    DockSimple::getButton(c)->onMouseUp(&right);
    // Compared now, before further menus add their titles. "Own item" is last and is the
    // controller's; its run is counted there.
    EXPECT_EQ((std::vector<std::wstring>{L"&Close", L"&Close All", L"&Close All Other", L"Own item"}),
              tabs->menuTitles);
    EXPECT_EQ(1, files.ownItemRuns);
    tabs->choose = L"&Close All Other";
    DockSimple::getButton(c)->onMouseDown(&right);
    DockSimple::getButton(c)->onMouseUp(&right);
    // Of "b", "c" and "d" only the tab whose menu was opened remains.
    EXPECT_EQ("c", names(tabs));
    tabs->choose = L"&Close";
    DockSimple::getButton(c)->onMouseDown(&right);
    DockSimple::getButton(c)->onMouseUp(&right);
    EXPECT_EQ("", names(tabs));
    (void)d;
}

TEST_F(TabsTest, SlotsOfOneDataWordShareAViewUntilTheLastLeaves) {
    auto* tabs = new TestTabs(&host);
    // Both calls pass the same interned pointer as data word, so the second slot finds the view
    // made for the first. The view has to stay cached until the second slot is gone as well.
    afDockSlot* first = add(tabs, "shared");
    afDockSlot* second = add(tabs, "shared");
    EXPECT_EQ(1, files.viewsMade);
    EXPECT_EQ(first->getView(), second->getView());
    tabs->removeSlot(first);
    EXPECT_NE(nullptr, tabs->getCachedView(const_cast<char*>(intern("shared"))));
    tabs->removeSlot(second);
    // The controller may have freed the view: a new slot of the same word gets a new one.
    EXPECT_EQ(nullptr, tabs->getCachedView(const_cast<char*>(intern("shared"))));
    add(tabs, "shared");
    EXPECT_EQ(2, files.viewsMade);
}

TEST_F(TabsTest, SlotAlertsSetTheButtonState) {
    auto* tabs = new TestTabs(&host);
    afDockSlot* a = add(tabs, "a");
    afDockSlot* b = add(tabs, "b");
    tabs->setActiveSlot(a);
    // The cases run in order and build on each other. Clearing an alert returns the button to the
    // state its activity calls for: normal for the inactive "b", highlighted for the active "a".
    // They end with "a" highlighted, from where the activation test below goes on.
    const struct {
        afDockSlot* slot;
        uint32_t alert;
        int state;
    } cases[] = {
        {b, DockSimple::STATE_WARNING, ViewVirtualButton::STATE_WARNING},
        {b, DockSimple::STATE_HIGHLIGHT, ViewVirtualButton::STATE_HIGHLIGHTED},
        {b, DockSimple::STATE_DEFAULT, ViewVirtualButton::STATE_NORMAL},
        {a, DockSimple::STATE_WARNING, ViewVirtualButton::STATE_WARNING},
        {a, DockSimple::STATE_DEFAULT, ViewVirtualButton::STATE_HIGHLIGHTED},
    };
    for (const auto& c : cases) {
        tabs->onSlotStateChanged(c.slot, static_cast<int>(c.alert));
        EXPECT_EQ(c.state, DockSimple::getButton(c.slot)->getState()) << nameOf(c.slot) << " alert " << c.alert;
    }
    tabs->onSlotStateChanged(b, static_cast<int>(DockSimple::STATE_WARNING));
    tabs->setActiveSlot(b); // a warning outlasts activation
    EXPECT_EQ(ViewVirtualButton::STATE_WARNING, DockSimple::getButton(b)->getState());
    EXPECT_EQ(ViewVirtualButton::STATE_NORMAL, DockSimple::getButton(a)->getState());
}

TEST_F(TabsTest, AnEmptyDocumentDockShowsItsPictureCentred) {
    // The picture is registered only if it is not there yet. It has to fit in the 128-pixel square
    // whose pixels are counted below.
    if (!afResources::find(TabManager::EMPTY_PICTURE))
        afResources::add(TabManager::EMPTY_PICTURE, std::make_unique<afIcon>(126, 128));
    TabManager manager;
    Tabs* tabs = manager.getDock(&host);
    ASSERT_NE(nullptr, tabs);
    // A second request gives the existing dock and does not make another one.
    EXPECT_EQ(tabs, manager.getDock(&host));
    EXPECT_EQ(tabs, TabManager::instance()->getDock());
    EXPECT_EQ(afResources::find(TabManager::EMPTY_PICTURE), tabs->getEmptyPicture());
    layoutView(*tabs, 400, 300);
    afRect body = tabs->getBodyRect();
    COLORREF empty = afResources::getColor(4);
    {
        corveltest::DibTarget dib(400, 300, RGB(1, 2, 3));
        auto canvas = afCanvas::create(dib.dc());
        ASSERT_TRUE(tabs->onDraw(canvas.get(), nullptr));
        // The canvas is released before the pixels are read, so that whatever it still holds back
        // has reached the bitmap.
        canvas.reset();
        EXPECT_EQ(empty, dib.pixel(2, body.bottom - 2));
        // The picture's pixels lie in the 128-pixel square at the centre of the body.
        int left = (400 - 128) / 2, top = body.top + (body.height() - 128) / 2;
        RECT square{left, top, left + 128, top + 128};
        RECT wholeBody{0, body.top, 400, body.bottom};
        // Pixels of the body that differ from the background, less those inside the square, are
        // the ones drawn outside it. Only 0 will do. The check after it makes sure that something
        // was drawn inside, since a blank body would also give 0 here.
        int outside = (400 * body.height() - dib.count(empty, wholeBody)) - (128 * 128 - dib.count(empty, square));
        EXPECT_EQ(0, outside);
        EXPECT_LT(dib.count(empty, square), 128 * 128);
    }
    FakeSlotController controller{L"files"};
    tabs->setActiveSlot(tabs->addSlot(&controller, const_cast<char*>(intern("doc"))).second);
    corveltest::DibTarget dib(400, 300, RGB(1, 2, 3));
    auto canvas = afCanvas::create(dib.dc());
    EXPECT_FALSE(tabs->onDraw(canvas.get(), nullptr)); // the picture is gone with a tab
    // Without a parent and without an existing dock there is nothing to return.
    EXPECT_EQ(nullptr, TabManager().getDock(nullptr));
}

TEST_F(TabsTest, TheSidebarOpensTheActiveViewUnderItsOwnButton) {
    auto* sidebar = new TestSidebar(&host);
    afDockSlot* a = add(sidebar, "a");
    afDockSlot* b = add(sidebar, "b");
    afDockSlot* c = add(sidebar, "c");
    sidebar->setActiveSlot(b);
    // In the sidebar the buttons and the open view are children of one column, and the view must
    // be the child right after its button. A missing button gives -1 and fails here before it is
    // used as an index.
    auto followsItsButton = [&](afDockSlot* slot) {
        afLayoutLinear* content = sidebar->getContent();
        int at = content->indexOfChild(DockSimple::getButton(slot));
        return at >= 0 && content->getChildAt(at + 1) == slot->getView();
    };
    EXPECT_TRUE(followsItsButton(b));
    EXPECT_EQ(ViewVirtualButton::EDGE_BOTTOM, DockSimple::getButton(a)->getEdges());
    EXPECT_EQ(ViewVirtualButton::EDGE_TOP, DockSimple::getButton(b)->getEdges());
    EXPECT_EQ(ViewVirtualButton::EDGE_TOP, DockSimple::getButton(c)->getEdges());
    // Inserting a slot the dock already holds moves it: "abc" becomes "cab". The active slot stays
    // "b", and its view has to travel with its button.
    sidebar->insertSlot(c, 0);
    EXPECT_EQ("cab", names(sidebar));
    EXPECT_TRUE(followsItsButton(b));
    EXPECT_EQ(sidebar->getContent()->getChildAt(0), DockSimple::getButton(c));
    sidebar->setActiveSlot(c);
    EXPECT_TRUE(followsItsButton(c));
    EXPECT_EQ(ViewVirtualButton::EDGE_TOP, DockSimple::getButton(a)->getEdges()); // below the active one

    // Stacked 16-pixel buttons with b's view open under it: halves of each block.
    sidebar->setActiveSlot(b);
    sidebar->insertSlot(c, -1);
    EXPECT_EQ("abc", names(sidebar));
    layoutView(*sidebar, 200, 300);
    const struct {
        int y;
        int position;
        int markerY;
    } cases[] = {{5, 0, 0}, {20, 1, 16}, {200, 2, 284}, {290, 2, 284}, {295, 3, 300}};
    for (const auto& c : cases) {
        DockSimple::DropHit hit;
        ASSERT_TRUE(sidebar->hitTestDrop(50, c.y, hit)) << c.y;
        EXPECT_EQ(c.position, hit.position) << c.y;
        EXPECT_EQ(c.markerY, hit.marker.y) << c.y;
    }
}

TEST_F(TabsTest, ADoubleClickOnTheRowOrTheContentRunsTheHandler) {
    auto* tabs = new TestTabs(&host);
    int runs = 0;
    // A lambda without captures converts to the plain function the dock takes, so the counter goes
    // along as the void pointer.
    tabs->setDoubleClick(&runs, [](void* count, Tabs*) { ++*static_cast<int*>(count); });
    afEvent once = eventAt(*tabs, 10, 5, 1);
    once.setClickCount(1);
    afEvent twice = eventAt(*tabs, 10, 5, 1);
    twice.setClickCount(2);
    // A single click must be reported as not handled, so that it remains available to others.
    EXPECT_FALSE(tabs->getButtonRow()->dispatchMouseDown(&once));
    EXPECT_TRUE(tabs->getButtonRow()->dispatchMouseDown(&twice));
    EXPECT_TRUE(tabs->getContent()->dispatchMouseDown(&twice));
    EXPECT_EQ(2, runs);
}

// Leading views once went to the trailing area, so the session button stood at the strip's right end.
TEST_F(TabsTest, TabTitlesShowTheirAmpersandsAndLeadingViewsGoBeforeTheTabButtons) {
    auto* tabs = new TestTabs(&host);
    afDockSlot* slot = add(tabs, "R&D.txt");
    // Without this flag the ampersand would be taken as the mark of an access key, and "R&D.txt"
    // would lose it on screen.
    EXPECT_EQ(ViewVirtualButton::TEXT_NO_PREFIX, DockSimple::getButton(slot)->getLabelFlags());
    EXPECT_EQ(ViewVirtualButton::TEXT_NO_PREFIX, DockSimple::getButton(slot)->getTextFlags());
    auto* first = new ViewVirtualButton(tabs);
    auto* second = new ViewVirtualButton(tabs);
    tabs->addLeadingView(first);
    tabs->addLeadingView(second);
    // In the header, child 0 is the leading area and child 2 the trailing one. Each new leading
    // view is put in front of the earlier ones, so the second stands first.
    afView* leading = tabs->getHeader()->getChildAt(0);
    ASSERT_EQ(2, leading->getChildCount());
    EXPECT_EQ(second, leading->getChildAt(0));
    EXPECT_EQ(first, leading->getChildAt(1));
    EXPECT_EQ(0, tabs->getHeader()->getChildAt(2)->getChildCount());
}

// With every tab closed the strip shrank to a few pixels and cut the session button off; the
// button fills the strip whatever the tabs' height.
TEST_F(TabsTest, TheStripIsAtLeastAsTallAsTheViewsBesideTheTabs) {
    struct Case {
        int tabHeight; // 0: no tab
        int strip;
    };
    // The strip takes the larger of the two heights, with the session button at 20: no tab gives
    // 20, a 16-pixel tab gives 20, and a 24-pixel tab gives 24.
    const Case cases[] = {{0, 20}, {16, 20}, {24, 24}};
    for (const Case& c : cases) {
        auto* tabs = new TestTabs(&host);
        auto* session = new ViewVirtualButton(tabs);
        session->setMinimumSize(120, 20);
        tabs->addLeadingView(session);
        // Replaces the height that add() has just set.
        if (c.tabHeight)
            DockSimple::getButton(add(tabs, "a.txt"))->setMinimumSize(BUTTON_WIDTH, c.tabHeight);
        layoutView(*tabs, 420, 320);
        afRect header, button;
        tabs->getHeader()->getHostRect(header);
        session->getHostRect(button);
        EXPECT_EQ(c.strip, header.height()) << "tabs " << c.tabHeight << " high";
        // Equal tops and heights mean the button fills the strip even where the tab is taller, and
        // the body must begin exactly where the strip ends.
        EXPECT_EQ(header.top, button.top) << "tabs " << c.tabHeight << " high";
        EXPECT_EQ(c.strip, button.height()) << "tabs " << c.tabHeight << " high";
        EXPECT_EQ(header.bottom, tabs->getBodyRect().top) << "tabs " << c.tabHeight << " high";
        delete tabs;
    }
}

// A tab's title ends where its button does: the ink of a title's last letter ran past the
// button, and when the tab moved along the strip that ink stayed behind beside it.
TEST_F(TabsTest, ATabsTitleIsDrawnInsideItsButton) {
    ShowWindow(host.getHandle(), SW_SHOWNA);
    auto* tabs = new TestTabs(&host);
    const char* titles[] = {"new.c", "beta.txt", "alpha.txt", "main.c", "W", "f"};
    for (const char* title : titles) {
        afDockSlot* slot = add(tabs, title);
        ViewVirtualButton* button = DockSimple::getButton(slot);
        // Takes back the fixed size set by add(), so the button is only as wide as its title
        // needs; in a 100-pixel button a short title could not reach the edge.
        button->setMinimumSize(0, 0);
        button->setText(std::wstring(title, title + strlen(title)));
    }
    layoutView(*tabs, 420, 320);
    const COLORREF sentinel = RGB(1, 2, 3);
    for (int i = 0; i < tabs->getSlotCount(); ++i) {
        ViewVirtualButton* button = DockSimple::getButton(tabs->getSlot(i));
        afRect frame = button->getFrame();
        // The bitmap is 20 pixels wider than the button and filled with a colour that serves as a
        // detector. For a button 50 wide, columns 50 to 69 must keep it, so a single pixel of ink
        // past the edge lowers the count.
        corveltest::DibTarget dib(frame.width() + 20, frame.height(), sentinel);
        auto canvas = afCanvas::create(dib.dc());
        ASSERT_TRUE(button->onDraw(canvas.get(), nullptr));
        canvas.reset();
        RECT beyond{frame.width(), 0, frame.width() + 20, frame.height()};
        // Indexing titles by slot position works because the tabs were appended in the order of
        // the array.
        EXPECT_EQ(20 * frame.height(), dib.count(sentinel, beyond)) << titles[i] << " in " << frame.width();
    }
    delete tabs;
}

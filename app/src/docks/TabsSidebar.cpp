/*
 * Keeps dock buttons and their views stacked in one vertical column, with a slot's view placed
 * below its button. The slots of the base class decide the order: restack walks them and arranges
 * the children of m_content to match, while m_buttons holds the same buttons for drop hit-testing.
 * Inserting, moving or activating a button ends in restack; removing one only takes the child out
 * of the column. During a drag, hitTestDrop fills a DropHit, and showMarker turns it into a
 * horizontal bar on the screen.
 */
#include "corvel/app/TabsSidebar.h"

#include "corvel/app/DropMarker.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afDockSlot.h"

#include <algorithm>
#include <memory>

namespace corvel {

namespace {

constexpr int MARKER_OVERHANG = 2;

std::unique_ptr<afLayoutParamsLinear> buttonParams() {
    return std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT);
}

// The same weight for each view, so the layout favours none of them when it shares out height.
std::unique_ptr<afLayoutParamsLinear> viewParams() {
    return std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::FILL_PARENT, 1.0);
}

} // namespace

TabsSidebar::TabsSidebar(afView* parent)
    : DockSimple(parent), m_content(new afLayoutLinear(this, afLayoutLinear::VERTICAL)) {
    setContentView(m_content);
}

// The qualified call is needed because this static create hides the inherited one. Without a
// window nothing is built and the result is null.
TabsSidebar* TabsSidebar::create(afView* window) {
    if (!window)
        return nullptr;
    auto* sidebar = new TabsSidebar(window);
    sidebar->afViewPlatform::create();
    return sidebar;
}

const wchar_t* TabsSidebar::getTypeName() const {
    return L"ui.sidebar_dock";
}

// Paints only while no slot is active; otherwise it returns false without touching the canvas.
bool TabsSidebar::onDraw(afCanvas* canvas, afCanvasRegion*) {
    if (!canvas || getActiveSlot())
        return false;
    afRect client = getClientFrame();
    COLORREF background = emptyBackground();
    canvas->fillRect(background, afRect(0, 0, client.width(), client.height()));
    return true;
}

// Take slots A, B, C that share view V, with B active: A's button goes to place 0, B's to 1, V to
// 2 and C's button to 3. With separate views each one directly follows its own button.
void TabsSidebar::restack() {
    afDockSlot* active = getActiveSlot();
    int activeIndex = getSlotIndex(active);
    int place = 0;
    std::vector<afView*> placedViews;
    // Each call advances place, so the next view lands right behind this one. The parameters go
    // unused for a view that is already a child, and are freed on return.
    auto putAt = [&](afView* view, std::unique_ptr<afLayoutParamsLinear> params) {
        if (view->getParent() == m_content)
            m_content->moveChild(view, place); // keeps the parameters it has
        else
            m_content->addChild(view, std::move(params), place);
        ++place;
    };
    for (int index = 0; index < getSlotCount(); ++index) {
        afDockSlot* slot = getSlot(index);
        ViewVirtualButton* button = getButton(slot);
        if (!button)
            continue;
        // Buttons above the active one get the bottom edge, the active one and those below it the
        // top edge. A negative activeIndex gives the top edge to all.
        button->setEdges(activeIndex >= 0 && index < activeIndex ? ViewVirtualButton::EDGE_BOTTOM
                                                                 : ViewVirtualButton::EDGE_TOP);
        putAt(button, buttonParams());
        afView* view = slot->getView();
        if (!view || std::find(placedViews.begin(), placedViews.end(), view) != placedViews.end())
            continue;
        // A view shared by several slots follows the active one among them.
        bool sharedWithActive = active && active != slot && active->getView() == view;
        // Not recorded in placedViews, so the view is still free when the loop reaches the active
        // slot.
        if (sharedWithActive)
            continue;
        putAt(view, viewParams());
        placedViews.push_back(view);
    }
    needLayout("TabsSidebar::restack");
    invalidate();
}

void TabsSidebar::placeButton(afDockSlot*, ViewVirtualButton* button, int position) {
    // Clamped to the valid insert range: with three buttons, -1 becomes 0 and 9 becomes 3.
    int at = std::min<int>(std::max(position, 0), static_cast<int>(m_buttons.size()));
    m_buttons.insert(m_buttons.begin() + at, button);
    restack();
}

void TabsSidebar::removeButton(afDockSlot*, ViewVirtualButton* button) {
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
    if (button->getParent() == m_content)
        m_content->removeChild(button);
}

// The arguments are ignored and the order is read afresh from the slots, so the slots must already
// be in their new order when this is called.
void TabsSidebar::moveButton(afDockSlot*, ViewVirtualButton*, int) {
    m_buttons.clear();
    for (int index = 0; index < getSlotCount(); ++index) {
        if (ViewVirtualButton* each = getButton(getSlot(index)))
            m_buttons.push_back(each);
    }
    restack();
}

void TabsSidebar::placeView(afDockSlot*, afView*) {
    // The slot's button comes next (onSlotInserted); restack places both.
}

void TabsSidebar::removeView(afView* view) {
    if (view->getParent() == m_content)
        m_content->removeChild(view);
}

// The active slot decides both the button edges and the place of a shared view, so the whole
// column is arranged again.
void TabsSidebar::onActiveButtonChanged(afDockSlot*, afDockSlot*) {
    restack();
}

bool TabsSidebar::hitTestDrop(int x, int y, DropHit& hit) {
    afRect client = getClientFrame();
    if (x < 0 || x >= client.width())
        return false;
    afDockSlot* active = getActiveSlot();
    // One index serves both m_buttons and getSlot, so the two must be in the same order.
    for (int index = 0; index < static_cast<int>(m_buttons.size()); ++index) {
        afRect block;
        m_buttons[index]->getHostRect(block);
        afDockSlot* slot = getSlot(index);
        // The active button and its open view read as one block.
        if (slot && slot == active && slot->getView() && slot->getView()->isVisible()) {
            afRect view;
            slot->getView()->getHostRect(view);
            block.bottom = std::max(block.bottom, view.bottom);
        }
        // The bottom edge is exclusive, so a point on the border of two touching blocks belongs to
        // the lower one.
        if (y < block.top || y >= block.bottom)
            continue;
        // For a block from 100 to 140 the middle is 120: y = 119 inserts before it with the marker
        // at 100, y = 120 inserts after it with the marker at 140.
        bool after = y >= block.top + block.height() / 2;
        hit.position = after ? index + 1 : index;
        hit.marker = POINT{0, after ? block.bottom : block.top};
        return true;
    }
    return false;
}

void TabsSidebar::showMarker(const DropHit& hit) {
    DropMarker* bar = marker();
    if (!bar)
        return;
    afRect client = getClientFrame();
    bar->setHorizontal(true);
    // A client 200 wide gives a bar of 204 that starts at x = -2, so it sticks out equally on both
    // sides.
    bar->setLength(client.width() + 2 * MARKER_OVERHANG);
    POINT point{-MARKER_OVERHANG, hit.marker.y};
    ClientToScreen(getHandle(), &point);
    bar->showAt(point.x, point.y);
}

} // namespace corvel

/*
 * Lays out a dock as a tab strip above the views of its slots. The constructor builds the fixed
 * tree: a header with leading views, a scrolling row of buttons and trailing views, then room for
 * the slot views. DockSimple calls the place, move and remove methods as slots come and go, which
 * keeps the buttons in slot order. During a drag it asks hitTestDrop() for a position and gives
 * the hit to showMarker(). With no active slot, onDraw() paints the area under the header itself.
 */
#include "corvel/app/Tabs.h"

#include "corvel/app/DropMarker.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afLayoutHorizontalScroll.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afDockSlot.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr int HEADER_FILL = 1;
constexpr int EDGE_COLOR = 5;
constexpr int BUTTON_EDGES = ViewVirtualButton::EDGE_RIGHT | ViewVirtualButton::EDGE_BOTTOM;
constexpr int MARKER_OVERHANG = 2; // the marker sticks out this far at both ends

std::unique_ptr<afLayoutParamsLinear> params(int width, int height, double weight = 0.0) {
    return std::make_unique<afLayoutParamsLinear>(width, height, weight);
}

// The strip's row. The views beside the tabs fill its height, so a row sized by its content
// took its height from the tab buttons alone: with every tab closed it shrank to a few pixels
// and cut the session button off. It is kept as tall as those views are by themselves.
class StripRow : public afLayoutLinear {
public:
    explicit StripRow(afView* parent) : afLayoutLinear(parent, HORIZONTAL) {}

    void onMeasure(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) override {
        using namespace afMeasureSpec;
        // Stays 0 when the height is already exact, so the second pass below is not run.
        int tallest = 0;
        if (getMode(heightSpec) != EXACTLY) {
            for (int i = 0; i < getChildCount(); ++i) {
                afView* child = getChildAt(i);
                const afLayoutParams* childParams = child->getLayoutParams();
                if (!child->isVisible() || childParams->height != afLayoutParams::FILL_PARENT)
                    continue;
                // An unspecified height lets the child report the height it wants by itself
                // instead of the row's.
                measureChildWithMargins(child, widthSpec, 0, make(UNSPECIFIED, 0), 0);
                tallest = std::max(tallest, childParams->marginTop + child->getMeasuredHeight() +
                                                childParams->marginBottom);
            }
            // The parent's limit still wins over the tallest child.
            if (getMode(heightSpec) == AT_MOST)
                tallest = std::min(tallest, getSize(heightSpec));
        }
        afLayoutLinear::onMeasure(widthSpec, heightSpec);
        // The first pass sized the filling children to a row that was too low, so all are measured
        // again. With the tabs gone and a button of 24 with margins of 2 above and below, the row
        // becomes exactly 28.
        if (getMeasuredHeight() < tallest)
            afLayoutLinear::onMeasure(widthSpec, make(EXACTLY, tallest));
    }
};

} // namespace

Tabs::Tabs(afView* parent)
    : DockSimple(parent), m_content(new afLayoutLinear(this, afLayoutLinear::VERTICAL)),
      m_header(new StripRow(this)),
      m_leading(new afLayoutLinear(this, afLayoutLinear::HORIZONTAL)), m_scroller(new afLayoutHorizontalScroll(this)),
      m_row(new afLayoutLinear(this, afLayoutLinear::HORIZONTAL)),
      m_trailing(new afLayoutLinear(this, afLayoutLinear::HORIZONTAL)) {
    setContentView(m_content);
    m_content->addChild(m_header, params(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT));
    m_header->addChild(m_leading, params(afLayoutParams::WRAP_CONTENT, afLayoutParams::FILL_PARENT));
    // No width of its own and the only weight in the row: the scroller gets what the leading and
    // trailing views leave over.
    m_header->addChild(m_scroller, params(0, afLayoutParams::WRAP_CONTENT, 1.0));
    m_scroller->addChild(m_row,
                         std::make_unique<afLayoutParams>(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT));
    m_header->addChild(m_trailing, params(afLayoutParams::WRAP_CONTENT, afLayoutParams::FILL_PARENT));
    m_header->setPaintCallback(this, &Tabs::paintHeader);
    m_row->mouseDownListeners().add(&Tabs::onDoubleClickEvent, this);
    m_content->mouseDownListeners().add(&Tabs::onDoubleClickEvent, this);
}

Tabs* Tabs::create(afView* window) {
    if (!window)
        return nullptr;
    auto* tabs = new Tabs(window);
    // Runs after the constructor, when virtual calls reach the overrides of Tabs.
    tabs->afViewPlatform::create();
    return tabs;
}

const wchar_t* Tabs::getTypeName() const {
    return L"ui.dock.tabs";
}

// The view goes before the tab buttons, where the user reads first ("Open previous session" is
// offered there), newest first.
void Tabs::addLeadingView(afView* view) {
    m_leading->addChild(view, params(afLayoutParams::WRAP_CONTENT, afLayoutParams::FILL_PARENT), 0);
}

void Tabs::setEmptyPicture(const afIcon* icon) {
    // Only the pointer is kept and it is used at each paint, so the icon must outlive its use
    // here.
    m_emptyPicture = icon;
    if (!getActiveSlot())
        invalidate();
}

void Tabs::setEdgeMode(int mode) {
    m_edgeMode = mode;
    m_header->invalidate();
}

afRect Tabs::getBodyRect() const {
    afRect client = getClientFrame();
    afRect header;
    m_header->getHostRect(header);
    // Only the size of the client frame is used: the result is in the dock's own coordinates and
    // starts at the header's lower edge.
    return afRect(0, header.bottom, client.width(), client.height());
}

bool Tabs::paintHeader(void* self, afView* view, afCanvas* canvas, afCanvasRegion*) {
    auto* tabs = static_cast<Tabs*>(self);
    WidgetPalette* palette = WidgetPalette::instance();
    if (!canvas || !palette)
        return false;
    afRect frame = view->getFrame();
    // The frame's position is dropped, as the canvas is painted from the view's own corner.
    afRect area(0, 0, frame.width(), frame.height());
    palette->fill(HEADER_FILL, *canvas, area);
    if (tabs->m_edgeMode == EDGE_BOTTOM_LINE)
        canvas->drawBottomEdge(palette->color(EDGE_COLOR), area);
    else
        canvas->drawTopEdge(palette->color(EDGE_COLOR), area);
    return true;
}

bool Tabs::onDraw(afCanvas* canvas, afCanvasRegion*) {
    // An active slot's view fills the body, so there is nothing to paint beneath it.
    if (!canvas || getActiveSlot())
        return false;
    afRect body = getBodyRect();
    // A header as tall as the dock, or taller, leaves no body.
    if (body.width() <= 0 || body.height() <= 0)
        return true;
    COLORREF background = emptyBackground();
    canvas->fillRect(background, body);
    if (m_emptyPicture) {
        int size = m_emptyPicture->getSize();
        // Centred: a picture of 48 in a body 300 wide starts 126 from its left. A picture larger
        // than the body sticks out evenly on both sides.
        int x = body.left + (body.width() - size) / 2;
        int y = body.top + (body.height() - size) / 2;
        // Zero sizes without DI_DEFAULTSIZE draw the icon at its actual size.
        DrawIconEx(canvas->getDC(), x, y, m_emptyPicture->getHandle(), 0, 0, 0, nullptr, DI_NORMAL);
    }
    return true;
}

bool Tabs::onDoubleClickEvent(void* self, afView*, afEvent* event) {
    auto* tabs = static_cast<Tabs*>(self);
    // Exactly two clicks count, so a third click in a row does not run the callback again.
    if (event->getClickCount() != 2 || !tabs->m_doubleClick.isBound())
        return false;
    tabs->m_doubleClick(tabs);
    return true;
}

void Tabs::placeButton(afDockSlot*, ViewVirtualButton* button, int position) {
    button->setEdges(BUTTON_EDGES);
    // The button gets the slot's position as its index, and hitTestDrop() relies on that when it
    // turns a button's index into a drop position.
    m_row->addChild(button, params(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT), position);
    invalidate();
}

void Tabs::removeButton(afDockSlot*, ViewVirtualButton* button) {
    if (button->getParent() == m_row)
        m_row->removeChild(button);
}

void Tabs::moveButton(afDockSlot*, ViewVirtualButton* button, int position) {
    // The position is where the slot stands now; the row counts an index past a child
    // that moves forward after taking it out.
    int from = m_row->indexOfChild(button);
    // Moving from 1 to 3 passes 4, which becomes 3 once the button is out of the row; moving from
    // 3 to 1 passes 1 as it is.
    m_row->moveChild(button, from >= 0 && from < position ? position + 1 : position);
}

void Tabs::placeView(afDockSlot*, afView* view) {
    // Views of several slots sit here together. DockSimple keeps the inactive ones hidden, and the
    // weight gives the visible one the space below the header.
    m_content->addChild(view, params(afLayoutParams::FILL_PARENT, afLayoutParams::FILL_PARENT, 1.0));
}

void Tabs::removeView(afView* view) {
    if (view->getParent() == m_content)
        m_content->removeChild(view);
}

void Tabs::onActiveButtonChanged(afDockSlot* slot, afDockSlot*) {
    // The slot is null when none is active; getButton() answers that with null, and the repaint
    // then shows the empty body.
    if (ViewVirtualButton* button = getButton(slot))
        m_scroller->focusChild(button);
    invalidate();
}

bool Tabs::hitTestDrop(int x, int y, DropHit& hit) {
    afRect area;
    m_scroller->getHostRect(area);
    // The row must have a child from here on, as the first and last buttons are read below.
    if (!area.contains(x, y) || m_row->getChildCount() == 0)
        return false;
    int count = m_row->getChildCount();
    for (int index = 0; index < count; ++index) {
        afRect rect;
        m_row->getChildAt(index)->getHostRect(rect);
        if (x < rect.left || x >= rect.right)
            continue;
        // The half under the pointer decides. For the button at index 2 from 100 to 180, x = 139
        // gives position 2 with the marker at 100, and x = 140 gives position 3 with the marker at
        // 180.
        bool after = x >= rect.left + rect.width() / 2;
        hit.position = after ? index + 1 : index;
        hit.marker = POINT{after ? rect.right : rect.left, area.top};
        return true;
    }
    afRect first, last;
    m_row->getChildAt(0)->getHostRect(first);
    m_row->getChildAt(count - 1)->getHostRect(last);
    if (x < first.left) {
        hit.position = 0;
        hit.marker = POINT{first.left, area.top};
        return true;
    }
    // Past the last tab the position is -1, as DockSimple also has it for an empty dock, but the
    // hit is valid and the marker stands at the last tab's right edge.
    hit.position = -1;
    hit.marker = POINT{last.right, area.top};
    return true;
}

void Tabs::showMarker(const DropHit& hit) {
    DropMarker* bar = marker();
    if (!bar)
        return;
    afRect header;
    m_header->getHostRect(header);
    bar->setHorizontal(false);
    // A header 28 high gives a bar of 32 that starts 2 above it.
    bar->setLength(header.height() + 2 * MARKER_OVERHANG);
    // Only the hit's x is used, since the bar spans the whole header and not just the scroller.
    POINT point{hit.marker.x, header.top - MARKER_OVERHANG};
    // The marker is a window of its own and is placed in screen coordinates, while the header's
    // are the dock's.
    ClientToScreen(getHandle(), &point);
    bar->showAt(point.x, point.y);
}

} // namespace corvel

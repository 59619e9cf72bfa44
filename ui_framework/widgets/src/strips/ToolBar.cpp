/*
 * Hosts a row of tools over a palette background with optional edge lines. The children live in a
 * horizontal layout whose last m_trailing entries are not tools; adding, counting and clearing
 * work on those before them. The bar's edges and style are handed to a button when addButton adds
 * it, so they have to be set first.
 */
#include "corvel/widgets/ToolBar.h"

#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/createControl.h"

namespace corvel {

namespace {

constexpr int EDGE_COLOR = 5;

} // namespace

ToolBar::ToolBar(afView* parent) : afWidget(parent), m_row(new afLayoutLinear(this, afLayoutLinear::HORIZONTAL)) {
    setContentView(m_row);
}

ToolBar* ToolBar::create(afView* parent) {
    return createControl<ToolBar>(parent);
}

const wchar_t* ToolBar::getTypeName() const {
    return L"ui.tool_strip";
}

bool ToolBar::buildSeed(Seed& seed) {
    static bool registered = false;
    registerOwnClass(*this, registered, L"ToolBar");
    seed.className = L"ToolBar";
    seed.style = WS_CHILD | WS_VISIBLE;
    return true;
}

bool ToolBar::onDraw(afCanvas* canvas, afCanvasRegion*) {
    WidgetPalette* palette = WidgetPalette::instance();
    if (!canvas || !palette)
        return false;
    afRect client = getClientFrame();
    afRect area(0, 0, client.width(), client.height());
    palette->fill(m_style ? 17 : 1, *canvas, area);
    canvas->drawEdges(area, m_edges, palette->color(EDGE_COLOR));
    return true;
}

int ToolBar::getToolCount() const {
    return m_row->getChildCount() - m_trailing;
}

void ToolBar::addTool(afView* view) {
    // Inserted at the tool count, in front of the trailing children: with 3 tools and 1 trailing
    // child the index is 3.
    m_row->addChild(view, getToolCount(), afLayoutParams::WRAP_CONTENT, afLayoutParams::FILL_PARENT);
}

void ToolBar::addButton(ViewVirtualButton* button) {
    button->setEdges(button->getEdges() | m_edges);
    button->setStyle(m_style);
    addTool(button);
}

void ToolBar::setEdges(int edges) {
    m_edges = edges;
    // One pixel is kept free for a top or bottom edge, so that the tools don't cover the line
    // drawn there.
    m_row->setPadding(0, (edges & ViewVirtualButton::EDGE_TOP) ? 1 : 0, 0,
                      (edges & ViewVirtualButton::EDGE_BOTTOM) ? 1 : 0);
    invalidate();
}

void ToolBar::setBackgroundStyle(uint8_t style) {
    m_style = style;
    invalidate();
}

void ToolBar::clear() {
    // Backwards, so that a removal doesn't shift the indexes still to come.
    for (int index = getToolCount() - 1; index >= 0; --index) {
        afView* tool = m_row->getChildAt(index);
        // The bar hosts its tools: the one under the pointer must not be told of the next move.
        if (m_hover && (m_hover == tool || tool->hasDescendant(m_hover)))
            m_hover = nullptr;
        m_row->removeChild(tool);
        ObjectNode::take(tool).reset(); // out of the bar, nothing else holds it
    }
    m_row->needLayout("ToolBar::clear");
}

} // namespace corvel

/*
 * Common ground for views that measure, draw and click-test their children. A measure pass turns
 * the layout's own spec, less padding and margins, into a spec for each child; painting and hit
 * testing then handle the visible virtual children and skip platform ones. Adding a child makes
 * sure that its layout params are of a type the layout accepts before it enters the tree. The add
 * and remove callbacks run for every ancestor, so they act for direct children only.
 */
#include "corvel/ui/afLayout.h"

#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afCanvasRegion.h"
#include "corvel/ui/afTypeNames.h"
#include "corvel/ui/moveToIndex.h"
#include "zem/base/Exception.h"

#include <algorithm>

namespace corvel {

const wchar_t* afLayout::getTypeName() const {
    return afTypeName::LAYOUT;
}

// A size of zero or more wins over the parent: 100 gives EXACTLY 100 even when less is available.
// Under AT_MOST 300 with padding 20, FILL_PARENT and WRAP_CONTENT both give AT_MOST 280; under
// EXACTLY 300 they give EXACTLY 280 and AT_MOST 280. Other cases stay UNSPECIFIED with size 0.
afViewMeasureSpec afLayout::getChildMeasureSpec(int childDimension, afViewMeasureSpec parentSpec, int padding) {
    using namespace afMeasureSpec;
    uint32_t parentMode = getMode(parentSpec);
    if (!isValidMode(parentMode))
        throw zem::InvalidArgumentException(L"Invalid afViewMeasureSpec mode specified.");
    // Padding larger than the parent's size gives 0 and not a negative size.
    int available = std::max(0, getRawSize(parentSpec) - padding);
    uint32_t mode = UNSPECIFIED;
    int size = 0;
    if (childDimension >= 0) {
        mode = EXACTLY;
        size = childDimension;
    } else if (childDimension == afLayoutParams::FILL_PARENT && parentMode != UNSPECIFIED) {
        mode = parentMode;
        size = available;
    } else if (childDimension == afLayoutParams::WRAP_CONTENT && parentMode != UNSPECIFIED) {
        mode = AT_MOST;
        size = available;
    }
    afViewMeasureSpec spec = make(mode, size);
    if (!isValidMode(getMode(spec)))
        throw zem::IllegalStateException(L"Invalid afViewMeasureSpec mode generated (internal).");
    return spec;
}

void afLayout::measureChildren(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->isVisible())
            measureChild(m_children[i], widthSpec, heightSpec);
    }
}

void afLayout::measureChild(afView* child, afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) {
    const afLayoutParams* params = child->getLayoutParams();
    const afRect& padding = getPadding();
    child->measure(getChildMeasureSpec(params->width, widthSpec, padding.left + padding.right),
                   getChildMeasureSpec(params->height, heightSpec, padding.top + padding.bottom));
}

// The used values are space that siblings have already taken. With a width of EXACTLY 300, padding
// 10 + 10, margins 5 + 5 and 100 used, a FILL_PARENT child gets 300 - 130 = EXACTLY 170.
void afLayout::measureChildWithMargins(afView* child, afViewMeasureSpec widthSpec, int widthUsed,
                                       afViewMeasureSpec heightSpec, int heightUsed) {
    const afLayoutParams* params = child->getLayoutParams();
    const afRect& padding = getPadding();
    int horizontal = padding.left + padding.right + params->marginLeft + params->marginRight + widthUsed;
    int vertical = padding.top + padding.bottom + params->marginTop + params->marginBottom + heightUsed;
    child->measure(getChildMeasureSpec(params->width, widthSpec, horizontal),
                   getChildMeasureSpec(params->height, heightSpec, vertical));
}

void afLayout::addChild(afView* child, int index) {
    if (child->getParent() == this)
        return;
    // A subclass such as afLayoutLinear casts its children's params without a test, so params of
    // another type are replaced by defaults before the child enters.
    if (!checkLayoutParams(child->getLayoutParams())) {
        std::unique_ptr<afLayoutParams> params = generateDefaultLayoutParams();
        if (!params)
            throw zem::InvalidArgumentException(L"generateDefaultLayoutParams() cannot return NULL.");
        child->setLayoutParams(std::move(params));
    }
    needLayout("afLayout::addChild");
    afViewVirtual::addChild(child, index);
}

// For a child already in this layout the params are still replaced, while the add itself does
// nothing.
void afLayout::addChild(afView* child, std::unique_ptr<afLayoutParams> params, int index) {
    if (params)
        child->setLayoutParams(std::move(params));
    addChild(child, index);
}

void afLayout::addChild(afView* child, int index, int width, int height) {
    std::unique_ptr<afLayoutParams> params = generateDefaultLayoutParams();
    if (!params)
        throw zem::InvalidArgumentException(L"generateDefaultLayoutParams() cannot return NULL.");
    params->width = width;
    params->height = height;
    child->setLayoutParams(std::move(params));
    addChild(child, index);
}

// The result tells whether the view is a child of this layout, not whether it moved. A layout pass
// is asked for only when the position has really changed.
bool afLayout::moveChild(afView* child, int index) {
    int from = indexOfChild(child);
    if (from < 0)
        return false;
    moveToIndex(m_children, child, static_cast<size_t>(index < 0 ? m_children.size() : index));
    if (indexOfChild(child) != from)
        needLayout("afLayout::moveChild");
    return true;
}

// Virtual children share the platform owner of this layout, so a new owner is passed down to them;
// platform children keep theirs.
void afLayout::setOwner(afView* owner) {
    afViewVirtual::setOwner(owner);
    for (afView* child : m_children) {
        if (child->isVirtual())
            child->setOwner(owner);
    }
}

void afLayout::onChildAdded(afView* child, int) {
    if (child->getParent() == this && child->isVirtual())
        ++m_virtualChildren;
}

void afLayout::onChildRemoved(afView* child) {
    if (child->getParent() != this)
        return;
    // The child is not unlinked yet at this point, which is why its parent can still be tested
    // above.
    if (child->isVirtual())
        --m_virtualChildren;
    needLayout("afLayout::onChildRemoved");
    invalidate();
}

afView* afLayout::hitTest(int x, int y) {
    afRect frame = getClientFrame();
    if (!frame.contains(x, y))
        return nullptr;
    // x and y arrive in the parent's coordinates, as the frame does. With frame.left 20 and scroll
    // 10, x = 50 becomes 40 for the children. They are tried in list order and the first hit wins;
    // without one the layout itself is the hit.
    int localX = x + getScrollX() - frame.left;
    int localY = y + getScrollY() - frame.top;
    for (afView* child : m_children) {
        // A hidden view keeps its old frame: it must not catch clicks.
        if (!child->isVirtual() || !child->isVisible())
            continue;
        if (afView* hit = child->hitTest(localX, localY))
            return hit;
    }
    return this;
}

void afLayout::paint(afCanvas* canvas, afCanvasRegion* region) {
    // Painted once: a second onDraw would cover the paint callback and double any
    // translucent background.
    paintSelf(canvas, region);
    if (m_children.empty() || !canvas)
        return;
    canvas->saveState();
    POINT origin = canvas->getViewportOrigin();
    std::unique_ptr<afCanvasRegion> clip = canvas->getClipRegion();
    for (afView* child : m_children) {
        if (!child->isVirtual() || !child->isVisible())
            continue;
        afRect rect = child->getClientFrame();
        // Moves the child's frame into canvas coordinates: with an origin of 100, scroll 30 and
        // frame.left 50 the child starts at 120. The same point becomes the viewport origin for
        // its painting.
        rect.offset(origin.x - getScrollX(), origin.y - getScrollY());
        if (clip && !RectInRegion(clip->getHandle(), &rect))
            continue;
        canvas->setViewportOrigin(rect.left, rect.top);
        child->paint(canvas, region);
    }
    // A child may have changed the clip region while painting, so the one read before the loop is
    // put back.
    if (clip)
        canvas->setClipRegion(clip.get());
    canvas->restoreState();
}

} // namespace corvel

/*
 * Gives views their tree, coordinates, events and default drawing, which subclasses override. A
 * view has three links upwards: the node owner that deletes it, m_owner for the platform view that
 * hosts it, and m_parent for its place in the tree. addChild sets them, the host only when one is
 * found, while removeChild clears just the parent link. Frames are relative to the parent and
 * content is shifted by the scroll offset, so coordinate walks add frame origins and subtract
 * scroll offsets. Keys climb the parents until a listener or handler takes them.
 */
#include "corvel/ui/afView.h"

#include "corvel/document/ScopePath.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/ui/afTypeNames.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

namespace {
constexpr uint32_t FRAMEWORK_LOG_SOURCE = 0x629b9e5bu;
}

// An owner given here holds the view as a node at once, but the view joins no child list until
// addChild is called.
afView::afView(afView* owner) : m_owner(owner), m_layoutParams(std::make_unique<afLayoutParams>()) {
    if (owner)
        owner->addNode(this);
}

afView::~afView() {
    // A destructor must not throw: a view deleted while still in a parent leaves it first.
    if (m_parent) {
        zem::logMessage(3, FRAMEWORK_LOG_SOURCE, L"A view has not been unbound from it's parent");
        afView* parent = m_parent;
        auto& siblings = parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent = nullptr;
    }
    // Children are only unlinked here; those this view owns as nodes are deleted afterwards by
    // ~ObjectNode, with m_parent already null. Virtual calls on this view reach afView's own
    // versions by now, as the subclass part has ended.
    while (!m_children.empty()) {
        afView* child = m_children.front();
        try {
            removeChild(child);
        } catch (...) {
            // The entry is dropped by hand when removal fails, or the loop would meet the same
            // child again without end.
            m_children.erase(m_children.begin());
            child->m_parent = nullptr;
        }
    }
    // In this order, and the background unhooked before it goes.
    m_ownedAttachment.reset();
    m_layoutParams.reset();
    if (m_background) {
        m_background->setListener(nullptr);
        m_background.reset();
    }
}

const wchar_t* afView::getTypeName() const {
    return afTypeName::VIEW;
}

bool afView::isMnemonic(wchar_t) const {
    return false;
}

void afView::addScopeEntries(ScopePath&) {}

void afView::rebuildContextName() {
    // Type name T and name ok give T.ok; without a name the type name stands alone.
    m_contextName = getTypeName();
    if (!m_name.empty()) {
        m_contextName += L'.';
        m_contextName += m_name;
    }
    m_contextNameBuilt = true;
}

void afView::setName(const std::wstring& name) {
    if (name == m_name && m_contextNameBuilt)
        return;
    m_name = name;
    rebuildContextName();
}

const std::wstring& afView::getContextName() {
    // The type name is virtual: it cannot be read in the constructor.
    if (!m_contextNameBuilt)
        rebuildContextName();
    return m_contextName;
}

// Runs from this view outwards to the root, and through the owner where a view has no parent. The
// path is one object per view, refilled at each call, so a result kept from an earlier call
// changes too.
ScopePath& afView::getScopePath() {
    if (!m_scopePath)
        m_scopePath.reset(new ScopePath());
    ScopePath& path = *m_scopePath;
    path.clear();
    for (afView* view = this; view;) {
        view->addScopeEntries(path);
        const std::wstring& context = view->getContextName();
        path.push(context.c_str(), static_cast<uint32_t>(context.size()), true, view);
        if (view->isRoot())
            break;
        view = view->m_parent ? view->m_parent : view->m_owner;
    }
    return path;
}

// The search starts with this view, so a platform view is its own host.
afView* afView::findPlatformHost() {
    for (afView* view = this; view; view = view->m_parent) {
        if (!view->isVirtual())
            return view;
    }
    return nullptr;
}

void afView::addChild(afView* child, int index) {
    if (child->m_parent == this)
        return;
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        throw zem::IllegalStateException(L"View hierarchy corrupted.");
    // A platform child needs a native host: check before anything changes.
    afView* host = findPlatformHost();
    if (!host && !child->isVirtual())
        throw zem::IllegalStateException(L"Owner not found in tree. Owner is NULL.");
    if (child->m_parent)
        child->m_parent->removeChild(child);
    // Read before addNode changes it: the rollback below must know who held the child.
    ObjectNode* previousOwner = child->getNodeOwner();
    bool adopted = !ownsNode(child);
    if (adopted)
        addNode(child);
    afView* previousHost = child->m_owner;
    child->m_parent = this;
    // In a virtual subtree that has no host yet, the child's owner stays as it was;
    // afLayout::setOwner hands the host down once the subtree is added to a hosted view.
    if (host)
        child->setOwner(host);
    // A negative index and one beyond the last child both append.
    if (index < 0 || index >= static_cast<int>(m_children.size()))
        m_children.push_back(child);
    else
        m_children.insert(m_children.begin() + index, child);
    try {
        child->attach();
    } catch (...) {
        // A view that refuses to be attached (a window) leaves both trees as they were.
        m_children.erase(std::find(m_children.begin(), m_children.end(), child));
        child->m_parent = nullptr;
        child->m_owner = previousHost;
        if (adopted) {
            // Back to whoever held it: its previous owner, or the caller when it had none.
            ObjectNode* back = removeNode(child).release();
            if (previousOwner)
                previousOwner->addNode(back);
        }
        throw;
    }
    // Reached only when attach has succeeded. Every ancestor is told, with the index as the caller
    // gave it, which may be negative.
    for (afView* view = this; view; view = view->m_parent)
        view->onChildAdded(child, index);
}

// Node ownership does not change: the child still belongs to its node owner and ends with it,
// unless it is moved to another or taken out with ObjectNode::take.
void afView::removeChild(afView* child) {
    if (child->m_parent != this)
        throw zem::IllegalStateException(L"Removing view from invalid parent.");
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return;
    // The ancestors are told before anything is unlinked, so that their handlers can still read
    // the child's parent and subtree.
    for (afView* view = this; view; view = view->m_parent)
        view->onChildRemoved(child);
    child->detach();
    // Looked up again because a handler or detach may have changed the list, which would leave the
    // first iterator invalid.
    found = std::find(m_children.begin(), m_children.end(), child);
    if (found != m_children.end())
        m_children.erase(found);
    child->m_parent = nullptr;
}

bool afView::hasChild(const afView* view) const {
    return std::find(m_children.begin(), m_children.end(), view) != m_children.end();
}

// Searches to any depth; a view does not count as its own descendant.
bool afView::hasDescendant(const afView* view) const {
    for (afView* child : m_children) {
        if (child == view || child->hasDescendant(view))
            return true;
    }
    return false;
}

afView* afView::findChild(const std::wstring& name) const {
    for (afView* child : m_children) {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

// At each level the direct children are tried before any subtree, so a direct child wins over a
// deeper view of the same name under an earlier sibling.
afView* afView::findDescendant(const std::wstring& name) const {
    if (afView* direct = findChild(name))
        return direct;
    for (afView* child : m_children) {
        if (afView* found = child->findDescendant(name))
            return found;
    }
    return nullptr;
}

void afView::attach() {
    m_flags |= FLAG_ATTACHED;
}

void afView::detach() {
    m_flags &= ~FLAG_ATTACHED;
}

void afView::setOwner(afView* owner) {
    // Comes before the assignment, so that m_owner still holds the old owner while the argument
    // names the new one.
    onOwnerChanging(owner);
    m_owner = owner;
}

void afView::onChildAdded(afView*, int) {}
void afView::onChildRemoved(afView*) {}

void afView::getHostRect(afRect& out) const {
    out = getClientFrame();
    // Coordinates of a virtual view are relative to its parent: add the parents' origins
    // up to the platform view that hosts them.
    if ((m_flags & FLAG_ATTACHED) && m_parent && m_parent->isVirtual()) {
        afRect parentRect;
        m_parent->getHostRect(parentRect);
        // A frame at 5 inside a virtual parent at 20 that is scrolled by 3 gives 22. The recursion
        // ends at a view that is not attached or whose parent is not virtual.
        out.offset(parentRect.left - m_parent->m_scrollX, parentRect.top - m_parent->m_scrollY);
    }
}

// Gives the visible part in content coordinates: a view 50 high scrolled by 40 gives 40 to 90.
// invalidateRect takes the scroll offset off again.
void afView::getLocalRect(afRect& out) const {
    afRect frame = getClientFrame();
    out.set(m_scrollX, m_scrollY, m_scrollX + frame.width(), m_scrollY + frame.height());
}

void afView::scrollBy(int dx, int dy) {
    scrollTo(m_scrollX + dx, m_scrollY + dy);
}

void afView::scrollTo(int x, int y) {
    if (x == m_scrollX && y == m_scrollY)
        return;
    int oldX = m_scrollX;
    int oldY = m_scrollY;
    // Stored before the callback, so that onScrollChanged already finds the new position in the
    // fields.
    m_scrollX = x;
    m_scrollY = y;
    onScrollChanged(x, y, oldX, oldY);
    invalidate();
}

afView* afView::getChildAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_children.size()))
        return nullptr;
    return m_children[index];
}

afView* afView::hitTest(int x, int y) {
    return getClientFrame().contains(x, y) ? this : nullptr;
}

// Each level moves the rect into its parent's coordinates and passes it up. At a hidden view or
// one without a parent the walk ends with no effect.
void afView::invalidateRect(const afRect& rect) {
    if (!m_parent || !isVisible())
        return;
    afRect frame = getFrame();
    afRect moved = rect;
    moved.offset(frame.left - m_scrollX, frame.top - m_scrollY);
    m_parent->invalidateRect(moved);
}

void afView::invalidate() {
    afRect local;
    getLocalRect(local);
    invalidateRect(local);
}

void afView::onSizeChanged(const afRect&, const afRect&) {}
void afView::onOwnerChanging(afView*) {}
void afView::onScrollChanged(int, int, int, int) {}

std::unique_ptr<afCanvas> afView::getCanvas() {
    // The second test keeps a view that is its own owner from calling itself without end.
    if (m_owner && m_owner != this)
        return m_owner->getCanvas();
    return nullptr;
}

void afView::onAncestorVisibilityChanged(afView* view, bool visible) {
    notifyChildrenVisibility(view, visible);
}

void afView::notifyChildrenVisibility(afView* view, bool visible) {
    // The size is read again in each round and no iterator is held, so a handler may change the
    // child list.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->onAncestorVisibilityChanged(view, visible);
}

bool afView::onMouseMove(afEvent*) {
    return false;
}
bool afView::onMouseLeave(afEvent*) {
    return false;
}
bool afView::onMouseDown(afEvent*) {
    return false;
}
bool afView::onMouseUp(afEvent*) {
    return false;
}
bool afView::onMouseWheel(afEvent*, int) {
    return false;
}

// A listener that takes the event keeps it from onMouseMove. Leave, down and up work the same way,
// while the wheel goes straight to its handler.
bool afView::dispatchMouseMove(afEvent* event) {
    return m_mouseMove.dispatch(this, event) || onMouseMove(event);
}
bool afView::dispatchMouseLeave(afEvent* event) {
    return m_mouseLeave.dispatch(this, event) || onMouseLeave(event);
}
bool afView::dispatchMouseDown(afEvent* event) {
    return m_mouseDown.dispatch(this, event) || onMouseDown(event);
}
bool afView::dispatchMouseUp(afEvent* event) {
    return m_mouseUp.dispatch(this, event) || onMouseUp(event);
}
bool afView::dispatchMouseWheel(afEvent* event, int notches) {
    return onMouseWheel(event, notches);
}

// At each view on the way up the listeners are asked first, then the view's own handler. The first
// to return true ends the walk; false means that no view took the key.
bool afView::dispatchKey(afEvent* event, bool down) {
    for (afView* view = this; view; view = view->m_parent) {
        EventListeners& listeners = down ? view->m_keyDown : view->m_keyUp;
        if (!listeners.empty() && listeners.dispatch(view, event))
            return true;
        if (down ? view->onKeyDown(event) : view->onKeyUp(event))
            return true;
    }
    return false;
}

bool afView::dispatchKeyDown(afEvent* event) {
    return dispatchKey(event, true);
}
bool afView::dispatchKeyUp(afEvent* event) {
    return dispatchKey(event, false);
}
bool afView::onKeyDown(afEvent*) {
    return false;
}
bool afView::onKeyUp(afEvent*) {
    return false;
}
bool afView::onMnemonic(wchar_t) {
    return false;
}

bool afView::paintSelf(afCanvas* canvas, afCanvasRegion* region) {
    // A paint function replaces onDraw altogether, so the background appears only if that function
    // draws it.
    if (m_paintFunction)
        return m_paintFunction(m_paintObject, this, canvas, region);
    return onDraw(canvas, region);
}

void afView::paint(afCanvas* canvas, afCanvasRegion* region) {
    paintSelf(canvas, region);
}

bool afView::onDraw(afCanvas* canvas, afCanvasRegion*) {
    if (!m_background || !canvas)
        return false;
    m_background->draw(*canvas, nullptr);
    return true;
}

void afView::requestFocus() {
    if (m_owner)
        m_owner->focusDescendant(this);
}

bool afView::setFocus(afView*) {
    return false;
}

void afView::focusDescendant(afView* view) {
    // A virtual view cannot take the platform focus, so its owner stands in for it. The original
    // view is what goes up the chain, and each owner derives the same host from it again.
    afView* host = view->isVirtual() ? view->m_owner : view;
    if (!host || host->isVirtual())
        throw zem::InvalidArgumentException(L"Child is not focusable.");
    // Each owner up the chain is asked in turn; the window that holds the host gives it
    // the focus.
    if (setFocus(host))
        return;
    if (m_owner && m_owner != this)
        m_owner->focusDescendant(view);
}

void afView::onDrawableChanged(afDrawable*) {
    invalidate();
}

int afView::indexOfChild(const afView* view) const {
    auto found = std::find(m_children.begin(), m_children.end(), view);
    return found == m_children.end() ? -1 : static_cast<int>(found - m_children.begin());
}

afView* afView::findVisibleChildBefore(const afView* child) const {
    int index = indexOfChild(child);
    for (int i = index - 1; index >= 0 && i >= 0; --i) {
        if (m_children[i]->isVisible())
            return m_children[i];
    }
    return nullptr;
}

// Gives null for a view that is not a child here, just as when no visible sibling follows.
afView* afView::findVisibleChildAfter(const afView* child) const {
    int index = indexOfChild(child);
    if (index < 0)
        return nullptr;
    for (size_t i = static_cast<size_t>(index) + 1; i < m_children.size(); ++i) {
        if (m_children[i]->isVisible())
            return m_children[i];
    }
    return nullptr;
}

// Takes rect from the descendant's content coordinates to this view's. With frames at 30 and 100
// on the way up and the outer one scrolled by 20, a left of 5 becomes 35 and then 115. This view's
// own frame and scroll are left out, and a rect of this view itself stays as it is.
void afView::mapDescendantRect(afRect& rect, const afView* descendant) const {
    for (const afView* view = descendant; view != this; view = view->m_parent) {
        if (!view || view->isRoot() || !view->m_parent)
            throw zem::InvalidArgumentException(L"Parameter must be a descendant of this view.");
        afRect frame = view->getFrame();
        rect.offset(frame.left - view->m_scrollX, frame.top - view->m_scrollY);
    }
}

// The scroll offset is not added: (0, 0) is the corner of the frame, not of the content.
POINT afView::hostToLocal(POINT point) const {
    afRect host;
    getHostRect(host);
    return POINT{point.x - host.left, point.y - host.top};
}

void afView::setPadding(int left, int top, int right, int bottom) {
    if (m_padding.left == left && m_padding.top == top && m_padding.right == right && m_padding.bottom == bottom)
        return;
    m_padding.set(left, top, right, bottom);
    needLayout("afView::setPadding");
}

void afView::setMinimumSize(int width, int height) {
    m_minWidth = width;
    m_minHeight = height;
    needLayout("afView::setMinimumSize");
}

// Null is refused because requestLayoutWidth and requestLayoutHeight use the params without a
// test.
void afView::setLayoutParams(std::unique_ptr<afLayoutParams> params) {
    if (!params)
        throw zem::NullPointerException(L"layout_params are null");
    m_layoutParams = std::move(params);
    needLayout("afView::setLayoutParams");
}

// With a minimum of 50, a value of 30 sets the width to 50 and, when show is true, hides the view;
// 80 sets 80 and shows it. With show false the visibility is left alone.
void afView::requestLayoutWidth(int value, bool show) {
    m_layoutParams->width = std::max(value, m_minWidth);
    if (show)
        setVisible(value != 0 && value >= m_minWidth);
    needLayout("afView::requestLayoutWidth");
}

void afView::requestLayoutHeight(int value, bool show) {
    m_layoutParams->height = std::max(value, m_minHeight);
    if (show)
        setVisible(value != 0 && value >= m_minHeight);
    needLayout("afView::requestLayoutHeight");
}

void afView::setBackground(std::unique_ptr<afDrawable> drawable) {
    // The old drawable must forget this view before the assignment deletes it. A null drawable
    // then removes the background but leaves the padding it brought.
    if (m_background)
        m_background->setListener(nullptr);
    m_background = std::move(drawable);
    if (!m_background)
        return;
    RECT padding;
    if (m_background->getPadding(padding))
        setPadding(padding);
    m_background->setListener(this);
}

// m_attachment points to the object in either case; m_ownedAttachment holds it only while this
// view has to delete it. Setting a different object deletes an owned old one, and setting the same
// one again as owned keeps it without a second owner.
void afView::setAttachment(zem::Object* object, bool owned) {
    if (m_ownedAttachment.get() != object)
        m_ownedAttachment.reset();
    else if (!owned)
        m_ownedAttachment.release(); // the same object handed back: the caller owns it again
    if (owned && !m_ownedAttachment)
        m_ownedAttachment.reset(object);
    m_attachment = object;
}

} // namespace corvel

/*
 * Ties a view to a native window: finding the view for a handle, caching the window's geometry,
 * and passing visibility, focus, text, styles, scrolling and drops through to the Win32 calls.
 * bindHandle records the window in a property and a process table, which viewFromHandle reads, and
 * unbindHandle undoes both. onCreate and onDestroy set up and take down what lives as long as the
 * window, namely the parent hook, drop registration and theme. Many setters do nothing before a
 * window exists, while text, font, theme class and drop target are kept. Geometry is read again
 * lazily once m_geometryStale is set.
 */
#include "corvel/ui/afViewPlatform.h"

#include "corvel/ui/afApp.h"
#include "corvel/ui/afCanvasWidget.h"
#include "corvel/ui/afFont.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afTypeNames.h"
#include "corvel/ui/afWidget.h"
#include "corvel/ui/afWidgetKit.h"
#include "corvel/ui/afWindowsUX.h"
#include "zem/base/Exception.h"

#include <ole2.h>

#include <mutex>
#include <unordered_map>

namespace corvel {

namespace {

const wchar_t PROPERTY[] = L"AFWIDGETPTR";

// The windows bound to views of this process, by handle: what their property holds, which is
// read only for other windows. Each property lookup is a round trip to the window system under
// Wine, and a key's messages go to several windows in turn (the editor, its status strip, the
// main window), some forty lookups a key typed. Only the main thread makes and binds windows;
// the lock is for lookups from elsewhere. Never freed: a view that ends as the program
// exits, after the statics, still takes its window out.
struct BoundViews {
    std::mutex lock;
    std::unordered_map<HWND, afViewPlatform*> views;
};

BoundViews& boundViews() {
    static BoundViews* table = new BoundViews();
    return *table;
}

// The entry goes only if it still names this view: a handle bound again since then belongs to
// another view, whose entry must stay.
void forgetBound(HWND hwnd, const afViewPlatform* view) {
    BoundViews& bound = boundViews();
    std::lock_guard<std::mutex> guard(bound.lock);
    auto found = bound.views.find(hwnd);
    if (found != bound.views.end() && found->second == view)
        bound.views.erase(found);
}

} // namespace

afViewPlatform::afViewPlatform(afView* owner) : afView(owner) {}

afViewPlatform::~afViewPlatform() {
    if (m_hwnd)
        forgetBound(m_hwnd, this);
    // The hook was registered with this as its argument, so it has to be removed before the object
    // is gone.
    if (m_hookedParent)
        m_hookedParent->removeMessageHook(&parentHook, this);
}

const wchar_t* afViewPlatform::getTypeName() const {
    return afTypeName::VIEW_PLATFORM;
}

// The table answers for bound windows, and the lock is released before the slower property lookup.
// Null comes back for a null handle, a window without the property, or one of another process.
afViewPlatform* afViewPlatform::viewFromHandle(HWND hwnd) {
    if (!hwnd)
        return nullptr;
    {
        BoundViews& bound = boundViews();
        std::lock_guard<std::mutex> guard(bound.lock);
        auto found = bound.views.find(hwnd);
        if (found != bound.views.end())
            return found->second;
    }
    auto* view = static_cast<afViewPlatform*>(GetPropW(hwnd, PROPERTY));
    if (!view)
        return nullptr;
    // Another process's framework window carries a pointer of that process.
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return process == GetCurrentProcessId() ? view : nullptr;
}

// The cast relies on the rule that an owner which is not virtual is an afViewPlatform;
// onChildFocus, onCreate and onOwnerChanging rely on it too. A view can be its own owner, hence
// the test against this.
HWND afViewPlatform::getOwnerWindow() const {
    afView* owner = getOwner();
    if (!owner || owner == this || owner->isVirtual())
        return nullptr;
    return static_cast<afViewPlatform*>(owner)->m_hwnd;
}

void afViewPlatform::attach() {
    afView::attach();
    m_geometryStale = true;
}

void afViewPlatform::detach() {
    afView::detach();
    m_geometryStale = true;
}

void afViewPlatform::onChildAdded(afView*, int) {}

void afViewPlatform::onChildRemoved(afView* child) {
    if (child == m_hover)
        m_hover = nullptr;
    if (child == m_content)
        m_content = nullptr;
}

void afViewPlatform::setContentView(afView* content) {
    if (m_content == content)
        return;
    // The old content may have moved to another parent already, and then it is not ours to remove.
    if (m_content && m_content->getParent() == this)
        removeChild(m_content);
    m_content = nullptr;
    if (content) {
        addChild(content, -1);
        m_content = content;
    }
    needLayout("afViewPlatform::setContentView");
}

// --- geometry ---

void afViewPlatform::refreshGeometry(bool force) const {
    if (!m_hwnd || (!force && !m_geometryStale))
        return;
    RECT window{0, 0, 0, 0};
    RECT client{0, 0, 0, 0};
    GetWindowRect(m_hwnd, &window);
    GetClientRect(m_hwnd, &client);
    // Moves the client rectangle to screen coordinates, its two corners being taken as two points,
    // so that it can be compared with the window rectangle. A window from (100,100) to (500,400)
    // with a client area from (108,131) to (492,392) gives margins 8, 31, 8, 8.
    MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    m_margins.set(client.left - window.left, client.top - window.top, window.right - client.right,
                  window.bottom - client.bottom);
    if (GetWindowLongW(m_hwnd, GWL_STYLE) & WS_CHILD) {
        // A child keeps the frame layout gave it; the client area follows from the margins.
        m_client = m_frame;
        m_client.deflate(m_margins.left, m_margins.top, m_margins.right, m_margins.bottom);
    } else {
        m_frame = window;
        m_client = client;
    }
    m_geometryStale = false;
}

afRect afViewPlatform::getFrame() const {
    refreshGeometry(false);
    return m_frame;
}

afRect afViewPlatform::getClientFrame() const {
    refreshGeometry(false);
    // Without a window refreshGeometry returns early and m_client is never worked out, so the
    // whole frame counts as client area.
    if (!m_hwnd)
        return m_frame;
    return m_client;
}

void afViewPlatform::getHostRect(afRect& out) const {
    // Views hosted here count from this window's client area.
    afRect client = getClientFrame();
    out.set(0, 0, client.width(), client.height());
}

afRect afViewPlatform::getNonClientMargins() {
    refreshGeometry(true);
    return m_margins;
}

// Only records the frame; the native window is not moved here. For a window without WS_CHILD the
// next refresh replaces the value with the real window rectangle.
void afViewPlatform::setFrame(const afRect& frame) {
    m_frame = frame;
}

void afViewPlatform::setClientFrame(const afRect& rect) {
    afRect margins = getNonClientMargins();
    afRect frame = rect;
    // Deflating by negative margins grows the rectangle: a client width of 384 with side margins
    // of 8 and 8 gives a frame width of 400.
    frame.deflate(-margins.left, -margins.top, -margins.right, -margins.bottom);
    setFrame(frame);
}

void afViewPlatform::layout() {
    bool opened = false;
    // A nested call finds m_deferBatch set and joins the open batch; only the call that opened it
    // ends it. If the batch cannot be created, layout still runs without one.
    if (!m_deferBatch && m_hwnd) {
        m_deferBatch = BeginDeferWindowPos(16);
        opened = m_deferBatch != nullptr;
    }
    afView::layout();
    if (opened) {
        // Taken from the member again, since DeferWindowPos may return a new handle while a batch
        // grows. The member is cleared before EndDeferWindowPos, which sends window messages, so a
        // layout started by one of them opens its own batch instead of using a finished one.
        HDWP batch = m_deferBatch;
        m_deferBatch = nullptr;
        EndDeferWindowPos(batch);
    }
}

void afViewPlatform::onMeasure(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) {
    if (!m_content) {
        afView::onMeasure(widthSpec, heightSpec);
        return;
    }
    m_content->measure(widthSpec, heightSpec);
    setMeasuredDimension(m_content->getMeasuredWidth(), m_content->getMeasuredHeight());
}

void afViewPlatform::onLayout(bool, const afRect&) {
    if (!m_content)
        return;
    // The rectangle passed in is sized from the whole frame, so the client area is used instead: a
    // 400 by 300 frame with margins 8, 31, 8, 8 leaves the content 384 by 261, placed at the
    // client origin.
    afRect client = getClientFrame();
    m_content->setFrame(afRect(0, 0, client.width(), client.height()));
}

// --- visibility, focus, enabling ---

bool afViewPlatform::ancestorsVisible() const {
    for (afView* view = getParent(); view; view = view->getParent()) {
        if (!view->isVisible())
            return false;
    }
    return true;
}

void afViewPlatform::applyNativeVisibility(bool show, bool activate) {
    if (!m_hwnd)
        return;
    // The activate argument counts only when showing; hiding uses the same flags either way.
    UINT flags = show ? (activate ? 0x47u : 0x57u) : 0x97u;
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, flags);
}

void afViewPlatform::setVisible(bool visible, bool activate) {
    m_visible = visible;
    notifyChildrenVisibility(this, visible);
    // Showing under a hidden ancestor only records the flag.
    if (!visible || ancestorsVisible())
        applyNativeVisibility(visible, activate);
    // requestLayout marks ancestors only, so this view needs its own mark as well.
    markLayoutNeeded();
    requestLayout("afViewPlatform::setVisible");
}

void afViewPlatform::onAncestorVisibilityChanged(afView* view, bool visible) {
    // A native window hides with its native parent by itself, but one shown while any
    // ancestor was hidden holds only its flag: it shows when the last ancestor does.
    if (m_visible && view && (visible || view->isVirtual()))
        applyNativeVisibility(visible && ancestorsVisible(), false);
    afView::onAncestorVisibilityChanged(view, visible);
}

void afViewPlatform::setEnabled(bool enabled) {
    if (m_hwnd)
        EnableWindow(m_hwnd, enabled);
}

bool afViewPlatform::isEnabled() const {
    return m_hwnd && IsWindowEnabled(m_hwnd);
}

bool afViewPlatform::hasFocus() const {
    return m_hwnd && GetFocus() == m_hwnd;
}

afView* afViewPlatform::getFocusedChild() {
    // Climbs from the focused window to the nearest one bound to a view, so focus in an unbound
    // inner window is credited to the view around it. Focus on this window itself, or outside it,
    // gives null.
    for (HWND hwnd = GetFocus(); hwnd && hwnd != m_hwnd; hwnd = GetAncestor(hwnd, GA_PARENT)) {
        if (!IsChild(m_hwnd, hwnd))
            return nullptr;
        if (afViewPlatform* view = viewFromHandle(hwnd))
            return view;
    }
    return nullptr;
}

void afViewPlatform::onChildFocus(afView* view, bool gained) {
    // Each view hands the news to its owner, so it climbs until a view has no owner, owns itself
    // or has a virtual owner.
    afView* owner = getOwner();
    if (owner && owner != this && !owner->isVirtual())
        static_cast<afViewPlatform*>(owner)->onChildFocus(view, gained);
}

void afViewPlatform::onFocusIn() {
    onChildFocus(this, true);
}

void afViewPlatform::onFocusOut() {
    onChildFocus(this, false);
}

afView* afViewPlatform::hitTest(int x, int y) {
    if (!m_hwnd)
        return nullptr;
    POINT point{x, y};
    ScreenToClient(m_hwnd, &point);
    if (m_content && m_content->isVisible()) {
        if (afView* hit = m_content->hitTest(point.x, point.y))
            return hit;
    }
    // With no hit in the content, the view itself answers only for its client area; a point on the
    // border or caption gives null.
    RECT client;
    GetClientRect(m_hwnd, &client);
    return afRect(client).contains(point.x, point.y) ? this : nullptr;
}

void afViewPlatform::invalidateRect(const afRect& rect) {
    if (m_hwnd)
        InvalidateRect(m_hwnd, &rect, FALSE);
}

void afViewPlatform::invalidate() {
    if (m_hwnd)
        InvalidateRect(m_hwnd, nullptr, FALSE);
}

std::unique_ptr<afCanvas> afViewPlatform::getCanvas() {
    if (!m_hwnd)
        return nullptr;
    return afCanvasWidget::create(m_hwnd, getFontHandle());
}

// --- text, fonts, styles ---

void afViewPlatform::setText(const wchar_t* text) {
    if (m_hwnd) {
        SendMessageW(m_hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L""));
        return;
    }
    m_text = text ? text : L"";
}

const std::wstring& afViewPlatform::getText() {
    if (m_hwnd && (m_options & OPTION_NATIVE_TEXT)) {
        int length = static_cast<int>(SendMessageW(m_hwnd, WM_GETTEXTLENGTH, 0, 0));
        // WM_GETTEXT counts the terminator in the buffer size but not in its result: a text of 4
        // characters needs a buffer of 5, returns 4 and is cut back to 4. The final resize also
        // covers a text that became shorter between the two messages.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        int got = static_cast<int>(SendMessageW(m_hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
        text.resize(static_cast<size_t>(got < 0 ? 0 : got));
        m_text = text;
    }
    return m_text;
}

void afViewPlatform::setFont(const afFont* font) {
    if (!font)
        throw zem::InvalidArgumentException(L"Font cannot be NULL.");
    if (!font->getHandle())
        throw zem::InvalidArgumentException(L"Font handle cannot be NULL.");
    m_font = font;
    if (m_hwnd)
        SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font->getHandle()), TRUE);
    needLayout("afViewPlatform::setFont");
}

HFONT afViewPlatform::getFontHandle() const {
    return m_font ? m_font->getHandle() : nullptr;
}

void afViewPlatform::setIcon(HICON big, HICON small) {
    if (!m_hwnd)
        return;
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void afViewPlatform::setThemeClass(const wchar_t* className) {
    m_themeClass = className ? className : L"";
    // A theme handle belongs to one class name, so the old one is closed before another is opened.
    // Without a window only the name is kept, and onCreate opens the theme.
    if (m_theme) {
        afWindowsUX::closeThemeData(m_theme);
        m_theme = nullptr;
    }
    if (m_hwnd && !m_themeClass.empty())
        m_theme = afWindowsUX::openThemeData(m_hwnd, m_themeClass.c_str());
}

void afViewPlatform::setStyleBits(DWORD bits, bool on, bool extended) {
    if (!m_hwnd)
        return;
    int index = extended ? GWL_EXSTYLE : GWL_STYLE;
    DWORD style = static_cast<DWORD>(GetWindowLongW(m_hwnd, index));
    DWORD changed = on ? (style | bits) : (style & ~bits);
    if (changed == style)
        return;
    SetWindowLongW(m_hwnd, index, static_cast<LONG>(changed));
    // Windows caches frame data, so a changed style needs SWP_FRAMECHANGED to take effect. The
    // margins may differ afterwards, which is why the geometry goes stale.
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_geometryStale = true;
}

void afViewPlatform::setBorder(int kind) {
    // Both bits are written on each call, so going from 1 to 2 clears WS_BORDER as it sets
    // WS_EX_CLIENTEDGE. Any other kind clears both.
    setStyleBits(WS_BORDER, kind == 1, false);
    setStyleBits(WS_EX_CLIENTEDGE, kind == 2, true);
}

int afViewPlatform::getBorder() const {
    if (getStyle() & WS_BORDER)
        return 1;
    if (getExStyle() & WS_EX_CLIENTEDGE)
        return 2;
    return 0;
}

void afViewPlatform::setClientEdge(bool on) {
    setStyleBits(WS_EX_CLIENTEDGE, on, true);
}

DWORD afViewPlatform::getStyle() const {
    return m_hwnd ? static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE)) : 0;
}

DWORD afViewPlatform::getExStyle() const {
    return m_hwnd ? static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_EXSTYLE)) : 0;
}

void afViewPlatform::setControlId(int id) {
    // WM_COMMAND carries the control id in 16 bits, so only the low word is stored: 0x12345
    // becomes 0x2345, and -1 reads back as 65535.
    if (m_hwnd)
        SetWindowLongW(m_hwnd, GWL_ID, id & 0xFFFF);
}

int afViewPlatform::getControlId() const {
    return m_hwnd ? static_cast<int>(GetWindowLongW(m_hwnd, GWL_ID)) : 0;
}

void afViewPlatform::centerRect(afRect& rect) {
    afRect over = getFrame();
    rect.centerIn(over);
    // Clamping comes after centering, because a frame near a screen edge can push the centered
    // rectangle off the work area.
    clampToWorkArea(rect);
}

void afViewPlatform::clampToWorkArea(afRect& rect) {
    HMONITOR monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfoW(monitor, &info))
        rect.keepInside(info.rcWork);
}

void afViewPlatform::setDropTarget(std::unique_ptr<afIDropTarget> target) {
    // OLE accepts one target per window and holds on to the registered one, so the old
    // registration ends before its object is replaced. With no window yet, onCreate registers the
    // target.
    if (m_dropTarget && m_hwnd)
        RevokeDragDrop(m_hwnd);
    m_dropTarget = std::move(target);
    if (m_dropTarget && m_hwnd)
        RegisterDragDrop(m_hwnd, m_dropTarget->getComTarget());
}

void afViewPlatform::setScrollInfo(int position, int maximum, int page, bool horizontal, bool withPage) {
    if (!m_hwnd)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    // Without SIF_PAGE the page value is ignored and the bar keeps its old page. With maximum 99
    // and page 10, the furthest position is 90.
    info.fMask = SIF_POS | SIF_RANGE | (withPage ? SIF_PAGE : 0);
    info.nMin = 0;
    info.nMax = maximum;
    info.nPos = position;
    info.nPage = static_cast<UINT>(page);
    SetScrollInfo(m_hwnd, horizontal ? SB_HORZ : SB_VERT, &info, TRUE);
}

void afViewPlatform::setCapture(bool take) {
    if (take && m_hwnd)
        SetCapture(m_hwnd);
    else if (!take && hasCapture())
        ReleaseCapture();
}

bool afViewPlatform::hasCapture() const {
    return m_hwnd && GetCapture() == m_hwnd;
}

LRESULT afViewPlatform::sendMessage(UINT message, WPARAM wParam, LPARAM lParam, bool post) {
    if (!m_hwnd)
        return 0;
    // A posted message returns only whether it was queued, not its result, and whatever its
    // parameters point to must live until it is handled.
    if (post)
        return PostMessageW(m_hwnd, message, wParam, lParam);
    return SendMessageW(m_hwnd, message, wParam, lParam);
}

void afViewPlatform::suspendRedraw() {
    // Calls nest: after two suspends the first resume only lowers the count to 1, and the second
    // turns drawing on again. Surplus resumes are ignored. The repaint on the last one is needed
    // because changes made meanwhile were not drawn.
    if (m_redrawSuspended++ == 0 && m_hwnd)
        SendMessageW(m_hwnd, WM_SETREDRAW, FALSE, 0);
}

void afViewPlatform::resumeRedraw() {
    if (m_redrawSuspended == 0)
        return;
    if (--m_redrawSuspended == 0 && m_hwnd) {
        SendMessageW(m_hwnd, WM_SETREDRAW, TRUE, 0);
        invalidate();
    }
}

void afViewPlatform::update(bool invalidateFirst) {
    if (!m_hwnd)
        return;
    if (invalidateFirst)
        invalidate();
    UpdateWindow(m_hwnd);
}

// --- creation and destruction ---

bool afViewPlatform::registerClass(const afWindowClass& windowClass, bool& registered) {
    if (registered)
        return true;
    // The caller keeps one flag per window class. It is set before the attempt, so a class is
    // registered at most once, and failure ends in panic.
    registered = true;
    WNDCLASSEXW record{};
    record.cbSize = sizeof(record);
    record.style = windowClass.style;
    record.lpfnWndProc = &afWidget::s_WndProc;
    record.cbWndExtra = windowClass.extraBytes;
    record.hInstance = afApp::getInstanceHandle();
    record.hIcon = windowClass.icon;
    record.hCursor = windowClass.cursor;
    record.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(windowClass.background));
    record.lpszMenuName = windowClass.menuName;
    record.lpszClassName = windowClass.className;
    record.hIconSm = windowClass.smallIcon;
    if (!RegisterClassExW(&record))
        afApp::panic(L"afWidget::registerClass()", L"Class registration failed.");
    return true;
}

bool afViewPlatform::buildSeed(Seed&) {
    return false;
}

void afViewPlatform::create() {
    Seed seed;
    // The base buildSeed returns false, so a class that calls create without overriding it gets
    // this exception.
    if (!buildSeed(seed))
        throw zem::IllegalStateException(L"Seed build failed.");
    createWindow(seed);
}

bool afViewPlatform::adoptHandle(HWND hwnd) {
    if (!hwnd)
        return false;
    bindHandle(hwnd, true);
    // An adopted window brings its own state, so the flag is read from its style. This comes after
    // bindHandle, so onCreate still runs with the earlier flag.
    m_visible = (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
    notifyChildrenVisibility(this, m_visible);
    return true;
}

void afViewPlatform::bindHandle(HWND hwnd, bool subclass) {
    // The order matters: onCreate and the geometry code need m_hwnd, and the property and table
    // entry must be in place before s_WndProc is installed, so that viewFromHandle finds the view
    // from its first message.
    m_hwnd = hwnd;
    m_geometryStale = true;
    SetPropW(hwnd, PROPERTY, this);
    {
        BoundViews& bound = boundViews();
        std::lock_guard<std::mutex> guard(bound.lock);
        bound.views[hwnd] = this;
    }
    if (!subclass)
        return;
    m_prevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&afWidget::s_WndProc)));
    // The control exists already: it will see no WM_CREATE of ours.
    onCreate();
}

void afViewPlatform::unbindHandle(HWND hwnd) {
    // onDestroy goes first, while viewFromHandle can still find the view, since its overrides and
    // the drop target removal work on the live window.
    onDestroy();
    forgetBound(hwnd, this);
    RemovePropW(hwnd, PROPERTY);
}

bool afViewPlatform::parentHook(void* self, afViewPlatform*, afMessage* message) {
    (void)self;
    (void)message;
    return false;
}

void afViewPlatform::onCreate() {
    if (m_dropTarget)
        RegisterDragDrop(m_hwnd, m_dropTarget->getComTarget());
    afView* owner = getOwner();
    if (owner && owner != this && !owner->isVirtual()) {
        m_hookedParent = static_cast<afViewPlatform*>(owner);
        m_hookedParent->addMessageHook(&parentHook, this);
    }
    // The default font is set before onCreated, which can replace it. Without resources onCreated
    // has to supply one, or the check after it throws.
    if (afResources::exists())
        setFont(&afResources::getFont(0));
    if (!m_themeClass.empty())
        m_theme = afWindowsUX::openThemeData(m_hwnd, m_themeClass.c_str());
    onCreated();
    if (!m_font)
        throw zem::IllegalStateException(L"Font for widget is NULL.");
}

void afViewPlatform::onDestroy() {
    // Runs before the hook, drop target and theme are released, so an override can still use them.
    onBeforeDestroy();
    if (m_hookedParent) {
        m_hookedParent->removeMessageHook(&parentHook, this);
        // Cleared so that the destructor does not remove the hook a second time.
        m_hookedParent = nullptr;
    }
    if (m_dropTarget) {
        RevokeDragDrop(m_hwnd);
        m_dropTarget.reset();
    }
    if (m_theme) {
        afWindowsUX::closeThemeData(m_theme);
        m_theme = nullptr;
    }
}

void afViewPlatform::onDestroyed() {
    if (destroyedCallback.function)
        destroyedCallback.function(destroyedCallback.object, this);
}

void afViewPlatform::onOwnerChanging(afView* owner) {
    // Called while getOwner still gives the old owner, so an equal owner means no change.
    if (owner == getOwner())
        return;
    if (m_hookedParent) {
        m_hookedParent->removeMessageHook(&parentHook, this);
        m_hookedParent = nullptr;
    }
    if (owner && !owner->isVirtual() && owner != this) {
        auto* platform = static_cast<afViewPlatform*>(owner);
        // Without a window there is nothing to hook or move yet; onCreate adds the hook to
        // whichever owner is set by then.
        if (m_hwnd) {
            platform->addMessageHook(&parentHook, this);
            m_hookedParent = platform;
            // SetParent is skipped if the native parent is right already or the new owner has no
            // window. A moved window goes to the bottom of the order among its new siblings,
            // keeping position and size values.
            if (platform->m_hwnd && GetParent(m_hwnd) != platform->m_hwnd) {
                SetParent(m_hwnd, platform->m_hwnd);
                SetWindowPos(m_hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
            }
        }
    }
}

} // namespace corvel

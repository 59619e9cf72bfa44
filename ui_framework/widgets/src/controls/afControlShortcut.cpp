/*
 * Records a key combination typed into a small field. m_key holds the committed code and m_shown
 * the code on display, which can differ while modifiers are being held. m_state goes from idle to
 * focused when focus arrives, to capturing on a click, Enter or Space, and back to focused once a
 * key is committed or Escape is pressed. Losing focus returns it to idle. The field looks like a
 * button except while it captures, when it looks like an edit box.
 */
#include "corvel/widgets/afControlShortcut.h"

#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afEvent.h"
#include "corvel/ui/afKey.h"
#include "corvel/ui/afTypeNames.h"
#include "corvel/ui/afViewMeasureSpec.h"
#include "corvel/ui/afWindowsUX.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/createControl.h"

#include <algorithm>
#include <vssym32.h>

namespace corvel {

namespace {

// A modifier pressed on its own: the combination is still being held down.
bool isModifierKey(int virtualKey) {
    switch (virtualKey) {
    // A code with no key part counts as a modifier too, so it is previewed and not committed.
    case 0:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

} // namespace

afControlShortcut::~afControlShortcut() {
    if (m_buttonTheme)
        afWindowsUX::closeThemeData(m_buttonTheme);
}

afControlShortcut* afControlShortcut::create(afView* parent) {
    return createControl<afControlShortcut>(parent);
}

const wchar_t* afControlShortcut::getTypeName() const {
    return afTypeName::CONTROL_SHORTCUT;
}

bool afControlShortcut::buildSeed(Seed& seed) {
    static bool registered = false;
    registerOwnClass(*this, registered, L"afControlShortcut", 0, IDC_IBEAM);
    seed.className = L"afControlShortcut";
    seed.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    seed.windowName.clear();
    return true;
}

void afControlShortcut::onCreated() {
    afWidget::onCreated();
    setPadding(15, 6, 15, 6);
    setMinimumSize(80, 0);
    setThemeClass(L"EDIT");
    // The EDIT theme set above draws the capturing look; this second handle draws the button look
    // and is closed by the destructor.
    if (afWindowsUX::getInstance() && !m_buttonTheme)
        m_buttonTheme = afWindowsUX::openThemeData(m_hwnd, L"BUTTON");
}

void afControlShortcut::setKey(int code) {
    // Listeners run only on a real change and find m_key already updated. showKey() runs either
    // way, because a held modifier may have replaced the text of an unchanged key.
    if (code != m_key) {
        m_key = code;
        m_changeListeners.invoke(this);
    }
    showKey(code);
}

void afControlShortcut::setShortcutText(const std::wstring& text) {
    setKey(afKey::parse(text));
}

void afControlShortcut::commit(int code) {
    setKey(code);
}

void afControlShortcut::showKey(int code) {
    // The text decides the measured width, so a new code needs a layout as well as a repaint, and
    // an unchanged one needs neither.
    if (code == m_shown)
        return;
    m_shown = code;
    m_shownText = code ? afKey::toString(code) : std::wstring();
    invalidate();
    needLayout("afControlShortcut::setKey");
}

std::wstring afControlShortcut::getDisplayText() const {
    return m_shownText.empty() ? std::wstring(L"None") : m_shownText;
}

void afControlShortcut::startCapture() {
    m_state = STATE_CAPTURING;
    m_selectedLook = true;
    invalidate();
}

bool afControlShortcut::onKeyDown(afEvent* event) {
    int code = event->getKeyCode();
    int key = code & afKey::KEY;
    if (m_state != STATE_CAPTURING) {
        // The modifiers are already masked off here, so Ctrl+Enter starts a capture just as Enter
        // does.
        if (m_state == STATE_FOCUSED && (key == VK_RETURN || key == VK_SPACE)) {
            startCapture();
            return true;
        }
        return false;
    }
    bool modifiersHeld = (code & afKey::MODIFIERS) != 0;
    // Plain Backspace or Delete clears a shown key. With nothing shown, or with a modifier held,
    // it falls through and is recorded as the shortcut itself.
    if (m_shown != 0 && !modifiersHeld && (key == VK_BACK || key == VK_DELETE)) {
        commit(0);
        m_state = STATE_FOCUSED;
    } else if (key == VK_ESCAPE) {
        showKey(m_key);
        m_state = STATE_FOCUSED;
    } else if (isModifierKey(key)) {
        // Only a preview: m_key stays as it was and the capture goes on until another key arrives.
        showKey(code);
    } else {
        commit(code);
        m_state = STATE_FOCUSED;
    }
    m_selectedLook = false;
    invalidate();
    // Every key belongs to the field while it captures, or Escape and Enter would close
    // the dialog it sits in.
    return true;
}

bool afControlShortcut::onKeyUp(afEvent* event) {
    if (m_state != STATE_CAPTURING)
        return false;
    int code = event->getKeyCode();
    // m_selectedLook is still set when no key has gone down since the capture began, so releasing
    // a modifier held from before leaves the text alone.
    if (!m_selectedLook && isModifierKey(code & afKey::KEY))
        showKey(code);
    return true;
}

bool afControlShortcut::onMouseDown(afEvent*) {
    if (m_state == STATE_CAPTURING)
        return false;
    if (m_hwnd && GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    startCapture();
    return true;
}

bool afControlShortcut::onMouseMove(afEvent*) {
    setHot(true);
    return false;
}

bool afControlShortcut::onMouseLeave(afEvent*) {
    setHot(false);
    return false;
}

void afControlShortcut::setHot(bool hot) {
    if (hot == m_hot)
        return;
    m_hot = hot;
    invalidate();
}

void afControlShortcut::onFocusIn() {
    afWidget::onFocusIn();
    if (m_state == STATE_IDLE)
        m_state = STATE_FOCUSED;
    invalidate();
}

void afControlShortcut::onFocusOut() {
    if (m_state != STATE_IDLE) {
        // A combination left with only modifiers is committed as no key, so an unfinished preview
        // does not stay on display.
        if (m_shown == 0 || afKey::isModifier(m_shown))
            commit(0);
        m_state = STATE_IDLE;
        m_selectedLook = false;
    }
    afWidget::onFocusOut();
    invalidate();
}

void afControlShortcut::onMeasure(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) {
    // Measured by what it draws: with no text at all a field without a key was laid out
    // only as tall as its padding, a bar too thin to read or click.
    SIZE text{0, 0};
    if (std::unique_ptr<afCanvas> canvas = getCanvas())
        text = canvas->measureText(getDisplayText(), 0);
    // The edge is counted twice, once for each side. With an edge of 2 and text 30 wide, the width
    // is 30 + 15 + 15 + 4 = 64, which the minimum raises to 80.
    int border = 2 * GetSystemMetrics(SM_CXEDGE);
    const afRect& padding = getPadding();
    int width = std::max(getMinimumWidth(), static_cast<int>(text.cx + padding.left + padding.right + border));
    int height = std::max(getMinimumHeight(), static_cast<int>(text.cy + padding.top + padding.bottom + border));
    setMeasuredDimension(afMeasureSpec::resolveSize(width, widthSpec), afMeasureSpec::resolveSize(height, heightSpec));
}

int afControlShortcut::buttonState() const {
    // Disabled wins over hot and focused. The result is the state number that paintButton() is
    // given in onDraw().
    if (!IsWindowEnabled(m_hwnd))
        return 2;
    bool focused = m_state != STATE_IDLE;
    if (m_hot)
        return focused ? 5 : 4;
    return focused ? 1 : 0;
}

bool afControlShortcut::onDraw(afCanvas* canvas, afCanvasRegion*) {
    RECT client{0, 0, 0, 0};
    GetClientRect(m_hwnd, &client);
    bool themed = afWindowsUX::getInstance() != nullptr;
    if (m_state == STATE_CAPTURING) {
        if (themed && getTheme()) {
            afWindowsUX::drawThemeBackground(getTheme(), canvas->getDC(), EP_EDITBORDER_NOSCROLL, 3, &client, nullptr);
        } else {
            RECT edge = client;
            // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill below does
            // not paint over the border.
            DrawEdge(canvas->getDC(), &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            canvas->fillRect(GetSysColor(COLOR_WINDOW), edge);
        }
    } else {
        // The label is passed empty because the text is drawn further down for both looks.
        afControlButton::paintButton(*canvas, themed ? m_buttonTheme : nullptr, client, buttonState(), std::wstring());
    }
    const afRect& padding = getPadding();
    RECT text{client.left + padding.left, client.top + padding.top, client.right - padding.right,
              client.bottom - padding.bottom};
    COLORREF color = GetSysColor(COLOR_WINDOWTEXT);
    if (m_selectedLook && m_state == STATE_CAPTURING) {
        canvas->fillRect(GetSysColor(COLOR_HIGHLIGHT), text);
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    canvas->drawText(getDisplayText(), text, color, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    return true;
}

} // namespace corvel

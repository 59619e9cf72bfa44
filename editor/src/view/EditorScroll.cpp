// The editor's page: how many rows and columns fit, the gutter's width, wrapping and
// centring, the scroll bars and scrolling.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/EditorPositionMap.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"

#include <algorithm>
#include <iterator>

namespace corvel {

const RECT& Editor::clientRect() const {
    if (m_clientKnown && m_hwnd) {
        if (m_clientSizing == CLIENT_CHECKED)
            checkKeptClient();
        return m_client;
    }
    m_client = RECT{0, 0, 0, 0};
    if (m_hwnd)
        GetClientRect(m_hwnd, &m_client);
    m_clientKnown = m_hwnd && m_depth > 0 && m_clientSizing != CLIENT_ASKED;
    return m_client;
}

void Editor::checkKeptClient() const {
    RECT asked{0, 0, 0, 0};
    GetClientRect(m_hwnd, &asked);
    if (!EqualRect(&asked, &m_client))
        ++m_staleClientAnswers;
}

int Editor::clientWidth() const {
    return clientRect().right;
}

bool Editor::rowsFitView() const {
    return m_context->wrapEnabled() && m_context->wrapWidth() <= clientWidth() - m_gutterWidth - m_leftPadding;
}

int Editor::clientHeight() const {
    return clientRect().bottom;
}

void Editor::updatePageSize(bool force) {
    if (!m_cache)
        return;
    const int rows = clientHeight() / getLineHeight();
    const int columns = std::max(0, (clientWidth() - m_leftPadding - m_gutterWidth) / getSpaceWidth());
    if (!force && rows == m_rows && columns == m_columns)
        return;
    m_rows = rows;
    m_columns = columns;
    m_bottom = m_top.advanced(std::max(0, rows - 1));
    beginUpdate();
    bool scrolled = false;
    if (m_pullBackScroll && m_controller) {
        m_pullBackScroll = false;
        scrolled = pullBackScroll();
    }
    if (!scrolled)
        m_scrollBarsDirty = true;
    endUpdate();
}

namespace {

bool sameScrollInfo(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.fMask == b.fMask && a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

bool onlyRangeDiffers(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.fMask == b.fMask && a.nMin == b.nMin && a.nPage == b.nPage && a.nPos == b.nPos && a.nMax != b.nMax;
}

bool onlyRangeOrPositionDiffers(const SCROLLINFO& a, const SCROLLINFO& b) {
    return a.fMask == b.fMask && a.nMin == b.nMin && a.nPage == b.nPage;
}

// Whether a bar set to `b` after `a` looks as it did but for where its thumb stands: both
// scroll (with a unit to spare: the bar neither comes, goes nor turns grey), and the thumb
// is at neither end in both or at the same end (the bar's regions either side of it come and
// go there).
bool movesThumbOnly(const SCROLLINFO& a, const SCROLLINFO& b) {
    const auto scrolls = [](const SCROLLINFO& info) {
        return info.nPage > 0 && static_cast<int64_t>(info.nMax) - info.nMin > static_cast<int64_t>(info.nPage);
    };
    const auto atStart = [](const SCROLLINFO& info) { return info.nPos <= info.nMin; };
    const auto atEnd = [](const SCROLLINFO& info) { return static_cast<int64_t>(info.nPos) + info.nPage > info.nMax; };
    return onlyRangeOrPositionDiffers(a, b) && scrolls(a) && scrolls(b) && atStart(a) == atStart(b) &&
           atEnd(a) == atEnd(b);
}

bool sameLook(const SCROLLBARINFO& a, const SCROLLBARINFO& b) {
    return EqualRect(&a.rcScrollBar, &b.rcScrollBar) && a.dxyLineButton == b.dxyLineButton &&
           a.xyThumbTop == b.xyThumbTop && a.xyThumbBottom == b.xyThumbBottom &&
           std::equal(std::begin(a.rgstate), std::end(a.rgstate), std::begin(b.rgstate));
}

// Sets a bar's values without drawing it, its look read before and after; false where either
// look could not be read.
bool setUndrawn(HWND hwnd, int bar, const SCROLLINFO& info, SCROLLBARINFO& before, SCROLLBARINFO& after) {
    const LONG object = bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL;
    before = SCROLLBARINFO{};
    before.cbSize = sizeof(before);
    after = before;
    const bool known = GetScrollBarInfo(hwnd, object, &before) != FALSE;
    SetScrollInfo(hwnd, bar, &info, FALSE);
    return known && GetScrollBarInfo(hwnd, object, &after) != FALSE;
}

} // namespace

void Editor::updateScrollBars() {
    if (!m_hwnd)
        return;
    // Showing or hiding a bar resizes the client area from inside SetScrollInfo: WM_SIZE
    // comes back at once and changes the page, but inside this update it can flush
    // nothing. Every change of the page sends both bars again; a few passes at most, so
    // that bars which come and go with each other cannot keep it going.
    for (int pass = 0; pass < 3; ++pass) {
        const int rows = m_rows;
        const int columns = m_columns;
        sendScrollBars();
        if (rows == m_rows && columns == m_columns)
            return;
    }
}

void Editor::sendScrollBars() {
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof(vertical);
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    vertical.nMin = 0;
    vertical.nMax = std::max(0, m_lineCount + m_rows - 1);
    vertical.nPage = static_cast<UINT>(std::max(0, m_rows));
    vertical.nPos = m_top.line;
    if (m_lineCount > 1 && m_top.line == m_lineCount - 1 &&
        m_top.subLine >= m_cache->getSubLineCount(m_top.line, true) - 1)
        vertical.nPos = m_top.line + 1;
    if (!sameScrollInfo(vertical, m_lastVertical)) {
        setScrollBar(SB_VERT, vertical, barMayWait(vertical, m_lastVertical));
        m_lastVertical = vertical;
    }
    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof(horizontal);
    horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    horizontal.nMin = 0;
    horizontal.nMax = m_hrange >= 2 ? m_hrange - 1 : 0;
    horizontal.nPage = static_cast<UINT>(std::max(0, m_columns));
    horizontal.nPos = m_hscroll;
    if (!sameScrollInfo(horizontal, m_lastHorizontal)) {
        setScrollBar(SB_HORZ, horizontal, barMayWait(horizontal, m_lastHorizontal));
        m_lastHorizontal = horizontal;
    }
}

bool Editor::barMayWait(const SCROLLINFO& info, const SCROLLINFO& last) const {
    // Typing at the view's edge scrolls it by a column or a row with every key: the text
    // shows at once where the caret went, and the thumb follows once typing pauses.
    return onlyRangeDiffers(info, last) || (m_textChanged && m_followedCaret && onlyRangeOrPositionDiffers(info, last));
}

void Editor::setScrollBar(int bar, const SCROLLINFO& info, bool mayWait) {
    // Drawing a bar costs far more than setting it (10 to 50 ms under some window systems,
    // five times a typed line's whole work), and typing into the widest line changes the
    // horizontal range with every key: the bar is drawn only when what it shows changes,
    // and when only its thumb moved with its range or with the caret an edit moved, once
    // it holds (a pause in typing) rather than between the keystroke and its painted line;
    // where nothing but the thumb's place can change, so are the values given.
    bool& waits = bar == SB_VERT ? m_verticalWaits : m_horizontalWaits;
    bool& valuesWait = bar == SB_VERT ? m_verticalValuesWait : m_horizontalValuesWait;
    if (mayWait && m_scrollBarDelay > 0 && movesThumbOnly(bar == SB_VERT ? m_lastVertical : m_lastHorizontal, info)) {
        valuesWait = true;
        waitForPause();
        return;
    }
    valuesWait = false;
    SCROLLBARINFO before;
    SCROLLBARINFO after;
    const bool seen = setUndrawn(m_hwnd, bar, info, before, after);
    if (seen && sameLook(before, after))
        return;
    // A bar that appears, goes or changes its buttons' states is drawn at once: only a
    // thumb that moved inside the same bar can wait.
    const bool thumbOnly = seen && EqualRect(&before.rcScrollBar, &after.rcScrollBar) &&
                           std::equal(std::begin(before.rgstate), std::end(before.rgstate), std::begin(after.rgstate));
    if (mayWait && thumbOnly && m_scrollBarDelay > 0) {
        waits = true;
        waitForPause();
        return;
    }
    SetScrollInfo(m_hwnd, bar, &info, TRUE);
    waits = false;
    if (!isScrollBarDrawWaiting())
        m_scrollBarDraw.stop();
}

void Editor::waitForPause() {
    // The timer runs on rather than being set again with every key: that would be two more
    // calls into the window system per key.
    m_rangeChangeTick = GetTickCount();
    if (!m_scrollBarDraw.isRunning()) {
        m_scrollBarDraw.setInterval(std::max<uint32_t>(10, m_scrollBarDelay / 2));
        m_scrollBarDraw.start();
    }
}

bool Editor::drawWaitingScrollBars() {
    m_scrollBarDraw.stop();
    const bool waited = isScrollBarDrawWaiting();
    for (int bar : {SB_VERT, SB_HORZ}) {
        const SCROLLINFO& info = bar == SB_VERT ? m_lastVertical : m_lastHorizontal;
        bool& valuesWait = bar == SB_VERT ? m_verticalValuesWait : m_horizontalValuesWait;
        bool& waits = bar == SB_VERT ? m_verticalWaits : m_horizontalWaits;
        // Values that waited are drawn only where the bar then looks otherwise.
        if (m_hwnd && valuesWait) {
            SCROLLBARINFO before;
            SCROLLBARINFO after;
            if (!setUndrawn(m_hwnd, bar, info, before, after) || !sameLook(before, after))
                waits = true;
        }
        // Setting the same values with redraw on draws the bar.
        if (m_hwnd && waits)
            SetScrollInfo(m_hwnd, bar, &info, TRUE);
        valuesWait = false;
        waits = false;
    }
    return waited;
}

bool Editor::onScrollBarTimer(afTimer*) {
    if (GetTickCount() - m_rangeChangeTick < m_scrollBarDelay)
        return true;
    drawWaitingScrollBars();
    return true;
}

void Editor::setLineCount(int32_t count) {
    if (!m_controller || count == m_lineCount)
        return;
    beginUpdate();
    updateGutterWidth(count);
    m_lineCount = count;
    updatePageSize(true);
    m_scrollBarsDirty = true;
    endUpdate();
}

void Editor::setMaxColumns(int32_t columns) {
    if (!m_controller || columns == m_hrange)
        return;
    m_hrange = columns;
    m_scrollBarsDirty = true;
    if (m_depth > 0)
        return;
    // Lines are measured as they are painted, outside any update: the flag alone waited for
    // the next update, which a file opened into a view already laid out may never have, and
    // its wide lines had no bar. Setting the bar inside the paint would resize the client
    // under it.
    if (!m_rangeGrewPosted && m_hwnd && rangeGrewMessage() != 0)
        m_rangeGrewPosted = PostMessageW(m_hwnd, rangeGrewMessage(), 0, 0) != FALSE;
}

UINT Editor::rangeGrewMessage() {
    static const UINT message = RegisterWindowMessageW(L"CorvelEditorRangeGrew");
    return message;
}

void Editor::onRangeGrew() {
    m_rangeGrewPosted = false;
    if (!m_controller)
        return;
    ReadScopeGuard read(m_controller);
    beginUpdate();
    m_scrollBarsDirty = true;
    endUpdate();
}

namespace {

int decimalDigits(int32_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

} // namespace

void Editor::updateGutterWidth(int32_t lineCount) {
    bool changed = false;
    if (m_preset.gutterLineNumbers) {
        const int digits = std::max<int>(MIN_DIGITS, decimalDigits(std::max(0, lineCount) + 1));
        if (digits != m_digits) {
            m_digits = digits;
            int width = 8;
            if (m_hwnd && afResources::exists()) {
                HDC dc = GetDC(m_hwnd);
                std::unique_ptr<afCanvas> canvas = afCanvas::create(dc);
                canvas->selectObject(afResources::getFont(0).getHandle());
                width = (canvas->measureText(L"0123456789", 10, 0).cx + 9) / 10;
                canvas.reset();
                ReleaseDC(m_hwnd, dc);
            }
            m_digitsWidth = width * digits;
            changed = true;
        }
    } else {
        changed = m_digits != 0 || m_digitsWidth != 0;
        m_digits = 0;
        m_digitsWidth = 0;
    }
    const int32_t width = GUTTER_MARGIN + MARKER_WIDTH + SPARE_WIDTH + SHADOW_WIDTH +
                          (m_digits > 0 ? m_digitsWidth + 2 * NUMBER_PADDING : 0);
    if (!changed && width == m_gutterWidth)
        return;
    m_gutterWidth = width;
    beginUpdate();
    m_relayoutPending = true;
    m_scrollBarsDirty = true;
    // Rows wrapped to the view, or centred in it, take the width the gutter leaves them: a
    // line number a digit longer would push their ends past the edge.
    if (m_preset.wordWrap)
        updateWrapLayout();
    updatePageSize(true);
    endUpdate();
}

int32_t Editor::caretMargin() const {
    return m_context->wrapEnabled() ? 1 : 5;
}

int32_t Editor::caretReach() {
    if (!m_followCaret || rowsFitView() || m_lineCount <= 0)
        return 0;
    const int32_t x = m_positions->getXAtPosition(m_caret->getPosition(), false, nullptr);
    return x / getSpaceWidth() + caretMargin() + 1;
}

bool Editor::pullBackScroll() {
    // The view followed a caret at the widest line's end some columns past it: the bar that
    // line brought takes a row and comes back here, and pulling the view back to the line's
    // end left a pasted line's caret against the edge, where typing kept its margin.
    const int32_t reach = std::max(m_hrange, caretReach());
    const int32_t column = reach < m_hscroll + m_columns ? reach - m_columns : m_hscroll;
    // Counted in rows, not lines, and from the row that holds the top's text: a wrapped view
    // went to its top line's first row, and near the end to the line as many lines before
    // the end as it shows rows (in a one-line file, the start).
    SubLineIterator top = m_top;
    const TextPosition anchor = m_wrapAnchor;
    m_wrapAnchor = TextPosition(-1, 0);
    if (anchor.line >= 0 && anchor.line < m_lineCount && !m_positions->getSubLineIterator(anchor, top))
        top = m_top;
    if (top.line >= m_lineCount || top.advanced(std::max(0, m_rows - 1)).line >= m_lineCount) {
        const int32_t last = std::max(0, m_lineCount - 1);
        top = m_cache->makeIterator(last, m_cache->getSubLineCount(last, true) - 1).retreated(std::max(0, m_rows - 1));
        top.normalise();
    }
    // A caret this update took to the page's last row stays in view when a bar it brought
    // takes that row away: it stood hidden under the bar.
    SubLineIterator caretRow;
    if (m_followCaret && (m_followedCaret || m_caretMoved) && m_rows > 0 &&
        m_positions->getSubLineIterator(m_caret->getPosition(), caretRow) && top.advanced(m_rows - 1) < caretRow)
        top = caretRow.retreated(m_rows - 1);
    return scrollKeepingText(column, top.line, top.subLine);
}

TextPosition Editor::topRowStart() {
    const int32_t line = m_top.line;
    if (!m_context->wrapEnabled() || m_top.subLine <= 0 || line < 0 || line >= m_lineCount)
        return TextPosition(line, 0);
    const int32_t known = m_cache->knownRowStart(line, m_top.subLine);
    if (known >= 0)
        return TextPosition(line, known);
    afUnicode* record = m_cache->getLineForRows(line, m_top.subLine, m_top.subLine);
    if (!record)
        return TextPosition(line, 0);
    return TextPosition(line, record->windowStart() + record->getRowStart(m_top.subLine - record->windowRow()));
}

void Editor::updateWrapLayout() {
    if (!m_cache)
        return;
    m_wrapAnchor = m_controller ? topRowStart() : TextPosition(-1, 0);
    beginUpdate();
    m_leftPadding = 0;
    m_pullBackScroll = true;
    const int space = getSpaceWidth();
    if (m_preset.wordWrap && m_preset.boundaryBreak) {
        int wrapWidth = space * m_preset.boundary;
        // Distraction-free shows the text whole: a margin wider than the view (a large font on
        // a small screen) ran the rows past its right edge, and wraps at the edge instead.
        const int room = clientWidth() - m_gutterWidth;
        if (m_distractionFree && room > 0)
            wrapWidth = std::min(wrapWidth, room);
        if (m_context->setWrap(true, wrapWidth)) {
            forgetWidestLine();
            invalidateRows();
        }
        if (m_preset.center)
            m_leftPadding = std::max(0, clientWidth() - m_gutterWidth - m_context->wrapWidth()) / 2;
        m_relayoutPending = true;
        updatePageSize(true);
    } else if (m_preset.wordWrap) {
        const int wrapWidth = clientWidth() - m_gutterWidth - m_leftPadding;
        if (m_context->setWrap(wrapWidth > 0, wrapWidth)) {
            forgetWidestLine();
            invalidateRows();
        } else {
            updatePageSize(true);
        }
    } else {
        if (m_context->setWrap(false, 0)) {
            forgetWidestLine();
            invalidateRows();
        }
        updatePageSize(true);
    }
    endUpdate();
    m_wrapAnchor = TextPosition(-1, 0);
}

void Editor::forgetWidestLine() {
    m_cache->resetWidestLine();
    setMaxColumns(0);
}

// --- Scrolling ------------------------------------------------------------------------------

void Editor::scrollBy(int columns, int rows) {
    if (!m_controller)
        return;
    SubLineIterator row = m_top.advanced(rows);
    int32_t column = m_hscroll;
    if (columns != 0)
        column = std::max(0, std::min(m_hscroll + columns, m_hrange));
    scrollTo(column, row.line, row.clampedSubLine(), false);
}

bool Editor::scrollTo(int32_t column, int32_t line, int32_t subLine, bool force) {
    if (!m_controller)
        return false;
    column = std::max(0, column);
    line = std::max(0, line);
    if (line >= m_lineCount) {
        line = std::max(0, m_lineCount - 1);
        subLine = m_cache->getSubLineCount(line, true) - 1;
    } else {
        subLine = std::max(0, std::min(subLine, m_cache->getSubLineCount(line, true) - 1));
    }
    if (!force && column == m_hscroll && line == m_top.line && subLine == m_top.subLine)
        return false;
    const bool sideways = !force && line == m_top.line && subLine == m_top.subLine;
    const int32_t columns = column - m_hscroll;
    const SubLineIterator previous = m_top;
    m_top = m_cache->makeIterator(line, subLine);
    m_bottom = m_top.advanced(std::max(0, m_rows - 1));
    m_hscroll = column;
    // Rows moved up or down a few show what they showed, moved, and so do unwrapped rows
    // moved sideways: the pixels are moved and only what they uncover is painted (a whole
    // view of text costs 8-13 ms to paint under Wine). Wrapped rows moved sideways keep
    // marks of what they show and are painted again.
    const int32_t rows =
        !force && columns == 0 && !sideways && !m_keepingText && m_shiftOnScroll ? rowsBetween(previous, m_top, m_rows / 2)
                                                                                 : 0;
    beginUpdate();
    if (sideways && m_shiftOnScroll && !m_context->wrapEnabled())
        m_shiftColumns += columns;
    else if (rows != 0)
        m_shiftRows += rows;
    else
        m_relayoutPending = true;
    m_scrollBarsDirty = true;
    updatePageSize(true);
    endUpdate();
    if (m_hwnd && m_depth == 0)
        UpdateWindow(m_hwnd);
    return true;
}

bool Editor::scrollKeepingText(int32_t column, int32_t line, int32_t subLine) {
    m_keepingText = true;
    const bool scrolled = scrollTo(column, line, subLine, false);
    m_keepingText = false;
    return scrolled;
}

int32_t Editor::rowsBetween(const SubLineIterator& from, const SubLineIterator& to, int32_t most) const {
    SubLineIterator down = from;
    SubLineIterator up = from;
    for (int32_t rows = 1; rows <= most; ++rows) {
        if (down.advance(1) == to)
            return rows;
        if (up.retreat(1) == to)
            return -rows;
    }
    return 0;
}

void Editor::scrollToCaret() {
    if (!m_controller || m_rows <= 0)
        return;
    const TextPosition& caret = m_caret->getPosition();
    int32_t column = m_hscroll;
    const int32_t x = m_positions->getXAtPosition(caret, false, nullptr);
    if (rowsFitView()) {
        // A word that fills its row puts the caret in the view's last column, and blanks
        // typed after it hang past the edge; a view that followed would shift every row
        // sideways, their starts cut off. The caret stands at the edge instead.
        column = 0;
    } else {
        const int32_t inView = x / getSpaceWidth() - m_hscroll;
        const int32_t margin = caretMargin();
        if (inView < margin)
            column = std::max(0, m_hscroll - (margin - inView));
        else if (inView >= m_columns - margin)
            column = m_hscroll + (inView - (m_columns - margin) + 1);
    }
    SubLineIterator row;
    if (!m_positions->getSubLineIterator(caret, row))
        row = m_cache->makeIterator(caret.line, 0);
    SubLineIterator top = m_top;
    if (row < m_top)
        top = row;
    else if (m_bottom < row)
        top = row.retreated(m_rows - 1);
    if (column == m_hscroll && top == m_top)
        return;
    // Inside a bracket, which an edit always opens: the flag lasts until it closes.
    if (m_depth > 0)
        m_followedCaret = true;
    scrollTo(column, top.line, top.subLine, false);
}

void Editor::onHScrollNotice(void* self, afViewPlatform*, int request, int position) {
    static_cast<Editor*>(self)->onHScroll(request, position);
}

void Editor::onVScrollNotice(void* self, afViewPlatform*, int request, int position) {
    static_cast<Editor*>(self)->onVScroll(request, position);
}

// Requests of the framework's scroll handlers: 1 top, 2 bottom, 3 line down, 4 line up,
// 5 page down, 6 page up, 7 thumb position, 8 thumb tracking.
void Editor::onVScroll(int request, int position) {
    if (!m_controller)
        return;
    switch (request) {
    case 1:
        scrollTo(m_hscroll, 0, 0, false);
        return;
    case 2:
        scrollTo(m_hscroll, m_lineCount, 0, false);
        return;
    case 3:
        scrollBy(0, 1);
        return;
    case 4:
        scrollBy(0, -1);
        return;
    case 5:
        scrollBy(0, m_rows);
        return;
    case 6:
        scrollBy(0, -m_rows);
        return;
    case 7:
    case 8:
        scrollTo(m_hscroll, position, 0, false);
        return;
    default:
        return;
    }
}

void Editor::onHScroll(int request, int position) {
    if (!m_controller)
        return;
    switch (request) {
    case 1:
        scrollTo(0, m_top.line, m_top.subLine, false);
        return;
    case 2:
        scrollTo(std::max(0, m_hrange - m_columns), m_top.line, m_top.subLine, false);
        return;
    case 3:
        scrollBy(1, 0);
        return;
    case 4:
        scrollBy(-1, 0);
        return;
    case 5:
        scrollBy(m_columns, 0);
        return;
    case 6:
        scrollBy(-m_columns, 0);
        return;
    case 7:
    case 8:
        scrollTo(position, m_top.line, m_top.subLine, false);
        return;
    default:
        return;
    }
}

} // namespace corvel

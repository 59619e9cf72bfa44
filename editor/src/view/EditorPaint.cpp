// Painting: visible rows one at a time through a one-row buffer, text then gutter.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"

#include "corvel/document/LineHeader.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/editor/LineCache.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afCanvasBuffer.h"
#include "corvel/ui/afCanvasRegion.h"
#include "corvel/ui/afFont.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeRenderer.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace corvel {

bool Editor::onDraw(afCanvas* canvas, afCanvasRegion* region) {
    // A key's parse waits for the key to be shown.
    struct ReleaseAfter {
        Editor& editor;
        ~ReleaseAfter() {
            editor.m_paintAwaited = false;
            editor.releaseParseWakeAfterPaint();
        }
    } release{*this};
    if (!m_controller || !canvas || !m_hwnd)
        return false;
    m_lastPaintTick = GetTickCount();
    RECT client;
    GetClientRect(m_hwnd, &client);
    afRect area = region ? region->getBox() : afRect(client.left, client.top, client.right, client.bottom);
    if (area.right <= area.left || area.bottom <= area.top)
        area = afRect(client.left, client.top, client.right, client.bottom);
    if (area.right <= area.left || area.bottom <= area.top)
        return true;
    const int height = getLineHeight();
    const int firstRow = std::max<LONG>(0, area.top) / height;
    const int lastRow = (area.bottom - 1) / height;
    const int scroll = -(getSpaceWidth() * m_hscroll);
    const bool wholeClient = area.left <= client.left && area.top <= client.top && area.right >= client.right &&
                             area.bottom >= client.bottom;
    afCanvasBuffer* buffer = rowBuffer(*canvas, std::max<LONG>(1, client.right), height, wholeClient);
    // Each paint starts from the buffer's state as it was made, in the font of the paint.
    struct SavedState {
        HDC dc;
        int level;
        ~SavedState() { RestoreDC(dc, level); }
    } saved{buffer->getDC(), SaveDC(buffer->getDC())};
    buffer->selectObject(GetCurrentObject(canvas->getDC(), OBJ_FONT));
    const int textLeft = m_gutterWidth + m_leftPadding;
    int textRight = client.right;
    const bool centred = m_preset.wordWrap && m_preset.boundaryBreak && m_preset.center;
    if (centred)
        textRight = std::min<int>(client.right - m_leftPadding, textLeft + m_context->wrapWidth());
    const RECT background{textLeft - 2 * height, 0, textRight + 2 * height, height};
    // Unwrapped rows moved sideways leave a strip of columns to paint beside whole rows
    // (the typed line): each row is painted only across what the region asks of it.
    std::vector<RECT> parts;
    if (region && !m_context->wrapEnabled())
        regionParts(region->getHandle(), parts);
    ReadScopeGuard read(m_controller);
    const int32_t caretLine = m_caret->getPosition().line;
    SubLineIterator row = m_top.advanced(firstRow);
    afUnicode* layout = nullptr;
    int32_t layoutLine = -1;
    // The rows painted of a wrapped long line: what they show is kept, to find what an edit
    // changes.
    int32_t longLine = -1;
    int32_t longFirst = 0;
    int32_t longLast = -1;
    // Painting a row past the text's end draws the same thing whatever the buffer held: the
    // first such row leaves the buffer as every later one would, and they are only copied.
    bool emptyInBuffer = false;
    for (int r = firstRow; r <= lastRow; ++r, row.advance(1)) {
        const int y = r * height;
        int left = 0;
        int right = client.right;
        if (!parts.empty() && !rowSpan(parts, y, y + height, left, right))
            continue;
        const bool valid = row.isValid();
        if (!valid && emptyInBuffer) {
            BitBlt(canvas->getDC(), left, y, right - left, std::min(height, int(client.bottom - y)), buffer->getDC(),
                   left, 0, SRCCOPY);
            continue;
        }
        emptyInBuffer = !valid;
        const int32_t line = valid ? row.line : -1;
        if (valid && line != layoutLine) {
            // Marked before another line's layout may take the place of the one painted.
            if (longLine >= 0)
                markPaintedRows(longLine, longFirst, longLast, layout);
            longLine = -1;
            // A long line is laid out only as far as the text area shows it.
            layout = m_context->wrapEnabled()
                         ? m_cache->getLineForRows(line, row.clampedSubLine(), row.clampedSubLine() + lastRow - r)
                         : m_cache->getLineForX(line, -scroll, -scroll + std::max(0, textRight - textLeft));
            layoutLine = line;
            if (layout)
                m_context->applyStyleLayers(
                    *layout, line, m_controller->positionToOffset(TextPosition(line, 0)) + layout->windowStart());
        }
        if (valid && m_context->wrapEnabled() && line == layoutLine && m_cache->longLine(line)) {
            if (line != longLine) {
                longLine = line;
                longFirst = row.clampedSubLine();
            }
            longLast = row.clampedSubLine();
        }
        const bool current = valid && line == caretLine;
        if (centred && m_leftPadding > 0)
            buffer->fillRect(current ? m_areaCurrent : m_areaBackground, RECT{0, 0, client.right, height});
        buffer->fillRect(current ? m_textCurrent : m_textBackground, background);
        afUnicodeRenderer::Request request;
        request.canvas = buffer;
        request.layout = valid ? layout : nullptr;
        request.row = valid && layout
                          ? std::max(0, std::min(row.clampedSubLine() - layout->windowRow(), layout->rowCount() - 1))
                          : 0;
        request.scroll = scroll;
        request.textLeft = textLeft;
        request.rowTop = 0;
        request.rowBottom = height;
        request.rightClip = textRight;
        request.background = background;
        request.backgroundFilled = current ? m_textCurrent : m_textBackground;
        request.overlay = current ? m_lineHighlight : ColorF();
        request.restoreFont = false; // the paint's saved state is put back at its end
        const int clipLeft = std::max(textLeft, left);
        const int clipRight = std::min(textRight, right);
        if (clipLeft > textLeft)
            request.leftClip = clipLeft;
        if (request.layout && clipLeft < clipRight) {
            HRGN clip = CreateRectRgn(clipLeft, 0, clipRight, height);
            SelectClipRgn(buffer->getDC(), clip);
            m_renderer->drawLine(request);
            SelectClipRgn(buffer->getDC(), nullptr);
            DeleteObject(clip);
        }
        // Past the text's end the gutter goes into the buffer even where this row does not
        // need it: a later row copied from the buffer may.
        if (left < m_gutterWidth || !valid)
            paintGutterRow(*buffer, line, valid && row.subLine > 0, current, height);
        BitBlt(canvas->getDC(), left, y, right - left, std::min(height, int(client.bottom - y)), buffer->getDC(), left,
               0, SRCCOPY);
    }
    if (longLine >= 0)
        markPaintedRows(longLine, longFirst, longLast, layout);
    return true;
}

void Editor::regionParts(HRGN region, std::vector<RECT>& parts) {
    parts.clear();
    const DWORD size = region ? GetRegionData(region, 0, nullptr) : 0;
    if (size < sizeof(RGNDATAHEADER))
        return;
    std::vector<char> data(size);
    RGNDATA* rects = reinterpret_cast<RGNDATA*>(data.data());
    if (GetRegionData(region, size, rects) != size)
        return;
    const RECT* first = reinterpret_cast<const RECT*>(rects->Buffer);
    parts.assign(first, first + rects->rdh.nCount);
}

bool Editor::rowSpan(const std::vector<RECT>& parts, int top, int bottom, int& left, int& right) {
    left = INT_MAX;
    right = INT_MIN;
    for (const RECT& part : parts) {
        if (part.bottom <= top || part.top >= bottom)
            continue;
        left = std::min<int>(left, part.left);
        right = std::max<int>(right, part.right);
    }
    return left < right;
}

afCanvasBuffer* Editor::rowBuffer(afCanvas& target, int width, int height, bool wholeClient) {
    // Making a memory DC and its bitmap for every paint cost more than painting a typed line.
    // The display's depth is asked only when a paint covers the whole client, as every
    // window's does after the display changes: under Wine each ask is three requests to the
    // server, a good part of a typed key's paint. Its text is drawn a face at a time into
    // DCs of their own over its pixels, no face selected into it per row.
    const bool sized =
        m_rowBuffer && m_rowBuffer->getRect().width() == width && m_rowBuffer->getRect().height() == height;
    const int bits = sized && !wholeClient ? m_rowBufferBits
                                           : GetDeviceCaps(target.getDC(), BITSPIXEL) *
                                                 GetDeviceCaps(target.getDC(), PLANES);
    if (!sized || bits != m_rowBufferBits) {
        m_rowBuffer.reset();
        m_rowBuffer = afCanvas::createFaceBuffer(afRect(0, 0, width, height), target);
        m_rowBufferBits = bits;
    }
    return m_rowBuffer.get();
}

void Editor::paintMarkerIcon(afCanvas& buffer, int32_t line, int left, int rowHeight) {
    const std::vector<LineMarker>* markers = m_controller->getLineMarkers(line);
    if (!markers || markers->empty())
        return;
    int index;
    switch (markers->front().kind) {
    case 1:
        index = 17;
        break;
    case 2:
        index = 19;
        break;
    case 3:
        index = 16;
        break;
    default:
        index = 15;
        break;
    }
    const afIcon& icon = afResources::getIcon(index);
    const int size = icon.getSize();
    DrawIconEx(buffer.getDC(), left + (MARKER_WIDTH - size) / 2, (rowHeight - size) / 2, icon.getHandle(), size, size,
               0, nullptr, DI_NORMAL);
}

void Editor::paintGutterRow(afCanvas& buffer, int32_t line, bool continuation, bool current, int rowHeight) {
    const bool numbers = m_preset.gutterLineNumbers;
    RECT gutter{0, 0, m_gutterWidth - SHADOW_WIDTH, rowHeight + 1};
    buffer.fillRect(numbers ? (current ? m_gutterCurrent : m_gutterOther) : m_textBackground, gutter);
    if (!continuation && line >= 0 && afResources::exists())
        paintMarkerIcon(buffer, line, gutter.left + NUMBER_PADDING, rowHeight);
    if (!continuation && line >= 0 && numbers && afResources::exists()) {
        RECT text = gutter;
        text.left += NUMBER_PADDING;
        text.right -= NUMBER_PADDING;
        COLORREF colour = current ? m_numberCurrent : ((line + 1) % 10 == 0 ? m_numberTenth : m_numberOther);
        HGDIOBJ old = buffer.selectObject(afResources::getFont(0).getHandle());
        buffer.drawText(std::to_wstring(line + 1), text, colour, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        buffer.selectObject(old);
    }
    if (!numbers)
        return;
    buffer.drawLine(current ? m_separatorCurrent : m_separatorOther, gutter.right - 1, 0, gutter.right - 1, rowHeight);
    // The shadow: the gutter's edge fading into the text.
    for (int i = 0; i < SHADOW_WIDTH; ++i)
        buffer.drawLine(m_shadow[i], gutter.right + i, 0, gutter.right + i, rowHeight);
}

} // namespace corvel

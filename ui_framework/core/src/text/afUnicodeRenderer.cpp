#include "corvel/ui/afUnicodeRenderer.h"

#include "ControlLabel.h"
#include "GlyphBatch.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFont.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace corvel {

namespace {

// How far left of a tab's right edge its arrow's head reaches.
constexpr int TAB_ARROW_HEAD = 6;

} // namespace

// One drawLine call's state.
struct afUnicodeRenderer::Pass {
    Pass(const Request& request, afUnicode& line, HDC dc, const ColorF& mark, int lineHeight, COLORREF lineBackground,
         int needFrom, const afUnicodeContext* context, bool plain)
        : request(request), line(line), dc(dc), mark(mark), lineHeight(lineHeight), lineBackground(lineBackground),
          needFrom(needFrom), context(context), plain(plain) {}

    const Request& request;
    afUnicode& line;
    HDC dc;
    ColorF mark;  // the mark colour over the line background
    int lineHeight;
    COLORREF lineBackground; // already filled over request.background
    int needFrom;            // what ends at or left of it is passed by width
    // A cell's colours follow from its style, its layers and bars and whether it lies past
    // the line's end, and cost blends in floating point: along a row most cells are alike,
    // and the last cell's colours are kept (not on the plain path, which the checks hold this
    // to).
    const afUnicodeContext* context;
    bool plain;
    struct CellColours {
        ColorF text;
        afUnicodeContext::CellColors background;
    };
    uint64_t keptKey = NO_CELL;
    CellColours kept{};
    // The face text is drawn in now, and the DC it is drawn into: dc, or one of the canvas's
    // DCs over the same pixels with that face selected for good. Asking a DC its face costs a
    // call to the platform for every item.
    HGDIOBJ font = nullptr;
    HDC textDC = nullptr;
    HGDIOBJ selected = nullptr; // the face selected into dc

    static constexpr uint64_t NO_CELL = ~uint64_t(0);

    // What a cell's colours depend on, packed.
    uint64_t cellKey(int i) const {
        const std::vector<afUnicodeStyleCell>& cells = line.cells();
        const afUnicodeStyleCell cell =
            i >= 0 && static_cast<size_t>(i) < cells.size() ? cells[i] : afUnicodeStyleCell();
        return uint64_t(cell.styleId) | uint64_t(cell.layerMask) << 16 | uint64_t(cell.barMask) << 24 |
               uint64_t(i >= line.logicalLength() ? 1 : 0) << 32;
    }
    const CellColours& coloursOf(int i) {
        const uint64_t key = cellKey(i);
        if (plain || key != keptKey) {
            kept = {context->textColor(line, i, request.overlay), context->backgroundColors(line, i, request.overlay)};
            keptKey = key;
        }
        return kept;
    }
};

afUnicodeRenderer::afUnicodeRenderer(afUnicodeContext* context)
    : m_context(context), m_colors(new Colors()), m_batch(new GlyphBatch()) {
    m_colors->colors[0] = ColorF(0, 0, 0, 1);
    m_colors->colors[1] = ColorF(1, 1, 1, 1);
}

afUnicodeRenderer::~afUnicodeRenderer() = default;

void afUnicodeRenderer::setWhitespace(bool leading, bool inner, bool trailing) {
    m_leading = leading;
    m_inner = inner;
    m_trailing = trailing;
    m_showWhitespace = leading || inner || trailing;
}

bool afUnicodeRenderer::regionShown(const afUnicode& line, int i) const {
    if (!m_showWhitespace)
        return false;
    int leadingEnd = line.leadingWhitespaceEnd();
    int trailingStart = line.trailingWhitespaceStart();
    return (m_leading && i < leadingEnd) || (m_inner && leadingEnd <= i && i < trailingStart) ||
           (m_trailing && i >= trailingStart);
}

COLORREF afUnicodeRenderer::markOver(Pass& pass, int i) const {
    const ColorF& mark = m_colors->colors[2];
    ColorF background = ColorF::fromPacked(pass.coloursOf(i).background.background);
    return background.blend(mark, mark.alpha).toColorRef();
}

void afUnicodeRenderer::drawLine(const Request& request) {
    afCanvas& canvas = *request.canvas;
    afUnicode* layout = request.layout;
    ColorF background = layout ? ColorF::fromPacked(layout->endOfLineColor()) : m_colors->colors[1];
    background = background.blend(request.overlay, request.overlay.alpha);
    if (background.toColorRef() != request.backgroundFilled)
        canvas.fillRect(background.toColorRef(), request.background);
    if (!layout || request.row < 0 || request.row >= layout->rowCount())
        return; // a row past the last shows only the background
    const ColorF& markColor = m_colors->colors[2];
    // A glyph reaches past its advance by far less than two line heights.
    const int reach = 2 * m_context->lineHeight();
    Pass pass(request, *layout, canvas.getDC(), background.blend(markColor, markColor.alpha), m_context->lineHeight(),
              background.toColorRef(), request.leftClip > INT_MIN + reach ? request.leftClip - reach : INT_MIN,
              m_context, m_plainPath);

    const std::vector<afUnicodeItem>& items = layout->items();
    const std::vector<int32_t>& order = layout->visualOrder();
    const int first = layout->rowFirstPosition(request.row);
    const int last = layout->rowLastPosition(request.row);
    // A stretch of a long line starts where its first character stands in the line; a
    // wrapped one's rows start at the left.
    int x = m_context->getRowIndent(*layout, request.row) + request.scroll +
            (m_context->wrapEnabled() ? 0 : layout->windowX());
    int position = first;
    // Items wholly left of the visible area are passed by width.
    while (x < 0 && position <= last && x + items[order[position]].width <= 0) {
        x += items[order[position]].width;
        ++position;
    }
    x += request.textLeft;
    while (position <= last && x + items[order[position]].width <= pass.needFrom) {
        x += items[order[position]].width;
        ++position;
    }
    const int firstDrawn = position;
    const int firstX = x;
    int lastDrawn = position - 1;
    for (; position <= last; ++position) {
        const afUnicodeItem& item = items[order[position]];
        drawItemBackgrounds(pass, item, x);
        x += item.width;
        lastDrawn = position;
        if (x >= request.rightClip)
            break;
    }
    if (layout->isLastRow(request.row))
        drawColumnsBeyond(pass, x);
    drawGuides(pass);

    int previousMode = SetBkMode(pass.dc, TRANSPARENT);
    // Fonts and alignment change only between items that differ, and are put back once.
    HGDIOBJ previousFont = GetCurrentObject(pass.dc, OBJ_FONT);
    pass.font = previousFont;
    pass.selected = previousFont;
    pass.textDC = pass.dc;
    UINT previousAlign = GetTextAlign(pass.dc);
    // Under Wine selecting a face costs more than drawing a batch, and a row of Chinese or
    // emoji among Latin text changes face a dozen times. The row's items fall into groups
    // whose ink and marks no other group's reach, so that the groups' order of drawing does
    // not show: a group whose first face is not the one selected is drawn after the rest,
    // with the other groups of that face, each whole and in its own order.
    m_later.clear();
    int grouped = m_plainPath ? 0 : -1; // unknown until an item of another face comes
    size_t group = 0;
    size_t decided = SIZE_MAX;
    x = firstX;
    for (position = firstDrawn; position <= lastDrawn; ++position) {
        const afUnicodeItem& item = items[order[position]];
        if (grouped < 0 && item.kind == afUnicodeItem::TEXT && item.font->handle() != pass.font)
            grouped = groupFaces(pass, firstDrawn, lastDrawn, firstX) ? 1 : 0;
        if (grouped == 1) {
            while (m_groups[group].last < position)
                ++group;
            const FaceGroup& faces = m_groups[group];
            // Decided where the group is first reached: what is left of it goes later, or now.
            if (group != decided && faces.face && faces.face != pass.font) {
                m_later.push_back(Later{group, position, x});
                for (; position < faces.last; ++position)
                    x += items[order[position]].width;
                x += items[order[position]].width;
                continue;
            }
            decided = group;
        }
        drawItem(pass, item, x);
        x += item.width;
        if (x > request.rightClip)
            break;
    }
    while (!m_later.empty()) {
        const HGDIOBJ face = m_groups[m_later.front().group].face;
        size_t kept = 0;
        for (const Later& later : m_later) {
            if (m_groups[later.group].face != face) {
                m_later[kept++] = later;
                continue;
            }
            x = later.x;
            for (position = later.from; position <= m_groups[later.group].last; ++position) {
                drawItem(pass, items[order[position]], x);
                x += items[order[position]].width;
            }
        }
        m_later.resize(kept);
    }
    m_batch->flush();
    if (request.restoreFont && pass.selected != previousFont)
        SelectObject(pass.dc, previousFont);
    SetTextAlign(pass.dc, previousAlign);
    SetBkMode(pass.dc, previousMode);
}

void afUnicodeRenderer::drawItem(Pass& pass, const afUnicodeItem& item, int x) {
    switch (item.kind) {
    case afUnicodeItem::TAB:
        if (m_showWhitespace) {
            m_batch->flush();
            drawTabArrow(pass, item, x);
        }
        break;
    case afUnicodeItem::LINE_BREAK:
        break;
    case afUnicodeItem::CONTROL:
        m_batch->flush();
        drawControlBox(pass, item, x);
        break;
    default:
        drawItemText(pass, item, x);
        break;
    }
}

void afUnicodeRenderer::fillRun(Pass& pass, int left, int right, COLORREF background, bool hasBar, COLORREF bar,
                                bool barRight) {
    if (right <= left)
        return;
    afCanvas& canvas = *pass.request.canvas;
    RECT area{left, pass.request.rowTop, right, pass.request.rowBottom};
    const RECT& filled = pass.request.background;
    bool alreadyThere = background == pass.lineBackground && filled.top <= area.top &&
                        area.bottom <= filled.bottom && filled.left <= left && right <= filled.right;
    if (!alreadyThere)
        canvas.fillRect(background, area);
    if (!hasBar)
        return;
    RECT strip = area;
    if (barRight)
        strip.left = std::max(left, right - 2);
    else
        strip.right = std::min(right, left + 2);
    canvas.fillRect(bar, strip);
}

void afUnicodeRenderer::drawItemBackgrounds(Pass& pass, const afUnicodeItem& item, int x) {
    afUnicode& line = pass.line;
    const int* advances = line.advances() + item.firstGlyph;
    const WORD* clusters = line.clusters() + item.firstChar;
    const bool mirrored = item.rightToLeft();
    const int rightClip = pass.request.rightClip;
    // Runs of equal colours, in item-relative x from the item's logical start.
    int runStart = 0;
    int at = 0;
    afUnicodeContext::CellColors run{};
    bool open = false;
    auto flush = [&](int end) {
        if (!open)
            return;
        int left = mirrored ? x + item.width - end : x + runStart;
        int right = mirrored ? x + item.width - runStart : x + end;
        fillRun(pass, left, right, run.background, run.hasBar, run.bar, mirrored);
    };
    for (int c = 0; c < item.charCount;) {
        int next = c + 1;
        while (next < item.charCount && clusters[next] == clusters[c])
            ++next;
        if (!open && !mirrored && item.kind == afUnicodeItem::TEXT && x < pass.needFrom) {
            // Clusters left of what is needed start no run.
            int firstGlyph = 0, lastGlyph = 0;
            line.clusterGlyphRange(item, c, next, &firstGlyph, &lastGlyph);
            int skipped = 0;
            for (int g = firstGlyph; g <= lastGlyph; ++g)
                skipped += advances[g];
            if (x + at + skipped <= pass.needFrom) {
                at += skipped;
                c = next;
                continue;
            }
        }
        int width = 0;
        if (item.kind != afUnicodeItem::TEXT) {
            width = item.width; // one character, whatever glyphs shaping gave it
        } else {
            int firstGlyph = 0, lastGlyph = 0;
            line.clusterGlyphRange(item, c, next, &firstGlyph, &lastGlyph);
            for (int g = firstGlyph; g <= lastGlyph; ++g)
                width += advances[g];
        }
        const int n = next - c;
        for (int k = 0; k < n; ++k) {
            int share = k + 1 < n ? MulDiv(width, 1, n) : width - MulDiv(width, 1, n) * (n - 1);
            afUnicodeContext::CellColors colors = pass.coloursOf(item.firstChar + c + k).background;
            if (!open || colors.background != run.background || colors.hasBar != run.hasBar ||
                (colors.hasBar && colors.bar != run.bar)) {
                flush(at);
                run = colors;
                runStart = at;
                open = true;
            }
            at += share;
        }
        c = next;
        if (!mirrored && x + at > rightClip)
            break;
    }
    flush(at);
}

void afUnicodeRenderer::drawColumnsBeyond(Pass& pass, int x) {
    const int space = m_context->spaceWidth();
    if (space <= 0)
        return;
    const size_t cells = pass.line.cells().size();
    for (size_t i = pass.line.text().size(); i < cells && x < pass.request.rightClip; ++i, x += space) {
        afUnicodeContext::CellColors colors = pass.coloursOf(static_cast<int>(i)).background;
        fillRun(pass, x, x + space, colors.background, colors.hasBar, colors.bar, false);
    }
}

void afUnicodeRenderer::drawGuides(Pass& pass) {
    const Request& request = pass.request;
    afCanvas& canvas = *request.canvas;
    const COLORREF mark = pass.mark.toColorRef();
    const int origin = request.textLeft + request.scroll;
    const int space = m_context->spaceWidth();
    if (m_margin > 0 && origin + m_margin < request.rightClip + request.scroll)
        canvas.drawLine(mark, origin + m_margin, request.rowTop, origin + m_margin, request.rowBottom);
    const int tabWidth = std::max(1, m_context->tabWidth());
    const bool continuation = request.row + pass.line.windowRow() > 0;
    if (m_showIndentGuides && pass.line.indent() > tabWidth && (!continuation || m_context->keepIndentOn())) {
        for (int column = tabWidth; column < pass.line.indent(); column += tabWidth) {
            int x = origin + column * space;
            canvas.drawLine(mark, x, request.rowTop, x, request.rowBottom);
        }
    }
    if (continuation && m_context->continuationIndentOn()) {
        int x = origin + m_context->getRowIndent(pass.line, request.row) - space / 2 - space;
        if (pass.line.isLastRow(request.row)) {
            int middle = request.rowTop + pass.lineHeight / 2;
            canvas.drawLine(mark, x, request.rowTop, x, middle);
            canvas.drawLine(mark, x, middle, x + space, middle);
        } else {
            canvas.drawLine(mark, x, request.rowTop, x, request.rowBottom);
        }
    }
}

void afUnicodeRenderer::drawItemText(Pass& pass, const afUnicodeItem& item, int x) {
    afUnicode& line = pass.line;
    HDC dc = pass.dc;
    const Request& request = pass.request;
    const int y = request.rowTop + m_context->extraSpacing1();
    const int glyphTop = y + m_context->ascent() - item.font->metrics().tmAscent;
    const bool rightToLeft = item.rightToLeft();
    // Pieces join the batch left to right only; it is drawn before the font or alignment changes.
    const bool batching = !m_plainPath && !rightToLeft;
    GlyphBatch& batch = *m_batch;
    if (!batching || !batch.continuedBy(item.font, x))
        batch.flush();
    // The face and alignment are set when a piece is drawn: a row of Arabic words has a blank
    // of the primary face between every two, which draws nothing, and selecting the faces in
    // turn for them took most of a page's paint. A face that has a DC of its own over the
    // canvas's pixels is drawn through it, selected nowhere (not on the plain path, which the
    // checks hold this to).
    const auto selectFace = [&]() {
        const HFONT face = item.font->handle();
        if (pass.font != face) {
            const HDC own = face == pass.selected || m_plainPath ? nullptr : request.canvas->faceDC(face);
            if (!own && pass.selected != face) {
                SelectObject(dc, face);
                pass.selected = face;
            }
            pass.textDC = own ? own : dc;
            pass.font = face;
        }
        const UINT align = rightToLeft ? TA_RIGHT : TA_LEFT;
        if ((GetTextAlign(pass.textDC) & (TA_RIGHT | TA_CENTER)) != align)
            SetTextAlign(pass.textDC, align);
    };
    const wchar_t* text = line.text().c_str() + item.firstChar;
    const WORD* clusters = line.clusters() + item.firstChar;
    const int* advances = line.advances() + item.firstGlyph;
    // Pen position: the left edge of the next piece, or its right edge right to left.
    int pen = rightToLeft ? x + item.width : x;
    // A space draws nothing unless underlined, so its colour never cuts a piece: under
    // Wine every ScriptTextOut costs microseconds.
    const bool blankSpaces = !item.font->metrics().tmUnderlined;
    int c = 0;
    // Clusters left of what is needed are passed by width.
    while (!rightToLeft && c < item.charCount && pen < pass.needFrom) {
        int next = c + 1;
        while (next < item.charCount && clusters[next] == clusters[c])
            ++next;
        int firstGlyph = 0, lastGlyph = 0;
        line.clusterGlyphRange(item, c, next, &firstGlyph, &lastGlyph);
        int width = 0;
        for (int g = firstGlyph; g <= lastGlyph; ++g)
            width += advances[g];
        if (pen + width > pass.needFrom)
            break;
        pen += width;
        c = next;
    }
    while (c < item.charCount) {
        ColorF color;
        bool coloured = false;
        int end = c;
        bool endsWithSpace = false;
        while (end < item.charCount) {
            int next = end + 1;
            while (next < item.charCount && clusters[next] == clusters[end])
                ++next;
            bool blank = blankSpaces && next == end + 1 && text[end] == L' ';
            if (!blank) {
                ColorF own = pass.coloursOf(item.firstChar + end).text;
                if (coloured && own != color)
                    break;
                color = own;
                coloured = true;
            }
            endsWithSpace = text[next - 1] == L' ';
            end = next;
            if (m_showWhitespace && endsWithSpace)
                break;
        }
        int firstGlyph = 0, lastGlyph = 0;
        line.clusterGlyphRange(item, c, end, &firstGlyph, &lastGlyph);
        int count = lastGlyph - firstGlyph + 1;
        int width = 0;
        for (int g = firstGlyph; g <= lastGlyph; ++g)
            width += advances[g];
        const WORD* glyphs = line.glyphs() + item.firstGlyph + firstGlyph;
        const GOFFSET* offsets = line.glyphOffsets() + item.firstGlyph + firstGlyph;
        // A blank piece draws nothing: it joins the batch only to keep it going.
        if (count > 0 && batching && (coloured || batch.continuedBy(item.font, pen)) &&
            !hasGlyphOffsets(offsets, count)) {
            if (!batch.continuedBy(item.font, pen) || (coloured && color.toColorRef() != batch.color())) {
                batch.flush();
                selectFace();
                batch.start(pass.textDC, item.font, &item.analysis, color.toColorRef(), pen, glyphTop);
            }
            batch.add(glyphs, advances + firstGlyph, count);
        } else if (count > 0 && coloured) {
            batch.flush();
            selectFace();
            SetTextColor(pass.textDC, color.toColorRef());
            ScriptTextOut(pass.textDC, item.font->scriptCache(), pen, glyphTop, 0, nullptr, &item.analysis, nullptr, 0,
                          glyphs, count, advances + firstGlyph, nullptr, offsets);
        }
        int pieceLeft = rightToLeft ? pen - width : pen;
        pen = rightToLeft ? pen - width : pen + width;
        int space = item.firstChar + end - 1;
        if (m_showWhitespace && endsWithSpace && regionShown(line, space)) {
            int spaceFirst = 0, spaceLast = 0;
            line.clusterGlyphRange(item, end - 1, end, &spaceFirst, &spaceLast);
            int advance = spaceLast >= spaceFirst ? advances[spaceFirst] : 0;
            int spaceLeft = rightToLeft ? pieceLeft : pieceLeft + width - advance;
            int cx = spaceLeft + advance / 2;
            int cy = glyphTop + pass.lineHeight / 2;
            COLORREF dot = markOver(pass, space);
            batch.flush();
            const POINT plus[5] = {{cx, cy}, {cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
            for (const POINT& p : plus)
                SetPixel(dc, p.x, p.y, dot);
        }
        c = end;
        if (!rightToLeft && pen > request.rightClip)
            break;
    }
}

bool afUnicodeRenderer::groupFaces(Pass& pass, int from, int to, int x) {
    // Each item's reach: its cells, what its ink reaches past them and a tab's arrow; an item
    // whose reach meets the groups' before it joins them. Tabs and controls draw with no
    // face of their own.
    m_groups.clear();
    const std::vector<afUnicodeItem>& items = pass.line.items();
    const std::vector<int32_t>& order = pass.line.visualOrder();
    for (int position = from; position <= to; ++position) {
        const afUnicodeItem& item = items[order[position]];
        FaceGroup joined{position, position, x, x + item.width, nullptr};
        if (item.kind == afUnicodeItem::TAB) {
            // A tab narrower than its arrow's head has it drawn left of its cell.
            joined.left = std::min(joined.left, x + item.width - TAB_ARROW_HEAD);
            joined.right = std::max(joined.right, x + 1);
        } else if (item.kind == afUnicodeItem::TEXT) {
            joined.face = item.font->handle();
            const int first = item.firstGlyph;
            const int* advances = pass.line.advances() + first;
            int reachLeft = 0;
            int reachRight = 0;
            if (std::accumulate(advances, advances + item.glyphCount, 0) != item.width ||
                !item.font->inkReach(pass.line.glyphs() + first, advances, pass.line.glyphOffsets() + first,
                                     item.glyphCount, reachLeft, reachRight))
                return false;
            joined.left -= reachLeft;
            joined.right += reachRight;
        }
        x += item.width;
        while (!m_groups.empty() && m_groups.back().right > joined.left) {
            const FaceGroup& before = m_groups.back();
            joined.first = before.first;
            joined.left = std::min(joined.left, before.left);
            joined.right = std::max(joined.right, before.right);
            joined.face = before.face ? before.face : joined.face;
            m_groups.pop_back();
        }
        m_groups.push_back(joined);
    }
    return true;
}

void afUnicodeRenderer::drawTabArrow(Pass& pass, const afUnicodeItem& item, int x) {
    const int middle = pass.request.rowTop + m_context->extraSpacing1() + pass.lineHeight / 2;
    const int w = item.width;
    const COLORREF color = markOver(pass, item.firstChar);
    afCanvas& canvas = *pass.request.canvas;
    canvas.drawLine(color, x, middle, x + w - 3, middle);
    MoveToEx(pass.dc, x + w - 5, middle - 2, nullptr);
    LineTo(pass.dc, x + w - 3, middle);
    LineTo(pass.dc, x + w - TAB_ARROW_HEAD, middle + 3);
}

void afUnicodeRenderer::drawControlBox(Pass& pass, const afUnicodeItem& item, int x) {
    afCanvas& canvas = *pass.request.canvas;
    const int top = pass.request.rowTop + m_context->extraSpacing1();
    const int bottom = top + pass.lineHeight;
    const COLORREF fill = m_colors->colors[0].toColorRef();
    canvas.fillRect(fill, RECT{x + 1, top, x + item.width - 1, bottom});
    // Widened by one and shortened at both ends: notched corners.
    canvas.fillRect(fill, RECT{x, top + 1, x + item.width, bottom - 1});
    std::wstring label = controlLabel(pass.line.text()[item.firstChar]);
    HGDIOBJ previous = SelectObject(pass.dc, item.font->handle());
    // Centred by its left edge: after right-to-left text the DC is aligned by the right one,
    // which drew the label half out of its box.
    const UINT align = GetTextAlign(pass.dc);
    if (align & (TA_RIGHT | TA_CENTER))
        SetTextAlign(pass.dc, TA_LEFT);
    canvas.drawText(label, RECT{x, top, x + item.width, bottom}, m_colors->colors[1].toColorRef(),
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (align & (TA_RIGHT | TA_CENTER))
        SetTextAlign(pass.dc, align);
    SelectObject(pass.dc, previous);
}

} // namespace corvel

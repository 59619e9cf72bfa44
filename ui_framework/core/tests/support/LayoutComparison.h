// The first way two layouts of one line differ, in every array a layout exposes, its rows,
// the x of its columns, the columns under x positions, its caret stops and the pixels drawn:
// for the checks that hold a shortcut of the layout to the plain path.
#pragma once
#include "DibTarget.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afCanvasBuffer.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeRenderer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace uitest {

using corvel::afUnicode;
using corvel::afUnicodeContext;
using corvel::afUnicodeItem;

// Pixels. Targets, right clip and background share this width, so text further right is not
// compared.
constexpr int LAYOUT_DRAWN_WIDTH = 700;

// The layout emptied and given the text, each unit in the style of its place in the style
// numbers (taken again from their start when they are fewer; style 0 when there are none).
inline void setStyledText(afUnicode& layout, const std::wstring& text, const std::vector<uint16_t>& styleIds) {
    layout.reset();
    layout.setText(text);
    // One cell per UTF-16 unit must exist before the loop below writes to it. With style numbers 4
    // and 7 and five units, the styles run 4, 7, 4, 7, 4.
    layout.cells().assign(text.size(), corvel::afUnicodeStyleCell());
    for (size_t i = 0; i < text.size(); ++i)
        layout.cells()[i].styleId = styleIds.empty() ? 0 : styleIds[i % styleIds.size()];
    layout.setLogicalLength(static_cast<int>(text.size()));
}

// Puts one pair of numbers in the message. Some callers test several fields but pass only one, so
// two equal numbers in a report mean that another of the tested fields differs.
inline std::string differ(const char* what, long long where, long long fast, long long plain) {
    std::ostringstream out;
    out << what << " " << where << ": " << fast << " on the shortcut, " << plain << " on the plain path";
    return out.str();
}

// The first way the two layouts differ in what they hold, or empty.
inline std::string arraysDiffer(afUnicode& fast, afUnicode& plain) {
    // Text and item counts come first because the loops below take their bounds from the fast
    // layout and index both layouts with them.
    if (fast.text() != plain.text())
        return "the text after layout differs";
    const int length = static_cast<int>(fast.text().size());
    if (fast.items().size() != plain.items().size())
        return differ("items of the line", 0, fast.items().size(), plain.items().size());
    for (size_t i = 0; i < fast.items().size(); ++i) {
        const afUnicodeItem& a = fast.items()[i];
        const afUnicodeItem& b = plain.items()[i];
        if (a.firstChar != b.firstChar || a.charCount != b.charCount)
            return differ("the first character of item", i, a.firstChar, b.firstChar) + " (counts " +
                   std::to_string(a.charCount) + " and " + std::to_string(b.charCount) + ")";
        // The byte comparison covers every flag of the analysis, not only the script and level
        // that the message shows.
        if (std::memcmp(&a.analysis, &b.analysis, sizeof(a.analysis)) != 0)
            return differ("the analysis (script, level) of item", i, a.analysis.eScript, b.analysis.eScript) +
                   ", levels " + std::to_string(a.analysis.s.uBidiLevel) + " and " +
                   std::to_string(b.analysis.s.uBidiLevel);
        if (a.itemizerScript != b.itemizerScript)
            return differ("the itemizer's script of item", i, a.itemizerScript, b.itemizerScript);
        // Only the kinds are shown, so equal numbers in the message mean that the fonts differ.
        if (a.kind != b.kind || a.font != b.font)
            return differ("the kind or font of item", i, a.kind, b.kind);
        if (a.firstGlyph != b.firstGlyph || a.glyphCount != b.glyphCount || a.width != b.width)
            return differ("the glyphs or width of item", i, a.width, b.width);
        // The glyph ranges were just found equal, so one index g serves both layouts.
        for (int g = a.firstGlyph; g < a.firstGlyph + a.glyphCount; ++g) {
            if (fast.glyphs()[g] != plain.glyphs()[g] || fast.advances()[g] != plain.advances()[g])
                return differ("glyph or advance", g, fast.advances()[g], plain.advances()[g]);
            // These are structures without a single number to show, so the message carries two
            // zeros and only the glyph index tells where to look.
            if (std::memcmp(&fast.glyphOffsets()[g], &plain.glyphOffsets()[g], sizeof(GOFFSET)) != 0 ||
                std::memcmp(&fast.visualAttributes()[g], &plain.visualAttributes()[g], sizeof(SCRIPT_VISATTR)) != 0)
                return differ("the offset or visual attributes of glyph", g, 0, 0);
        }
        // The widths are counted from the item's own first character. For an item that starts at
        // 10, entry 2 is reported as column 12.
        const int* fastWidths = fast.getLogicalWidths(i);
        const int* plainWidths = plain.getLogicalWidths(i);
        for (int c = 0; c < a.charCount; ++c) {
            if (fastWidths[c] != plainWidths[c])
                return differ("the logical width of column", a.firstChar + c, fastWidths[c], plainWidths[c]);
        }
    }
    for (int i = 0; i < length; ++i) {
        if (fast.attributes(i) != plain.attributes(i))
            return differ("the break attributes of column", i, fast.attributes(i), plain.attributes(i));
        if (fast.clusters()[i] != plain.clusters()[i])
            return differ("the cluster of column", i, fast.clusters()[i], plain.clusters()[i]);
    }
    if (fast.visualOrder() != plain.visualOrder())
        return "the visual order differs";
    // The message shows the row counts; when these are equal, a row's end or width is what
    // differs.
    if (fast.rowEnds() != plain.rowEnds() || fast.rowWidths() != plain.rowWidths())
        return differ("rows of the line", 0, fast.rowCount(), plain.rowCount());
    if (fast.lineWidth() != plain.lineWidth() || fast.widestRow() != plain.widestRow())
        return differ("the width of the line", 0, fast.lineWidth(), plain.lineWidth());
    for (int row = 0; row < fast.rowCount(); ++row) {
        // Both flags start alike, so a call that leaves its flag alone cannot make a difference by
        // itself.
        bool fastSoft = false;
        bool plainSoft = false;
        if (fast.getRowStart(row) != plain.getRowStart(row) ||
            fast.getRowEnd(row, &fastSoft) != plain.getRowEnd(row, &plainSoft) || fastSoft != plainSoft)
            return differ("the start or end of row", row, fast.getRowStart(row), plain.getRowStart(row));
    }
    return std::string();
}

// Columns, x positions and caret stops, every one on a short line and a sample on a long one.
inline std::string hitsDiffer(afUnicode& fast, afUnicode& plain) {
    // Bounds here and for the rows below come from the fast layout alone, so run arraysDiffer
    // first and go on only when it returns an empty string.
    const int length = static_cast<int>(fast.text().size());
    const int step = length > 4000 ? 97 : 1;
    // Up to 4000 units the offsets go one by one to length + 1, so that a position past the end is
    // compared too. On longer lines they go 97 apart to keep the number of queries down.
    for (int offset = 0; offset <= length + 1; offset += offset >= length - 2 ? 1 : step) {
        for (bool trailing : {false, true}) {
            // Starting from -1, which is no row, shows a side that did not set its row while the
            // other did.
            int fastRow = -1;
            int plainRow = -1;
            const int a = fast.getRowXFromOffset(offset, trailing, 1, &fastRow);
            const int b = plain.getRowXFromOffset(offset, trailing, 1, &plainRow);
            if (a != b || fastRow != plainRow)
                return differ("x in its row of column", offset, a, b);
            if (fast.getXFromOffset(offset, trailing, 0) != plain.getXFromOffset(offset, trailing, 0))
                return differ("x of column", offset, fast.getXFromOffset(offset, trailing, 0),
                              plain.getXFromOffset(offset, trailing, 0));
            if (fast.getRowFromOffset(offset, trailing) != plain.getRowFromOffset(offset, trailing))
                return differ("the row of column", offset, fast.getRowFromOffset(offset, trailing),
                              plain.getRowFromOffset(offset, trailing));
        }
        // Caret stops are asked for only up to the end of the text, while the x queries above also
        // take the offset after it.
        if (offset > length)
            continue;
        for (bool forward : {false, true}) {
            for (bool byWord : {false, true}) {
                const int a = fast.findCaretStop(offset, forward, byWord);
                const int b = plain.findCaretStop(offset, forward, byWord);
                if (a != b)
                    return differ(byWord ? "the word stop from column" : "the caret stop from column", offset, a, b);
            }
        }
    }
    // A wide line is sampled every 1009 pixels instead of every 3, and above 60 rows the rows are
    // sampled as well: of 100 rows, 0, 37 and 74 are visited.
    const int xStep = fast.lineWidth() > 40000 ? 1009 : 3;
    const int rowStep = fast.rowCount() > 60 ? 37 : 1;
    for (int row = 0; row < fast.rowCount(); row += row + 2 >= fast.rowCount() ? 1 : rowStep) {
        // Starts left of the row and goes up to 30 pixels past its end, so that clicks outside the
        // text are compared as well.
        for (int x = -5; x <= fast.rowWidths()[row] + 30; x += xStep) {
            bool fastTrailing = false;
            bool plainTrailing = false;
            int fastExtra = -1;
            int plainExtra = -1;
            const int a = fast.getOffsetFromRowX(row, x, &fastTrailing, &fastExtra);
            const int b = plain.getOffsetFromRowX(row, x, &plainTrailing, &plainExtra);
            if (a != b || fastTrailing != plainTrailing || fastExtra != plainExtra)
                return differ("the column under x", x, a, b) + " in row " + std::to_string(row);
            // The query below takes no row, so asking it again with the x positions of later rows
            // would mostly repeat the same answers.
            if (row > 0)
                continue;
            if (fast.getOffsetFromX(x, &fastTrailing, &fastExtra) !=
                plain.getOffsetFromX(x, &plainTrailing, &plainExtra))
                return differ("the column under x in the line", x, 0, 0);
        }
    }
    return std::string();
}

// Draws one row straight onto the target with the renderer's default settings. Whatever its
// number, the row lands at the top, because rowBottom and the background are one line high; the
// target has to be that high too.
inline void draw(afUnicodeContext& context, afUnicode& layout, int row, corveltest::DibTarget& target) {
    corvel::afUnicodeRenderer renderer(&context);
    std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(target.dc());
    corvel::afUnicodeRenderer::Request request;
    request.canvas = canvas.get();
    request.row = row;
    request.rightClip = LAYOUT_DRAWN_WIDTH;
    request.rowBottom = context.lineHeight();
    request.background = RECT{0, 0, LAYOUT_DRAWN_WIDTH, context.lineHeight()};
    request.layout = &layout;
    renderer.drawLine(request);
    GdiFlush();
}

// Where and how a row is shown, besides its line.
struct RowView {
    int scroll = 0;
    // No left limit. When clipDC is set, drawRow raises it to 0 for the region.
    int leftClip = INT_MIN;
    int rightClip = LAYOUT_DRAWN_WIDTH;
    corvel::ColorF overlay;
    bool whitespace = false; // dots, arrows and control boxes everywhere
    // A clip region on the DC drawn into, from the left clip (or 0) to the right one, as the
    // editor clips each row it paints.
    bool clipDC = false;
};

// pieceByPiece picks both the renderer's path and the surface: true draws directly onto the
// target, false goes through a face buffer. All other settings come from the view and are the same
// for both, which is what makes the two results comparable.
inline void drawRow(afUnicodeContext& context, afUnicode& layout, int row, const RowView& view, bool pieceByPiece,
                    corveltest::DibTarget& target) {
    corvel::afUnicodeRenderer renderer(&context);
    renderer.setPlainPath(pieceByPiece);
    renderer.setWhitespace(view.whitespace, view.whitespace, view.whitespace);
    // Begins with the renderer's own colours, so that only entry 2 changes.
    corvel::afUnicodeRenderer::Colors colors = renderer.colors();
    colors.colors[2] = corvel::ColorF(0.8f, 0.1f, 0.1f, 1); // marks
    renderer.setColors(colors);
    std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(target.dc());
    // Drawn in batches, the row goes as the editor's rows go: into a buffer whose faces have
    // DCs of their own over its pixels, copied onto the target after.
    const int width = target.width();
    const int height = target.height();
    std::unique_ptr<corvel::afCanvasBuffer> buffer;
    if (!pieceByPiece) {
        buffer = corvel::afCanvas::createFaceBuffer(corvel::afRect(0, 0, width, height), *canvas);
        // The buffer starts with the target's pixels because the flush copies it back over them;
        // whatever the row does not paint must come back unchanged.
        BitBlt(buffer->getDC(), 0, 0, width, height, target.dc(), 0, 0, SRCCOPY);
    }
    // Clip and request must both use this canvas, or the region would be set on a surface that is
    // not the one drawn into.
    corvel::afCanvas& drawn = buffer ? static_cast<corvel::afCanvas&>(*buffer) : *canvas;
    HRGN clip = nullptr;
    if (view.clipDC) {
        // With the default view the region runs from 0 to 700; its right edge is exclusive.
        // SelectClipRgn takes a copy, so this handle stays ours to delete.
        clip = CreateRectRgn(std::max(0, view.leftClip), 0, view.rightClip, height);
        SelectClipRgn(drawn.getDC(), clip);
    }
    corvel::afUnicodeRenderer::Request request;
    request.canvas = &drawn;
    request.row = row;
    request.scroll = view.scroll;
    request.rightClip = view.rightClip;
    request.leftClip = view.leftClip;
    request.rowBottom = context.lineHeight();
    request.background = RECT{0, 0, LAYOUT_DRAWN_WIDTH, context.lineHeight()};
    request.overlay = view.overlay;
    request.layout = &layout;
    renderer.drawLine(request);
    if (clip) {
        // Without a buffer this is the target's DC, which outlives the call, so the region must
        // not stay selected in it.
        SelectClipRgn(drawn.getDC(), nullptr);
        DeleteObject(clip);
    }
    if (buffer)
        buffer->flush(0, 0, nullptr);
    GdiFlush();
}

// The first of the first rows whose pixels, the text drawn in batches, differ in any byte
// from the same row drawn a piece at a time.
inline std::string batchesDiffer(afUnicodeContext& context, afUnicode& layout, const RowView& view, int rows) {
    // Rows beyond those of the layout are not asked for; a layout with no rows gives an empty
    // string.
    rows = std::min(layout.rowCount(), rows);
    for (int row = 0; row < rows; ++row) {
        // Fresh bitmaps for each row, both white, so nothing drawn for an earlier row can hide or
        // cause a difference.
        corveltest::DibTarget batched(LAYOUT_DRAWN_WIDTH, context.lineHeight());
        corveltest::DibTarget pieces(LAYOUT_DRAWN_WIDTH, context.lineHeight());
        drawRow(context, layout, row, view, false, batched);
        drawRow(context, layout, row, view, true, pieces);
        // Compares all four bytes. Both bitmaps start with alpha 0, so a path that writes alpha
        // where the other does not is reported even when the colours agree.
        const int differing = batched.differingBytesFrom(pieces);
        if (differing != 0)
            return "row " + std::to_string(row) + ": " + std::to_string(differing) +
                   " pixels differ from the text drawn a piece at a time (scroll " + std::to_string(view.scroll) +
                   ", clips " + std::to_string(view.leftClip) + " to " + std::to_string(view.rightClip) +
                   (view.whitespace ? ", whitespace shown" : "") + (view.clipDC ? ", the DC clipped" : "") + ")";
    }
    return std::string();
}

// The pixels of the first rows as the renderer draws them.
inline std::string drawingDiffers(afUnicode& fast, afUnicode& plain, afUnicodeContext& context, int rows) {
    // Counts the rows of the fast layout only, so the row counts should already have been found
    // equal.
    rows = std::min(fast.rowCount(), rows);
    for (int row = 0; row < rows; ++row) {
        corveltest::DibTarget fastPixels(LAYOUT_DRAWN_WIDTH, context.lineHeight());
        corveltest::DibTarget plainPixels(LAYOUT_DRAWN_WIDTH, context.lineHeight());
        draw(context, fast, row, fastPixels);
        draw(context, plain, row, plainPixels);
        // Compares colours and ignores alpha, unlike batchesDiffer. In the message the first
        // number is how many pixels differ, and the 0 is only the count it is held against.
        const int differing = fastPixels.differingFrom(plainPixels);
        if (differing != 0)
            return differ("pixels drawn of row", row, differing, 0);
    }
    return std::string();
}

} // namespace uitest

// Drawing the rows of a wrapped line whose text falls back to other faces (an Arabic word, a
// joined emoji or a combining accent in every JSON object; Chinese strings; emoji; Arabic and
// Hebrew prose), as the editor paints them: a row at a time into a one-row buffer, clipped to
// the text area, its face left selected between rows. Each row is drawn into a buffer whose
// faces have DCs of their own over its pixels (what the editor uses) and, the baseline in the
// same process, into a plain buffer, each face selected into it in turn; the two take turns.
// Prints the median microseconds a row takes each way, and their ratio.
#include "BenchClock.h"
#include "BenchJson.h"
#include "BenchPlainStyles.h"
#include "BenchProse.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afCanvasBuffer.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFont.h"
#include "corvel/ui/afUnicodeFontManager.h"
#include "corvel/ui/afUnicodeRenderer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace corvel;

namespace {

const int WIDTH = 1000;
const int TURNS = 9;
const int PASSES = 20; // over every row, a turn

// Mean microseconds a row of the layout takes, drawn as the editor draws it into the buffer.
double drawRows(afUnicodeRenderer& renderer, afUnicode& line, afCanvasBuffer& buffer, HGDIOBJ base, int height) {
    const HDC dc = buffer.getDC();
    const RECT background{0, 0, WIDTH, height};
    const bench::Clock::time_point start = bench::Clock::now();
    for (int pass = 0; pass < PASSES; ++pass) {
        for (int row = 0; row < line.rowCount(); ++row) {
            buffer.fillRect(RGB(255, 255, 255), background);
            afUnicodeRenderer::Request request;
            request.canvas = &buffer;
            request.layout = &line;
            request.row = row;
            request.textLeft = 40;
            request.rightClip = WIDTH;
            request.rowBottom = height;
            request.background = background;
            request.backgroundFilled = RGB(255, 255, 255);
            request.restoreFont = false;
            HRGN clip = CreateRectRgn(40, 0, WIDTH, height);
            SelectClipRgn(dc, clip);
            renderer.drawLine(request);
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
        }
    }
    GdiFlush();
    const double us = bench::secondsSince(start) * 1e6 / (PASSES * line.rowCount());
    SelectObject(dc, base);
    return us;
}

} // namespace

int main() {
    bench::PlainStyles styles;
    afUnicodeContext context(afUnicodeFontManager::instance());
    context.setFontFamily(afUnicodeFontManager::instance()->getFontGroup({L"Courier New"}, 10), 0, 0);
    context.setStyleProvider(&styles);
    context.setWrap(true, WIDTH - 60);
    const int height = context.lineHeight();
    afUnicodeRenderer renderer(&context);
    // The editor's buffer holds its primary face.
    afUnicode probe;
    probe.setText(L"x");
    probe.cells().assign(1, afUnicodeStyleCell());
    probe.setLogicalLength(1);
    probe.process(context);
    const HGDIOBJ base = probe.items().front().font->handle();
    HDC screen = GetDC(nullptr);
    std::unique_ptr<afCanvas> target = afCanvas::create(screen);
    std::unique_ptr<afCanvasBuffer> faces = afCanvas::createFaceBuffer(afRect(0, 0, WIDTH, height), *target);
    std::unique_ptr<afCanvasBuffer> plain = afCanvas::createBuffer(afRect(0, 0, WIDTH, height), *target, false);
    faces->selectObject(base);
    plain->selectObject(base);
    struct Text {
        const char* name;
        std::wstring text;
    };
    const std::vector<Text> texts = {
        {"JSON, a shaped word in every object", bench::makeJson(4000, 0, false, bench::JsonText::SHAPED)},
        {"JSON, Chinese strings", bench::makeJson(4000, 0, false, bench::JsonText::CHINESE)},
        {"JSON, an emoji in every object", bench::makeJson(4000, 0, false, bench::JsonText::EMOJI)},
        {"JSON, accented letters", bench::makeJson(4000, 0, false, bench::JsonText::ACCENTED)},
        {"Arabic and Hebrew prose", bench::makeProse(4000)},
    };
    std::printf("%-38s %6s %16s %18s %7s\n", "rows of", "rows", "own DCs us/row", "selecting us/row", "ratio");
    for (const Text& each : texts) {
        afUnicode line;
        line.setText(each.text);
        line.cells().assign(each.text.size(), afUnicodeStyleCell());
        line.setLogicalLength(static_cast<int>(each.text.size()));
        line.process(context);
        std::vector<double> own, selecting;
        for (int turn = 0; turn < TURNS; ++turn) {
            for (int way = 0; way < 2; ++way) {
                const bool first = (way + turn) % 2 == 0;
                (first ? own : selecting)
                    .push_back(drawRows(renderer, line, first ? *faces : *plain, base, height));
            }
        }
        std::sort(own.begin(), own.end());
        std::sort(selecting.begin(), selecting.end());
        std::printf("%-38s %6d %16.1f %18.1f %7.2f\n", each.name, line.rowCount(), own[TURNS / 2],
                    selecting[TURNS / 2], own[TURNS / 2] / selecting[TURNS / 2]);
        std::fflush(stdout);
    }
    faces.reset();
    plain.reset();
    target.reset();
    ReleaseDC(nullptr, screen);
    return 0;
}

// Keystroke to painted line in a document that is one long line (a minified JSON file), 1 MB
// and 10 MB of it, as plain text, highlighted by the shipped JSON grammar, plain with a tab
// after every object (tab stops follow from the line's start), and wrapped to the window,
// plain and highlighted, and highlighted with accented letters, Chinese strings, an emoji or
// a shaped word (with and without a tab after every object) in every object, and wrapped prose
// in Arabic and Hebrew, plain. The document is bound to an editor in a visible 1000 x 700 window; the caret is put at
// the line's end, at its middle and near its start (inside the part the parser reads; scrolled in and painted,
// untimed), and 100 letters are typed at each, posted as WM_CHAR: the time to the key handled and painted
// ("shown", what the user sees first), to the window's last paint before the queue is empty and the parse job
// (with a grammar) has parsed the line again, the paint that shows all the key changed ("settled"), and, with a
// grammar, to the job done ("parsed": a worker's parse of a long line's first units, which paints nothing where
// the key's own parse of the units about it already showed their styles; the next key waits for it). Baseline
// in the same run: the same typing in an editor showing the same amount of the same JSON (or prose) cut into
// lines of about 100 characters (at the end of its last line, in its middle line, and near the start of its first
// line). Mean and 99th percentile of each, and their ratio, beside the aims. Wrapped, a key in the middle of a long
// line wraps the rows after it again as far as a row starts where an old one did, which in text without blanks to
// take up a character (Chinese) or with long words (prose) is many rows on, and paints those in view, where a key
// in a line shorter than a row changes one or two: so the key is also timed in the middle of the middle line of
// the same text cut into lines of about 2,000 characters (laid out whole), which wraps and paints as much. First,
// for each size, the first wrap of
// the long line: the time from turning wrapping on, from narrowing the window and from moving the caret to the text's
// end (scrolled there) to the painted view, beside the same in the short lines, and the time the settling timer takes
// over the rest of the rows, a slice at a time, once the view is painted. The editors' services hold a theme manager,
// as the program's do: without one, each change of the face preset loads the built-in theme again, and a new theme
// measures a long line anew.
#include "BenchClock.h"
#include "BenchDocuments.h"
#include "BenchEditor.h"
#include "BenchEditorRun.h"
#include "BenchGrammars.h"
#include "BenchJson.h"
#include "BenchProse.h"
#include "BenchSampler.h"
#include "BenchTyping.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/ThemeManager.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/Editor.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LongLineIndex.h"
#include "corvel/ui/afUnicodeContext.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const int KEYSTROKES = 100;
const double AIM_MEAN_US = 4000;
const double AIM_P99_US = 16000;
const double AIM_RATIO = 2.0;
// Lines of a paragraph's length, shorter than a long line.
const size_t PARAGRAPH = 2000;
const int32_t NEAR_START = 1000; // units into a line

using bench::Clock;
using bench::Figures;
using bench::makeJson;
using bench::pumpUntilSettled;
using bench::secondsSince;
using bench::summarise;

wchar_t keyAt(int i) {
    return static_cast<wchar_t>(L'a' + i % 26);
}

void placeAt(corvel::DocumentController& controller, const corvel::TextPosition& at) {
    corvel::EditBracket read(controller, corvel::DocumentController::EDIT_READ);
    controller.getSelection()->select(at, at, 1, corvel::Selection::ID_START_OVER);
}

// Handles the messages up to the posted key and paints what it changed: the key as the user
// first sees it, before a parse reported meanwhile is taken in. Gives the rows the paint
// covers, and the time taken to find them, which the key's time leaves out.
int showKey(HWND hwnd, int rowHeight, double& asideUs) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (msg.hwnd == hwnd && msg.message == WM_CHAR)
            break;
    }
    const Clock::time_point aside = Clock::now();
    RECT box{0, 0, 0, 0};
    GetUpdateRect(hwnd, &box, FALSE);
    const int rows = box.bottom > box.top ? (box.bottom - 1) / rowHeight - box.top / rowHeight + 1 : 0;
    asideUs = std::chrono::duration<double>(Clock::now() - aside).count() * 1e6;
    UpdateWindow(hwnd);
    return rows;
}

// A place's keys: to the key shown, and to all it changed painted; and the longest message
// handled while the rows after them settled, which a key typed meanwhile would wait for.
struct Typed {
    Figures shown;
    Figures settled;
    Figures parsed; // to the job idle, the line parsed to its limit
    double longestSliceMs = 0;
    double placedMs = 0; // the caret put at the place, to the view painted about it
    // The rows a key's paint covers: a key that moves words on to the rows after its own
    // changes all of them until the rows meet the old ones again, where a short line ends.
    double rowsPainted = 0;
};

// The messages handled until the wrapped rows are all exact, the user idle (the settling
// timer's slices among them): their time, the timer's slices and the longest.
struct Settling {
    double ms = 0;
    int slices = 0;
    double longestMs = 0;
};

Settling settleRows(corvel::LineCache& cache) {
    Settling settling;
    while (cache.rowsPending()) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        const Clock::time_point start = Clock::now();
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        const double ms = secondsSince(start) * 1e3;
        settling.ms += ms;
        settling.slices += msg.message == WM_TIMER ? 1 : 0;
        settling.longestMs = std::max(settling.longestMs, ms);
    }
    return settling;
}

// Types at a place, the caret put there first untimed.
Typed typeAt(bench::TypedDocuments& typed, const corvel::TextPosition& at) {
    HWND hwnd = typed.editor->getHandle();
    const Clock::time_point placing = Clock::now();
    placeAt(*typed.shown, at);
    typed.settle();
    const double placedMs = secondsSince(placing) * 1e3;
    std::vector<double> shown, settled, parsed;
    const int rowHeight = std::max(1, typed.editor->getLineHeight());
    int rows = 0;
    for (int i = 0; i < KEYSTROKES; ++i) {
        const Clock::time_point start = Clock::now();
        PostMessageW(hwnd, WM_CHAR, keyAt(i), 1);
        double asideUs = 0;
        rows += showKey(hwnd, rowHeight, asideUs);
        Clock::time_point painted = Clock::now();
        shown.push_back(std::chrono::duration<double>(painted - start).count() * 1e6 - asideUs);
        pumpUntilSettled(hwnd, typed.job(), &painted);
        settled.push_back(std::chrono::duration<double>(painted - start).count() * 1e6 - asideUs);
        parsed.push_back(secondsSince(start) * 1e6 - asideUs);
    }
    const double longestSlice = settleRows(typed.editor->getLineCache()).longestMs;
    return {summarise(shown), summarise(settled), summarise(parsed),
            longestSlice,     placedMs,           static_cast<double>(rows) / KEYSTROKES};
}

corvel::TextPosition endOf(corvel::DocumentController& controller, int32_t line) {
    corvel::EditBracket read(controller, corvel::DocumentController::EDIT_READ);
    return corvel::TextPosition(line, controller.getLineTextLength(line));
}

// Near the line's start, where an edit changes what the parser reads of a long line.
corvel::TextPosition nearStartOf(corvel::DocumentController& controller, int32_t line) {
    corvel::EditBracket read(controller, corvel::DocumentController::EDIT_READ);
    return corvel::TextPosition(line, std::min(controller.getLineTextLength(line), NEAR_START));
}

corvel::TextPosition middleOf(corvel::DocumentController& controller, int32_t line) {
    corvel::EditBracket read(controller, corvel::DocumentController::EDIT_READ);
    return corvel::TextPosition(line, controller.getLineTextLength(line) / 2);
}

void row(const char* where, const char* until, const Figures& longLine, const Figures& shortLines) {
    const double ratio = longLine.mean / std::max(1.0, shortLines.mean);
    std::printf("  %-7s %-7s one line   mean %8.1f us  p99 %8.1f us | short lines mean %8.1f us  p99 %8.1f us | "
                "ratio %5.2fx  %s\n",
                where, until, longLine.mean, longLine.p99, shortLines.mean, shortLines.p99, ratio,
                longLine.mean < AIM_MEAN_US && longLine.p99 < AIM_P99_US && ratio <= AIM_RATIO ? "meets the aims"
                                                                                               : "MISSES the aims");
}

void rows(const char* where, const Typed& longLine, const Typed& shortLines, bool highlighted) {
    row(where, "shown", longLine.shown, shortLines.shown);
    row("", "settled", longLine.settled, shortLines.settled);
    if (highlighted)
        std::printf(
            "          parsed  one line   mean %8.1f us  p99 %8.1f us | short lines mean %8.1f us  p99 %8.1f us\n",
            longLine.parsed.mean, longLine.parsed.p99, shortLines.parsed.mean, shortLines.parsed.p99);
    if (longLine.longestSliceMs > 0)
        std::printf("          the rows after the keys settled, idle: longest slice %.1f ms\n",
                    longLine.longestSliceMs);
    std::printf("          the caret put there to the painted view %.1f ms | short lines %.1f ms\n", longLine.placedMs,
                shortLines.placedMs);
    std::printf("          rows a key's paint covers: one line %.1f | short lines %.1f\n", longLine.rowsPainted,
                shortLines.rowsPainted);
}

void wrap(bench::TypedDocuments& typed) {
    corvel::FacePreset wrapped = typed.shown->getFacePreset();
    wrapped.wordWrap = true;
    wrapped.boundaryBreak = false;
    typed.editor->applyFacePreset(wrapped);
    typed.settle();
}

// Milliseconds from turning wrapping on, from narrowing the editor by 100 pixels and from moving
// the caret to the text's end to the painted view (and the last again in an editor that reads
// every unit of the rows it wraps, the baseline of the rows counted); and, in another editor narrowed after
// wrapping, the time spent handling the messages (the settling timer's slices) until every
// row is settled, and how many there were.
struct WrapTimes {
    double on = 0;
    double narrowed = 0;
    double end = 0;
    double endScanned = 0; // to the end with every row's units read, none counted
    // Wrapping every row of the line after a change of width, nothing painted: its rows
    // counted, and every unit read (the mean of a few, taking turns).
    double wrapCounted = 0;
    double wrapRead = 0;
    double settling = 0;
    int slices = 0;
    int32_t guessedRows = 0; // the long line's rows before and after settling
    int32_t settledRows = 0;
};

WrapTimes firstWrap(corvel::DocumentControllerManager& controllers, const std::wstring& text) {
    WrapTimes times;
    {
        bench::TypedDocuments typed(controllers, text, nullptr);
        Clock::time_point start = Clock::now();
        wrap(typed);
        times.on = secondsSince(start) * 1e3;
        start = Clock::now();
        typed.editor->setFrameRect(0, 0, 900, 700);
        typed.settle();
        times.narrowed = secondsSince(start) * 1e3;
        start = Clock::now();
        placeAt(*typed.shown, endOf(*typed.shown, typed.lines - 1));
        typed.settle();
        times.end = secondsSince(start) * 1e3;
    }
    {
        bench::TypedDocuments typed(controllers, text, nullptr);
        typed.editor->getLineCache().setRowShortcut(false);
        wrap(typed);
        typed.editor->setFrameRect(0, 0, 900, 700);
        typed.settle();
        const Clock::time_point start = Clock::now();
        placeAt(*typed.shown, endOf(*typed.shown, typed.lines - 1));
        typed.settle();
        times.endScanned = secondsSince(start) * 1e3;
        corvel::LineCache& cache = typed.editor->getLineCache();
        corvel::afUnicodeContext& context = cache.context();
        const int width = context.wrapWidth();
        const int32_t length = endOf(*typed.shown, 0).offset;
        const int TURNS = 4;
        for (int turn = 0; turn < 2 * TURNS; ++turn) {
            const bool counting = turn % 2 == 0;
            cache.setRowShortcut(counting);
            context.setWrap(true, width - 1 - turn % 3);
            cache.invalidateRows();
            cache.getSubLineCount(0, false);
            const Clock::time_point wrapStart = Clock::now();
            cache.longLineRowAt(0, length);
            (counting ? times.wrapCounted : times.wrapRead) += secondsSince(wrapStart) * 1e3 / TURNS;
        }
        cache.setRowShortcut(true);
        context.setWrap(true, width);
        cache.invalidateRows();
    }
    bench::TypedDocuments typed(controllers, text, nullptr);
    wrap(typed);
    typed.editor->setFrameRect(0, 0, 900, 700);
    typed.settle();
    corvel::LineCache& cache = typed.editor->getLineCache();
    const corvel::LongLineIndex* index = cache.longLine(0);
    times.guessedRows = index ? index->rowCount() : 0;
    const Settling settling = settleRows(cache);
    times.settling = settling.ms;
    times.slices = settling.slices;
    times.settledRows = index ? index->rowCount() : 0;
    return times;
}

void measureFirstWrap(corvel::DocumentControllerManager& controllers, size_t units) {
    const WrapTimes longLine = firstWrap(controllers, makeJson(units, 0, false));
    const WrapTimes shortLines = firstWrap(controllers, makeJson(units, 100, false));
    std::printf("%.0f MB of JSON, plain, first wrap to the painted view (one line | short lines):\n",
                static_cast<double>(units) / 1e6);
    std::printf("  wrapping on %8.1f ms | %6.1f ms   narrower %8.1f ms | %6.1f ms   to the end %8.1f ms | %6.1f ms\n",
                longLine.on, shortLines.on, longLine.narrowed, shortLines.narrowed, longLine.end, shortLines.end);
    std::printf("  to the end with every row's units read %8.1f ms (rows counted: %.1f ms)\n", longLine.endScanned,
                longLine.end);
    std::printf("  every row wrapped after a new width, not painted: rows counted %6.1f ms, every unit read %6.1f ms\n",
                longLine.wrapCounted, longLine.wrapRead);
    std::printf(
        "  settling the rest after the narrower view %8.1f ms in %d timer slices, %d rows guessed, %d settled\n",
        longLine.settling, longLine.slices, longLine.guessedRows, longLine.settledRows);
}

// The typing into one long line and into the same text in short lines (wrapped, and in the middle of a line of
// a paragraph's length), printed.
void typeInto(corvel::DocumentControllerManager& controllers, const std::wstring& oneLine,
              const std::wstring& shortLines, const std::wstring& paragraphs, const wchar_t* language, bool wrapped) {
    Typed endLong, middleLong, startLong, endShort, middleShort, startShort, middleParagraph;
    if (wrapped) {
        // Shown, then wrapped (a wrap turned on after opening): every chunk of the line is
        // measured for the width the view scrolls over.
        const Clock::time_point start = Clock::now();
        bench::TypedDocuments typed(controllers, oneLine, language);
        wrap(typed);
        std::printf("  one line: shown unwrapped, then wrapped, in %.2f s\n", secondsSince(start));
    }
    {
        bench::Sampler samples(language ? "long-json" : "long-plain");
        const Clock::time_point start = Clock::now();
        bench::TypedDocuments typed(controllers, oneLine, language, wrapped);
        std::printf("  one line: shown (and parsed)%s in %.2f s\n", wrapped ? " wrapped" : "", secondsSince(start));
        endLong = typeAt(typed, endOf(*typed.shown, 0));
        middleLong = typeAt(typed, middleOf(*typed.shown, 0));
        startLong = typeAt(typed, nearStartOf(*typed.shown, 0));
    }
    {
        bench::TypedDocuments typed(controllers, shortLines, language, wrapped);
        endShort = typeAt(typed, endOf(*typed.shown, typed.lines - 1));
        middleShort = typeAt(typed, endOf(*typed.shown, typed.lines / 2));
        startShort = typeAt(typed, nearStartOf(*typed.shown, 0));
    }
    if (!paragraphs.empty()) {
        bench::TypedDocuments typed(controllers, paragraphs, language, wrapped);
        middleParagraph = typeAt(typed, middleOf(*typed.shown, typed.lines / 2));
    }
    rows("end", endLong, endShort, language != nullptr);
    rows("middle", middleLong, middleShort, language != nullptr);
    if (!paragraphs.empty())
        std::printf(
            "          shown in the middle of a line of %zu characters: mean %8.1f us  p99 %8.1f us | the one line "
            "%.2fx\n",
            PARAGRAPH, middleParagraph.shown.mean, middleParagraph.shown.p99,
            middleLong.shown.mean / std::max(1.0, middleParagraph.shown.mean));
    rows("start", startLong, startShort, language != nullptr);
}

void measure(corvel::DocumentControllerManager& controllers, size_t units, const wchar_t* language, bool tabs,
             bool wrapped, bench::JsonText strings = bench::JsonText::ESCAPED) {
    std::printf("%.0f MB of JSON%s%s, %s%s\n", static_cast<double>(units) / 1e6,
                tabs ? " with a tab after every object" : "",
                strings == bench::JsonText::ACCENTED  ? " with accented letters in every object"
                : strings == bench::JsonText::CHINESE ? " with Chinese strings in every object"
                : strings == bench::JsonText::EMOJI   ? " with an emoji in every object"
                : strings == bench::JsonText::SHAPED
                    ? " with an Arabic word, joined emoji or a combining accent in every object"
                    : "",
                language ? "highlighted by the shipped grammar" : "plain", wrapped ? ", wrapped to the window" : "");
    typeInto(controllers, makeJson(units, 0, tabs, strings), makeJson(units, 100, tabs, strings),
             wrapped ? makeJson(units, PARAGRAPH, tabs, strings) : std::wstring(), language, wrapped);
}

// Arabic and Hebrew prose, no grammar, wrapped: rows that start after its blanks.
void measureProse(corvel::DocumentControllerManager& controllers, size_t units) {
    std::printf("%.0f MB of Arabic and Hebrew prose, plain, wrapped to the window\n", static_cast<double>(units) / 1e6);
    typeInto(controllers, bench::makeProse(units), bench::makeProse(units, 100), bench::makeProse(units, PARAGRAPH),
             nullptr, true);
}

} // namespace

// An argument gives the largest size typed into, in MB (1: the 1 MB documents only); a second,
// "wrapped" or "unwrapped", types only into those, "first-wrap" times only the first wraps,
// "shaped" types only into the wrapped lines of text whose widths are not their own.
int main(int argc, char** argv) {
    const size_t largest = argc > 1 ? static_cast<size_t>(std::max(1, std::atoi(argv[1]))) * 1000000 : 10000000;
    const std::string only = argc > 2 ? argv[2] : "";
    const bool firstWrapOnly = only == "first-wrap";
    const bool shapedOnly = only == "shaped";
    const bool unwrappedRows = only != "wrapped" && !firstWrapOnly && !shapedOnly;
    const bool wrappedRows = only != "unwrapped";
    {
        bench::EditorBenchRun run(L"corvel-long-line-bench");
        corvel::BundleManager bundles(nullptr);
        std::unique_ptr<corvel::ThemeManager> themes(new corvel::ThemeManager(bundles, corvel::BundleUiHost::none()));
        corvel::EditorContext::get().themes = themes.get();
        corvel::DocumentControllerManager& controllers = run.controllers;
        std::printf(
            "%d keystrokes at the end, in the middle and near the start of each line; aims: mean under %.0f us, p99 "
            "under %.0f us, within %.1fx the short lines\n",
            KEYSTROKES, AIM_MEAN_US, AIM_P99_US, AIM_RATIO);
        for (size_t units : {size_t(1000000), size_t(10000000)}) {
            if (units > largest)
                break;
            if (wrappedRows && !shapedOnly)
                measureFirstWrap(controllers, units);
            if (unwrappedRows) {
                measure(controllers, units, nullptr, false, false);
                measure(controllers, units, L"source.json", false, false);
                measure(controllers, units, nullptr, true, false);
            }
            if (shapedOnly) {
                measure(controllers, units, L"source.json", false, true, bench::JsonText::SHAPED);
                measure(controllers, units, L"source.json", true, true, bench::JsonText::SHAPED);
                measureProse(controllers, units);
                continue;
            }
            if (wrappedRows && !firstWrapOnly) {
                measure(controllers, units, nullptr, false, true);
                measure(controllers, units, L"source.json", false, true);
                measure(controllers, units, L"source.json", false, true, bench::JsonText::ACCENTED);
                measure(controllers, units, L"source.json", false, true, bench::JsonText::CHINESE);
                measure(controllers, units, L"source.json", false, true, bench::JsonText::EMOJI);
                measure(controllers, units, L"source.json", false, true, bench::JsonText::SHAPED);
                measure(controllers, units, L"source.json", true, true, bench::JsonText::SHAPED);
                measureProse(controllers, units);
            }
        }
        corvel::EditorContext::get().themes = nullptr;
    }
    return 0;
}

// A long line laid out a window at a time against the same line laid out whole, wrapped or
// not: the input's bytes choose the wrapping (its width, indented rows), the line's pieces
// (letters, punctuation, blanks, tabs, accented Latin, Greek and Cyrillic words, Chinese,
// Japanese and Korean words and punctuation, emoji, a combining mark, an emoji joined or
// modified), its style runs (faces of their own: bold, italic, underline) and edits made to
// it afterwards, and parses that restyle a
// stretch of it, or read only its first units and leave the rest in one style, and leave
// its text as it was (now and then two of those, the line looked at between them before the
// caches are told of either, as a paint may come between a worker's stores and its reports);
// in a proportional face (the first of a few that is
// installed), or in the made monospaced face whose bold characters are a pixel
// wider than the others. Only the monospaced face's long lines are laid out in windows: a
// proportional face may kern pairs of characters inside an item of the whole line.
// After the line is made and after every edit, each column's x, the column under an x, the
// character and row moves and the text and styles every window holds must be the same as
// the whole line's; wrapped, also the rows, each column's row and x in it, and the column
// under every x of every row. A window's x comes from chunks whose widths are the sums of
// their characters' widths, a wrapped line's rows from the same widths, a window kept over
// an edit is compared with the line rather than laid out again, and the rows after an edit
// stay provisional (the old rows moved with the text) until settled a slice at a time or
// looked up: the rows known exact must be the whole line's all along. Some edits come one
// after another with nothing looked at between them, or only the rows from the edit a few
// rows on, as a key's paint looks at the view's. The whole-line layout
// is the reference for all. Now and then the line is longer than what wrapping reads at a
// time and than what measuring reads ahead (with base64 blobs, objects of JSON whose numbers
// change beside shaped words that repeat, and a start highlighted a few units a run), and it
// is wrapped at several widths in turn, restyled between two of them;
// beside the windowed cache, which counts rows where the characters are all as wide, a cache
// told and asked the same reads every unit of its rows, and the two must hold the same rows.
#include "FlagStyles.h"
#include "LayoutContext.h"
#include "FuzzHarness.h"
#include "InputBytes.h"
#include "support/MonoFace.h"

#include "corvel/editor/EditorPositionMap.h"
#include "corvel/editor/LineCache.h"
#include "corvel/editor/LineTextSource.h"
#include "corvel/editor/LongLineIndex.h"
#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"
#include "corvel/ui/afUnicodeStyle.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include <usp10.h>

namespace {

using corvel::EditorPositionMap;
using corvel::TextPosition;

// Past ASCII: accented Latin, Greek and Cyrillic words and punctuation, ideographs, kana
// (small ones, the prolonged sound mark), an iteration mark, Hangul, fullwidth and halfwidth
// forms and CJK punctuation, emoji alone, in twos, in quotes and beside Han, some an odd number
// of pixels wide, whose widths are their own, and an ideographic blank, a combining mark, a
// no-break blank, an emoji with a skin tone or a presentation selector, two joined, a flag, a
// keycap, controls (drawn as boxes) and a lone surrogate half, whose are not.
const wchar_t* const PIECES[] = {L"a",
                                 L"W",
                                 L"il",
                                 L"Word",
                                 L" ",
                                 L"  ",
                                 L"x",
                                 L"{",
                                 L"\":",
                                 L",",
                                 L"42",
                                 L"1987",
                                 L"m",
                                 L"\x00E9",
                                 L".",
                                 L"-",
                                 L"_",
                                 L"(",
                                 L"T",
                                 L"f",
                                 L"\x00C5",
                                 L"\t",
                                 L"\tx",
                                 L"\x0416\x0438\x0432",
                                 L"\x03BB\x03CC\x03B3\x03BF\x03C2",
                                 L"\x2014",
                                 L"\x201Cna\x00EFve\x2026\x201D",
                                 L"5\x20AC",
                                 L"\x0151\x0142\x01FF",
                                 L"\x6F22",
                                 L"\x4FDD\x5B58\x6587\x4EF6",
                                 L"\x4E2D\x6587",
                                 L"\x3002",
                                 L"\x3001",
                                 L"\x300C",
                                 L"\x300D",
                                 L"\xFF0C",
                                 L"\x30E6\x30FC\x30B6\x30FC",
                                 L"\x3061\x3087\x3063\x3068",
                                 L"\x3042",
                                 L"\x4EBA\x3005",
                                 L"\xFF21\xFF11\xFF12",
                                 L"\xD55C\xAE00",
                                 L"\xFF71\xFF67\xFF9E",
                                 L"\xD83D\xDE00",
                                 L"\xD83C\xDF89\xD83D\xDD25",
                                 L"\"\xD83D\xDE02\",",
                                 L"\xD83D\xDC4D ",
                                 L"\x4E2D\xD83D\xDE80\x6587",
                                 L"\xD83E\xDD14\x3002",
                                 L"\x3000",
                                 L"e\x0301",
                                 L"\x00A0",
                                 L"\xD83D\xDC4D\xD83C\xDFFB",
                                 L"\xD83D\xDE00\xFE0F",
                                 L"\xD83D\xDC68\x200D\xD83D\xDCBB",
                                 L"\xD83C\xDDEB\xD83C\xDDF7",
                                 L"1\x20E3",
                                 L"\x0001",
                                 L"x\x001Fy",
                                 L"\xD83D"};
const size_t PIECE_COUNT = sizeof(PIECES) / sizeof(PIECES[0]);

// Right-to-left words (Arabic, Hebrew), with digits and punctuation beside them, after a
// word with a combining mark (the system's itemizer levels them wrongly in a layout that
// starts at that word), prose of them (rows end at its blanks, a stretch between two of its
// letters), and other shaped text
// (Thai, Devanagari) and symbols with a presentation selector: only in wrapped lines, whose
// rows are ordered one at a time as the whole line's are. Not wrapped, a window orders what
// it holds alone. No Arabic or Hebrew points: left alone by an edit, one crashes the system's
// shaping in the made face (not in the program's faces).
const wchar_t* const SHAPED_PIECES[] = {
    L"\x0645\x0631\x062D\x0628\x0627",
    L"\x0627\x0644\x0633\x0644\x0627\x0645 12",
    L"\x0634\x0643\x0631\x0627",
    L"(\x05E9\x05DC\x05D5\x05DD)",
    L"\x05E2\x05D1\x05E8\x05D9\x05EA, 3.5",
    L"\"\x0639\x0631\x0628\x064A\": 7",
    L"\x0E2A\x0E27\x0E31\x0E2A\x0E14\x0E35",
    L"\x0928\x092E\x0938\x094D\x0924\x0947",
    L"\x2764\xFE0F",
    L"\x200F!",
    L"\x0661\x0662\x0663",
    L"\x0634\x0643\x0631\x0627 905",
    L"e\x0301 \x05E2\x05D1\x05E8\x05D9\x05EA, 3.5 \x0634\x0643\x0631\x0627",
    L"\x0645\x0631\x062D\x0628\x0627 \x0628\x0627\x0644\x0639\x0627\x0644\x0645 "
    L"\x0647\x0630\x0627 \x0646\x0635 \x0639\x0631\x0628\x064A \x0645\x062F\x0631\x0633\x0629 ",
    L"\x05E9\x05DC\x05D5\x05DD \x05E2\x05D1\x05E8\x05D9\x05EA \x05E1\x05E4\x05E8 "
    L"\x05D4\x05D9\x05D5\x05DD "};
const size_t SHAPED_COUNT = sizeof(SHAPED_PIECES) / sizeof(SHAPED_PIECES[0]);
using fuzz::STYLE_COUNT;
using Styles = fuzz::FlagStyles;

// One line and its style runs (first column, style), sorted.
class OneLine : public corvel::LineTextSource {
public:
    int32_t getLineCount() override { return 1; }
    int32_t getTabWidth() override { return 4; }
    void readLine(int32_t, corvel::afUnicode& record) override { readRange(0, 0, INT32_MAX, record); }
    int32_t getLineLength(int32_t) override { return static_cast<int32_t>(text.size()); }
    void readRange(int32_t, int32_t start, int32_t count, corvel::afUnicode& record) override {
        const size_t from = std::min(text.size(), static_cast<size_t>(std::max(0, start)));
        record.setText(text.substr(from, static_cast<size_t>(std::max(0, count))));
        std::vector<corvel::afUnicodeStyleCell>& cells = record.cells();
        cells.assign(record.text().size(), corvel::afUnicodeStyleCell());
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i].styleId = styleAt(static_cast<int32_t>(from + i));
    }
    // Moved by every parse stored, before the caches are told of it.
    uint32_t getStyleChanges() override { return parses; }
    uint16_t styleAt(int32_t column) const {
        auto after = std::upper_bound(runs.begin(), runs.end(), std::make_pair(column, uint16_t(0xFFFF)));
        return after == runs.begin() ? 0 : std::prev(after)->second;
    }

    std::wstring text;
    std::vector<std::pair<int32_t, uint16_t>> runs;
    uint32_t parses = 0;
};

using Bytes = fuzz::InputBytes;

struct Layouts {
    explicit Layouts(bool made) : monospaced(made) {
        context = fuzz::makeLayoutContext(made);
        context->setStyleProvider(&styles);
        whole.reset(new corvel::LineCache(*context));
        windowed.reset(new corvel::LineCache(*context));
        windowed->setLongLineLimits(40, 16);
        // An edit wraps again only the row before it and its own: the rows after stay
        // provisional until looked up or settled.
        windowed->setRowsAhead(0);
        scanned.reset(new corvel::LineCache(*context));
        scanned->setLongLineLimits(40, 16);
        scanned->setRowsAhead(0);
        scanned->setRowShortcut(false);
        whole->setSource(&line);
        windowed->setSource(&line);
        wholeMap.reset(new EditorPositionMap(*whole));
        windowMap.reset(new EditorPositionMap(*windowed));
    }
    // Units typed at a column: the runs after it move with the text.
    void insert(int32_t column, const std::wstring& units) {
        line.text.insert(static_cast<size_t>(column), units);
        windowed->textInserted(0, column, static_cast<int32_t>(units.size()));
        for (auto& run : line.runs) {
            if (run.first > column)
                run.first += static_cast<int32_t>(units.size());
        }
    }
    void changed() {
        whole->invalidateRange(0, 0);
        windowed->invalidateRange(0, 0);
    }

    // Whether long lines are laid out a window at a time.
    const bool monospaced;
    // A row of the whole line cut a right-to-left word since the line was made.
    bool cutRightToLeft = false;
    // The line held what no stretch is found around (a tab beside right-to-left text) since it
    // was made: wrapped, it is laid out whole from then until an edit where a stretch failed,
    // which may lie elsewhere than the edit that took that away.
    bool heldUnstretched = false;
    Styles styles;
    OneLine line;
    std::unique_ptr<corvel::afUnicodeContext> context;
    std::unique_ptr<corvel::LineCache> whole;
    std::unique_ptr<corvel::LineCache> windowed;
    // On a long line, told and asked all the windowed cache is, finding every row by reading
    // its units where the windowed cache counts them.
    std::unique_ptr<corvel::LineCache> scanned;
    std::unique_ptr<EditorPositionMap> wholeMap;
    std::unique_ptr<EditorPositionMap> windowMap;
};

// Whether the line's widths are sums of its characters': tabs and characters whose widths are
// their own, no blank after a tab.
bool summed(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (i + 1 < text.size() && corvel::CharWidths::hasOwnWidth(c, text[i + 1])) {
            ++i;
            continue;
        }
        if (!corvel::CharWidths::hasOwnWidth(c) && c != L'\t')
            return false;
        if (c == L' ' && i > 0 && text[i - 1] == L'\t')
            return false;
    }
    return true;
}

bool rightToLeft(wchar_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || c == 0x200F;
}

bool rightToLeft(const std::wstring& text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return rightToLeft(c); });
}

// Whether a wrapped line is wrapped a few rows at a time: its widths are sums, or what is not
// a sum is measured in the stretch around it, and no right-to-left word
// is longer than a row (one cut between two of its letters is laid out whole): none longer
// than 8 letters, narrower than every row here.
bool stretched(const std::wstring& text) {
    if (summed(text))
        return true;
    // Tabs cut the stretches, unless beside right-to-left text or before a blank or a mark.
    if (text.find(L'\t') != std::wstring::npos) {
        if (rightToLeft(text))
            return false;
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            const wchar_t after = text[i + 1];
            const bool pair = after >= 0xD800 && after < 0xDC00 && i + 2 < text.size() && text[i + 2] >= 0xDC00 &&
                              text[i + 2] < 0xE000;
            if (text[i] == L'\t' && after != L'\t' &&
                (after == L' ' || !(corvel::CharWidths::hasOwnWidth(after) || pair)))
                return false;
        }
    }
    size_t run = 0;
    for (const wchar_t c : text) {
        run = rightToLeft(c) ? run + 1 : 0;
        if (run > 8)
            return false;
    }
    return true;
}

// Whether a row of the line laid out whole starts between two right-to-left units, now or
// since the line was made or wrapped at another width: where letters of other scripts run
// into a right-to-left word with nothing to break at between them, the word may be longer
// than a row, and the line is laid out whole from a row that cuts it until an edit there or a
// parse that changes the faces before it.
bool rowCutsRightToLeft(Layouts& layouts) {
    const std::wstring& text = layouts.line.text;
    corvel::afUnicode* layout = layouts.whole->getLine(0);
    for (int32_t row = 1; layout && row < layout->rowCount(); ++row) {
        const size_t start = static_cast<size_t>(layout->getRowStart(row));
        if (start > 0 && start < text.size() && rightToLeft(text[start - 1]) && rightToLeft(text[start]))
            layouts.cutRightToLeft = true;
    }
    return layouts.cutRightToLeft;
}

std::string at(const char* what, int32_t where, int32_t windowed, int32_t whole) {
    return std::string(what) + " " + std::to_string(where) + ": " + std::to_string(windowed) + " in windows, " +
           std::to_string(whole) + " laid out whole";
}

bool combiningMark(wchar_t c) {
    return c >= 0x0300 && c <= 0x036F;
}

// Whether the system's itemizer, as Wine has it, makes items that a layout of the line in one
// piece and one of it a stretch or a window at a time cannot both follow, so that the whole
// line's layout, which the windows are compared with, is wrong:
// - where the line's first item holds a combining mark ("e" and an acute), it gives a Hebrew
//   or Arabic word after it the level of left-to-right text: its items break the rows
//   elsewhere too (a row may start after a no-break blank). Asked: a Hebrew or Arabic letter
//   at an even level (the lines hold no explicit embedding);
// - it gives a combining mark after a Latin letter the script of the letters of another
//   script somewhere before (a Hangul syllable a word back) and an item of its own, which
//   takes in the letters of that script after the mark: the whole line breaks a row between
//   "é" and a Hangul syllable after it, where its letter's script has no break, and where a
//   stretch that starts after the Hangul has none. Asked: an item that starts with a mark
//   after a letter holds more than marks.
bool misitemized(const std::wstring& text) {
    const bool rtl = rightToLeft(text);
    if (!rtl && std::none_of(text.begin(), text.end(), combiningMark))
        return false;
    std::vector<SCRIPT_ITEM> items(text.size() + 1);
    int count = 0;
    SCRIPT_CONTROL control = {};
    SCRIPT_STATE state = {};
    if (FAILED(ScriptItemize(text.data(), static_cast<int>(text.size()), static_cast<int>(items.size()), &control,
                             &state, items.data(), &count)))
        return true;
    for (int k = 0; k < count; ++k) {
        const int start = items[k].iCharPos;
        const int end = items[k + 1].iCharPos;
        if (start > 0 && combiningMark(text[static_cast<size_t>(start)]) &&
            std::any_of(text.begin() + start, text.begin() + end, [](wchar_t c) { return !combiningMark(c); }))
            return true;
        if (!rtl || items[k].a.s.uBidiLevel % 2 == 1)
            continue;
        for (int i = start; i < end; ++i) {
            const wchar_t c = text[static_cast<size_t>(i)];
            if ((c >= 0x05D0 && c <= 0x05EA) || (c >= 0x0621 && c <= 0x064A))
                return true;
        }
    }
    return false;
}

// Wrapped: the rows the windowed line knows exact (and the first provisional row's start)
// are the whole line's; settled, all of them are.
std::string exactRowsAgree(Layouts& layouts) {
    corvel::LongLineIndex* index = layouts.windowed->longLine(0);
    corvel::afUnicode* whole = layouts.whole->getLine(0);
    if (!layouts.context->wrapEnabled() || !index || !whole || misitemized(layouts.line.text))
        return std::string();
    const int32_t known = std::min(index->exactRows() + 1, index->rowCount());
    for (int32_t row = 0; row < known; ++row) {
        const int32_t expected = row < whole->rowCount() ? whole->getRowStart(row) : -1;
        if (index->rowStart(row) != expected)
            return at("the start of the exact row", row, index->rowStart(row), expected);
    }
    if (index->settled() && index->rowCount() != whole->rowCount())
        return at("rows settled of line", 0, index->rowCount(), whole->rowCount());
    return std::string();
}

// Not wrapped, the width the view scrolls over, from the index without a layout: a guess until
// every chunk's x is added up, a slice at a time as the editor's timer does, and reported as it
// grows, as far as the line's end at last. Asked before any window is looked up (the one for
// the line's end adds up every x), the widest line forgotten first (it holds the widest of the
// inputs before). Wrapped, the width as if not wrapped is not asked of a long line: nothing
// shown reads it, and it would measure every chunk.
std::string widthSettles(Layouts& layouts, Bytes& bytes) {
    const int32_t entryWidth = layouts.whole->getLineEntry(0).width;
    layouts.windowed->getLineEntry(0);
    const corvel::LongLineIndex* index = layouts.windowed->longLine(0);
    if (layouts.context->wrapEnabled() || !index || index->measuredThrough())
        return std::string();
    layouts.windowed->resetWidestLine();
    while (layouts.windowed->settleSome(1 + static_cast<int32_t>(bytes.next() % 512))) {
    }
    const int32_t space = std::max(1, layouts.context->spaceWidth());
    if (layouts.windowed->getWidestLine() < entryWidth / space)
        return at("the width scrolled over, in spaces, of line", 0, layouts.windowed->getWidestLine(),
                  entryWidth / space);
    return std::string();
}

// The first way the windows differ from the whole line, or empty.
std::string compare(Layouts& layouts, Bytes& bytes) {
    const std::wstring& text = layouts.line.text;
    const int32_t length = static_cast<int32_t>(text.size());
    if (misitemized(text))
        return std::string();
    if (layouts.context->wrapEnabled()) {
        // Settled a slice at a time, or not at all, before the lookups below settle them.
        for (unsigned slices = bytes.next() % 4;; --slices) {
            const std::string differs = exactRowsAgree(layouts);
            if (!differs.empty())
                return differs;
            if (slices == 0)
                break;
            layouts.windowed->settleSome(1 + static_cast<int32_t>(bytes.next() % 48));
        }
    }
    layouts.windowed->getLine(0);
    if (const std::string differs = widthSettles(layouts, bytes); !differs.empty())
        return differs;
    if (layouts.monospaced && length > 40 && !layouts.windowed->longLine(0) &&
        (!layouts.context->wrapEnabled() ||
         (stretched(text) && !layouts.heldUnstretched && !rowCutsRightToLeft(layouts))))
        return "the line of " + std::to_string(length) + " units is not laid out in windows";
    // What wrapping reads of the chunks instead of walking them.
    if (layouts.windowed->longLine(0) && !layouts.windowed->longLine(0)->chunkCountsHold())
        return "the chunks counted with a tab or not summed are not those a walk finds";
    // The window the last edit left cached first: it may have been kept over the edit.
    for (int32_t step = 0; step <= length; ++step) {
        const int32_t column = step == 0 ? static_cast<int32_t>(bytes.next() * length / 255) : step - 1;
        corvel::afUnicode* window = layouts.windowed->getLineAt(0, column);
        if (!window)
            return "no window for column " + std::to_string(column);
        const int32_t start = window->windowStart();
        const int32_t count = window->logicalLength();
        if (start > column || start + count < column)
            return "the window for column " + std::to_string(column) + " does not hold the column";
        for (int32_t i = 0; i < count; ++i) {
            // A layout draws its tabs as blanks of the tab's width.
            const wchar_t expected = text[start + i] == L'\t' ? L' ' : text[start + i];
            if (window->text()[i] != expected)
                return "the window for column " + std::to_string(column) + " does not hold the line's text at " +
                       std::to_string(start + i);
        }
        for (int32_t i = 0; i < count; ++i) {
            if (window->cells()[i].styleId != layouts.line.styleAt(start + i))
                return "the window for column " + std::to_string(column) + " has another style at " +
                       std::to_string(start + i);
        }
    }
    // A line's x as if not wrapped orders right-to-left text within the rows laid out: only
    // the rows' own x are the whole line's there.
    const bool ordered = !layouts.context->wrapEnabled() || !rightToLeft(text);
    for (int32_t column = 0; ordered && column <= length + 2; ++column) {
        const TextPosition position(0, column);
        const int32_t whole = layouts.wholeMap->getXAtPosition(position, true, nullptr);
        const int32_t windowed = layouts.windowMap->getXAtPosition(position, true, nullptr);
        if (whole != windowed)
            return at("x of column", column, windowed, whole);
    }
    const int32_t width = layouts.wholeMap->getXAtPosition(TextPosition(0, length), true, nullptr);
    for (int32_t x = 0; ordered && x <= width + 40; x += 3) {
        TextPosition whole, windowed;
        layouts.wholeMap->getPositionAtX(x, 0, 0, whole, true, false);
        layouts.windowMap->getPositionAtX(x, 0, 0, windowed, true, false);
        if (whole.offset != windowed.offset)
            return at("the column under x", x, windowed.offset, whole.offset);
    }
    for (int code : {EditorPositionMap::CHAR_RIGHT, EditorPositionMap::CHAR_LEFT, EditorPositionMap::SMART_END,
                     EditorPositionMap::SMART_HOME, EditorPositionMap::ROW_DOWN, EditorPositionMap::ROW_UP}) {
        for (int32_t column = 0; column <= length; ++column) {
            for (uint8_t flag : {0, 1}) {
                const TextPosition from(0, column, flag);
                const TextPosition whole = layouts.wholeMap->computeMove(from, code, false, 37, 2).target;
                const TextPosition windowed = layouts.windowMap->computeMove(from, code, false, 37, 2).target;
                if (whole.offset != windowed.offset || whole.virtualFlag != windowed.virtualFlag)
                    return at(("move " + std::to_string(code) + " from column").c_str(), column, windowed.offset,
                              whole.offset);
            }
        }
    }
    if (!layouts.context->wrapEnabled())
        return std::string();
    // Wrapped: the rows, each position's row and x in it, and the position under every x
    // of every row.
    const int32_t rows = layouts.whole->getSubLineCount(0, false);
    if (layouts.windowed->getSubLineCount(0, false) != rows)
        return at("rows of the line", 0, layouts.windowed->getSubLineCount(0, false), rows);
    if (layouts.monospaced && stretched(text) && !layouts.heldUnstretched && !rowCutsRightToLeft(layouts) &&
        !layouts.windowed->longLine(0))
        return "the wrapped line of " + std::to_string(length) + " units is laid out whole";
    if (layouts.windowed->rowsPending())
        return "rows are still provisional after every column was looked up";
    for (int32_t column = 0; column <= length; ++column) {
        for (uint8_t flag : {0, 1}) {
            const TextPosition position(0, column, flag);
            int32_t wholeRow = -1, windowRow = -1;
            const int32_t whole = layouts.wholeMap->getXAtPosition(position, false, &wholeRow);
            const int32_t windowed = layouts.windowMap->getXAtPosition(position, false, &windowRow);
            if (whole != windowed)
                return at("x in its row of column", column, windowed, whole);
            if (wholeRow != windowRow)
                return at("the row of column", column, windowRow, wholeRow);
            corvel::SubLineIterator a, b;
            layouts.wholeMap->getSubLineIterator(position, a);
            layouts.windowMap->getSubLineIterator(position, b);
            if (a.subLine != b.subLine)
                return at("the row iterator of column", column, b.subLine, a.subLine);
        }
    }
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t x = 0; x <= layouts.context->wrapWidth() + 20; x += 3) {
            TextPosition whole, windowed;
            layouts.wholeMap->getPositionAtX(x, 0, row, whole, true, false);
            layouts.windowMap->getPositionAtX(x, 0, row, windowed, true, false);
            if (whole.offset != windowed.offset || whole.virtualFlag != windowed.virtualFlag)
                return at(("the column under x in row " + std::to_string(row) + " at x").c_str(), x, windowed.offset,
                          whole.offset);
        }
    }
    return std::string();
}

// A style number from a byte: mostly the first few, and now and then one that a table of 64
// slots keyed by number puts where one of them goes, in another face.
uint16_t styleNumber(unsigned byte) {
    const uint16_t id = static_cast<uint16_t>(byte % STYLE_COUNT);
    return byte >= 224 ? static_cast<uint16_t>(id + 64 * (1 + byte % 3)) : id;
}

// A parse that gives the units [from, to) styles of their own and leaves the text and the
// other units' styles as they were.
void restyle(OneLine& line, int32_t from, int32_t to, Bytes& bytes, std::mt19937* random = nullptr) {
    const int32_t length = static_cast<int32_t>(line.text.size());
    to = std::min(to, length);
    if (from >= to)
        return;
    auto next = [&] { return random ? static_cast<unsigned>((*random)() % 256) : bytes.next(); };
    const uint16_t after = line.styleAt(to);
    std::vector<std::pair<int32_t, uint16_t>> runs;
    for (const auto& run : line.runs) {
        if (run.first < from)
            runs.push_back(run);
    }
    const int32_t step = random ? 1 + static_cast<int32_t>((to - from) / 8) : 1;
    for (int32_t at = from; at < to; at += step * static_cast<int32_t>(1 + next() % 30))
        runs.emplace_back(at, styleNumber(next()));
    if (to < length)
        runs.emplace_back(to, after);
    for (const auto& run : line.runs) {
        if (run.first > to)
            runs.push_back(run);
    }
    line.runs.swap(runs);
    ++line.parses;
}

// A parse of the line's first units: runs of their own up to the column, the rest of the
// line in one style from there, mostly the one it had.
void parseStart(OneLine& line, int32_t to, Bytes& bytes) {
    const int32_t length = static_cast<int32_t>(line.text.size());
    to = std::max(0, std::min(to, length));
    const uint16_t tail = bytes.next() % 4 == 0 ? static_cast<uint16_t>(bytes.next() % STYLE_COUNT)
                                                : line.styleAt(std::max(0, length - 1));
    ++line.parses;
    line.runs.clear();
    for (int32_t at = 0; at < to; at += 1 + static_cast<int32_t>(bytes.next() % 30))
        line.runs.emplace_back(at, static_cast<uint16_t>(bytes.next() % STYLE_COUNT));
    line.runs.emplace_back(to, tail);
}

// Wrapped lines are made mostly of characters whose widths are their own: only those are
// wrapped a few rows at a time.
// Some have no tab: rows made again after an edit meet the old ones sooner without.
std::wstring piecesFrom(Bytes& bytes, size_t units, bool ascii, bool tabs = true, bool shaped = false) {
    std::wstring made;
    while (made.size() < units) {
        const unsigned pick = bytes.next();
        const wchar_t* piece = shaped && pick % 8 == 0 ? SHAPED_PIECES[pick / 8 % SHAPED_COUNT] : PIECES[pick % PIECE_COUNT];
        if ((!ascii || summed(piece)) && (tabs || !wcschr(piece, L'\t')))
            made += piece;
        else
            made += L'e';
    }
    return made;
}

// The rows of a long line in the windowed cache, which counts them where its characters are
// all as wide, against the rows of the cache told and asked the same that reads every unit:
// the same rows, as many of them exact. Empty, or the first way they differ.
std::string scannedRowsAgree(Layouts& layouts) {
    const corvel::LongLineIndex* counted = layouts.windowed->longLine(0);
    const corvel::LongLineIndex* scanned = layouts.scanned->longLine(0);
    if (!counted || !scanned) {
        if (counted || scanned)
            return std::string("the line is laid out whole where its rows are ") + (counted ? "scanned" : "counted");
        return std::string();
    }
    if (counted->rowCount() != scanned->rowCount() || counted->exactRows() != scanned->exactRows())
        return "rows counted " + std::to_string(counted->rowCount()) + " (" + std::to_string(counted->exactRows()) +
               " exact), scanned " + std::to_string(scanned->rowCount()) + " (" + std::to_string(scanned->exactRows()) +
               " exact)";
    for (int32_t row = 0; row < counted->rowCount(); ++row) {
        if (counted->rowStart(row) != scanned->rowStart(row))
            return "row " + std::to_string(row) + " starts at " + std::to_string(counted->rowStart(row)) +
                   " counted, at " + std::to_string(scanned->rowStart(row)) + " scanned";
    }
    return std::string();
}

// A base64 blob: its only places to break a row are its '+' and '/'.
std::wstring base64(std::mt19937& random, unsigned units) {
    const wchar_t DIGITS[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring blob;
    for (unsigned i = 0; i < units; ++i)
        blob += DIGITS[random() % 64];
    return blob;
}

// A line longer than what wrapping reads at a time and than what measuring reads ahead, in
// the editor's chunks, wrapped at several widths one after another, as a window resized is:
// words longer than a row and runs of blanks among the pieces. What its characters measure
// is kept from one width to the next; its rows, settled to the end, must be the whole
// line's at each, and not wrapped, each column's x. Empty, or the first way they differ.
// An object of JSON as a file of them has it: a number that changes beside a word that
// repeats, shaped, joined or with a mark (its stretch found again with other digits); the
// right-to-left words only when asked, as without them the line is compared unwrapped too.
std::wstring record(std::mt19937& random, bool rightToLeftWords) {
    static const wchar_t* const words[] = {L"\x0645\x0631\x062D\x0628\x0627", L"\xD83D\xDC68\x200D\xD83D\xDCBB",
                                           L"cafe\x0301", L"\x0634\x0643\x0631\x0627 12",
                                           L"cafe\x0301 \x0645\x0631\x062D\x0628\x0627"};
    return L"{\"id\":" + std::to_wstring(random() % 1000) + L",\"tag\":\"at " + std::to_wstring(100 + random() % 900) +
           L' ' + words[rightToLeftWords ? random() % 5 : 1 + random() % 2] + L"\"},";
}

std::string longLineRows(Bytes& bytes, bool made) {
    static Layouts* faces[2] = {};
    static int letters[2] = {1, 1}; // the width of a 'w'
    Layouts*& layouts = faces[made];
    int& letter = letters[made];
    if (!layouts) {
        layouts = new Layouts(made);
        layouts->windowed->setLongLineLimits(corvel::LineCache::LONG_LINE, corvel::LineCache::CHUNK_SIZE);
        layouts->whole->setLongLineLimits(INT32_MAX, corvel::LineCache::CHUNK_SIZE);
        layouts->scanned->setLongLineLimits(corvel::LineCache::LONG_LINE, corvel::LineCache::CHUNK_SIZE);
        corvel::afUnicode probe;
        probe.setText(L"w");
        probe.cells().assign(1, corvel::afUnicodeStyleCell());
        probe.setLogicalLength(1);
        probe.process(*layouts->context);
        letter = std::max(1, probe.lineWidth());
    }
    OneLine& line = layouts->line;
    // The widths, in 'w's: words of about as many fill a row to its last pixel.
    int columns[3];
    for (int& count : columns)
        count = 6 + bytes.next() % 60;
    const size_t units = corvel::LineCache::LONG_LINE + 100 + bytes.next() * 60;
    // Far more pieces than an input has bytes: drawn from a sequence the input starts.
    uint32_t seed = 0;
    for (int i = 0; i < 4; ++i)
        seed = seed << 8 | bytes.next();
    std::mt19937 random(seed);
    line.text.clear();
    while (line.text.size() < units) {
        const unsigned kind = random() % 256;
        if (kind % 16 == 0)
            line.text += std::wstring(columns[kind / 16 % 3] + static_cast<int>(kind / 48 % 3) - 1, L'w');
        else if (kind % 16 == 1)
            line.text += std::wstring(20 + kind % 200, L'w');
        else if (kind % 16 == 2 && (line.text.empty() || line.text.back() != L'\t'))
            line.text += std::wstring(1 + kind % 50, L' ');
        else if (kind % 16 == 3)
            line.text += base64(random, 50 + kind * 2);
        else if (kind % 16 == 4 && seed % 4 == 1)
            line.text += record(random, seed & 8);
        else if (kind % 3 != 0 || !wcschr(PIECES[kind % PIECE_COUNT], L'\t'))
            line.text += summed(PIECES[kind % PIECE_COUNT]) ? PIECES[kind % PIECE_COUNT] : L"e";
    }
    // A blank after a tab is laid out as an item of its own, whose width is not a sum: one
    // line in eight keeps one somewhere, or an ideographic blank or an emoji with a skin tone,
    // and is laid out whole.
    for (size_t at = line.text.find(L"\t "); at != std::wstring::npos; at = line.text.find(L"\t ", at))
        line.text[at + 1] = L'x';
    if (seed % 8 == 0)
        line.text.insert(random() % line.text.size(),
                         seed % 16 ? L"\t " : (seed % 32 ? L"\x3000" : L"\xD83D\xDC4D\xD83C\xDFFB"));
    line.runs.clear();
    // Now and then a start highlighted as a parser does, a run every few units, and the rest
    // in runs far apart.
    const int32_t head = seed % 3 == 0 ? static_cast<int32_t>(random() % 20000) : 0;
    for (int32_t column = 0; column < head; column += 1 + random() % 8)
        line.runs.emplace_back(column, static_cast<uint16_t>(random() % STYLE_COUNT));
    for (int32_t column = head; column < static_cast<int32_t>(line.text.size()); column += 1 + random() % 4000) {
        const unsigned style = random() % 16;
        line.runs.emplace_back(column, static_cast<uint16_t>(style % 2 ? 0 : style / 2 % STYLE_COUNT));
    }
    layouts->context->setContinuationIndent(false);
    layouts->context->setKeepIndent(false);
    layouts->context->setWrap(true, 300);
    layouts->whole->setSource(&line);
    layouts->windowed->setSource(&line);
    layouts->scanned->setSource(&line);
    corvel::LineCache& scanned = *layouts->scanned;
    int32_t length = static_cast<int32_t>(line.text.size());
    for (int width = 0; width < 3 && (width == 0 || !bytes.done()); ++width) {
        if (width > 0 && bytes.next() % 2 == 0) {
            // A parse restyles a stretch of the line measured at the last width.
            const int32_t from = static_cast<int32_t>(random() % static_cast<unsigned>(length));
            restyle(line, from, from + 1 + static_cast<int32_t>(random() % 20000), bytes, &random);
            layouts->windowed->invalidateRange(0, 0);
            scanned.invalidateRange(0, 0);
        }
        layouts->context->setWrap(true, columns[width] * letter + (bytes.next() % 4 == 0 ? bytes.next() % letter : 0));
        layouts->whole->invalidateAll();
        layouts->windowed->invalidateRows();
        scanned.invalidateRows();
        corvel::afUnicode* whole = layouts->whole->getLine(0);
        if (!whole)
            return "no layout of the whole line";
        // The rows are guessed by the first look at the line, wrapped as far as a place looked
        // at (rows shown, a column's row) needs, and then an edit there, or none; then
        // settled to the end, a slice at a time or by a look at the end.
        layouts->windowed->getSubLineCount(0, false);
        scanned.getSubLineCount(0, false);
        const unsigned look = bytes.next();
        const int32_t place = static_cast<int32_t>(random() % static_cast<unsigned>(length));
        if (look % 3 == 0) {
            layouts->windowed->getLineForRows(0, place / 64, place / 64 + 2);
            scanned.getLineForRows(0, place / 64, place / 64 + 2);
        } else if (look % 3 == 1) {
            layouts->windowed->longLineRowAt(0, place);
            scanned.longLineRowAt(0, place);
        }
        std::string differs = exactRowsAgree(*layouts);
        if (differs.empty())
            differs = scannedRowsAgree(*layouts);
        if (!differs.empty())
            return differs + " after a look at " + std::to_string(place);
        if (look % 4 == 1) {
            const std::wstring typed = look % 8 == 1 ? L"Word " : look % 8 == 2 ? L"\x00E9\x0436" : L"x";
            layouts->insert(place, typed);
            scanned.textInserted(0, place, static_cast<int32_t>(typed.size()));
            layouts->changed();
            scanned.invalidateRange(0, 0);
            whole = layouts->whole->getLine(0);
            differs = exactRowsAgree(*layouts);
            if (differs.empty())
                differs = scannedRowsAgree(*layouts);
            if (!differs.empty())
                return differs + " after typing at " + std::to_string(place);
        }
        length = static_cast<int32_t>(line.text.size());
        if (look % 2 == 0) {
            for (bool pending = true; pending;) {
                const int32_t units = 1 + static_cast<int32_t>(random() % 30000);
                pending = layouts->windowed->settleSome(units);
                scanned.settleSome(units);
                differs = scannedRowsAgree(*layouts);
                if (!differs.empty())
                    return differs + " settling";
            }
        }
        layouts->windowed->longLineRowAt(0, length);
        scanned.longLineRowAt(0, length);
        differs = scannedRowsAgree(*layouts);
        if (!differs.empty())
            return differs + " settled";
        const corvel::LongLineIndex* index = layouts->windowed->longLine(0);
        if (layouts->monospaced && stretched(line.text) && !index)
            return "the wrapped line of " + std::to_string(length) + " units is laid out whole";
        const int32_t rows = whole->rowCount();
        if (layouts->windowed->getSubLineCount(0, false) != rows)
            return at("rows of the line", 0, layouts->windowed->getSubLineCount(0, false), rows);
        if (!index)
            continue;
        if (index->rowCount() != rows)
            return at("rows settled of line", 0, index->rowCount(), rows);
        for (int32_t row = 0; row < rows; ++row) {
            if (index->rowStart(row) != whole->getRowStart(row))
                return at("the start of row", row, index->rowStart(row), whole->getRowStart(row));
        }
    }
    // Not wrapped, the x of columns measured a block at a time; a window orders the
    // right-to-left text it holds alone.
    if (rightToLeft(line.text))
        return std::string();
    layouts->context->setWrap(false, 0);
    layouts->whole->invalidateAll();
    layouts->windowed->invalidateRows();
    if (const std::string differs = widthSettles(*layouts, bytes); !differs.empty())
        return differs;
    for (int32_t column = 0; column <= length; column += 1 + bytes.next() * 4) {
        const TextPosition position(0, column);
        const int32_t whole = layouts->wholeMap->getXAtPosition(position, true, nullptr);
        const int32_t windowed = layouts->windowMap->getXAtPosition(position, true, nullptr);
        if (whole != windowed)
            return at("x of column", column, windowed, whole);
    }
    return std::string();
}

std::string longLineDiffers(Bytes& bytes, bool made) {
    const std::string differs = longLineRows(bytes, made);
    return differs.empty() ? differs : differs + " on a long line";
}

fuzz::Verdict run(const std::string& input) {
    // Half the inputs in the made face, by a bit of the first byte's.
    const bool made = !input.empty() && (static_cast<unsigned char>(input[0]) >> 5) % 2 == 1;
    static Layouts* faces[2] = {new Layouts(false), new Layouts(true)};
    Layouts* layouts = faces[made];
    Bytes bytes(input);
    OneLine& line = layouts->line;
    // Now and then a line longer than a read, at several widths.
    if (input.size() > 8 && static_cast<unsigned char>(input[0]) % 32 == 31) {
        bytes.next();
        const std::string differs = longLineDiffers(bytes, made);
        if (!differs.empty())
            throw fuzz::Changed{differs};
        return fuzz::ACCEPTED;
    }
    // Wrapped or not; wrapped rows after the first indented or not.
    const unsigned wrap = bytes.next();
    const bool wrapped = wrap % 2 == 1;
    const bool ascii = wrapped && wrap % 8 != 7;
    const bool tabs = ascii ? wrap % 16 < 9 : !wrapped || wrap % 16 == 7;
    // Narrow enough for a line of many rows, whose rows after an edit stay provisional.
    layouts->context->setWrap(wrapped, 120 + static_cast<int>(wrap));
    layouts->context->setContinuationIndent(wrap % 4 == 3);
    layouts->context->setKeepIndent(wrap % 8 >= 5);
    // Half of the inputs wrap the editor's rows ahead after an edit, not only the row before
    // it and its own: the rows made then pass the edit and may meet the exact rows after it.
    layouts->windowed->setRowsAhead(wrap / 32 % 2 == 1 ? corvel::LineCache::ROWS_AHEAD : 0);
    // Shaped text mostly among pieces without tabs: with one, the line is laid out whole.
    const bool shaped = wrapped && !ascii;
    line.text = piecesFrom(bytes, (wrapped ? 160 : 60) + bytes.next() % 200, ascii, tabs, shaped);
    line.runs.clear();
    for (int32_t column = 0; column < static_cast<int32_t>(line.text.size()); column += 1 + bytes.next() % 40)
        line.runs.emplace_back(column, static_cast<uint16_t>(bytes.next() % STYLE_COUNT));
    // A fresh line: the caches forget the last input's.
    layouts->cutRightToLeft = false;
    layouts->heldUnstretched = !stretched(line.text);
    layouts->whole->setSource(&line);
    layouts->windowed->setSource(&line);
    std::string differs = compare(*layouts, bytes);
    bool unlooked = false; // edits made since the line was last compared
    for (int edit = 0; differs.empty() && edit < 8 && !bytes.done(); ++edit) {
        const unsigned kind = bytes.next();
        const int32_t length = static_cast<int32_t>(line.text.size());
        // Not wrapped, the editor reports the line's width after every window it lays out,
        // which knows every chunk's x once they were all measured: an edit then keeps the x
        // after it, to be met again.
        if (!layouts->context->wrapEnabled() && kind % 4 != 3)
            layouts->windowed->getLineAt(0, length);
        int32_t column = static_cast<int32_t>(bytes.next() * length / 255);
        // Now and then at the start of a wrapped row, which an edit there gives other text.
        const corvel::LongLineIndex* index = kind >= 128 ? layouts->windowed->longLine(0) : nullptr;
        if (index && index->rowCount() > 0)
            column = index->rowStart(index->rowAtColumn(column));
        if (kind % 3 == 2 && column < length) {
            const int32_t count = std::min(length - column, static_cast<int32_t>(1 + bytes.next() % 6));
            line.text.erase(column, count);
            layouts->windowed->textRemoved(0, column, count);
            for (auto& run : line.runs) {
                if (run.first > column)
                    run.first = std::max(column, run.first - count);
            }
        } else if (kind % 3 == 1) {
            // A parse that changed nothing, that restyled a stretch of the line, or one that
            // read only the line's first units.
            const unsigned parse = bytes.next();
            if (parse % 2 == 0) {
                const unsigned reach = bytes.next();
                restyle(line, column, column + 1 + static_cast<int32_t>(reach % 4 == 0 ? length : reach % 60), bytes);
            } else if (parse % 8 != 7) {
                // A paint may measure (and wrap) what a parse stored before its report comes,
                // and a later parse may have stored another by then.
                parseStart(line, column, bytes);
                if (parse % 8 == 5) {
                    layouts->windowed->getLineAt(0, static_cast<int32_t>(bytes.next() * length / 255));
                    parseStart(line, static_cast<int32_t>(bytes.next() * length / 255), bytes);
                }
            }
        } else {
            const std::wstring units = piecesFrom(bytes, 1 + bytes.next() % 4, ascii, tabs, shaped);
            layouts->insert(column, units);
        }
        layouts->changed();
        layouts->heldUnstretched = layouts->heldUnstretched || !stretched(line.text);
        // The windowed line may wrap the rows after the edit before any compare looks.
        if (layouts->context->wrapEnabled())
            rowCutsRightToLeft(*layouts);
        if (layouts->context->wrapEnabled() && kind % 16 == 5) {
            // The window resized: the rows are guessed again and wrapped as far as a place
            // looked at needs.
            const int width = layouts->context->wrapWidth();
            layouts->context->setWrap(true, 120 + static_cast<int>(bytes.next()));
            if (layouts->context->wrapWidth() != width)
                layouts->cutRightToLeft = false;
            layouts->whole->invalidateAll();
            layouts->windowed->invalidateRows();
            const int32_t place = static_cast<int32_t>(bytes.next() * line.text.size() / 255);
            if (bytes.next() % 2)
                layouts->windowed->longLineRowAt(0, place);
            else
                layouts->windowed->getLineForRows(0, place / 16, place / 16 + 1);
        }
        // Now and then a few edits in a row, the rows left provisional by one when the
        // next comes: only the rows known exact are compared between them; or with nothing
        // looked at between them, as a replace of every match or its undo makes them.
        const unsigned between = bytes.next();
        const bool more = between % 3 == 0 && edit < 7 && !bytes.done();
        unlooked = more && between % 2 == 1;
        // Or with the rows from the edit a few rows on looked at, as a key's paint looks at
        // the view's: the rows after stay provisional, and the next edit's rows may meet
        // those exact before them.
        if (more && !unlooked && layouts->context->wrapEnabled() && between / 6 % 2 == 1) {
            const int32_t row = layouts->windowed->longLineRowAt(0, column);
            if (row >= 0)
                layouts->windowed->getLineForRows(0, row, row + 1 + static_cast<int32_t>(between / 12 % 4));
        }
        differs = unlooked ? std::string() : more ? exactRowsAgree(*layouts) : compare(*layouts, bytes);
    }
    if (differs.empty() && unlooked)
        differs = compare(*layouts, bytes);
    if (!differs.empty())
        throw fuzz::Changed{differs + " on the line \"" + fuzz::printable(line.text, 400) + "\""};
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_long_line", {std::string(1, '\0'), "\x01", "\x02", "\x7f", "\xff"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}

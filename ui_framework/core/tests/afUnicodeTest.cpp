#include "support/ChildTest.h"
#include "support/LogCapture.h"
#include "support/TextFixture.h"

#include "corvel/ui/afUnicodeMerge.h"

#include <random>
#include <vector>

namespace {

using corvel::afUnicodeItem;
using uitest::MONO_CELL;

class LayoutTest : public uitest::TextFixture {
protected:
    std::string describeItems() {
        std::string text;
        for (const afUnicodeItem& item : line.items()) {
            text += "[" + std::to_string(item.firstChar) + "+" + std::to_string(item.charCount) + " k" +
                    std::to_string(item.kind) + " w" + std::to_string(item.width) + "]";
        }
        return text;
    }
};

TEST_F(LayoutTest, AnEmptyLineHasOneEmptyRow) {
    ASSERT_TRUE(lay(L""));
    EXPECT_TRUE(line.items().empty());
    ASSERT_EQ(line.rowCount(), 1);
    EXPECT_EQ(line.rowEnds()[0], -1);
    EXPECT_EQ(line.rowWidths()[0], 0);
    bool trailing = false;
    int extra = -1;
    EXPECT_EQ(line.getOffsetFromX(31, &trailing, &extra), 0);
    EXPECT_EQ(extra, 3);
    EXPECT_EQ(line.getXFromOffset(0, false, 2), 2 * MONO_CELL);
    EXPECT_EQ(line.findCaretStop(0, true, false), 0);
    bool soft = false;
    EXPECT_EQ(line.getRowEnd(0, &soft), 0);
}

TEST_F(LayoutTest, TextLongerThanItsCellsIsRefused) {
    zemtest::LogCapture log(0x629B9E5Bu);
    line.reset();
    line.setText(L"abcd");
    line.cells().resize(3);
    EXPECT_FALSE(line.process(*context));
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text,
              L"afUnicode::process: Text and style data lengths are not compatible. T=4 > S=3");
}

TEST_F(LayoutTest, TabsLineBreaksAndControlsAreItemsOfTheirOwn) {
    struct Row {
        std::wstring text;
        std::string items;
    };
    const std::vector<Row> rows = {
        {L"a\tb", "[0+1 k0 w12][1+1 k1 w36][2+1 k0 w12]"},
        {L"\t\tx", "[0+1 k1 w48][1+1 k1 w48][2+1 k0 w12]"},
        // Blanks after a tab keep their width.
        {L"\t  x", "[0+1 k1 w48][1+2 k0 w24][3+1 k0 w12]"},
        {L"a\t b", "[0+1 k0 w12][1+1 k1 w36][2+1 k0 w12][3+1 k0 w12]"},
        {L"ab\n", "[0+2 k0 w24][2+1 k2 w12]"},
        // Labels "07" and "001b" in 12-pixel cells, plus 4.
        {L"x\x07y\x1b", "[0+1 k0 w12][1+1 k3 w28][2+1 k0 w12][3+1 k3 w52]"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(lay(row.text));
        EXPECT_EQ(describeItems(), row.items) << ::testing::PrintToString(row.text);
    }
    ASSERT_TRUE(lay(L"a\tb"));
    EXPECT_EQ(line.text(), L"a b"); // the tab is drawn as a space
    EXPECT_EQ(line.lineWidth(), 60);
    EXPECT_TRUE(line.attributes(1) & corvel::afUnicode::WHITE_SPACE);
}

TEST_F(LayoutTest, TabWidthsBelowOneCountAsOne) {
    context->setTabWidth(0);
    ASSERT_TRUE(lay(L"a\tb"));
    EXPECT_EQ(line.items()[1].width, 1);
}

TEST_F(LayoutTest, AdjacentSimpleScriptsMergePairwise) {
    // Latin, Greek, Cyrillic: three itemizer items of one level.
    ASSERT_TRUE(lay(L"ab\x3b1\x3b2\x436"));
    ASSERT_EQ(line.items().size(), 2u) << describeItems();
    EXPECT_EQ(line.items()[0].itemizerScript, 0);
    EXPECT_EQ(line.items()[0].charCount, 4);
    EXPECT_NE(line.items()[1].itemizerScript, 0);
}

// The pairwise merge moves items down in one pass; held against erasing each merged item
// (what it replaced) over generated item lists and predicates.
TEST(LayoutMergeTest, OnePassMergesAsErasingEachMergedItem) {
    std::mt19937 random(4949);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        std::vector<SCRIPT_ITEM> items(1 + pick(40));
        int at = 0;
        for (SCRIPT_ITEM& item : items) {
            item = SCRIPT_ITEM{};
            item.iCharPos = at;
            item.a.eScript = static_cast<WORD>(pick(6));
            item.a.s.uBidiLevel = static_cast<WORD>(pick(4) == 0);
            at += 1 + pick(3000);
        }
        const int limit = 1 + pick(8000);
        auto mergeable = [&](const SCRIPT_ITEM& previous, const SCRIPT_ITEM& current, int combined) {
            return combined < limit && previous.a.eScript != 5 && current.a.eScript != 5 &&
                   previous.a.s.uBidiLevel == current.a.s.uBidiLevel;
        };
        std::vector<SCRIPT_ITEM> erased = items;
        if (erased.size() >= 2) {
            size_t i = 1;
            while (i + 1 < erased.size()) {
                SCRIPT_ITEM& previous = erased[i - 1];
                if (!mergeable(previous, erased[i], erased[i + 1].iCharPos - previous.iCharPos)) {
                    ++i;
                    continue;
                }
                previous.a.eScript = SCRIPT_UNDEFINED;
                erased.erase(erased.begin() + static_cast<std::ptrdiff_t>(i));
                ++i;
            }
        }
        corvel::mergeItemPairs(items, mergeable);
        ASSERT_EQ(erased.size(), items.size()) << "round " << round;
        for (size_t k = 0; k < items.size(); ++k) {
            ASSERT_EQ(erased[k].iCharPos, items[k].iCharPos) << "round " << round << ", item " << k;
            ASSERT_EQ(erased[k].a.eScript, items[k].a.eScript) << "round " << round << ", item " << k;
        }
    }
}

TEST_F(LayoutTest, AnItemShapedIntoMoreGlyphsThanItsRoomLaysOutWhole) {
    // Each SARA AM is shaped into two glyphs: more than the room first offered for the
    // item's characters, which grows until they fit.
    const std::wstring thai(50, L'\x0E33');
    ASSERT_TRUE(lay(thai));
    ASSERT_EQ(1u, line.items().size()) << describeItems();
    const int glyphs = line.items()[0].glyphCount;
    const int width = line.items()[0].width;
    EXPECT_GT(glyphs, 3 * static_cast<int>(thai.size()) / 2 + 16);
    ASSERT_TRUE(lay(L"abc" + thai + L"xyz"));
    int chars = 0;
    bool found = false;
    for (const afUnicodeItem& item : line.items()) {
        chars += item.charCount;
        if (item.firstChar == 3) {
            found = true;
            EXPECT_EQ(glyphs, item.glyphCount) << describeItems();
            EXPECT_EQ(width, item.width) << describeItems();
        }
    }
    EXPECT_TRUE(found) << describeItems();
    EXPECT_EQ(static_cast<int>(thai.size()) + 6, chars) << describeItems();
}

TEST_F(LayoutTest, LongItemsAreCutAtCharacterStops) {
    ASSERT_TRUE(lay(std::wstring(40000, L'a')));
    ASSERT_GE(line.items().size(), 2u);
    int covered = 0;
    for (const afUnicodeItem& item : line.items()) {
        EXPECT_LE(item.charCount, 32768);
        EXPECT_EQ(item.firstChar, covered);
        covered += item.charCount;
    }
    EXPECT_EQ(covered, 40000);
    EXPECT_EQ(line.lineWidth(), 40000 * MONO_CELL);
}

struct HitRow {
    int x;
    int offset;
    bool trailing;
    int extra;
};

::testing::AssertionResult hitsAs(corvel::afUnicode& line, const HitRow& row) {
    bool trailing = false;
    int extra = -1;
    int offset = line.getOffsetFromX(row.x, &trailing, &extra);
    if (offset == row.offset && trailing == row.trailing && extra == row.extra)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "x " << row.x << " gave offset " << offset << " trailing " << trailing
                                         << " extra " << extra;
}

TEST_F(LayoutTest, OffsetsAndXMeetInBothDirections) {
    ASSERT_TRUE(lay(L"abc"));
    const std::vector<HitRow> rows = {
        {0, 0, false, 0},  {5, 0, false, 0}, {7, 1, true, 0}, {13, 1, false, 0}, {-5, 0, false, 0},
        {36 + 31, 3, true, 3}, // 2.6 cells beyond the end: three extra columns
        {36 + 30, 3, true, 2}, {36, 3, true, 0},
    };
    for (const HitRow& row : rows)
        EXPECT_TRUE(hitsAs(line, row));
    EXPECT_EQ(line.getXFromOffset(0, false, 0), 0);
    EXPECT_EQ(line.getXFromOffset(2, false, 0), 24);
    EXPECT_EQ(line.getXFromOffset(2, true, 0), 24);
    EXPECT_EQ(line.getXFromOffset(3, false, 2), 36 + 24);
    EXPECT_EQ(line.getXFromOffset(9, false, 0), 36);
}

// A place inside a character (between the halves of a pair, between a letter and its mark) is
// no place of its own: it stands where the character starts, wherever the items end. The
// system's answer for it differed with the item: the middle of a skin tone's pair that a flag
// followed, or of a dash and its acute inside a line, was the character's start; at an item's
// end, as in a window of a long line that ended after it, half way.
TEST_F(LayoutTest, APlaceInsideACharacterStandsAtItsStart) {
    const wchar_t* const texts[] = {L"x\xD83D\xDC4D\xD83C\xDFFB\xD83C\xDDEB\xD83C\xDDF7",
                                    L"x\xD83D\xDC4D\xD83C\xDFFB",
                                    L"\xD83C\xDDEB\xD83C\xDDF7"
                                    L"a",
                                    L"a\xD83D\xDE00"
                                    L"b",
                                    L"\x3000\x2014\x0301\x2014\x0301",
                                    L"\x3000\x2014\x0301"};
    auto inside = [](const std::wstring& units, int offset) {
        const wchar_t c = units[offset];
        return (c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x0300 && c <= 0x036F);
    };
    for (const wchar_t* text : texts) {
        ASSERT_TRUE(lay(text));
        const std::wstring units(text);
        for (int offset = 1; offset < static_cast<int>(units.size()); ++offset) {
            if (!inside(units, offset))
                continue;
            for (bool trailing : {false, true}) {
                int row = -1;
                EXPECT_EQ(line.getXFromOffset(offset, trailing, 0), line.getXFromOffset(offset - 1, trailing, 0))
                    << "offset " << offset << (trailing ? " trailing" : "") << " in "
                    << ::testing::PrintToString(units);
                EXPECT_EQ(line.getRowXFromOffset(offset, trailing, 0, &row),
                          line.getRowXFromOffset(offset - 1, trailing, 0, &row))
                    << "offset " << offset << (trailing ? " trailing" : "") << " in "
                    << ::testing::PrintToString(units);
            }
        }
    }
}

// A lone first half of a surrogate pair reaches nothing after it: the system's itemizer (as
// Wine has it) put a mark after one, however far, in an item apart from its letter, so that a
// click right of a dash's middle landed between the dash and its acute, and a long line laid out
// in windows from a letter after the half had other places than laid out whole.
TEST_F(LayoutTest, ALoneFirstHalfOfAPairReachesNothingAfterIt) {
    const wchar_t* const tails[] = {L"e\x2014\x0301\x2014", L"ee\x00E9\x0301x", L"e\x4E2D\x0301\x6587"};
    for (const wchar_t* tail : tails) {
        std::pair<int, bool> alone;
        for (const wchar_t* head : {L"", L"\xD83D",
                                    L"\xD83D"
                                    L"ab"}) {
            const int from = static_cast<int>(wcslen(head));
            ASSERT_TRUE(lay(std::wstring(head) + tail));
            // The letter before the mark, clicked right of its middle.
            const int x = line.getXFromOffset(from + 3, false, 0) - 2;
            std::pair<int, bool> hit(0, false);
            hit.first = line.getOffsetFromX(x, &hit.second, nullptr) - from;
            if (from == 0)
                alone = hit;
            EXPECT_EQ(hit, alone) << ::testing::PrintToString(std::wstring(head) + tail);
        }
    }
}

// A click lands where a caret may stand: never inside a character. The system splits a cluster
// of several units evenly among them, so a click in the right half of a dash with a keycap
// around it landed between the two, where typing parts the mark from its dash.
TEST_F(LayoutTest, AClickLandsOnlyWhereTheCaretStops) {
    const wchar_t* const texts[] = {L"a\x2014\x20E3"
                                    L"b",
                                    L"1\x20E3\x2014\x20E3",
                                    L"xe\x0301\x0302y",
                                    L"\x3000\x2014\x0301\x2014\x0301",
                                    L"x\xD83D\xDC4D\xD83C\xDFFB\xD83C\xDDEB\xD83C\xDDF7",
                                    L"\x0645\x0631\x062D\x0628\x0627 \x2014\x20E3"};
    for (const wchar_t* text : texts) {
        const std::wstring units(text);
        ASSERT_TRUE(lay(units));
        const int length = static_cast<int>(units.size());
        for (int x = -2; x <= line.lineWidth() + 2; ++x) {
            bool trailing = false;
            const int offset = line.getOffsetFromX(x, &trailing, nullptr);
            const int rowOffset = line.getOffsetFromRowX(0, x, &trailing, nullptr);
            EXPECT_TRUE(offset >= length || line.findCaretStop(offset, true, false) == offset)
                << "x " << x << " lands at " << offset << " in " << ::testing::PrintToString(units);
            EXPECT_EQ(rowOffset, offset) << "x " << x << " in the only row of " << ::testing::PrintToString(units);
        }
    }
}

TEST_F(LayoutTest, AFinalLineBreakIsNotAPlace) {
    ASSERT_TRUE(lay(L"ab\n"));
    line.setLogicalLength(2);
    bool soft = true;
    EXPECT_EQ(line.getRowEnd(0, &soft), 2);
    EXPECT_FALSE(soft);
    EXPECT_EQ(line.getXFromOffset(5, false, 0), 24);
    EXPECT_TRUE(hitsAs(line, {31, 2, true, 1}));
}

TEST_F(LayoutTest, CaretStopsLookFromTheOffsetItself) {
    ASSERT_TRUE(lay(L"foo bar.\xD83D\xDE00x"));
    struct Row {
        int offset;
        bool forward, byWord;
        int stop;
    };
    const std::vector<Row> rows = {
        {1, true, true, 3},  {4, true, true, 4},   {5, true, true, 7},  {6, false, true, 4},
        {2, false, true, 0}, {1, true, false, 1},  {20, true, true, 20}, {11, true, true, 11},
        // Caught: Wine marks the low surrogate as a stop; the caret went inside the pair.
        {9, true, false, 10}, {9, false, false, 8},
    };
    for (const Row& row : rows)
        EXPECT_EQ(line.findCaretStop(row.offset, row.forward, row.byWord), row.stop)
            << row.offset << (row.forward ? " forward" : " backward") << (row.byWord ? " by word" : "");
}

// A control character is a character of its own: the caret stops before and after it. The
// system's breaker (as Wine has it) gave one inside an item no stop before it, so the caret
// jumped from before a flag to after the control, and a long line's window that started at
// the control stopped there.
TEST_F(LayoutTest, AControlCharacterHasCaretStopsOnBothSides) {
    const wchar_t* const texts[] = {L"\xD83C\xDDEB\xD83C\xDDF7\x0001\x3000",
                                    L"ab\x0001"
                                    L"cd",
                                    L"\x4E2D\x0001\x0002\x6587",
                                    L"e\x0301\x001F"
                                    L"y"};
    for (const wchar_t* text : texts) {
        ASSERT_TRUE(lay(text));
        const std::wstring units(text);
        for (int at = 0; at < static_cast<int>(units.size()); ++at) {
            if (units[at] >= 0x20)
                continue;
            EXPECT_EQ(line.findCaretStop(at, true, false), at)
                << "before " << at << " in " << ::testing::PrintToString(units);
            EXPECT_EQ(line.findCaretStop(at + 1, true, false), at + 1)
                << "after " << at << " in " << ::testing::PrintToString(units);
        }
    }
}

TEST_F(LayoutTest, WrappedRowsBreakAfterSpaces) {
    context->setWrap(true, 30 * MONO_CELL);
    const std::wstring text = L"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"; // 44 characters
    ASSERT_TRUE(lay(text));
    ASSERT_EQ(line.rowCount(), 2);
    EXPECT_EQ(line.getRowStart(1), 30);
    EXPECT_EQ(line.rowWidths()[0], 30 * MONO_CELL);
    EXPECT_EQ(line.rowWidths()[1], 14 * MONO_CELL);
    EXPECT_EQ(line.widestRow(), 30 * MONO_CELL);
    bool soft = false;
    EXPECT_EQ(line.getRowEnd(0, &soft), 30);
    EXPECT_TRUE(soft);
    int row = -1;
    EXPECT_EQ(line.getRowXFromOffset(32, false, 0, &row), 2 * MONO_CELL + 2 * MONO_CELL);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(line.getRowFromOffset(30, true), 0);
    EXPECT_EQ(line.getRowFromOffset(30, false), 1);
    bool trailing = false;
    int extra = 0;
    EXPECT_EQ(line.getOffsetFromRowX(1, 4 * MONO_CELL + 1, &trailing, &extra), 32);
    EXPECT_EQ(line.getOffsetFromRowX(0, 40 * MONO_CELL, &trailing, &extra), 30);

    // Spaces that overflow stay on the row they follow.
    ASSERT_TRUE(lay(std::wstring(28, L'a') + L"     bbbb"));
    ASSERT_EQ(line.rowCount(), 2);
    EXPECT_EQ(line.getRowStart(1), 33);
    // A line narrower than the wrap width keeps one row.
    ASSERT_TRUE(lay(L"short line"));
    EXPECT_EQ(line.rowCount(), 1);
}

TEST_F(LayoutTest, AWordWiderThanTheRowBreaksAtACharacter) {
    context->setWrap(true, 30 * MONO_CELL);
    ASSERT_TRUE(lay(std::wstring(50, L'x')));
    ASSERT_EQ(line.rowCount(), 2);
    EXPECT_EQ(line.getRowStart(1), 30);
    ASSERT_TRUE(lay(L"ab " + std::wstring(50, L'x')));
    ASSERT_GE(line.rowCount(), 2);
    EXPECT_EQ(line.getRowStart(1), 3);
}

TEST_F(LayoutTest, OutOfRangeQuestionsGetClampedAnswers) {
    context->setWrap(true, 30 * MONO_CELL);
    ASSERT_TRUE(lay(std::wstring(45, L'x')));
    ASSERT_EQ(line.rowCount(), 2);
    bool soft = false, trailing = false;
    int extra = 0, row = -1;
    EXPECT_EQ(line.getRowStart(-3), 0);
    EXPECT_EQ(line.getRowStart(9), 30);
    EXPECT_EQ(line.getRowEnd(-3, &soft), 30);
    EXPECT_EQ(line.getRowEnd(9, &soft), 45);
    EXPECT_EQ(line.getRowFromOffset(-10, false), 0);
    EXPECT_EQ(line.getRowFromOffset(500, false), 1);
    EXPECT_EQ(line.getXFromOffset(-5, false, 0), 0);
    EXPECT_EQ(line.getRowXFromOffset(500, false, 0, &row), 2 * MONO_CELL + 15 * MONO_CELL);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(line.getOffsetFromRowX(9, 5 * MONO_CELL, &trailing, &extra), 33);
    EXPECT_EQ(line.getOffsetFromRowX(-2, MONO_CELL + 1, &trailing, &extra), 1);
    EXPECT_EQ(line.findCaretStop(-3, false, false), -1);
    EXPECT_EQ(line.findCaretStop(-3, true, false), 0);
}

// A line of words in two faces by turns: every word an item of its own.
struct WordsLine {
    std::wstring text;
    std::vector<corvel::afUnicodeStyleCell> cells;
};

// With emoji, now and then a word is a few emoji, each a cluster of two units drawn from a
// fallback face, some an odd number of pixels wide; with marks, a Thai word whose vowel mark
// is doubled, shaped with a dotted circle under the second.
WordsLine wordsInTurn(std::mt19937& random, int words, bool emoji = false, bool marks = false) {
    const wchar_t* const EMOJI[] = {L"\xD83D\xDE00", L"\xD83C\xDF89", L"\xD83D\xDC4D",
                                    L"\xD83E\xDD14", L"\xD83D\xDD25", L"\xD83D\xDE02"};
    WordsLine line;
    for (int w = 0; w < words; ++w) {
        const size_t length = 1 + random() % 12;
        const uint16_t style = static_cast<uint16_t>(w % 2);
        const bool emojiWord = emoji && random() % 3 == 0;
        const bool markedWord = marks && random() % 3 == 0;
        for (size_t i = 0; i < (emojiWord ? 1 + length % 4 : length); ++i) {
            if (markedWord)
                line.text += i % 2 ? L"\x0E2A" : L"\x0E14\x0E35\x0E35";
            else if (emojiWord)
                line.text += EMOJI[random() % (sizeof(EMOJI) / sizeof(EMOJI[0]))];
            else
                line.text += static_cast<wchar_t>(L'a' + random() % 26);
            line.cells.resize(line.text.size(), {style, 0, 0});
        }
        // Now and then two words run together: the row must end inside an item.
        if (random() % 4 != 0) {
            line.text += L' ';
            line.cells.push_back({style, 0, 0});
        }
    }
    return line;
}

// The items of a wrapped line cover it in order, each as wide as its characters, their
// glyphs in turn, and each row as wide as its items.
::testing::AssertionResult itemsAddUp(corvel::afUnicode& line) {
    const std::vector<afUnicodeItem>& items = line.items();
    int next = 0;
    int glyph = items.empty() ? 0 : items[0].firstGlyph;
    for (size_t k = 0; k < items.size(); ++k) {
        const afUnicodeItem& item = items[k];
        if (item.firstChar != next || item.charCount <= 0 || item.firstGlyph != glyph)
            return ::testing::AssertionFailure() << "item " << k << " starts at " << item.firstChar << " glyph "
                                                 << item.firstGlyph << ", expected " << next << " glyph " << glyph;
        const int* widths = line.getLogicalWidths(k);
        int width = 0;
        for (int i = 0; i < item.charCount; ++i)
            width += widths[i];
        if (width != item.width)
            return ::testing::AssertionFailure() << "item " << k << " is " << item.width << " wide, its characters "
                                                 << width;
        // Drawn a cluster at a time, as the renderer draws it, the item takes all its glyphs.
        const WORD* clusters = line.clusters() + item.firstChar;
        int drawn = 0;
        for (int c = 0; c < item.charCount;) {
            int end = c + 1;
            while (end < item.charCount && clusters[end] == clusters[c])
                ++end;
            int first = 0, last = 0;
            line.clusterGlyphRange(item, c, end, &first, &last);
            for (int g = first; g <= last; ++g)
                drawn += line.advances()[item.firstGlyph + g];
            c = end;
        }
        if (drawn != item.width)
            return ::testing::AssertionFailure()
                   << "item " << k << " is " << item.width << " wide, its clusters draw " << drawn;
        next = item.endChar();
        glyph = item.firstGlyph + item.glyphCount;
    }
    if (next != static_cast<int>(line.text().size()))
        return ::testing::AssertionFailure() << "the items end at " << next;
    for (int row = 0; row < line.rowCount(); ++row) {
        bool soft = false;
        const int start = line.getRowStart(row);
        const int end = line.getRowEnd(row, &soft);
        int width = 0;
        for (const afUnicodeItem& item : items) {
            if (item.firstChar >= start && item.endChar() <= end)
                width += item.width;
            else if (item.firstChar < end && item.endChar() > start)
                return ::testing::AssertionFailure() << "an item at " << item.firstChar << " crosses row " << row;
        }
        if (width != line.rowWidths()[row])
            return ::testing::AssertionFailure() << "row " << row << " is " << line.rowWidths()[row]
                                                 << " wide, its items " << width;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(LayoutTest, RowsOfALineOfManyItemsAreCutAsGiven) {
    // The later rounds with emoji: Wine's logical widths gave each unit of one 21 pixels wide
    // 10, and an item of them was wider than its characters; the last with a doubled mark,
    // whose dotted circle they left out.
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1}; // bold
    std::mt19937 random(3301);
    for (int round = 0; round < 100; ++round) {
        const WordsLine words =
            wordsInTurn(random, 20 + static_cast<int>(random() % 300), round >= 40 && round < 80, round >= 80);
        context->setWrap(true, static_cast<int>(30 + random() % 50) * MONO_CELL);
        line.reset();
        line.setText(words.text);
        line.cells() = words.cells;
        line.setLogicalLength(static_cast<int>(words.text.size()));
        ASSERT_TRUE(line.process(*context));
        ASSERT_TRUE(itemsAddUp(line)) << "round " << round << " wrapped";
        // The same rows given: the window of a long line is cut where the whole line wraps.
        corvel::afUnicode given;
        given.setText(words.text);
        given.cells() = words.cells;
        given.setLogicalLength(static_cast<int>(words.text.size()));
        for (int row = 1; row < line.rowCount(); ++row)
            given.givenRowStarts().push_back(line.getRowStart(row));
        ASSERT_TRUE(given.process(*context));
        ASSERT_TRUE(itemsAddUp(given)) << "round " << round << " given";
        ASSERT_EQ(given.rowCount(), line.rowCount()) << "round " << round;
        EXPECT_EQ(given.rowWidths(), line.rowWidths()) << "round " << round;
        for (int row = 0; row < line.rowCount(); ++row)
            EXPECT_EQ(given.getRowStart(row), line.getRowStart(row)) << "round " << round << " row " << row;
    }
}

// Each row's end used to look at the widths of every item before it: a line of many
// items (a long line of words in two scripts, each run in its own face) took 25 s to wrap.
TEST_F(LayoutTest, WrappingReadsTheWidthsOnlyOfItemsWhereRowsEnd) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    std::mt19937 random(77);
    const WordsLine words = wordsInTurn(random, 4000);
    context->setWrap(true, 80 * MONO_CELL);
    line.setText(words.text);
    line.cells() = words.cells;
    line.setLogicalLength(static_cast<int>(words.text.size()));
    ASSERT_TRUE(line.process(*context));
    ASSERT_GT(line.rowCount(), 200);
    size_t measured = 0;
    for (const afUnicodeItem& item : line.items())
        measured += (item.flags & afUnicodeItem::LOGICAL_WIDTHS) != 0;
    EXPECT_LT(measured, line.items().size() / 2) << measured << " of " << line.items().size() << " items in "
                                                 << line.rowCount() << " rows";
}

// Runs in a child: with no room on continuation rows the wrap loop used to split at the
// row start for ever.
TEST_F(LayoutTest, DISABLED_DeepIndentChild) {
    context->setWrap(true, 30 * MONO_CELL);
    ASSERT_TRUE(lay(std::wstring(80, L'x')));
    line.setIndent(40);
    ASSERT_TRUE(line.process(*context));
    EXPECT_EQ(line.getRowStart(1), 30);
    EXPECT_EQ(line.rowCount(), 1 + 50);
}

TEST_F(LayoutTest, ContinuationRowsWithoutRoomStillAdvance) {
    EXPECT_EQ(uitest::runTestInChild("LayoutTest.DISABLED_DeepIndentChild", 30000), 0);
}

TEST_F(LayoutTest, RightToLeftRunsAreOrderedVisually) {
    // a b space, three Hebrew letters, space c d
    ASSERT_TRUE(lay(L"ab \x5d0\x5d1\x5d2 cd"));
    bool sawRightToLeft = false;
    for (const afUnicodeItem& item : line.items())
        sawRightToLeft |= item.rightToLeft();
    ASSERT_TRUE(sawRightToLeft) << describeItems();
    // Logical order runs right to left inside the Hebrew run.
    int first = line.getXFromOffset(3, false, 0);
    int third = line.getXFromOffset(5, false, 0);
    EXPECT_GT(first, third);
    EXPECT_EQ(first, 6 * MONO_CELL);
    EXPECT_EQ(line.getXFromOffset(7, false, 0), 7 * MONO_CELL);
}

TEST_F(LayoutTest, BlanksEndingARowOfRightToLeftTextStandAtTheRowsEnd) {
    // Hebrew words wrapped: the blanks a row ends with take the paragraph's level and stand
    // after the row's right-to-left words, where a layout of the row alone puts them; the
    // whole line gave them the words' level and drew them at the row's left. One or two
    // blanks between the words, the second of two underlined (an item of its own), at widths
    // that end rows after each.
    const std::wstring word = L"\x5d0\x5d1\x5d2\x5d3";
    std::wstring text;
    std::vector<corvel::afUnicodeStyleCell> cells;
    for (int i = 0; i < 24; ++i) {
        text += word + L" ";
        cells.resize(text.size());
        if (i % 5 == 3) {
            text += L" ";
            cells.resize(text.size());
            cells.back().styleId = 1;
        }
    }
    text += word;
    cells.resize(text.size());
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 4};
    auto layOut = [&](corvel::afUnicode& layout, int from, int to) {
        layout.reset();
        layout.setText(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
        layout.cells().assign(cells.begin() + from, cells.begin() + to);
        layout.setLogicalLength(to - from);
        return layout.process(*context);
    };
    int twoBlanks = 0; // rows that end with two
    for (int columns = 30; columns < 36; ++columns) {
        SCOPED_TRACE(columns);
        context->setWrap(true, columns * MONO_CELL);
        ASSERT_TRUE(layOut(line, 0, static_cast<int>(text.size())));
        ASSERT_GE(line.rowCount(), 3) << describeItems();
        for (int row = 0; row + 1 < line.rowCount(); ++row) {
            SCOPED_TRACE(row);
            const int start = line.getRowStart(row);
            const int end = line.getRowStart(row + 1);
            int blanks = end;
            while (text[static_cast<size_t>(blanks - 1)] == L' ')
                --blanks;
            ASSERT_LT(blanks, end);
            twoBlanks += end - blanks > 1 ? 1 : 0;
            // Rows after the first are indented; a right-to-left letter's place is its right edge.
            const int indent = context->getRowIndent(line, row);
            int at = -1;
            EXPECT_EQ(line.getRowXFromOffset(start, false, 0, &at), indent + (blanks - start) * MONO_CELL);
            for (int blank = blanks; blank < end; ++blank)
                EXPECT_EQ(line.getRowXFromOffset(blank, false, 0, &at), indent + (blank - start) * MONO_CELL) << blank;
            // The same row laid out alone places every unit alike.
            corvel::afUnicode alone;
            ASSERT_TRUE(layOut(alone, start, end));
            for (int unit = start; unit < end; ++unit)
                EXPECT_EQ(line.getRowXFromOffset(unit, false, 0, &at),
                          indent + alone.getXFromOffset(unit - start, false, 0))
                    << unit;
        }
    }
    EXPECT_GT(twoBlanks, 0);
}

// Arabic words are shaped as the face's own tables shape them every time: Wine left some of
// the face's substitutions out once the face's cache was made unless it was given the DC, and
// a letter standing alone took the face's form for it the first time and its plain form after.
TEST_F(LayoutTest, ArabicIsShapedByTheFacesTablesEveryTime) {
    const std::wstring word = L"\x0633\x0644\x0627\x0645 \x0628\x064A\x062A";
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(lay(word));

        const afUnicodeItem* arabic = nullptr;
        for (const afUnicodeItem& item : line.items())
            arabic = !arabic && item.rightToLeft() && item.charCount == 4 ? &item : arabic;
        if (!arabic && round == 0)
            GTEST_SKIP() << "no installed face lays the Arabic word out: " << describeItems();
        ASSERT_NE(nullptr, arabic) << describeItems();
        // The face's own shaping through a DC, from a cache of its own.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, arabic->font->handle());
        SCRIPT_CACHE cache = nullptr;
        SCRIPT_ANALYSIS analysis = arabic->analysis;
        std::vector<WORD> glyphs(16), clusters(4);
        std::vector<SCRIPT_VISATTR> attributes(16);
        int count = 0;
        const HRESULT shaped = ScriptShape(dc, &cache, word.c_str(), 4, 16, &analysis, glyphs.data(),
                                           clusters.data(), attributes.data(), &count);
        std::vector<WORD> nominal(4);
        GetGlyphIndicesW(dc, word.c_str(), 4, nominal.data(), 0);
        ScriptFreeCache(&cache);
        SelectObject(dc, previous);
        DeleteDC(dc);
        ASSERT_EQ(S_OK, shaped);
        glyphs.resize(count);
        if (round == 0 && glyphs == nominal)
            GTEST_SKIP() << "no installed face joins Arabic letters";
        const std::vector<WORD> laidOut(line.glyphs() + arabic->firstGlyph,
                                        line.glyphs() + arabic->firstGlyph + arabic->glyphCount);
        EXPECT_EQ(glyphs, laidOut) << "round " << round;
    }
}

} // namespace

namespace {

TEST(LayoutKerningTest, ALineEndsWhereItsLastCharacterDoes) {
    // A proportional face that moves letters by the kerning of their pairs ("Ta", "AV", "LT").
    corvel::afUnicodeFontManager fonts;
    const wchar_t* name = uitest::proportionalFace(fonts);
    ASSERT_NE(nullptr, name) << "no proportional face is installed";
    corvel::afUnicodeContext context(&fonts);
    context.setFontFamily(fonts.getFontGroup({name}, 10), 0, 0);
    for (const wchar_t* text : {L"Ta", L"AVATAR LT To Wa", L"Ta\tLT x"}) {
        corvel::afUnicode line;
        line.setText(text);
        line.cells().resize(line.text().size());
        const int length = static_cast<int>(line.text().size());
        line.setLogicalLength(length);
        ASSERT_TRUE(line.process(context));
        EXPECT_EQ(line.getXFromOffset(length, false, 0), line.lineWidth()) << "in " << ::testing::PrintToString(std::wstring(text));
        for (const afUnicodeItem& item : line.items()) {
            EXPECT_EQ(line.getXFromOffset(item.firstChar + item.charCount, false, 0) -
                          line.getXFromOffset(item.firstChar, false, 0),
                      item.width)
                << "the item at " << item.firstChar << " in " << ::testing::PrintToString(std::wstring(text));
        }
    }
}

TEST(LayoutFallbackTest, ScriptsTheFacesLackStillLayOutWhole) {
    uitest::MadeFontSpec spec;
    spec.family = L"CorvelLatinOnly";
    spec.unicodeBmp = {{0x20, 0x7E}};
    uitest::InstalledFont face(spec);
    ASSERT_TRUE(face.ok());
    corvel::afUnicodeFontManager fonts;
    corvel::afUnicodeContext context(&fonts);
    context.setFontFamily(fonts.getFontGroup({L"CorvelLatinOnly"}, uitest::MONO_POINTS), 0, 0);
    corvel::afUnicode line;
    line.setText(L"ab \x5d0\x5d1\xD83D\xDE00");
    line.cells().resize(line.text().size());
    line.setLogicalLength(static_cast<int>(line.text().size()));
    ASSERT_TRUE(line.process(context));
    int covered = 0;
    for (const afUnicodeItem& item : line.items())
        covered += item.charCount;
    EXPECT_EQ(covered, static_cast<int>(line.text().size()));
    EXPECT_GT(line.lineWidth(), 0);
}

} // namespace

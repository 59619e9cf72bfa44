// A long line is laid out a window at a time, its x positions taken from measured chunks:
// a fast path checked against the plain whole-line layout over generated lines.
#include "corvel/editor/EditorPositionMap.h"
#include "corvel/editor/LongLineIndex.h"
#include "support/EditorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

using corvel::EditorPositionMap;
using corvel::LineCache;
using corvel::TextPosition;

namespace {

// Pieces a generated line is made of: letters, blanks, tabs, punctuation, digits, a
// precomposed accented letter; then the pieces whose width the whole-line layout makes depend on how its items merged
// far away (surrogate pairs, a wide character, combining marks).
const wchar_t* const PIECES[] = {L"a",
                                 L"bc",
                                 L"Word",
                                 L" ",
                                 L"  ",
                                 L"x",
                                 L"{",
                                 L"\":",
                                 L",",
                                 L"x",
                                 L"42",
                                 L"\x00E9",
                                 L"\t",
                                 L"\tx",
                                 L"\xD83D\xDE00",
                                 L"\x4E2D",
                                 L"\xD801\xDC00",
                                 L"e\x0301",
                                 L"a\x0308\x0323"};
const size_t PLAIN_PIECES = 14;

std::wstring makeLine(std::mt19937& random, size_t units, bool marks = true) {
    std::wstring line;
    std::uniform_int_distribution<size_t> pick(0, marks ? sizeof(PIECES) / sizeof(PIECES[0]) - 1 : PLAIN_PIECES - 1);
    while (line.size() < units)
        line += PIECES[pick(random)];
    return line;
}

// A line wrapped a few rows at a time: widths that are sums of its characters' (ASCII, no
// blank after a tab).
std::wstring summedLine(std::mt19937& random, size_t units) {
    std::wstring line = makeLine(random, units, false);
    for (wchar_t& c : line) {
        if (c > 0x7E)
            c = L'e';
    }
    for (size_t at = line.find(L"\t "); at != std::wstring::npos; at = line.find(L"\t "))
        line[at + 1] = L'x';
    return line;
}

// Minified JSON objects, at least `units` long, each followed by `after`.
std::wstring jsonObjects(size_t units, const wchar_t* after = L",") {
    std::wstring json;
    for (int n = 0; json.size() < units; ++n)
        json += L"{\"id\":" + std::to_wstring(n) + L",\"name\":\"item " + std::to_wstring(n) + L"\"}" + after;
    return json;
}

// English words, at least `units` long.
std::wstring words(size_t units) {
    static const wchar_t* const WORDS[] = {L"see ", L"more ", L"of ", L"the ", L"words ", L"here ", L"and ", L"there "};
    std::wstring text;
    for (size_t i = 0; text.size() < units; ++i)
        text += WORDS[i % (sizeof(WORDS) / sizeof(WORDS[0]))];
    return text;
}

class LongLineLayoutTest : public edtest::CacheFixture {
protected:
    void SetUp() override {
        edtest::CacheFixture::SetUp();
        windowed.reset(new LineCache(*context));
        windowed->setLongLineLimits(40, 16);
        plainMap.reset(new EditorPositionMap(*cache));
        windowMap.reset(new EditorPositionMap(*windowed));
    }
    void bindBoth(const std::wstring& line, int wrapColumns = 0) {
        bind({line, L"short"}, wrapColumns);
        windowed->setSource(&text);
    }
    // The one line changed: the windowed cache is told of the edit, as the editor does.
    void insert(int32_t column, const std::wstring& units) {
        text.lines[0].insert(column, units);
        windowed->textInserted(0, column, static_cast<int32_t>(units.size()));
        relaid();
    }
    void remove(int32_t column, int32_t count) {
        text.lines[0].erase(column, count);
        windowed->textRemoved(0, column, count);
        relaid();
    }
    void relaid() {
        cache->invalidateRange(0, 0);
        windowed->invalidateRange(0, 0);
    }
    // The line's row starts in a cache of its own, wrapped to the end as the caret there needs.
    std::vector<int32_t> freshRows() {
        LineCache fresh(*context);
        fresh.setLongLineLimits(40, 16);
        fresh.setSource(&text);
        fresh.getLineEntry(0);
        fresh.longLineRowAt(0, fresh.getLineLength(0));
        std::vector<int32_t> starts;
        const corvel::LongLineIndex* index = fresh.longLine(0);
        for (int32_t row = 0; index && row < index->rowCount(); ++row)
            starts.push_back(index->rowStart(row));
        return starts;
    }

    // Whether a window holds the line's own units where it stands, in their styles.
    bool holdsTheLine(corvel::afUnicode& window) {
        const int32_t start = window.windowStart();
        const int32_t length = window.logicalLength();
        for (int32_t i = 0; i < length; ++i) {
            // A layout draws its tabs as blanks.
            const wchar_t unit = text.lines[0][start + i];
            if (window.text()[i] != (unit == L'\t' ? L' ' : unit))
                return false;
        }
        corvel::afUnicode styled;
        text.readRange(0, start, length, styled);
        for (int32_t i = 0; i < length; ++i) {
            if (window.cells()[i].styleId != styled.cells()[i].styleId)
                return false;
        }
        return true;
    }

    // Every column's x (whole line and row), x to position over the line and beyond its
    // end, and the caret moves from every column agree with the whole-line layout.
    // exactX: x positions and hit tests agree. The whole-line layout shapes a surrogate
    // pair, a wide character or a combining mark or not depending on how items far away on
    // the line merged, so with those only the caret moves are compared.
    ::testing::AssertionResult agrees(bool exactX = true) {
        const std::wstring& line = text.lines[0];
        const int32_t length = static_cast<int32_t>(line.size());
        if (!windowed->getLine(0) || !windowed->longLine(0))
            return ::testing::AssertionFailure() << "the line of " << length << " units is not laid out in windows";
        if (!countsHold())
            return ::testing::AssertionFailure() << "the chunks counted are not those walked";
        for (int32_t column = 0; column <= length; ++column) {
            corvel::afUnicode* window = windowed->getLineAt(0, column);
            if (!window || window->windowStart() > column || window->windowStart() + window->logicalLength() < column ||
                !holdsTheLine(*window))
                return ::testing::AssertionFailure() << "the window for column " << column << " does not hold the line";
        }
        for (int32_t column = 0; column <= length + 2; ++column) {
            const TextPosition at(0, column);
            const int32_t whole = plainMap->getXAtPosition(at, true, nullptr);
            const int32_t windowedX = windowMap->getXAtPosition(at, true, nullptr);
            if (exactX && whole != windowedX)
                return ::testing::AssertionFailure() << "x of column " << column << ": " << windowedX
                                                     << " in a window, " << whole << " laid out whole";
            int32_t row = -1;
            if (windowMap->getXAtPosition(at, false, &row) != whole || row != 0)
                return ::testing::AssertionFailure() << "row x of column " << column;
        }
        const int32_t width = plainMap->getXAtPosition(TextPosition(0, length), true, nullptr);
        for (int32_t x = 0; exactX && x <= width + 3 * uitest::MONO_CELL; x += 5) {
            TextPosition whole, windowedAt;
            plainMap->getPositionAtX(x, 0, 0, whole, true, false);
            windowMap->getPositionAtX(x, 0, 0, windowedAt, true, false);
            // Inside a character that a window's items split differently (a surrogate pair or
            // a wide glyph beside neutral characters) the hit may fall on the character's
            // other side: it stays on the same character.
            const int32_t next = plainMap->computeMove(whole, EditorPositionMap::CHAR_RIGHT, true, 0, 2).target.offset;
            const int32_t before = plainMap->computeMove(whole, EditorPositionMap::CHAR_LEFT, true, 0, 2).target.offset;
            if (windowedAt.offset != whole.offset && windowedAt.offset != next && windowedAt.offset != before)
                return ::testing::AssertionFailure()
                       << "x " << x << " hit column " << windowedAt.offset << "/" << int(windowedAt.virtualFlag)
                       << " in a window, " << whole.offset << "/" << int(whole.virtualFlag) << " laid out whole";
        }
        // Word stops come from the layout's items, which a window may cut differently from
        // the whole line where neutral characters (digits, punctuation) meet: word moves
        // are left out, as is the trailing flag of a hit, which follows the items too.
        for (int code : {EditorPositionMap::CHAR_RIGHT, EditorPositionMap::CHAR_LEFT, EditorPositionMap::SMART_END,
                         EditorPositionMap::SMART_HOME}) {
            for (int32_t column = 0; column <= length; ++column) {
                const TextPosition from(0, column);
                const TextPosition whole = plainMap->computeMove(from, code, false, 0, 2).target;
                const TextPosition windowedTo = windowMap->computeMove(from, code, false, 0, 2).target;
                if (!(whole.line == windowedTo.line && whole.offset == windowedTo.offset))
                    return ::testing::AssertionFailure()
                           << "move " << code << " from column " << column << " went to (" << windowedTo.line << ", "
                           << windowedTo.offset << ") in windows, (" << whole.line << ", " << whole.offset
                           << ") laid out whole";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The chunks with a tab and those not summed, as wrapping counts them, are those a walk
    // over every chunk finds.
    bool countsHold() {
        const corvel::LongLineIndex* index = windowed->longLine(0);
        return !index || index->chunkCountsHold();
    }

    // Wrapped: the same rows, each column's row and x in it (before and after a row's
    // end), the column under every x of every row, and the moves by character, row and
    // Smart Home and End; the line is laid out a few rows at a time.
    // `mayBeWhole`: the line may be laid out whole, and must agree all the same.
    ::testing::AssertionResult agreesWrapped(bool mayBeWhole = false) {
        const std::wstring& line = text.lines[0];
        const int32_t length = static_cast<int32_t>(line.size());
        // An edit may leave a blank after a tab: that line is laid out whole.
        if (!windowed->getLine(0) ||
            (!mayBeWhole && !windowed->longLine(0) && line.find(L"\t ") == std::wstring::npos))
            return ::testing::AssertionFailure() << "the line of " << length << " units is laid out whole";
        const int32_t rows = cache->getSubLineCount(0, false);
        if (rows < 3)
            return ::testing::AssertionFailure() << rows << " rows laid out whole";
        if (!countsHold())
            return ::testing::AssertionFailure() << "the chunks counted are not those walked";
        for (int32_t column = 0; column <= length; ++column) {
            for (uint8_t flag : {0, 1}) {
                const TextPosition at(0, column, flag);
                int32_t wholeRow = -1, windowRow = -1;
                const int32_t whole = plainMap->getXAtPosition(at, false, &wholeRow);
                const int32_t windowedX = windowMap->getXAtPosition(at, false, &windowRow);
                if (whole != windowedX || wholeRow != windowRow)
                    return ::testing::AssertionFailure()
                           << "column " << column << "/" << int(flag) << ": row " << windowRow << " x " << windowedX
                           << " in windows, row " << wholeRow << " x " << whole << " laid out whole";
            }
        }
        // The row count is a guess until the rows are wrapped as far as the end, which the
        // last column's row needed.
        if (windowed->rowsPending() || windowed->getSubLineCount(0, false) != rows)
            return ::testing::AssertionFailure()
                   << windowed->getSubLineCount(0, false) << " rows in windows"
                   << (windowed->rowsPending() ? " (some provisional)" : "") << ", " << rows << " laid out whole";
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t x = 0; x <= context->wrapWidth() + 2 * uitest::MONO_CELL; x += 5) {
                TextPosition whole, windowedAt;
                plainMap->getPositionAtX(x, 0, row, whole, true, false);
                windowMap->getPositionAtX(x, 0, row, windowedAt, true, false);
                if (whole.offset != windowedAt.offset || whole.virtualFlag != windowedAt.virtualFlag)
                    return ::testing::AssertionFailure()
                           << "x " << x << " in row " << row << " hit column " << windowedAt.offset << " in windows, "
                           << whole.offset << " laid out whole";
            }
        }
        for (int code : {EditorPositionMap::CHAR_RIGHT, EditorPositionMap::CHAR_LEFT, EditorPositionMap::ROW_DOWN,
                         EditorPositionMap::ROW_UP, EditorPositionMap::SMART_END, EditorPositionMap::SMART_HOME}) {
            for (int32_t column = 0; column <= length; ++column) {
                const TextPosition from(0, column);
                const TextPosition whole = plainMap->computeMove(from, code, false, 40, 2).target;
                const TextPosition windowedTo = windowMap->computeMove(from, code, false, 40, 2).target;
                if (!(whole.line == windowedTo.line && whole.offset == windowedTo.offset &&
                      whole.virtualFlag == windowedTo.virtualFlag))
                    return ::testing::AssertionFailure()
                           << "move " << code << " from column " << column << " went to " << windowedTo.offset
                           << " in windows, " << whole.offset << " laid out whole";
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<LineCache> windowed;
    std::unique_ptr<EditorPositionMap> plainMap;
    std::unique_ptr<EditorPositionMap> windowMap;
};

TEST_F(LongLineLayoutTest, WindowsAgreeWithTheWholeLine) {
    std::mt19937 random(47);
    for (int round = 0; round < 12; ++round) {
        bindBoth(makeLine(random, 120 + 37 * round, false));
        ASSERT_TRUE(agrees()) << "round " << round;
    }
    for (int round = 0; round < 6; ++round) {
        bindBoth(makeLine(random, 120 + 37 * round, true));
        ASSERT_TRUE(agrees(false)) << "round " << round << " with surrogates, wide characters and marks";
    }
}

TEST_F(LongLineLayoutTest, ChunksOfTextWithoutAsciiKeepCharactersWhole) {
    // Where no ASCII character stands near a chunk's nominal end, a chunk was cut anywhere but
    // inside a surrogate pair: between an emoji and its skin tone, which laid out alone is a
    // swatch as wide as an emoji, and every x after it was off; and where no two characters
    // whose widths are their own stand there either, before an emoji's presentation selector,
    // between a flag's two letters or before an acute, where a window that ended there had the
    // caret stop inside the character. Lines of such pieces, not wrapped and wrapped.
    const struct {
        std::vector<std::wstring> pieces;
        unsigned seed;
    } cases[] = {
        {{L"\x4E2D", L"\xD83D\xDC4D\xD83C\xDFFB", L"\x6587", L"\x3002"}, 83},
        {{L"\xD83D\xDE00\xFE0F", L"\xD83C\xDDEB\xD83C\xDDF7", L"\xD83D\xDC4D\xD83C\xDFFB", L"\x3000", L"\x2014\x0301"},
         89},
    };
    for (const auto& c : cases) {
        std::mt19937 random(c.seed);
        for (int round = 0; round < 8; ++round) {
            std::wstring line;
            while (line.size() < 300)
                line += c.pieces[random() % c.pieces.size()];
            bindBoth(line, round % 2 ? 9 : 0);
            ASSERT_TRUE(round % 2 ? agreesWrapped() : agrees()) << "case " << &c - cases << ", round " << round;
        }
    }
}

TEST_F(LongLineLayoutTest, NoChunkStartsAfterAJoiner) {
    // A joiner joins an emoji to what follows it into one cluster, whose x inside the emoji
    // the whole line's layout has halfway; a window cut after the joiner had the emoji's x at
    // its start. The line is cut so, or an edit leaves a joiner before a chunk's start
    // (chunks of 16 units over ASCII start every 16 units).
    const std::wstring man = L"\xD83D\xDC68\x200D";
    const std::wstring laptop = L"\xD83D\xDCBB";
    const std::wstring as(100, L'a');
    const struct {
        std::wstring line;
        int32_t column; // where the edit is made
        std::wstring inserted;
        int32_t removed;
    } cases[] = {
        {as.substr(0, 29) + man + as, 0, L"", 0},                   // cut so
        {as, 32, man, 0},                                           // text put before a chunk's start
        {as.substr(0, 27) + man + laptop + as, 30, L"", 2},         // a removal up to a chunk's start
        {as.substr(0, 27) + man + laptop + L"bc" + as, 30, L"", 4}, // one reaching into the next chunk
    };
    for (const auto& c : cases) {
        for (int wrap : {0, 9}) {
            bindBoth(c.line, wrap);
            windowed->getLine(0);
            if (!c.inserted.empty())
                insert(c.column, c.inserted);
            if (c.removed > 0)
                remove(c.column, c.removed);
            ASSERT_TRUE(wrap ? agreesWrapped() : agrees()) << "case " << &c - cases << ", wrapped at " << wrap;
        }
    }
}

// A proportional face's layout may move a glyph by the kerning of its pair ("Ta", "AV" and
// "LT" are narrower than their letters in some faces) inside an item of the whole line, from
// which a window cut inside that item would start afresh; it may join letters into one
// glyph ("fi"). Its long lines, wrapped or not, are where the whole line has them.
TEST_F(LongLineLayoutTest, AProportionalFaceAgreesWithTheWholeLine) {
    const wchar_t* name = uitest::proportionalFace(uitest::monoFontManager());
    ASSERT_NE(nullptr, name) << "no proportional face is installed";
    corvel::afUnicodeContext face(&uitest::monoFontManager());
    face.setFontFamily(uitest::monoFontManager().getFontGroup({name}, 10), 0, 0);
    face.setStyleProvider(&styles);
    ASSERT_EQ(0, corvel::CharWidths().uniformWidth(0, face)) << "the face is monospaced";
    LineCache whole(face), windows(face);
    windows.setLongLineLimits(40, 16);
    EditorPositionMap wholeMap(whole), windowsMap(windows);
    const std::wstring pairs = L"AV To Ta LT Yo P. fi Wa \x00C1V \x0422\x043E \x00A0Te\tAV";
    const struct {
        std::wstring line;
        int wrap; // pixels; 0: not wrapped
    } cases[] = {{L"T" + std::wstring(60, L'a'), 0},
                 {pairs + pairs + pairs + pairs, 0},
                 {L"x,\x00E9_f\tx\x2014\x0151\x0142\x01FF\x00A0il  \":m-T" + std::wstring(40, L'a'), 0},
                 {pairs + pairs + pairs + pairs + pairs + pairs, 120}};
    for (const auto& c : cases) {
        const std::string where = "case " + std::to_string(&c - cases);
        text.lines = {c.line, L"short"};
        face.setWrap(c.wrap > 0, c.wrap);
        whole.setSource(&text);
        windows.setSource(&text);
        const int32_t length = static_cast<int32_t>(c.line.size());
        int32_t widest = 0;
        for (int32_t column = 0; column <= length; ++column) {
            for (bool unwrapped : {true, false}) {
                int32_t wholeRow = -1, windowRow = -1;
                const TextPosition at(0, column);
                const int32_t x = wholeMap.getXAtPosition(at, unwrapped, &wholeRow);
                ASSERT_EQ(x, windowsMap.getXAtPosition(at, unwrapped, &windowRow))
                    << where << ": x of column " << column << (unwrapped ? "" : " in its row");
                ASSERT_EQ(wholeRow, windowRow) << where << ": the row of column " << column;
                widest = std::max(widest, x);
            }
        }
        const int32_t rows = whole.getSubLineCount(0, false);
        ASSERT_EQ(rows, windows.getSubLineCount(0, false)) << where;
        for (int32_t row = 0; row < rows; ++row) {
            for (int32_t x = 0; x <= widest + 10; ++x) {
                TextPosition inWhole, inWindows;
                wholeMap.getPositionAtX(x, 0, row, inWhole, true, false);
                windowsMap.getPositionAtX(x, 0, row, inWindows, true, false);
                ASSERT_EQ(inWhole.offset, inWindows.offset)
                    << where << ": the column under x " << x << " in row " << row;
            }
        }
    }
}

TEST_F(LongLineLayoutTest, StyledWindowsAgreeWithTheWholeLine) {
    // Styles in faces of their own (bold, italic, underline, and the flags a fresh theme
    // record carries) are measured in their own face, wrapped or not; so are styles whose
    // numbers lie 64 apart, in other faces (a scan keeps the faces it met by number).
    const struct {
        uint16_t id;
        uint32_t flags;
    } faces[] = {{0, 0}, {1, 1}, {2, 2}, {3, 8}, {4, 3}, {5, 4}, {64, 1}, {65, 0}, {129, 4}, {131, 1}, {194, 3}};
    for (const auto& face : faces)
        styles.styles[face.id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, face.flags};
    std::mt19937 random(470);
    for (int round = 0; round < 8; ++round) {
        const bool wrapped = round % 2 == 1;
        const std::wstring line =
            wrapped ? summedLine(random, 300 + 41 * round) : makeLine(random, 150 + 41 * round, false);
        text.runs.clear();
        std::uniform_int_distribution<int32_t> step(1, 30);
        std::uniform_int_distribution<size_t> style(0, std::size(faces) - 1);
        for (int32_t column = 0; column < static_cast<int32_t>(line.size()); column += step(random))
            text.runs.emplace_back(column, faces[style(random)].id);
        bindBoth(line, wrapped ? 23 + round : 0);
        ASSERT_TRUE(wrapped ? agreesWrapped() : agrees()) << "round " << round;
    }
}

TEST_F(LongLineLayoutTest, TheIndexFollowsEdits) {
    std::mt19937 random(4747);
    bindBoth(makeLine(random, 300, false));
    ASSERT_TRUE(agrees());
    for (int edit = 0; edit < 40; ++edit) {
        const int32_t length = static_cast<int32_t>(text.lines[0].size());
        std::uniform_int_distribution<int32_t> place(0, length);
        int32_t column = place(random);
        // Never inside a surrogate pair or before a combining mark: an editor keeps those.
        while (column > 0 && column < length &&
               ((text.lines[0][column] >= 0xDC00 && text.lines[0][column] <= 0xDFFF) ||
                (text.lines[0][column] >= 0x0300 && text.lines[0][column] <= 0x036F)))
            --column;
        if (edit % 3 == 2 && column < length) {
            int32_t end = std::min(length, column + 1 + edit % 7);
            while (end < length && ((text.lines[0][end] >= 0xDC00 && text.lines[0][end] <= 0xDFFF) ||
                                    (text.lines[0][end] >= 0x0300 && text.lines[0][end] <= 0x036F)))
                ++end;
            remove(column, end - column);
        } else {
            insert(column, makeLine(random, 1 + edit % 5, false));
        }
        ASSERT_TRUE(agrees()) << "after edit " << edit;
    }
}

// Once every chunk's x is known (the width the view scrolls over), a key keeps the x of the
// chunks after it, to be met again past a tab stop that takes up what the key moved, or moved
// with it where the line holds no tab. Keys in one chunk and in two, the x looked at a chunk
// on between them (as the view's right edge is), and a chunk as wide again as when looked at.
TEST_F(LongLineLayoutTest, AKeyKeepsTheXOfTheChunksAfterIt) {
    std::mt19937 random(4751);
    for (const bool tabs : {true, false}) {
        SCOPED_TRACE(tabs ? "with tabs" : "without tabs");
        // A tab in a few chunks: a key's shift is taken up only at the next.
        std::wstring line = makeLine(random, 1500, false);
        int kept = 0;
        for (wchar_t& c : line) {
            if (c == L'\t' && (!tabs || kept++ % 6 != 0))
                c = L'x';
        }
        ASSERT_EQ(tabs, line.find(L'\t') != std::wstring::npos);
        bindBoth(line);
        for (int step = 0; step < 25; ++step) {
            const int32_t length = static_cast<int32_t>(text.lines[0].size());
            windowed->getLineAt(0, length);
            ASSERT_TRUE(windowed->longLine(0)->measuredThrough());
            const int32_t column = static_cast<int32_t>(random() % static_cast<uint32_t>(length - 40));
            switch (step % 4) {
            case 0:
                insert(column, L"k");
                break;
            case 1:
                insert(column, L"k");
                windowed->longLineXBefore(0, column + 20);
                insert(column + 1, tabs ? L"\t" : L"k");
                break;
            case 2:
                // As wide as before at last: an x found between them is not the old one.
                insert(column, L"mm");
                windowed->longLineXBefore(0, column + 20);
                remove(column, 2);
                insert(column, L"ww");
                break;
            default:
                insert(column, L"k");
                insert(std::min(length, column + 30), L"q");
                break;
            }
            ASSERT_TRUE(agrees()) << "step " << step;
        }
    }
}

// Edits made one after another with nothing laid out between them, as a replace of every
// match and its undo make them: forward along the line, backward, and removals that empty
// whole chunks, start at a chunk's start or take whole rows. The index works out chunk starts
// only as far as an edit needs them, and moves the rows after an edit together with those a
// later edit moves, so each edit finds its chunk and its row among what the edits before it
// left behind. Not wrapped and wrapped.
TEST_F(LongLineLayoutTest, EditsInTurnWithNothingLaidOutBetween) {
    std::mt19937 random(4749);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    enum Kind { FORWARD, BACKWARD, WIDE_REMOVALS, AT_CHUNK_STARTS, KINDS };
    for (const int wrapColumns : {0, 30}) {
        for (int kind = FORWARD; kind < KINDS; ++kind) {
            // Wrapped, a line whose widths are sums, so that its rows come from the index.
            std::wstring line = wrapColumns ? summedLine(random, 600) : makeLine(random, 600, false);
            if (wrapColumns)
                std::replace(line.begin(), line.end(), L'\t', L'x');
            for (int32_t at = 0; at + 2 < static_cast<int32_t>(line.size()); at += 5 + pick(20))
                line.replace(static_cast<size_t>(at), 2, L"ab");
            bindBoth(line, wrapColumns);
            // Rows after an edit stay provisional until the view settles them, as it does after a while.
            auto checked = [&] {
                if (!wrapColumns)
                    return agrees();
                windowed->getSubLineCount(0, false);
                windowed->longLineRowAt(0, static_cast<int32_t>(text.lines[0].size()));
                return agreesWrapped();
            };
            ASSERT_TRUE(checked()) << wrapColumns << " columns, kind " << kind;
            for (int burst = 0; burst < 4; ++burst) {
                const std::wstring& now = text.lines[0];
                std::vector<int32_t> matches;
                for (size_t at = now.find(L"ab"); at != std::wstring::npos; at = now.find(L"ab", at + 2))
                    matches.push_back(static_cast<int32_t>(at));
                // Replacements shorter and longer than the match, some longer than a row: the
                // rows after an edit move by more than a row before the next edit looks for its own.
                const wchar_t* const replacements[] = {L"q", L"xyz", L"Word, Word, Word, Word, Word, Word, Word, x", L"x"};
                if (kind == FORWARD) {
                    // Each match replaced as the replace goes on.
                    int32_t moved = 0;
                    for (const int32_t at : matches) {
                        const std::wstring by = replacements[burst];
                        insert(at + moved, by);
                        remove(at + moved + static_cast<int32_t>(by.size()), 2);
                        moved += static_cast<int32_t>(by.size()) - 2;
                    }
                } else if (kind == BACKWARD) {
                    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
                        remove(*it, 2);
                        insert(*it, replacements[3 - burst]);
                    }
                } else {
                    for (int n = 0; n < 12; ++n) {
                        corvel::LongLineIndex* index = windowed->longLine(0);
                        ASSERT_NE(nullptr, index);
                        const int32_t length = static_cast<int32_t>(text.lines[0].size());
                        if (length < 200)
                            break;
                        const int32_t at = kind == WIDE_REMOVALS ? pick(length - 100)
                                                                 : index->startOf(pick(index->chunkCount() - 2));
                        remove(at, kind == WIDE_REMOVALS ? 41 + pick(90) : 1 + pick(3));
                        insert(pick(static_cast<int32_t>(text.lines[0].size())), L"bc");
                    }
                }
                ASSERT_TRUE(checked()) << wrapColumns << " columns, kind " << kind << ", burst " << burst;
            }
        }
    }
}

TEST_F(LongLineLayoutTest, AWindowThatAnEditLeavesAsItWasIsKept) {
    // A window is kept over an edit after it or a parse that changed no style; an edit in
    // it or before it (which moves its x) lays it out again. Either way it agrees.
    std::mt19937 random(4712);
    bindBoth(makeLine(random, 400, false));
    int kept = 0;
    for (int edit = 0; edit < 40; ++edit) {
        const int32_t length = static_cast<int32_t>(text.lines[0].size());
        std::uniform_int_distribution<int32_t> place(0, length);
        corvel::afUnicode* window = windowed->getLineAt(0, place(random));
        ASSERT_NE(nullptr, window);
        const int32_t start = window->windowStart();
        const int32_t end = start + window->logicalLength();
        // A mark that only a layout made anew clears.
        window->cells()[0].layerMask = 0x80;
        const int32_t column = edit % 3 == 0 ? place(random) : std::min(length, end + edit % 4);
        if (edit % 5 == 4)
            relaid();
        else
            insert(column, makeLine(random, 1 + edit % 3, false));
        corvel::afUnicode* again = windowed->getLineAt(0, start);
        ASSERT_NE(nullptr, again);
        ASSERT_TRUE(holdsTheLine(*again)) << "edit " << edit << " at " << column;
        const bool stood = again->windowStart() == start && again->cells()[0].layerMask == 0x80;
        if (edit % 5 == 4 || column > end) {
            EXPECT_TRUE(stood) << "edit " << edit << " at " << column << " after the window " << start << ".." << end;
        } else if (column < start) {
            EXPECT_FALSE(stood) << "edit " << edit << " at " << column << " before the window " << start;
        }
        kept += stood ? 1 : 0;
        ASSERT_TRUE(agrees()) << "after edit " << edit;
    }
    EXPECT_GT(kept, 10);
}

TEST_F(LongLineLayoutTest, EditsAtTheStartChangeTheLeadingBlanks) {
    // Smart Home goes to the end of the leading blanks as they are after the edit.
    std::mt19937 random(99);
    bindBoth(L"  " + makeLine(random, 300, false));
    const struct {
        bool insert;
        int32_t column;
        const wchar_t* units;
        int32_t count;
    } edits[] = {{true, 0, L"x", 0}, {false, 0, nullptr, 1}, {true, 2, L"   ", 0}, {false, 0, nullptr, 4},
                 {true, 1, L"y", 0}, {false, 0, nullptr, 1}, {true, 0, L" ", 0}};
    for (const auto& edit : edits) {
        if (edit.insert)
            insert(edit.column, edit.units);
        else
            remove(edit.column, edit.count);
        ASSERT_TRUE(agrees()) << "after the edit at " << edit.column;
    }
}

TEST_F(LongLineLayoutTest, BlanksLongerThanAWindowCountWhole) {
    // Smart Home and Smart End go by all the blanks at the line's start and end, however
    // many windows they cover.
    std::mt19937 random(5);
    const std::wstring blanks(150, L' ');
    for (const std::wstring& line :
         {blanks + makeLine(random, 100, false) + blanks, blanks + L"x" + blanks + L"{" + blanks, blanks + blanks}) {
        bindBoth(line);
        ASSERT_TRUE(agrees()) << "a line of " << line.size() << " units";
    }
}

TEST_F(LongLineLayoutTest, TabsKeepTheirStopsAsTextBeforeThemChanges) {
    // Text typed or removed before a tab moves every chunk after it between two tab stops;
    // each window's tabs still end where the whole line's do. Runs of tabs, a tab at a
    // chunk's start, and blanks after a tab (laid out as items of their own).
    std::mt19937 random(11);
    std::wstring line = makeLine(random, 300, false);
    for (int32_t column : {290, 200, 120, 64, 63, 48, 17})
        line.insert(column, column % 2 ? L"\t\t" : L"\t  ");
    bindBoth(line);
    ASSERT_TRUE(agrees());
    const struct {
        int32_t column;
        const wchar_t* typed;
        int32_t removed;
    } edits[] = {{0, L"a", 0}, {1, L"Word", 0}, {3, L"", 2}, {40, L"\t", 0}, {0, L"", 1}, {150, L"  ", 0}};
    for (const auto& edit : edits) {
        if (edit.removed)
            remove(edit.column, edit.removed);
        else
            insert(edit.column, edit.typed);
        ASSERT_TRUE(agrees()) << "after an edit at " << edit.column;
    }
}

TEST_F(LongLineLayoutTest, WrappedRowsAgreeWithTheWholeLineThroughEdits) {
    // Rows found from the characters' widths are the rows the whole line's layout makes, in
    // every room (narrow to wide, later rows indented or not), and stay so as text is
    // typed and removed anywhere: a row that starts where an old one did after the edit
    // goes on as before.
    const struct {
        int columns;
        bool continuation;
        bool keepIndent;
    } settings[] = {{30, false, false}, {41, true, false}, {57, true, true}, {33, false, true}};
    std::mt19937 random(2024);
    for (const auto& setting : settings) {
        context->setContinuationIndent(setting.continuation);
        context->setKeepIndent(setting.keepIndent);
        const std::wstring line = L"  " + summedLine(random, 260);
        bindBoth(line, setting.columns);
        ASSERT_TRUE(agreesWrapped()) << setting.columns << " columns";
        const struct {
            int32_t column;
            const wchar_t* typed;
            int32_t removed;
        } edits[] = {{0, L"Word ", 0}, {120, L"a", 0}, {121, L"  bc", 0}, {60, L"", 7}, {200, L"\tx", 0},
                     {5, L"", 1},      {250, L"{", 0}, {30, L"Word", 0},  {0, L"", 3}};
        for (const auto& edit : edits) {
            if (edit.removed)
                remove(edit.column, edit.removed);
            else
                insert(edit.column, edit.typed);
            ASSERT_TRUE(agreesWrapped()) << setting.columns << " columns, after an edit at " << edit.column;
        }
    }
}

TEST_F(LongLineLayoutTest, ALongLineWrapsAsTheWholeLineAtEveryWidth) {
    // A line far longer than what wrapping reads at a time and than what measuring reads
    // ahead, in the editor's chunks: words longer than a row, runs of blanks where rows end,
    // tabs and faces of their own. At each width its rows, settled to the end, are the whole
    // line's, what its characters measure kept from one width to the next, and a short
    // line's rows follow the width too. So with accented Latin, Greek and Cyrillic words and
    // punctuation along it, whose characters' widths are their own, as in a minified file
    // with a few names not in English; with a character whose width is not a sum along it
    // (an ideographic blank, a combining mark, an emoji with a skin tone or a presentation
    // selector, two emoji joined, a flag, a lone surrogate half), measured in the stretch
    // laid out around it between its tabs; with a blank after a tab in such a stretch, it is
    // laid out whole, as the whole line is. So too with Chinese and Japanese sentences longer than a row along it,
    // whose rows end between two ideographs or two kana: the line was laid out whole for them,
    // and each key typed in a locale file cost the whole line's layout; and with chat messages
    // holding emoji, some an odd number of pixels wide, in every face. Not wrapped, each
    // column's x is the whole line's.
    const uint32_t flags[] = {0, 1, 2, 8};
    for (uint16_t id = 0; id < 4; ++id)
        styles.styles[id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, flags[id]};
    std::mt19937 random(470047);
    std::wstring line;
    while (line.size() < 20000) {
        line += summedLine(random, 200 + random() % 300) + L"x";
        line += std::wstring(30 + random() % 150, L'm');
        line += std::wstring(1 + random() % 90, L' ');
    }
    text.runs.clear();
    for (int32_t column = 0; column < static_cast<int32_t>(line.size()); column += 1 + random() % 3000)
        text.runs.emplace_back(column, static_cast<uint16_t>(random() % 4));
    windowed->setLongLineLimits(LineCache::LONG_LINE, LineCache::CHUNK_SIZE);
    cache->setLongLineLimits(INT32_MAX, LineCache::CHUNK_SIZE);
    const struct {
        const wchar_t* inserted;
        bool windowed;
        int times = 1; // one after another
    } cases[] = {
        {L"", true},
        {L"\x00E9t\x00E9 \x0416\x0438\x0437\x043D\x044C \x03BB\x03CC\x03B3\x03BF\x03C2 \x2014 5\x20AC\x2026 \x0151",
         true},
        {L"\"\x4FDD\x5B58\x6587\x4EF6\x5931\x8D25\xFF0C\x8BF7\x7A0D\x540E\x91CD\x8BD5\x3002\x6587\x4EF6\x540D\x300C"
         L"\x8BBE\x7F6E\x300D\x5DF2\x7ECF\x88AB\x5176\x4ED6\x7A0B\x5E8F\x6253\x5F00\xFF0C\x65E0\x6CD5\x5199\x5165\x3002"
         L"\"",
         true, 5},
        {L"\x30E6\x30FC\x30B6\x30FC\x8A2D\x5B9A\x3092\x4FDD\x5B58\x3057\x307E\x3057\x305F\x3002\x3061\x3087\x3063\x3068"
         L"\x5F85\x3063\x3066\x304F\x3060\x3055\x3044\x3001\x4EBA\x3005\x304C\xFF21\xFF22\xFF23\xFF11\xFF12\x3092\x30C1"
         L"\x30A7\x30C3\x30AF\x4E2D\xD55C\xAD6D\xC5B4\xBB38\xC7A5",
         true, 4},
        {L"{\"text\":\"See you at 5 \xD83D\xDE00\xD83C\xDF89 "
         L"\xD83D\xDD25\xD83D\xDD25\xD83D\xDD25!\",\"r\":\"\xD83D\xDC4D\","
         L"\"m\":\"\x4E2D\xD83D\xDE80\x6587\xD83E\xDD14\x3002\xD83D\xDE02\xD83D\xDE02\"}",
         true, 6},
        {L"\x3000", true},
        {L"e\x0301", true},
        {L"\xD83D\xDC4D\xD83C\xDFFB", true},
        {L"\xD83D\xDE00\xFE0F", true},
        {L"\xD83D\xDC68\x200D\xD83D\xDCBB", true},
        {L"\xD83C\xDDEB\xD83C\xDDF7", true},
        {L"\xD83D", true},
        {L"\t e\x0301", false}};
    for (const auto& entry : cases) {
        std::wstring made = line;
        // Far along the line; words of characters of their own width in several places, the
        // CJK sentences longer than the widest row.
        std::wstring inserted;
        for (int time = 0; time < entry.times; ++time)
            inserted += entry.inserted;
        for (size_t at : {17234, 9001, 3000, 64}) {
            made.insert(at, inserted);
            if (!entry.windowed)
                break;
        }
        // Beside a line short enough to be laid out whole, whose rows change with the width too.
        bind({made, line.substr(0, 900)}, 80);
        windowed->setSource(&text);
        const int32_t length = static_cast<int32_t>(made.size());
        for (int columns : {80, 37, 121, 23, 80}) {
            if (!entry.windowed && columns != 37)
                continue;
            context->setWrap(true, columns * uitest::MONO_CELL);
            cache->invalidateAll();
            windowed->invalidateRows();
            corvel::afUnicode* whole = cache->getLine(0);
            ASSERT_NE(nullptr, whole);
            const int32_t rows = whole->rowCount();
            windowed->getSubLineCount(0, false);
            windowed->longLineRowAt(0, length);
            ASSERT_EQ(rows, windowed->getSubLineCount(0, false)) << columns << " columns";
            ASSERT_EQ(cache->getSubLineCount(1, false), windowed->getSubLineCount(1, false)) << columns << " columns";
            corvel::LongLineIndex* index = windowed->longLine(0);
            if (entry.windowed) {
                ASSERT_NE(nullptr, index) << columns << " columns: the line is laid out whole";
                ASSERT_EQ(rows, index->rowCount()) << columns << " columns";
                for (int32_t row = 0; row < rows; ++row)
                    ASSERT_EQ(whole->getRowStart(row), index->rowStart(row)) << "row " << row << ", " << columns
                                                                               << " columns";
            } else {
                ASSERT_EQ(nullptr, index) << columns << " columns";
                corvel::afUnicode* laidOut = windowed->getLine(0);
                ASSERT_EQ(rows, laidOut->rowCount()) << columns << " columns";
                for (int32_t row = 0; row < rows; row += 97)
                    ASSERT_EQ(whole->getRowStart(row), laidOut->getRowStart(row)) << "row " << row;
            }
        }
        // Not wrapped, what was measured is where each column stands.
        context->setWrap(false, 0);
        cache->invalidateAll();
        windowed->invalidateRows();
        for (int32_t column = 0; entry.windowed && column <= length; column += column % 16384 > 16000 ? 1 : 89) {
            const TextPosition at(0, column);
            ASSERT_EQ(plainMap->getXAtPosition(at, true, nullptr), windowMap->getXAtPosition(at, true, nullptr))
                << "column " << column;
        }
    }
}

TEST_F(LongLineLayoutTest, RowsOfCjkTextEndWhereTheWholeLineEndsThem) {
    // A row may end between two ideographs, two kana, two Hangul syllables or two fullwidth
    // letters, and beside punctuation, but not before a small kana, a prolonged sound mark or
    // an iteration mark, nor where one script meets another without punctuation between:
    // rows wrapped from the characters' widths end where the whole line's layout ends them,
    // at widths that put each place at a row's end somewhere along the line.
    const struct {
        const wchar_t* text;
        const char* what;
    } cases[] = {
        {L"\x4E2D\x6587\x5B57\x7B26\x4E32", "ideographs"},
        {L"\x4EBA\x3005\x6642\x3005\x5DE6\x3005\x4E2D", "iteration marks"},
        {L"\x30E6\x30FC\x30B6\x30FC\x30C1\x30A7\x30C3\x30AF\x3061\x3087\x3063\x3068\x30FD", "small kana"},
        {L"\x6F22\x5B57\x304B\x306A\x30AB\x30CA\x4E2D\xD55C\xAE00\x6587", "scripts meeting"},
        {L"\xFF21\xFF22\xFF23\xFF11\xFF12\xFF13\xFF41\xFF42\xFF71\xFF67\xFF9E", "fullwidth and halfwidth forms"},
        {L"\x300C\x4FDD\x5B58\x300D\x3001\x3002\xFF0C\x8BF7\xFF08\x7A0D\xFF09\x30FB", "punctuation"},
        {L"\"\x540D\x524D\":\"abc\x4E2D\x6587"
         L"def\x00E9\x4E2D 12\x4E2D\x3042_\x3042\",",
         "beside Latin"}};
    for (const auto& entry : cases) {
        std::wstring line;
        while (line.size() < 160)
            line += entry.text;
        for (int columns : {7, 8, 9, 11, 13}) {
            bindBoth(line, columns);
            ASSERT_TRUE(agreesWrapped()) << entry.what << ", " << columns << " columns";
        }
    }
}

TEST_F(LongLineLayoutTest, RowsWithEmojiEndWhereTheWholeLineEndsThem) {
    // A row may end before an emoji and after it, whatever stands beside it (a letter, an
    // ideograph, punctuation, another emoji), never between the halves of its surrogate pair;
    // an emoji is as wide as it is alone, in the fallback face it is drawn from (which draws
    // several of these an odd number of pixels wide) and in bold. Every row start and every
    // column's x and row are the whole line's at widths that put each place at a row's end.
    const uint32_t flags[] = {0, 1};
    for (uint16_t id = 0; id < 2; ++id)
        styles.styles[id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, flags[id]};
    const struct {
        const wchar_t* text;
        const char* what;
    } cases[] = {
        {L"ab\xD83D\xDE00"
         L"cd \xD83D\xDE02x\xD83D\xDC4D"
         L"1",
         "beside letters and digits"},
        {L"\xD83D\xDE00\xD83C\xDF89\xD83D\xDD25\xD83E\xDD14\xD83D\xDC4D\xD83D\xDE80", "emoji together"},
        {L"\x4E2D\xD83D\xDE00\x6587\x3042\xD83D\xDE80\x30AB\xD55C\xD83E\xDD14\x3005", "beside Han, kana and Hangul"},
        {L"\"\xD83D\xDE00\", \xD83C\xDF89. (\xD83D\xDD25) \xD83E\xDD14!\x3002\xD83D\xDE02\x300C\xD83D\xDC4D\x300D",
         "punctuation, quotes and blanks"},
        {L"\x00E9\xD83D\xDE00\x0416\xD83D\xDE02\x03BB_\xD83D\xDC4D\x2014\xD83E\xDD14\x2026",
         "beside Latin, Cyrillic and Greek"}};
    for (const auto& entry : cases) {
        std::wstring line;
        while (line.size() < 160)
            line += entry.text;
        for (bool bold : {false, true}) {
            // Bold in stretches of 13 units: some start beside an emoji, some inside a word,
            // some between the halves of a pair (the pair is drawn in its first half's face).
            text.runs.clear();
            for (int32_t column = 0; bold && column < static_cast<int32_t>(line.size()); column += 13)
                text.runs.emplace_back(column, static_cast<uint16_t>(column / 13 % 2));
            for (int columns : {7, 8, 9, 11, 13}) {
                bindBoth(line, columns);
                ASSERT_TRUE(agreesWrapped()) << entry.what << (bold ? ", bold" : "") << ", " << columns << " columns";
            }
        }
    }
}

TEST_F(LongLineLayoutTest, AnEditThatMakesAPairWholeWrapsTheLineInRowsAgain) {
    // A lone half of a surrogate pair has no width of its own, and no stretch laid out around
    // it starts after the tab before it (it is no character's start): the line is laid out
    // whole until an edit there makes it a sum. The second half typed after the first, or a
    // unit between the two removed, is such an edit: the line stayed laid out whole after it.
    std::wstring words;
    while (words.size() < 120)
        words += L"word \xD83D\xDE00 \xD83C\xDF89x\t";
    const int32_t at = static_cast<int32_t>(words.size());
    const struct {
        const wchar_t* lone;
        bool insert; // else the unit after the first half is removed
        const char* what;
    } cases[] = {{L"\xD83D", true, "the second half typed"},
                 {L"\xD83D\xD83D\xDE02", false, "a first half between removed"},
                 {L"\xD83Dx\xDE00", false, "a letter between removed"}};
    for (const auto& entry : cases) {
        bindBoth(words + entry.lone + words, 9);
        // Rows are wrapped as far as they are looked at: the half's row fails them.
        ASSERT_NE(nullptr, windowed->getLineAt(0, at));
        ASSERT_EQ(nullptr, windowed->longLine(0)) << entry.what;
        if (entry.insert)
            insert(at + 1, L"\xDE00");
        else
            remove(at + 1, 1);
        ASSERT_TRUE(agreesWrapped()) << entry.what;
    }
}

TEST_F(LongLineLayoutTest, WrappedRowsAroundShapedTextAgreeWithTheWholeLine) {
    // Characters whose widths are not their own are measured in the stretch laid out around
    // them, between two letters: one right-to-left word or joined emoji in a long wrapped
    // line laid the whole line out at every key. Each piece stands once in a line of JSON
    // (plain, or bold) wrapped at 9 columns, is edited beside and inside, and the rows, x,
    // hits and moves must be the whole line's; the line is wrapped in rows all along.
    const struct {
        const wchar_t* piece;
        const char* what;
        bool bold = false;
    } cases[] = {{L"\x0645\x0631\x062D\x0628\x0627 12", "an Arabic word and digits after it"},
                 {L"(\x05E9\x05DC\x05D5\x05DD)", "a Hebrew word in brackets"},
                 {L"\"\x0639\x0631\x0628\x064A\": \"\x0645\x0631\x062D\x0628\x0627\"", "two Arabic strings"},
                 {L"cafe\x0301", "a combining acute"},
                 {L"e\x0301 \x05E2\x05D1\x05E8\x05D9\x05EA, 3.5 \x0634\x0643\x0631\x0627",
                  "a word with a combining acute, a window laid out from which ordered the Hebrew and Arabic words "
                  "and digits after it left to right",
                  true},
                 {L"\xD83D\xDC68\x200D\xD83D\xDCBB", "two emoji joined"},
                 {L"\xD83D\xDC4D\xD83C\xDFFB", "an emoji with a skin tone"},
                 {L"\x2764\xFE0F", "a heart with a presentation selector"},
                 {L"\x0E2A\x0E27\x0E31\x0E2A\x0E14\x0E35", "a Thai word"},
                 {L"\x0928\x092E\x0938\x094D\x0924\x0947", "a Devanagari word"},
                 {L"\x0001", "a control"}};
    const std::wstring json = jsonObjects(400);
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const int32_t at = 203;
        const int32_t length = static_cast<int32_t>(wcslen(entry.piece));
        text.runs.assign(1, std::make_pair(0, static_cast<uint16_t>(entry.bold ? 1 : 0)));
        bindBoth(json.substr(0, at) + entry.piece + json.substr(at), 9);
        ASSERT_TRUE(agreesWrapped());
        ASSERT_NE(nullptr, windowed->longLine(0));
        insert(at, L"ab");
        ASSERT_TRUE(agreesWrapped()) << "letters typed before it";
        insert(at + 2 + length, L"\x0627");
        ASSERT_TRUE(agreesWrapped()) << "an Arabic letter typed after it";
        remove(at + 3, 1);
        ASSERT_TRUE(agreesWrapped()) << "its second unit removed";
        remove(at, 2);
        ASSERT_TRUE(agreesWrapped()) << "the letters before it removed";
        ASSERT_NE(nullptr, windowed->longLine(0));
    }
}

// A row that starts inside brackets, at the right-to-left word they hold: the closing
// bracket after it takes its level from the pair, so the row is laid out from before the
// opening one; laid out from its own start, its words were ordered otherwise for clicks and
// row moves than for the caret.
TEST_F(LongLineLayoutTest, ARowStartingInsideBracketsOrdersItsWordsAsTheWholeLine) {
    const struct {
        const wchar_t* open;
        const wchar_t* close;
    } brackets[] = {{L"(", L")"}, {L"[", L"]"}, {L"{", L"}"}, {L"\xFF08", L"\xFF09"}};
    bindBoth(std::wstring(200, L'x') + jsonObjects(400), 9);
    const int32_t columns = cache->getLine(0)->getRowStart(1);
    for (const auto& pair : brackets) {
        SCOPED_TRACE(testing::Message() << "bracket " << std::hex << static_cast<int>(pair.open[0]));
        // The first row is letters and the opening bracket, to the wrap's last column.
        const std::wstring start = std::wstring(columns - (pair.open[0] > 0x7F ? 2 : 1), L'x') + pair.open;
        bindBoth(start + L"\x05E9\x05DC\x05D5\x05DD" + pair.close + L"5\x20AC " + jsonObjects(400), 9);
        ASSERT_EQ(static_cast<int32_t>(start.size()), cache->getLine(0)->getRowStart(1));
        EXPECT_TRUE(agreesWrapped());
    }
}

// A row whose first item, as the system's itemizer makes items, holds a combining mark: laid
// out from there, the Hebrew and Arabic words after it were ordered left to right (the
// itemizer's fault), where the whole line orders them right to left.
TEST_F(LongLineLayoutTest, ARowStartingWithAMarkInItsFirstItemOrdersItsWordsAsTheWholeLine) {
    const struct {
        const wchar_t* first; // starts the second row, after a first row of digits
        const char* what;
    } cases[] = {{L"\x20AC"
                  L"e\x0301",
                  "a euro sign before an accented e"},
                 {L"\x2014"
                  L"e\x0301",
                  "a dash before an accented e"},
                 {L"\x03BB\x0301", "a Greek letter with an acute"},
                 {L"/\x0301", "a slash with an acute"},
                 {L"\":\x0301", "a quotation mark and a colon before an acute"},
                 {L"(\x00D7\x0301", "a bracket and a multiplication sign before an acute"}};
    const std::wstring after = L" \x05E2\x05D1\x05E8\x05D9\x05EA, 3.5 \x0634\x0643\x0631\x0627 " + jsonObjects(400);
    bindBoth(std::wstring(200, L'x') + after, 9);
    const int32_t columns = cache->getLine(0)->getRowStart(1);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        bindBoth(std::wstring(static_cast<size_t>(columns), L'1') + entry.first + after, 9);
        ASSERT_EQ(columns, cache->getLine(0)->getRowStart(1));
        EXPECT_TRUE(agreesWrapped());
    }
}

// Brackets pair across rows: "(" between two Hebrew words takes the direction of the English
// words inside the pair, in the whole line. A window that ended before the closing bracket
// ordered the opening one with the Hebrew words; one that started after the opening bracket
// ordered the closing one so.
TEST_F(LongLineLayoutTest, BracketsPairedAcrossRowsOrderAsTheWholeLine) {
    const std::wstring hebrew = L"\x05E9\x05DC\x05D5\x05DD ";
    std::wstring prose;
    for (int i = 0; i < 12; ++i)
        prose += hebrew;
    const struct {
        std::wstring inside;
        const char* what;
    } cases[] = {{L"(\x05E2\x05D1\x05E8 see more of the words here and there and in the end)", "round brackets"},
                 {L"[\x05E2\x05D1\x05E8 see more of the words here and there and in the end]", "square brackets"},
                 {L"(\x05E2\x05D1\x05E8 see (more) of the words here and there and in the end) " + hebrew +
                      L"(\x05E2\x05D1\x05E8",
                  "brackets inside and a bracket left open"},
                 {L"\x05E2\x05D1\x05E8 see more of the words here and there and in the end) " + hebrew + L"(" + hebrew,
                  "a closing bracket with none to open it, and one left open"},
                 {L"(\x05E2\x05D1\x05E8 " + words(3000) + L")", "brackets more rows apart than a window takes"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        bindBoth(prose + entry.inside + L" " + prose + jsonObjects(200), 12);
        EXPECT_TRUE(agreesWrapped());
        // Laid out in windows still: one wider than its rows, not the whole line from then on.
        EXPECT_NE(nullptr, windowed->longLine(0));
    }
}

TEST_F(LongLineLayoutTest, ShapedTextBesideTabsWrapsInRowsAsTheWholeLine) {
    // A tab ends the stretch laid out around a character whose width is not its own, and one
    // starts after it: its width follows from where it stands, which a stretch does not know.
    // A line of JSON with a tab after every object and one shaped piece in it was laid out
    // whole at every key. Tabs are typed before and after the piece and text before them
    // moves their stops; the rows, x, hits and moves must be the whole line's, and the line
    // is wrapped in rows, but where a tab stands between a right-to-left word and a digit or
    // before a blank or a control: there it may be laid out whole, and agrees.
    const struct {
        const wchar_t* piece;
        bool inRows;
        const char* what;
    } cases[] = {{L"cafe\x0301", true, "a combining acute"},
                 {L"\xD83D\xDC68\x200D\xD83D\xDCBB", true, "two emoji joined"},
                 {L"\xD83D\xDC4D\xD83C\xDFFB", true, "an emoji with a skin tone"},
                 {L"\x0E2A\x0E27\x0E31\x0E2A\x0E14\x0E35", true, "a Thai word"},
                 {L"\x0928\x092E\x0938\x094D\x0924\x0947", true, "a Devanagari word"},
                 {L"\x0645\x0631\x062D\x0628\x0627 (\x05E9\x05DC\x05D5\x05DD)", true, "Arabic and Hebrew words"},
                 {L"\x0001", false, "a control, which no stretch starts with after a tab"},
                 {L"\x0645\x0631\x062D\x0628\x0627 12\t34 \x05E9\x05DC\x05D5\x05DD", false,
                  "a tab between digits beside right-to-left words"},
                 {L"\x0645\x0631\x062D\x0628\x0627 12", true, "an Arabic word and digits after it"},
                 {L"\x05E9\x05DC\x05D5\x05DD caf\x00E9\t42", true,
                  "a tab between an accented letter and digits after a Hebrew word"},
                 {L"\x05E9\x05DC\x05D5\x05DD \x03BB\x03CC\x03B3\x03BF\x03C2\t42", true,
                  "a tab between a Greek word and digits after a Hebrew word"},
                 {L"\t \x2764\xFE0F", false, "a blank after a tab before a heart with its selector"}};
    const std::wstring json = jsonObjects(400, L",\t");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const int32_t at = 203;
        const int32_t length = static_cast<int32_t>(wcslen(entry.piece));
        bindBoth(json.substr(0, at) + entry.piece + json.substr(at), 9);
        ASSERT_TRUE(agreesWrapped(!entry.inRows));
        if (entry.inRows) {
            ASSERT_NE(nullptr, windowed->longLine(0));
        }
        insert(at + length, L"\tx");
        ASSERT_TRUE(agreesWrapped(!entry.inRows)) << "a tab typed after it";
        insert(at, L"\t");
        ASSERT_TRUE(agreesWrapped(!entry.inRows)) << "a tab typed before it";
        insert(at - 20, L"abc");
        ASSERT_TRUE(agreesWrapped(!entry.inRows)) << "letters typed before the tabs";
        remove(at + 3, 1);
        ASSERT_TRUE(agreesWrapped(!entry.inRows)) << "the tab before it removed";
        if (entry.inRows) {
            ASSERT_NE(nullptr, windowed->longLine(0));
        }
    }
}

TEST_F(LongLineLayoutTest, RightToLeftProseWrapsInRowsAsTheWholeLine) {
    // Arabic and Hebrew prose holds no pair of Latin letters or ideographs: a stretch ends
    // between two right-to-left letters nothing joins across, or the line was laid out whole
    // at every key. Prose of 3,000 units (more than a cut is looked for either side of a
    // unit), Arabic, Hebrew and both with digits and punctuation, wrapped at several widths
    // and edited: letters typed inside a word, after a letter that joins on, before one that
    // does not, a word's space removed; the rows, x, hits and moves are the whole line's,
    // and the line is wrapped in rows all along.
    const wchar_t* const arabic[] = {L"\x0645\x0631\x062D\x0628\x0627",
                                     L"\x0628\x0627\x0644\x0639\x0627\x0644\x0645",
                                     L"\x0647\x0630\x0627",
                                     L"\x0646\x0635",
                                     L"\x0639\x0631\x0628\x064A",
                                     L"\x0627\x0644\x0637\x0631\x064A\x0642",
                                     L"\x0645\x062F\x0631\x0633\x0629"};
    const wchar_t* const hebrew[] = {L"\x05E9\x05DC\x05D5\x05DD", L"\x05E2\x05D1\x05E8\x05D9\x05EA",
                                     L"\x05E1\x05E4\x05E8", L"\x05D4\x05D9\x05D5\x05DD"};
    const struct {
        bool arabic;
        bool hebrew;
        bool numbers;
        const char* what;
    } cases[] = {{true, false, false, "Arabic prose"},
                 {false, true, false, "Hebrew prose"},
                 {true, true, true, "Arabic and Hebrew prose with digits and punctuation"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        std::mt19937 random(5);
        std::wstring prose;
        while (prose.size() < 3000) {
            const bool useArabic = entry.arabic && (!entry.hebrew || random() % 2);
            prose += useArabic ? arabic[random() % 7] : hebrew[random() % 4];
            if (entry.numbers && random() % 5 == 0)
                prose += random() % 2 ? L" 12, " : L" (3.5)";
            prose += L' ';
        }
        for (int columns : {9, 31}) {
            SCOPED_TRACE(columns);
            bindBoth(prose, columns);
            ASSERT_TRUE(agreesWrapped());
            ASSERT_NE(nullptr, windowed->longLine(0));
            insert(1500, L"\x0628");
            ASSERT_TRUE(agreesWrapped()) << "a joining letter typed";
            insert(2200, L"\x0627");
            ASSERT_TRUE(agreesWrapped()) << "an alef typed";
            const size_t space = text.lines[0].find(L' ', 1800);
            remove(static_cast<int32_t>(space), 1);
            ASSERT_TRUE(agreesWrapped()) << "two words made one";
            ASSERT_NE(nullptr, windowed->longLine(0));
        }
    }
}

TEST_F(LongLineLayoutTest, ARightToLeftWordLongerThanARowAgreesWithTheWholeLine) {
    // A word of Arabic longer than a row, which rows end between two of its letters, at
    // several widths and through an edit inside it: the rows, x, hits and moves are the
    // whole line's (such a line may be laid out whole); a word that fits a row is wrapped in
    // rows.
    std::wstring longWord;
    while (longWord.size() < 280)
        longWord += L"\x0645\x0631\x062D\x0628\x0627";
    for (int columns : {9, 13, 17, 23, 31}) {
        SCOPED_TRACE(columns);
        bindBoth(L"\x300D\x4E2D\xD83D\xDE80\x6587" L"e\x0301" + longWord, columns);
        ASSERT_TRUE(agreesWrapped(true));
        insert(160, L"\x0628");
        ASSERT_TRUE(agreesWrapped(true)) << "a letter typed inside the word";
    }
    const std::wstring json = jsonObjects(300);
    bindBoth(json.substr(0, 150) + L"\x0645\x0631\x062D\x0628\x0627" + json.substr(150), 9);
    ASSERT_TRUE(agreesWrapped());
}

TEST_F(LongLineLayoutTest, AWrappedLineIsLaidOutOnlyInTheRowsAsked) {
    // The rows shown are laid out, not the line: a window for rows 500 to 540 of a line of
    // 100,000 units holds about those rows.
    std::mt19937 random(8);
    bindBoth(summedLine(random, 100000), 60);
    corvel::afUnicode* shown = windowed->getLineForRows(0, 500, 540);
    ASSERT_NE(nullptr, shown);
    ASSERT_NE(nullptr, windowed->longLine(0));
    EXPECT_EQ(500, shown->windowRow());
    EXPECT_EQ(41, shown->rowCount());
    EXPECT_LE(shown->logicalLength(), 41 * 70);
    EXPECT_EQ(windowed->longLine(0)->rowStart(500), shown->windowStart());
}

TEST_F(LongLineLayoutTest, ALineOfShapedTextIsLaidOutOnlyWhereLookedAt) {
    // A line with a word whose widths are not sums every few dozen units, no tab: opened, only
    // the chunks about the view are laid out. Wrapped, the rows' ends follow from their units'
    // widths alone (the words measured in the stretches around them), not from the x of the
    // chunks before; not wrapped, the width the view scrolls over is a guess until the chunks'
    // x are added up, a slice at a time, as the editor's timer does. Measuring every chunk of
    // 10 MB of prose took 4-6 s at opening, wrapped or not. (Not wrapped, a window orders
    // right-to-left text within itself: the word there is a Latin one with a combining acute.)
    std::mt19937 random(9);
    cache->setLongLineLimits(INT32_MAX, LineCache::CHUNK_SIZE);
    std::wstring plain = summedLine(random, 20000);
    std::replace(plain.begin(), plain.end(), L'\t', L'x');
    for (const bool wrapped : {true, false}) {
        SCOPED_TRACE(wrapped ? "wrapped" : "not wrapped");
        std::wstring line = plain;
        for (size_t at = 11; at < line.size(); at += 53)
            line.insert(at, wrapped ? L" \x0645\x0631\x062D\x0628\x0627 " : L" cafe\x0301 ");
        bindBoth(line, wrapped ? 60 : 0);
        windowed->resetWidestLine();
        windowed->getLineEntry(0);
        if (wrapped)
            ASSERT_NE(nullptr, windowed->getLineForRows(0, 200, 240));
        else
            ASSERT_NE(nullptr, windowed->getLineAt(0, 300));
        const corvel::LongLineIndex* index = windowed->longLine(0);
        ASSERT_NE(nullptr, index);
        int32_t laidOut = 0;
        for (int32_t k = 0; k < index->chunkCount(); ++k)
            laidOut += index->chunk(k).measured && !index->chunk(k).summed ? 1 : 0;
        EXPECT_LE(laidOut, 16) << "of " << index->chunkCount() << " chunks";
        if (!wrapped) {
            const int32_t space = std::max(1, context->spaceWidth());
            const int32_t width = cache->getLineEntry(0).width;
            EXPECT_TRUE(windowed->rowsPending()) << "a guessed width is settled";
            while (windowed->settleSome(1000)) {
            }
            EXPECT_EQ(width / space, windowed->getWidestLine()) << "the width scrolled over, once settled";
        }
        EXPECT_TRUE(wrapped ? agreesWrapped() : agrees());
    }
}

TEST_F(LongLineLayoutTest, AWindowHoldsOnlyWhatIsAsked) {
    // A keystroke's layout does not grow with the line: the window for the end of a line
    // of 100,000 units holds a few chunks.
    std::mt19937 random(7);
    bindBoth(makeLine(random, 100000));
    corvel::afUnicode* end = windowed->getLineAt(0, static_cast<int32_t>(text.lines[0].size()));
    ASSERT_NE(nullptr, end);
    EXPECT_LE(end->logicalLength(), 16 * 8);
    EXPECT_EQ(static_cast<int32_t>(text.lines[0].size()), end->windowStart() + end->logicalLength());
    corvel::afUnicode* shown = windowed->getLineForX(0, 50000, 50000 + 40 * uitest::MONO_CELL);
    ASSERT_NE(nullptr, shown);
    EXPECT_LE(shown->windowX(), 50000);
    EXPECT_GE(shown->windowX() + shown->lineWidth(), 50000 + 40 * uitest::MONO_CELL);
    // Nor with a paste: the caret after 50,000 pasted units, at the end and in the middle.
    for (int32_t at : {static_cast<int32_t>(text.lines[0].size()), 30000}) {
        insert(at, makeLine(random, 50000));
        corvel::afUnicode* caret = windowed->getLineAt(0, at + 50000);
        ASSERT_NE(nullptr, caret);
        EXPECT_LE(caret->logicalLength(), 16 * 8) << "pasted at " << at;
        EXPECT_LE(caret->windowStart(), at + 50000);
        EXPECT_GE(caret->windowStart() + caret->logicalLength(), at + 50000);
    }
    EXPECT_TRUE(agrees());
}

} // namespace

// An edit wraps the rows again only a row past itself; the rows after stay provisional until
// asked for. After generated typing, deletions and pastes at a place that moves now and then,
// the rows known exact are a fresh wrap's; looking up a column's row, laying out rows or
// settling a slice at a time settles as far as asked; settled, the rows and the row count are
// the fresh wrap's.
TEST_F(LongLineLayoutTest, ProvisionalRowsConvergeToAFreshWrap) {
    std::mt19937 random(47);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    // With tabs, rows meet the old ones again only past a tab; without, wherever they meet.
    for (const bool tabs : {true, false}) {
        std::wstring made = summedLine(random, 12000);
        if (!tabs)
            std::replace(made.begin(), made.end(), L'\t', L'x');
        bindBoth(made, 30);
        windowed->setRowsAhead(0);
        windowed->getLineEntry(0);
        const wchar_t* const typed[] = {L"a", L"Word ", tabs ? L"\tx" : L"yx", L"{\"id\":12,", L"xx"};
        int32_t caret = 6000;
        int provisional = 0;
        for (int step = 0; step < 240; ++step) {
            const std::wstring& line = text.lines[0];
            const int32_t length = static_cast<int32_t>(line.size());
            if (pick(15) == 0)
                caret = pick(length);
            caret = std::min(caret, length);
            const int kind = pick(10);
            if (kind < 6) {
                const std::wstring units = typed[pick(static_cast<int>(std::size(typed)))];
                insert(caret, units);
                caret += static_cast<int32_t>(units.size());
            } else if (kind < 7 && caret > 0) {
                const int32_t count = std::min(caret, 1 + pick(6));
                remove(caret - count, count);
                caret -= count;
            } else if (kind == 7) {
                // At the start of a row: the row holds other text from there on.
                const corvel::LongLineIndex* index = windowed->longLine(0);
                ASSERT_NE(nullptr, index);
                const int32_t at = index->rowStart(pick(index->exactRows()));
                remove(at, std::min(length - at, 1 + pick(6)));
            } else if (kind == 8) {
                // A paste longer than a few rows.
                std::wstring pasted = L"x" + summedLine(random, 200 + pick(600));
                if (!tabs)
                    std::replace(pasted.begin(), pasted.end(), L'\t', L'x');
                insert(caret, pasted);
            } else {
                // Far from the place typed at.
                insert(pick(length), L"Word");
            }
            // A deletion may leave a blank after a tab, which is laid out whole: a letter
            // goes between them.
            for (size_t at = line.find(L"\t "); at != std::wstring::npos; at = line.find(L"\t "))
                insert(static_cast<int32_t>(at) + 1, L"x");
            const std::vector<int32_t> rows = freshRows();
            corvel::LongLineIndex* index = windowed->longLine(0);
            ASSERT_NE(nullptr, index) << (tabs ? "with tabs, " : "without tabs, ") << "step " << step;
            provisional += !index->settled();
            auto exactAgree = [&]() -> ::testing::AssertionResult {
                const int32_t exact = index->exactRows();
                if (exact > static_cast<int32_t>(rows.size()))
                    return ::testing::AssertionFailure() << exact << " exact rows of " << rows.size();
                // The first provisional row starts where it should too.
                for (int32_t row = 0; row < std::min<int32_t>(exact + 1, static_cast<int32_t>(rows.size())); ++row) {
                    if (index->rowStart(row) != rows[row])
                        return ::testing::AssertionFailure()
                               << "row " << row << " starts at " << index->rowStart(row) << ", freshly wrapped at "
                               << rows[row] << " (" << exact << " exact)";
                }
                if (index->settled() && index->rowCount() != static_cast<int32_t>(rows.size()))
                    return ::testing::AssertionFailure()
                           << index->rowCount() << " rows settled, " << rows.size() << " freshly wrapped";
                if (!index->chunkCountsHold())
                    return ::testing::AssertionFailure() << "the chunks counted are not those walked";
                if (windowed->getLineEntry(0).subLineCount != index->rowCount())
                    return ::testing::AssertionFailure()
                           << "the entry counts " << windowed->getLineEntry(0).subLineCount << " rows, the index "
                           << index->rowCount();
                return ::testing::AssertionSuccess();
            };
            ASSERT_TRUE(exactAgree()) << (tabs ? "with tabs, " : "without tabs, ") << "step " << step
                                      << " after the edit";
            switch (pick(4)) {
            case 0:
                windowed->settleSome(1 + pick(3000));
                break;
            case 1: {
                const int32_t column = pick(static_cast<int32_t>(line.size()) + 1);
                const int32_t row =
                    static_cast<int32_t>(std::upper_bound(rows.begin(), rows.end(), column) - rows.begin()) - 1;
                ASSERT_EQ(row, windowed->longLineRowAt(0, column))
                    << (tabs ? "with tabs, " : "without tabs, ") << "step " << step << ", column " << column;
                break;
            }
            case 2: {
                const int32_t row = pick(static_cast<int32_t>(rows.size()));
                corvel::afUnicode* shown = windowed->getLineForRows(0, row, row + 2);
                ASSERT_NE(nullptr, shown);
                ASSERT_EQ(row, shown->windowRow()) << (tabs ? "with tabs, " : "without tabs, ") << "step " << step;
                for (int32_t i = 0; i < shown->rowCount(); ++i)
                    ASSERT_EQ(rows[row + i], shown->windowStart() + shown->getRowStart(i))
                        << (tabs ? "with tabs, " : "without tabs, ") << "step " << step;
                break;
            }
            default:
                break;
            }
            ASSERT_TRUE(exactAgree()) << (tabs ? "with tabs, " : "without tabs, ") << "step " << step
                                      << " after a lookup";
            if (step % 40 == 39) {
                while (windowed->settleSome(2000)) {
                }
                ASSERT_TRUE(index->settled());
                ASSERT_TRUE(exactAgree()) << (tabs ? "with tabs, " : "without tabs, ") << "step " << step << " settled";
            }
        }
        EXPECT_GT(provisional, 100) << "edits left no rows provisional";
    }
}

// Keys typed as in the editor: after each, the caret's row and a view's rows after it are
// looked at and the rows after those left provisional. The next key's rows meet the exact
// rows before those and leave them exact, rather than wrapping to the view's end again; every
// row known exact, the first provisional one and every row looked at are a fresh wrap's.
TEST_F(LongLineLayoutTest, KeysMeetTheExactRowsBeforeThoseLeftProvisional) {
    std::mt19937 random(53);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<unsigned>(std::max(1, n))); };
    const wchar_t* const typed[] = {L"a", L"Word ", L"xy", L"{\"id\":12,", L" "};
    int keptExact = 0;
    for (const bool json : {false, true}) {
        std::wstring made = json ? jsonObjects(12000) : summedLine(random, 12000);
        std::replace(made.begin(), made.end(), L'\t', L'x');
        bindBoth(made, 30);
        windowed->getLineEntry(0);
        int32_t caret = 6000;
        for (int step = 0; step < 200; ++step) {
            const int32_t length = static_cast<int32_t>(text.lines[0].size());
            if (pick(25) == 0)
                caret = pick(length);
            caret = std::min(caret, length);
            const corvel::LongLineIndex* before = windowed->longLine(0);
            const int32_t exactBefore = before && !before->settled() ? before->exactRows() : -1;
            if (pick(8) == 0 && caret > 0) {
                const int32_t count = std::min(caret, 1 + pick(4));
                remove(caret - count, count);
                caret -= count;
            } else {
                const std::wstring units = typed[pick(static_cast<int32_t>(std::size(typed)))];
                insert(caret, units);
                caret += static_cast<int32_t>(units.size());
            }
            if (pick(10) == 0)
                windowed->settleSome(1 + pick(2000));
            const std::vector<int32_t> rows = freshRows();
            const int32_t row = windowed->longLineRowAt(0, caret);
            corvel::afUnicode* shown = windowed->getLineForRows(0, std::max(0, row - 1), row + 12);
            ASSERT_NE(nullptr, shown);
            for (int32_t i = 0; i < shown->rowCount(); ++i)
                ASSERT_EQ(rows[shown->windowRow() + i], shown->windowStart() + shown->getRowStart(i))
                    << (json ? "JSON" : "words") << ", step " << step << ", row " << shown->windowRow() + i;
            const corvel::LongLineIndex* index = windowed->longLine(0);
            ASSERT_NE(nullptr, index);
            const int32_t known = std::min(index->exactRows() + 1, static_cast<int32_t>(rows.size()));
            for (int32_t r = 0; r < known; ++r)
                ASSERT_EQ(rows[r], index->rowStart(r)) << (json ? "JSON" : "words") << ", step " << step << ", row "
                                                       << r << " of " << index->exactRows() << " exact";
            // Rows exact past the view's before the key stay exact.
            keptExact += exactBefore > row + 20 && index->exactRows() + 2 >= exactBefore;
        }
    }
    EXPECT_GT(keptExact, 15) << "the rows after the view's were wrapped again";
}

// Turning wrapping on, or a new width, wraps none of a long line's rows at once: they are
// guessed from the chunks' widths and wrapped as far as someone looks (rows laid out, a
// column's row), the rest settled a slice at a time. Over generated lines, widths, places
// looked at and edits, the guessed rows rise strictly within the line, the rows known exact
// are the whole line's, no more rows are wrapped than what was looked at needs, and settled,
// every row and the row count are the whole line's.
TEST_F(LongLineLayoutTest, AFirstWrapAndANewWidthWrapOnlyTheRowsLookedAt) {
    std::mt19937 random(50);
    auto pick = [&](int n) { return static_cast<int32_t>(random() % static_cast<unsigned>(n)); };
    windowed->setLongLineLimits(LineCache::LONG_LINE, LineCache::CHUNK_SIZE);
    cache->setLongLineLimits(INT32_MAX, LineCache::CHUNK_SIZE);
    for (int trial = 0; trial < 8; ++trial) {
        const bool tabs = trial % 2 == 0;
        std::wstring made = summedLine(random, 20000 + pick(20000));
        if (!tabs)
            std::replace(made.begin(), made.end(), L'\t', L'x');
        context->setContinuationIndent(trial % 4 == 1);
        context->setKeepIndent(trial % 4 == 3);
        // Shown unwrapped first, as a file opened before wrapping is turned on; or wrapped
        // from the start.
        bindBoth(made, trial % 3 == 0 ? 30 + pick(80) : 0);
        windowed->getLineEntry(0);
        std::string where = (tabs ? "with tabs, trial " : "without tabs, trial ") + std::to_string(trial);
        auto checkRows = [&](const char* when) -> ::testing::AssertionResult {
            const corvel::LongLineIndex* index = windowed->longLine(0);
            corvel::afUnicode* whole = cache->getLine(0);
            if (!index || !whole)
                return ::testing::AssertionFailure() << "no index or no layout " << when;
            const int32_t length = index->length();
            for (int32_t row = 1; row < index->rowCount(); ++row) {
                if (index->rowStart(row) <= index->rowStart(row - 1) || index->rowStart(row) >= length)
                    return ::testing::AssertionFailure() << "row " << row << " starts at " << index->rowStart(row)
                                                         << " after " << index->rowStart(row - 1) << " " << when;
            }
            const int32_t known = std::min(index->exactRows() + 1, index->rowCount());
            for (int32_t row = 0; row < known; ++row) {
                if (row >= whole->rowCount() || index->rowStart(row) != whole->getRowStart(row))
                    return ::testing::AssertionFailure()
                           << "exact row " << row << " starts at " << index->rowStart(row) << ", laid out whole at "
                           << (row < whole->rowCount() ? whole->getRowStart(row) : -1) << " " << when;
            }
            if (!index->chunkCountsHold())
                return ::testing::AssertionFailure() << "the chunks counted are not those walked " << when;
            if (!index->chunkCountsHold())
                return ::testing::AssertionFailure() << "the chunks counted are not those walked " << when;
            if (windowed->getLineEntry(0).subLineCount != index->rowCount())
                return ::testing::AssertionFailure() << "the entry counts " << windowed->getLineEntry(0).subLineCount
                                                     << " rows, the index " << index->rowCount() << " " << when;
            if (index->settled() && index->rowCount() != whole->rowCount())
                return ::testing::AssertionFailure()
                       << index->rowCount() << " rows settled, " << whole->rowCount() << " laid out whole " << when;
            return ::testing::AssertionSuccess();
        };
        int32_t needed = 0; // rows that must be exact since the width was set
        for (int step = 0; step < 6; ++step) {
            if (step == 0 || pick(3) == 0) {
                needed = 0;
                // A width: wrapping turned on, or the window resized.
                // Another width than the last: rows of the same width stand.
                int width = context->wrapWidth();
                while (width == context->wrapWidth())
                    width = (30 + pick(80)) * uitest::MONO_CELL + pick(uitest::MONO_CELL);
                context->setWrap(true, width);
                cache->invalidateAll();
                windowed->invalidateRows();
                where += ", width " + std::to_string(context->wrapWidth());
                const corvel::LongLineIndex* index = windowed->longLine(0);
                ASSERT_NE(nullptr, index) << where;
                ASSERT_EQ(0, index->exactRows()) << where << ": rows wrapped before anyone looked";
                ASSERT_TRUE(checkRows("once wrapped")) << where;
            }
            const corvel::LongLineIndex* index = windowed->longLine(0);
            ASSERT_NE(nullptr, index) << where;
            const int32_t length = index->length();
            const int32_t rows = cache->getLine(0)->rowCount();
            if (pick(2) == 0) {
                const int32_t row = pick(std::min(rows, index->rowCount()));
                corvel::afUnicode* shown = windowed->getLineForRows(0, row, row + 2);
                ASSERT_NE(nullptr, shown) << where;
                needed = std::max(needed, shown->windowRow() + shown->rowCount());
                ASSERT_EQ(std::min(row, rows - 1), shown->windowRow()) << where;
            } else {
                const int32_t column = step == 5 ? length : pick(length + 1);
                const int32_t row = windowed->longLineRowAt(0, column);
                corvel::afUnicode* whole = cache->getLine(0);
                int32_t expected = 0;
                while (expected + 1 < whole->rowCount() && whole->getRowStart(expected + 1) <= column)
                    ++expected;
                ASSERT_EQ(expected, row) << where << ", the row of column " << column;
                needed = std::max(needed, row + 1);
            }
            ASSERT_TRUE(checkRows("after a look")) << where;
            // Wrapped as far as needed and a row or two past, not on to the end.
            if (!index->settled()) {
                ASSERT_LE(index->exactRows(), needed + 4) << where;
            }
            if (pick(2) == 0) {
                const int32_t at = pick(length);
                if (pick(3) == 0)
                    remove(at, std::min(length - at, 1 + pick(8)));
                else
                    insert(at, tabs && pick(2) ? L"\tx" : L"Word ");
                std::wstring& line = text.lines[0];
                for (size_t tab = line.find(L"\t "); tab != std::wstring::npos; tab = line.find(L"\t "))
                    insert(static_cast<int32_t>(tab) + 1, L"x");
                ASSERT_TRUE(checkRows("after an edit")) << where;
            }
        }
        while (windowed->settleSome(1 + pick(20000))) {
        }
        ASSERT_TRUE(checkRows("settled")) << where;
        ASSERT_TRUE(windowed->longLine(0)->settled()) << where;
    }
}

// The faces a long line's characters are drawn in change while its text stays: a parse lands
// on a line measured plain (keys made bold), a grammar's styles go, a quote typed makes the
// rest of the line a bold string once parsed, a theme makes a style bold, the font changes.
// The line's x positions, hits, moves and rows must then be those of the line laid out whole
// in its new faces. Caught: a parse that left the text as it was kept the chunks' widths and
// the rows measured in the old faces; and, in a wrapped line with Arabic words, whose chunks
// are left unmeasured until someone asks for their x, kept the rows wrapped in the old faces.
TEST_F(LongLineLayoutTest, ALineWhoseFacesChangeIsMeasuredInItsNewOnes) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    styles.styles[2] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 2};
    styles.styles[3] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 0};
    {
        corvel::CharWidths widths;
        const int plainX = widths.forStyle(0, *context)['x' - 0x20];
        ASSERT_NE(plainX, widths.forStyle(1, *context)['x' - 0x20]) << "bold is as wide as plain: nothing to see";
    }
    using Runs = std::vector<std::pair<int32_t, uint16_t>>;
    const Runs keys = {{0, 0}, {30, 1}, {34, 0}, {90, 2}, {95, 0}, {200, 1}, {231, 0}, {330, 1}, {332, 0}};
    enum How { PARSED, TYPED_THEN_PARSED, THEME, FONT };
    const struct {
        const char* what;
        How how;
        Runs before;
        Runs after;
    } cases[] = {
        {"a parse makes keys bold", PARSED, {}, keys},
        {"the grammar's styles go", PARSED, keys, {}},
        {"a parse moves the bold keys", PARSED, keys, {{0, 0}, {40, 1}, {44, 0}, {180, 1}, {260, 0}}},
        {"a parse makes the line's end bold", PARSED, {{0, 0}}, {{0, 0}, {350, 1}}},
        {"a quote typed makes the rest a bold string", TYPED_THEN_PARSED, keys, {{0, 0}, {30, 1}, {34, 0}, {50, 1}}},
        {"a parse changes no face",
         PARSED,
         keys,
         {{0, 3}, {30, 1}, {34, 3}, {90, 2}, {95, 3}, {200, 1}, {231, 0}, {330, 1}, {332, 0}}},
        {"a theme makes a style bold", THEME, {{0, 3}, {30, 0}, {60, 3}, {300, 0}}, {}},
        {"the font grows", FONT, keys, {}},
    };
    std::mt19937 random(4749);
    // A tab's stop takes up what the text before it grew by: most lines have none.
    for (const int settings : {0, 1, 2, 3, 4}) {
        const int wrapColumns = settings % 2 || settings == 4 ? 30 : 0;
        const bool tabs = settings == 2 || settings == 3;
        const bool shaped = settings == 4;
        for (const auto& change : cases) {
            const std::string named = std::string(change.what) + (wrapColumns ? ", wrapped" : "") +
                                      (tabs ? ", with tabs" : "") + (shaped ? ", with Arabic words" : "");
            text.runs = change.before;
            styles.styles[3].flags = 0;
            context->setFontFamily(uitest::monoFontManager().getFontGroup({L"CorvelMono"}, uitest::MONO_POINTS), 0, 0);
            // Wrapped lines a few rows at a time are ASCII and tabs.
            std::wstring line = wrapColumns ? summedLine(random, 400) : makeLine(random, 400, false);
            if (!tabs)
                std::replace(line.begin(), line.end(), L'\t', L'x');
            for (size_t at = 7; shaped && at < line.size(); at += 19)
                line.insert(at, L" \x0645\x0631\x062D\x0628\x0627 ");
            bindBoth(line, wrapColumns);
            // Measured, and every row wrapped, in the faces before; with Arabic words, only
            // wrapped, as rows looked at (the x of every column would measure every chunk).
            if (shaped) {
                windowed->getSubLineCount(0, false);
                while (windowed->settleSome(100)) {
                }
            } else {
                ASSERT_TRUE(wrapColumns ? agreesWrapped() : agrees()) << named << ", before";
            }
            switch (change.how) {
            case TYPED_THEN_PARSED:
                insert(50, L"\"");
                text.runs = change.after;
                relaid();
                break;
            case PARSED:
                text.runs = change.after;
                relaid();
                break;
            case THEME:
                // As the editor does for a new theme, or a new font.
                styles.styles[3].flags = 1;
                cache->invalidateAll();
                windowed->invalidateAll();
                break;
            case FONT:
                context->setFontFamily(uitest::monoFontManager().getFontGroup({L"CorvelMono"}, uitest::MONO_POINTS + 4),
                                       0, 0);
                cache->invalidateAll();
                windowed->invalidateAll();
                break;
            }
            if (wrapColumns) {
                // Rows wrapped again as after an edit: those known exact are the whole line's
                // at once, the rest once settled (as the editor's timer does, a slice at a time).
                windowed->getSubLineCount(0, false);
                const corvel::LongLineIndex* index = windowed->longLine(0);
                ASSERT_NE(nullptr, index) << named;
                corvel::afUnicode* whole = cache->getLine(0);
                for (int32_t row = 0; row < std::min(index->exactRows(), whole->rowCount()); ++row)
                    ASSERT_EQ(whole->getRowStart(row), index->rowStart(row)) << named << ", exact row " << row;
                while (windowed->settleSome(100)) {
                }
            }
            ASSERT_TRUE(wrapColumns ? agreesWrapped() : agrees()) << named << ", after";
        }
    }
    context->setFontFamily(uitest::monoFontManager().getFontGroup({L"CorvelMono"}, uitest::MONO_POINTS), 0, 0);
}

// A word of Latin letters and an Arabic word with nothing between them to break at, longer
// than a row: the row ends where the room does, between two Arabic letters in plain letters,
// and the line is laid out whole (its rows there are not the whole line's). A parse that makes
// the Latin letters bold, a pixel wider, ends the row before the Arabic word: the line is
// wrapped in rows again, not laid out whole until an edit there.
TEST_F(LongLineLayoutTest, ALineLaidOutWholeForARowCuttingAnArabicWordIsWrappedInRowsOnceItsFacesMoveTheCut) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    bindBoth(std::wstring(200, L'x') + jsonObjects(300), 9);
    const int32_t first = cache->getLine(0)->getRowStart(1);
    const int32_t columns = cache->getLine(0)->getRowStart(2) - first; // in the rows after the first
    const std::wstring before = std::wstring(first - 1, L'x') + L" ";
    const int32_t at = static_cast<int32_t>(before.size());
    const std::wstring line =
        before + std::wstring(columns - 1, L'a') + L"\x0645\x0631\x062D\x0628\x0627 " + jsonObjects(300);
    text.runs.clear();
    bindBoth(line, 9);
    ASSERT_EQ(at, cache->getLine(0)->getRowStart(1));
    ASSERT_EQ(at + columns, cache->getLine(0)->getRowStart(2))
        << "the row does not cut the Arabic word: nothing to see";
    // The rows there looked at.
    ASSERT_NE(nullptr, windowed->getLineAt(0, at));
    ASSERT_EQ(nullptr, windowed->longLine(0)) << "laid out in windows with a row cutting an Arabic word";
    text.runs = {{0, 0}, {at, 1}, {at + columns - 1, 0}};
    relaid();
    ASSERT_LE(cache->getLine(0)->getRowStart(2), at + columns - 1) << "bold, the row still cuts the Arabic word";
    EXPECT_NE(nullptr, windowed->longLine(0));
    EXPECT_TRUE(agreesWrapped());
    EXPECT_NE(nullptr, windowed->longLine(0)) << "laid out whole again once every column was looked at";
}

// A parse that comes after an edit, before anything wrapped the rows again, may restyle the
// chunk the edit changed, whose faces are no longer known: the rows after the edit, wrapped
// before it in the old faces, are wrapped again past that chunk before they may meet the old
// ones. The parse makes bold the start of the row after the edit, as far as the chunk's end,
// where the row before keeps its end.
TEST_F(LongLineLayoutTest, AParseAfterAnEditRestylesTheRowsOverTheChunkItChanged) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    std::mt19937 random(4751);
    int rowsMoved = 0; // trials whose parse moved the end of the row it made bold
    for (int trial = 0; trial < 60; ++trial) {
        std::wstring line = summedLine(random, 400);
        std::replace(line.begin(), line.end(), L'\t', L'x');
        text.runs.clear();
        bindBoth(line, 30);
        // The edit wraps no row: nothing looks at the line until the parse has come.
        windowed->setRowsAhead(0);
        windowed->getSubLineCount(0, false);
        while (windowed->settleSome(100)) {
        }
        // An edit inside a chunk, a row starting after it in the same chunk.
        corvel::LongLineIndex* index = windowed->longLine(0);
        ASSERT_NE(nullptr, index);
        const int32_t at = 20 + static_cast<int32_t>(random() % 300);
        const int32_t chunk = index->chunkAtColumn(at);
        const int32_t by = trial % 2 ? 1 : -2;
        const int32_t chunkEnd = index->startOf(chunk + 1) + by;
        const int32_t next = index->rowStart(index->rowAtColumn(at + 2) + 1) + by;
        if (at - 1 <= index->startOf(chunk) || next <= at + 1 || next >= chunkEnd)
            continue;
        std::vector<int32_t> before;
        for (int32_t row = 0; row < index->rowCount(); ++row)
            before.push_back(index->rowStart(row) + (index->rowStart(row) > at ? by : 0));
        if (by > 0)
            insert(at, L"x");
        else
            remove(at, -by);
        text.runs = {{0, 0}, {next, 1}, {chunkEnd, 0}};
        relaid();
        windowed->getSubLineCount(0, false);
        while (windowed->settleSome(100)) {
        }
        index = windowed->longLine(0);
        ASSERT_NE(nullptr, index);
        corvel::afUnicode* whole = cache->getLine(0);
        const std::string named = "trial " + std::to_string(trial) + ", edit at " + std::to_string(at) + ", bold " +
                                  std::to_string(next) + " to " + std::to_string(chunkEnd);
        ASSERT_EQ(whole->rowCount(), index->rowCount()) << named;
        for (int32_t row = 0; row < whole->rowCount(); ++row)
            ASSERT_EQ(whole->getRowStart(row), index->rowStart(row)) << named << ", row " << row;
        // The row made bold ends elsewhere now.
        const auto old = std::upper_bound(before.begin(), before.end(), next);
        const int32_t row = whole->getRowFromOffset(next, false) + 1;
        if (old != before.end() && row < whole->rowCount() && whole->getRowStart(row) != *old)
            ++rowsMoved;
    }
    EXPECT_GT(rowsMoved, 0) << "no parse moved the end of a row: nothing was seen";
}

// Only the chunks whose characters' faces changed are measured again: a parse on a long
// line changes the styles of what the parser reads of it, not of the rest.
TEST_F(LongLineLayoutTest, OnlyTheChunksWhoseFacesChangedAreMeasuredAgain) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    styles.styles[2] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 0};
    using Runs = std::vector<std::pair<int32_t, uint16_t>>;
    const Runs keys = {{0, 0}, {30, 1}, {34, 0}, {200, 1}, {231, 0}};
    const struct {
        const char* what;
        Runs before;
        Runs after;
    } cases[] = {
        {"the same styles", keys, keys},
        {"other styles in the same faces", keys, {{0, 2}, {30, 1}, {34, 2}, {200, 1}, {231, 0}}},
        {"one key more", keys, {{0, 0}, {30, 1}, {34, 0}, {100, 1}, {101, 0}, {200, 1}, {231, 0}}},
        {"a key gone", keys, {{0, 0}, {200, 1}, {231, 0}}},
        {"a key one unit longer", keys, {{0, 0}, {30, 1}, {35, 0}, {200, 1}, {231, 0}}},
        {"a chunk's units alone", {}, {{0, 0}, {64, 1}, {80, 0}}},
        {"the end from a chunk's start", {}, {{0, 0}, {352, 1}}},
        {"everything", {}, {{0, 1}}},
        {"nothing any more", keys, {}},
    };
    std::mt19937 random(31);
    // Without tabs, whose stops would take up what the text before them grew by.
    std::wstring line = makeLine(random, 400, false);
    std::replace(line.begin(), line.end(), L'\t', L'x');
    corvel::CharWidths ascii;
    corvel::afUnicode scratch;
    corvel::LongLineMeasure measure{*context, scratch, &ascii};
    for (const auto& change : cases) {
        text.lines = {line};
        text.runs = change.before;
        corvel::LongLineIndex index(text, 0, static_cast<int32_t>(line.size()), 16);
        const int32_t width = index.width(measure);
        std::vector<corvel::afUnicodeStyleCell> before;
        corvel::afUnicode read;
        text.readLine(0, read);
        before = read.cells();
        text.runs = change.after;
        text.readLine(0, read);
        std::vector<corvel::StyleRun> runs;
        text.readStyleRuns(0, runs);
        const bool restyled = index.restyled(runs, *context);
        bool any = false;
        for (int32_t k = 0; k < index.chunkCount(); ++k) {
            bool changed = false;
            for (int32_t i = index.startOf(k); i < index.startOf(k + 1); ++i)
                changed = changed ||
                          styles.styleFor(before[i].styleId).flags != styles.styleFor(read.cells()[i].styleId).flags;
            any = any || changed;
            EXPECT_EQ(changed, !index.chunk(k).measured)
                << change.what << ": chunk " << k << " at " << index.startOf(k);
        }
        EXPECT_EQ(any, restyled) << change.what;
        // Measured again, the line is as wide as one measured afresh.
        corvel::LongLineIndex fresh(text, 0, static_cast<int32_t>(line.size()), 16);
        EXPECT_EQ(fresh.width(measure), index.width(measure)) << change.what;
        EXPECT_EQ(any, fresh.width(measure) != width) << change.what;
    }
}

// A restyle stops past the line's last run and the chunks known to be in its face: checked
// against one that compares every chunk, through generated edits, parses that change the
// line's start, its tail's face or both, and measures of parts of it or all.
TEST_F(LongLineLayoutTest, ARestyleStoppingPastTheLastRunAgreesWithOneOfEveryChunk) {
    styles.styles[1] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 1};
    styles.styles[2] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 2};
    styles.styles[3] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, 0};
    corvel::CharWidths ascii;
    corvel::afUnicode scratch;
    corvel::LongLineMeasure measure{*context, scratch, &ascii};
    std::mt19937 random(5047);
    auto below = [&random](int32_t n) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(std::max(1, n)));
    };
    int sameTail = 0;
    // The runs move with the text, as a document moves them with an edit.
    auto moveRuns = [this](int32_t column, int32_t count) {
        std::vector<std::pair<int32_t, uint16_t>> moved;
        for (auto run : text.runs) {
            if (run.first > column)
                run.first = count > 0 ? run.first + count : std::max(column, run.first + count);
            if (!moved.empty() && moved.back().first == run.first)
                moved.pop_back();
            moved.push_back(run);
        }
        text.runs = moved;
    };
    for (int round = 0; round < 40; ++round) {
        std::wstring line = makeLine(random, 300 + below(900), false);
        if (round % 2)
            std::replace(line.begin(), line.end(), L'\t', L'x');
        text.lines = {line};
        text.runs.clear();
        corvel::LongLineIndex quick(text, 0, static_cast<int32_t>(line.size()), 16);
        corvel::LongLineIndex whole(text, 0, static_cast<int32_t>(line.size()), 16);
        whole.setTailShortcut(false);
        uint16_t tailStyle = 0;
        for (int step = 0; step < 60; ++step) {
            const int32_t length = static_cast<int32_t>(text.lines[0].size());
            const std::string at = "round " + std::to_string(round) + ", step " + std::to_string(step);
            switch (below(6)) {
            case 0: { // typed or pasted
                const int32_t column = below(length + 1);
                const std::wstring units =
                    below(4) ? std::wstring(1, L"ab\"{x"[below(5)]) : makeLine(random, 120, false);
                text.lines[0].insert(column, units);
                moveRuns(column, static_cast<int32_t>(units.size()));
                quick.inserted(column, static_cast<int32_t>(units.size()));
                whole.inserted(column, static_cast<int32_t>(units.size()));
                break;
            }
            case 1: { // removed
                const int32_t column = below(length);
                const int32_t count = std::min(length - column, 1 + below(below(3) ? 3 : 200));
                text.lines[0].erase(column, count);
                moveRuns(column, -count);
                quick.removed(column, count);
                whole.removed(column, count);
                break;
            }
            case 2:
            case 3: { // parsed: runs over the line's start, its tail in one style, changed now and
                // then; a paint may measure the styles of this parse, or of one stored before it,
                // before the parse's report comes
                const uint16_t lastTail = tailStyle;
                if (below(4) == 0)
                    tailStyle = static_cast<uint16_t>(below(4));
                sameTail += tailStyle == lastTail;
                for (int parse = below(3) == 0 ? 0 : 1; parse < 2; ++parse) {
                    const int32_t limit = below(length);
                    text.runs.clear();
                    for (int32_t column = 0; column < limit; column += 1 + below(40))
                        text.runs.emplace_back(column, static_cast<uint16_t>(below(4)));
                    text.runs.emplace_back(limit, parse == 0 ? static_cast<uint16_t>(below(4)) : tailStyle);
                    if (parse == 0 || below(3) == 0) {
                        const int32_t k = below(quick.chunkCount() + 1);
                        ASSERT_EQ(whole.xOf(k, measure), quick.xOf(k, measure)) << at;
                    }
                }
                std::vector<corvel::StyleRun> runs;
                text.readStyleRuns(0, runs);
                const bool changedQuick = quick.restyled(runs, *context);
                ASSERT_EQ(whole.restyled(runs, *context), changedQuick) << at;
                break;
            }
            case 4: { // the part in view measured
                const int32_t k = below(quick.chunkCount() + 1);
                ASSERT_EQ(whole.xOf(k, measure), quick.xOf(k, measure)) << at;
                break;
            }
            default: { // the whole line's width, as a fresh measure has it
                ASSERT_EQ(whole.width(measure), quick.width(measure)) << at;
                corvel::LongLineIndex fresh(text, 0, static_cast<int32_t>(text.lines[0].size()), 16);
                ASSERT_EQ(fresh.width(measure), quick.width(measure)) << at;
                break;
            }
            }
            // The same chunks, the same ones waiting to be measured again.
            ASSERT_EQ(whole.chunkCount(), quick.chunkCount()) << at;
            for (int32_t k = 0; k < whole.chunkCount(); ++k) {
                ASSERT_EQ(whole.startOf(k), quick.startOf(k)) << at << ", chunk " << k;
                ASSERT_EQ(whole.chunk(k).measured, quick.chunk(k).measured) << at << ", chunk " << k;
                if (whole.chunk(k).measured) {
                    ASSERT_EQ(whole.chunk(k).faces, quick.chunk(k).faces) << at << ", chunk " << k;
                }
            }
        }
    }
    EXPECT_GT(sameTail, 300) << "the tail's face changed at nearly every parse: the shortcut was hardly tried";
}

namespace {

// A line for wrapping by count or by scan: JSON-like words, runs of blanks that hang past
// rows' ends (some longer than a row), words longer than a row, and a base64 blob, whose only
// places to break are its '+' and '/'; with tabs, the rows about them are scanned; with a
// letter not in ASCII, the line is laid out whole.
std::wstring rowsLine(std::mt19937& random, size_t units, bool tabs, bool unsummed) {
    const wchar_t* const WORDS[] = {L"{\"id\":", L"42,", L"Word ", L"a", L"bc", L"\":", L"x", L"-", L"(", L"[1,2]"};
    const wchar_t BASE64[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::wstring line;
    while (line.size() < units) {
        const unsigned kind = random() % 10;
        if (kind == 0) {
            line += std::wstring(1 + random() % 60, L' ');
        } else if (kind == 1) {
            line += std::wstring(20 + random() % 150, L'm');
        } else if (kind == 2) {
            for (unsigned n = 100 + random() % 400; n > 0; --n)
                line += BASE64[random() % 64];
        } else if (kind == 3 && tabs) {
            line += L"\tx";
        } else {
            line += WORDS[random() % std::size(WORDS)];
        }
    }
    if (unsummed)
        line.insert(random() % line.size(), L"\x00E9");
    // A blank after a tab is laid out as an item of its own: such a line is laid out whole.
    for (size_t at = line.find(L"\t "); at != std::wstring::npos; at = line.find(L"\t ", at))
        line[at + 1] = L'x';
    return line;
}

// The same rows, the same of them exact, and whether they are settled.
::testing::AssertionResult sameRows(const corvel::LongLineIndex& counted, const corvel::LongLineIndex& scanned) {
    if (counted.rowCount() != scanned.rowCount() || counted.exactRows() != scanned.exactRows() ||
        counted.settled() != scanned.settled())
        return ::testing::AssertionFailure()
               << "counted: " << counted.rowCount() << " rows, " << counted.exactRows() << " exact"
               << (counted.settled() ? ", settled" : "") << "; scanned: " << scanned.rowCount() << " rows, "
               << scanned.exactRows() << " exact" << (scanned.settled() ? ", settled" : "");
    for (int32_t row = 0; row < counted.rowCount(); ++row) {
        if (counted.rowStart(row) != scanned.rowStart(row))
            return ::testing::AssertionFailure()
                   << "row " << row << " starts at " << counted.rowStart(row) << " counted, at "
                   << scanned.rowStart(row) << " scanned (" << counted.exactRows() << " exact)";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Rows counted where every character is as wide are the rows a scan of every unit finds. Two
// indexes of one line, one counting and one scanning, are wrapped, settled, looked up and
// edited alike, and must hold the same rows, the same of them exact, at every step: over
// generated lines in a monospaced face whose bold is a pixel wider and in a proportional one,
// with tabs or without, with a letter not in ASCII or not, a highlighted start of short runs
// and a tail in one face (plain or bold), at rooms narrower than a character and wider than
// many words, in small chunks and the editor's.
TEST_F(LongLineLayoutTest, RowsCountedAreTheRowsScanned) {
    const uint32_t flags[] = {0, 1, 2, 8, 3};
    for (uint16_t id = 0; id < 5; ++id)
        styles.styles[id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, flags[id]};
    // A face missing from the system is replaced by a monospaced one: the first installed.
    const wchar_t* proportionalName = uitest::proportionalFace(uitest::monoFontManager());
    ASSERT_NE(nullptr, proportionalName) << "no proportional face is installed";
    corvel::afUnicodeContext proportional(&uitest::monoFontManager());
    proportional.setFontFamily(uitest::monoFontManager().getFontGroup({proportionalName}, 10), 0, 0);
    proportional.setStyleProvider(&styles);
    {
        corvel::CharWidths widths, proportionalWidths;
        ASSERT_EQ(uitest::MONO_CELL, widths.uniformWidth(0, *context)) << "the made face is not monospaced";
        ASSERT_NE(widths.uniformWidth(0, *context), widths.uniformWidth(1, *context)) << "bold is as wide as plain";
        ASSERT_EQ(0, proportionalWidths.uniformWidth(0, proportional))
            << "the face " << ::testing::PrintToString(std::wstring(proportionalName)) << " is monospaced";
    }
    std::mt19937 random(20250);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(std::max(1, n))); };
    int counted = 0; // steps whose rows were settled by counting somewhere
    for (int round = 0; round < 24; ++round) {
        corvel::afUnicodeContext& face = round % 3 == 2 ? proportional : *context;
        const bool tabs = round % 4 >= 2;
        const bool unsummed = round % 8 == 7;
        text.lines = {rowsLine(random, 3000 + pick(9000), tabs, unsummed)};
        const int32_t head = round % 2 ? pick(3000) : 0;
        text.runs.clear();
        for (int32_t column = 0; column < head; column += 1 + pick(8))
            text.runs.emplace_back(column, static_cast<uint16_t>(pick(5)));
        text.runs.emplace_back(head, static_cast<uint16_t>(pick(3) == 0 ? 1 : 0));
        const int32_t chunkSize = round % 2 ? corvel::LineCache::CHUNK_SIZE : 16;
        const int32_t length = static_cast<int32_t>(text.lines[0].size());
        corvel::LongLineIndex counting(text, 0, length, chunkSize);
        corvel::LongLineIndex scanning(text, 0, length, chunkSize);
        scanning.setRowShortcut(false);
        corvel::CharWidths countingWidths, scanningWidths;
        corvel::afUnicode countingScratch, scanningScratch;
        corvel::LongLineMeasure countingMeasure{face, countingScratch, &countingWidths};
        corvel::LongLineMeasure scanningMeasure{face, scanningScratch, &scanningWidths};
        // Each step on both indexes; whether it held must agree too.
        auto both = [&](auto step) { return step(counting, countingMeasure) == step(scanning, scanningMeasure); };
        int32_t firstRoom = 0, room = 0, rowsAhead = 0;
        for (int step = 0; step < 40; ++step) {
            const std::string where = "round " + std::to_string(round) + ", step " + std::to_string(step);
            const int32_t now = static_cast<int32_t>(text.lines[0].size());
            const int kind = step == 0 ? 0 : pick(8);
            bool agreed = true;
            if (kind == 0) {
                // A new width: narrower than a character now and then, rarely a multiple of one,
                // the first row's room another than the rest's now and then.
                room = pick(10) == 0 ? 1 + pick(uitest::MONO_CELL) : (5 + pick(100)) * uitest::MONO_CELL + pick(12);
                firstRoom = pick(3) == 0 ? room + pick(4) * uitest::MONO_CELL : room;
                rowsAhead = pick(3);
            } else if (kind == 1) {
                const int32_t units = 1 + pick(5000);
                agreed = both([&](corvel::LongLineIndex& index, corvel::LongLineMeasure& measure) {
                    return index.settleSome(units, measure);
                });
            } else if (kind == 2) {
                const int32_t column = pick(now + 1);
                agreed = both([&](corvel::LongLineIndex& index, corvel::LongLineMeasure& measure) {
                    return index.settleColumn(column, measure);
                });
            } else if (kind == 3) {
                const int32_t row = pick(counting.rowCount() + 2);
                agreed = both([&](corvel::LongLineIndex& index, corvel::LongLineMeasure& measure) {
                    return index.settleRow(row, measure);
                });
            } else if (kind <= 5) {
                // Typed or pasted: words, blanks, a blob, now and then a tab.
                const int32_t column = pick(now + 1);
                const std::wstring units = kind == 4 ? std::wstring(1, L"ab {\"x"[pick(6)])
                                                     : rowsLine(random, 1 + pick(300), tabs && pick(2), false);
                text.lines[0].insert(column, units);
                counting.inserted(column, static_cast<int32_t>(units.size()));
                scanning.inserted(column, static_cast<int32_t>(units.size()));
            } else if (kind == 6 && now > 1) {
                const int32_t column = pick(now - 1);
                const int32_t count = std::min(now - column, 1 + pick(pick(4) ? 4 : 400));
                text.lines[0].erase(column, count);
                counting.removed(column, count);
                scanning.removed(column, count);
            }
            ASSERT_TRUE(agreed) << where << ": a settle held one way and not the other";
            // As a paint does after every change: wrapped again where the change needs it.
            ASSERT_TRUE(both([&](corvel::LongLineIndex& index, corvel::LongLineMeasure& measure) {
                return index.wrap(firstRoom, room, rowsAhead, measure);
            })) << where
                << ": wrapped one way and not the other";
            ASSERT_TRUE(sameRows(counting, scanning)) << where;
            counted += counting.exactRows() > 1 && &face == context.get() ? 1 : 0;
        }
        ASSERT_TRUE(both([&](corvel::LongLineIndex& index, corvel::LongLineMeasure& measure) {
            return index.settleRow(INT32_MAX, measure);
        })) << "round "
            << round << ", settled";
        ASSERT_TRUE(sameRows(counting, scanning)) << "round " << round << ", settled";
    }
    EXPECT_GT(counted, 200) << "few rows were wrapped in the monospaced face: counting was hardly tried";
}

namespace {

// Counts the units read from its lines, however they are asked for.
class CountedLines : public edtest::TextLines {
public:
    void readRange(int32_t line, int32_t start, int32_t count, corvel::afUnicode& record) override {
        edtest::TextLines::readRange(line, start, count, record);
        unitsRead += static_cast<int64_t>(record.text().size());
    }
    int64_t unitsRead = 0;
};

} // namespace

// After a change near a wrapped line's start, settling its rows reads the rest of the line about
// once, wherever its tabs stand, and leaves the rows a fresh wrap finds. Caught: with a tab
// before the change and none after it, each row that met an old one read every unit from the
// change to it again, and indenting a wrapped line of 10 MB with the caret at its end never
// ended.
TEST_F(LongLineLayoutTest, SettlingAfterAChangeReadsTheLineAboutOnce) {
    struct Case {
        const char* name;
        int32_t tabAt; // -1: no tab
        int32_t editAt;
    };
    const Case cases[] = {
        {"a tab at the start, the change after it", 0, 100},
        {"a tab at the start, the change in the middle", 0, 100000},
        {"a tab after the change", 150000, 100},
        {"no tab", -1, 100},
    };
    std::mt19937 random(4711);
    const std::wstring words = rowsLine(random, 200000, false, false);
    const int32_t room = 80 * uitest::MONO_CELL;
    for (const Case& c : cases) {
        CountedLines lines;
        lines.lines = {words};
        if (c.tabAt >= 0)
            lines.lines[0].insert(static_cast<size_t>(c.tabAt), L"\tx");
        corvel::CharWidths widths;
        corvel::afUnicode scratch;
        corvel::LongLineMeasure measure{*context, scratch, &widths};
        corvel::LongLineIndex index(lines, 0, static_cast<int32_t>(lines.lines[0].size()), LineCache::CHUNK_SIZE);
        ASSERT_TRUE(index.wrap(room, room, 0, measure)) << c.name;
        ASSERT_TRUE(index.settleRow(INT32_MAX, measure)) << c.name;
        lines.lines[0].insert(static_cast<size_t>(c.editAt), L"Word ");
        index.inserted(c.editAt, 5);
        // As a paint does after the change, then as the caret's row at the line's end does.
        ASSERT_TRUE(index.wrap(room, room, 0, measure)) << c.name;
        lines.unitsRead = 0;
        ASSERT_TRUE(index.settleRow(INT32_MAX, measure)) << c.name;
        const int64_t length = static_cast<int64_t>(lines.lines[0].size());
        EXPECT_LE(lines.unitsRead, 3 * length)
            << c.name << ": " << lines.unitsRead << " units read for a line of " << length;
        corvel::CharWidths freshWidths;
        corvel::afUnicode freshScratch;
        corvel::LongLineMeasure freshMeasure{*context, freshScratch, &freshWidths};
        corvel::LongLineIndex fresh(lines, 0, static_cast<int32_t>(length), LineCache::CHUNK_SIZE);
        ASSERT_TRUE(fresh.wrap(room, room, 0, freshMeasure)) << c.name;
        ASSERT_TRUE(fresh.settleRow(INT32_MAX, freshMeasure)) << c.name;
        EXPECT_TRUE(sameRows(index, fresh)) << c.name;
    }
}

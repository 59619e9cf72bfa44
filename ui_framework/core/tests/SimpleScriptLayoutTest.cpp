// Lines in simple scripts (printable ASCII and tabs, accented Latin, Greek, Cyrillic, CJK)
// are laid out without the itemizer and the line breaker, and their short items without the
// shaper where the face shaped them before; here each is held to the same line laid out
// through them: every array the layout exposes, its rows at several widths, the x of
// every column, the column under every x, the caret stops and the pixels drawn must be the same.
#include "support/LayoutComparison.h"
#include "support/TextFixture.h"

#include "corvel/ui/BreakMemory.h"

#include "zem/log/LogManager.h"

#include <cstdio>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

using corvel::afUnicode;
using corvel::afUnicodeItem;

// What the generated lines are made of, a run of one class at a time: its characters are
// single units, or surrogate pairs.
struct CharClass {
    const wchar_t* units;
    int longestRun;
    bool pairs = false;
};
const CharClass CLASSES[] = {
    {L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 8},
    {L"0123456789", 6},
    {L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 4},
    {L" ", 3},
    {L"\t", 2},
    {L"\x00E9\x00C5\x00FC\x00DF\x00F1\x00C0\x0151\x0142\x017E\x0100", 4},
    {L"\x03BB\x03CC\x03B3\x03BF\x03C2\x0391\x03A9", 5},
    {L"\x0416\x0438\x0432\x0410\x044F", 5},
    {L"\x4FDD\x5B58\x6587\x4EF6\x4E2D\x9879\x76EE\x3400\x9FA5", 5},
    {L"\x3042\x3061\x3087\x3063\x30E6\x30FC\x30B6\x30A1\x3005", 5},
    {L"\xD55C\xAE00\xAC00\xD7A3", 4},
    {L"\xFF21\xFF11\xFF12\xFF41\xFF10", 3},
    {L"\x3001\x3002\xFF0C\x300C\x300D\xFF1A\xFF1F\xFF08\xFF09", 2},
    // Emoji standing alone: the first and last of each block taken, a skin tone's neighbours.
    {L"\xD83C\xDF00\xD83D\xDE00\xD83D\xDE4F\xD83D\xDE80\xD83D\xDEFF\xD83E\xDD00\xD83E\xDDFF"
     L"\xD83C\xDFFA\xD83D\xDC00\xD83C\xDF89\xD83D\xDC4D",
     3, true},
};

// Faces the style ids draw in: plain, bold, italic, a fresh style's flags, bold italic, underlined.
const uint32_t STYLE_FLAGS[] = {0, 1, 2, 8, 3, 4};
constexpr uint16_t STYLE_COUNT = sizeof(STYLE_FLAGS) / sizeof(STYLE_FLAGS[0]);

std::wstring generate(std::mt19937& random, size_t length) {
    std::wstring text;
    while (text.size() < length) {
        const CharClass& kind = CLASSES[random() % (sizeof(CLASSES) / sizeof(CLASSES[0]))];
        const size_t width = kind.pairs ? 2 : 1;
        const size_t characters = std::wcslen(kind.units) / width;
        for (int run = 1 + static_cast<int>(random() % kind.longestRun); run > 0 && text.size() < length; --run)
            text.append(kind.units + random() % characters * width, width);
    }
    return text;
}

std::wstring repeated(const std::wstring& piece, size_t length) {
    std::wstring text;
    while (text.size() < length)
        text += piece;
    text.resize(length);
    return text;
}

std::string shown(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < 160; ++i) {
        const wchar_t c = text[i];
        char code[8];
        if (c == L'\t')
            std::snprintf(code, sizeof(code), "\\t");
        else if (c >= 0x20 && c < 0x7F)
            std::snprintf(code, sizeof(code), "%c", static_cast<char>(c));
        else
            std::snprintf(code, sizeof(code), "\\u%04X", static_cast<unsigned>(c));
        out += code;
    }
    if (text.size() > 160)
        out += "... (" + std::to_string(text.size()) + " units)";
    return out;
}

class SimpleScriptLayoutTest : public uitest::TextFixture {
protected:
    void SetUp() override {
        uitest::TextFixture::SetUp();
        for (uint16_t id = 0; id < STYLE_COUNT; ++id)
            styles.styles[id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, STYLE_FLAGS[id]};
        plain.setPlainPath(true);
        ASSERT_NE(context->simpleScriptItemizer(), nullptr);
    }

    bool layBoth(const std::wstring& text, const std::vector<uint16_t>& styleIds) {
        bool laid = true;
        for (afUnicode* layout : {&line, &plain}) {
            uitest::setStyledText(*layout, text, styleIds);
            laid = layout->process(*context) && laid;
        }
        return laid;
    }

    // The line laid out unwrapped and at a few widths, each compared whole.
    ::testing::AssertionResult laidOutAlike(const std::wstring& text, const std::vector<uint16_t>& styleIds = {},
                                            const std::vector<int>& widths = {0, 360, 431, 600}) {
        const bool drawn = text.size() < 2000;
        for (int width : widths) {
            context->setWrap(width > 0, width);
            if (!layBoth(text, styleIds))
                return ::testing::AssertionFailure() << "the line \"" << shown(text) << "\" was not laid out";
            std::string differs = uitest::arraysDiffer(line, plain);
            if (differs.empty())
                differs = uitest::hitsDiffer(line, plain);
            if (differs.empty() && drawn)
                differs = uitest::drawingDiffers(line, plain, *context, 3);
            if (!differs.empty())
                return ::testing::AssertionFailure()
                       << differs << ", wrapped at " << width << ", on the line \"" << shown(text) << "\"";
        }
        return ::testing::AssertionSuccess();
    }

    afUnicode plain;
};

TEST_F(SimpleScriptLayoutTest, ChosenLinesAreLaidOutAsThePlainPathLaysThemOut) {
    const std::vector<std::wstring> lines = {
        L"",
        L"a",
        L"7",
        L"-",
        L" ",
        L"\t",
        L"   ",
        L"\"key\":12,\"next\":[1.5,-3e+8,null],\"s\":\"a b\"}",
        L"a 1 b",
        L"x-y a- b a -b 1-2",
        L"-( $$ ,$ $, (a) [ x ] { \"q\" }",
        L"1 . 2 12ab ab12 +1 -1 #1 1% $1",
        L"a\tb",
        L"\t  x",
        L"a\t b\t\tc \t d",
        L"  \tx",
        L"\t\t",
        L"x\t ",
        L"a  b   c    d",
        L"   leading and trailing   ",
        L"thequickbrownfoxjumpsoverthelazydogthequickbrownfoxjumpsoverthelazydog and then words",
        L"na\x00EFve caf\x00E9 \x00C5ngstr\x00F6m-12",
        L"\x03BB\x03CC\x03B3\x03BF\x03C2 \x0416\x0438\x0432 x1",
        L"{\"name\":\"\x9879\x76EE "
        L"12\",\"tag\":\"\x4FDD\x5B58\x6587\x4EF6\x5931\x8D25\xFF0C\x8BF7\x7A0D\x540E\x3002\"}",
        L"\x30E6\x30FC\x30B6\x30FC \x3061\x3087\x3063\x3068 \x4EBA\x3005 \xFF21\xFF11\xFF12 \xD55C\xAE00",
        L"\x300C\x4E2D\x6587\x300D\x3001\x4E2D\x3002 a\x4E2D"
        L"1",
        L"\x4E2D\x3002\x6587\xFF0C\x5B57\x3001\x3042\x300C\x30A2\x300D\xD55C",
        L"{\"mood\":\"\xD83D\xDE00\",\"n\":12,\"s\":\"ok \xD83C\xDF89 done\"}",
        L"\xD83D\xDE00\xD83D\xDE01 \xD83D\xDE80\t\xD83E\xDD14 x\xD83D\xDC4D"
        L"1",
        L"  \xD83C\xDF00 \t \xD83D\xDE4F(\xD83D\xDEFF)\xD83E\xDDFF\x4E2D\xD83D\xDE00\x3002",
    };
    for (const std::wstring& text : lines)
        EXPECT_TRUE(laidOutAlike(text));
}

TEST_F(SimpleScriptLayoutTest, GeneratedLinesInMixedStylesAreLaidOutAsThePlainPathLaysThemOut) {
    std::mt19937 random(20261214);
    for (int n = 0; n < 160; ++n) {
        const std::wstring text = generate(random, 1 + random() % (n % 8 == 0 ? 400 : 70));
        std::vector<uint16_t> styleIds;
        if (n % 2 == 1) {
            for (size_t run = 0; run < 1 + random() % 9; ++run)
                styleIds.insert(styleIds.end(), 1 + random() % 5, static_cast<uint16_t>(random() % STYLE_COUNT));
        }
        ASSERT_TRUE(laidOutAlike(text, styleIds)) << "line " << n;
    }
}

// A face keeps the short items it shaped and placed, and lays them out again from its
// memory: more distinct items than it keeps (it starts again empty), laid out before they
// are kept and again after, plain and bold, must be laid out as the plain path lays them out.
TEST_F(SimpleScriptLayoutTest, ItemsAFaceShapedBeforeAreLaidOutAsThePlainPathLaysThemOut) {
    std::wstring text;
    for (int n = 0; n < 6000; ++n)
        text += L"{\"k" + std::to_wstring(n % 97) + L"\":" + std::to_wstring(n) + L"},";
    const std::vector<std::vector<uint16_t>> rounds = {{}, {}, {1}, {1}};
    for (size_t round = 0; round < rounds.size(); ++round)
        EXPECT_TRUE(laidOutAlike(text, rounds[round], {0, 431})) << "round " << round;
    // The same digits and words at other levels, beside right-to-left words: kept apart by
    // their analysis.
    const std::vector<std::wstring> mixed = {
        L"ab 12 cd", L"\x05D0\x05D1 12 ab \x05D2", L"12 \x0627\x0644 34 ab", L"ab 12 cd",
        L"\x05D0 ab 12 cd \x05D1", L"12 ab",
    };
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& line : mixed)
            EXPECT_TRUE(laidOutAlike(line)) << "round " << round;
    }
}

// The blanks between Arabic words keep the primary face, which has nothing for the script:
// shaped as plain text once the face is known to lack it, as the plain path does after asking.
// The log tells of it once, not for every blank of every line laid out.
TEST_F(SimpleScriptLayoutTest, ItemsOfAScriptTheFaceLacksAreLaidOutAsThePlainPathLaysThemOut) {
    const std::wstring arabic = L"\x0627\x0644\x0639\x0631\x0628\x064A\x0629 \x0643\x062A\x0627\x0628 \x0641\x064A";
    const std::vector<std::wstring> lines = {
        arabic,
        L"ab " + arabic + L" 12 cd",
        arabic + L"  \x05D0\x05D1 " + arabic,
        L"{\"k\":\"" + arabic + L"\",\"n\":[1, 2]}",
        arabic + L"\t" + arabic,
    };
    bool lacked = false;
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& text : lines) {
            EXPECT_TRUE(laidOutAlike(text, {0, 0, 0, 1, 1, 5})) << "round " << round;
            for (const afUnicodeItem& item : line.items())
                lacked = lacked || item.font->lacksScript(item.itemizerScript);
        }
    }
    EXPECT_TRUE(lacked) << "no item's face lacked its script: the case is not met";

    struct Count : zem::LogListener {
        void onLog(zem::LogMessage* record) override {
            failures += std::wcsstr(record->text(), L"Shaping failed") != nullptr;
        }
        int failures = 0;
    } log;
    zem::LogManager_Impl::instance().addListener(&log, false);
    for (const std::wstring& text : lines) {
        uitest::setStyledText(line, text, {0, 1});
        EXPECT_TRUE(line.process(*context));
    }
    zem::LogManager_Impl::instance().removeListener(&log);
    EXPECT_EQ(0, log.failures);
}

// Items longer than the breaker takes are cut at its last character stop, and the cut's
// second part broken as an item of its own.
TEST_F(SimpleScriptLayoutTest, RunsLongerThanTheBreakerTakesAreCutAsThePlainPathCutsThem) {
    std::mt19937 random(7);
    const std::vector<std::wstring> lines = {
        repeated(L"a", 32767),
        repeated(L"b", 32768),
        repeated(L"c", 32769),
        repeated(L"ab ", 33000),
        repeated(L"0123456789", 40000),
        repeated(L"-", 33001),
        repeated(L" ", 32770),
        L"1" + repeated(L"x", 32768) + L"(" + repeated(L"w ", 32769),
        repeated(L"{\"id\":12345,\"name\":\"abc def\",\"v\":[1,2.5,-3]},", 40000),
        generate(random, 36000),
    };
    for (const std::wstring& text : lines)
        EXPECT_TRUE(laidOutAlike(text, {0, 0, 1}, {0, 431}));
}

TEST_F(SimpleScriptLayoutTest, LinesWithUnitsPastTheSetTakeThePlainPath) {
    const std::vector<std::wstring> lines = {
        L"caf\x00A0 1",
        L"a\x05D0\x05D1 12 b",
        L"x\x07y",
        L"e\x0301",
        L"\xD83D\xDC4D\xD83C\xDFFD x",
        L"\xD83D\xDC68\x200D\xD83D\xDCBB",
        L"\x2764\xFE0F",
        L"a\xD83D b",
        L"\xDE00 c",
        L"\xD83C\xDDEB\xD83C\xDDF7",
        L"tail\x007F",
        L"\x3000\x4E2D",
        L"\x00D7\x00F7",
        L"\x2014\x201C",
    };
    for (const std::wstring& text : lines)
        EXPECT_TRUE(laidOutAlike(text));
}

// Lines with units outside the simple scripts go through the itemizer and the breaker, and the
// breaker's attributes of their short items are kept by their text and analysis: generated
// lines of JSON, words and numbers with right-to-left words, marks, joined emoji and controls
// among them, laid out before their items are kept and again after, plain and bold, and a line
// of more distinct items than the memory keeps (it starts again empty), must be laid out as the
// plain path lays them out.
TEST_F(SimpleScriptLayoutTest, ItemsBrokenBeforeAreLaidOutAsThePlainPathLaysThemOut) {
    const std::vector<std::wstring> pieces = {
        L"{\"", L"\":", L"\",\"", L"[1,2]", L"}", L"12", L"-3.5e+8", L"null", L" ", L"\t", L"word", L"a-b", L"(x)",
        L"\x4FDD\x5B58", L"\xD83D\xDE00", L"\x00E9t\x00E9",
        // Outside the set.
        L"\x0627\x0644\x0639\x0631\x0628\x064A\x0629", L"\x0643\x062A\x0627\x0628 \x0641\x064A", L"\x05D0\x05D1\x05D2",
        L"\x05E9\x05DC\x05D5\x05DD 12", L"e\x0301", L"a\x0308\x0323", L"\xD83D\xDC68\x200D\xD83D\xDCBB",
        L"\xD83D\xDC4D\xD83C\xDFFD", L"\x2764\xFE0F", L"\x00A0", L"\x0007", L"\x2014", L"\x3000"};
    std::mt19937 random(20261218);
    std::vector<std::wstring> lines;
    for (int n = 0; n < 60; ++n) {
        std::wstring text;
        const size_t length = 1 + random() % (n % 6 == 0 ? 600 : 90);
        while (text.size() < length)
            text += pieces[random() % pieces.size()];
        lines.push_back(text);
    }
    for (int round = 0; round < 2; ++round) {
        for (size_t n = 0; n < lines.size(); ++n) {
            std::vector<uint16_t> styleIds;
            if (n % 2 == 1)
                styleIds = {0, 0, 1, 1, 1, 5, 2, 2, 0};
            ASSERT_TRUE(laidOutAlike(lines[n], styleIds, {0, 431})) << "round " << round << ", line " << n;
        }
    }
    EXPECT_GT(context->breakMemory().size(), 0u) << "no item's attributes were kept: the case is not met";
    // More distinct short items than are kept, each beside a right-to-left word.
    std::wstring many;
    for (size_t n = 0; n < corvel::BreakMemory::MOST_ITEMS + 500; ++n)
        many += L"k" + std::to_wstring(n) + L" \x05D0 ";
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(laidOutAlike(many, {}, {0})) << "round " << round;
    EXPECT_LE(context->breakMemory().size(), corvel::BreakMemory::MOST_ITEMS);
}

// The itemizer's analysis depends on its settings: under others the shortcut must step aside.
TEST_F(SimpleScriptLayoutTest, TheShortcutStepsAsideWhenTheItemizersSettingsChange) {
    ASSERT_TRUE(laidOutAlike(L"ab 12"));
    context->scriptState()->uBidiLevel = 1;
    EXPECT_EQ(context->simpleScriptItemizer(), nullptr);
    EXPECT_TRUE(laidOutAlike(L"ab 12 (x) y"));
    context->scriptState()->uBidiLevel = 0;
    EXPECT_NE(context->simpleScriptItemizer(), nullptr);
}

} // namespace

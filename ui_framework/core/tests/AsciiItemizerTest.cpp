// Lines of printable ASCII and tabs are laid out without the itemizer and the line breaker;
// here each is held to the same line laid out through them: every array the layout exposes,
// its rows at several widths, the x of every column, the column under every x, the caret
// stops and the pixels drawn must be the same.
#include "support/LayoutComparison.h"
#include "support/TextFixture.h"

#include <random>
#include <string>
#include <vector>

namespace {

using corvel::afUnicode;
using corvel::afUnicodeItem;

// What the generated lines are made of, a run of one class at a time.
struct CharClass {
    const wchar_t* units;
    int longestRun;
};
const CharClass CLASSES[] = {
    {L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 8},
    {L"0123456789", 6},
    {L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 4},
    {L" ", 3},
    {L"\t", 2},
};

// Faces the style ids draw in: plain, bold, italic, underlined, bold italic, strikeout.
const uint32_t STYLE_FLAGS[] = {0, 1, 2, 8, 3, 4};
constexpr uint16_t STYLE_COUNT = sizeof(STYLE_FLAGS) / sizeof(STYLE_FLAGS[0]);

std::wstring generate(std::mt19937& random, size_t length) {
    std::wstring text;
    while (text.size() < length) {
        const CharClass& kind = CLASSES[random() % (sizeof(CLASSES) / sizeof(CLASSES[0]))];
        const size_t units = std::wcslen(kind.units);
        for (int run = 1 + static_cast<int>(random() % kind.longestRun); run > 0 && text.size() < length; --run)
            text += kind.units[random() % units];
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
        if (c == L'\t')
            out += "\\t";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
    if (text.size() > 160)
        out += "... (" + std::to_string(text.size()) + " units)";
    return out;
}

class AsciiLayoutTest : public uitest::TextFixture {
protected:
    void SetUp() override {
        uitest::TextFixture::SetUp();
        for (uint16_t id = 0; id < STYLE_COUNT; ++id)
            styles.styles[id] = corvel::afUnicodeStyle{0xFFFFFFFF, 0xFF000000, 0, STYLE_FLAGS[id]};
        plain.setPlainPath(true);
        ASSERT_NE(context->asciiItemizer(), nullptr);
    }

    bool layBoth(const std::wstring& text, const std::vector<uint16_t>& styleIds) {
        bool laid = true;
        for (afUnicode* layout : {&line, &plain}) {
            layout->reset();
            layout->setText(text);
            layout->cells().assign(text.size(), corvel::afUnicodeStyleCell());
            for (size_t i = 0; i < text.size(); ++i)
                layout->cells()[i].styleId = styleIds.empty() ? 0 : styleIds[i % styleIds.size()];
            layout->setLogicalLength(static_cast<int>(text.size()));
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

TEST_F(AsciiLayoutTest, ChosenLinesAreLaidOutAsThePlainPathLaysThemOut) {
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
    };
    for (const std::wstring& text : lines)
        EXPECT_TRUE(laidOutAlike(text));
}

TEST_F(AsciiLayoutTest, GeneratedLinesInMixedStylesAreLaidOutAsThePlainPathLaysThemOut) {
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

// Items longer than the breaker takes are cut at its last character stop, and the cut's
// second part broken as an item of its own.
TEST_F(AsciiLayoutTest, RunsLongerThanTheBreakerTakesAreCutAsThePlainPathCutsThem) {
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

TEST_F(AsciiLayoutTest, LinesWithUnitsPastTheSetTakeThePlainPath) {
    const std::vector<std::wstring> lines = {
        L"caf\x00E9 1", L"a\x05D0\x05D1 12 b", L"x\x07y", L"ab\x0416", L"\xD83D\xDE00 x", L"tail\x007F",
    };
    for (const std::wstring& text : lines)
        EXPECT_TRUE(laidOutAlike(text));
}

// The itemizer's analysis depends on its settings: under others the shortcut must step aside.
TEST_F(AsciiLayoutTest, TheShortcutStepsAsideWhenTheItemizersSettingsChange) {
    ASSERT_TRUE(laidOutAlike(L"ab 12"));
    context->scriptState()->uBidiLevel = 1;
    EXPECT_EQ(context->asciiItemizer(), nullptr);
    EXPECT_TRUE(laidOutAlike(L"ab 12 (x) y"));
    context->scriptState()->uBidiLevel = 0;
    EXPECT_NE(context->asciiItemizer(), nullptr);
}

} // namespace

// The renderer draws a row's text in batches of pieces, one call for what shares a font and a
// colour; here every generated row is held to the same row drawn a piece at a time: lines in
// many scripts (combining marks, right to left, emoji, controls, tabs) in styled runs of several
// colours and faces, wrapped and not, scrolled, clipped, selected and under an overlay, with
// whitespace shown and hidden, in the made monospaced face and a proportional one, must give the
// same pixels byte for byte.
#include "support/DibTarget.h"
#include "support/LayoutComparison.h"
#include "support/TextFixture.h"

#include "corvel/ui/afUnicodeFontManager.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using corvel::afUnicode;
using corvel::ColorF;

struct CharClass {
    const wchar_t* units; // '|' parts units that go together (a base and its marks, a surrogate pair)
    int longestRun;
};
const CharClass CLASSES[] = {
    {L"a|b|c|x|y|z|E|Q|W|f|i|l|m|w|_", 8},
    {L"0|1|2|3|4|5|6|7|8|9", 6},
    {L"{\"|\":|\",\"|[|]|}|,|:|(|)|-|.|;|'|/|\\|=|+|*|&|!|?|<|>|#|%|$|@|^|~|`||", 4},
    {L" ", 3},
    {L"\t", 2},
    {L"\x00E9|\x00C5|\x00FC|\x00DF|\x00F1|\x0151|\x0142|\x017E", 4},
    {L"\x03BB|\x03CC|\x03B3|\x03BF|\x03C2|\x0391|\x03A9", 5},
    {L"\x0416|\x0438|\x0432|\x0410|\x044F", 5},
    {L"\x4FDD|\x5B58|\x6587|\x4EF6|\x4E2D|\x9879|\x76EE|\x3001|\x3002|\xFF0C", 5},
    {L"\x3042|\x3061|\x3087|\x3063|\x30E6|\x30FC|\x30B6|\x30A1", 5},
    {L"\xD55C|\xAE00|\xAC00|\xD7A3", 4},
    {L"\xD83D\xDE00|\xD83D\xDC4D|\x2764\xFE0F|\xD83C\xDF89", 2},
    {L"\x0645|\x0631|\x062D|\x0628|\x0627|\x0644|\x0661", 5},
    {L"\x05D0|\x05D1|\x05E9|\x05DC|\x05D5|\x05DD", 5},
    {L"e\x0301|a\x0308\x0323|o\x0302|n\x0303|i\x0307", 3},
    {L"\x0007|\x00A0|\x2014|\x3000", 1},
};
constexpr size_t CLASS_COUNT = sizeof(CLASSES) / sizeof(CLASSES[0]);

std::vector<std::wstring> partsOf(const wchar_t* units) {
    std::vector<std::wstring> parts(1);
    for (const wchar_t* u = units; *u; ++u) {
        if (*u == L'|' && u[1] != 0 && !parts.back().empty())
            parts.emplace_back();
        else
            parts.back() += *u;
    }
    return parts;
}

std::wstring generate(std::mt19937& random, size_t length) {
    std::wstring text;
    while (text.size() < length) {
        const std::vector<std::wstring> parts = partsOf(CLASSES[random() % CLASS_COUNT].units);
        for (int run = 1 + static_cast<int>(random() % 8); run > 0 && text.size() < length; --run)
            text += parts[random() % parts.size()];
    }
    return text;
}

std::string shown(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        char code[8];
        if (c >= 0x20 && c < 0x7F)
            std::snprintf(code, sizeof(code), "%c", static_cast<char>(c));
        else
            std::snprintf(code, sizeof(code), "\\u%04X", static_cast<unsigned>(c));
        out += code;
    }
    return out;
}

// Faces: plain, bold, italic, a fresh style's flags, bold italic, underlined, underlined italic;
// each in four colours, the first two of them near enough to tell apart only by a byte.
const uint32_t FACES[] = {0, 1, 2, 8, 3, 4, 6};
constexpr uint16_t FACE_COUNT = sizeof(FACES) / sizeof(FACES[0]);
const uint32_t COLOURS[] = {0xFF202020, 0xFF212020, 0xFF1010C0, 0xFF00A000};
constexpr uint16_t COLOUR_COUNT = sizeof(COLOURS) / sizeof(COLOURS[0]);

// Marks the selected cells, in a colour of its own over a background of its own.
class Selection : public corvel::afUnicodeStyleLayer {
public:
    void restyle(int, int, int, std::vector<corvel::afUnicodeStyleCell>& cells) override {
        for (int i = from; i < to && i < static_cast<int>(cells.size()); ++i)
            cells[i].layerMask |= mask();
    }
    void getStyle(corvel::afUnicodeBlendedStyle* style) override {
        style->background = ColorF(0.2f, 0.4f, 0.9f, 1);
        style->foreground = ColorF(1, 1, 1, 1);
    }
    int from = 0;
    int to = 0;
};

// Marks the cells with a bar of its own (a find's result, a bracket's match).
class Bar : public corvel::afUnicodeStyleLayer {
public:
    void restyle(int, int, int, std::vector<corvel::afUnicodeStyleCell>& cells) override {
        for (int i = from; i < to && i < static_cast<int>(cells.size()); ++i)
            cells[i].barMask |= mask();
    }
    void getStyle(corvel::afUnicodeBlendedStyle* style) override { style->background = ColorF(0.9f, 0.3f, 0.1f, 1); }
    int from = 0;
    int to = 0;
};

class GlyphBatchTest : public uitest::TextFixture {
protected:
    void SetUp() override {
        uitest::TextFixture::SetUp();
        for (uint16_t face = 0; face < FACE_COUNT; ++face) {
            for (uint16_t colour = 0; colour < COLOUR_COUNT; ++colour)
                styles.styles[face + FACE_COUNT * colour] =
                    corvel::afUnicodeStyle{0xFFF8F8F0, COLOURS[colour], 0, FACES[face]};
        }
        static corvel::afUnicodeFontManager* fonts = new corvel::afUnicodeFontManager();
        proportional.reset(new corvel::afUnicodeContext(fonts));
        const wchar_t* name = uitest::proportionalFace(*fonts);
        proportional->setFontFamily(fonts->getFontGroup({name ? name : L"Tahoma"}, 10), 0, 0);
        proportional->setStyleProvider(&styles);
        for (corvel::afUnicodeContext* each : {context.get(), proportional.get()}) {
            each->addStyleLayer(&selection);
            each->addStyleLayer(&bar);
        }
    }
    void TearDown() override {
        for (corvel::afUnicodeContext* each : {context.get(), proportional.get()}) {
            each->removeStyleLayer(&bar);
            each->removeStyleLayer(&selection);
        }
    }

    // The line laid out in the context, styled by the runs, with the selection and the bars
    // marked, and cells past its end where the caret may stand.
    bool layStyled(corvel::afUnicodeContext& on, const std::wstring& text, const std::vector<uint16_t>& styleIds) {
        uitest::setStyledText(line, text, styleIds);
        line.cells().resize(text.size() + cellsPast);
        line.setEndOfLineColor(0xFFFFFFFF);
        if (!line.process(on))
            return false;
        line.setRestyleMark(true);
        on.applyStyleLayers(line, 0, 0);
        return true;
    }

    ::testing::AssertionResult drawnAlike(corvel::afUnicodeContext& on, const std::wstring& text,
                                          const std::vector<uint16_t>& styleIds,
                                          const std::vector<uitest::RowView>& views) {
        for (int width : {0, 290}) {
            on.setWrap(width > 0, width);
            if (!layStyled(on, text, styleIds))
                return ::testing::AssertionFailure() << "the line \"" << shown(text) << "\" was not laid out";
            for (const uitest::RowView& view : views) {
                const std::string differs = uitest::batchesDiffer(on, line, view, 3);
                if (!differs.empty())
                    return ::testing::AssertionFailure()
                           << differs << (width ? ", wrapped" : "") << " on the line \"" << shown(text) << "\"";
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<corvel::afUnicodeContext> proportional;
    Selection selection;
    Bar bar;
    size_t cellsPast = 0;
};

// Runs of style ids: one style for the whole line, or runs of random faces and colours, or
// one face in runs of colours, or one colour in runs of faces.
std::vector<uint16_t> styleRuns(std::mt19937& random, size_t length, int kind) {
    std::vector<uint16_t> ids(length, 0);
    const uint16_t face = static_cast<uint16_t>(random() % FACE_COUNT);
    const uint16_t colour = static_cast<uint16_t>(random() % COLOUR_COUNT);
    for (size_t at = 0; at < length;) {
        const size_t run = kind == 0 ? length : 1 + random() % 12;
        uint16_t id = static_cast<uint16_t>(random() % (FACE_COUNT * COLOUR_COUNT));
        if (kind == 2)
            id = static_cast<uint16_t>(face + FACE_COUNT * (random() % COLOUR_COUNT));
        else if (kind == 3)
            id = static_cast<uint16_t>(random() % FACE_COUNT + FACE_COUNT * colour);
        else if (kind == 0)
            id = static_cast<uint16_t>(face + FACE_COUNT * colour);
        for (size_t i = at; i < at + run && i < length; ++i)
            ids[i] = id;
        at += run;
    }
    return ids;
}

std::vector<uitest::RowView> viewsFor(std::mt19937& random) {
    std::vector<uitest::RowView> views(4);
    views[1].whitespace = true;
    views[2].scroll = -static_cast<int>(random() % 300);
    views[2].leftClip = static_cast<int>(random() % 200);
    views[2].whitespace = random() % 2 == 0;
    views[3].scroll = static_cast<int>(random() % 40);
    views[3].rightClip = 100 + static_cast<int>(random() % 400);
    views[3].overlay = ColorF(0.9f, 0.9f, 0.2f, 0.35f);
    views[2].clipDC = random() % 2 == 0;
    views[3].clipDC = random() % 2 == 0;
    return views;
}

TEST_F(GlyphBatchTest, GeneratedRowsAreDrawnAsThePiecesAreDrawnOneByOne) {
    std::mt19937 random(20261214);
    for (int n = 0; n < 240; ++n) {
        corvel::afUnicodeContext& on = n % 2 == 0 ? *context : *proportional;
        const std::wstring text = generate(random, 1 + random() % (n % 5 == 0 ? 160 : 60));
        const std::vector<uint16_t> styleIds = styleRuns(random, text.size(), n % 4);
        selection.from = n % 3 == 0 ? static_cast<int>(random() % text.size()) : 0;
        selection.to = n % 3 == 0 ? selection.from + static_cast<int>(random() % 20) : 0;
        // Bars across the text's end, over the cells past it.
        cellsPast = n % 4 == 1 ? 1 + random() % 6 : 0;
        bar.from = n % 4 == 1 ? static_cast<int>(random() % text.size()) : 0;
        bar.to = n % 4 == 1 ? static_cast<int>(text.size() + cellsPast) - static_cast<int>(random() % 3) : 0;
        ASSERT_TRUE(drawnAlike(on, text, styleIds, viewsFor(random))) << "line " << n;
    }
}

// Rows chosen for the edges a batch must stop at: a change of colour or face within a word,
// a fallback face, right to left between left to right, marks, spaces whose dots are drawn,
// tabs and controls, and the minified JSON the batches are for.
TEST_F(GlyphBatchTest, ChosenRowsAreDrawnAsThePiecesAreDrawnOneByOne) {
    struct Case {
        const wchar_t* text;
        std::vector<uint16_t> styleIds; // repeated over the line
    };
    const uint16_t italic = 2, underlined = 5, blue = 2 * FACE_COUNT, greenUnderlined = underlined + 3 * FACE_COUNT;
    const std::vector<Case> cases = {
        {L"{\"key\":12,\"next\":[1.5,-3e+8,null],\"s\":\"a b\"}", {0}},
        {L"{\"key\":12,\"next\":[1.5,-3e+8,null],\"s\":\"a b\"}", {0, 0, 0, blue, blue}},
        {L"abcdefgh12345", {0, 0, italic, italic, 1}},
        {L"ffff  ffff__ff", {italic, italic, static_cast<uint16_t>(italic + blue)}},
        {L"a b  c   d\te", {underlined, underlined, 0}},
        {L"ab\x4E2D\x6587"
         L"cd\x3042"
         L"12",
         {0}},
        {L"abc \x05D0\x05D1\x05E9 def 12 \x0645\x0631\x062D", {0}},
        {L"cafe\x0301 na\x0308ive o\x0302 x", {0}},
        {L"a\x0007"
         L"b\tc  d\x00A0"
         L"e\xD83D\xDE00"
         L"f",
         {0, blue}},
        {L"  x = y;  // z  ", {0}},
        // A control after right-to-left blanks, whose alignment its label must not take.
        {L"\x6587\x5B58\x9879\x05D5\x05DD\x2014\x00A0\x3000\x0007\x3000\x3000"
         L"80\x05D1\x05E9",
         {0, blue}},
        // Underlined marks another face draws, moved back over their letters: the underline
        // starts where the mark is moved to, under the last cell of the word before, which
        // the same face draws in another colour.
        {L"e\x4FDD\x0645\x0631\x062D\x0628\x0627"
         L"e\x0301",
         {0, greenUnderlined, greenUnderlined, greenUnderlined, greenUnderlined, greenUnderlined, greenUnderlined, 0,
          underlined}},
        {L"e\x4FDD\x0645\x0631\x062D\x0628\x0627"
         L"o\x0302"
         L"a\x0308\x0323",
         {0, greenUnderlined, greenUnderlined, greenUnderlined, greenUnderlined, greenUnderlined, greenUnderlined, 0,
          underlined, underlined, underlined, underlined}},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        std::vector<uint16_t> ids(text.size());
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = c.styleIds[i % c.styleIds.size()];
        for (corvel::afUnicodeContext* on : {context.get(), proportional.get()})
            EXPECT_TRUE(drawnAlike(*on, text, ids, viewsFor(random)));
    }
}

// A face whose letters reach past their cells into the next one's middle, where a space's dot
// is drawn: the dot must be drawn over the letters before it, as a piece at a time draws it;
// and another face's glyphs after them must be drawn over them too.
TEST_F(GlyphBatchTest, MarksOverTheTextBeforeThemStayOverIt) {
    static uitest::InstalledFont* face = [] {
        uitest::MadeFontSpec spec;
        spec.family = L"CorvelOverhang";
        spec.unicodeBmp = {{0x20, 0x7E}};
        spec.overhang = 450;
        return new uitest::InstalledFont(spec);
    }();
    ASSERT_TRUE(face->ok());
    static corvel::afUnicodeFontManager* fonts = new corvel::afUnicodeFontManager();
    ASSERT_TRUE(fonts->hasFont(L"CorvelOverhang"));
    corvel::afUnicodeContext overhanging(fonts);
    overhanging.setFontFamily(fonts->getFontGroup({L"CorvelOverhang"}, uitest::MONO_POINTS), 0, 0);
    overhanging.setStyleProvider(&styles);
    uitest::RowView shown;
    shown.whitespace = true;
    for (const wchar_t* text : {L"ab cd  ef", L"x = y;\tz", L"a\x0007b c"}) {
        const std::wstring line = text;
        EXPECT_TRUE(drawnAlike(overhanging, line, std::vector<uint16_t>(line.size(), 0), {shown}));
    }
    // Letters of one face, each a colour of its own, reaching into the cells of another's (the
    // CJK fallback's), whose glyphs are drawn a face at a time only where no ink meets.
    const uint16_t blue = 2 * FACE_COUNT, green = 3 * FACE_COUNT, italic = 2;
    auto cycled = [&](const std::wstring& line, uint16_t style) {
        std::vector<uint16_t> ids(line.size());
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = static_cast<uint16_t>(style + (i % 3 == 0 ? 0 : i % 3 == 1 ? blue : green));
        return ids;
    };
    const std::wstring touching = L"a\x4E2D"
                                  L"b\x6587"
                                  L"cd\x4FDD\x5B58"
                                  L"ef";
    EXPECT_TRUE(drawnAlike(overhanging, touching, cycled(touching, 0), {shown, uitest::RowView()}));
    // Italic letters before tabs, whose slant the widths the platform gives do not hold.
    const std::wstring slanted = L"\x03BF\t\x03BF\tW\tf\t";
    EXPECT_TRUE(drawnAlike(*context, slanted, cycled(slanted, italic), {shown}));
}

} // namespace

// A run drawn without its advances: whenever a face says the platform puts the glyphs where
// the layout put them, drawing the run both ways must give the same pixels; and the made
// monospaced face, whose glyphs all advance alike, is drawn so.
TEST_F(GlyphBatchTest, ARunThePlatformAdvancesItselfLandsWhereTheLayoutPutIt) {
    corveltest::DibTarget placed(1200, 40), alone(1200, 40);
    auto draw = [](corveltest::DibTarget& target, HFONT font, const WORD* glyphs, int count, const int* advances) {
        target.fill_(RGB(255, 255, 255));
        HGDIOBJ previous = SelectObject(target.dc(), font);
        ExtTextOutW(target.dc(), 20, 8, ETO_GLYPH_INDEX, nullptr, reinterpret_cast<LPCWSTR>(glyphs),
                    static_cast<UINT>(count), advances);
        SelectObject(target.dc(), previous);
    };
    std::mt19937 random(20261215);
    int monospacedAlone = 0;
    for (corvel::afUnicodeContext* on : {context.get(), proportional.get()}) {
        for (int round = 0; round < 60; ++round) {
            // Letters, digits and punctuation, the ones proportional faces hint apart included.
            std::wstring text;
            for (int i = 0; i < 60; ++i)
                text += static_cast<wchar_t>(L'!' + random() % 94);
            const uint16_t face = static_cast<uint16_t>(random() % FACE_COUNT);
            ASSERT_TRUE(layStyled(*on, text, std::vector<uint16_t>(text.size(), face)));
            for (const corvel::afUnicodeItem& item : line.items()) {
                if (item.kind != corvel::afUnicodeItem::TEXT || !item.font || item.glyphCount == 0)
                    continue;
                const WORD* glyphs = line.glyphs() + item.firstGlyph;
                const int* advances = line.advances() + item.firstGlyph;
                HGDIOBJ previous = SelectObject(alone.dc(), item.font->handle());
                const bool trusted = item.font->drawsAlone(alone.dc(), glyphs, advances, item.glyphCount);
                SelectObject(alone.dc(), previous);
                if (!trusted)
                    continue;
                monospacedAlone += on == context.get() ? 1 : 0;
                draw(placed, item.font->handle(), glyphs, item.glyphCount, advances);
                draw(alone, item.font->handle(), glyphs, item.glyphCount, nullptr);
                EXPECT_EQ(0, placed.differingBytesFrom(alone))
                    << "\"" << shown(text.substr(item.firstChar, item.charCount)) << "\" in face " << face
                    << (on == context.get() ? " (made monospaced)" : " (proportional)");
            }
        }
    }
    EXPECT_LT(0, monospacedAlone);
}

// Rows of the editor's kind (Chinese, emoji, Arabic and a combining accent among Latin JSON, a
// row after another as the editor paints them, its face left selected between rows) drawn into
// a buffer whose faces have DCs of their own: no face but the buffer's own is ever selected
// into it, and every row's pixels are those of the plain path.
TEST_F(GlyphBatchTest, FallbackFacesAreDrawnFromDCsOfTheirOwn) {
    const std::wstring text =
        L"{\"k\":\"\x4FDD\x5B58\",\"e\":\"\xD83D\xDE00\",\"a\":\"\x0645\x0631\x062D\x0628\x0627\","
        L"\"c\":\"e\x0301\",\"n\":[1,2,null]} {\"x\":\"\x6587\x4EF6 \x05D0\x05D1\x05E9\"}";
    context->setWrap(true, 290);
    ASSERT_TRUE(layStyled(*context, text, std::vector<uint16_t>(text.size(), 0)));
    ASSERT_LT(1, line.rowCount());
    const int height = context->lineHeight();
    corveltest::DibTarget target(uitest::LAYOUT_DRAWN_WIDTH, height);
    std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(target.dc());
    std::unique_ptr<corvel::afCanvasBuffer> buffer =
        corvel::afCanvas::createFaceBuffer(corvel::afRect(0, 0, uitest::LAYOUT_DRAWN_WIDTH, height), *canvas);
    const HGDIOBJ own = GetCurrentObject(buffer->getDC(), OBJ_FONT);
    corvel::afUnicodeRenderer renderer(context.get());
    for (int row = 0; row < line.rowCount(); ++row) {
        buffer->fillRect(RGB(255, 255, 255), RECT{0, 0, uitest::LAYOUT_DRAWN_WIDTH, height});
        corvel::afUnicodeRenderer::Request request;
        request.canvas = buffer.get();
        request.row = row;
        request.rightClip = uitest::LAYOUT_DRAWN_WIDTH;
        request.rowBottom = height;
        request.background = RECT{0, 0, uitest::LAYOUT_DRAWN_WIDTH, height};
        request.layout = &line;
        request.restoreFont = false;
        renderer.drawLine(request);
        EXPECT_EQ(own, GetCurrentObject(buffer->getDC(), OBJ_FONT)) << "row " << row;
    }
    context->setWrap(false, 0);
    for (int width : {0, 290}) {
        context->setWrap(width > 0, width);
        ASSERT_TRUE(layStyled(*context, text, std::vector<uint16_t>(text.size(), 0)));
        uitest::RowView clipped;
        clipped.clipDC = true;
        clipped.leftClip = 13;
        clipped.rightClip = 250;
        EXPECT_EQ("", uitest::batchesDiffer(*context, line, uitest::RowView(), 8));
        EXPECT_EQ("", uitest::batchesDiffer(*context, line, clipped, 8));
    }
}

// The editor keeps its row buffer from paint to paint, and the DC of the paint that made it is
// gone by the next: a face first drawn in a later paint still gets a DC of its own.
TEST_F(GlyphBatchTest, AFaceBufferOutlivesTheDCItWasMadeFor) {
    const std::wstring text = L"ab\x4FDD\x5B58";
    ASSERT_TRUE(layStyled(*context, text, std::vector<uint16_t>(text.size(), 0)));
    HFONT fallback = nullptr;
    for (const corvel::afUnicodeItem& item : line.items()) {
        if (item.kind == corvel::afUnicodeItem::TEXT && item.firstChar == 2)
            fallback = item.font->handle();
    }
    ASSERT_NE(nullptr, fallback);
    std::unique_ptr<corvel::afCanvasBuffer> buffer;
    {
        corveltest::DibTarget paint(uitest::LAYOUT_DRAWN_WIDTH, context->lineHeight());
        std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(paint.dc());
        buffer = corvel::afCanvas::createFaceBuffer(
            corvel::afRect(0, 0, uitest::LAYOUT_DRAWN_WIDTH, context->lineHeight()), *canvas);
    }
    EXPECT_NE(nullptr, buffer->faceDC(fallback));
}

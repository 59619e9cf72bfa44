// A row's text drawn in batches (one call for pieces that share a font and a colour), into a
// buffer whose faces have DCs of their own over its pixels as the editor's rows are, against
// the same row drawn a piece at a time, each face selected in turn: the input's bytes choose
// the line (pieces of JSON and code, words in Latin, Greek, Cyrillic, CJK, kana, Hangul, Arabic
// and Hebrew, combining marks, emoji, blanks, tabs and controls), its style runs (faces: bold,
// italic, underlined; colours, two of them a byte apart), the face (the made monospaced one,
// one whose letters reach into the next cell, or a proportional one), the wrapping, a
// selection, bars, cells past the text's end, the scroll, the clips (and whether the DC is
// clipped to them), an overlay and whether whitespace is shown.
// The first rows' pixels must be the same byte for byte.
#include "FlagStyles.h"
#include "FuzzHarness.h"
#include "InputBytes.h"
#include "LayoutContext.h"
#include "support/LayoutComparison.h"

#include "corvel/ui/afUnicode.h"
#include "corvel/ui/afUnicodeContext.h"
#include "corvel/ui/afUnicodeFontManager.h"
#include "corvel/ui/afUnicodeStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t* const PIECES[] = {L"{\"",
                                 L"\":",
                                 L"\",\"",
                                 L"[",
                                 L"]}",
                                 L"12345",
                                 L"0",
                                 L"-3.5e+8",
                                 L"null",
                                 L"true",
                                 L"word",
                                 L"Ab",
                                 L" ",
                                 L"  ",
                                 L"\t",
                                 L" \t",
                                 L"-",
                                 L"(",
                                 L")",
                                 L";",
                                 L"x = y;",
                                 L"//",
                                 L"a-b",
                                 L"'q'",
                                 L"!?",
                                 L"<=>",
                                 L"ffi",
                                 L"Wl",
                                 L"\x00E9t\x00E9",
                                 L"\x00C5\x0151\x0142",
                                 L"\x03BB\x03CC\x03B3\x03BF\x03C2",
                                 L"\x0416\x0438\x0432",
                                 L"\x4FDD\x5B58\x6587\x4EF6",
                                 L"\x3001",
                                 L"\x3002",
                                 L"\xFF0C",
                                 L"\x30E6\x30FC\x30B6",
                                 L"\x3061\x3087\x3063",
                                 L"\xD55C\xAE00",
                                 L"\xD83D\xDE00",
                                 L"\xD83D\xDC4D\xD83C\xDF89",
                                 L"\x2764\xFE0F",
                                 L"\x0645\x0631\x062D\x0628\x0627",
                                 L"\x0661\x0662",
                                 L"\x05D0\x05D1\x05E9",
                                 L"e\x0301",
                                 L"a\x0308\x0323",
                                 L"o\x0302",
                                 L"\x0007",
                                 L"\x00A0",
                                 L"\x2014",
                                 L"\x3000"};
constexpr size_t PIECE_COUNT = sizeof(PIECES) / sizeof(PIECES[0]);

// Marks the chosen cells: the editor's selection, with a text colour of its own.
class Selection : public corvel::afUnicodeStyleLayer {
public:
    void restyle(int, int, int, std::vector<corvel::afUnicodeStyleCell>&) override {}
    void getStyle(corvel::afUnicodeBlendedStyle* style) override {
        style->background = corvel::ColorF(0.2f, 0.4f, 0.9f, 1);
        style->foreground = corvel::ColorF(1, 1, 1, 1);
    }
};

// A made face whose letters reach past their cells into the next one's middle, where a space's
// dot is drawn.
std::unique_ptr<corvel::afUnicodeContext> overhangingContext() {
    static uitest::InstalledFont* face = [] {
        uitest::MadeFontSpec spec;
        spec.family = L"CorvelOverhang";
        spec.unicodeBmp = {{0x20, 0x7E}, {0xA0, 0xFF}, {0x391, 0x3C9}, {0x410, 0x44F}};
        spec.overhang = 450;
        return new uitest::InstalledFont(spec);
    }();
    (void)face;
    static corvel::afUnicodeFontManager* fonts = new corvel::afUnicodeFontManager();
    std::unique_ptr<corvel::afUnicodeContext> context(new corvel::afUnicodeContext(fonts));
    context->setFontFamily(fonts->getFontGroup({L"CorvelOverhang"}, uitest::MONO_POINTS), 0, 0);
    return context;
}

// Marks the chosen cells with a bar (a find's result, a bracket's match).
class Bar : public corvel::afUnicodeStyleLayer {
public:
    void restyle(int, int, int, std::vector<corvel::afUnicodeStyleCell>&) override {}
    void getStyle(corvel::afUnicodeBlendedStyle* style) override {
        style->background = corvel::ColorF(0.9f, 0.3f, 0.1f, 1);
    }
};

struct Face {
    // 0: a proportional face, 1: the made monospaced one, 2: the overhanging one.
    explicit Face(int kind) {
        context = kind == 2 ? overhangingContext() : fuzz::makeLayoutContext(kind == 1);
        context->setStyleProvider(&styles);
        context->addStyleLayer(&selection);
        context->addStyleLayer(&bar);
    }
    fuzz::PaintedStyles styles;
    Selection selection;
    Bar bar;
    std::unique_ptr<corvel::afUnicodeContext> context;
    corvel::afUnicode line;
};

// Pieces, or units a byte at a time (printable ASCII and the tab) with now and then a piece.
std::wstring lineFrom(fuzz::InputBytes& bytes, bool unitwise, size_t length) {
    std::wstring text;
    while (text.size() < length && !bytes.done()) {
        const unsigned choice = bytes.next();
        if (!unitwise || choice >= 224) {
            text += PIECES[(unitwise ? bytes.next() : choice) % PIECE_COUNT];
            continue;
        }
        const unsigned unit = choice % 96;
        text += unit == 95 ? L'\t' : static_cast<wchar_t>(0x20 + unit);
    }
    return text;
}

fuzz::Verdict run(const std::string& input) {
    fuzz::InputBytes bytes(input);
    const unsigned shape = bytes.next();
    static Face* faces[3] = {new Face(0), new Face(1), new Face(2)};
    Face& face = *faces[shape & 64 ? 2 : shape % 2];
    std::wstring text = lineFrom(bytes, shape & 2, 1 + bytes.next() % 160);
    std::vector<uint16_t> styleIds(text.size(), 0);
    for (size_t at = 0; at < text.size() && !bytes.done();) {
        const size_t run = 1 + bytes.next() % 24;
        const uint16_t id = static_cast<uint16_t>(bytes.next() % fuzz::PAINTED_STYLE_COUNT);
        for (size_t i = at; i < at + run && i < text.size(); ++i)
            styleIds[i] = id;
        at += run;
    }
    const size_t selectFrom = bytes.next() % (text.size() + 1);
    const size_t selectTo = selectFrom + (shape & 4 ? bytes.next() % 32 : 0);
    uitest::RowView view;
    view.whitespace = shape & 8;
    view.scroll = -static_cast<int>(bytes.next() % 64) * 5 + (shape & 16 ? 37 : 0);
    const unsigned clips = bytes.next();
    if (clips & 1)
        view.leftClip = static_cast<int>(bytes.next()) * 2;
    if (clips & 2)
        view.rightClip = 60 + static_cast<int>(bytes.next()) * 2;
    if (clips & 4)
        view.overlay = corvel::ColorF(0.9f, 0.9f, 0.2f, 0.35f);
    view.clipDC = clips & 8;
    corvel::afUnicodeContext& context = *face.context;
    const int width = shape & 32 ? 150 + static_cast<int>(bytes.next()) * 2 : 0;
    context.setWrap(width > 0, width);
    corvel::afUnicode& line = face.line;
    uitest::setStyledText(line, text, styleIds);
    // Cells past the text's end, where the caret may stand, and a bar that may reach them.
    if (shape & 128) {
        // In the last cell's style: only the line's end tells them apart.
        const corvel::afUnicodeStyleCell last =
            line.cells().empty() ? corvel::afUnicodeStyleCell() : line.cells().back();
        line.cells().resize(text.size() + bytes.next() % 6, last);
        const size_t barFrom = bytes.next() % (line.cells().size() + 1);
        const size_t barTo = barFrom + bytes.next() % 16;
        for (size_t i = barFrom; i < barTo && i < line.cells().size(); ++i)
            line.cells()[i].barMask = face.bar.mask();
    }
    for (size_t i = selectFrom; i < selectTo && i < line.cells().size(); ++i)
        line.cells()[i].layerMask = face.selection.mask();
    line.setEndOfLineColor(0xFFFFFFFF);
    if (!line.process(context))
        throw fuzz::Changed{"the line was not laid out"};
    const std::string differs = uitest::batchesDiffer(context, line, view, 3);
    if (!differs.empty())
        throw fuzz::Changed{differs + (width ? ", wrapped" : "") + " on the line \"" + fuzz::printable(text, 400) +
                            "\""};
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_text_batches", {std::string(1, '\0'), "\x02", "\x0f", "\x7f", "\xff", "\xe0"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}

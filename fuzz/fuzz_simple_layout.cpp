// A line in simple scripts (printable ASCII and tabs, accented Latin, Greek, Cyrillic, CJK,
// emoji standing alone) laid out by the shortcuts that skip the itemizer and the line
// breaker, the shaper for items the face shaped before and the shaper's failure for items of
// a script the face lacks (in this input or an earlier
// one), and a line with units outside the set by the breaker's attributes of items broken
// before (in this input or an earlier one), against the same line laid out through them: the
// input's bytes choose the line (units a byte at a time, or pieces of JSON, words in several
// scripts, numbers, punctuation, blanks and tabs, now and then repeated past the length the
// breaker takes at once, now and then, or often, with a unit from outside the set, which sends
// the line through the itemizer and the breaker),
// its style runs (faces of their own: bold, italic, underline), the face (the made
// monospaced one or a proportional one) and the wrapping. Every array the two layouts
// expose, their rows, the x of every column, the column under every x, the caret stops and
// the first rows' pixels must agree.
#include "FlagStyles.h"
#include "LayoutContext.h"
#include "FuzzHarness.h"
#include "InputBytes.h"
#include "support/LayoutComparison.h"
#include "support/MonoFace.h"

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
                                 L"\t ",
                                 L" \t",
                                 L"-",
                                 L"--",
                                 L"(",
                                 L")",
                                 L"$",
                                 L"%",
                                 L"#1",
                                 L"a-b",
                                 L"x/y",
                                 L"\\n",
                                 L"'q'",
                                 L"!?",
                                 L"<=>",
                                 L"@_^",
                                 L"`~|",
                                 L"1,2.3",
                                 L"a b c",
                                 L"{ }",
                                 L"\"\"",
                                 L"+",
                                 L";",
                                 L"&*",
                                 L"e",
                                 L"\x00E9t\x00E9",
                                 L"\x00C5\x0151\x0142",
                                 L"\x03BB\x03CC\x03B3\x03BF\x03C2",
                                 L"\x0416\x0438\x0432",
                                 L"\x4FDD\x5B58\x6587\x4EF6",
                                 L"\x9879\x76EE ",
                                 L"\xFF0C",
                                 L"\x3002",
                                 L"\x300C",
                                 L"\x300D\x3001",
                                 L"\x30E6\x30FC\x30B6\x30FC",
                                 L"\x3061\x3087\x3063\x3068",
                                 L"\x4EBA\x3005",
                                 L"\xFF21\xFF11\xFF12",
                                 L"\xD55C\xAE00",
                                 L"\xFF1A\xFF1F",
                                 L"\xFF08\xFF09",
                                 L"\xD83D\xDE00",
                                 L"\xD83C\xDF89\xD83D\xDE80",
                                 L" \xD83E\xDD14 ",
                                 L"\xD83D\xDE4F\xD83C\xDF00",
                                 L"\xD83E\xDDFF"};
constexpr size_t PIECE_COUNT = sizeof(PIECES) / sizeof(PIECES[0]);
// Units outside the set: a no-break blank, Hebrew (right to left), Arabic words (their blank
// in a face without the script), a control, an emoji with a skin tone, two joined, a lone half
// of a pair, a combining mark, the ideographic blank, a dash.
const wchar_t* const OUTSIDE[] = {L"\x00A0",
                                  L"\x05D0\x05D1",
                                  L"\x0627\x0644\x0639 \x0643\x062A",
                                  L"\x0007",
                                  L"\xD83D\xDC4D\xD83C\xDFFD",
                                  L"\xD83D\xDC68\x200D\xD83D\xDCBB",
                                  L"\xD83D",
                                  L"\x007F",
                                  L"e\x0301",
                                  L"\x3000",
                                  L"\x2014"};
constexpr size_t OUTSIDE_COUNT = sizeof(OUTSIDE) / sizeof(OUTSIDE[0]);
constexpr int MAX_BREAK_RUN = 32768;

using fuzz::STYLE_COUNT;
using Styles = fuzz::FlagStyles;

struct Face {
    explicit Face(bool made) {
        context = fuzz::makeLayoutContext(made);
        context->setStyleProvider(&styles);
        plain.setPlainPath(true);
    }
    Styles styles;
    std::unique_ptr<corvel::afUnicodeContext> context;
    corvel::afUnicode shortcut;
    corvel::afUnicode plain;
};

using Bytes = fuzz::InputBytes;

// Units a byte at a time (95 printable characters and the tab, and now and then one of the
// pieces past ASCII), or pieces; a few bytes in 256 put a unit from outside the set, or with
// `outsideOften` one in eight.
std::wstring lineFrom(Bytes& bytes, bool unitwise, size_t length, bool outsideOften) {
    std::wstring text;
    while (text.size() < length && !bytes.done()) {
        const unsigned choice = bytes.next();
        if (choice >= (outsideOften ? 224u : 252u)) {
            text += OUTSIDE[bytes.next() % OUTSIDE_COUNT];
        } else if (unitwise && choice >= 240) {
            text += PIECES[PIECE_COUNT - 1 - choice % 17];
        } else if (unitwise) {
            const unsigned unit = choice % 96;
            text += unit == 95 ? L'\t' : static_cast<wchar_t>(0x20 + unit);
        } else {
            text += PIECES[choice % PIECE_COUNT];
        }
    }
    return text;
}

fuzz::Verdict run(const std::string& input) {
    Bytes bytes(input);
    const unsigned shape = bytes.next();
    static Face* faces[2] = {new Face(false), new Face(true)};
    Face& face = *faces[shape % 2];
    const bool unitwise = shape & 2;
    std::wstring text = lineFrom(bytes, unitwise, 1 + bytes.next() % 240, (shape & 0x20) != 0);
    // Now and then past the length the line breaker is given at once.
    if (shape % 16 >= 14 && !text.empty()) {
        const std::wstring piece = text;
        while (text.size() <= static_cast<size_t>(MAX_BREAK_RUN) + piece.size())
            text += piece;
    }
    std::vector<uint16_t> styleIds(text.size(), 0);
    for (size_t at = 0; at < text.size() && !bytes.done();) {
        const size_t run = 1 + bytes.next() % 24;
        const uint16_t id = static_cast<uint16_t>(bytes.next() % STYLE_COUNT);
        for (size_t i = at; i < at + run && i < text.size(); ++i)
            styleIds[i] = id;
        at += run;
    }
    corvel::afUnicodeContext& context = *face.context;
    const unsigned wrap = bytes.next();
    context.setContinuationIndent(wrap % 4 == 3);
    context.setKeepIndent(wrap % 8 >= 5);
    for (int width : {0, 120 + static_cast<int>(wrap) * 3}) {
        context.setWrap(width > 0, width);
        uitest::setStyledText(face.shortcut, text, styleIds);
        uitest::setStyledText(face.plain, text, styleIds);
        if (!face.shortcut.process(context) || !face.plain.process(context))
            throw fuzz::Changed{"the line was not laid out"};
        std::string differs = uitest::arraysDiffer(face.shortcut, face.plain);
        if (differs.empty())
            differs = uitest::hitsDiffer(face.shortcut, face.plain);
        if (differs.empty() && text.size() < 1000)
            differs = uitest::drawingDiffers(face.shortcut, face.plain, context, 2);
        if (!differs.empty())
            throw fuzz::Changed{differs + (width ? ", wrapped" : "") + " on the line \"" + fuzz::printable(text, 400) +
                                "\""};
    }
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    fuzz::Target target{"fuzz_simple_layout", {std::string(1, '\0'), "\x02", "\x0f", "\x7f", "\xff", "\xfc"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}

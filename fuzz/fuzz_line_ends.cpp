// What a command reads of a line's two ends, held to the same read of the whole line: a
// line's indent (up to a number of units, forced or not), its leading blanks and where its
// trailing blanks start, read a piece at a time from its start or its end, and the line
// indented anew; and "Transpose", which reads a few units on either side of each caret. The
// input's bytes choose lines of blanks (runs about the sizes of the pieces read), letters,
// zero units, no-break and wide blanks, braces, surrogate pairs and lone halves, the
// indentation, the limits, and the carets.
#include "FuzzHarness.h"
#include "InputBytes.h"

#include "support/TransposeReference.h"

#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/TransposeCommand.h"
#include "corvel/text/StringUtils.h"
#include "zem/files/FileIO.h"
#include "zem/files/RamDisk.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/thread/Thread.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = fuzz::InputBytes;
using corvel::DocumentController;

// Builds once what a document controller needs: the recorded main thread, a RAM disk as the "mem"
// device, a message-only window for the registry, then the managers. The window has to exist
// before messages.init, and each manager before the one that takes its pointer.
struct Platform {
    Platform() {
        zem::recordMainThread();
        zem::fileAttachDevice(new zem::RamDisk(), L"mem", 100);
        window = CreateWindowExW(0, L"STATIC", L"fuzz", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        messages.init(window);
        documents = std::make_unique<corvel::DocumentManager>(nullptr, &grammars);
        controllers = std::make_unique<corvel::DocumentControllerManager>(documents.get());
        controller = controllers->createUntitledDocument();
    }

    HWND window = nullptr;
    zem::MessageRegistry messages;
    corvel::GrammarRegistry grammars;
    std::unique_ptr<corvel::DocumentManager> documents;
    std::unique_ptr<corvel::DocumentControllerManager> controllers;
    DocumentController* controller = nullptr;
};

// All inputs share this one controller, so text and indentation left by one input are still there
// for the next; run and checkEnds set both before they read anything.
Platform& platform() {
    static Platform* made = new Platform(); // lives to the process's end
    return *made;
}

// All four are at most 32, the bound checkEnds uses for trailing blanks. lineFrom picks them with
// two bits each, so the count has to stay four.
const wchar_t BLANKS[] = {L' ', L'\t', 0x0B, 0x1F};
// The zero unit also falls under the bound of 32 and is trimmed at a line's end, while 0xA0 and
// 0x2003 stop the trimming. 0xD83D and 0xDE00 are surrogate halves, alone unless two picks happen
// to put them side by side.
const wchar_t OTHERS[] = {0, L'a', L'{', 0xA0, 0x2003, 0xD83D, 0xDE00, L'b'};
// About where the pieces read from a line's ends end (64 units, doubling).
const int RUNS[] = {1, 3, 63, 64, 65, 191, 192, 193, 447, 448, 449, 960, 961, 2000};

// Joins zero to five pieces, each taking a kind byte and a pick byte, and a blank run one more. No
// piece holds a line feed, so the result stays a single line, which the line numbers in checkEnds
// rely on.
std::wstring lineFrom(Bytes& bytes) {
    std::wstring line;
    for (unsigned pieces = bytes.next() % 6; pieces > 0; --pieces) {
        const unsigned kind = bytes.next();
        const unsigned pick = bytes.next();
        switch (kind % 5) {
        case 0: // a run of blanks, mixed as the next byte says
        case 1: {
            // The sizes in RUNS lie around 64, 192, 448 and 960, the running sums of 64, 128, 256
            // and 512. Kind 1 gives short runs of 0 to 39 instead.
            const int count = kind % 5 == 0 ? RUNS[pick % std::size(RUNS)] : static_cast<int>(pick % 40);
            const unsigned mix = bytes.next();
            // Two bits of mix choose each blank, repeating every four units: 0xE4 gives space,
            // tab, 0x0B, 0x1F in turn, 0 gives only spaces and 0x55 only tabs.
            for (int i = 0; i < count; ++i)
                line += BLANKS[(mix >> (2 * (i % 4))) % 4];
        } break;
        case 2:
            line += OTHERS[pick % std::size(OTHERS)];
            break;
        case 3:
            // A pick divisible by 3 gives 3000 letters, longer than any run in RUNS; otherwise the
            // length is 1 to 29, as in pick 31, which gives a single 'f'.
            line += std::wstring(pick % 3 == 0 ? 3000 : pick % 30, static_cast<wchar_t>(L'a' + pick % 26));
            break;
        default:
            // Both pairs share their high half and differ only in the low one.
            line += pick % 2 ? L"\xD83D\xDE00" : L"\xD83D\xDE01";
            break;
        }
    }
    return line;
}

std::string where(int32_t line, const std::wstring& text) {
    return "line " + std::to_string(line) + " of " + std::to_string(text.size()) + " units " +
           fuzz::printable(text, 80);
}

// The controller must already hold exactly these lines, joined by line feeds. Each line is read in
// full before its own indent changes, and changing it leaves the later lines as they were, so
// lines[line] still describes them. The document is left reindented.
void checkEnds(DocumentController& controller, const std::vector<std::wstring>& lines, Bytes& bytes) {
    const bool softTabs = bytes.next() % 2 == 1;
    const int width = 1 + static_cast<int>(bytes.next() % 8);
    controller.setIndentation(width, softTabs);
    std::wstring expected;
    controller.beginEdit(DocumentController::EDIT_WRITE);
    for (int32_t line = 0; line < static_cast<int32_t>(lines.size()); ++line) {
        const std::wstring& whole = lines[line];
        const int length = static_cast<int>(whole.size());
        const int limits[] = {-1, static_cast<int>(bytes.next() << 4 | bytes.next() % 16), length, -3};
        for (int maxUnits : limits) {
            // Here -1 means the whole line and other negatives mean nothing at all: for a line of
            // 10 units, the limits -1, 4, 20 and -3 give counts of 10, 4, 10 and 0.
            const int count = maxUnits == -1 ? length : std::max(0, std::min(length, maxUnits));
            for (bool force : {false, true}) {
                const int32_t read = controller.getLineIndentWidth(line, maxUnits, force);
                if (read != corvel::measureIndent(count, whole.c_str(), width, force))
                    throw fuzz::Changed{"the indent of " + where(line, whole) + " up to " + std::to_string(maxUnits) +
                                        " units is " + std::to_string(read)};
            }
        }
        const int blanks = corvel::countLeadingBlanks(whole.c_str(), length);
        if (controller.getLineIndentPosition(line, true).offset != blanks)
            throw fuzz::Changed{"the leading blanks of " + where(line, whole)};
        // Every unit up to 32 counts as blank, zero included: "a", space, tab trims from 3 to 1,
        // and a line of blanks alone trims to 0.
        int trimmed = length;
        while (trimmed > 0 && whole[static_cast<size_t>(trimmed - 1)] <= 32)
            --trimmed;
        if (controller.getLineEndPosition(line, true, false).offset != trimmed)
            throw fuzz::Changed{"where the trailing blanks of " + where(line, whole) + " start"};
        // Zero, one or two whole indent widths, with or without one column more: for width 4 that
        // is 0, 1, 4, 5, 8 or 9.
        const int columns = static_cast<int>(bytes.next() % 3) * width + static_cast<int>(bytes.next() % 2);
        std::wstring indent;
        controller.makeIndentString(columns, indent);
        // An empty line is expected to stay empty, whatever the columns. A line of blanks alone
        // becomes just the new indent, since nothing is left after its leading blanks.
        expected += (line ? L"\n" : L"") + (length > 0 ? indent + whole.substr(static_cast<size_t>(blanks)) : whole);
        controller.setLineIndent(columns, line);
    }
    controller.endEdit();
    std::wstring all;
    controller.getAllText(all);
    if (all != expected)
        throw fuzz::Changed{"the lines indented anew: " + fuzz::difference(expected, all)};
}

// Places one to three carets, runs the command and compares the whole text with what the reference
// makes of the same text and carets.
void checkTranspose(DocumentController& controller, const std::wstring& text, Bytes& bytes) {
    std::vector<int32_t> carets;
    for (unsigned n = 1 + bytes.next() % 3; n > 0; --n) {
        const unsigned place = bytes.next() << 8 | bytes.next();
        // The modulus is one more than the text's size, so a caret may also stand at the very end,
        // and an empty text gives 0.
        const int32_t at = static_cast<int32_t>(place % (text.size() + 1));
        // Repeated positions are dropped, so the reference and the selection get the same distinct
        // carets, in the order drawn and not sorted.
        if (std::find(carets.begin(), carets.end(), at) == carets.end())
            carets.push_back(at);
    }
    // checkEnds has changed the indents, and the carets were chosen for the original text, so it
    // is put back first.
    controller.setText(text);
    std::vector<corvel::SelectionRange> ranges;
    // Each range is empty, starting and ending at the caret, and is numbered 0, 1, 2 by the count
    // of ranges before it.
    for (int32_t at : carets)
        ranges.emplace_back(at, at, static_cast<int32_t>(ranges.size()));
    controller.beginEdit(DocumentController::EDIT_READ);
    controller.getSelection()->selectRanges(ranges);
    controller.endEdit();
    corvel::TransposeCommand::apply(controller);
    std::wstring all;
    controller.getAllText(all);
    const std::wstring expected = edtest::swappedInWholeLines(text, carets);
    if (all != expected)
        throw fuzz::Changed{"Transpose: " + fuzz::difference(expected, all)};
}

// Bytes are consumed in a fixed order, by the lines, then checkEnds, then checkTranspose, so
// reading one more or fewer anywhere shifts the meaning of all that follow. A mismatch leaves as a
// thrown fuzz::Changed.
fuzz::Verdict run(const std::string& input) {
    DocumentController& controller = *platform().controller;
    Bytes bytes(input);
    std::vector<std::wstring> lines;
    for (unsigned n = 1 + bytes.next() % 5; n > 0; --n)
        lines.push_back(lineFrom(bytes));
    std::wstring text;
    // No line feed follows the last line, so the document has as many lines as the vector.
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? L"\n" : L"") + lines[i];
    controller.setText(text);
    checkEnds(controller, lines, bytes);
    checkTranspose(controller, text, bytes);
    return fuzz::ACCEPTED;
}

} // namespace

int main(int argc, char** argv) {
    // The zero byte is built with a count because a literal "\0" converted to std::string would
    // end at once and be empty.
    fuzz::Target target{"fuzz_line_ends", {std::string(1, '\0'), "\x05", "\x0b", "\x7f", "\xff"}, &run};
    return fuzz::runFuzzer(argc, argv, target);
}

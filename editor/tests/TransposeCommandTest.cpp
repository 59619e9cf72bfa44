// "Transpose" on a real controller: the characters around each caret, the two before a
// line's end, whole lines with the line above, surrogate pairs whole, one undo step.
#include "corvel/editor/TransposeCommand.h"
#include "support/ControllerFixture.h"
#include "support/MarkedText.h"
#include "support/TransposeReference.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using corvel::TransposeCommand;

class TransposeCommandTest : public documenttest::ControllerFixture {
protected:
    // before and after carry the selection written in (see MarkedText.h).
    ::testing::AssertionResult transposes(const std::wstring& before, const std::wstring& after) {
        const edtest::MarkedText parsed = edtest::parseMarked(before);
        setText(parsed.text);
        select(parsed.ranges);
        TransposeCommand::apply(*controller);
        const std::wstring result = edtest::markedText(*controller);
        if (result != after)
            return ::testing::AssertionFailure()
                   << testing::PrintToString(before) << " gave " << testing::PrintToString(result) << ", expected "
                   << testing::PrintToString(after);
        if (text() == parsed.text)
            return ::testing::AssertionSuccess();
        // A change of any number of carets is one undo step.
        if (!controller->undo() || text() != parsed.text || controller->undo())
            return ::testing::AssertionFailure() << testing::PrintToString(before) << " was not one undo step";
        return ::testing::AssertionSuccess();
    }
    void select(const std::vector<corvel::SelectionRange>& ranges) {
        controller->beginEdit(corvel::DocumentController::EDIT_READ);
        selection()->selectRanges(ranges);
        controller->endEdit();
    }
};

TEST_F(TransposeCommandTest, Carets) {
    const struct {
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"ab|c", L"acb|"},           // the caret goes on past the pair
        {L"abc|", L"acb|"},           // at the line's end: the two before it
        {L"ab|\ncd", L"ba|\ncd"},     // before a line break, which stays
        {L"|abc", L"|abc"},           // at the line's start: nothing
        {L"ab\n|cd", L"ab\n|cd"},     // never across a line break
        {L"a|", L"a|"},               // one character: nothing
        {L"|", L"|"},                 // empty document
        {L"ab\n|\ncd", L"ab\n|\ncd"}, // empty line
        {L"a|bc d|ef", L"ba|c ed|f"}, // two carets on one line
        {L"x|y\nz|w", L"yx|\nwz|"},   // carets on two lines
        {L"a|b|cd", L"ca|b|d"},       // neighbouring carets: the later one first
        {L"a[bc]d", L"a[bc]d"},       // a part of a line selected: nothing
        {L"[a\n]b|c", L"[a\n]cb|"},   // not only whole lines: the carets swap
        // Surrogate pairs move whole.
        {L"a|\xD83D\xDE00"
         L"b",
         L"\xD83D\xDE00"
         L"a|b"},
        {L"x\xD83D\xDE00|", L"\xD83D\xDE00x|"},
        {L"\xD83D\xDE00|\xD83D\xDE01", L"\xD83D\xDE01\xD83D\xDE00|"},
        {L"\xD83D\xDE00\xD83D\xDE01|", L"\xD83D\xDE01\xD83D\xDE00|"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(transposes(c.before, c.after));
}

TEST_F(TransposeCommandTest, WholeLinesSwapWithTheLineAbove) {
    const struct {
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"a\n[b\n]c", L"[b\n]a\nc"},                 // up to the next line's start
        {L"a\n[b]\nc", L"[b\n]a\nc"},                 // up to the end of its text
        {L"a\n[b]", L"[b\n]a"},                       // the last line keeps no break
        {L"[a\n]b", L"[a\n]b"},                       // the first line: nothing above
        {L"a\n[b\nc\n]d", L"[b\nc\n]a\nd"},           // two lines as one block
        {L"a\n[b\n]c\n[d\n]e", L"[b\n]a\n[d\n]c\ne"}, // each selected line
    };
    for (const auto& c : cases)
        EXPECT_TRUE(transposes(c.before, c.after));
}

TEST_F(TransposeCommandTest, AnEmptyRectangleSwapsOnEveryRow) {
    documenttest::FakeEditor view; // columns of 10 units: the rectangle's geometry
    controller->setEditor(&view);
    setText(L"abc\nde\nf");
    controller->beginEdit(corvel::DocumentController::EDIT_READ);
    selection()->select(corvel::TextPosition(0, 1), corvel::TextPosition(2, 1), 2, corvel::Selection::ID_RECTANGLE);
    controller->endEdit();
    TransposeCommand::apply(*controller);
    EXPECT_EQ(L"ba|c\ned|\nf|", edtest::markedText(*controller));
    controller->setEditor(nullptr);
}

} // namespace


// The pair is found in the few units about each caret: checked against the whole line's pair
// over generated lines of letters, surrogate pairs and lone halves, with carets anywhere.
TEST_F(TransposeCommandTest, APairReadNearTheCaretIsTheWholeLinesPair) {
    const wchar_t* const PIECES[] = {L"a", L"b", L"\xD83D\xDE00", L"\xD83D\xDE01", L"\xD83D", L"\xDE00", L"\n"};
    std::mt19937 random(31);
    for (int round = 0; round < 300; ++round) {
        std::wstring text;
        for (int n = static_cast<int>(random() % 40); n > 0; --n)
            text += PIECES[random() % (round % 3 == 0 ? 7 : 6)];
        std::vector<int32_t> carets;
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
            const int32_t at = static_cast<int32_t>(random() % (text.size() + 1));
            if (std::find(carets.begin(), carets.end(), at) == carets.end())
                carets.push_back(at);
        }
        setText(text);
        std::vector<corvel::SelectionRange> ranges;
        for (int32_t at : carets)
            ranges.emplace_back(at, at, static_cast<int32_t>(ranges.size()));
        select(ranges);
        TransposeCommand::apply(*controller);
        ASSERT_EQ(edtest::swappedInWholeLines(text, carets), this->text())
            << "round " << round << ": " << testing::PrintToString(text);
    }
}

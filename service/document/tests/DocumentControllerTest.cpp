/*
 * Drives a document controller through edit brackets, undo groups, offset arithmetic, indentation,
 * line moves, linked carets, markers, searches and display presets. A typical test sets the text,
 * opens a read or write bracket around direct controller calls, closes it, and then compares the
 * text, the selection or the notifications received. The fixture's own helpers for setting text,
 * selecting and typing are called with no bracket open. Offsets count a line feed as one unit, so
 * the expected numbers can be recounted from the literals. Subscribers are registered as a
 * function plus an object pointer, which makes the object's lifetime relative to the controller
 * matter.
 */
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentState.h"
#include "corvel/document/FacePreset.h"
#include "corvel/document/FinderBoyerMoore.h"
#include "corvel/document/MirrorHighlighter.h"
#include "corvel/document/Selection.h"
#include "corvel/document/SelectionRange.h"
#include "corvel/document/Span.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"
#include "corvel/document/TextChunk.h"
#include "corvel/document/UndoContext.h"
#include "corvel/text/StringUtils.h"
#include "support/ControllerFixture.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using corvel::DocumentController;
using corvel::Selection;
using corvel::TextPosition;

// Adds nothing to the shared fixture, but gives the tests here one suite name. The tests further
// down in other namespaces use this same class, as GoogleTest requires of tests that share a suite
// name.
class DocumentControllerTest : public documenttest::ControllerFixture {};

TEST_F(DocumentControllerTest, BracketsNestAndAWriteInsideAReadIsRefused) {
    controller->beginEdit(DocumentController::EDIT_READ);
    controller->beginEdit(DocumentController::EDIT_READ);
    EXPECT_EQ(2, controller->getEditDepth());
    // The refusal has to come before the bracket is counted. If the failed call raised the depth
    // to 3, the two endEdit calls below would leave it at 1 and the mode would not return to
    // EDIT_NONE.
    EXPECT_THROW(controller->beginEdit(DocumentController::EDIT_WRITE), zem::IllegalStateException);
    EXPECT_EQ(2, controller->getEditDepth()) << "the depth is unchanged";
    controller->endEdit();
    controller->endEdit();
    EXPECT_EQ(0, controller->getEditDepth());
    EXPECT_EQ(DocumentController::EDIT_NONE, controller->getEditMode());
    EXPECT_NE(nullptr, controller->beginEdit(DocumentController::EDIT_WRITE));
    // The opposite nesting is allowed: a read inside a write. Both brackets still need their own
    // endEdit.
    EXPECT_NE(nullptr, controller->beginEdit(DocumentController::EDIT_READ)) << "inner brackets only count";
    controller->endEdit();
    controller->endEdit();
}

// Counts notifications and keeps a copy of the last record, so a test can examine it after the
// callback has returned. The controller calls the static function with the registered pointer as
// self; removing the subscription takes the same function and pointer pair.
struct ChangeCounter {
    int calls = 0;
    DocumentController::ChangeRecord last;
    static void changed(void* self, DocumentController*, const DocumentController::ChangeRecord* record) {
        ChangeCounter* counter = static_cast<ChangeCounter*>(self);
        ++counter->calls;
        counter->last = *record;
    }
};

TEST_F(DocumentControllerTest, NestedBatchesSendOneChangeCoveringAll) {
    setText(L"one\ntwo\nthree\n");
    ChangeCounter counter;
    controller->changed.add(&ChangeCounter::changed, &counter);
    controller->beginChangeBatch();
    controller->markChanged(9, 5);
    controller->beginChangeBatch();
    controller->markChanged(1, 2);
    // A negative offset adds nothing to the batch. Had it been clamped to 0, the change below
    // would start at column 0 and not at column 1.
    controller->markChanged(-1, 3);
    // Closing the inner batch must stay silent; the change goes out when the outermost one closes.
    controller->endChangeBatch();
    EXPECT_EQ(0, counter.calls);
    controller->endChangeBatch();
    ASSERT_EQ(1, counter.calls);
    EXPECT_EQ(TextPosition(0, 1), counter.last.from);
    EXPECT_EQ(TextPosition(2, 1), counter.last.to);
    // The counter ends with the test, before the fixture destroys the controller.
    controller->changed.remove(&ChangeCounter::changed, &counter);
}

TEST_F(DocumentControllerTest, AControllersEndStillReachesItsSubscribersAndLeavesTheDocumentOpen) {
    setText(L"one\ntwo\n");
    DocumentController* second = controllers->createController(document());
    second->beginEdit(DocumentController::EDIT_READ);
    second->getSelection()->selectOffsets(1, 6, Selection::ID_NORMAL);
    second->endEdit();
    // Subscribes after the selection was made, so the single call counted below can only come from
    // destroying the controller. The counter needs no removal afterwards because the controller it
    // was registered with is gone.
    ChangeCounter counter;
    second->changed.add(&ChangeCounter::changed, &counter);
    controllers->destroyController(second);
    EXPECT_EQ(1, counter.calls) << "the selection collapses as the controller goes";
    ASSERT_EQ(1u, controllers->getControllers().size());
    EXPECT_EQ(controller, controllers->getControllers().front());
    // The document keeps its own list of controllers besides the manager's, and both must drop the
    // destroyed one.
    EXPECT_EQ(1u, document()->getControllers().size());
    EXPECT_EQ(L"one\ntwo\n", text());
    controllers->destroyController(second); // no longer listed: nothing
    EXPECT_EQ(1u, controllers->getControllers().size());
}

TEST_F(DocumentControllerTest, UndoRestoresTextAndSelectionRedoReplaysThem) {
    setText(L"hello world");
    selectOffsets(6, 11);
    type(L"there");
    EXPECT_EQ(L"hello there", text());
    EXPECT_EQ(11, caret());
    EXPECT_TRUE(controller->isModified());
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"hello world", text());
    // The caret alone proves little here: "hello world" and "hello there" are both 11 long, so it
    // stands at 11 either way. The anchor at 6 shows that the selected word came back, and the
    // empty selection after redo shows that the caret after typing did.
    EXPECT_EQ(11, caret()) << "the selection as it was before the edit";
    EXPECT_EQ(6, controller->positionToOffset(selection()->getAnchor()));
    ASSERT_TRUE(controller->redo());
    EXPECT_EQ(L"hello there", text());
    EXPECT_EQ(11, caret());
    EXPECT_TRUE(selection()->isEmpty());
    EXPECT_FALSE(controller->redo()) << "nothing left to redo";
}

TEST_F(DocumentControllerTest, AWriteBracketThatChangesNoTextLeavesNoGroup) {
    setText(L"abc");
    selectOffsets(3, 3);
    type(L"d");
    // Undoing the typed letter leaves something to redo. That tail is the probe: if the
    // selection-only bracket below recorded a group, the tail would be cut and redo would fail.
    ASSERT_TRUE(controller->undo());
    controller->clearModified();
    // Only the selection moves: view records alone are no undo group.
    controller->beginEdit(DocumentController::EDIT_WRITE);
    selection()->selectOffsets(0, 2, Selection::ID_NORMAL);
    controller->endEdit();
    EXPECT_FALSE(controller->isModified());
    ASSERT_TRUE(controller->redo()) << "the redo tail is kept";
    EXPECT_EQ(L"abcd", text());
}

// Once caught: a bundle entry's content saved and then left (a bracket that only moved its
// markers) came back modified, and closing it asked to save it.
TEST_F(DocumentControllerTest, AClearedFlagStaysClearedUntilTheTextMovesAwayFromIt) {
    setText(L"abc");
    selectOffsets(3, 3);
    type(L"d");
    ASSERT_TRUE(controller->isModified());
    // Clears the flag for the text "abcd". Undo then leaves that text and sets the flag again, and
    // redo returns to it and drops the flag, without another call to clearModified.
    controller->clearModified();
    EXPECT_FALSE(controller->isModified());
    controller->beginEdit(DocumentController::EDIT_WRITE);
    selection()->selectOffsets(0, 2, Selection::ID_NORMAL);
    controller->endEdit();
    EXPECT_FALSE(controller->isModified()) << "a bracket that changes no text";
    ASSERT_TRUE(controller->undo());
    EXPECT_TRUE(controller->isModified()) << "the text differs from the saved one";
    ASSERT_TRUE(controller->redo());
    EXPECT_FALSE(controller->isModified()) << "back at the saved text";
}

TEST_F(DocumentControllerTest, CommitUndoGroupSplitsABracketOnlyInWriteMode) {
    setText(L"");
    controller->beginEdit(DocumentController::EDIT_WRITE);
    controller->insertString(L"ab");
    // Ends the group holding "ab" while the bracket stays open, so "cd" goes into a second one and
    // the bracket takes two undos to revert.
    controller->commitUndoGroup();
    controller->insertString(L"cd");
    controller->endEdit();
    controller->beginEdit(DocumentController::EDIT_WRITE_NO_UNDO);
    // Without undo recording there is no group to split. An empty group left behind by this call
    // would use up the first undo below, and the text would still be "abcd".
    controller->commitUndoGroup();
    controller->endEdit();
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"ab", text());
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"", text());
}

// One row of the position table; the text in what is printed when its row fails.
struct PositionCase {
    const char* what;
    TextPosition position;
    int32_t offset;
};

TEST_F(DocumentControllerTest, PositionsAndOffsetsClampToTheText) {
    setText(L"ab\ncdef\n\nxyz");
    const PositionCase cases[] = {
        {"start", {0, 0}, 0},      {"column past the line", {0, 9}, 2},    {"second line", {1, 3}, 6},
        {"empty line", {2, 4}, 8}, {"line far past the end", {99, 0}, 12}, {"negative line", {-3, 1}, 1},
    };
    controller->beginEdit(DocumentController::EDIT_READ);
    for (const PositionCase& c : cases)
        EXPECT_EQ(c.offset, controller->positionToOffset(c.position)) << c.what;
    EXPECT_EQ(TextPosition(3, 3), controller->offsetToPosition(99)) << "clamped to the end";
    EXPECT_EQ(TextPosition(0, 0), controller->offsetToPosition(-5));
    EXPECT_EQ(TextPosition(1, 4, 1), controller->clampPosition(TextPosition(1, 9)));
    EXPECT_EQ(TextPosition(3, 3, 1), controller->clampPosition(TextPosition(7, 0)));
    // A position is virtual when its column lies beyond the line's text. "ab" has two characters,
    // so column 2 is its real end and column 3 is virtual.
    EXPECT_TRUE(controller->isVirtualPosition(TextPosition(0, 3)));
    EXPECT_FALSE(controller->isVirtualPosition(TextPosition(0, 2)));
    EXPECT_EQ(std::make_pair(0, 0), controller->getLineRange(1, 3)) << "a line start after the first line excludes it";
    EXPECT_EQ(std::make_pair(0, 1), controller->getLineRange(1, 4));
    EXPECT_EQ(TextPosition(3, 3, 1), controller->getEndPosition());
    controller->endEdit();
}

// The members are in offset, length order, but getText takes the length before the offset.
struct TextCase {
    int32_t offset;
    int32_t length;
    const wchar_t* expected;
};

TEST_F(DocumentControllerTest, GetTextNeverReadsOutsideTheText) {
    setText(L"abcdef");
    const TextCase cases[] = {
        {0, 6, L"abcdef"}, {2, 2, L"cd"}, {4, 3, L"ef"}, {6, 1, L""}, {-1, 2, L""}, {2, -1, L""}, {0, 0, L""},
    };
    controller->beginEdit(DocumentController::EDIT_READ);
    for (const TextCase& c : cases) {
        // Starts with leftover text, so the rows expecting an empty string also prove that the
        // output is cleared when nothing can be read. A length running past the end is shortened,
        // as 4,3 gives "ef", while a negative offset or length yields nothing.
        std::wstring out = L"stale";
        controller->getText(out, c.length, c.offset);
        EXPECT_EQ(c.expected, out) << c.offset << "," << c.length;
    }
    std::wstring line;
    EXPECT_TRUE(controller->getLineText(0, line));
    EXPECT_FALSE(controller->getLineText(1, line));
    EXPECT_FALSE(controller->getLineText(-1, line));
    std::wstring joined;
    // Each range is a start, an end and an id. The first is empty and is passed over; the last is
    // inverted, and 5 to 3 still reads "de". The line break goes only between pieces that hold
    // text.
    controller->getSelectedText({{1, 1, 1}, {0, 2, 2}, {5, 3, 3}}, joined);
    EXPECT_EQ(L"ab\nde", joined) << "an empty first range adds no break";
    controller->endEdit();
}

TEST_F(DocumentControllerTest, IndentationCommands) {
    setText(L"\tone\n\n  two\n      three");
    // The width is held between 1 and 16: 0 becomes 1 here and 40 becomes 16 below.
    controller->setIndentation(0, false);
    EXPECT_EQ(1, controller->getSettings().indentation.getWidth());
    controller->setIndentation(40, true);
    EXPECT_EQ(16, controller->getSettings().indentation.getWidth());
    EXPECT_EQ(L' ', controller->getSettings().indentation.getIndentChar());
    controller->setIndentation(4, true);
    controller->beginEdit(DocumentController::EDIT_WRITE);
    controller->setLineIndent(8, 1);
    controller->shiftLineIndent(-1, {{2, 3}});
    controller->shiftLineIndent(1, {{0, 0}});
    controller->endEdit();
    EXPECT_EQ(L"        one\n\ntwo\n  three", text())
        << "an empty line keeps no indentation; less than a level goes to column 0";
    std::wstring tab;
    controller->beginEdit(DocumentController::EDIT_READ);
    controller->getTabInsertText(19, tab);
    EXPECT_EQ(L"  ", tab) << "to the next multiple of the width";
    // Without the force argument an empty line has no indentation to report and gives -1; with it
    // the answer is 0.
    EXPECT_EQ(-1, controller->getLineIndentWidth(1, -1, false));
    EXPECT_EQ(0, controller->getLineIndentWidth(99, -1, true)) << "a missing line counts as empty";
    controller->endEdit();
}

// A line's indent and leading blanks are read from its start only as far as they go, and its
// trailing blanks from its end: checked against the same measures of the whole line over
// generated lines whose blanks end on either side of where each piece read ends, or never,
// before a zero unit, a letter, a no-break blank or nothing.
TEST_F(DocumentControllerTest, ALinesBlanksReadInPiecesAreThoseOfTheWholeLine) {
    // The fixed seed makes each run generate the same lines, so a failure reported by round and
    // line can be reproduced.
    std::mt19937 random(1207);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const wchar_t BLANKS[] = {L' ', L'\t', 0x0B, 0x1F};
    const wchar_t ENDS[] = {0, L'a', L'{', 0xA0, 0x2003};
    // Runs of 64, 192 and 448 blanks are each tried with one fewer and one more, to catch a piece
    // boundary being counted twice or skipped. 0 gives no run, and 2000 goes far past the last of
    // these.
    const int RUNS[] = {0, 1, 3, 63, 64, 65, 191, 192, 193, 447, 448, 449, 2000};
    for (int round = 0; round < 40; ++round) {
        const bool softTabs = round % 2 == 1;
        std::vector<std::wstring> lines;
        for (int i = 0; i < 12; ++i) {
            std::wstring line;
            for (int n = RUNS[pick(static_cast<int>(std::size(RUNS)))]; n > 0; --n)
                line += BLANKS[pick(4)];
            // About one line in four consists of blanks alone, or is empty when the run was 0. The
            // others get a unit that may end the leading run, then a tail of up to 3000 units and
            // sometimes trailing blanks, so the reads from the two ends can be far apart.
            if (pick(4) != 0) {
                line += ENDS[pick(static_cast<int>(std::size(ENDS)))];
                for (int n = pick(3) == 0 ? 3000 : pick(20); n > 0; --n)
                    line += pick(3) == 0 ? BLANKS[pick(4)] : static_cast<wchar_t>(L'a' + pick(26));
                for (int n = pick(2) ? RUNS[pick(static_cast<int>(std::size(RUNS)))] : 0; n > 0; --n)
                    line += BLANKS[pick(4)];
            }
            lines.push_back(line);
        }
        // No generated unit is a line feed, so joining with line feeds keeps an index into lines
        // equal to the document's line number.
        std::wstring all;
        for (size_t i = 0; i < lines.size(); ++i)
            all += (i ? L"\n" : L"") + lines[i];
        setText(all);
        controller->setIndentation(softTabs ? 3 : 4, softTabs);
        const int width = softTabs ? 3 : 4;
        std::wstring expected;
        // A write bracket covers the measuring too, because each line is given a new indent as
        // soon as it has been checked.
        controller->beginEdit(DocumentController::EDIT_WRITE);
        for (int32_t line = 0; line < static_cast<int32_t>(lines.size()); ++line) {
            const std::wstring& whole = lines[line];
            const int length = static_cast<int>(whole.size());
            const std::string where = "round " + std::to_string(round) + ", line " + std::to_string(line) + " of " +
                                      std::to_string(length) + " units";
            // -1 asks for the whole line, while another negative limit such as -3 reads nothing.
            // Limits beyond the line's length are cut to it, which length + 5 checks.
            const int limits[] = {-1, 0, 1, 64, 65, 200, length, length + 5, pick(length + 1), -3};
            for (int maxUnits : limits) {
                const int count = maxUnits == -1 ? length : std::max(0, std::min(length, maxUnits));
                for (bool force : {false, true})
                    ASSERT_EQ(corvel::measureIndent(count, whole.c_str(), width, force),
                              controller->getLineIndentWidth(line, maxUnits, force))
                        << where << ", at most " << maxUnits << " units" << (force ? ", forced" : "");
            }
            const int blanks = corvel::countLeadingBlanks(whole.c_str(), length);
            ASSERT_EQ(blanks, controller->getLineIndentPosition(line, true).offset) << where;
            // Trailing blanks are units up to 32, so a zero unit is trimmed here as well, whereas
            // 0xA0 and 0x2003 are kept and stop the trimming.
            int trimmed = length;
            while (trimmed > 0 && whole[static_cast<size_t>(trimmed - 1)] <= 32)
                --trimmed;
            ASSERT_EQ(trimmed, controller->getLineEndPosition(line, true, false).offset) << where;
            // Zero to two whole levels plus 0 or 1 column: with width 4 that is 0, 1, 4, 5, 8 or
            // 9. The odd column makes an indent that is not a whole number of levels.
            const int columns = pick(3) * width + pick(2);
            std::wstring indent;
            controller->makeIndentString(columns, indent);
            expected +=
                (line ? L"\n" : L"") + (length > 0 ? indent + whole.substr(static_cast<size_t>(blanks)) : whole);
            // Changes only this line, so the lines still to be checked keep their numbers and
            // their original text. The expected text swaps the leading blanks for the new indent,
            // and leaves an empty line empty.
            controller->setLineIndent(columns, line);
        }
        controller->endEdit();
        ASSERT_EQ(expected, text()) << "round " << round << ": the lines indented anew";
    }
}

TEST_F(DocumentControllerTest, TransformSelectionNeedsADelegateAndReplacesEachRange) {
    setText(L"alpha beta");
    // A missing delegate is refused with no bracket open and nothing selected, so the argument
    // check does not depend on either.
    EXPECT_THROW(controller->transformSelection(nullptr, nullptr), zem::InvalidArgumentException);
    // Captures nothing, so it converts to a plain function pointer; its first parameter is the
    // context, passed as null here.
    auto upper = [](void*, const corvel::TextChunk& in, std::wstring& out) {
        out = in.str();
        for (wchar_t& c : out)
            c = static_cast<wchar_t>(towupper(c));
        return true;
    };
    controller->beginEdit(DocumentController::EDIT_WRITE);
    EXPECT_FALSE(controller->transformSelection(nullptr, upper)) << "nothing selected";
    selection()->selectOffsets(0, 5, Selection::ID_NORMAL);
    selection()->addSelection(controller->offsetToPosition(6), controller->offsetToPosition(10), Selection::ID_NORMAL);
    EXPECT_TRUE(controller->transformSelection(nullptr, upper));
    controller->endEdit();
    EXPECT_EQ(L"ALPHA BETA", text());
    EXPECT_EQ(2u, selection()->getRanges().size()) << "the ranges stay selected";
}

// Fields are rewritten only where their text changes: a transform that keeps a range's
// first and last letters still leaves the whole result selected, once per range, undone at once.
TEST_F(DocumentControllerTest, ATransformKeepingARangesEndsSelectsItsWholeResult) {
    setText(L"foo_bar x foo_baz");
    auto camel = [](void*, const corvel::TextChunk& in, std::wstring& out) {
        out.clear();
        // Set by an underscore and used up by the next other character: in "foo_bar" the
        // underscore is dropped and b becomes B.
        bool upper = false;
        for (wchar_t c : in.str()) {
            if (c == L'_')
                upper = true;
            else
                out += upper ? static_cast<wchar_t>(towupper(c)) : c;
            upper = upper && c == L'_';
        }
        return true;
    };
    controller->beginEdit(DocumentController::EDIT_WRITE);
    selection()->selectOffsets(0, 7, Selection::ID_NORMAL);
    // The second range starts as 10 to 17. The first result is one unit shorter, so it moves to 9,
    // and its own text also loses one, which makes it 9 to 15.
    selection()->addSelection(controller->offsetToPosition(10), controller->offsetToPosition(17), Selection::ID_NORMAL);
    EXPECT_TRUE(controller->transformSelection(nullptr, camel));
    controller->endEdit();
    EXPECT_EQ(L"fooBar x fooBaz", text());
    std::vector<std::pair<int32_t, int32_t>> selected;
    for (const corvel::SelectionRange& range : selection()->getRanges())
        selected.emplace_back(range.start(), range.end());
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 6}, {9, 15}}), selected);
    // One undo has to restore both ranges, since they were replaced in the same bracket.
    ASSERT_TRUE(controller->undo());
    EXPECT_EQ(L"foo_bar x foo_baz", text());
}

TEST_F(DocumentControllerTest, DeletingWithSeveralCaretsTypesIntoEveryCaret) {
    setText(L"one two three");
    controller->beginEdit(DocumentController::EDIT_WRITE);
    selection()->selectOffsets(0, 3, Selection::ID_NORMAL);
    selection()->addSelection(controller->offsetToPosition(4), controller->offsetToPosition(7), Selection::ID_NORMAL);
    EXPECT_TRUE(controller->removeSelectedText());
    controller->endEdit();
    // The spaces after each deleted word remain, so the carets stand at 0 and 1 with one space
    // between them.
    EXPECT_EQ(L"  three", text());
    corvel::ScopePath path;
    controller->getContextScopePath(path);
    // The scope shows that the carets still belong to a linked context after the deletion, which
    // is what lets the typing below reach both of them.
    EXPECT_NE(nullptr, path.find(L"app.document.context.reflect"));
    type(L"xy");
    EXPECT_EQ(L"xy xy three", text());
}

// The fields under the carets as [start,end) pairs, in text order.
std::string fieldLayout(const corvel::Span* context) {
    // Visits only the direct children through their sibling links; fields nested deeper would not
    // appear.
    std::string out;
    for (const corvel::Span* child = context->getFirstChild(); child; child = child->getNextSibling())
        out += "[" + std::to_string(child->getStart()) + "," + std::to_string(child->getEnd()) + ")";
    return out;
}

TEST_F(DocumentControllerTest, TypingAtManyCaretsKeepsEachFieldOverItsText) {
    // Carets side by side, at a line's start and end and at the document's end: the
    // mirrors are rewritten from the last to the first and then moved in one pass.
    setText(L"ab\ncd\nef");
    controller->beginEdit(DocumentController::EDIT_WRITE);
    selection()->selectRanges({corvel::SelectionRange(0, 0, 1), corvel::SelectionRange(1, 1, 2),
                               corvel::SelectionRange(3, 3, 3), corvel::SelectionRange(5, 5, 4),
                               corvel::SelectionRange(8, 8, 5)});
    // The carets were at 0, 1, 3, 5 and 8, offsets in the text before any insertion. Each one must
    // therefore be shifted by what is inserted ahead of it: the last x lands at 8 + 4 = 12.
    controller->insertText(1, L"x");
    controller->endEdit();
    EXPECT_EQ(L"xaxb\nxcdx\nefx", text());
    type(L"yz");
    EXPECT_EQ(L"xyzaxyzb\nxyzcdxyz\nefxyz", text());
    // The current span is one field, and its parent holds all five. Both pointers are asserted
    // because the checks below dereference them.
    const corvel::Span* field = controller->spans()->getCurrent();
    ASSERT_NE(nullptr, field);
    ASSERT_NE(nullptr, field->getParent());
    // Every field is now 3 long. The second began at 1 and moved by the first one's 3 units to 4;
    // the last began at 8 and moved by 12 to 20, ending at 23, which is also the whole length: 8 +
    // 5 x 3.
    EXPECT_EQ("[0,3)[4,7)[9,12)[14,17)[20,23)", fieldLayout(field->getParent()));
    EXPECT_EQ(23, field->getParent()->getEnd()) << "the context stretched over every field";
    EXPECT_EQ(23, controller->spans()->getRoot()->getLength());
    EXPECT_EQ(3, caret());
}

TEST_F(DocumentControllerTest, MovingAndDuplicatingLines) {
    setText(L"a\nb\nc\nd");
    DocumentController::LineRanges down{{0, 0}};
    controller->beginEdit(DocumentController::EDIT_WRITE);
    // The target is the line number the moved line has afterwards. The ranges are updated in
    // place, so {0, 0} reads {2, 2} once the call returns.
    controller->moveLines(2, down);
    controller->endEdit();
    EXPECT_EQ(L"b\nc\na\nd", text());
    EXPECT_EQ(std::make_pair(2, 2), down[0]);
    DocumentController::LineRanges up{{3, 3}};
    controller->beginEdit(DocumentController::EDIT_WRITE);
    controller->moveLines(0, up);
    controller->endEdit();
    EXPECT_EQ(L"d\nb\nc\na", text()) << "a last line moving up takes the break before it";
    DocumentController::LineRanges twice{{0, 1}};
    controller->beginEdit(DocumentController::EDIT_WRITE);
    controller->duplicateLines(twice);
    controller->endEdit();
    EXPECT_EQ(L"d\nb\nd\nb\nc\na", text());
    EXPECT_EQ(std::make_pair(2, 3), twice[0]);
}

// Caught: a bookmarked line moved up or down lost its bookmark, its header going with the
// text taken out and the text put back under a new one.
TEST_F(DocumentControllerTest, MovedLinesTakeTheirMarkersAlong) {
    // Line numbers in marked refer to the text before the move, those in markedAfter to the text
    // after it.
    struct Case {
        const char* what;
        std::vector<int32_t> marked;
        DocumentController::LineRanges ranges;
        int32_t target;
        const wchar_t* moved;
        std::vector<int32_t> markedAfter;
    };
    const Case cases[] = {
        {"one line up", {1}, {{1, 1}}, 0, L"b\na\nc\nd", {0}},
        {"one line down", {1}, {{1, 1}}, 2, L"a\nc\nb\nd", {2}},
        {"the last line up", {3}, {{3, 3}}, 2, L"a\nb\nd\nc", {2}},
        {"to the end", {2}, {{2, 2}}, 3, L"a\nb\nd\nc", {3}},
        {"a block, the line passed over keeps its own", {0, 2, 3}, {{2, 3}}, 1, L"a\nc\nd\nb", {0, 1, 2}},
        {"two blocks down", {0, 2}, {{0, 0}, {2, 2}}, 3, L"b\na\nd\nc", {1, 3}},
    };
    for (const Case& c : cases) {
        setText(L"a\nb\nc\nd");
        corvel::Document* document = controller->getDocument();
        // The same document serves every row, so marks from the previous one are removed first.
        // The 7 here matches the last argument given to addLineMarker below.
        document->removeAllLineMarkers(7);
        for (int32_t line : c.marked)
            document->addLineMarker(line, L"", 0, 7);
        // A copy, because moveLines rewrites the ranges it is given and the table is const.
        DocumentController::LineRanges ranges = c.ranges;
        controller->beginEdit(DocumentController::EDIT_WRITE);
        controller->moveLines(c.target, ranges);
        controller->endEdit();
        EXPECT_EQ(c.moved, text()) << c.what;
        std::vector<int32_t> marked;
        for (int32_t line = 0; line < document->getLineCount(); ++line) {
            if (const std::vector<corvel::LineMarker>* markers = controller->getLineMarkers(line)) {
                // Exactly one marker per marked line: a move that copied a marker without taking
                // the old one away would show up here or in the list of lines.
                EXPECT_EQ(1u, markers->size()) << c.what << ", line " << line;
                marked.push_back(line);
            }
        }
        EXPECT_EQ(c.markedAfter, marked) << c.what;
    }
}

TEST_F(DocumentControllerTest, FileChangesReachTheListOnceUntilAReload) {
    int told = 0;
    controller->fileChangedOnDisk.add([](void* count, DocumentController*) { ++*static_cast<int*>(count); }, &told);
    document()->notifyFileChanged(1);
    EXPECT_EQ(0, told) << "only modifications count";
    document()->notifyFileChanged(3);
    // The first notice is still pending, so a repeated one is not passed on.
    document()->notifyFileChanged(3);
    EXPECT_EQ(1, told);
    document()->notifyListeners([this](corvel::DocumentListener* l) { l->onReloadBegin(document()); });
    document()->notifyListeners([this](corvel::DocumentListener* l) { l->onReloadEnd(document()); });
    EXPECT_EQ(2, told) << "the reload's end tells once more";
    EXPECT_FALSE(controller->isFileChangedPending());

    // The reload ended the pending state, so this notice is told again and brings the count to 3.
    // Clearing it makes 4.
    document()->notifyFileChanged(3);
    controller->clearFileChanged();
    EXPECT_EQ(4, told) << "clearing tells the list";
    EXPECT_FALSE(controller->isFileChangedPending());
    controller->clearFileChanged();
    EXPECT_EQ(4, told) << "nothing to clear, nothing told";
}

TEST_F(DocumentControllerTest, ParsedLinesAreClampedForTheEditor) {
    setText(L"a\nb\nc");
    documenttest::FakeEditor editor;
    controller->setEditor(&editor);
    EXPECT_EQ(controller, editor.controller);
    document()->notifyLinesParsed(1, 50);
    EXPECT_EQ(1, editor.invalidatedFirst);
    EXPECT_EQ(2, editor.invalidatedLast);
    document()->notifyLinesParsed(9, 4);
    EXPECT_EQ(2, editor.invalidatedFirst) << "an inverted range becomes one line";
    EXPECT_EQ(2, editor.invalidatedLast);
    corvel::DocumentController* other = controllers->createController(document());
    // An editor is attached to one controller at a time, so giving it to another one detaches it
    // from the first.
    other->setEditor(&editor);
    EXPECT_EQ(other, editor.controller);
    EXPECT_EQ(nullptr, controller->getEditor()) << "the editor left its first controller";
    // Destroyed while the editor is still alive; left until later, this controller would hold a
    // pointer to a local that no longer exists.
    controllers->destroyController(other);
}

TEST_F(DocumentControllerTest, TheLastControllerClosesItsDocument) {
    corvel::Document* doc = document();
    corvel::DocumentController* second = controllers->createController(doc);
    // Ids are handed out in sequence, so the second controller's is one above the first's.
    EXPECT_EQ(2, second->getId() - controller->getId() + 1);
    controllers->destroyController(second);
    EXPECT_EQ(1u, documents->getDocuments().size());
    controllers->destroyController(second);
    // With the other controller gone this is the document's last one, and destroying it closes the
    // document too. The fixture's pointer is cleared next because its target no longer exists.
    controllers->destroyController(controller);
    controller = nullptr;
    EXPECT_TRUE(documents->getDocuments().empty());
}

} // namespace

namespace chunks {

using corvel::TextChunk;

struct ChunkCase {
    int32_t offset;
    int32_t length;
    const wchar_t* expected; // null: the chunk keeps what it held
};

TEST_F(DocumentControllerTest, ChunksReadWholeRangesOnEitherSideOfTheGapOrNothing) {
    setText(L"abcdef");
    // Typing in the middle leaves the buffer's gap after "abX", so some runs cross it.
    selectOffsets(2, 2);
    type(L"X");
    const ChunkCase cases[] = {
        {0, 7, L"abXcdef"}, {0, 3, L"abX"},  {3, 4, L"cdef"},  {2, 3, L"Xcd"},
        {7, 0, L""},        {6, 2, nullptr}, {-1, 2, nullptr}, {2, -1, nullptr},
    };
    controller->beginEdit(DocumentController::EDIT_READ);
    for (const ChunkCase& c : cases) {
        TextChunk chunk;
        // Fills the chunk with "a" first. A refused range must leave that in place, which tells a
        // refusal apart from a successful empty read such as 7,0 at the end of the text.
        controller->getTextChunk(chunk, 0, 1);
        // Unlike getText, a range that runs past the end is not shortened: 6,2 is refused although
        // one unit is there. The range 2,3 joins X from before the gap with "cd" from after it.
        controller->getTextChunk(chunk, c.offset, c.length);
        EXPECT_EQ(c.expected ? c.expected : L"a", chunk.str()) << c.offset << "," << c.length;
    }
    TextChunk line;
    EXPECT_TRUE(controller->getLineChunk(0, line, false));
    EXPECT_EQ(L"abXcdef", line.str());
    EXPECT_FALSE(controller->getLineChunk(1, line, true));
    EXPECT_FALSE(controller->getLineChunk(-1, line, true));
    EXPECT_EQ(L"abXcdef", line.str()) << "a refused line leaves the chunk alone";
    controller->endEdit();

    setText(L"one\ntwo");
    controller->beginEdit(DocumentController::EDIT_READ);
    // The last argument decides whether the line's break is part of the chunk.
    EXPECT_TRUE(controller->getLineChunk(0, line, true));
    EXPECT_EQ(L"one\n", line.str());
    EXPECT_TRUE(controller->getLineChunk(0, line, false));
    EXPECT_EQ(L"one", line.str());
    controller->endEdit();
}

TEST_F(DocumentControllerTest, LineMarkersAreGivenOnlyForLinesThatHoldSome) {
    setText(L"one\ntwo\nthree");
    controller->beginEdit(DocumentController::EDIT_READ);
    document()->addLineMarker(1, L"bad token", 7, 2);
    EXPECT_EQ(nullptr, controller->getLineMarkers(0));
    ASSERT_NE(nullptr, controller->getLineMarkers(1));
    EXPECT_EQ(1u, controller->getLineMarkers(1)->size());
    EXPECT_EQ(nullptr, controller->getLineMarkers(3));
    EXPECT_EQ(nullptr, controller->getLineMarkers(-1));
    // Once the last marker goes the answer is null again and not an empty list, so a null check
    // alone tells whether a line has markers.
    document()->removeLineMarkers(1, 2);
    EXPECT_EQ(nullptr, controller->getLineMarkers(1)) << "a line whose markers went holds none";
    controller->endEdit();
}

// One search and its expected match, written as begin-end, or "none".
struct RangeSearch {
    bool backward;
    int32_t a, b, c;
    const char* expected;
};

TEST_F(DocumentControllerTest, FindInRangeSearchesBetweenTheClampedOffsets) {
    setText(L"ab ab ab");
    corvel::FinderBoyerMoore finder(L"ab", false, false);
    // The matches lie at 0-2, 3-5 and 6-8, and one counts only if it fits whole. Forward from 4 to
    // 7 finds nothing because 6-8 ends past 7; backward from 7 down to 4 also loses 3-5, which
    // begins before 4. Offsets of -5 and 100 are brought to 0 and 8.
    const RangeSearch cases[] = {
        {false, 1, 0, 8, "3-5"}, {false, -5, 0, 100, "0-2"}, {false, 0, 0, 4, "0-2"}, {false, 4, 0, 7, "none"},
        {true, 0, 8, 0, "6-8"},  {true, 0, 100, 0, "6-8"},   {true, 0, 7, 0, "3-5"},  {true, 4, 7, 0, "none"},
    };
    controller->beginEdit(DocumentController::EDIT_READ);
    for (const RangeSearch& s : cases) {
        const zem::MatchResults& found = controller->findInRange(finder, s.backward, s.a, s.b, s.c);
        const std::string actual =
            found.isMatched() ? std::to_string(found.getBegin(0)) + "-" + std::to_string(found.getEnd(0)) : "none";
        EXPECT_EQ(s.expected, actual) << s.backward << " " << s.a << "," << s.b << "," << s.c;
    }
    controller->endEdit();
}

TEST_F(DocumentControllerTest, EachControllerHasItsOwnFacePreset) {
    corvel::DocumentController* other = controllers->createController(document());
    // This is a copy, so changing it has no effect until it is handed back through setFacePreset.
    corvel::FacePreset wrapped = controller->getFacePreset();
    wrapped.wordWrap = true;
    controller->setFacePreset(wrapped);
    EXPECT_TRUE(controller->getFacePreset().wordWrap);
    EXPECT_FALSE(other->getFacePreset().wordWrap);
    EXPECT_EQ(corvel::FacePreset::DEFAULT_THEME, other->getFacePreset().themeId);
    controllers->destroyController(other);
}

// Collects the title carried by each notification. It also checks that the preset passed is the
// controller's own, which means the new settings are already in place when listeners are told.
struct PresetNotices {
    std::vector<std::wstring> titles;
    static void changed(void* self, DocumentController* controller, const corvel::FacePreset* preset) {
        EXPECT_EQ(&controller->getFacePreset(), preset);
        static_cast<PresetNotices*>(self)->titles.push_back(preset->title);
    }
};

TEST_F(DocumentControllerTest, SetFacePresetTellsItsListenersOnlyOfChanges) {
    PresetNotices notices;
    controller->onFacePresetChanged.add(&PresetNotices::changed, &notices);
    corvel::FacePreset preset = controller->getFacePreset();
    controller->setFacePreset(preset);
    EXPECT_TRUE(notices.titles.empty()) << "the same settings again";
    // Each entry changes a single field, so a field left out of the comparison would fail under
    // its own name. The id and title count as changes too, although neither is a display setting.
    const struct {
        const char* field;
        void (*change)(corvel::FacePreset&);
    } cases[] = {
        {"wrap", [](corvel::FacePreset& p) { p.wordWrap = true; }},
        {"margin", [](corvel::FacePreset& p) { p.boundary = 100; }},
        {"theme", [](corvel::FacePreset& p) { p.themeId = L"00000000-0000-0000-0000-000000000001"; }},
        {"numbers", [](corvel::FacePreset& p) { p.gutterLineNumbers = false; }},
        {"white space", [](corvel::FacePreset& p) { p.showWhitespaceInside = true; }},
        {"id", [](corvel::FacePreset& p) { p.id.create(); }},
        {"title", [](corvel::FacePreset& p) { p.title = L"Renamed"; }},
    };
    size_t told = 0;
    // The changes pile up in one preset, so each step differs from the stored one in just the
    // field under test. Setting it twice must notify once.
    for (const auto& c : cases) {
        c.change(preset);
        controller->setFacePreset(preset);
        EXPECT_EQ(++told, notices.titles.size()) << c.field;
        controller->setFacePreset(preset);
        EXPECT_EQ(told, notices.titles.size()) << c.field << " set again";
    }
    EXPECT_EQ(preset, controller->getFacePreset());
    EXPECT_EQ(L"Renamed", notices.titles.back());
}

} // namespace chunks

// Caught: each mirror took every keystroke as its whole field written anew, so a word typed
// at several carets was undone a letter at a time where one caret's is undone at once.
TEST_F(DocumentControllerTest, AWordTypedAtSeveralCaretsIsUndoneAndRedoneAtOnce) {
    // The texts in afterUndos are those seen after the first undo, the second and so on; their
    // number is the number of undo groups the keystrokes should form.
    struct Case {
        const char* what;
        std::vector<corvel::SelectionRange> carets; // the last given is the primary
        std::vector<const wchar_t*> keystrokes;
        const wchar_t* typed;
        std::vector<const wchar_t*> afterUndos;
    };
    // The first two rows use the same carets in different order, so only the primary differs. In
    // the last row "xy" is one group, the TAB another and "z" a third, so undo goes back in three
    // steps, each at both carets.
    const Case cases[] = {
        {"three carets, the first primary",
         {corvel::SelectionRange(7, 7, 3), corvel::SelectionRange(4, 4, 2), corvel::SelectionRange(1, 1, 1)},
         {L"x", L"y", L"z"},
         L"axyzb\ncxyzd\nexyzf",
         {L"ab\ncd\nef"}},
        {"three carets, the last primary",
         {corvel::SelectionRange(1, 1, 1), corvel::SelectionRange(4, 4, 2), corvel::SelectionRange(7, 7, 3)},
         {L"x", L"y", L"z"},
         L"axyzb\ncxyzd\nexyzf",
         {L"ab\ncd\nef"}},
        {"two carets on one line",
         {corvel::SelectionRange(0, 0, 1), corvel::SelectionRange(1, 1, 2)},
         {L"x", L"y"},
         L"xyaxyb\ncd\nef",
         {L"ab\ncd\nef"}},
        {"a TAB between words",
         {corvel::SelectionRange(1, 1, 1), corvel::SelectionRange(4, 4, 2)},
         {L"x", L"y", L"\t", L"z"},
         L"axy\tzb\ncxy\tzd\nef",
         {L"axy\tb\ncxy\td\nef", L"axyb\ncxyd\nef", L"ab\ncd\nef"}},
    };
    for (const Case& c : cases) {
        setText(L"ab\ncd\nef");
        controller->beginEdit(DocumentController::EDIT_WRITE);
        selection()->selectRanges(c.carets);
        controller->endEdit();
        for (const wchar_t* keystroke : c.keystrokes)
            type(keystroke);
        EXPECT_EQ(c.typed, text()) << c.what;
        for (const wchar_t* expected : c.afterUndos) {
            EXPECT_TRUE(controller->undo()) << c.what;
            EXPECT_EQ(expected, text()) << c.what;
        }
        // Walks the undo states backwards. With three of them, the redos give the second, then the
        // first, and finally the fully typed text when i reaches 0. The decrement sits in the
        // condition because i is unsigned.
        for (size_t i = c.afterUndos.size(); i-- > 0;) {
            EXPECT_TRUE(controller->redo()) << c.what;
            EXPECT_EQ(i > 0 ? c.afterUndos[i - 1] : c.typed, text()) << c.what;
        }
        // Nothing may remain to redo, which shows that the keystrokes formed no more groups than
        // the table lists.
        EXPECT_FALSE(controller->redo()) << c.what;
    }
}

namespace mirrors {

// What the controller's highlighters other than the selection and the span fields paint on
// a line: "|" for a caret, "#" for a selected character, "." for neither.
std::string paintedOn(DocumentController& controller, int32_t line) {
    // The list holds base pointers, so the mirror painter is found by its type. If none is
    // registered, the text returned below makes the comparison fail readably without a null being
    // used.
    corvel::MirrorHighlighter* painter = nullptr;
    for (corvel::TextHighlighter* highlighter : controller.getHighlighters()) {
        if (auto* found = dynamic_cast<corvel::MirrorHighlighter*>(highlighter))
            painter = found;
    }
    if (!painter)
        return "no highlighter";
    controller.beginEdit(DocumentController::EDIT_READ);
    const int32_t start = controller.positionToOffset(TextPosition(line, 0));
    const int32_t end = start + controller.getLineTextLength(line);
    controller.endEdit();
    corvel::CellMarks cells;
    // One cell more than the line has characters, so a caret after the last one has a place. A
    // line of five characters therefore gives a string of six.
    cells.reset(static_cast<size_t>(end - start) + 1);
    painter->setMarkBit(1);
    painter->highlight(line, start, end, cells);
    std::string out;
    // Runs through the end cell as well. A caret takes precedence over a selected character in the
    // same cell.
    for (int32_t i = 0; i <= end - start; ++i)
        out += cells.pointBits(static_cast<size_t>(i)) ? '|' : cells.rangeBits(static_cast<size_t>(i)) ? '#' : '.';
    return out;
}

// Caught in the program: after typing into a rectangle of carets only the first line's caret
// was drawn, though the keys went on at every line: the others are mirrors, and nothing
// painted them.
TEST_F(DocumentControllerTest, EveryCaretTypingAtSeveralKeepsIsPainted) {
    struct Case {
        const char* what;
        int32_t moveTo;     // the caret put there after typing; -1: left after the typed text
        int32_t selectFrom; // with moveTo, selects from here; -1: a caret
        std::vector<std::string> lines;
    };
    // "ab" typed at the start of each of three lines; the first line's is the selection's.
    const Case cases[] = {
        {"after the typed text", -1, -1, {"......", "..|...", "..|..."}},
        {"back in the typed text", 1, -1, {"......", ".|....", ".|...."}},
        {"a selection in the typed text", 2, 0, {"......", "##....", "##...."}},
        {"out of the typed text", 4, -1, {"......", "......", "......"}},
    };
    for (const Case& c : cases) {
        setText(L"one\ntwo\nsix");
        controller->beginEdit(DocumentController::EDIT_WRITE);
        selection()->selectRanges({corvel::SelectionRange(4, 4, 1), corvel::SelectionRange(8, 8, 2),
                                   corvel::SelectionRange(0, 0, 3)});
        controller->endEdit();
        type(L"a");
        type(L"b");
        // The start comes first and the caret second; without a selectFrom both are the same,
        // which gives a plain caret.
        if (c.moveTo >= 0)
            selectOffsets(c.selectFrom >= 0 ? c.selectFrom : c.moveTo, c.moveTo);
        ASSERT_EQ(L"abone\nabtwo\nabsix", text()) << c.what;
        for (size_t line = 0; line < c.lines.size(); ++line)
            EXPECT_EQ(c.lines[line], paintedOn(*controller, static_cast<int32_t>(line))) << c.what << ", line " << line;
    }
}

// A caret moved inside the typed text moves the kept carets: their lines are repainted.
TEST_F(DocumentControllerTest, AKeptCaretsLineIsRepaintedWhenTheCaretMoves) {
    setText(L"one\ntwo\nsix\nten");
    controller->beginEdit(DocumentController::EDIT_WRITE);
    selection()->selectRanges({corvel::SelectionRange(0, 0, 1), corvel::SelectionRange(8, 8, 2)});
    controller->endEdit();
    type(L"ab");
    ChangeCounter counter;
    // Subscribed after the typing, so only the caret moves below are counted.
    controller->changed.add(&ChangeCounter::changed, &counter);
    selectOffsets(1, 1);
    EXPECT_EQ(1, counter.calls);
    EXPECT_EQ(0, counter.last.from.line);
    EXPECT_EQ(2, counter.last.to.line) << "the kept caret's line";
    EXPECT_EQ(".|....", paintedOn(*controller, 2));
    selectOffsets(15, 15); // out of the typed text: the kept caret goes
    EXPECT_EQ(2, counter.calls);
    EXPECT_LE(counter.last.from.line, 2);
    EXPECT_GE(counter.last.to.line, 2);
    EXPECT_EQ("......", paintedOn(*controller, 2));
    // The counter is a local, so it has to leave the list before it goes out of scope while the
    // controller lives on.
    controller->changed.remove(&ChangeCounter::changed, &counter);
}

} // namespace mirrors

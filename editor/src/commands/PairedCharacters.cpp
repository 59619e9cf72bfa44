#include "corvel/editor/PairedCharacters.h"

#include "corvel/document/CharPairSpan.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/Selection.h"
#include "corvel/document/Span.h"
#include "corvel/document/SpanBinding.h"
#include "corvel/document/SpanContext.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace corvel {

namespace {

// A selection of empty ranges only, more than one: carets placed by the user.
bool severalCarets(Selection& selection) {
    const std::vector<SelectionRange>& ranges = selection.getRanges();
    return ranges.size() > 1 &&
           std::all_of(ranges.begin(), ranges.end(), [](const SelectionRange& range) { return range.isEmpty(); });
}

} // namespace

std::wstring PairedCharacters::spanName(wchar_t opening, wchar_t closing, bool block) {
    return charPairSpanName(opening, closing, block);
}

void PairedCharacters::typeOpening(DocumentController& controller, wchar_t opening, wchar_t closing, bool block) {
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    Selection* selection = controller.beginChangeBatch();
    if (severalCarets(*selection)) {
        openAtEveryCaret(controller, opening, closing, block);
        controller.endChangeBatch();
        return;
    }
    if (!selection->isEmpty()) {
        wrapSelection(controller, opening, closing);
        enterWrappedPair(controller, opening, closing, block);
        controller.endChangeBatch();
        return;
    }
    controller.insertText(1, &opening);
    // The opening character is an undo step of its own: undo takes the closing one first.
    controller.commitUndoGroup();
    controller.insertText(1, &closing);
    const int32_t inside = controller.getCaretOffset() - 1;
    selection->setCaretOffset(inside);
    SpanBinding* spans = controller.spans();
    Span* parent = spans->findEnclosingSpan(inside, inside);
    SpanContext* pair = Span::attachWithText(
        nullptr, std::make_unique<SpanContext>(spanName(opening, closing, block), spans), parent, inside, nullptr);
    spans->setSpan(pair);
    controller.endChangeBatch();
}

void PairedCharacters::wrapSelection(DocumentController& controller, wchar_t opening, wchar_t closing) {
    Selection* selection = controller.getSelection();
    std::vector<SelectionRange> ranges = selection->getRanges();
    std::sort(ranges.begin(), ranges.end(),
              [](const SelectionRange& a, const SelectionRange& b) { return a.start() < b.start(); });
    selection->collapse();
    // From the last range back, so that the offsets of the earlier ones still hold.
    for (size_t n = ranges.size(); n-- > 0;) {
        controller.insertAt(ranges[n].end(), 1, &closing);
        controller.insertAt(ranges[n].start(), 1, &opening);
    }
    // Each range moves right by the two characters of every pair before it, plus its own
    // opening character.
    std::vector<SelectionRange> inside;
    for (size_t n = 0; n < ranges.size(); ++n) {
        const int32_t shift = static_cast<int32_t>(2 * n + 1);
        inside.emplace_back(ranges[n].start() + shift, ranges[n].end() + shift, static_cast<int32_t>(n + 1));
    }
    selection->selectRanges(inside);
}

void PairedCharacters::enterWrappedPair(DocumentController& controller, wchar_t opening, wchar_t closing,
                                        bool block) {
    // Typing "(" over a selected word and then the rest of the text with its ")" gave two
    // closing characters: over a snippet's selected field, "if" and "(a || b)" gave
    // "if ((a || b)) {", and "\"x\"" typed into a JSON value gave "\"x\"\"".
    const std::vector<SelectionRange>& ranges = controller.getSelection()->getRanges();
    if (ranges.size() != 1)
        return;
    const int32_t start = ranges[0].start();
    const int32_t end = ranges[0].end();
    SpanBinding* spans = controller.spans();
    Span* parent = spans->findEnclosingSpan(start, end);
    parent->removeAllChildren();
    SpanContext* pair = Span::attachWithText(
        nullptr, std::make_unique<SpanContext>(spanName(opening, closing, block), spans, end - start), parent, start,
        nullptr);
    spans->setSpan(pair);
}

void PairedCharacters::openAtEveryCaret(DocumentController& controller, wchar_t opening, wchar_t closing, bool block) {
    // Each caret is an empty range: wrapping them inserts a pair at each with the caret inside.
    wrapSelection(controller, opening, closing);
    // One pair context over all the carets stands for their pairs, so that the closing
    // character typed next is taken as the pair's and steps over at each of them.
    SpanBinding* spans = controller.spans();
    Span* primary = spans->createSelectionSpans(spanName(opening, closing, block));
    if (primary && primary->getParent())
        spans->setSpan(primary->getParent());
}

SpanContext* PairedCharacters::enclosingPair(DocumentController& controller, wchar_t opening, wchar_t closing,
                                             bool block) {
    const std::wstring name = spanName(opening, closing, block);
    for (Span* span = controller.spans()->getCurrent(); span; span = span->getParent()) {
        if (span->getName() == name) {
            if (auto* context = dynamic_cast<SpanContext*>(span))
                return context;
        }
    }
    return nullptr;
}

bool PairedCharacters::closeAtEveryCaret(DocumentController& controller, wchar_t opening, wchar_t closing, bool block) {
    const std::vector<int32_t> carets = controller.collectCarets();
    if (carets.size() < 2)
        return false;
    SpanContext* pair = enclosingPair(controller, opening, closing, block);
    if (!pair)
        return false;
    // The pair is closed at every caret at once: left first, so that the insertions below
    // reach the document alone rather than through mirrored carets.
    controller.spans()->leaveSpan(pair);
    std::vector<bool> present(carets.size());
    for (size_t n = 0; n < carets.size(); ++n) {
        std::wstring next;
        controller.getText(next, 1, carets[n]);
        present[n] = next.size() == 1 && next[0] == closing;
    }
    // From the last caret back, so that the offsets of the earlier ones still hold.
    for (size_t n = carets.size(); n-- > 0;) {
        if (!present[n])
            controller.insertAt(carets[n], 1, &closing);
    }
    std::vector<SelectionRange> after;
    int32_t inserted = 0;
    for (size_t n = 0; n < carets.size(); ++n) {
        const int32_t caret = carets[n] + inserted + 1;
        if (!present[n])
            ++inserted;
        after.emplace_back(caret, caret, static_cast<int32_t>(n + 1));
    }
    controller.getSelection()->selectRanges(after);
    return true;
}

void PairedCharacters::typeClosing(DocumentController& controller, wchar_t opening, wchar_t closing, bool block) {
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    Selection* selection = controller.beginChangeBatch();
    if (closeAtEveryCaret(controller, opening, closing, block)) {
        controller.endChangeBatch();
        return;
    }
    SpanBinding* spans = controller.spans();
    Span* current = spans->getCurrent();
    const int32_t offset = controller.getCaretOffset();
    if (current && current->getName() == spanName(opening, closing, block) && selection->isEmpty() &&
        offset == current->getEnd()) {
        spans->findEnclosingSpan(offset + 1, offset + 1);
        selection->setCaretOffset(offset + 1);
    } else if (opening == closing) {
        typeOpening(controller, opening, closing, block);
    } else {
        controller.insertText(1, &closing);
    }
    controller.endChangeBatch();
}

bool PairedCharacters::atEmptyPair(DocumentController& controller) {
    Selection* selection = controller.getSelection();
    if (!selection->isEmpty())
        return false;
    const Span* current = controller.spans()->getCurrent();
    if (!current || current->getLength() != 0 || current->getName().compare(0, wcslen(SPAN_PREFIX), SPAN_PREFIX) != 0)
        return false;
    return controller.getCaretOffset() == current->getStart();
}

bool PairedCharacters::deleteEmptyPair(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    ChangeBatchScope batch(controller);
    if (!atEmptyPair(controller))
        return deleteEmptyPairsAtCarets(controller);
    controller.deleteBackwardOrSelection(-1);
    controller.deleteBackwardOrSelection(1);
    return true;
}

std::vector<int32_t> PairedCharacters::caretsInEmptyPairs(DocumentController& controller) {
    const std::vector<int32_t> carets = controller.collectCarets();
    if (carets.size() < 2)
        return std::vector<int32_t>();
    // One pair context stands for the pairs of all the carets, from inside the first to
    // inside the last (what was typed inside them lies in contexts below it), and the carets
    // type alike: the pairs are empty when the context runs from the first caret to the last
    // and each caret stands between the pair's own two characters.
    const size_t prefix = wcslen(SPAN_PREFIX);
    const Span* pair = controller.spans()->getCurrent();
    while (pair && pair->getName().compare(0, prefix, SPAN_PREFIX) != 0)
        pair = pair->getParent();
    if (!pair)
        return std::vector<int32_t>();
    const auto bounds = std::minmax_element(carets.begin(), carets.end());
    if (*bounds.first != pair->getStart() || *bounds.second != pair->getEnd())
        return std::vector<int32_t>();
    for (int32_t caret : carets) {
        if (caret < 1)
            return std::vector<int32_t>();
        std::wstring around;
        controller.getText(around, 2, caret - 1);
        if (around.size() != 2 || (pair->getName() != spanName(around[0], around[1], false) &&
                                   pair->getName() != spanName(around[0], around[1], true)))
            return std::vector<int32_t>();
    }
    return carets;
}

bool PairedCharacters::deleteEmptyPairsAtCarets(DocumentController& controller) {
    if (caretsInEmptyPairs(controller).empty())
        return false;
    controller.deleteAtEveryCaret([](int32_t at) { return at - 1; });
    controller.deleteAtEveryCaret([](int32_t at) { return at + 1; });
    return true;
}

namespace {

// The text Enter puts between the two characters of an empty pair at the offset: a line
// break and the line's indentation before the caret, one level more, then the closing
// character's own line; and how much of it comes before the caret.
std::wstring blockText(DocumentController& controller, int32_t offset, int32_t& caretAt) {
    std::wstring indent;
    controller.makeIndentString(controller.getIndentWidthAtOffset(offset), indent);
    std::wstring text = L"\n" + indent;
    controller.getSettings().indentation.appendIndent(&text, controller.getSettings().indentation.getWidth());
    caretAt = static_cast<int32_t>(text.size());
    text += L"\n" + indent;
    return text;
}

} // namespace

bool PairedCharacters::openBlocksAtCarets(DocumentController& controller) {
    const std::vector<int32_t> carets = caretsInEmptyPairs(controller);
    if (carets.empty())
        return false;
    // The pairs open at once: left first, so that each block reaches the document alone.
    SpanBinding* spans = controller.spans();
    Span* pair = spans->getCurrent();
    while (pair && pair->getName().compare(0, wcslen(SPAN_PREFIX), SPAN_PREFIX) != 0)
        pair = pair->getParent();
    if (pair)
        spans->leaveSpan(pair);
    std::vector<std::wstring> texts(carets.size());
    std::vector<int32_t> caretAt(carets.size());
    for (size_t n = 0; n < carets.size(); ++n)
        texts[n] = blockText(controller, carets[n], caretAt[n]);
    // From the last caret back, so that the offsets of the earlier ones still hold.
    for (size_t n = carets.size(); n-- > 0;)
        controller.insertAt(carets[n], static_cast<int32_t>(texts[n].size()), texts[n].c_str());
    std::vector<SelectionRange> after;
    int32_t inserted = 0;
    for (size_t n = 0; n < carets.size(); ++n) {
        const int32_t caret = carets[n] + inserted + caretAt[n];
        inserted += static_cast<int32_t>(texts[n].size());
        after.emplace_back(caret, caret, static_cast<int32_t>(n + 1));
    }
    controller.getSelection()->selectRanges(after);
    return true;
}

bool PairedCharacters::openBlock(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    ChangeBatchScope batch(controller);
    if (!atEmptyPair(controller))
        return openBlocksAtCarets(controller);
    const int32_t offset = controller.getCaretOffset();
    int32_t caretAt = 0;
    const std::wstring text = blockText(controller, offset, caretAt);
    controller.insertString(text);
    controller.getSelection()->setCaretOffset(offset + caretAt);
    return true;
}

} // namespace corvel

/*
 * Carries out the editor's basic commands on a DocumentController: deleting, breaking lines,
 * selecting, clipboard transfer and bookmarks. Apart from undo and redo, which are passed straight
 * on, the work on the document runs inside an EditBracket, for writing where text changes and for
 * reading where only the selection or line markers do. Selection changes made in several steps are
 * grouped in a change batch, which must be closed on the way out. Cutting is built on copying and
 * deletes only after the copy has succeeded, while pasting prepares the clipboard text before it
 * opens its bracket.
 */
#include "corvel/editor/EditingCommands.h"

#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/LineHeader.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/PairedCharacters.h"
#include "corvel/text/StringUtils.h"
#include "corvel/widgets/afClipboard.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectScalar.h"
#include "corvel/widgets/afDataObjectText.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace corvel {

namespace {

// Clears the clipboard's put-in-progress mark on every way out of a copy.
class PutInProgress {
public:
    // A null clipboard is accepted; constructor and destructor then both do nothing.
    explicit PutInProgress(afClipboard* clipboard) : m_clipboard(clipboard) {
        if (m_clipboard)
            m_clipboard->setPutInProgress(1);
    }
    ~PutInProgress() {
        if (m_clipboard)
            m_clipboard->setPutInProgress(0);
    }
    // A copy would clear the mark a second time, possibly while another put is running, so there
    // is none.
    PutInProgress(const PutInProgress&) = delete;
    PutInProgress& operator=(const PutInProgress&) = delete;

private:
    // Not owned; it must outlive this object.
    afClipboard* m_clipboard;
};

} // namespace

bool EditingCommands::undo(DocumentController& controller) {
    return controller.undo();
}

bool EditingCommands::redo(DocumentController& controller) {
    return controller.redo();
}

// Three cases are tried in order: an empty pair around the caret, then a deletion at every caret,
// then the single caret or selection. The first one that reports success ends the command, so a
// later case must not rely on an earlier one having changed anything.
void EditingCommands::deleteBackward(DocumentController& controller) {
    if (PairedCharacters::deleteEmptyPair(controller))
        return;
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    if (controller.deleteAtEveryCaret([&](int32_t at) { return controller.characterStartBefore(at); }))
        return;
    const int32_t caret = controller.getCaretOffset();
    // The argument is a distance relative to the caret, hence negative: with the caret at 10 and
    // the previous character starting at 8 it is -2. Asking for the character's start, not a fixed
    // -1, keeps a character of several units whole.
    controller.deleteBackwardOrSelection(controller.characterStartBefore(caret) - caret);
}

// An opened block replaces the plain line break entirely. Otherwise the new line takes its
// indentation from the text before the caret, or failing that from the nearest line above that
// isn't blank.
void EditingCommands::newLine(DocumentController& controller) {
    if (PairedCharacters::openBlock(controller))
        return;
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    const TextPosition caret = controller.getSelection()->getCaret();
    // A result of -1 means that only blanks were found up to the given offset; an offset of -1
    // looks at the whole line. For four blanks and a word, a caret at column 2 first gives -1,
    // then the blanks before it count as 2, and with the two blanks that move down the word stays
    // at column 4.
    int32_t width = controller.getLineIndentWidth(caret.line, caret.offset, false);
    // Only blanks before the caret, but text after it: that text moves down and must stay at
    // its column. Enter at the start of an indented line took the indentation of the line
    // above as well, and the line moved down with twice its indentation.
    if (width == -1 && controller.getLineIndentWidth(caret.line, -1, false) != -1)
        width = controller.getLineIndentWidth(caret.line, caret.offset, true);
    // Runs only while no width is known, so a line that has given one is never overruled. If all
    // lines above are blank too, the -1 reaches makeIndentString.
    for (int32_t line = caret.line - 1; width == -1 && line >= 0; --line)
        width = controller.getLineIndentWidth(line, -1, false);
    std::wstring text = L"\n";
    std::wstring indent;
    controller.makeIndentString(width, indent);
    controller.insertString(text + indent);
}

void EditingCommands::selectAll(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_READ);
    Selection* selection = controller.beginChangeBatch();
    selection->select(TextPosition(0, 0), controller.getEndPosition(), Selection::CARET_ANCHOR, Selection::ID_START_OVER);
    selection->select(TextPosition(0, 0), controller.getEndPosition(), Selection::CARET_ANCHOR, Selection::ID_NORMAL);
    controller.endChangeBatch();
}

void EditingCommands::selectLines(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_READ);
    Selection* selection = controller.beginChangeBatch();
    // The line numbers are collected from the old selection before selectLines replaces it.
    selection->selectLines(selection->collectSelectedLineNumbers());
    controller.endChangeBatch();
}

void EditingCommands::selectLinesText(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_READ);
    Selection* selection = controller.beginChangeBatch();
    std::vector<SelectionRange> ranges;
    // Numbers the ranges from 1 in the order in which the lines were collected.
    int32_t sequence = 0;
    for (int32_t line : selection->collectSelectedLineNumbers()) {
        const int32_t start = controller.positionToOffset(controller.getLineIndentPosition(line, true));
        const int32_t end = controller.positionToOffset(controller.getLineEndPosition(line, true, false));
        // A range must not run backwards: if the indentation position lies past the end position,
        // the range becomes empty at start.
        ranges.emplace_back(start, std::max(start, end), ++sequence);
    }
    selection->selectRanges(ranges);
    controller.endChangeBatch();
}

// Returns true only once the clipboard has taken the data. A missing clipboard, an empty
// selection, an empty text or a failed put gives false, and cut relies on this to keep the text.
bool EditingCommands::copy(DocumentController& controller) {
    afClipboard* clipboard = afClipboard::getInstance();
    if (!clipboard)
        return false;
    std::wstring text;
    uint32_t typeId = 0;
    {
        // The bracket covers only the reading. Text and kind are taken out as values, so the
        // document is no longer held while the clipboard is being filled.
        EditBracket bracket(controller, DocumentController::EDIT_READ);
        Selection* selection = controller.getSelection();
        if (selection->isEmpty())
            return false;
        controller.getSelectedText(selection->getRanges(), text);
        typeId = selection->getKind();
    }
    // Several empty carets collect nothing: the user's clipboard is never replaced by that.
    if (text.empty())
        return false;
    PutInProgress mark(clipboard);
    // A text without line breaks goes as it is: a copy of megabytes into fresh memory costs
    // a good part of a second under Wine.
    std::wstring crlf;
    // A 0 in the text also leads to the conversion, which receives a zero-terminated string and
    // therefore sees the text only up to the first 0.
    if (std::find_if(text.begin(), text.end(), [](wchar_t c) { return c == L'\n' || c == 0; }) == text.end())
        crlf.swap(text);
    else
        toCrLf(crlf, text.c_str());
    auto data = std::make_unique<afDataObjectComposite>();
    auto part = std::make_unique<afDataObjectText>(std::move(crlf));
    // Ownership moves to the composite and then to the clipboard, so this plain pointer is kept
    // for the ring. It may be used only after a successful put.
    const afDataObjectText* copied = part.get();
    data->addPart(std::move(part), true);
    data->addPart(std::make_unique<afDataObjectScalar<unsigned int>>(SELECTION_TYPE_FORMAT, typeId), false);
    if (!clipboard->put(std::move(data)))
        return false;
    // The clipboard holds the text until something else is put there.
    clipboard->getRing()->putText(copied->getTextPointer(), copied->getLength());
    return true;
}

// With nothing selected, wholeLine makes the caret's line the selection first; without wholeLine
// the copy then fails and nothing is deleted. The change batch is closed whether or not the copy
// succeeded.
bool EditingCommands::cut(DocumentController& controller, bool wholeLine) {
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    Selection* selection = controller.beginChangeBatch();
    if (selection->isEmpty() && wholeLine) {
        const int32_t line = selection->getCaret().line;
        const TextPosition start(line, 0);
        const TextPosition end = controller.getLineEndPosition(line, false, true);
        // The first call drops the old selection and sets an empty start, the second extends from
        // there to the line's end.
        selection->select(start, start, 0, Selection::ID_START_OVER);
        selection->select(start, end, Selection::CARET_ANCHOR, Selection::ID_NORMAL);
    }
    const bool copied = copy(controller);
    if (copied)
        controller.deleteBackwardOrSelection(-1);
    controller.endChangeBatch();
    return copied;
}

bool EditingCommands::paste(DocumentController& controller) {
    afClipboard* clipboard = afClipboard::getInstance();
    if (!clipboard || !clipboard->isFormatAvailable(CF_UNICODETEXT))
        return false;
    // Only needed for the duration of the call; the text is copied out of it below.
    afDataObjectText data;
    if (!clipboard->get(&data))
        return false;
    const std::wstring text = data.getText();
    // The selection type travels with our own copies; what it was changes nothing here.
    if (clipboard->isFormatAvailable(afDataFormat(SELECTION_TYPE_FORMAT).getFormat())) {
        afDataObjectScalar<unsigned int> type(SELECTION_TYPE_FORMAT, 0);
        clipboard->get(&type);
    }
    std::wstring prepared;
    controller.prepareInsertText(prepared, text.c_str(), static_cast<int32_t>(text.size()));
    EditBracket bracket(controller, DocumentController::EDIT_WRITE);
    controller.insertString(prepared);
    return true;
}

void EditingCommands::toggleBookmark(DocumentController& controller) {
    EditBracket bracket(controller, DocumentController::EDIT_READ);
    const int32_t line = controller.getSelection()->getCaret().line;
    bool marked = false;
    // A null list means that the line has no markers. Only a marker of the bookmark kind with
    // value 0 counts as set.
    if (const std::vector<LineMarker>* markers = controller.getLineMarkers(line)) {
        for (const LineMarker& marker : *markers)
            marked = marked || (marker.kind == BOOKMARK_KIND && marker.value == 0);
    }
    if (marked)
        controller.getDocument()->removeLineMarkers(line, BOOKMARK_KIND);
    else
        controller.getDocument()->addLineMarker(line, L"", 0, BOOKMARK_KIND);
}

int32_t EditingCommands::gotoMarkedLine(DocumentController& controller, bool forward) {
    EditBracket bracket(controller, DocumentController::EDIT_READ);
    Selection* selection = controller.getSelection();
    const int32_t line = selection->getCaret().line;
    const int32_t found = controller.getDocument()->findMarkedLine(line, forward, true);
    // Landing on the caret's own line counts as not found, so the caret keeps its column there.
    // The batch is opened only after this test, when a move is certain.
    if (found < 0 || found == line)
        return -1;
    ChangeBatchScope batch(controller);
    selection->setCaret(TextPosition(found, 0));
    return found;
}

} // namespace corvel

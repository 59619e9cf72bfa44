// Undo and redo, deletes, Enter, selections, the clipboard and bookmarks.
#include "EditorCommandTable.h"

#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/EditingCommands.h"
#include "corvel/editor/Editor.h"
#include "corvel/editor/EditorCmd.h"
#include "corvel/editor/EditorPositionMap.h"
#include "corvel/editor/IndentLevelSelection.h"

namespace corvel {

namespace {

typedef EditorPositionMap Map;

// The pattern many commands here follow: false when there is no controller to act on, true once
// the call was made, whatever it did. The event is unnamed, so the command cannot tell which key
// started it.
bool undo(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::undo(*controller);
    return true;
}

bool redo(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::redo(*controller);
    return true;
}

// Removes the text between the caret and where the movement code takes it: forward
// characters go with a positive count, backward ones with a negative count. A selection
// goes instead, and at the document's ends nothing happens.
bool deleteByMove(EditorCmd& cmd, int code, int32_t selectionCount) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    // Both are scope guards, so each return below closes them, in reverse order: the batch ends
    // while the write bracket is still held.
    EditBracket bracket(*controller, DocumentController::EDIT_WRITE);
    ChangeBatchScope batch(*controller);
    Selection* selection = controller->getSelection();
    // Each caret of several deletes as far as the movement takes it; as a selection of empty
    // ranges they would delete nothing and leave one caret.
    if (controller->deleteAtEveryCaret([&](int32_t caret) {
            // Gets a caret's offset and gives the offset its delete reaches, by the same
            // computeMove as the single caret below, so one caret and several follow the same
            // movement.
            const TextPosition from = controller->offsetToPosition(caret);
            return controller->positionToOffset(cmd.getEditor().computeMove(from, code, false, 0).target);
        }))
        return true;
    // No movement is computed for a selection. selectionCount goes along in place of a distance: 1
    // from deleteForward, 0 from the word deletes.
    if (!selection->isEmpty()) {
        controller->deleteBackwardOrSelection(selectionCount);
        return true;
    }
    const TextPosition from = selection->getCaret();
    const TextPosition to = cmd.getEditor().computeMove(from, code, false, 0).target;
    const int32_t start = controller->positionToOffset(from);
    const int32_t end = controller->positionToOffset(to);
    // The movement led nowhere, as at the document's ends; the command still counts as handled.
    if (end == start)
        return true;
    // Forward by one character is the one movement turned into a backward delete. WORD_RIGHT is
    // not caught here and deletes ahead of a caret that stays in place.
    if (code == Map::CHAR_RIGHT) {
        // The caret moves over the whole stop, then everything behind it goes: a cluster
        // or a CR LF break in one step.
        selection->setCaretOffset(end);
        // With the caret at offset 10 before a CR LF, end is 12: the caret is put at 12 and the
        // count is 10 - 12 = -2. Without the caret moved first, the negative count would take the
        // text before offset 10.
        controller->deleteBackwardOrSelection(start - end);
    } else {
        // The sign gives the direction: from 10, a word end at 15 gives 5, and a word start at 6
        // gives -4.
        controller->deleteBackwardOrSelection(end - start);
    }
    return true;
}

bool deleteForward(EditorCmd& cmd, afActionEvent*) {
    return deleteByMove(cmd, Map::CHAR_RIGHT, 1);
}

// Unlike the other deletes here, this one does not go through deleteByMove: how far it reaches is
// decided in EditingCommands, not by the editor's movement codes.
bool deleteBackward(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::deleteBackward(*controller);
    return true;
}

bool deleteWordEnd(EditorCmd& cmd, afActionEvent*) {
    return deleteByMove(cmd, Map::WORD_RIGHT, 0);
}

bool deleteWordBegin(EditorCmd& cmd, afActionEvent*) {
    return deleteByMove(cmd, Map::WORD_LEFT, 0);
}

// Enter, Ctrl+Enter and Shift+Enter are all bound to this function, and with the event unused they
// do the same.
bool newLine(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::newLine(*controller);
    return true;
}

bool selectAll(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::selectAll(*controller);
    return true;
}

bool selectIndent(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    IndentLevelSelection::select(*controller);
    return true;
}

bool selectLines(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::selectLines(*controller);
    return true;
}

bool selectLinesText(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::selectLinesText(*controller);
    return true;
}

// The word at the caret: a word start at the caret belongs to the word (else the
// command selected nothing there), a caret just before a blank takes the word before it,
// and the start never leaves the caret's line.
bool selectWord(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditBracket bracket(*controller, DocumentController::EDIT_READ);
    Selection* selection = controller->beginChangeBatch();
    Editor& editor = cmd.getEditor();
    // The end is found first because the start is derived from it. In "foo bar" with the caret at
    // 4, the end is 7 and one word left of it is 4; going left from the caret itself would land on
    // 0, in the wrong word.
    const TextPosition end = editor.positions().wordEndBeforeBlank(selection->getCaret());
    const TextPosition start = editor.positions().moveWordLeft(end, false);
    editor.beginUpdate();
    // Starts over with an empty selection at the word's start, then extends it to the end in
    // normal mode, so whatever was selected before is dropped and the caret finishes at the word's
    // end.
    selection->select(start, start, Editor::SELECT_RESET_X, Selection::ID_START_OVER);
    selection->select(start, end, Editor::SELECT_RESET_X, Selection::ID_NORMAL);
    // The update closes before the batch, and the read bracket after both, the reverse of how they
    // were opened. Neither the update nor the batch has a guard here, so a return added above must
    // close them.
    editor.endUpdate();
    controller->endChangeBatch();
    return true;
}

bool copy(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::copy(*controller);
    return true;
}

bool paste(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::paste(*controller);
    return true;
}

bool cut(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::cut(*controller, false);
    return true;
}

// Differs from cut only in the flag it passes; what the flag changes is decided in
// EditingCommands::cut.
bool cutLine(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::cut(*controller, true);
    return true;
}

bool toggleBookmark(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    EditingCommands::toggleBookmark(*controller);
    return true;
}

bool gotoMarkedLine(EditorCmd& cmd, bool forward) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    // A negative result leaves the view where it is, and the command still returns true, so the
    // key counts as handled either way.
    if (EditingCommands::gotoMarkedLine(*controller, forward) >= 0)
        cmd.getEditor().scrollToCaret();
    return true;
}

bool nextBookmark(EditorCmd& cmd, afActionEvent*) {
    return gotoMarkedLine(cmd, true);
}

bool previousBookmark(EditorCmd& cmd, afActionEvent*) {
    return gotoMarkedLine(cmd, false);
}

const wchar_t* const EDITOR = L"ui.editor";

// A row may list several keys for one function, as redo does. The undo row's name has a second
// use: EditorCmd::registerCommandTables looks up edit.undo to tell whether a registry already has
// the tables, so renaming it here alone would let them be registered again.
const EditorCommandRow ROWS[] = {
    {L"edit.undo", L"Undo", EDITOR, {{L"Ctrl+Z", true}}, &undo},
    {L"edit.redo", L"Redo", EDITOR, {{L"Ctrl+Y", true}, {L"Ctrl+Shift+Z", true}}, &redo},
    {L"edit.delete.forward", L"Delete Forward", EDITOR, {{L"Del", true}}, &deleteForward},
    {L"edit.delete.backward", L"Delete Backward", EDITOR, {{L"Backspace", true}, {L"Shift+Backspace", false}},
     &deleteBackward},
    {L"edit.delete.word.end", L"Delete To Word End", EDITOR, {{L"Ctrl+Del", true}}, &deleteWordEnd},
    {L"edit.delete.word.begin", L"Delete To Word Begin", EDITOR, {{L"Ctrl+Backspace", true}}, &deleteWordBegin},
    {L"edit.new_line", L"New Line", EDITOR, {{L"Enter", false}, {L"Ctrl+Enter", false}, {L"Shift+Enter", false}},
     &newLine},
    {L"edit.select.all", L"Select All", EDITOR, {{L"Ctrl+A", true}}, &selectAll},
    {L"edit.select.indent", L"Select Indent Level", EDITOR, {{L"Ctrl+Shift+Alt+A", true}}, &selectIndent},
    {L"edit.select.lines", L"Select Lines", EDITOR, {{L"Ctrl+Shift+L", true}}, &selectLines},
    {L"edit.select.lines.text", L"Select Lines Text", EDITOR, {{L"Ctrl+Shift+Alt+L", true}}, &selectLinesText},
    {L"edit.select.word", L"Select Lines Text", EDITOR, {{L"Ctrl+Shift+W", true}}, &selectWord},
    {L"edit.copy", L"Copy", EDITOR, {{L"Ctrl+C", true}, {L"Ctrl+Ins", false}}, &copy},
    {L"edit.paste", L"Paste", EDITOR, {{L"Ctrl+V", true}, {L"Shift+Ins", false}}, &paste},
    {L"edit.cut", L"Cut", EDITOR, {{L"Ctrl+X", true}}, &cut},
    {L"edit.cut", L"Cut", EDITOR, {{L"Shift+Del", true}}, &cutLine},
    {L"edit.bookmark.toggle", L"Toggle bookmark", EDITOR, {{L"Ctrl+F2", true}}, &toggleBookmark},
    {L"edit.bookmark.next", L"Next bookmark", EDITOR, {{L"F2", true}}, &nextBookmark},
    {L"edit.bookmark.previous", L"Previous bookmark", EDITOR, {{L"Shift+F2", true}}, &previousBookmark},
};

} // namespace

// The first table to be registered, and the one that holds edit.undo: once this has run, a further
// registerCommandTables call on the same registry returns early.
void registerEditingCommandTable(afActionRegistry* registry) {
    registerEditorCommands(registry, ROWS);
}

} // namespace corvel

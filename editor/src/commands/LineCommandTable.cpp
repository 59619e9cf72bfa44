// Line moves, duplication, indentation of selected lines, and the case and word forms.
#include "EditorCommandTable.h"

#include "corvel/editor/EditorCmd.h"
#include "corvel/editor/InflectionCommands.h"
#include "corvel/editor/LineCommands.h"
#include "corvel/editor/TransposeCommand.h"
// After the commands: the view brings the platform's headers, whose macros clash with them.
#include "corvel/editor/Editor.h"

namespace corvel {

namespace {

// A table row stores a plain function pointer without extra data, so the direction is a template
// argument and each direction is a function of its own.
template <bool Down> bool moveLines(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    LineCommands::moveLines(*controller, Down);
    return true;
}

// True means that the key was handled, not that any line changed; false is given only without a
// document.
bool duplicateLines(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    LineCommands::duplicateLines(*controller);
    return true;
}

// A snippet's field is selected while it is filled in: there Tab and Shift+Tab move between
// the fields, as they do in an editor without a selection.
template <int Levels> bool shiftIndent(EditorCmd& cmd, afActionEvent*) {
    // Checked before the snippet fields, so that without a document the key is left unhandled.
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    // The fields come first, and only if there is none to move to are the lines shifted. Levels of
    // -1 passes true here, 1 passes false, so the sign sets both the direction among the fields
    // and that of the indentation.
    if (!cmd.getEditor().navigateSnippetField(Levels < 0))
        LineCommands::shiftIndent(*controller, Levels);
    return true;
}

// Like the other handlers here, it reports the key as handled whatever the command did.
bool transpose(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    TransposeCommand::apply(*controller);
    return true;
}

// The kind is fixed at compile time, which gives every form its own function for the table. The
// result of apply is dropped: a selection that could not be transformed still uses up the key.
template <InflectionCommands::Kind Kind> bool inflect(EditorCmd& cmd, afActionEvent*) {
    DocumentController* controller = commandController(cmd);
    if (!controller)
        return false;
    InflectionCommands::apply(*controller, Kind);
    return true;
}

const wchar_t* const EDITOR = L"ui.editor";
// Names the selection scope besides the editor's, so that these rows can be told apart from
// commands bound to the same keys for the plain editor.
const wchar_t* const WITH_SELECTION = L"ui.editor ui.editor.selection";
// Shared on purpose by several word forms below. Rows with this key are registered as separate
// actions with the same shortcut, so changing it here moves the whole group.
const wchar_t* const CHOOSE = L"Alt+Shift+U";

// Each row fills one of its three key places; the rest are zeroed by the initialization and
// skipped at registration. Tab and Shift+Tab use the same template with opposite signs.
const EditorCommandRow ROWS[] = {
    {L"edit.lines.move.up", L"Move Lines Up", EDITOR, {{L"Ctrl+Shift+Up", true}}, &moveLines<false>},
    {L"edit.lines.move.down", L"Move Lines Down", EDITOR, {{L"Ctrl+Shift+Down", true}}, &moveLines<true>},
    {L"edit.lines.duplicate", L"Duplicate Lines", EDITOR, {{L"Ctrl+Shift+D", true}}, &duplicateLines},
    {L"edit.lines.indent.sel", L"Indent Lines If Selected", WITH_SELECTION, {{L"Tab", true}}, &shiftIndent<1>},
    {L"edit.lines.unindent.sel",
     L"Unindent Lines If Selected",
     WITH_SELECTION,
     {{L"Shift+Tab", true}},
     &shiftIndent<-1>},
    {L"edit.transpose", L"Transpose", EDITOR, {{L"Ctrl+T", true}}, &transpose},
    {L"edit.inflect.uppercase", L"Uppercase", EDITOR, {{L"Ctrl+U", true}}, &inflect<InflectionCommands::UPPERCASE>},
    {L"edit.inflect.lowercase",
     L"Lowercase",
     EDITOR,
     {{L"Ctrl+Shift+U", true}},
     &inflect<InflectionCommands::LOWERCASE>},
    {L"edit.inflect.capitalize", L"Capitalize", EDITOR, {{CHOOSE, true}}, &inflect<InflectionCommands::CAPITALIZE>},
    {L"edit.inflect.hyphenize", L"Hyphenize", EDITOR, {{CHOOSE, true}}, &inflect<InflectionCommands::HYPHENIZE>},
    {L"edit.inflect.underscore", L"Underscore", EDITOR, {{CHOOSE, true}}, &inflect<InflectionCommands::UNDERSCORE>},
    {L"edit.inflect.camelcase.upper",
     L"Upper CamelCase",
     EDITOR,
     {{CHOOSE, true}},
     &inflect<InflectionCommands::CAMELCASE_UPPER>},
    {L"edit.inflect.camelcase.lower",
     L"Lower camelCase",
     EDITOR,
     {{CHOOSE, true}},
     &inflect<InflectionCommands::CAMELCASE_LOWER>},
    {L"edit.inflect.split", L"Split To Words", EDITOR, {{CHOOSE, true}}, &inflect<InflectionCommands::SPLIT>},
    {L"edit.inflect.systemize", L"Systemize", EDITOR, {{CHOOSE, true}}, &inflect<InflectionCommands::SYSTEMIZE>},
};

} // namespace

// The array form of registerEditorCommands takes the row count from the type of ROWS, so a new row
// needs no count to be adjusted.
void registerLineCommandTable(afActionRegistry* registry) {
    registerEditorCommands(registry, ROWS);
}

} // namespace corvel

/*
 * Edits an entry's whole source as text in one document editor. createState opens an untitled
 * document, fills it and validates it; attach shows that document and listens to its modified
 * flag, and detach undoes both. On saving, the state's apply writes the text to the entry,
 * validates again, and clears the document's modified flag only when the entry has no errors.
 */
#include "corvel/workspace/BundleEntrySourceEditor.h"

#include "EntryBrackets.h"
#include "corvel/bundles/BundleEntry.h"
#include "corvel/bundles/BundleEntryValidator.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/bundles/markValidationErrors.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/editor/Editor.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "zem/base/Exception.h"

namespace corvel {

const wchar_t* const BundleEntrySourceEditor::SOURCE_PATH = L"source.jasmine";

BundleEntrySourceEditorState::BundleEntrySourceEditorState(BundleEntry* entry, DocumentControllerManager* controllers,
                                                           DocumentController* controller)
    : BundleEntryEditorState(entry), m_controllers(controllers), m_controller(controller) {}

BundleEntrySourceEditorState::~BundleEntrySourceEditorState() {
    // The state owns the controller and hands it back to the manager that created it.
    if (m_controllers && m_controller)
        m_controllers->destroyController(m_controller);
}

// Replaces the earlier problems in the list, in the text's markers and, when an editor is
// attached, on screen. wholeText closes its read bracket before the write bracket opens. The
// markers are removed first, so that repeated checks do not pile them up.
bool BundleEntrySourceEditorState::check() {
    m_errors.clear();
    bool valid = getEntry()->getValidator().validateSource(&m_errors, wholeText(*m_controller), L"");
    {
        EditBracket write(*m_controller, DocumentController::EDIT_WRITE);
        m_controller->getDocument()->removeAllLineMarkers(VALIDATION_MARKER_KIND);
        markValidationErrors(&m_errors, m_controller);
    }
    if (getEditor())
        getEditor()->showValidation(m_errors);
    return valid;
}

bool BundleEntrySourceEditorState::apply() {
    std::wstring text = wholeText(*m_controller);
    BundleEntry* entry = getEntry();
    {
        // The inner scope ends the update before check and hasErrors run, so both look at the
        // entry after endUpdate.
        UpdateBracket update(*entry);
        entry->setSource(text);
    }
    // The problems of a refused text show in the list and the text; a saved one takes the
    // earlier text's problems away.
    check();
    if (entry->hasErrors())
        return false;
    // With the flag cleared, the next edit turns it on again and reaches onModifiedChanged as a
    // new change.
    m_controller->clearModified();
    return true;
}

BundleEntrySourceEditor::BundleEntrySourceEditor(afView* parent, const BundleEditorManagers& managers)
    : BundleEntryEditor(parent), m_managers(managers) {
    m_caption = L"Source";
    setName(L"source_editor");
}

// Creates the window in a second step, because virtual calls reach this class's overrides, such as
// buildForm, only once the constructor has finished. The qualified call is needed since this
// static create hides the inherited one. Without a parent the result is null.
BundleEntrySourceEditor* BundleEntrySourceEditor::create(afView* parent, const BundleEditorManagers& managers) {
    if (!parent)
        return nullptr;
    auto* editor = new BundleEntrySourceEditor(parent, managers);
    editor->afViewPlatform::create();
    return editor;
}

void BundleEntrySourceEditor::buildForm(afLayoutLinear* column) {
    m_editor = Editor::create(this, Editor::BORDER_NONE);
    m_editor->setName(L"entry_source");
    // Height 0 with weight 1.0 gives the text whatever height the fixed-height problem list
    // leaves.
    column->addChild(m_editor, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, 0, 1.0));
}

BundleEntryEditorState* BundleEntrySourceEditor::createState(BundleEntry* entry) {
    zem::throwIfNull(entry);
    const std::wstring& source = entry->getSource();
    DocumentController* controller = m_managers.controllers->createUntitledDocument();
    auto* state = new BundleEntrySourceEditorState(entry, m_managers.controllers, controller);
    // Named like a Jasmine file, so that whatever chooses grammars by file name chooses
    // that one. The document stays untitled: nothing watches or saves that name.
    if (DocumentManager* documents = m_managers.controllers->getDocumentManager())
        documents->updateDocumentFilePath(SOURCE_PATH, controller->getDocument());
    if (m_managers.languages) {
        if (Language* language = m_managers.languages->getLanguageForFile(SOURCE_PATH))
            controller->setLanguage(language->getName());
    }
    controller->setText(source);
    // Both calls must follow setText: undo should not lead back to the empty document, and loading
    // the source is not an edit.
    controller->getDocument()->clearUndoHistory();
    controller->clearModified();
    // No editor is attached yet, so the problems are only stored and marked in the text; attach
    // shows them in the list later.
    state->check();
    if (state->getEditor())
        state->getEditor()->stateChanged(state);
    return state;
}

BundleEntrySourceEditorState* BundleEntrySourceEditor::sourceState(BundleEntryEditorState* state) {
    auto* source = dynamic_cast<BundleEntrySourceEditorState*>(state);
    if (!source)
        throw zem::InvalidArgumentException(L"State is not for source.");
    return source;
}

void BundleEntrySourceEditor::attach(BundleEntryEditorState* state) {
    // Checked before anything else, so a state of the wrong kind throws while the editor is still
    // unchanged.
    BundleEntrySourceEditorState* source = sourceState(state);
    BundleEntryEditor::attach(state);
    DocumentController* controller = source->getController();
    applyFacePreset(controller);
    if (m_editor)
        m_editor->setDocumentController(controller);
    controller->modifiedChanged.add(&BundleEntrySourceEditor::onModifiedChanged, this);
    showValidation(source->getErrors());
}

void BundleEntrySourceEditor::detach(BundleEntryEditorState* state) {
    BundleEntrySourceEditorState* source = sourceState(state);
    DocumentController* controller = source->getController();
    // Reverses attach with the same function and self pointer. The document is taken out only if
    // it is still the one shown, and the base forgets the state last.
    controller->modifiedChanged.remove(&BundleEntrySourceEditor::onModifiedChanged, this);
    if (m_editor && m_editor->getDocumentController() == controller)
        m_editor->setDocumentController(nullptr);
    BundleEntryEditor::detach(state);
}

DocumentController* BundleEntrySourceEditor::getShownDocument() const {
    // The cast gives null for a null m_state as well, which applyFacePreset accepts.
    auto* source = dynamic_cast<BundleEntrySourceEditorState*>(m_state);
    return source ? source->getController() : nullptr;
}

void BundleEntrySourceEditor::checkState(BundleEntryEditorState* state) {
    // Only confirms the kind of state by throwing for a wrong one. The problems themselves are
    // refreshed by check, on creation and in apply.
    sourceState(state);
}

void BundleEntrySourceEditor::onModifiedChanged(void* self, DocumentController*, bool modified) {
    // The flag going off, as after a save, is not an edit.
    if (modified)
        static_cast<BundleEntrySourceEditor*>(self)->contentChanged();
}

} // namespace corvel

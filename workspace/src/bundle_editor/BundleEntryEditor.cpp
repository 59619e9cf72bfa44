/*
 * Gives the entry editors their common frame: a form built by the derived class above a list of
 * validation problems. attach makes a state the shown one until detach; edits arrive through
 * contentChanged, which marks that state and tells the owner when it first becomes modified. From
 * onCreated until its end the editor also listens for preset changes and applies the matching
 * preset to the shown document.
 */
#include "corvel/workspace/BundleEntryEditor.h"

#include "corvel/config/ValidationErrorList.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/ui/afColorDrawable.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/widgets/afControlListView.h"
#include "corvel/workspace/BundleEntryEditorState.h"

namespace corvel {

namespace {

constexpr int LIST_GAP = 8;

} // namespace

const wchar_t* severityName(uint32_t severity) {
    switch (severity) {
    case ValidationError::NOTICE_SEVERITY:
        return L"Notice";
    case ValidationError::WARNING_SEVERITY:
        return L"Warning";
    // Any severity other than notice and warning is shown as an error.
    default:
        return L"Error";
    }
}

BundleEntryEditor::BundleEntryEditor(afView* parent) : afContainer(parent) {
    setParentBackground(false);
}

BundleEntryEditor::~BundleEntryEditor() {
    // Does nothing after onBeforeDestroy has run, since unsubscribePresets leaves m_presetSource
    // null.
    unsubscribePresets();
}

bool BundleEntryEditor::buildSeed(Seed& seed) {
    // Shared by all the instances, because the window class belongs to the process and not to one
    // editor.
    static bool registered = false;
    afWindowClass windowClass;
    windowClass.className = L"BundleEntryEditor";
    windowClass.cursor = LoadCursorW(nullptr, IDC_ARROW);
    registerClass(windowClass, registered);
    seed.className = L"BundleEntryEditor";
    seed.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    // Lets Tab navigation in the surrounding window step into the form's controls.
    seed.exStyle = WS_EX_CONTROLPARENT;
    return true;
}

void BundleEntryEditor::onCreated() {
    afContainer::onCreated();
    setBackground(afColorDrawable::create(GetSysColor(COLOR_BTNFACE)));
    auto* column = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    setContentView(column);
    // Called before the list is added, so the form stands above it in the column.
    buildForm(column);
    m_list = afControlListView::create(this);
    m_list->setFullRowSelect();
    m_list->addColumn(L"Title", 350);
    m_list->addColumn(L"Severity", 100);
    auto place = std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, LIST_HEIGHT);
    place->setMargins(0, LIST_GAP, 0, 0);
    column->addChild(m_list, std::move(place));
    // Entry texts are edited as documents are: a theme or wrap chosen in the preferences
    // reaches them too, not only the files open in tabs.
    if (FacePresetManager* presets = EditorContext::get().facePresets) {
        presets->presetsChanged.add(&BundleEntryEditor::onPresetsNotice, this);
        m_presetSource = presets;
    }
}

void BundleEntryEditor::onBeforeDestroy() {
    unsubscribePresets();
    afContainer::onBeforeDestroy();
}

void BundleEntryEditor::unsubscribePresets() {
    // Only while the manager is still the one in service: it is taken out before it ends.
    if (m_presetSource && m_presetSource == EditorContext::get().facePresets)
        m_presetSource->presetsChanged.remove(&BundleEntryEditor::onPresetsNotice, this);
    m_presetSource = nullptr;
}

void BundleEntryEditor::onPresetsNotice(void* self, FacePresetManager*) {
    applyFacePreset(static_cast<BundleEntryEditor*>(self)->getShownDocument());
}

void BundleEntryEditor::applyFacePreset(DocumentController* document) {
    FacePresetManager* presets = EditorContext::get().facePresets;
    if (!document || !presets)
        return;
    // The controller tells its editor, when the settings differ.
    document->setFacePreset(presets->findPresetForLanguage(document->getLanguageName().c_str()));
}

BundleEntryEditorState* BundleEntryEditor::createState(BundleEntry* entry) {
    (void)entry;
    // The base has no state to offer; the source and snippet editors override this with their own
    // kind.
    return nullptr;
}

void BundleEntryEditor::attach(BundleEntryEditorState* state) {
    m_state = state;
}

void BundleEntryEditor::detach(BundleEntryEditorState* state) {
    // Detaching a state that is no longer the shown one leaves the current one in place.
    if (m_state == state)
        m_state = nullptr;
}

void BundleEntryEditor::showValidation(const ValidationErrorList& errors) {
    if (!m_list)
        return;
    m_list->clearItems();
    // Rows go in at the top: the last problem first keeps the list's order.
    for (size_t i = errors.size(); i-- > 0;) {
        const ValidationError* error = errors.at(i);
        m_list->insertItem(error->getMessage());
        m_list->setItemText(severityName(error->getSeverity()));
    }
}

void BundleEntryEditor::contentChanged() {
    // Without an attached state there is nothing to mark, so the change is dropped.
    if (!m_state)
        return;
    // Read before markChanged, which sets the flag. Only the step from unmodified to modified
    // reaches the owner, not each keystroke.
    bool wasModified = m_state->isModified();
    m_state->markChanged();
    if (!wasModified)
        notifyModified();
}

void BundleEntryEditor::notifyModified() {
    if (modifiedCallback.function)
        modifiedCallback(this);
}

} // namespace corvel

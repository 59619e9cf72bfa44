/*
 * Shows the window where the user types a search, and turns what it holds into requests for the
 * search manager, which passes them on; no document is searched here. onCreated builds the
 * controls, and methods that may run earlier test a field or tab pointer first. The find and
 * replace fields are editors on untitled documents of their own, which live until onBeforeDestroy.
 * Buttons and the F3 actions meet in search, which reads the controls into a request and
 * dispatches it. Closing hides the window, so its texts and options are still there when it is
 * shown again.
 */
#include "corvel/editor/SearchDialog.h"

#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/editor/EditingCommands.h"
#include "corvel/editor/Editor.h"
#include "corvel/editor/SearchManager.h"
#include "corvel/editor/SearchRequest.h"
#include "corvel/editor/SearchSubscriber.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/afActionTable.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlCheckBox.h"
#include "corvel/widgets/afControlTabs.h"
#include "corvel/widgets/afLabel.h"
#include "corvel/widgets/afMessageBox.h"
#include "corvel/widgets/createControl.h"

namespace corvel {

namespace {

constexpr int PADDING = 10;
constexpr int SPACING = 4;
constexpr int FIELD_HEIGHT = 48;
constexpr int INITIAL_WIDTH = 560;
constexpr int INITIAL_HEIGHT = 260;
constexpr int BUTTON_GRAVITY = 0x15; // right, vertically centred
constexpr int WINDOW_ICON = 5;
constexpr int WRAP_ICON = 14;
constexpr int ERROR_ICON = 11;

std::unique_ptr<afLayoutParamsLinear> params(int width, int height, float weight = 0.0f) {
    return std::make_unique<afLayoutParamsLinear>(width, height, weight);
}

std::unique_ptr<afLayoutParamsLinear> spaced(int width, int height) {
    auto made = params(width, height);
    made->setMargins(0, 0, SPACING, SPACING);
    return made;
}

} // namespace

// Sets up the title, placement key and actions; the controls come later, in onCreated. Without a
// manager there is no registry, so the F3 actions are not registered, and search returns false as
// well.
SearchDialog::SearchDialog(afView* owner, SearchManager* manager, DocumentControllerManager* controllers)
    : afWindowDialog(owner), afActionHandler(L"SearchDialog", manager ? manager->getRegistry() : nullptr),
      m_manager(manager), m_controllers(controllers) {
    m_title = L"Search";
    setPlacementKey(L"search_dialog");
    if (getRegistry()) {
        const wchar_t* context = L"ui.window.search, ui.window.search ui.editor";
        const afActionTableRow rows[] = {
            {L"search.dialog.find.next", L"Find Next In Dialog", context, L"F3", nullptr, &SearchDialog::onFindNext},
            {L"search.dialog.find.previous", L"Find Previous In Dialog", context, L"Shift+F3", nullptr,
             &SearchDialog::onFindPrevious},
        };
        registerActionTable(*this, rows);
        // Named in full: the search front end's activate hides the handler's, and called
        // plainly it left the dialog's actions without a live handler, so F3 in the dialog
        // was taken by them and did nothing.
        afActionHandler::activate();
    }
}

const wchar_t* SearchDialog::getTypeName() const {
    return L"ui.window";
}

// The base fills the seed first, so the initial width and height written afterwards are the ones
// that stay.
bool SearchDialog::buildSeed(Seed& seed) {
    afWindowDialog::buildSeed(seed);
    seed.width = INITIAL_WIDTH;
    seed.height = INITIAL_HEIGHT;
    return true;
}

// Makes one text field and hands its document back through the reference. With no controller
// manager, or no document from it, the field is still returned but controller is null, and textOf,
// putText, focusFindText and onRegExChanged each test for that. A controller that was made must be
// detached and destroyed in onBeforeDestroy.
Editor* SearchDialog::makeField(const wchar_t* name, DocumentController*& controller) {
    Editor* field = Editor::create(this, Editor::BORDER_CLIENT_EDGE);
    field->setName(name);
    // Escape closes the dialog wherever the focus is: the field's text is selected whenever
    // the dialog opens or is asked for again, and collapsing that selection first took a
    // second Escape to close it.
    field->setEscapeCollapses(false);
    controller = m_controllers ? m_controllers->createUntitledDocument() : nullptr;
    FacePreset preset = controller ? controller->getFacePreset() : field->getFacePreset();
    preset.wordWrap = true;
    preset.gutterLineNumbers = false;
    // With no controller to bring the preset along, it is applied to the editor itself, so word
    // wrap is on and line numbers are off either way.
    if (!controller) {
        field->applyFacePreset(preset);
        return field;
    }
    // The editor takes its controller's preset on binding.
    controller->setFacePreset(preset);
    controller->setEditor(field);
    return field;
}

void SearchDialog::onCreated() {
    setName(L"search");
    const int fill = afLayoutParams::FILL_PARENT;
    const int wrap = afLayoutParams::WRAP_CONTENT;
    auto* root = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    root->setPadding(PADDING);
    setContentView(root);

    // Both tabs choose only the scope: their pages stay empty and the fields sit below.
    m_tabs = afControlTabs::create(this);
    // The order of these two calls fixes the tab indexes: 0 is the document and 1 the selection.
    // selectedScope and selectScope both rely on it, so a tab added in front would shift the scope
    // that a search gets.
    m_tabs->addTab(L"Current document", new afLayoutLinear(this, afLayoutLinear::VERTICAL));
    m_tabs->addTab(L"Current selection", new afLayoutLinear(this, afLayoutLinear::VERTICAL));
    root->addChild(m_tabs, spaced(fill, wrap));

    auto* labels = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    root->addChild(labels, spaced(fill, wrap));
    m_findLabel = new afLabel(this);
    m_findLabel->setText(L"&Find:");
    labels->addChild(m_findLabel, params(wrap, wrap));
    m_replaceLabel = new afLabel(this);
    m_replaceLabel->setText(L" and &Replace:");
    labels->addChild(m_replaceLabel, params(wrap, wrap));

    // A non-null m_find is what setRequest and getRequest take as the sign that the controls
    // exist; they then use the check boxes without testing them.
    m_find = makeField(L"find", m_findController);
    root->addChild(m_find, spaced(fill, FIELD_HEIGHT));
    m_findLabel->setPartner(m_find);
    m_replace = makeField(L"replace", m_replaceController);
    root->addChild(m_replace, spaced(fill, FIELD_HEIGHT));
    m_replaceLabel->setPartner(m_replace);

    auto* options = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    root->addChild(options, spaced(fill, wrap));
    // Boxes and texts pair up by index: slot 2, for example, gives m_wholeWords the text "&Whole
    // words". A new option needs an entry at the same place in both arrays and a higher count in
    // the loop.
    afControlCheckBox** boxes[] = {&m_regEx, &m_matchCase, &m_wholeWords, &m_wrapAround, &m_useEscapes};
    const wchar_t* boxTexts[] = {L"Re&gEx", L"&Match case", L"&Whole words", L"Wrap ar&ound", L"&Use escapes"};
    for (size_t i = 0; i < 5; ++i) {
        *boxes[i] = afControlCheckBox::create(this);
        (*boxes[i])->setText(boxTexts[i]);
        options->addChild(*boxes[i], spaced(wrap, wrap));
    }
    // Set after the loop, since m_regEx gets its control there.
    m_regEx->changeCallback.set(this, &SearchDialog::onRegExChanged);

    auto* buttons = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    buttons->setGravity(BUTTON_GRAVITY);
    root->addChild(buttons, params(fill, wrap));
    // Paired by index like the boxes. The four buttons share one callback, which tells them apart
    // by comparing pointers with these members, so each slot must be the member that onButton
    // tests.
    afControlButton** buttonSlots[] = {&m_replaceButton, &m_replaceAll, &m_previous, &m_next};
    const wchar_t* buttonTexts[] = {L"R&eplace", L"Replace &all", L"Find &prev", L"Find &next"};
    for (size_t i = 0; i < 4; ++i) {
        *buttonSlots[i] = afControlButton::create(this);
        (*buttonSlots[i])->setText(buttonTexts[i]);
        (*buttonSlots[i])->clickCallback.set(this, &SearchDialog::onButton);
        buttons->addChild(*buttonSlots[i], spaced(wrap, wrap));
    }

    afWindowDialog::onCreated();
    if (afResources::exists())
        SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(afResources::getIcon(WINDOW_ICON).getHandle()));
    m_tabs->setCurrentTab(0);
    // The fields and buttons of find mode under the title "Search": the dialog names its
    // mode only once a find or replace command opens it.
    showMode(false);
}

// Takes the two documents down before the base does its own part. Each controller lets go of its
// editor first and is destroyed after that, so no controller goes away while still bound to a
// field.
void SearchDialog::onBeforeDestroy() {
    for (DocumentController* controller : {m_findController, m_replaceController}) {
        if (!controller)
            continue;
        controller->setEditor(nullptr);
        if (m_controllers)
            m_controllers->destroyController(controller);
    }
    // Once these are null, textOf returns an empty text and putText does nothing, instead of
    // reaching a destroyed controller.
    m_findController = m_replaceController = nullptr;
    // The manager may hold another dialog by now, and that one must not be forgotten on this one's
    // account.
    if (m_manager && m_manager->getDialog() == this)
        m_manager->forgetDialog();
    afWindowDialog::onBeforeDestroy();
}

// Hides the window and returns false, destroying nothing. The focus then goes to the subscriber of
// the scope chosen in the tabs, if there is one, so the user lands back in what was being
// searched.
bool SearchDialog::onCloseRequest() {
    setShown(false);
    if (m_manager) {
        if (SearchScope* scope = m_manager->findScope(selectedScope())) {
            if (scope->subscriber)
                scope->subscriber->focusFromSearch();
        }
    }
    return false;
}

// Centres over the owner the first time only, and only if no stored placement was restored; later
// showings leave the window where the user put it. show must come before focusFindText, which sets
// the focus only in a visible window.
void SearchDialog::setShown(bool shown) {
    if (shown) {
        if (!m_shownBefore && !isPlacementRestored())
            centerOverOwner();
        m_shownBefore = true;
        show();
        focusFindText();
    } else {
        hide();
    }
}

// Before the tabs exist, and for an index other than 1, the answer is the current document.
uint32_t SearchDialog::selectedScope() const {
    return m_tabs && m_tabs->getCurrentTab() == 1 ? SearchRequest::SCOPE_CURRENT_SELECTION
                                                  : SearchRequest::SCOPE_CURRENT_DOCUMENT;
}

// The title changes only if showMode found the fields; before onCreated has made them, it stays as
// it was.
void SearchDialog::setReplaceMode(bool replace) {
    if (showMode(replace))
        setTitle(replace ? L"Find & Replace" : L"Find");
}

// The two labels read as one sentence: in replace mode "Find" and " and Replace:" stand side by
// side, while in find mode the second is hidden and the first takes the colon itself, "Find:".
// Hiding the replace field leaves its text alone, and getRequest reads that text in both modes.
bool SearchDialog::showMode(bool replace) {
    m_replaceMode = replace;
    if (!m_replace)
        return false;
    m_replace->setVisible(replace);
    m_replaceLabel->setVisible(replace);
    m_findLabel->setText(replace ? L"&Find" : L"&Find:");
    setDefaultButton(replace ? m_replaceButton : m_next, false);
    requestLayout("search dialog mode");
    return true;
}

// The reverse of selectedScope: an id other than the selection's picks the first tab.
void SearchDialog::selectScope(uint32_t scopeId) {
    if (m_tabs)
        m_tabs->setCurrentTab(scopeId == SearchRequest::SCOPE_CURRENT_SELECTION ? 1 : 0);
}

// The text is selected even when the window is hidden and gets no focus, so that typing replaces
// the old search text once the field is used.
void SearchDialog::focusFindText() {
    if (!m_find)
        return;
    if (m_find->getHandle() && IsWindowVisible(m_hwnd))
        SetFocus(m_find->getHandle());
    if (m_findController)
        EditingCommands::selectAll(*m_findController);
}

std::wstring SearchDialog::textOf(DocumentController* controller) {
    std::wstring text;
    if (!controller)
        return text;
    // Length and text are read under one bracket. getText takes the length before the start
    // offset, so this asks for the whole document from 0.
    EditBracket bracket(*controller, DocumentController::EDIT_READ);
    controller->getText(text, controller->getTextLength(), 0);
    return text;
}

// The inner block ends the write bracket before selectAll runs, so changing the text and selecting
// it are separate steps. The editor argument is not used; the work goes through the controller.
void SearchDialog::putText(Editor*, DocumentController* controller, const std::wstring& text) {
    if (!controller)
        return;
    {
        EditBracket bracket(*controller, DocumentController::EDIT_WRITE);
        controller->setText(text);
    }
    EditingCommands::selectAll(*controller);
}

// An empty text means "keep what is there": with "foo" and an empty replacement, the find field
// becomes "foo" and the replace field keeps its earlier text. This suits Editor::fillSearchText,
// which leaves both texts untouched when nothing is selected. setRequest differs and writes empty
// texts too.
void SearchDialog::putTexts(const std::wstring& findText, const std::wstring& replaceText) {
    if (!findText.empty())
        putText(m_find, m_findController, findText);
    if (!replaceText.empty())
        putText(m_replace, m_replaceController, replaceText);
}

// Copies a request into the controls, except for its scope, which selectScope sets separately.
void SearchDialog::setRequest(const SearchRequest* request) {
    if (!request || !m_find)
        return;
    putText(m_find, m_findController, request->findText);
    putText(m_replace, m_replaceController, request->replaceText);
    m_wrapAround->setChecked(request->wrapAround);
    m_matchCase->setChecked(request->matchCase);
    m_regEx->setChecked(request->regularExpression);
    m_wholeWords->setChecked(request->wholeWords);
    m_useEscapes->setChecked(request->useEscapes);
    // Called directly so that the languages of both fields match the box, whether or not
    // setChecked reports a change.
    onRegExChanged(this, m_regEx);
}

// The reverse of setRequest, with the scope added from the current tab. Returns false and leaves
// the request as it was while the fields do not exist.
bool SearchDialog::getRequest(SearchRequest* request) {
    if (!request || !m_find)
        return false;
    request->scopeId = selectedScope();
    request->findText = textOf(m_findController);
    request->replaceText = textOf(m_replaceController);
    request->wrapAround = m_wrapAround->isChecked();
    request->matchCase = m_matchCase->isChecked();
    request->regularExpression = m_regEx->isChecked();
    request->wholeWords = m_wholeWords->isChecked();
    request->useEscapes = m_useEscapes->isChecked();
    return true;
}

// Answers whether a search that reached the end may go on from the beginning. A ticked wrap option
// says yes without asking; if no box can be made, the answer is no and the search stops. With the
// dialog hidden, the box belongs to the dialog's owner instead.
bool SearchDialog::confirmWrapAround(SearchRequest* request) {
    if (request && request->wrapAround)
        return true;
    afView* owner = isVisible() ? static_cast<afView*>(this) : getOwner();
    auto box = afMessageBox::create(owner);
    if (!box)
        return false;
    if (afResources::exists())
        box->setIcon(&afResources::getIcon(WRAP_ICON));
    // Nothing names this question: it carries the program's name, as the system's own would.
    box->setTitle(L"Corvel");
    box->addLabel(L"Search end reached", 0, 1, 0);
    box->addLabel(L"Continue from the beginning?", 2, 1, 0);
    box->addButton(L"&Continue", RESULT_OK, true, 'Y');
    box->addButton(L"&Stop", RESULT_CANCEL, false, 'N');
    // The search asks from inside an edit of its document. A box over the dialog disabling
    // the dialog alone let the main window close (or close its document) while the box
    // waited, which freed the document under the search and crashed when the answer came.
    box->setWaitsOnAllOwners(true);
    uint32_t answer = box->runModal();
    // This box is destroyed by hand because its answer is needed first. Anything but RESULT_OK
    // counts as a refusal.
    if (HWND handle = box->getHandle())
        DestroyWindow(handle);
    return answer == RESULT_OK;
}

void SearchDialog::showFailure(const std::wstring& failure) {
    afView* owner = isVisible() ? static_cast<afView*>(this) : getOwner();
    auto box = afMessageBox::create(owner);
    if (!box)
        return;
    if (afResources::exists())
        box->setIcon(&afResources::getIcon(ERROR_ICON));
    box->setTitle(L"Corvel");
    box->addLabel(failure, 0, 1, afLabel::WRAP_WORDS);
    box->addButton(L"&OK", RESULT_OK, true);
    // Every owner waits, as for the wrap question: F3 in the main window behind the box would
    // search again and stack a second one.
    box->setWaitsOnAllOwners(true);
    box->runModalThenDestroy();
}

// The request is filled at the moment of the call, so the texts, tab and options on screen are the
// ones that count.
bool SearchDialog::search(uint32_t action, bool backward) {
    if (!m_manager)
        return false;
    SearchRequest* request = m_manager->createRequest(this);
    getRequest(request);
    return m_manager->dispatch(request, action, backward);
}

// self comes back from a void pointer, so the callback must have been set with a SearchDialog
// pointer: the class has more than one base, and a pointer to one of them could hold a different
// address.
void SearchDialog::onButton(void* self, afControlButton* button) {
    auto* dialog = static_cast<SearchDialog*>(self);
    if (button == dialog->m_next)
        dialog->search(SearchActionFind, false);
    else if (button == dialog->m_previous)
        dialog->search(SearchActionFind, true);
    else if (button == dialog->m_replaceButton)
        dialog->search(SearchActionReplace, false);
    else if (button == dialog->m_replaceAll)
        dialog->search(SearchActionReplaceAll, false);
}

// Gives the fields different languages because their texts differ in kind: the find text is a
// pattern, the replacement a format string. Runs on a change of the box and from setRequest.
void SearchDialog::onRegExChanged(void* self, afControlCheckBox* box) {
    auto* dialog = static_cast<SearchDialog*>(self);
    bool on = box->isChecked();
    if (dialog->m_findController)
        dialog->m_findController->setLanguage(on ? L"source.regexp" : L"");
    if (dialog->m_replaceController)
        dialog->m_replaceController->setLanguage(on ? L"source.formatstring" : L"");
}

// Returns true even if nothing was found; the outcome of search is not passed to the caller.
// onFindPrevious does the same.
bool SearchDialog::onFindNext(afActionEvent*) {
    search(SearchActionFind, false);
    return true;
}

bool SearchDialog::onFindPrevious(afActionEvent*) {
    search(SearchActionFind, true);
    return true;
}

} // namespace corvel

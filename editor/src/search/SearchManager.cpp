/*
 * Takes search commands from keyboard actions and from two front ends, a dialog and a strip, to
 * the subscriber registered for a scope. A front end fills a request made by createRequest and
 * hands it to dispatch, which finds the scope, runs the subscriber and keeps the request so that
 * findAgain can repeat it. Showing one front end hides the other. The settings-loaded notice
 * registers the action rows but makes no dialog, so openDialog does nothing until makeDialog has
 * run with a main window set. A scope has to be registered before a subscriber can be set on it.
 */
#include "corvel/editor/SearchManager.h"

#include "corvel/config/ConfigManager.h"
#include "corvel/editor/SearchDialog.h"
#include "corvel/editor/SearchRequest.h"
#include "corvel/editor/SearchStrip.h"
#include "corvel/editor/SearchSubscriber.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/widgets/afActionTable.h"

#include <windows.h>

namespace corvel {

namespace {

SearchManager* s_current = nullptr;

constexpr wchar_t SEARCH_CONTEXT[] = L"ui.editor, ui.container.search_strip";

} // namespace

// The listeners get the raw this pointer, so the destructor has to take both of them off again.
// Without a config manager nothing is subscribed, and the action rows then wait for a call to
// registerActions.
SearchManager::SearchManager(afActionRegistry* registry, ConfigManager* configManager)
    : afActionHandler(L"SearchManager", registry), m_configManager(configManager) {
    if (m_configManager) {
        m_configManager->settingsLoaded.add(&SearchManager::onSettingsLoaded, this);
        m_configManager->settingsStore.add(&SearchManager::onSettingsStore, this);
    }
    s_current = this;
}

SearchManager::~SearchManager() {
    // The config manager is called here, so one that was passed in has to outlive this object.
    if (m_configManager) {
        m_configManager->settingsLoaded.remove(&SearchManager::onSettingsLoaded, this);
        m_configManager->settingsStore.remove(&SearchManager::onSettingsStore, this);
    }
    // A manager built later has taken s_current over; clearing it without this test would lose
    // that newer one.
    if (s_current == this)
        s_current = nullptr;
}

SearchManager* SearchManager::current() {
    return s_current;
}

// Both pointers are kept as given. Until they are set, makeDialog makes no dialog and showStrip
// creates no strip.
void SearchManager::setMainWindow(afView* mainWindow, afLayoutLinear* innerLayout) {
    m_mainWindow = mainWindow;
    m_innerLayout = innerLayout;
}

void SearchManager::onSettingsLoaded(void* self, Config*) {
    // The dialog stays hidden until asked for, and making it here took a twentieth of the
    // start-up before the window's first frame: the program makes it after that frame.
    static_cast<SearchManager*>(self)->registerActionRows();
}

void SearchManager::onSettingsStore(void* self, Config*) {
    static_cast<SearchManager*>(self)->forgetDialog();
}

// Id 0 is refused because openDialog reads a zero m_currentScope as no scope. A second
// registration of an id is ignored too, so it cannot wipe the subscriber already set on the first.
void SearchManager::registerScope(const SearchScope& scope) {
    if (scope.id == 0 || m_scopes.count(scope.id))
        return;
    m_scopes[scope.id] = scope;
    tellScopeListeners();
}

// Returns false just for an unregistered scope. A subscriber that leaves clears the entry only
// while it is still its own: if A is set, then B, then A is withdrawn, B stays. m_currentScope
// keeps its id after a withdrawal, so users of a scope must test its subscriber as well.
bool SearchManager::setScopeSubscriber(uint32_t scopeId, SearchSubscriber* subscriber, bool active) {
    SearchScope* scope = findScope(scopeId);
    if (!scope)
        return false;
    if (active) {
        scope->subscriber = subscriber;
        m_currentScope = scopeId;
    } else if (scope->subscriber == subscriber) {
        scope->subscriber = nullptr;
    }
    tellScopeListeners();
    return true;
}

// The result points into m_scopes and is no copy: setScopeSubscriber changes the registered scope
// through it.
SearchScope* SearchManager::findScope(uint32_t scopeId) {
    auto it = m_scopes.find(scopeId);
    return it == m_scopes.end() ? nullptr : &it->second;
}

// The caller gets a bare heap object and passes it to dispatch, which takes it over; a request
// that is never dispatched has to be deleted by the caller.
SearchRequest* SearchManager::createRequest(SearchUI* frontEnd) {
    auto* request = new SearchRequest;
    request->manager = this;
    request->frontEnd = frontEnd;
    return request;
}

// Takes ownership of the request on success and failure alike, so callers must not touch a new
// request afterwards. The result is the subscriber's own answer, or false when there was no
// request or nobody to run it.
bool SearchManager::dispatch(SearchRequest* request, uint32_t action, bool backward) {
    if (!request)
        return false;
    // Owned from here on; the last request is already ours.
    std::unique_ptr<SearchRequest> owned(request == m_lastRequest.get() ? nullptr : request);
    SearchScope* scope = findScope(request->scopeId);
    // A new request is freed on this return, and the previous m_lastRequest stays available to
    // Find Next.
    if (!scope || !scope->subscriber)
        return false;
    // A repeated request still carries the reason from its last run, which would otherwise be
    // shown again.
    request->failure.clear();
    bool found = scope->subscriber->ssOnAction(request, action, backward);
    // Told once the subscriber is done with its document: the box runs a message loop.
    const std::wstring failure = request->failure;
    // Copied out, like the failure text, before the box opens: a search run from its message loop
    // can replace m_lastRequest and so free this request.
    SearchUI* frontEnd = request->frontEnd;
    if (owned)
        m_lastRequest = std::move(owned);
    // A pattern the engine refused or a search that gave up did nothing the user could see,
    // its reason only logged: the request's front end says why.
    if (!failure.empty() && frontEnd)
        frontEnd->showFailure(failure);
    return found;
}

// A mode without MODE_SELECTION means the whole document, and one without MODE_REPLACE means find.
void SearchManager::openDialog(uint32_t mode) {
    if (!m_dialog)
        return;
    uint32_t scopeId =
        (mode & MODE_SELECTION) ? SearchRequest::SCOPE_CURRENT_SELECTION : SearchRequest::SCOPE_CURRENT_DOCUMENT;
    m_dialog->setReplaceMode((mode & MODE_REPLACE) != 0);
    m_dialog->selectScope(scopeId);
    // A dialog already on screen keeps the texts typed into it; just its mode, scope and focus
    // change.
    if (m_dialog->isShown()) {
        m_dialog->focusFindText();
        return;
    }
    // m_currentScope is tested for being set, but the scope looked up is the one the mode chose.
    // The subscriber there offers the starting texts.
    SearchScope* scope = m_currentScope ? findScope(scopeId) : nullptr;
    if (scope && scope->subscriber) {
        std::wstring findText;
        std::wstring replaceText;
        scope->subscriber->fillSearchText(findText, replaceText, scopeId);
        m_dialog->putTexts(findText, replaceText);
    }
    showDialog();
}

void SearchManager::showDialog() {
    if (!m_dialog)
        return;
    // Hidden with setShown and not closed: the strip's close would send the focus back to the
    // document while the dialog is opening.
    if (m_strip && m_strip->isShown())
        m_strip->setShown(false);
    m_dialog->activate();
    m_dialog->setShown(true);
}

// The strip is made on first use and kept. If it could not be made, the next call tries again.
void SearchManager::showStrip() {
    if (!m_strip && m_innerLayout)
        m_strip = createStrip(m_innerLayout);
    if (!m_strip)
        return;
    if (m_dialog && m_dialog->isShown())
        m_dialog->setShown(false);
    // The strip's field is still hidden here, so this call makes the strip the active front end
    // without moving the native focus; onShowStrip activates it once more for that.
    m_strip->activate();
    m_strip->setShown(true);
}

// Tries three sources in order: a visible front end with what it holds now, then the last request
// dispatched, then the dialog, so that the user can type something. In the last case no search
// runs and the result is false.
bool SearchManager::findAgain(bool backward) {
    if (m_activeFrontEnd && m_activeFrontEnd->isShown()) {
        SearchRequest* request = createRequest(m_activeFrontEnd);
        m_activeFrontEnd->getRequest(request);
        return dispatch(request, SearchActionFind, backward);
    }
    // dispatch recognises this pointer as the one it already holds and does not take it over a
    // second time.
    if (m_lastRequest)
        return dispatch(m_lastRequest.get(), SearchActionFind, backward);
    showDialog();
    return false;
}

// Once the settings notice has registered the rows this returns early and makes no dialog;
// makeDialog then has to be called on its own.
void SearchManager::registerActions() {
    if (m_actionsRegistered)
        return;
    makeDialog();
    registerActionRows();
}

void SearchManager::makeDialog() {
    if (m_dialog || !m_mainWindow)
        return;
    // A field of the dialog bound to its document takes the focus, which activates the
    // hidden dialog: made while the user works, it kept the keys. They go back.
    HWND focused = GetFocus();
    m_dialog = createDialog(m_mainWindow);
    // GetFocus gives null when no window of this thread has the focus, and then there is nothing
    // to give back.
    if (focused && GetFocus() != focused && IsWindow(focused))
        SetFocus(focused);
}

// Reached from each settings-loaded notice and from registerActions; the flag keeps the rows from
// being registered twice.
void SearchManager::registerActionRows() {
    if (m_actionsRegistered)
        return;
    m_actionsRegistered = true;
    const afActionTableRow rows[] = {
        {L"search.find.dialog.find.current_document", L"Find in Current Document", SEARCH_CONTEXT, L"Ctrl+F", nullptr,
         &SearchManager::onFindDocument},
        {L"search.find.dialog.find.current_selection", L"Find in Current Selection", SEARCH_CONTEXT, L"Ctrl+Shift+F",
         nullptr, &SearchManager::onFindSelection},
        {L"search.find.dialog.replace.current_document", L"Replace in Current Document", SEARCH_CONTEXT, L"Ctrl+H",
         nullptr, &SearchManager::onReplaceDocument},
        {L"search.find.dialog.replace.current_selection", L"Replace in Current Selection", SEARCH_CONTEXT,
         L"Ctrl+Shift+H", nullptr, &SearchManager::onReplaceSelection},
        {L"search.find.strip", L"Open Quick Find", L"ui.window.main ui.editor, ui.container.search_strip", L"Ctrl+J",
         nullptr, &SearchManager::onShowStrip},
        {L"search.find.next", L"Find Next", SEARCH_CONTEXT, L"F3", nullptr, &SearchManager::onFindNext},
        {L"search.find.previous", L"Find Previous", SEARCH_CONTEXT, L"Shift+F3", nullptr,
         &SearchManager::onFindPrevious},
    };
    registerActionTable(*this, rows);
    activate();
}

// Drops the pointers without deleting the dialog, which belongs to the main window. The active
// front end is compared before m_dialog is cleared; otherwise findAgain would go on calling the
// forgotten dialog.
void SearchManager::forgetDialog() {
    if (m_activeFrontEnd == m_dialog)
        m_activeFrontEnd = nullptr;
    m_dialog = nullptr;
}

SearchDialogUI* SearchManager::createDialog(afView* owner) {
    // Made hidden: the main window owns it from here on.
    auto* dialog = new SearchDialog(owner, this, m_controllers);
    dialog->afViewPlatform::create();
    return dialog;
}

SearchUI* SearchManager::createStrip(afLayoutLinear* innerLayout) {
    afView* owner = innerLayout->getOwner();
    SearchStrip* strip = SearchStrip::create(owner, this);
    if (!strip)
        return nullptr;
    // Just above the layout's last child, the tool strip.
    int index = innerLayout->getChildCount() > 0 ? innerLayout->getChildCount() - 1 : -1;
    // With three children the index is 2, which puts the strip between the second and the third.
    // An empty layout passes -1.
    innerLayout->addChild(
        strip, std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::WRAP_CONTENT),
        index);
    return strip;
}

bool SearchManager::onFindDocument(afActionEvent*) {
    openDialog(MODE_FIND | MODE_DOCUMENT);
    return true;
}

bool SearchManager::onFindSelection(afActionEvent*) {
    openDialog(MODE_FIND | MODE_SELECTION);
    return true;
}

bool SearchManager::onReplaceDocument(afActionEvent*) {
    openDialog(MODE_REPLACE | MODE_DOCUMENT);
    return true;
}

bool SearchManager::onReplaceSelection(afActionEvent*) {
    openDialog(MODE_REPLACE | MODE_SELECTION);
    return true;
}

bool SearchManager::onShowStrip(afActionEvent*) {
    showStrip();
    // Shown now, the strip can take the focus.
    if (m_strip)
        m_strip->activate();
    return true;
}

// The search result is dropped: the handler returns true whether or not a match was found.
bool SearchManager::onFindNext(afActionEvent*) {
    findAgain(false);
    return true;
}

bool SearchManager::onFindPrevious(afActionEvent*) {
    findAgain(true);
    return true;
}

} // namespace corvel

/*
 * Drives the search manager with recording objects in place of editors and search windows, so that
 * its decisions can be read from plain fields. A test registers scopes, has a recording subscriber
 * serve them, then dispatches a request or goes through Find Next, the opening of a front end, an
 * action or a settings event. The manager picks a scope's subscriber or a front end, and the call
 * lists, counters and flags show which one it picked. Order matters: a scope has to be registered
 * before a subscriber can take it, and a main window has to be set before the dialog can be made.
 */
#include "corvel/editor/SearchManager.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/editor/SearchDialogUI.h"
#include "corvel/editor/SearchRequest.h"
#include "corvel/editor/SearchSubscriber.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

using namespace corvel;

namespace {

constexpr uint32_t DOCUMENT = SearchRequest::SCOPE_CURRENT_DOCUMENT;
constexpr uint32_t SELECTION = SearchRequest::SCOPE_CURRENT_SELECTION;

// One ssOnAction call as it arrived. The find text is copied because the same request can be
// dispatched again or changed later; the pointer is followed only for a request that
// getLastRequest still returns.
struct Call {
    std::wstring findText;
    uint32_t action;
    bool backward;
    const SearchRequest* request;
};

class Subscriber : public SearchSubscriber {
public:
    bool ssOnAction(SearchRequest* request, uint32_t action, bool backward) override {
        calls.push_back({request->findText, action, backward, request});
        // This value comes back out of dispatch, so a test sets it to choose between found and not
        // found.
        return answer;
    }
    // Overwrites both texts. The default proposal is "word" for the find text and nothing for the
    // replacement, and putTexts below takes an empty text as no change.
    void fillSearchText(std::wstring& findText, std::wstring& replaceText, uint32_t scopeId) override {
        filledFor = scopeId;
        findText = proposedFind;
        replaceText = proposedReplace;
    }
    void focusFromSearch() override { ++focused; }

    std::vector<Call> calls;
    bool answer = true;
    uint32_t filledFor = 0;
    std::wstring proposedFind = L"word";
    std::wstring proposedReplace;
    int focused = 0;
};

// Records what the manager asks of a front end.
class FrontEnd : public SearchDialogUI {
public:
    bool confirmWrapAround(SearchRequest*) override {
        ++wrapQuestions;
        return wrapAnswer;
    }
    void setRequest(const SearchRequest* request) override { findText = request->findText; }
    // Names the document scope whatever selectScope was given, so a Find Next answered by a shown
    // front end needs a subscriber on that scope to be recorded.
    bool getRequest(SearchRequest* request) override {
        request->findText = findText;
        request->scopeId = DOCUMENT;
        return true;
    }
    // Only counts: neither shows the front end nor reports it to the manager as the active one. A
    // test that needs an active front end calls setActiveFrontEnd itself.
    void activate() override { ++activations; }
    bool isShown() const override { return shown; }
    void setShown(bool on) override { shown = on; }
    void setReplaceMode(bool on) override { replace = on; }
    void selectScope(uint32_t scopeId) override { scope = scopeId; }
    void focusFindText() override { ++findFocused; }
    // An empty text leaves the field as it was. With "word" and an empty replacement, findText
    // becomes "word" and replaceText keeps its value.
    void putTexts(const std::wstring& find, const std::wstring& replaceWith) override {
        if (!find.empty())
            findText = find;
        if (!replaceWith.empty())
            replaceText = replaceWith;
    }

    bool shown = false;
    bool replace = false;
    bool wrapAnswer = true;
    int wrapQuestions = 0;
    int activations = 0;
    int findFocused = 0;
    uint32_t scope = 0;
    std::wstring findText;
    std::wstring replaceText;
};

// The manager with recording front ends in place of its windows.
class Manager : public SearchManager {
public:
    // Without a config no settings event reaches the manager, so such tests call registerActions
    // themselves.
    explicit Manager(afActionRegistry* registry, ConfigManager* config = nullptr) : SearchManager(registry, config) {}
    FrontEnd dialog;
    FrontEnd strip;
    // Needed because createDialog returns the same address each time: comparing pointers could not
    // tell a second making from the first.
    int dialogsMade = 0;

protected:
    SearchDialogUI* createDialog(afView*) override {
        ++dialogsMade;
        return &dialog;
    }
    SearchUI* createStrip(afLayoutLinear*) override { return &strip; }
};

struct Fixture {
    Fixture() {
        // The key invoker is in place before a test calls registerActions, which is what lets the
        // test of the seven actions count their key bindings in it.
        registry.addInvoker(&keys, afActionEventType::KEY);
        manager.setMainWindow(reinterpret_cast<afView*>(&manager), reinterpret_cast<afLayoutLinear*>(&manager));
        manager.registerScope({DOCUMENT, L"Current document", nullptr});
        manager.registerScope({SELECTION, L"Current selection", nullptr});
    }
    // Runs before the members are destroyed, so the registry lets go of the invoker while both
    // still exist.
    ~Fixture() { registry.removeInvoker(&keys); }

    // The tests hand the result straight to dispatch and do not free it themselves.
    SearchRequest* request(const wchar_t* text, uint32_t scopeId = DOCUMENT, SearchUI* frontEnd = nullptr) {
        SearchRequest* made = manager.createRequest(frontEnd);
        made->findText = text;
        made->scopeId = scopeId;
        return made;
    }

    // Declared first because the invoker and the manager are built with its address; members are
    // destroyed in reverse order, so it outlives both.
    afActionRegistry registry;
    afActionInvokerKey keys{&registry};
    Manager manager{&registry};
    Subscriber editor;
};

TEST(SearchRequestTest, ResetGivesTheDefaultsAndWrapAskingNeedsAFrontEnd) {
    FrontEnd frontEnd;
    SearchRequest request;
    request.frontEnd = &frontEnd;
    request.findText = L"a";
    request.replaceText = L"b";
    request.scopeId = DOCUMENT;
    // Every option is set to the opposite of its default, so a field that reset forgot would show.
    request.matchCase = request.regularExpression = request.useEscapes = request.wholeWords = true;
    request.wrapAround = false;
    frontEnd.wrapAnswer = false;
    EXPECT_FALSE(request.confirmWrapAround());
    // The count proves that the refusal came from the front end, since a request without one is
    // refused as well.
    EXPECT_EQ(1, frontEnd.wrapQuestions);

    request.reset();
    EXPECT_EQ(nullptr, request.frontEnd);
    EXPECT_TRUE(request.findText.empty() && request.replaceText.empty());
    EXPECT_EQ(0x7f9000cfu, request.scopeId);
    EXPECT_FALSE(request.matchCase || request.regularExpression || request.useEscapes || request.wholeWords);
    EXPECT_TRUE(request.wrapAround);
    // With wrapping back on and no front end to ask, the answer is still no.
    EXPECT_FALSE(request.confirmWrapAround());
}

TEST(SearchManagerTest, ScopesAreRegisteredOnceAndListenersHearEachChange) {
    afActionRegistry registry;
    SearchManager manager(&registry);
    int told = 0;
    // Starts at 1 so that a reported scope of 0, meaning that none is current yet, differs from a
    // listener that was never called.
    uint32_t lastCurrent = 1;
    struct Ear {
        int* told;
        uint32_t* current;
        // Static, because the listener is added as a function and an object pointer; the object
        // comes back as self.
        static void hear(void* self, const SearchManager::ScopeTable&, uint32_t scopeId) {
            auto* ear = static_cast<Ear*>(self);
            ++*ear->told;
            *ear->current = scopeId;
        }
    } ear{&told, &lastCurrent};
    manager.scopeListeners.add(&Ear::hear, &ear);

    // Scope id 0 is refused and the second DOCUMENT is ignored, so three registrations tell the
    // listener once and the first title stays.
    manager.registerScope({0, L"nothing", nullptr});
    manager.registerScope({DOCUMENT, L"Current document", nullptr});
    manager.registerScope({DOCUMENT, L"again", nullptr});
    EXPECT_EQ(1, told);
    EXPECT_EQ(0u, lastCurrent);
    ASSERT_NE(nullptr, manager.findScope(DOCUMENT));
    EXPECT_EQ(L"Current document", manager.findScope(DOCUMENT)->title);
    EXPECT_EQ(nullptr, manager.findScope(0));

    Subscriber editor;
    // Nobody registered SELECTION here: the call fails and the listener hears nothing.
    EXPECT_FALSE(manager.setScopeSubscriber(SELECTION, &editor, true));
    EXPECT_EQ(1, told);
    EXPECT_TRUE(manager.setScopeSubscriber(DOCUMENT, &editor, true));
    EXPECT_EQ(2, told);
    // Taking a scope also makes it the current one.
    EXPECT_EQ(DOCUMENT, lastCurrent);
    EXPECT_EQ(&editor, manager.findScope(DOCUMENT)->subscriber);
}

TEST(SearchManagerTest, AScopeKeepsTheEditorThatTookItLast) {
    Fixture f;
    Subscriber other;
    f.manager.setScopeSubscriber(DOCUMENT, &f.editor, true);
    f.manager.setScopeSubscriber(DOCUMENT, &other, true);
    // The first editor's focus loss arrives after the second took the scope.
    f.manager.setScopeSubscriber(DOCUMENT, &f.editor, false);
    // Giving up a scope counts only for the subscriber that holds it; otherwise a late focus loss
    // would leave the scope unserved.
    EXPECT_EQ(&other, f.manager.findScope(DOCUMENT)->subscriber);
    f.manager.setScopeSubscriber(DOCUMENT, &other, false);
    EXPECT_EQ(nullptr, f.manager.findScope(DOCUMENT)->subscriber);
    // The scope stays current with nobody serving it.
    EXPECT_EQ(DOCUMENT, f.manager.getCurrentScope());
}

TEST(SearchManagerTest, DispatchKeepsTheRequestsASubscriberSawAsTheLastOne) {
    Fixture f;
    // Without a subscriber the request is dropped and nothing is found.
    EXPECT_FALSE(f.manager.dispatch(f.request(L"lost"), SearchActionFind, false));
    EXPECT_EQ(nullptr, f.manager.getLastRequest());

    f.manager.setScopeSubscriber(DOCUMENT, &f.editor, true);
    SearchRequest* first = f.request(L"one");
    EXPECT_TRUE(f.manager.dispatch(first, SearchActionFind, true));
    EXPECT_EQ(first, f.manager.getLastRequest());

    // The same record again (Find Next on the last request) stays the last one.
    f.editor.answer = false;
    EXPECT_FALSE(f.manager.dispatch(first, SearchActionFind, false));
    ASSERT_EQ(first, f.manager.getLastRequest());
    // Reads the text through the pointer, so the record has to survive being stored as the last
    // request a second time.
    EXPECT_EQ(L"one", f.manager.getLastRequest()->findText);

    SearchRequest* second = f.request(L"two");
    f.manager.dispatch(second, SearchActionReplaceAll, false);
    EXPECT_EQ(second, f.manager.getLastRequest());

    // A request for a scope nobody serves leaves the last request alone.
    f.manager.dispatch(f.request(L"three", SELECTION), SearchActionFind, false);
    EXPECT_EQ(second, f.manager.getLastRequest());

    // Five dispatches, three calls: "lost" and "three" went to scopes without a subscriber.
    ASSERT_EQ(3u, f.editor.calls.size());
    EXPECT_EQ(SearchActionFind, f.editor.calls[0].action);
    EXPECT_TRUE(f.editor.calls[0].backward);
    EXPECT_EQ(L"one", f.editor.calls[1].findText);
    EXPECT_EQ(SearchActionReplaceAll, f.editor.calls[2].action);
    // The test never sets this field; the request carries its manager from createRequest.
    EXPECT_EQ(&f.manager, f.editor.calls[2].request->manager);
}

TEST(SearchManagerTest, FindAgainAsksTheShownFrontEndThenTheLastRequestThenOpensTheDialog) {
    Fixture f;
    f.manager.registerActions();
    f.manager.setScopeSubscriber(DOCUMENT, &f.editor, true);

    // Nothing searched yet: the dialog opens.
    EXPECT_FALSE(f.manager.findAgain(false));
    EXPECT_TRUE(f.manager.dialog.shown);
    EXPECT_TRUE(f.editor.calls.empty());

    f.manager.dispatch(f.request(L"last"), SearchActionFind, false);
    // The dialog is shown by now but was never named the active front end, so the last request is
    // repeated. The direction comes from this argument, not from the forward search before it.
    f.manager.findAgain(true);
    ASSERT_EQ(2u, f.editor.calls.size());
    EXPECT_EQ(L"last", f.editor.calls[1].findText);
    EXPECT_TRUE(f.editor.calls[1].backward);

    f.manager.showStrip();
    f.manager.strip.findText = L"typed";
    f.manager.setActiveFrontEnd(&f.manager.strip);
    f.manager.findAgain(false);
    ASSERT_EQ(3u, f.editor.calls.size());
    EXPECT_EQ(L"typed", f.editor.calls[2].findText);
    EXPECT_EQ(SearchActionFind, f.editor.calls[2].action);

    // A hidden active front end is passed over for the last request, now the strip's.
    f.manager.strip.shown = false;
    // Tells the two sources apart: had the hidden strip been asked, the subscriber would have seen
    // "changed".
    f.manager.strip.findText = L"changed";
    f.manager.findAgain(false);
    EXPECT_EQ(L"typed", f.editor.calls.back().findText);
}

TEST(SearchManagerTest, OpeningTheDialogChoosesModeAndScopeAndFillsTextsOnlyWhenHidden) {
    // In the modes below the low hex digit chooses find (1) or replace (2) and the high one the
    // document (1) or the selection (2): 0x21 is find in the selection.
    struct Case {
        uint32_t mode;
        bool replace;
        uint32_t scope;
    };
    const Case cases[] = {
        {0x11, false, DOCUMENT}, {0x21, false, SELECTION}, {0x12, true, DOCUMENT}, {0x22, true, SELECTION}};
    for (const Case& c : cases) {
        // A new fixture for each mode, because an open dialog would keep its texts and the
        // counters would add up.
        Fixture f;
        f.manager.registerActions();
        f.manager.setScopeSubscriber(DOCUMENT, &f.editor, true);
        f.manager.setScopeSubscriber(SELECTION, &f.editor, true);
        f.manager.openDialog(c.mode);
        FrontEnd& dialog = f.manager.dialog;
        EXPECT_EQ(c.replace, dialog.replace) << c.mode;
        EXPECT_EQ(c.scope, dialog.scope) << c.mode;
        // The texts are asked for the scope being opened, not for whichever scope was current.
        EXPECT_EQ(c.scope, f.editor.filledFor) << c.mode;
        EXPECT_EQ(L"word", dialog.findText) << c.mode;
        EXPECT_TRUE(dialog.shown) << c.mode;
        EXPECT_EQ(1, dialog.activations) << c.mode;
    }

    // Open already: only mode, scope and focus change; the find text stays.
    Fixture f;
    f.manager.registerActions();
    f.manager.setScopeSubscriber(DOCUMENT, &f.editor, true);
    f.manager.openDialog(0x11);
    f.manager.dialog.findText = L"kept";
    f.editor.proposedFind = L"selection";
    f.manager.openDialog(0x12);
    EXPECT_EQ(L"kept", f.manager.dialog.findText);
    EXPECT_TRUE(f.manager.dialog.replace);
    // Counts over both openings, so just one of them may ask for the focus in the find field.
    EXPECT_EQ(1, f.manager.dialog.findFocused);
}

// The settings register the actions; the hidden dialog is made apart, after the window's first
// frame, once and only with a main window to own it.
TEST(SearchManagerTest, TheSettingsRegisterTheActionsAndTheDialogIsMadeApartOnce) {
    afActionRegistry registry;
    ConfigManager config;
    Manager manager(&registry, &config);
    manager.makeDialog();
    EXPECT_EQ(0, manager.dialogsMade); // no main window yet
    manager.setMainWindow(reinterpret_cast<afView*>(&manager), reinterpret_cast<afLayoutLinear*>(&manager));
    manager.registerScope({DOCUMENT, L"Current document", nullptr});
    Subscriber editor;
    manager.setScopeSubscriber(DOCUMENT, &editor, true);

    config.settingsLoaded.invoke(&config.getConfig());
    // Settings can be loaded more than once; the second time must not add the seven actions again.
    config.settingsLoaded.invoke(&config.getConfig());
    EXPECT_EQ(7u, registry.getActions().size());
    EXPECT_TRUE(manager.isActive());
    EXPECT_EQ(0, manager.dialogsMade);
    EXPECT_EQ(nullptr, manager.getDialog());

    manager.makeDialog();
    manager.makeDialog();
    // Registering by hand after the settings did finds both the actions and the dialog there and
    // makes neither again.
    manager.registerActions();
    EXPECT_EQ(1, manager.dialogsMade);
    EXPECT_EQ(&manager.dialog, manager.getDialog());
    EXPECT_EQ(7u, registry.getActions().size());
    manager.openDialog(SearchManager::MODE_FIND | SearchManager::MODE_DOCUMENT);
    EXPECT_TRUE(manager.dialog.shown);
    // The dialog was made hidden, so this first opening still fills in the subscriber's proposal.
    EXPECT_EQ(L"word", manager.dialog.findText);

    // Stored settings: the main window ends the dialog and the manager lets go of it.
    config.settingsStore.invoke(&config.getConfig());
    // The recording dialog itself lives on as a member; what ends is the manager's pointer to it.
    EXPECT_EQ(nullptr, manager.getDialog());
}

// The fields of the real dialog take the focus as they are bound to their documents, which
// activates the hidden dialog; made while the user works in the main window, the dialog kept
// every key.
TEST(SearchManagerTest, MakingTheDialogLeavesTheFocusWhereItWas) {
    // The members are created in this order because each later window names an earlier one as its
    // parent or owner.
    struct Windows {
        HWND work = CreateWindowExW(0, L"STATIC", L"work", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                    nullptr, nullptr, nullptr);
        HWND typing = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, work, nullptr, nullptr,
                                      nullptr);
        HWND hidden = CreateWindowExW(0, L"STATIC", L"dialog", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, work, nullptr,
                                      nullptr, nullptr);
        HWND field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, hidden, nullptr, nullptr,
                                     nullptr);
        ~Windows() {
            // The owned window goes first: destroying work would take hidden along and leave this
            // call a dead handle. The two edit fields go with their parents.
            DestroyWindow(hidden);
            DestroyWindow(work);
        }
    } windows;
    class FocusTaker : public Manager {
    public:
        FocusTaker(afActionRegistry* registry, HWND field) : Manager(registry), m_field(field) {}

    protected:
        SearchDialogUI* createDialog(afView* owner) override {
            // Moves the focus during creation, as the real dialog's fields do, so the manager has
            // to note the focus before this call and put it back afterwards.
            SetFocus(m_field);
            return Manager::createDialog(owner);
        }

    private:
        HWND m_field;
    };
    afActionRegistry registry;
    FocusTaker manager(&registry, windows.field);
    manager.setMainWindow(reinterpret_cast<afView*>(&manager), reinterpret_cast<afLayoutLinear*>(&manager));
    SetFocus(windows.typing);
    // Without the focus here to begin with, the last check would prove nothing.
    ASSERT_EQ(windows.typing, GetFocus());
    manager.makeDialog();
    EXPECT_EQ(1, manager.dialogsMade);
    EXPECT_EQ(windows.typing, GetFocus());
}

TEST(SearchManagerTest, TheStripAndTheDialogAreNeverShownTogether) {
    Fixture f;
    f.manager.registerActions();
    // No subscriber serves the document scope in this test; the dialog opens all the same.
    f.manager.openDialog(0x11);
    f.manager.showStrip();
    EXPECT_TRUE(f.manager.strip.shown);
    EXPECT_FALSE(f.manager.dialog.shown);
    EXPECT_EQ(1, f.manager.strip.activations);
    f.manager.openDialog(0x12);
    EXPECT_TRUE(f.manager.dialog.shown);
    EXPECT_FALSE(f.manager.strip.shown);
}

TEST(SearchManagerTest, RegistersTheSevenActionsWithTheirKeysAndContexts) {
    struct Row {
        const wchar_t* name;
        const wchar_t* title;
        const wchar_t* key;
        const wchar_t* context;
    };
    // Shared by six of the seven rows; the strip's own action names the main window in front of
    // the editor.
    const wchar_t* editor = L"ui.editor, ui.container.search_strip";
    const Row rows[] = {
        {L"search.find.dialog.find.current_document", L"Find in Current Document", L"Ctrl+F", editor},
        {L"search.find.dialog.find.current_selection", L"Find in Current Selection", L"Ctrl+Shift+F", editor},
        {L"search.find.dialog.replace.current_document", L"Replace in Current Document", L"Ctrl+H", editor},
        {L"search.find.dialog.replace.current_selection", L"Replace in Current Selection", L"Ctrl+Shift+H", editor},
        {L"search.find.strip", L"Open Quick Find", L"Ctrl+J", L"ui.window.main ui.editor, ui.container.search_strip"},
        {L"search.find.next", L"Find Next", L"F3", editor},
        {L"search.find.previous", L"Find Previous", L"Shift+F3", editor},
    };
    Fixture f;
    f.manager.registerActions();
    f.manager.registerActions();
    EXPECT_EQ(7u, f.registry.getActions().size());
    // Counted apart from the actions, since a repeated registration could double the bindings
    // while the actions stay at seven.
    EXPECT_EQ(7u, f.keys.keyBindingCount());
    EXPECT_TRUE(f.manager.isActive());
    for (const Row& row : rows) {
        afAction* action = f.registry.findAction(row.name);
        ASSERT_NE(nullptr, action) << row.name;
        EXPECT_EQ(row.title, action->getTitle());
        EXPECT_EQ(row.context, action->getScopeText());
        afActionTrigger* trigger = action->findTrigger(afActionEventType::KEY);
        ASSERT_NE(nullptr, trigger) << row.name;
        EXPECT_EQ(row.key, trigger->getText()) << row.name;
    }

    // Ctrl+H through its action opens the dialog in replace mode.
    afActionEvent event;
    // Runs the action directly with an empty event, so this checks what the action does and not
    // how the key is matched.
    EXPECT_TRUE(f.registry.findAction(L"search.find.dialog.replace.current_document")->execute(&event));
    EXPECT_TRUE(f.manager.dialog.shown);
    EXPECT_TRUE(f.manager.dialog.replace);
}

} // namespace

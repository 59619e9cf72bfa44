// The grammar and snippet launchers by their keys: the candidates the bundles give, in the
// order they are offered, and which of them runs.
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageAction.h"
#include "corvel/bundles/Snippet.h"
#include "corvel/bundles/SnippetManager.h"
#include "corvel/editor/EditorContext.h"
#include "corvel/widgets/afActionChooser.h"
#include "corvel/widgets/afActionSystem.h"
#include "support/CommandFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The chooser gets no user data, so what it was shown and what it should answer travel through
// these globals. clear() resets g_offered and g_asked but leaves g_answer as it was.
std::vector<std::wstring> g_offered;
int g_answer = -1;
bool g_asked = false;

// Stands in for the popup: it notes the titles in the order received and answers at once with an
// index into matches. With C++, json, Python and ruby offered, 3 means ruby; the cases use -1 and
// -2 for no choice.
int answerChooser(corvel::afActionMatchList& matches, corvel::afView*) {
    g_asked = true;
    for (const corvel::afActionMatch& match : matches)
        g_offered.push_back(match.action->getTitle());
    return g_answer;
}

// One record for each run of an action made by addAction, written by that action's own callback.
struct Ran {
    std::wstring title;
    uint32_t eventType = 0;
    bool withContext = false;
};

class LaunchersTest : public edtest::CommandFixture {
protected:
    // The order matters. Both kinds are filled before any entry is built on them, and the target
    // handler exists before addAction looks up its class by the name LauncherTarget. The current
    // chooser is saved before it is replaced, so that TearDown can put it back.
    void SetUp() override {
        edtest::CommandFixture::SetUp();
        corvel::fillStandardEntryType(corvel::LANGUAGE_TYPE_ID, grammarKind);
        corvel::fillStandardEntryType(corvel::SNIPPET_TYPE_ID, snippetKind);
        bundles.reset(new corvel::BundleManager());
        corvel::EditorContext::get().bundles = bundles.get();
        target.reset(new corvel::afActionHandler(L"LauncherTarget", registry.get()));
        target->activate();
        savedChooser = corvel::getActionChooser();
        corvel::setActionChooser(&answerChooser);
        g_offered.clear();
        g_answer = -1;
        g_asked = false;
    }
    // Undoes SetUp while everything is still alive: clear() needs both the manager and the
    // registry, so it comes first. The context's pointer is nulled before the manager it points to
    // is destroyed, and the base fixture goes last.
    void TearDown() override {
        clear();
        corvel::setActionChooser(savedChooser);
        corvel::EditorContext::get().bundles = nullptr;
        bundles.reset();
        target.reset();
        edtest::CommandFixture::TearDown();
    }

    // No grammar, no snippet, nothing offered or run yet.
    void clear() {
        // Passes a copy of the list, since removing entries changes the manager's own. The entries
        // go before languageActions and snippetActions are cleared below, because they hold raw
        // pointers to those actions.
        bundles->removeEntries(std::vector<corvel::BundleEntry*>(bundles->getEntries()), false);
        for (corvel::afAction* action : made)
            registry->removeAction(action);
        // The pointers here are stale once the registry has removed the actions, so the list is
        // emptied with them.
        made.clear();
        languageActions.clear();
        snippetActions.clear();
        ran.clear();
        g_offered.clear();
        g_asked = false;
    }
    // What a handler answers when run through its action, as a menu would run it.
    bool run(const wchar_t* name) {
        // A missing action is reported by EXPECT, not ASSERT, which cannot be used in a function
        // that returns a value; the check in the return then yields false instead of calling
        // through null. The event carries no context, unlike one from a key press.
        corvel::afAction* action = registry->findAction(name);
        EXPECT_NE(nullptr, action) << testing::PrintToString(std::wstring(name));
        corvel::afActionEvent event;
        event.action = action;
        return action && action->execute(&event);
    }

    // The action the grammar's or snippet's manager would register under the entry's name.
    corvel::afAction* addAction(const std::wstring& name, const wchar_t* title, const wchar_t* scope) {
        // The callback keeps the title pointer, not a copy, so the string must outlive the action;
        // the tests pass literals. It also checks that the event names the action being run, not
        // the launcher that started it.
        corvel::afActionMethod method(
            corvel::afActionMethod::Call([this, title](corvel::afActionHandler&, corvel::afActionEvent* e) {
                ran.push_back(Ran{title, e->type, e->context != nullptr});
                EXPECT_EQ(title, e->action->getTitle());
                return true;
            }));
        // The registry owns the action; made keeps a plain pointer so that clear() can take it out
        // again.
        made.push_back(registry->addAction(std::make_unique<corvel::afActionSystem>(
            title, registry->getHandlerClass(L"LauncherTarget"), name.c_str(), scope, method)));
        return made.back();
    }
    // The bundle entry and the runnable action are tied by name alone: the registered action takes
    // the name that LanguageAction gives for this language. The reference from new is released
    // once the manager has the entry.
    void addGrammar(const wchar_t* title) {
        auto* language = new corvel::Language(&grammarKind, uuid());
        languageActions.emplace_back(new corvel::LanguageAction(language));
        language->setAction(languageActions.back().get());
        addAction(languageActions.back()->getName(), title, L"ui.editor");
        bundles->addEntry(language);
        language->release();
    }
    // Like addGrammar, but the name is the snippet's UUID as text, which the SnippetAction and the
    // registered action must share. The scope goes to the registered action, not to the snippet.
    void addSnippet(const wchar_t* title, const wchar_t* scope) {
        auto* snippet = new corvel::Snippet(&snippetKind, uuid());
        snippetActions.emplace_back(new corvel::SnippetAction);
        snippetActions.back()->name = snippet->getUuid().toString();
        snippet->setAction(snippetActions.back().get());
        addAction(snippetActions.back()->name, title, scope);
        bundles->addEntry(snippet);
        snippet->release();
    }
    // A fresh id on each call keeps entries apart, and for snippets the action names too.
    zem::Uuid uuid() {
        zem::Uuid id;
        id.create();
        return id;
    }

    // Entries point to these two kinds, so they are declared ahead of the manager and outlive it.
    corvel::BundleEntryTypeInfo grammarKind;
    corvel::BundleEntryTypeInfo snippetKind;
    std::unique_ptr<corvel::BundleManager> bundles;
    std::unique_ptr<corvel::afActionHandler> target;
    std::vector<std::unique_ptr<corvel::LanguageAction>> languageActions;
    std::vector<std::unique_ptr<corvel::SnippetAction>> snippetActions;
    corvel::afActionChooserFunction savedChooser = nullptr;
    std::vector<corvel::afAction*> made; // registered here
    std::vector<Ran> ran;
};

// Each case fills the bundles, presses one launcher key and checks three things: whether the
// chooser was asked, what it was offered, and what ran.
TEST_F(LaunchersTest, CandidatesAreSortedAndOneRunsAtOnceOrByChoice) {
    struct Snip {
        const wchar_t* title;
        const wchar_t* scope;
    };
    // The title order ignores case: by character code "Python" would come before "json". In the
    // last case zeta leads because its scope names the editor while alpha and beta have an empty
    // one, the source.python snippet drops out, and answer 1 picks alpha.
    const struct {
        const char* what;
        const wchar_t* key;
        std::vector<const wchar_t*> grammars;
        std::vector<Snip> snippets;
        int answer;
        std::vector<std::wstring> offered; // empty: the chooser is not asked
        const wchar_t* runs;               // null: nothing runs
    } cases[] = {
        {"no grammar", L"Ctrl+Shift+G", {}, {}, 0, {}, nullptr},
        {"one grammar runs at once", L"Ctrl+Shift+G", {L"Python"}, {}, 0, {}, L"Python"},
        {"grammars by title, any case", L"Ctrl+Shift+G", {L"ruby", L"C++", L"Python", L"json"}, {}, 3,
         {L"C++", L"json", L"Python", L"ruby"}, L"ruby"},
        {"a dismissed chooser", L"Ctrl+Shift+G", {L"B", L"A"}, {}, -1, {L"A", L"B"}, nullptr},
        {"a chooser that lost activation", L"Ctrl+Shift+G", {L"B", L"A"}, {}, -2, {L"A", L"B"}, nullptr},
        {"no snippet fits", L"Ctrl+Space", {L"Python"}, {{L"for", L"source.python"}}, 0, {}, nullptr},
        {"one snippet fits", L"Ctrl+Space", {}, {{L"for", L"source.python"}, {L"todo", L""}}, 0, {}, L"todo"},
        {"the better fit first, then by title", L"Ctrl+Space", {},
         {{L"zeta", L"ui.editor"}, {L"beta", L""}, {L"alpha", L""}, {L"for", L"source.python"}}, 1,
         {L"zeta", L"alpha", L"beta"}, L"alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's entries and records; otherwise its grammars would be offered
        // again here.
        clear();
        for (const wchar_t* title : c.grammars)
            addGrammar(title);
        for (const Snip& snip : c.snippets)
            addSnippet(snip.title, snip.scope);
        g_answer = c.answer;
        // The key counts as handled even when there is no candidate or the choice is dismissed.
        EXPECT_TRUE(press(c.key));
        // Checked apart from the titles, since a chooser called with an empty list would leave
        // g_offered empty as well.
        EXPECT_EQ(!c.offered.empty(), g_asked);
        EXPECT_EQ(c.offered, g_offered);
        if (c.runs) {
            // ASSERT, because the lines below read ran[0].
            ASSERT_EQ(1u, ran.size());
            EXPECT_EQ(c.runs, ran[0].title);
            EXPECT_EQ(corvel::afActionEventType::PLAIN, ran[0].eventType);
            EXPECT_TRUE(ran[0].withContext) << "the launching key's context travels on";
        } else {
            EXPECT_TRUE(ran.empty());
        }
    }
}

// Lets the chooser below reach the fixture's registry; the test sets it before pressing the key.
corvel::afActionRegistry* g_registry = nullptr;

// A reload of the bundles while the chooser is open: the first candidate's action goes.
int removeFirstAndPickIt(corvel::afActionMatchList& matches, corvel::afView*) {
    // After this the pointer in matches[0] is stale, yet the answer 0 picks that very candidate.
    // The launcher has to notice that the action is gone before using it.
    g_registry->removeAction(matches[0].action);
    return 0;
}

// A is offered first by title, so it is the one the chooser removes. The key is still handled, and
// B does not run in its place.
TEST_F(LaunchersTest, AnActionThatWentWhileChoosingDoesNotRun) {
    addGrammar(L"A");
    addGrammar(L"B");
    // A was added first, so its pointer is at the front. Left in the list, it would be removed a
    // second time by clear() in TearDown.
    made.erase(made.begin()); // removed by the chooser
    g_registry = registry.get();
    corvel::setActionChooser(&removeFirstAndPickIt);
    EXPECT_TRUE(press(L"Ctrl+Shift+G"));
    EXPECT_TRUE(ran.empty());
}

// The two lacks answer differently: without bundles the launcher handles the call and runs
// nothing, without an editor it declines with false.
TEST_F(LaunchersTest, WithoutADocumentOrBundlesTheLaunchersDoNothing) {
    addGrammar(L"Python");
    addSnippet(L"todo", L"");
    corvel::EditorContext::get().bundles = nullptr;
    EXPECT_TRUE(run(L"launch.grammar"));
    EXPECT_TRUE(run(L"launch.snippet"));
    EXPECT_TRUE(ran.empty());
    // Put back before the editor is taken away, so that the false answers below come from the
    // missing editor alone.
    corvel::EditorContext::get().bundles = bundles.get();
    controller->setEditor(nullptr);
    EXPECT_FALSE(run(L"launch.grammar"));
    EXPECT_FALSE(run(L"launch.snippet"));
    EXPECT_TRUE(ran.empty());
    // Run by name, without a key's context, the editor's own place is used.
    controller->setEditor(editor);
    // The snippet has an empty scope, fits the editor's place and is the single candidate, so it
    // runs without the chooser.
    EXPECT_TRUE(run(L"launch.snippet"));
    ASSERT_EQ(1u, ran.size());
    EXPECT_FALSE(ran[0].withContext) << "nothing to pass on";
}

} // namespace

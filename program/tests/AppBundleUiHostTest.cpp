// The program's bundle host turning the bundles' commands into actions: the scope
// preferences' pairs become the editors' paired-character actions, bound to their
// characters, and go again with their entry.
#include "corvel/bundles/BundleEntryTypeInfo.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/ScopePreferencesBundleItem.h"
#include "corvel/bundles/ScopePreferencesManager.h"
#include "corvel/editor/PairedCharacterAction.h"
#include "corvel/program/AppBundleUiHost.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionTriggerKey.h"
#include "support/TestWidgets.h"
#include "support/TestWindow.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/thread/MessageRegistry.h"
#include "zem/value/Values.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using corvel::PairedCharacterAction;

// Wires a real action registry, key invoker, host and managers together, so a test can install an
// entry and read back which actions and character bindings came out of it.
class AppBundleUiHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bundle manager reports through the message registry.
        ASSERT_NE(nullptr, window.handle()) << "windows need a display (run under Xvfb)";
        messages.init(window.handle());
        keys.reset(new corvel::afActionInvokerKey(&registry));
        // The same invoker serves both event types: pairs are bound to characters, other commands
        // to key combinations. One removeInvoker call in TearDown undoes both.
        registry.addInvoker(keys.get(), corvel::afActionEventType::KEY);
        registry.addInvoker(keys.get(), corvel::afActionEventType::CHARACTER);
        host.reset(new corvel::AppBundleUiHost(nullptr, &registry));
        // The order follows the pointers: the bundle manager is given the host, and the
        // preferences manager refers to both. TearDown resets them in the opposite order.
        bundles.reset(new corvel::BundleManager(host.get()));
        preferences.reset(new corvel::ScopePreferencesManager(*bundles, *host));
    }
    void TearDown() override {
        // The test's own hold on each item is given up while the manager that created it still
        // exists.
        for (corvel::ScopePreferencesBundleItem* item : items)
            item->release();
        preferences.reset();
        bundles.reset();
        host.reset();
        registry.removeInvoker(keys.get());
        window.drain();
        // TearDown also runs when SetUp stopped at the window check, before the message registry
        // was initialized.
        if (messages.isActive())
            messages.shutdown();
    }

    // Makes an entry with a fresh id and the properties written in the text, but does not install
    // it; that is left to the test. The text must be a dictionary, because the parsed value is
    // cast without a check.
    corvel::ScopePreferencesBundleItem* item(const wchar_t* text) {
        zem::Uuid id;
        id.create();
        auto* made = static_cast<corvel::ScopePreferencesBundleItem*>(
            preferences->createEntry(corvel::SCOPE_PREFERENCES_TYPE_ID, id));
        std::unique_ptr<zem::Value> value(zem::parseJasmine(text));
        made->readProperties(static_cast<zem::DictionaryValue*>(value.get()));
        // Remembered so that TearDown releases it, whether or not the test installed or
        // uninstalled it.
        items.push_back(made);
        return made;
    }
    // "(" for an opening action, ")" ... as "<character> <scope> <block>" of every paired action.
    std::vector<std::wstring> pairActions() const {
        std::vector<std::wstring> out;
        for (corvel::afAction* action : registry.getActions()) {
            // The tag is what makes the cast below valid, since the registry may hold actions of
            // other types.
            if (action->getTypeTag() != PairedCharacterAction::TYPE_TAG)
                continue;
            auto* pair = static_cast<PairedCharacterAction*>(action);
            auto* trigger = static_cast<corvel::afActionTriggerKey*>(action->findTrigger(
                corvel::afActionEventType::CHARACTER));
            // An action without a character trigger shows as '?', so a lost binding fails the
            // comparison instead of dereferencing null. The lines keep the registry's order, which
            // the expected lists rely on.
            std::wstring line(1, trigger ? static_cast<wchar_t>(trigger->getCharacter()) : L'?');
            line += L" " + action->getScopeText() + (pair->isBlock() ? L" block" : L"");
            out.push_back(line);
        }
        return out;
    }

    uitest::WithResources resources; // the host registers the kinds' icons
    zemtest::TestWindow window;
    zem::MessageRegistry messages;
    corvel::afActionRegistry registry;
    std::unique_ptr<corvel::afActionInvokerKey> keys;
    std::unique_ptr<corvel::AppBundleUiHost> host;
    std::unique_ptr<corvel::BundleManager> bundles;
    std::unique_ptr<corvel::ScopePreferencesManager> preferences;
    std::vector<corvel::ScopePreferencesBundleItem*> items;
};

TEST_F(AppBundleUiHostTest, PairsBecomeTheEditorsCharacterActionsAndGoWithTheirEntry) {
    corvel::ScopePreferencesBundleItem* c =
        item(L"{title: 'C', scope: 'source.c', settings: {pairs: [['(', ')'], ['{', '}', block], ['\"', '\"']]}}");
    ASSERT_TRUE(preferences->installEntry(c));
    // Three pairs give six actions, opening before closing. The closing scope carries the two
    // characters' hex codes, 28 and 29 for the parentheses, and lists both nestings with the
    // entry's scope. A block pair adds "block" to that scope and marks both of its actions. The
    // quote opens and closes with one character, so its two actions differ by scope alone.
    EXPECT_EQ(
        (std::vector<std::wstring>{
            L"( source.c",
            L") document.context.char_pair.2829 source.c, source.c document.context.char_pair.2829",
            L"{ source.c block",
            L"} document.context.char_pair.block.7b7d source.c, source.c document.context.char_pair.block.7b7d block",
            L"\" source.c",
            L"\" document.context.char_pair.2222 source.c, source.c document.context.char_pair.2222",
        }),
        pairActions());
    // Bindings are counted per action, not per character: the quote accounts for two of the six.
    EXPECT_EQ(6u, keys->charBindingCount());
    EXPECT_EQ(nullptr, registry.findAction((L"pair." + c->getUuid().toString() + L".0").c_str()))
        << "the pair's actions carry no name of their own";

    // A change makes them again, once; uninstalling takes them and their keys away.
    preferences->onEntryChanged(c);
    // Twelve here would mean that the old actions had stayed beside the new ones.
    EXPECT_EQ(6u, pairActions().size());
    EXPECT_EQ(6u, keys->charBindingCount());
    preferences->uninstallEntry(c);
    EXPECT_TRUE(pairActions().empty());
    EXPECT_EQ(0u, keys->charBindingCount());
}

// Caught: the host made both actions of a pair from one it was handed; the manager makes
// the two now, and the host registers each as it comes, with its scope as given.
TEST_F(AppBundleUiHostTest, EachPairActionHandedIsRegisteredAlone) {
    struct Case {
        const wchar_t* name;
        const wchar_t* context;
        bool closes;
        std::vector<std::wstring> expected;
    };
    // The cases share one host and build on each other, so each expected list repeats the actions
    // added before it: one, then two, then three. The last closing action comes without an opening
    // one.
    const Case cases[] = {
        {L"pair.a.open", L"source.c", false, {L"( source.c"}},
        {L"pair.a.close",
         L"source.c document.context.char_pair.2829",
         true,
         {L"( source.c", L") source.c document.context.char_pair.2829"}},
        {L"pair.b.close", L"text", true, {L"( source.c", L") source.c document.context.char_pair.2829", L") text"}},
    };
    for (const Case& c : cases) {
        corvel::BundleAction action;
        action.name = c.name;
        action.context = c.context;
        action.kind = corvel::SCOPE_PREFERENCES_TYPE_ID;
        action.opening = L'(';
        action.closing = L')';
        // This flag picks the character that is bound: '(' when false, ')' when true. Both
        // characters are handed over either way.
        action.closes = c.closes;
        host->addAction(action);
        EXPECT_EQ(c.expected, pairActions()) << std::wstring(c.name).c_str();
        EXPECT_EQ(c.expected.size(), keys->charBindingCount());
    }
    // Removal goes by the name that was handed in. The other ')' action, under "text", must stay
    // although it is bound to the same character.
    host->removeAction(L"pair.a.close");
    EXPECT_EQ((std::vector<std::wstring>{L"( source.c", L") text"}), pairActions());
}

TEST_F(AppBundleUiHostTest, AScopeThatDoesNotCompileLeavesItsPairsOut) {
    // The parenthesis in this scope is never closed, which is what keeps it from compiling.
    corvel::ScopePreferencesBundleItem* bad = item(L"{title: 'Bad', scope: 'source.c (', settings: {pairs: [['(', ')']]}}");
    corvel::ScopePreferencesBundleItem* good = item(L"{title: 'Py', scope: 'source.python', settings: {pairs: [['[', ']']]}}");
    // The result is not checked; what counts is that the bad entry adds no action and does not
    // keep the next one from installing.
    preferences->installEntry(bad);
    ASSERT_TRUE(preferences->installEntry(good));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"[ source.python",
                  L"] document.context.char_pair.5b5d source.python, source.python document.context.char_pair.5b5d"}),
              pairActions());
    EXPECT_EQ(2u, keys->charBindingCount());
    // Uninstalling an entry that contributed no pairs must leave the two actions of the other
    // entry alone.
    preferences->uninstallEntry(bad);
    EXPECT_EQ(2u, pairActions().size());
}

TEST_F(AppBundleUiHostTest, OtherCommandsStayNamedActionsWithTheirKeys) {
    bool ran = false;
    // The callback holds a reference to the local flag, so the action must be removed before the
    // test returns. No pair characters are set, and the action can be found by its name.
    host->addAction(corvel::BundleAction{L"bundles.test", L"Test", L"ui.editor", L"Ctrl+Alt+T", [&ran] { ran = true; }});
    corvel::afAction* action = registry.findAction(L"bundles.test");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(L"Test", action->getTitle());
    EXPECT_NE(nullptr, action->findTrigger(corvel::afActionEventType::KEY));
    // The event is filled by hand and carries only the action, so the callback is reached without
    // any key being pressed.
    corvel::afActionEvent event;
    event.action = action;
    EXPECT_TRUE(action->execute(&event));
    EXPECT_TRUE(ran);
    host->removeAction(L"bundles.test");
    EXPECT_EQ(nullptr, registry.findAction(L"bundles.test"));
}

} // namespace

/*
 * Checks that whoever subscribes to a grammar name learns of every change of its root rule. The
 * first tests use the registry alone, with Calls noting each name and rule it is told. The last
 * goes through controllers: setting a language binds the document to the rule and counts a use, a
 * changed repository rebinds or unbinds it, and clearing the language or destroying the document
 * gives the use back. A null rule stands for no grammar.
 */
#include "corvel/document/GrammarRegistry.h"
#include "corvel/document/ParserRule.h"
#include "support/ControllerFixture.h"
#include "support/TestGrammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvel::GrammarRegistry;
using corvel::ParserRule;

struct Calls {
    std::vector<std::pair<std::wstring, const ParserRule*>> seen;
    static void record(void* self, const std::wstring& name, const ParserRule* rule) {
        static_cast<Calls*>(self)->seen.emplace_back(name, rule);
    }
};

TEST(GrammarRegistryTest, SubscribersFollowEveryRepository) {
    GrammarRegistry registry;
    Calls calls;
    // False only says that there is no rule yet. The subscription is kept all the same, which is
    // why setRepository below reaches it.
    EXPECT_FALSE(registry.subscribe(L"source.test", &calls, &Calls::record)) << "no repository yet";
    EXPECT_TRUE(calls.seen.empty());

    documenttest::TestGrammar first(L"source.test");
    // The pointer is taken before release hands the grammar over; afterwards it serves only for
    // comparison.
    const ParserRule* firstRule = first.root();
    registry.setRepository(first.release());
    ASSERT_EQ(1u, calls.seen.size());
    EXPECT_EQ(firstRule, calls.seen[0].second);

    documenttest::TestGrammar second(L"source.test");
    const ParserRule* secondRule = second.root();
    registry.setRepository(second.release());
    // A replacement makes two calls, null and then the new rule, so the count goes from 1 to 3.
    // Without the null in between, a subscriber could hold a rule of the repository being dropped.
    ASSERT_EQ(3u, calls.seen.size());
    EXPECT_EQ(nullptr, calls.seen[1].second) << "told there is no rule before the old one goes";
    EXPECT_EQ(secondRule, calls.seen[2].second);

    registry.setRepository(nullptr);
    ASSERT_EQ(4u, calls.seen.size());
    EXPECT_EQ(nullptr, calls.seen[3].second);
}

TEST(GrammarRegistryTest, ASubscriberIsEnteredOnceAndNeverForAnEmptyName) {
    GrammarRegistry registry;
    Calls calls;
    documenttest::TestGrammar grammar(L"source.test");
    registry.setRepository(grammar.release());
    EXPECT_TRUE(registry.subscribe(L"source.test", &calls, &Calls::record));
    // The same object and function under the same name succeed again without a second entry.
    EXPECT_TRUE(registry.subscribe(L"source.test", &calls, &Calls::record));
    EXPECT_EQ(1u, registry.subscriptionCount(L"source.test"));
    EXPECT_FALSE(registry.subscribe(L"", &calls, &Calls::record));
    EXPECT_EQ(0u, registry.subscriptionCount(L""));
    EXPECT_FALSE(registry.subscribe(L"source.other", &calls, &Calls::record)) << "a name it does not hold";
    calls.seen.clear();
    registry.notifyAll(true);
    // The one call is for source.test; source.other has no rule and adds none.
    EXPECT_EQ(1u, calls.seen.size()) << "recompiles rebind once, not once per past call";
    registry.unsubscribeAll(&calls, &Calls::record);
    // Without a name the count covers all names, so this also shows that unsubscribeAll removed
    // the pair everywhere.
    EXPECT_EQ(0u, registry.subscriptionCount());
}

class DocumentLanguageTest : public documenttest::ControllerFixture {};

TEST_F(DocumentLanguageTest, DocumentsFollowTheRegistryAndCountTheirLanguage) {
    documenttest::FakeEditor editor;
    controller->setEditor(&editor);
    setText(L"one\ntwo\nthree");
    // Without a grammar no parse follows: the view is told to paint every line plain.
    auto repaintedWhole = [&] {
        const bool whole = editor.invalidatedFirst == 0 && editor.invalidatedLast == 2;
        // No line has the number -2, so the next call sees only what was invalidated since this
        // one. Calls that ignore the result serve to discard earlier repaints.
        editor.invalidatedFirst = editor.invalidatedLast = -2;
        return whole;
    };
    documenttest::TestGrammar grammar(L"source.test");
    const ParserRule* rule = grammar.root();
    grammars->setRepository(grammar.release());
    controller->setLanguage(L"source.test");
    EXPECT_EQ(rule, document()->getGrammar());
    EXPECT_EQ(L"source.test", controller->getLanguageName());

    corvel::DocumentController* other = controllers->createUntitledDocument();
    other->setLanguage(L"source.test");
    EXPECT_EQ(2, documents->getLanguageUse(L"source.test"));

    repaintedWhole();
    grammars->setRepository(nullptr);
    EXPECT_EQ(nullptr, document()->getGrammar()) << "no repository unbinds";
    EXPECT_TRUE(repaintedWhole());
    documenttest::TestGrammar again(L"source.test");
    const ParserRule* newRule = again.root();
    grammars->setRepository(again.release());
    EXPECT_EQ(newRule, document()->getGrammar()) << "a new repository rebinds";
    EXPECT_EQ(newRule, other->getDocument()->getGrammar());

    // Destroying the controller gives back its document's use of the language, so the count drops
    // from 2 to 1.
    controllers->destroyController(other);
    EXPECT_EQ(1, documents->getLanguageUse(L"source.test"));
    EXPECT_EQ(1u, grammars->subscriptionCount(L"source.test")) << "one document still uses it";
    repaintedWhole();
    controller->setLanguage(L"");
    EXPECT_EQ(0, documents->getLanguageUse(L"source.test"));
    EXPECT_EQ(0u, grammars->subscriptionCount(L"source.test"));
    EXPECT_EQ(nullptr, document()->getGrammar());
    EXPECT_TRUE(repaintedWhole()) << "the language set to none";
    // The editor is a local of this test while the controller belongs to the fixture, so the
    // pointer is cleared before the editor goes away.
    controller->setEditor(nullptr);
}

} // namespace

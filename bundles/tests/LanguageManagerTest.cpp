/*
 * Runs a LanguageManager inside the fixture's bundle manager and checks which grammar a file name
 * gets, when grammars are compiled, and where the rules end up. The bundle manager is made in
 * SetUp, but each test creates the LanguageManager itself, after any configuration it should read.
 * Grammars then enter through install, which leads to a compilation; tests pump the window's
 * messages until isCompiling turns false before they look at the rules. Changes between
 * beginUpdate and endUpdate share one compilation.
 */
#include "support/ManagerFixture.h"

#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageAction.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/document/GrammarRegistry.h"
#include "corvel/document/ParserRuleRepository.h"
#include "corvel/jasmine/JasmineValue.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/DictionaryValue.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace bundletest;

namespace {

class LanguageManagerTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        makeManager();
    }
    // Separate from SetUp, since onConfigReady reads the configuration and a test may have to
    // declare values first. The bundle manager owns the new object; m_languages just points to it.
    void makeLanguages() {
        m_languages = m_manager->adoptEntryManager(std::make_unique<LanguageManager>(*m_manager));
        m_languages->onConfigReady(*m_config);
    }
    // The properties are read before addEntry, so the entry arrives with its name and file types
    // in place. The pointer returned carries no reference and is good for as long as the manager
    // keeps the entry.
    Language* install(const std::wstring& text) {
        Language* language = static_cast<Language*>(m_manager->createEntry(LANGUAGE_TYPE_ID, newUuid()));
        std::unique_ptr<zem::Value> value(zem::parseJasmine(text));
        language->readProperties(static_cast<zem::DictionaryValue*>(value.get()));
        m_manager->addEntry(language);
        language->release(); // the manager holds it now
        return language;
    }
    ::testing::AssertionResult choosesFor(const std::wstring& file, const std::wstring& expected) {
        // A file that no grammar claims gets the language titled None, whose name is empty; an
        // expected name of "" therefore means no match.
        std::wstring actual = m_languages->getLanguageForFile(file)->getName();
        if (actual == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << std::string(file.begin(), file.end()) << ": " << std::string(actual.begin(), actual.end());
    }
    LanguageManager* m_languages = nullptr;
};

} // namespace

TEST_F(LanguageManagerTest, ChoosesTheLongestSuffixConfiguredFirst) {
    // Builds one configured pair, a dictionary with a grammar name and a list of extensions, which
    // gives txt to text.x.
    ConfigValue::List list;
    JasmineValue pair(JasmineValue::TYPE_DICTIONARY);
    pair.getOrAddEntry(L"grammar_name").setString(L"text.x");
    pair.getOrAddEntry(L"extensions") = JasmineValue(JasmineValue::TYPE_LIST);
    pair.getOrAddEntry(L"extensions").appendElement().setString(L"TXT"); // stored lower-cased
    list.emplace_back(ConfigValue::TYPE_JASMINE);
    list.back().setJasmine(pair);
    // Has to come before makeLanguages, where the configuration is handed over.
    m_config->declareValue(LanguageManager::EXTENSIONS_KEY, ConfigValue::TYPE_LIST)->setList(list);
    makeLanguages();
    m_manager->beginUpdate();
    install(L"{ title: 'HTML', name: 'text.html', file_types: ['html', 'txt'], patterns: [] }");
    install(L"{ title: 'ERB', name: 'text.erb', file_types: ['HTML.erb', 'md.txt'], patterns: [] }");
    install(L"{ title: 'X', name: 'text.x', file_types: [], patterns: [] }");
    install(L"{ title: 'C', name: 'source.c', file_types: ['c', 'html'], patterns: [] }");
    m_manager->endUpdate();
    EXPECT_TRUE(choosesFor(L"a.HTML.ERB", L"text.erb"));
    EXPECT_TRUE(choosesFor(L"a.html", L"text.html")); // the first grammar claiming it keeps it
    // text.html claims txt too, but the configured pair goes first among suffixes of equal length.
    EXPECT_TRUE(choosesFor(L"notes.txt", L"text.x"));
    // md.txt is longer than txt, so it wins even over the configured pair.
    EXPECT_TRUE(choosesFor(L"a.md.txt", L"text.erb"));
    EXPECT_TRUE(choosesFor(L"main.c", L"source.c"));
    // A whole file name equal to the extension counts as a match. In the next two checks the final
    // c has no dot before it within the file name, and a dot in the directory does not help.
    EXPECT_TRUE(choosesFor(L"c", L"source.c"));
    EXPECT_TRUE(choosesFor(L"abc", L""));
    EXPECT_TRUE(choosesFor(L"dir.c\\abc", L""));
    EXPECT_EQ(L"None", m_languages->getLanguage(L"")->getTitle());

    // Reaches the configuration in onConfigExit, as a second pair behind the one configured above,
    // and in lower case.
    m_languages->rememberExtension(L"source.c", L"INL");
    m_languages->onConfigExit(*m_config);
    ConfigValue* stored = m_config->getValue(LanguageManager::EXTENSIONS_KEY);
    ASSERT_EQ(2u, stored->getList().size());
    const JasmineValue* remembered = stored->getList()[1].getJasmine();
    ASSERT_NE(nullptr, remembered);
    EXPECT_EQ(std::wstring(L"source.c"), remembered->find(L"grammar_name").asString(L""));
    const JasmineValue* first = nullptr;
    const JasmineValue* last = nullptr;
    // Sets a half-open range over the elements, so the difference of the pointers is their number.
    remembered->find(L"extensions").listRange(first, last);
    ASSERT_EQ(1, last - first);
    EXPECT_EQ(std::wstring(L"inl"), first->asString(L""));
    EXPECT_TRUE(choosesFor(L"a.inl", L"source.c"));
}

TEST_F(LanguageManagerTest, CompilesOncePerBracketAndUninstallDropsActionsAndPairs) {
    makeLanguages();
    int compiled = 0;
    // The callback gets the address of the local counter, so no compilation may finish after this
    // test returns; the last line waits for that.
    m_languages->onCompiled.add([](void* p, LanguageManager*) { ++*static_cast<int*>(p); }, &compiled);
    m_manager->beginUpdate();
    Language* first =
        install(L"{ title: 'A', name: 'text.a', file_types: ['a'], patterns: [ { match: /a/, name: 'x' } ] }");
    Language* second = install(L"{ title: 'A2', name: 'text.a', file_types: ['a2'], patterns: [] }");
    // Inside the bracket nothing is compiled yet, though two grammars are installed.
    EXPECT_FALSE(m_languages->isCompiling());
    m_manager->endUpdate();
    EXPECT_TRUE(m_languages->isCompiling());
    ASSERT_TRUE(m_window.pumpUntil([&] { return !m_languages->isCompiling(); }));
    EXPECT_EQ(1, compiled);
    ASSERT_NE(nullptr, m_languages->getRepository());
    EXPECT_NE(nullptr, m_languages->getRepository()->findRule(L"text.a"));
    EXPECT_EQ(3u, m_languages->getLanguageList().size()); // None and both grammars
    // Both grammars are called text.a, and the one installed first keeps the name.
    EXPECT_EQ(first, m_languages->getLanguage(L"text.a"));

    // The second of the name holds no map entry; its own action goes all the same.
    m_manager->removeEntry(second);
    EXPECT_EQ(2u, m_languages->getLanguageList().size());
    // Removing the first drops every pair of the name.
    m_manager->removeEntry(first);
    std::vector<std::wstring> patterns;
    m_languages->getGrammarFilePatterns(L"text.a", patterns);
    EXPECT_TRUE(patterns.empty());
    EXPECT_EQ(L"None", m_languages->getLanguageForFile(L"x.a")->getTitle());
    ASSERT_TRUE(m_window.pumpUntil([&] { return !m_languages->isCompiling(); }));
}

TEST_F(LanguageManagerTest, ACancelledCompilationKeepsTheInstalledRules) {
    makeLanguages();
    install(L"{ title: 'A', name: 'text.a', patterns: [ { match: /a/, name: 'x' } ] }");
    ASSERT_TRUE(m_window.pumpUntil([&] { return !m_languages->isCompiling(); }));
    ParserRuleRepository* installed = m_languages->getRepository();
    ASSERT_NE(nullptr, installed);
    m_languages->startCompilation(false);
    m_languages->cancelCompilation();
    EXPECT_FALSE(m_languages->isCompiling());
    // The condition is never true, so messages are pumped for the whole time limit. A result of
    // the cancelled run that still arrived would replace the repository here.
    m_window.pumpUntil([] { return false; }, 200);
    EXPECT_EQ(installed, m_languages->getRepository());
}

TEST_F(LanguageManagerTest, InstallsThroughTheGrammarRegistry) {
    // A local, destroyed before the fixture's members, which is why the manager is reset by hand
    // at the end.
    GrammarRegistry registry;
    m_languages = m_manager->adoptEntryManager(std::make_unique<LanguageManager>(*m_manager, registry));
    m_languages->onConfigReady(*m_config);
    install(L"{ title: 'A', name: 'text.a', patterns: [ { match: /a/, name: 'x' } ] }");
    ASSERT_TRUE(m_window.pumpUntil([&] { return !m_languages->isCompiling(); }));
    ASSERT_NE(nullptr, registry.getRepository());
    EXPECT_NE(nullptr, registry.resolve(L"text.a", true));
    // With a registry given, the rules are handed to it and the manager keeps no repository of its
    // own.
    EXPECT_EQ(nullptr, m_languages->getRepository());
    m_manager.reset(); // the languages go before the registry
}

/*
 * Parses grammar texts into Language objects and checks three things: the pattern tree that a read
 * builds, the keys that a write gives back, and the rules that LanguageRepository links from them.
 * Grammar does the parsing and reading in its constructor, so a test that watches the log must
 * start its capture first. The compile tests put raw Language pointers into a map by scope name,
 * and the Grammar objects must stay alive while that map is in use. Linked rules may refer back to
 * themselves, so they are compared by pointer or described down to a fixed depth.
 */
#include "support/LogCapture.h"
#include "support/TestKinds.h"

#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageRepository.h"
#include "corvel/document/ParserRule.h"
#include "corvel/document/ParserRuleRepository.h"
#include "zem/base/Exception.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/DictionaryValue.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvel;
using namespace bundletest;

namespace {

// Ownership moves from the base pointer to the typed one without a copy. A text that is no
// dictionary is reported with the text itself.
std::unique_ptr<zem::DictionaryValue> parse(const std::wstring& text) {
    std::unique_ptr<zem::Value> value = zem::parseJasmine(text);
    EXPECT_TRUE(value && value->kind() == zem::Value::KIND_DICTIONARY) << text;
    return std::unique_ptr<zem::DictionaryValue>(static_cast<zem::DictionaryValue*>(value.release()));
}

// `kinds` is declared before `language` because the Language is given a pointer into it: members
// are built in order and destroyed in reverse, so the kinds outlive this reference.
struct Grammar {
    TestKinds kinds;
    Ref<Language> language;
    explicit Grammar(const std::wstring& text) : language(new Language(&kinds.grammar, newUuid())) {
        // The parsed dictionary is gone when the constructor ends; what the tests look at later
        // has to be held by the Language itself.
        std::unique_ptr<zem::DictionaryValue> dictionary = parse(text);
        language->readProperties(dictionary.get());
    }
};

// Gives the written keys in order, each followed by a space, so a pattern that writes just its
// list yields "patterns ". Values are not compared.
std::wstring written(const LanguagePattern& pattern) {
    zem::DictionaryValue out;
    pattern.write(out);
    std::wstring text;
    for (const zem::DictionaryEntry& entry : out.inOrder())
        text += entry.key + L" ";
    return text;
}

} // namespace

TEST(LanguagePatternTest, ReadsEachKindAndItsMessages) {
    // Must stand before the Grammar, whose constructor does the reading that logs.
    zemtest::LogCapture capture(BundleManager::logSource());
    Grammar g(L"{ name: 'source.t', file_types: ['C', 3, 'Hh'], patterns: ["
              L"  { begin: /a(b)/, end: /c/, captures: { 1: { name: 'x' } }, begin_captures: { 1: { name: 'y' } } },"
              L"  { begin: /a/, end: 'not a regex' },"
              L"  { include: '#' },"
              L"  { include: '#strings' },"
              L"  { match: /\\x41b/, name: 'hex' },"
              L"  { match: /z/, scope_name: 'old', captures: { q: { name: 'skipped' }, 2: { nope: 1 } } },"
              L"], repository: { zz: { match: /z/ }, strings: { patterns: [] } } }");
    const Language& l = *g.language;
    EXPECT_EQ(L"source.t", l.getName());
    EXPECT_EQ(LanguagePattern::KIND_ROOT, l.getKind());
    // The number 3 is skipped as no string, and the others are stored in lower case.
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"hh"}), l.getFileTypes());
    // Six items are given and four stay: the pair whose `end` is a string and the include with an
    // empty target are dropped.
    ASSERT_EQ(4u, l.getPatterns().size());
    const LanguagePattern& be = *l.getPatterns()[0];
    // begin_captures replaces `captures` for the begin side. The end side has no list of its own
    // and takes the general one, so group 1 is y at the begin and x at the end.
    EXPECT_EQ((CaptureNames{{1, L"y"}}), be.getBeginCaptures());
    EXPECT_EQ((CaptureNames{{1, L"x"}}), be.getEndCaptures());
    EXPECT_EQ((CaptureNames{{1, L"x"}}), be.getCaptures());
    const LanguagePattern& include = *l.getPatterns()[1];
    EXPECT_EQ(LanguagePattern::INCLUDE_REPOSITORY, include.getIncludeKind());
    EXPECT_EQ(L"strings", include.getIncludeTarget());
    // Counting starts at 1 and takes in the dropped items 2 and 3, so the second pattern kept has
    // index 4.
    EXPECT_EQ(4, include.getIndex()); // every item counts
    // The escape gets a second byte: 0x41 0x00 is the letter A in little-endian UTF-16. The `b`
    // after it stays a plain character.
    EXPECT_EQ(L"\\x41\\x00b", l.getPatterns()[2]->getMatch().pattern());
    // The older `scope_name` key still supplies the name, with a message in the log.
    EXPECT_EQ(L"old", l.getPatterns()[3]->getName());
    // Key q is no number and group 2 has no name, so neither entry is kept.
    EXPECT_TRUE(l.getPatterns()[3]->getCaptures().empty());
    // The root has index 0. `strings` is second in the repository as the text lists it, after zz,
    // hence #2.
    EXPECT_EQ(L"source.t#0 > <unnamed>#strings#2", l.findRepositoryPattern(L"strings")->getPath());
    std::vector<std::wstring> texts;
    for (auto& line : capture.lines())
        texts.push_back(line.text);
    // One message for each of items 3, 5 and 6, in that order. The string given as `end` and the
    // unusable captures add no line.
    std::vector<std::wstring> expected{L"The `include` property was empty.",
                                       L"Incorrect Unicode escape sequence used at /\\x41b/.",
                                       L"The `scope_name` property is deprecated. Use `name` instead."};
    EXPECT_EQ(expected, texts);

    // Written back: repository keys in code-unit order, no markers, file types and repository always.
    zem::DictionaryValue out;
    l.writeProperties(&out);
    EXPECT_TRUE(out.find(L"file_types") && out.find(L"repository"));
    EXPECT_EQ(nullptr, out.find(L"folding_start_marker"));
    std::wstring keys;
    for (const zem::DictionaryEntry& entry : *static_cast<zem::DictionaryValue*>(out.find(L"repository")))
        keys += entry.key + L" ";
    EXPECT_EQ(L"strings zz ", keys);
    // The text had no end_captures; the read filled them from `captures`, and they are written as
    // a key of their own.
    EXPECT_EQ(L"begin end captures begin_captures end_captures ", written(be)); // no name: none written
}

// Found by fuzzing: a group left without patterns (its one pattern unreadable) was written
// as an empty dictionary, which reads as no pattern: the next save lost the group.
TEST(LanguagePatternTest, AGroupWithoutPatternsIsWrittenAsAGroup) {
    Grammar g(L"{ name: 'source.t', patterns: [ { patterns: [ { unknown: 'x' } ] }, { match: /a/ } ], "
              L"repository: { empty: { patterns: [] } } }");
    const Language& l = *g.language;
    // The inner pattern has no key that makes it a pattern, so it is dropped, while the group
    // around it keeps its place as the first of two.
    ASSERT_EQ(2u, l.getPatterns().size());
    EXPECT_EQ(LanguagePattern::KIND_GROUP, l.getPatterns()[0]->getKind());
    EXPECT_EQ(L"patterns ", written(*l.getPatterns()[0]));
    EXPECT_EQ(L"patterns ", written(*l.findRepositoryPattern(L"empty")));
}

TEST(LanguagePatternTest, MalformedListsAndRootsThrowOutOfTheRead) {
    TestKinds kinds;
    // In turn: a list element that is no dictionary, an empty name, and a repository entry that is
    // no dictionary. Each gets a fresh Language, so nothing read before the throw carries over.
    const wchar_t* texts[] = {
        L"{ name: 'a', patterns: [ { match: /x/ }, 3 ] }",
        L"{ name: '', patterns: [] }",
        L"{ name: 'a', patterns: [], repository: { x: 3 } }",
    };
    for (const wchar_t* text : texts) {
        Ref<Language> l(new Language(&kinds.grammar, newUuid()));
        std::unique_ptr<zem::DictionaryValue> d = parse(text);
        EXPECT_THROW(l->readProperties(d.get()), zem::Exception) << text;
    }
    Ref<Language> noPatterns(new Language(&kinds.grammar, newUuid()));
    // A missing pattern list is no exception: the read returns with the kind invalid, and the file
    // types given in the text are not taken over.
    std::unique_ptr<zem::DictionaryValue> d = parse(L"{ name: 'a', file_types: ['x'] }");
    noPatterns->readProperties(d.get());
    EXPECT_EQ(LanguagePattern::KIND_INVALID, noPatterns->getKind());
    EXPECT_TRUE(noPatterns->getFileTypes().empty());
}

TEST(LanguageRepositoryTest, SharesRulesEndsCyclesAndNumbersRulesInOrder) {
    Grammar base(L"{ name: 'source.base', patterns: [ { include: '#word' } ],"
                 L"  repository: { word: { match: /\\w+/, name: 'word' } } }");
    Grammar a(L"{ name: 'source.a', patterns: [ { begin: /\\(/, end: /\\)/, name: 'paren', patterns: [ { include: "
              L"'$self' } ] }, { include: 'source.base' }, { include: 'source.none' } ] }");
    LanguageRepository::GrammarMap map{{L"source.a", a.language.get()}, {L"source.base", base.language.get()}};
    LanguageRepository compiler;
    std::unique_ptr<ParserRuleRepository> rules = compiler.compile(map);
    ASSERT_TRUE(rules);
    // The rules are numbered from 1 as they are linked: source.base gets 1, its word pattern 2 and
    // source.a 3.
    ParserRule* top = rules->findRule(L"source.base");
    ASSERT_NE(nullptr, top);
    // source.base is linked while source.a links, so its rule comes first.
    EXPECT_EQ(1, top->getId());
    EXPECT_EQ(L"source.base", rules->getRule(1)->getScopeName());
    EXPECT_EQ(L"word", rules->getRule(2)->getScopeName());
    ParserRule* ruleA = rules->findRule(L"source.a");
    ASSERT_NE(nullptr, ruleA);
    EXPECT_EQ(3, ruleA->getId());
    // Three patterns give two children: paren, and the word rule that the include of source.base
    // stands for. The include of source.none, which is not in the map, adds nothing and does not
    // stop the compilation.
    ASSERT_EQ(2u, ruleA->getChildren().size());
    ParserRule* paren = ruleA->getChildren()[0];
    EXPECT_EQ(L"paren", paren->getScopeName());
    EXPECT_EQ(rules->getRule(2), ruleA->getChildren()[1]); // one rule shared by both grammars
    // The paren rule's children are source.a's top-level rules, itself included.
    EXPECT_EQ(ruleA->getChildren(), paren->getChildren());
    EXPECT_TRUE(paren->isBeginRule());
}

// "name(child child ...)" down to the given depth.
std::wstring describe(const ParserRule* rule, int depth) {
    std::wstring text = rule->getScopeName();
    // The depth limit ends the walk on cyclic rules. A rule cut off here looks the same as one
    // without children, so the depth must reach past whatever a test wants to see.
    if (depth == 0 || rule->getChildren().empty())
        return text;
    text += L"(";
    for (size_t i = 0; i < rule->getChildren().size(); ++i)
        text += (i ? L" " : L"") + describe(rule->getChildren()[i], depth - 1);
    return text + L")";
}

struct InjectCase {
    const char* what;
    std::wstring patterns; // the top-level patterns of source.host
    std::wstring expected; // its rule described three levels deep
};

::testing::AssertionResult compilesAs(const InjectCase& c) {
    Grammar host(L"{ name: 'source.host', patterns: [ " + c.patterns +
                 L" ], repository: { block: { begin: /\\{/, end: /\\}/, name: 'block', patterns: [ { match: /x/, "
                 L"name: 'x' }, { begin: /\\(/, end: /\\)/, name: 'inner' } ] } } }");
    LanguageRepository::GrammarMap map{{L"source.host", host.language.get()}};
    LanguageRepository compiler;
    std::unique_ptr<ParserRuleRepository> rules = compiler.compile(map);
    if (!rules || !rules->findRule(L"source.host"))
        return ::testing::AssertionFailure() << c.what << ": no rule for the grammar";
    // Depth 3 is just enough for the innermost name: source.host at 3, block at 2, inner at 1 and
    // the injected `at` at 0.
    const std::wstring actual = describe(rules->findRule(L"source.host"), 3);
    if (actual == c.expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.what << ": got " << std::string(actual.begin(), actual.end())
                                         << ", expected " << std::string(c.expected.begin(), c.expected.end());
}

// Caught: the inject group's node was made before it was linked, so it stayed empty and
// injected patterns never matched inside the rules reached under it. The group comes first.
TEST(LanguageRepositoryTest, BeginEndRulesUnderAnInjectGroupGetItsPatterns) {
    const std::wstring injected = L"{ include: '#block', inject: [ { patterns: [ { match: /@/, name: 'at' } ] } ] }";
    // Injected patterns come before a rule's own, so block reads "at x inner(at)". In the last row
    // the same repository entry is included with and without injection and must give two rules;
    // sharing one would leak `at` into the plain include.
    const InjectCase cases[] = {
        {"without injection", L"{ include: '#block' }", L"source.host(block(x inner))"},
        {"with injection", injected, L"source.host(block(at x inner(at)))"},
        {"both, separate rules", injected + L", { include: '#block' }",
         L"source.host(block(at x inner(at)) block(x inner))"},
    };
    for (const InjectCase& c : cases)
        EXPECT_TRUE(compilesAs(c));
}

TEST(LanguageRepositoryTest, CutsAnIncludeCycleWithoutRulesAndCancels) {
    Grammar g(L"{ name: 'source.c', patterns: [ { include: '#a' }, { match: /x/, name: 'x' } ],"
              L"  repository: { a: { patterns: [ { include: '#b' } ] }, b: { patterns: [ { include: '#a' } ] } } }");
    LanguageRepository::GrammarMap map{{L"source.c", g.language.get()}};
    {
        zemtest::LogCapture capture(BundleManager::logSource());
        LanguageRepository compiler;
        std::unique_ptr<ParserRuleRepository> rules = compiler.compile(map);
        ASSERT_TRUE(rules);
        // #a and #b include just each other and yield no rule, so the match for x is the one child
        // left.
        EXPECT_EQ(1u, rules->findRule(L"source.c")->getChildren().size());
        ASSERT_FALSE(capture.lines().empty());
        EXPECT_EQ(0u, capture.lines()[0].text.find(L"Include cycle at `"));
    }
    int asked = 0;
    LanguageRepository compiler;
    // The callback says no at the first question and yes at the second, so the compilation is
    // stopped after it has begun. It must then return null, not a partly linked repository.
    EXPECT_EQ(nullptr, compiler.compile(map, [&] { return ++asked > 1; }));
}

/*
 * Loads the bundles that ship with the program and checks them as a whole: entries without errors,
 * a quiet log, and the expected number of grammars, themes and scope preferences. Sample texts are
 * parsed through the language repository, and the scopes found are compared with expected runs or
 * resolved to colours through a theme. Further tests collect the bracket pairs reported to a host,
 * look for scopes that a theme leaves unstyled and ask entries for their editor. The tests call
 * loadShipped themselves, since the manager, languages and themes they read are filled by it.
 */
#include "support/LogCapture.h"
#include "support/ShippedFixture.h"

#include "corvel/bundles/BundleEntryEditorMakers.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/ThemeBundleItem.h"
#include "corvel/document/DocumentStyler.h"
#include "corvel/document/DocumentTheme.h"
#include "corvel/document/FacePreset.h"
#include "corvel/document/ScopePath.h"
#include "corvel/document/ScopeSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

using namespace corvel;
using namespace bundletest;

namespace {

// A text with the runs its grammar has to produce. A run is written as start column, colon and
// scope name: in the C sample's second line, main starts at column 16, which gives
// 16:entity.name.function.c. The outer index of expected is the line number, from 0.
struct Sample {
    const wchar_t* grammar;
    const wchar_t* text;
    // Per line, runs that must be among the line's runs.
    std::vector<std::vector<std::string>> expected;
};

// Adds a check that parses one sample into a fresh document and gathers all missing runs into a
// single message. Nothing returns between locking and unlocking the document, so failures are
// collected first and reported after the unlock.
class ShippedBundlesTest : public ShippedFixture {
protected:
    ::testing::AssertionResult parsesWith(const ParserRuleRepository& rules, const Sample& sample) {
        const ParserRule* root = rules.findRule(sample.grammar);
        if (!root)
            return ::testing::AssertionFailure() << "no rule for the grammar";
        Document document(nullptr);
        document.lockEdit();
        bool parsed = parseWhole(*root, sample.grammar, sample.text, document);
        std::ostringstream failures;
        for (size_t line = 0; line < sample.expected.size(); ++line) {
            // The spaces around the line and around the wanted run make the search match whole
            // runs. Without them, 2:comment.block.c would also be found inside 12:comment.block.c.
            std::string runs = " " + describeRuns(document, static_cast<int32_t>(line)) + " ";
            for (const std::string& run : sample.expected[line]) {
                if (runs.find(" " + run + " ") == std::string::npos)
                    failures << "line " << line << " lacks " << run << " in" << runs << "\n";
            }
        }
        document.unlockEdit();
        if (!parsed)
            failures << "a line did not parse\n";
        if (!failures.str().empty())
            return ::testing::AssertionFailure() << failures.str();
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(ShippedBundlesTest, LoadCleanlyAndHighlightTheirSamples) {
    // The capture has to exist before loading, as the lines of interest are logged while the
    // bundles are read.
    zemtest::LogCapture capture(BundleManager::logSource());
    // The tests that need the themes pass true here.
    loadShipped(false);
    LanguageManager* languages = m_languages;

    std::vector<BundleEntry*> grammars;
    m_manager->getEntriesOfType(LANGUAGE_TYPE_ID, grammars);
    // The sample table below has one entry for each of these eight grammars, so a new grammar
    // needs both a new count and a sample.
    EXPECT_EQ(8u, grammars.size());
    size_t fileTypes = 0;
    for (BundleEntry* entry : grammars) {
        std::wstring errors;
        for (size_t i = 0; i < entry->getErrors().size(); ++i)
            errors += entry->getErrors().at(i)->getMessage() + L"\n";
        EXPECT_TRUE(entry->getErrors().empty()) << entry->getLocation()->toString() << "\n" << errors;
        Language* language = static_cast<Language*>(entry);
        EXPECT_EQ(std::wstring::npos, language->getName().find(L'-'));
        fileTypes += language->getFileTypes().size();
        std::vector<std::wstring> claimed;
        // Compares the patterns the manager assigned to this grammar with the file types the
        // grammar lists itself. The two counts differ when a suffix went to another grammar.
        languages->getGrammarFilePatterns(language->getName(), claimed);
        EXPECT_EQ(language->getFileTypes().size(), claimed.size()) << "a suffix claimed twice: " << language->getName();
    }
    EXPECT_LT(20u, fileTypes);
    for (auto& line : capture.lines()) {
        // Lines below level 2 may appear in the log without failing the test.
        if (line.level >= 2)
            ADD_FAILURE() << "logged: " << std::string(line.text.begin(), line.text.end());
    }
    // The path has folders and an upper-case suffix, so the lookup must look past the folders and
    // ignore case.
    EXPECT_EQ(L"source.cpp", languages->getLanguageForFile(L"C:\\src\\Main.CPP")->getName());
    EXPECT_EQ(L"text.plain", languages->getLanguageForFile(L"notes.txt")->getName());

    const ParserRuleRepository& rules = *languages->getRepository();
    // The expected runs are a selection, so other runs on a line do not fail the check. The
    // Markdown sample also tests embedding: inside the fence marked c the line must carry C
    // scopes, with the comment at column 7, and after the closing fence the quote must be read as
    // Markdown again.
    const Sample samples[] = {
        {L"source.c",
         L"#include <stdio.h>\n/* block */ int main(void) {\n  return printf(\"a\\n\", 0x1F); // done\n}",
         {{"0:punctuation.definition.directive.c", "1:keyword.control.directive.include.c",
           "9:string.quoted.other.lt_gt.include.c"},
          {"0:comment.block.c", "12:storage.type.built_in.c", "16:entity.name.function.c", "21:storage.type.built_in.c",
           "27:punctuation.section.block.begin.c", "28:meta.block.c"},
          {"2:keyword.control.flow.c", "9:support.function.c", "16:string.quoted.double.c",
           "18:constant.character.escape.c", "23:constant.numeric.integer.hexadecimal.c",
           "30:comment.line.double_slash.c"},
          {"0:punctuation.section.block.end.c"}}},
        {L"source.cpp",
         L"class A { bool f() const { return nullptr == this; } };",
         {{"0:storage.type.class.cpp", "6:entity.name.type.class.cpp", "8:punctuation.section.block.begin.cpp",
           "10:storage.type.built_in.cpp", "15:entity.name.function.cpp", "19:storage.modifier.cpp",
           "27:keyword.control.flow.cpp", "34:constant.language.cpp", "45:variable.language.this.cpp"}}},
        {L"source.python",
         L"@cache.wrap\ndef f(x=0x10):\n    return \"a\\tb\" if x else None  # note",
         {{"1:entity.name.function.decorator.python"},
          {"0:storage.type.function.python", "4:entity.name.function.python",
           "5:punctuation.definition.parameters.begin.python", "6:variable.parameter.function.python",
           "8:constant.numeric.hex.python"},
          {"4:keyword.control.flow.python", "11:string.quoted.double.python", "13:constant.character.escape.python",
           "28:constant.language.python", "34:comment.line.number_sign.python"}}},
        {L"source.json",
         L"{ \"k\\u0041\": [1.5e3, true, \"v\"] }",
         {{"0:punctuation.definition.dictionary.json", "2:support.type.property_name.json",
           "4:constant.character.escape.json", "13:punctuation.definition.array.json", "14:constant.numeric.json",
           "21:constant.language.json", "27:string.quoted.double.json"}}},
        {L"source.jasmine",
         L"{\n  // settings\n  size: 12, name: 'x\\n', re: /a+/i, list: [ null ]\n}",
         {{"0:punctuation.definition.dictionary.jasmine"},
          {"2:comment.line.double_slash.jasmine"},
          {"2:support.type.property_name.jasmine", "8:constant.numeric.jasmine", "18:string.quoted.single.jasmine",
           "20:constant.character.escape.jasmine", "29:string.regexp.jasmine", "44:constant.language.jasmine"}}},
        {L"text.markdown",
         L"# Title\nSome **bold** and `code`.\n```c\nint x; /* c */\n```\n> quote",
         {{"0:punctuation.definition.heading.markdown"},
          {"5:markup.bold.markdown", "18:markup.raw.inline.markdown"},
          {"0:punctuation.definition.raw.begin.markdown", "3:constant.other.language.markdown"},
          {"0:storage.type.built_in.c", "7:comment.block.c"},
          {"0:punctuation.definition.raw.end.markdown"},
          {"0:punctuation.definition.quote.markdown", "2:markup.quote.markdown"}}},
        {L"source.shell",
         L"if [ \"$HOME\" ]; then echo $(pwd) 42 # note\nfi",
         {{"0:keyword.control.conditional.shell", "5:punctuation.definition.string.shell",
           "7:variable.other.normal.shell", "16:keyword.control.conditional.shell", "21:support.function.builtin.shell",
           "26:punctuation.section.interpolation.shell", "28:support.function.builtin.shell",
           "33:constant.numeric.integer.shell", "37:comment.line.number_sign.shell"},
          {"0:keyword.control.conditional.shell"}}},
        {L"text.plain", L"just text", {{"0:text.plain"}}},
    };
    for (const Sample& sample : samples)
        EXPECT_TRUE(parsesWith(rules, sample)) << std::string(sample.grammar, sample.grammar + wcslen(sample.grammar));
}

TEST_F(ShippedBundlesTest, TheirThemesLoadAndColourAGrammarsScopes) {
    zemtest::LogCapture capture(BundleManager::logSource());
    loadShipped(true);
    std::vector<BundleEntry*> themes;
    m_manager->getEntriesOfType(THEME_TYPE_ID, themes);
    ASSERT_EQ(2u, themes.size());
    for (BundleEntry* entry : themes) {
        EXPECT_TRUE(entry->getErrors().empty()) << entry->getLocation()->toString();
        // getTheme can answer with a default theme, so the returned pointer is compared with the
        // entry itself.
        EXPECT_EQ(m_themeManager->getTheme(entry->getUuid(), true), entry) << "not installed";
    }
    for (auto& line : capture.lines()) {
        if (line.level >= 2)
            ADD_FAILURE() << "logged: " << std::string(line.text.begin(), line.text.end());
    }

    // Every face preset names this theme: it must be a shipped one, not the fallback.
    zem::Uuid presetTheme;
    presetTheme.fromString(FacePreset::DEFAULT_THEME);
    ThemeBundleItem* light = m_themeManager->getTheme(presetTheme, true);
    ASSERT_NE(m_themeManager->getDefaultTheme(), light);
    std::shared_ptr<DocumentTheme> theme = light->getTheme();
    EXPECT_LT(20u, theme->getRules().size());
    // A default-constructed theme stands for the built-in colours. A shipped theme whose
    // background equals it would look as if its settings had not been read.
    const DocumentTheme fallback;
    EXPECT_NE(fallback.getColor(DocumentTheme::BACKGROUND).packed(),
              theme->getColor(DocumentTheme::BACKGROUND).packed());

    const ParserRule* root = m_languages->getRepository()->findRule(L"source.cpp");
    ASSERT_NE(nullptr, root);
    Document document(nullptr);
    document.lockEdit();
    ASSERT_TRUE(parseWhole(*root, L"source.cpp", L"class A { bool f() { return nullptr == \"s\"; } }; // c", document));
    DocumentStyler* styler = document.getStyler();
    ASSERT_NE(nullptr, styler);
    styler->setTheme(theme);
    // column -> what the scope is, for failure messages
    const std::pair<int32_t, const char*> columns[] = {
        {0, "storage.type"},       {10, "storage.type"}, {21, "keyword.control"},
        {28, "constant.language"}, {39, "string"},       {49, "comment"},
    };
    std::vector<uint32_t> seen;
    for (const auto& column : columns) {
        const DocumentScope* scope = scopeAt(document, 0, column.first);
        ASSERT_NE(nullptr, scope) << column.second << " at " << column.first;
        std::wstring name = scope->getName();
        // A find result of 0 means the name starts with the expected text, so
        // storage.type.class.cpp passes for storage.type.
        EXPECT_EQ(0u, name.find(std::wstring(column.second, column.second + strlen(column.second))))
            << std::string(name.begin(), name.end());
        const TextStyle* style = styler->getStyle(styler->resolveStyle(scope));
        // A scope that no colour rule matches would come out in the theme's plain foreground, so
        // an equal colour counts as unstyled.
        EXPECT_NE(theme->getColor(DocumentTheme::FOREGROUND).packed(), style->foreground) << column.second;
        seen.push_back(style->foreground);
    }
    // Types, keywords, constants, strings and comments each have their own colour.
    std::sort(seen.begin(), seen.end());
    // Six columns give five colours because class and bool are both storage types and share one.
    // The sort is needed first, since unique drops only neighbouring duplicates.
    EXPECT_EQ(5, std::unique(seen.begin(), seen.end()) - seen.begin());
    // The mask looks at the low three bits of the flags and wants exactly the bit of value 2.
    // Higher bits may hold anything.
    EXPECT_EQ(2u, styler->getStyle(styler->resolveStyle(scopeAt(document, 0, 49)))->flags & 0x7u)
        << "comments are italic";
    document.unlockEdit();
}

namespace {

// The pairs the scope preferences hand over, as "<scope> <opening><closing>[ block]": one
// line for each pair's opening action.
class PairsHost : public BundleUiHost {
public:
    void addAction(const BundleAction& action) override {
        // The host is handed to the whole load, so the kind is checked before an action is
        // recorded. Leaving out the closing actions keeps the list at one line per pair, which the
        // total in the test relies on.
        if (action.kind == SCOPE_PREFERENCES_TYPE_ID && !action.closes)
            pairs.push_back(action.context + L" " + action.opening + action.closing + (action.block ? L" block" : L""));
    }
    std::vector<std::wstring> pairs;
};

TEST_F(ShippedBundlesTest, TheirPairsCloseBracketsAndQuotesOfTheirLanguages) {
    zemtest::LogCapture capture(BundleManager::logSource());
    PairsHost host;
    loadShipped(false, &host);
    for (auto& line : capture.lines()) {
        if (line.level >= 2)
            ADD_FAILURE() << "logged: " << std::string(line.text.begin(), line.text.end());
    }
    std::vector<BundleEntry*> entries;
    m_manager->getEntriesOfType(SCOPE_PREFERENCES_TYPE_ID, entries);
    EXPECT_EQ(6u, entries.size());
    for (BundleEntry* entry : entries)
        EXPECT_TRUE(entry->getErrors().empty()) << entry->getLocation()->toString();
    // Brackets and quotes pair outside strings and comments (JSON keys too) only.
    const wchar_t* expected[] = {
        L"source.c - (string | comment) ()",
        L"source.c - (string | comment) {} block",
        L"source.c - (string | comment) \"\"",
        L"source.c - (string | comment) ''",
        L"source.cpp - (string | comment) ()",
        L"source.cpp - (string | comment) []",
        L"source.cpp - (string | comment) {} block",
        L"source.python - (string | comment) {}",
        L"source.python - (string | comment) ''",
        L"source.json - (string | comment | support.type.property_name) {} block",
        L"source.json - (string | comment | support.type.property_name) \"\"",
        L"source.jasmine - (string | comment) {} block",
        L"source.shell - (string | comment) {} block",
    };
    // The table names 13 pairs and their order does not matter. The total of 28 below covers the
    // rest: a pair added to or dropped from a bundle changes it even when the table does not
    // mention that pair.
    for (const wchar_t* pair : expected)
        EXPECT_NE(host.pairs.end(), std::find(host.pairs.begin(), host.pairs.end(), pair))
            << std::string(pair, pair + wcslen(pair));
    EXPECT_EQ(28u, host.pairs.size());
}

} // namespace

namespace {

// Every scope name the grammar gives a run of the text, with the scopes around it, less the
// grammar's own name and the "meta." scopes, which only group other scopes.
std::set<std::wstring> emittedScopes(const ParserRule& root, const wchar_t* grammar, const std::wstring& text) {
    std::set<std::wstring> names;
    Document document(nullptr);
    document.lockEdit();
    // The parse result is not looked at here. A text that fails to parse shows up as too few
    // scopes, which the caller guards against with its atLeast count.
    parseWhole(root, grammar, text, document);
    for (int32_t line = 0; line < document.getLineCount(); ++line) {
        size_t count = 0;
        const ScopeRun* runs = runsOf(document, line, count);
        for (size_t i = 0; i < count; ++i) {
            // A run refers to its innermost scope, so the walk through the parents is what brings
            // in scopes that merely surround others. It ends at the outermost scope, whose parent
            // is null.
            for (const DocumentScope* scope = document.getScopeStore().getScope(runs[i].scope); scope;
                 scope = scope->getParent()) {
                const std::wstring& name = scope->getName();
                // Only names that begin with these prefixes are left out. For source.c the find
                // gives 0 and the name is dropped; for string.quoted.double.c it gives npos and
                // the name is kept.
                if (!name.empty() && name.compare(0, 5, L"meta.") != 0 && name.find(L"source.") != 0 &&
                    name.find(L"text.") != 0)
                    names.insert(name);
            }
        }
    }
    document.unlockEdit();
    return names;
}

// The scopes no rule of the theme gives a colour or a font style to.
std::vector<std::wstring> unstyled(const DocumentTheme& theme, const std::set<std::wstring>& scopes) {
    std::vector<std::wstring> missing;
    for (const std::wstring& scope : scopes) {
        ScopePath path;
        // The path holds this one scope and nothing around it, so a rule that asks for an
        // enclosing scope does not count as styling it. This makes the check stricter than
        // colouring a real text.
        path.push(scope.c_str(), static_cast<uint32_t>(scope.size()), true);
        ScopeSelectorMatcher matcher(path);
        bool styled = false;
        for (const auto& rule : theme.getRules()) {
            ScopeMatch match;
            // A rule without a selector is passed over before the matcher could dereference it. A
            // rule that sets nothing but a background does not count either, because it leaves the
            // text itself looking plain.
            if (rule->selector && (rule->hasForeground || rule->fontStyle != ThemeRule::RESET) &&
                matcher.match(*rule->selector, match, false))
                styled = true;
        }
        if (!styled)
            missing.push_back(scope);
    }
    return missing;
}

} // namespace

// Caught: the themes coloured the scopes of the first three full-size grammars only; shell
// variables, Markdown links and code, JSON keys and the like came out in the text colour.
TEST_F(ShippedBundlesTest, EveryThemeStylesEveryScopeTheirGrammarsEmit) {
    loadShipped(true);
    // The Jasmine text is a shipped theme file with one line added, so that a comment, a number
    // and a regular expression are sure to occur in it. Plain text is not in the table, because
    // its scope name starts with text. and emittedScopes drops it.
    const struct {
        const wchar_t* grammar;
        std::wstring text;
        size_t atLeast; // scopes expected from the text: a guard against an empty parse
    } grammars[] = {
        {L"source.c", exampleText(L"example.c"), 60},
        {L"source.cpp", exampleText(L"example.cpp"), 60},
        {L"source.python", exampleText(L"example.py"), 60},
        {L"source.shell", exampleText(L"example.sh"), 40},
        {L"text.markdown", exampleText(L"example.md"), 40},
        {L"source.json", exampleText(L"example.json"), 12},
        {L"source.jasmine",
         fileText(shippedFolder() +
                  L"\\themes.1a84a294-78e7-470a-a9ac-076311b13253.cvBundle\\themes\\daylight.71d40d9d-ae48-11d9-920a-"
                  L"000d93589af6.cvTheme") +
             L"\n/* c */ { n: 1, r: /x/ }",
         8},
    };
    std::vector<BundleEntry*> themes;
    m_manager->getEntriesOfType(THEME_TYPE_ID, themes);
    ASSERT_EQ(2u, themes.size());
    for (const auto& grammar : grammars) {
        const ParserRule* root = m_languages->getRepository()->findRule(grammar.grammar);
        ASSERT_NE(nullptr, root) << narrow(grammar.grammar);
        // Stops at an example file that yielded no text, which would otherwise leave no scopes to
        // check and let both themes pass.
        ASSERT_FALSE(grammar.text.empty()) << narrow(grammar.grammar);
        const std::set<std::wstring> scopes = emittedScopes(*root, grammar.grammar, grammar.text);
        // The minimum is a floor, not an exact count, so examples and grammars can grow without
        // touching the table.
        EXPECT_LE(grammar.atLeast, scopes.size()) << narrow(grammar.grammar);
        for (BundleEntry* entry : themes) {
            auto* item = static_cast<ThemeBundleItem*>(entry);
            std::vector<std::wstring> missing = unstyled(*item->getTheme(), scopes);
            std::string list;
            // All missing scopes go into one message, so a single run of the test shows everything
            // a theme still has to cover for this grammar.
            for (const std::wstring& scope : missing)
                list += "\n  " + narrow(scope);
            EXPECT_TRUE(missing.empty()) << narrow(item->getTitle()) << " leaves " << missing.size() << " scopes of "
                                         << narrow(grammar.grammar) << " unstyled:" << list;
        }
    }
}

// Themes and scope preferences were made with a descriptor of their own that named no
// manager: the bundle editor found no editor for them and could open neither.
TEST_F(ShippedBundlesTest, EveryShippedEntryFindsTheEditorOfItsKind) {
    PairsHost host;
    loadShipped(true, &host);
    BundleEntryEditorMakers makers;
    // This maker is a mere marker: the test does not open an editor but compares the pointer an
    // entry returns with this one.
    makers.source = [](afView*, BundleEntry*) -> afView* { return nullptr; };
    // The makers are set after the bundles were loaded, so an entry has to find its maker when
    // asked and cannot have relied on one from load time.
    setBundleEntryEditorMakers(makers);
    for (uint32_t type : {LANGUAGE_TYPE_ID, THEME_TYPE_ID, SCOPE_PREFERENCES_TYPE_ID}) {
        std::vector<BundleEntry*> entries;
        m_manager->getEntriesOfType(type, entries);
        EXPECT_FALSE(entries.empty()) << std::hex << type;
        for (BundleEntry* entry : entries)
            EXPECT_EQ(makers.source, entry->getEditorFactory()) << entry->getLocation()->toString();
    }
    // The makers are not part of the fixture, so empty ones are put back here to keep the marker
    // from reaching later tests.
    setBundleEntryEditorMakers(BundleEntryEditorMakers());
    m_manager.reset(); // while the host its preferences report to lives
}

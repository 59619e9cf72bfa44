// The shipped bundles' pairs typed key by key into an editor of each shipped language, with
// the shipped grammars highlighting between the keys as the editor's parse job does: the
// saved text must be exactly what was typed where brackets and quotes sit in strings and
// comments, and what the pairs complete elsewhere.
#include "support/CommandFixture.h"
#include "support/ShippedFolder.h"
#include "support/TempFolder.h"

#include "corvel/bundles/BundleEntryTypeInfo.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/bundles/ScopePreferencesManager.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/config/Config.h"
#include "corvel/document/ParserJob.h"
#include "corvel/document/ScopePath.h"
#include "corvel/editor/PairedCharacterAction.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Makes the scope preferences' pairs into the editors' character actions, as the program's
// host does.
class PairActionsHost : public corvel::BundleUiHost {
public:
    explicit PairActionsHost(corvel::afActionRegistry& registry) : m_registry(registry) {}
    void addAction(const corvel::BundleAction& action) override {
        if (action.kind != corvel::SCOPE_PREFERENCES_TYPE_ID)
            return;
        corvel::PairedCharacterAction::create(
            action.closes ? corvel::PairedCharacterAction::Side::CLOSING : corvel::PairedCharacterAction::Side::OPENING,
            action.opening, action.closing, action.block, action.context, &m_registry);
    }

private:
    corvel::afActionRegistry& m_registry;
};

class ShippedPairsTest : public edtest::CommandFixture {
protected:
    void SetUp() override {
        edtest::CommandFixture::SetUp();
        m_dir = zemtest::makeTempFolder(L"shipped-pairs");
        ASSERT_FALSE(m_dir.empty());
        CreateDirectoryW((m_dir + L"root").c_str(), nullptr);
        CreateDirectoryW((m_dir + L"user").c_str(), nullptr);
        ASSERT_TRUE(bundletest::copyTree(bundletest::shippedFolder(), m_dir + L"root\\bundles"));
        m_root.reset(new zem::FileDeviceWin32((m_dir + L"root\\").c_str()));
        m_user.reset(new zem::FileDeviceWin32((m_dir + L"user\\").c_str()));
        ASSERT_TRUE(zem::fileAttachDevice(m_root.get(), L"root", 200));
        ASSERT_TRUE(zem::fileAttachDevice(m_user.get(), L"user", 200));
        m_host.reset(new PairActionsHost(*registry));
        m_bundles.reset(new corvel::BundleManager());
        m_bundles->onConfigReady(m_config);
        ASSERT_TRUE(m_bundles->registerEntryManager(
            m_bundles->adoptEntryManager(std::make_unique<corvel::ScopePreferencesManager>(*m_bundles, *m_host))));
        auto* languages =
            m_bundles->adoptEntryManager(std::make_unique<corvel::LanguageManager>(*m_bundles, *grammars));
        languages->onConfigReady(m_config);
        bool loaded = false;
        m_bundles->onLoadEnd.add([](void* self, corvel::BundleManager*, bool) { *static_cast<bool*>(self) = true; },
                                 &loaded);
        m_bundles->load();
        ASSERT_TRUE(uitest::pumpUntil([&] { return loaded && !languages->isCompiling(); }, 30000))
            << "the bundles did not load";
        if (corvel::BgScheduler* scheduler = documents->getParserScheduler())
            scheduler->setWorkerCount(corvel::BgScheduler::defaultWorkerCount(0));
    }
    void TearDown() override {
        edtest::CommandFixture::TearDown();
        m_bundles.reset();
        zem::fileDetachDevice(L"root");
        zem::fileDetachDevice(L"user");
        m_root.reset();
        m_user.reset();
        zemtest::removeTree(m_dir);
    }

    // The parse job has highlighted the last edit and reported it, as between a user's keys.
    bool parsed() {
        const corvel::ParserJob* job = controller->getDocument()->getParseJob();
        return uitest::pumpUntil(
            [job] { return !job || (job->state() == corvel::BgJob::STATE_IDLE && job->messageCount() == 0); });
    }

    // Types the keys one by one at the start of a document of the language that holds `below`
    // (nothing, or lines below the typed one), letting the grammar parse between them; the
    // text must end as expected.
    ::testing::AssertionResult typesAs(const wchar_t* language, const std::wstring& keys, const std::wstring& expected,
                                       const std::wstring& below = L"") {
        setText(below);
        controller->setLanguage(language);
        for (wchar_t key : keys) {
            if (!parsed())
                return ::testing::AssertionFailure() << narrow(language) << ": the parse did not end";
            typeChar(key);
        }
        const std::wstring actual = text();
        if (actual == expected + below)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << narrow(language) << ": typing " << narrow(keys) << " gave "
                                             << narrow(actual) << ", not " << narrow(expected + below);
    }

    // Whether the scope path at the caret, as the editor's actions see it, matches the selector.
    bool caretIn(const wchar_t* selector) {
        if (!parsed())
            return false;
        corvel::ScopePath path;
        editor->addScopeEntries(path);
        return path.matchSelector(selector) != nullptr;
    }

    corvel::Config m_config;
    std::wstring m_dir;
    std::unique_ptr<zem::FileDeviceWin32> m_root;
    std::unique_ptr<zem::FileDeviceWin32> m_user;
    std::unique_ptr<PairActionsHost> m_host;
    std::unique_ptr<corvel::BundleManager> m_bundles;
};

struct Typed {
    const wchar_t* keys;
    const wchar_t* saved;
};

// Caught: every shipped pair had its whole language as its scope, so "(" typed inside the
// quotes of c = '(' opened a pair and the closing quote no longer stepped over: the file
// was saved as c = '(';')'.
TEST_F(ShippedPairsTest, BracketsAndQuotesPairOutsideStringsAndCommentsOnly) {
    // Outside strings and comments, and in every language with these pairs.
    const Typed everywhere[] = {
        {L"c = '(';", L"c = '(';"},
        {L"s = \"a(b\";", L"s = \"a(b\";"},
        {L"x = \")\"", L"x = \")\""},
        {L"f(\"(\")", L"f(\"(\")"},
        {L"f(\"[{\")", L"f(\"[{\")"},
        {L"a[f(1)]", L"a[f(1)]"},
        {L"f(", L"f()"},
        {L"\"it's\"", L"\"it's\""},
        {L"'say \"hi\"'", L"'say \"hi\"'"},
    };
    const wchar_t* languages[] = {L"source.c", L"source.cpp", L"source.python", L"source.shell", L"source.jasmine"};
    for (const wchar_t* language : languages) {
        for (const Typed& typed : everywhere)
            EXPECT_TRUE(typesAs(language, typed.keys, typed.saved));
    }
    // Each language's own comments and strings.
    const struct {
        const wchar_t* language;
        Typed typed;
    } own[] = {
        {L"source.c", {L"// (don't", L"// (don't"}},
        {L"source.c", {L"/* [x] 'y' */", L"/* [x] 'y' */"}},
        {L"source.c", {L"#include \"a(b\"", L"#include \"a(b\""}},
        {L"source.cpp", {L"// it's (", L"// it's ("}},
        {L"source.cpp", {L"auto s = R\"(", L"auto s = R\"(\""}},
        {L"source.python", {L"# it's (", L"# it's ("}},
        {L"source.python", {L"f\"{x(\"", L"f\"{x(\""}},
        {L"source.python", {L"print('a[')", L"print('a[')"}},
        {L"source.shell", {L"# it's (", L"# it's ("}},
        {L"source.shell", {L"echo \"$(", L"echo \"$(\""}},
        {L"source.shell", {L"if [ -n \"$x\" ]", L"if [ -n \"$x\" ]"}},
        {L"source.jasmine", {L"// it's (", L"// it's ("}},
        {L"source.jasmine", {L"{ a: '[' }", L"{ a: '[' }"}},
        {L"source.json", {L"{\"k(\": [\"v[\"]}", L"{\"k(\": [\"v[\"]}"}},
        {L"source.json", {L"[\"it's\"", L"[\"it's\"]"}},
        {L"source.json", {L"{\"a\": [1, {", L"{\"a\": [1, {}]}"}},
        {L"text.markdown", {L"it's (a) \"b\"", L"it's (a) \"b\""}},
    };
    for (const auto& c : own)
        EXPECT_TRUE(typesAs(c.language, c.typed.keys, c.typed.saved));
}

// Caught: at the end of a line comment with lines below it, the caret's scope was the code
// after the comment (the comment ended before the line break), so "(" typed there paired.
TEST_F(ShippedPairsTest, TheEndOfACommentWithLinesBelowIsInTheComment) {
    const struct {
        const wchar_t* language;
        const wchar_t* keys;
        const wchar_t* below;
    } cases[] = {
        {L"source.c", L"// see f(", L"\nint x;\n"},     {L"source.cpp", L"// it's [", L"\r\nint x;"},
        {L"source.python", L"# call f(", L"\nx = 1\n"}, {L"source.shell", L"# it's (", L"\necho\n"},
        {L"source.jasmine", L"// a [", L"\n{}\n"},      {L"source.json", L"// a [", L"\n{}\n"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(typesAs(c.language, c.keys, c.keys, c.below));
    // After a string closed on a line with lines below, the caret is out of the string.
    EXPECT_TRUE(typesAs(L"source.c", L"x = \"a\"(", L"x = \"a\"()", L"\nint y;"));
}

// The scope a pair is tested against is the one the user sees at the caret: inside the
// string right after its opening quote, and still inside it just before the closing one.
TEST_F(ShippedPairsTest, TheCaretIsInsideTheStringBetweenItsQuotes) {
    ASSERT_TRUE(typesAs(L"source.c", L"x = \"", L"x = \"\""));
    EXPECT_TRUE(caretIn(L"source.c string.quoted.double"));
    typeChar(L'a');
    EXPECT_TRUE(caretIn(L"source.c string.quoted.double"));
    typeChar(L'"');
    EXPECT_EQ(L"x = \"a\"", text());
    ASSERT_TRUE(typesAs(L"source.python", L"# ", L"# "));
    EXPECT_TRUE(caretIn(L"source.python comment"));
}

} // namespace

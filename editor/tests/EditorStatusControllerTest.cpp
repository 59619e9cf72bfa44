// The status strip controller on a real tool strip and controllers: the six buttons'
// texts, binding and unbinding, and the menus as the buttons would open them.
#include "corvel/editor/EditorStatusController.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Language.h"
#include "corvel/bundles/LanguageManager.h"
#include "corvel/config/Config.h"
#include "corvel/widgets/ToolStrip.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afMenu.h"
#include "corvel/widgets/afMenuItem.h"
#include "support/EditorFixture.h"
#include "zem/jasmine/JasmineParser.h"
#include "zem/value/DictionaryValue.h"

namespace {

using corvel::EditorStatusController;

// Each test gets a controller on a fresh strip, with no language manager and nothing bound. Tests
// that need grammars call installGrammars and then replace status with a controller built on the
// returned manager. The document, its controller and the caret helpers come from the base fixture.
class EditorStatusControllerTest : public edtest::EditorFixture {
protected:
    void SetUp() override {
        // The base runs first because the strip is created inside its host.
        edtest::EditorFixture::SetUp();
        strip = corvel::ToolStrip::create(host);
        status.reset(new EditorStatusController(strip));
    }
    void TearDown() override {
        // Teardown runs from user to used: the status controller may hold a pointer to the
        // language manager, which was built on the bundle manager, which was handed the config.
        // The base goes last, since it set up the host and document controller used here.
        status.reset();
        bundles.reset();
        config.reset();
        edtest::EditorFixture::TearDown();
    }
    // A language manager with these grammars installed, alive until the test ends.
    corvel::LanguageManager* installGrammars(std::initializer_list<const wchar_t*> texts) {
        config.reset(new corvel::Config);
        bundles.reset(new corvel::BundleManager);
        bundles->onConfigReady(*config);
        // Ownership moves to the bundle manager, so the returned raw pointer is good only until
        // bundles is reset.
        auto* languages = bundles->adoptEntryManager(std::make_unique<corvel::LanguageManager>(*bundles, *grammars));
        languages->onConfigReady(*config);
        bundles->beginUpdate();
        for (const wchar_t* text : texts) {
            // A new id for each grammar keeps two entries from sharing one.
            zem::Uuid id;
            id.create();
            auto* language = static_cast<corvel::Language*>(bundles->createEntry(corvel::LANGUAGE_TYPE_ID, id));
            std::unique_ptr<zem::Value> value(zem::parseJasmine(text));
            // The cast is unchecked, so each text must parse to a dictionary, as the { ... }
            // literals do. The parsed value is freed at the end of each pass.
            language->readProperties(static_cast<zem::DictionaryValue*>(value.get()));
            bundles->addEntry(language);
            // Drops this function's own reference, and only after addEntry has been given the
            // language.
            language->release();
        }
        bundles->endUpdate();
        return languages;
    }
    ::testing::AssertionResult shows(const wchar_t* line, const wchar_t* character, const wchar_t* language,
                                     const wchar_t* encoding, const wchar_t* lineEnding, const wchar_t* indent) {
        // Checked before the buttons are touched, so an unbound strip gives a readable failure
        // instead of a call through a missing button.
        if (!status->isBuilt())
            return ::testing::AssertionFailure() << "not built";
        // Both arrays keep the parameter order, so the index in a failure message names the
        // button: 0 is the line, 2 the language, 5 the indent.
        const std::wstring texts[] = {status->getLineButton()->getText(),       status->getCharacterButton()->getText(),
                                      status->getLanguageButton()->getText(),   status->getEncodingButton()->getText(),
                                      status->getLineEndingButton()->getText(), status->getIndentButton()->getText()};
        const wchar_t* expected[] = {line, character, language, encoding, lineEnding, indent};
        for (int i = 0; i < 6; ++i) {
            if (texts[i] != expected[i])
                return ::testing::AssertionFailure() << "button " << i << " shows " << testing::PrintToString(texts[i]);
        }
        return ::testing::AssertionSuccess();
    }
    // Titles of a menu's items, a checked one marked with "*".
    static std::vector<std::wstring> titles(const EditorStatusController::Menu& menu) {
        std::vector<std::wstring> out;
        for (const auto& choice : menu.choices)
            out.push_back(choice.first->getTitle() + (choice.first->isChecked() ? L"*" : L""));
        return out;
    }

    corvel::ToolStrip* strip = nullptr;
    std::unique_ptr<EditorStatusController> status;
    std::unique_ptr<corvel::Config> config;
    std::unique_ptr<corvel::BundleManager> bundles;
};

TEST_F(EditorStatusControllerTest, ButtonsFollowTheCaretAndTheFileState) {
    // Set before binding, so "Spaces (4)" below can only come from binding reading the current
    // state. The later change to 8 comes after binding and has to reach the strip by itself.
    controller->setIndentation(4, true);
    status->setDocumentController(controller);
    EXPECT_EQ(L"tool_strip", strip->getName());
    EXPECT_EQ(6, strip->getToolCount());
    EXPECT_EQ(L"Line:  ", status->getLineButton()->getLabel());
    EXPECT_EQ(L"Language:", status->getLanguageButton()->getLabel());
    EXPECT_TRUE(shows(L"1", L"1", L"NULL", L"UTF-8 Plain", L"CR+LF", L"Spaces (4)"));
    setText(L"ab\ncdef");
    setCaret(1, 3);
    controller->setIndentation(8, false);
    EXPECT_TRUE(shows(L"2", L"4", L"NULL", L"UTF-8 Plain", L"CR+LF", L"Tabs (8)"));
}

TEST_F(EditorStatusControllerTest, UnbindingClearsTheStripAndAnotherControllerTakesOver) {
    status->setDocumentController(controller);
    status->setDocumentController(nullptr);
    EXPECT_EQ(0, strip->getToolCount());
    EXPECT_FALSE(status->isBuilt());
    corvel::DocumentController* other = controllers->createUntitledDocument();
    // Bound again so that the next call switches straight from one controller to another, with no
    // unbinding between them.
    status->setDocumentController(controller);
    status->setDocumentController(other); // the first one's notices no longer reach the strip
    setText(L"a\nb");
    setCaret(1, 1);
    // The edit and caret move went to the first controller, so "1", "1" shows the strip stayed
    // with the other one; following the first would give "2", "2". The indent text is compared
    // with itself, which leaves the other five buttons as the real check.
    EXPECT_TRUE(shows(L"1", L"1", L"NULL", L"UTF-8 Plain", L"CR+LF", status->getIndentButton()->getText().c_str()));
    status->setDocumentController(nullptr);
}

TEST_F(EditorStatusControllerTest, MenusShowTheChoicesAndApplyThem) {
    status->setDocumentController(controller);
    EditorStatusController::Menu encodings = status->buildEncodingMenu();
    EXPECT_EQ((std::vector<std::wstring>{L"ANSI", L"UTF-8", L"UTF-8 Plain*", L"UTF-16 LE", L"UTF-16 BE"}),
              titles(encodings));
    // The argument is a Windows code page, not a menu position: 1200 is UTF-16 LE.
    status->applyEncoding(1200);
    EXPECT_EQ(L"UTF-16 LE", status->getEncodingButton()->getText());

    EXPECT_EQ((std::vector<std::wstring>{L"CR+LF*", L"CR", L"LF"}), titles(status->buildLineEndingMenu()));
    // This is the line ending's own value, not its place in the menu: 1 is LF, which the menu
    // lists third.
    status->applyLineEnding(1);
    EXPECT_EQ(L"LF", status->getLineEndingButton()->getText());

    controller->setIndentation(4, false);
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"3", L"4*", L"8", L"Use Spaces (Soft Tabs)"}),
              titles(status->buildIndentMenu()));
    status->applyIndent(2); // a width keeps the soft-tab setting
    EXPECT_EQ(L"Tabs (2)", status->getIndentButton()->getText());
    // The switch goes through the same parameter as the widths, so its constant must never equal a
    // width on offer.
    status->applyIndent(EditorStatusController::TOGGLE_SOFT_TABS); // the switch keeps the width
    EXPECT_EQ(L"Spaces (2)", status->getIndentButton()->getText());

    // Each choice is also what a new document gets.
    corvel::DocumentController* next = controllers->createUntitledDocument();
    EXPECT_EQ(1200u, next->getSettings().codePage);
    EXPECT_EQ(1, next->getSettings().lineEnding);
    EXPECT_TRUE(next->getSettings().indentation.isSoftTabs());
    EXPECT_EQ(2, next->getSettings().indentation.getWidth());
    EXPECT_EQ(1200u, documents->getDefaultEncoding());
}

// The language button and menu with the grammars of a language manager: a name it does not
// know, or none, shows its fallback "None"; the menu lists the grammars, then the fallback.
TEST_F(EditorStatusControllerTest, TheLanguageButtonAndMenuShowTheGrammars) {
    // Installed with Plain Text first, yet the menu expects C++ first: the menu does not follow
    // the order of installation.
    auto* languages = installGrammars({L"{ title: 'Plain Text', name: 'text.plain', patterns: [] }",
                                       L"{ title: 'C++', name: 'source.c++', patterns: [] }"});
    // The new controller is constructed before reset destroys the old one, so both briefly share
    // the strip. The old one was never bound, and the buttons are built only at the binding below.
    status.reset(new EditorStatusController(strip, languages));
    status->setDocumentController(controller);
    EXPECT_EQ(L"None", status->getLanguageButton()->getText()) << "no grammar yet";
    EXPECT_EQ((std::vector<std::wstring>{L"C++", L"Plain Text", L"None*"}), titles(status->buildLanguageMenu()));

    // The cases run in order on one document, each starting from the grammar the last one left. An
    // unknown name and an empty one both show "None" on the button, but only the empty one checks
    // the fallback in the menu; for "source.gone" nothing is checked.
    const struct {
        const wchar_t* name;
        const wchar_t* shown;
        std::vector<std::wstring> menu;
    } cases[] = {
        {L"source.c++", L"C++", {L"C++*", L"Plain Text", L"None"}},
        {L"source.gone", L"None", {L"C++", L"Plain Text", L"None"}},
        {L"text.plain", L"Plain Text", {L"C++", L"Plain Text*", L"None"}},
        {L"", L"None", {L"C++", L"Plain Text", L"None*"}},
    };
    for (const auto& c : cases) {
        status->applyLanguage(c.name);
        EXPECT_EQ(c.shown, status->getLanguageButton()->getText()) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(c.menu, titles(status->buildLanguageMenu())) << testing::PrintToString(std::wstring(c.name));
    }
    status.reset();
}

// Caught: a grammar chosen on the strip was not remembered for the file's extension, so the
// next file of that kind opened without it.
TEST_F(EditorStatusControllerTest, AGrammarChosenOnTheStripIsRememberedForTheExtension) {
    auto* languages = installGrammars({L"{ title: 'C++', name: 'source.c++', patterns: [] }"});
    // The extension is stored as "Cxy" and looked up below as "cxy", so the test also needs the
    // match to ignore case.
    documents->updateDocumentFilePath(L"C:\\work\\notes.Cxy", controller->getDocument());
    ASSERT_EQ(L"C:\\work\\notes.Cxy", controller->getFilePath());
    status.reset(new EditorStatusController(strip, languages));
    status->setDocumentController(controller);

    // The extension must start out unknown, or finding C++ afterwards would prove nothing. Asking
    // about a different file name shows that the extension is remembered, not the path.
    ASSERT_EQ(languages->getFallbackLanguage(), languages->getLanguageForFile(L"other.cxy"));
    status->applyLanguage(L"source.c++");
    EXPECT_EQ(L"source.c++", languages->getLanguageForFile(L"other.cxy")->getName());
    // The fallback grammar is no choice to remember: the extension keeps the grammar it had.
    status->applyLanguage(L"");
    EXPECT_EQ(L"source.c++", languages->getLanguageForFile(L"other.cxy")->getName());
    status.reset();
}

} // namespace

/*
 * Drives the presets page, the fonts page and the preferences window that joins them, and checks
 * what they show and what they hand back. Input arrives much as a user gives it: text is put into
 * a control's window, and choose() and click() send the parent the notification the control would
 * send. Results are read from the page's getters, or from collectEntries() and collect(), which
 * take in what the controls hold at that moment. The page fixtures use scripted answers and a
 * fixed font list, so they depend neither on a person nor on the installed fonts. Tests that need
 * a real modal window pass steps to runWithSteps(), which act while it is open.
 */
#include "../../ui_framework/widgets/tests/ModalSteps.h"
#include "../../ui_framework/widgets/tests/OpenMessageBox.h"
#include "../../ui_framework/widgets/tests/WidgetHost.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/document/FacePresetManager.h"
#include "corvel/document/IFontRegistry.h"
#include "corvel/editor/FacePresetManagerUI.h"
#include "corvel/editor/FontDialog.h"
#include "corvel/editor/FontFamilies.h"
#include "corvel/editor/PresetDialog.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/PreferencesDialog.h"
#include "corvel/widgets/PreferencesManager.h"
#include "corvel/widgets/StringDialog.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afControlButton.h"
#include "corvel/widgets/afControlCheckBox.h"
#include "corvel/widgets/afControlComboBox.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afLabel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace corvel;
using widgetstest::HostWindow;

namespace {

// Theme keys in UUID text form: an entry carries the text as its themeId, while the theme list
// takes the value parsed from it.
const wchar_t* const NIGHT = L"1B0F7A4E-1111-4C2D-9E3F-00000000A001";
const wchar_t* const PAPER = L"1B0F7A4E-1111-4C2D-9E3F-00000000A002";

// Cuts each wide character down to one char, which is enough for the ASCII texts that failure
// messages print here.
std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// Reads at most 255 characters plus the terminator, so a longer text comes back cut. The zeroed
// buffer makes a failed read an empty string.
std::wstring windowText(afViewPlatform* view) {
    wchar_t text[256] = {};
    GetWindowTextW(view->getHandle(), text, 256);
    return text;
}

// Looks the text up in the list by the selected index, so marks the page adds to an item, as in
// "[Gone]", are part of the result.
std::wstring chosen(afControlComboBox* combo) {
    std::wstring text;
    combo->getItemText(combo->getSelection(), text);
    return text;
}

// Chooses an item as the user does: the selection, then the owner's notification.
void choose(afControlComboBox* combo, int index) {
    combo->setSelection(index);
    // Windows sends no CBN_SELCHANGE when a selection is set from code, so without this message
    // the page would not react. SendMessageW returns after the parent has handled it, so a test
    // can check the outcome on the next line.
    SendMessageW(GetParent(combo->getHandle()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo->getHandle()));
}

// Sets no check mark itself: the box changes state while the notification is handled, so a second
// click() on the same box turns it off again.
void click(afControlCheckBox* box) {
    SendMessageW(GetParent(box->getHandle()), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                 reinterpret_cast<LPARAM>(box->getHandle()));
}

FacePresetEntry entry(const wchar_t* title, std::vector<std::wstring> languages, const wchar_t* theme) {
    FacePresetEntry e;
    e.preset.title = title;
    e.preset.themeId = theme;
    e.languages = std::move(languages);
    return e;
}

// --- titles and boundary ---

::testing::AssertionResult titleChecks(const wchar_t* title, int skip, const wchar_t* expected) {
    // skip is an index into this list: Default 0, Web 1, Prose 2; -1 leaves no entry out. "Web"
    // with skip 1 passes over the one entry of that name and is accepted, while skip 2 still meets
    // it and is refused.
    std::vector<FacePresetEntry> entries{entry(L"Default", {}, NIGHT), entry(L"Web", {}, NIGHT),
                                         entry(L"Prose", {}, NIGHT)};
    // checkTitle() answers with the message to show; an empty string means the title is accepted.
    std::wstring error = PresetDialog::checkTitle(entries, title, skip);
    if (error == expected)
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult puts the title and the skipped index into the failure, which a
    // bare comparison inside the table loop would not tell.
    return ::testing::AssertionFailure() << "'" << narrow(title) << "' (skipping " << skip << ") gave '"
                                         << narrow(error) << "'";
}

TEST(PresetTitleTest, EmptyAndTakenTitlesAreRefused) {
    const wchar_t* const empty = L"Preset title cannot be empty.";
    const wchar_t* const taken = L"Preset with this title already exists.";
    struct {
        const wchar_t* title;
        int skip;
        const wchar_t* expected;
    } cases[] = {
        {L"", -1, empty},       {L"  \t ", -1, empty},
        {L"web", -1, taken},    // letter case does not make it another title
        {L"  Web ", -1, taken}, // nor blanks around it
        {L"Web", 1, L""},       // renaming keeps its own title
        {L"WEB", 1, L""},       // or changes its case
        {L"Web", 2, taken},     // another entry's title
        {L"Markup", -1, L""},
    };
    for (const auto& test : cases)
        EXPECT_TRUE(titleChecks(test.title, test.skip, test.expected));
    // Blanks and tabs go from both ends, but the blank between the words stays.
    EXPECT_EQ(L"a b", PresetDialog::trimTitle(L" \ta b  "));
}

// The result lies in 16..999, so 5 becomes 16 and 1000 becomes 999. Leading blanks and trailing
// text are ignored ("100px" gives 100), a number too large for int32_t still ends at 999, and text
// without digits gives back the previous value. Only in those rows without digits do previous and
// expected agree, so a wrong fallback shows up in the others.
TEST(PresetBoundaryTest, TheFieldIsParsedAndKeptInRange) {
    struct {
        const wchar_t* text;
        int32_t previous;
        int32_t expected;
    } cases[] = {
        {L"80", 120, 80},  {L"5", 120, 16},     {L"16", 120, 16},   {L"15", 120, 16},
        {L"999", 80, 999}, {L"1000", 80, 999},  {L"5000", 80, 999}, {L"abc", 120, 120},
        {L"", 77, 77},     {L"100px", 80, 100}, {L" 42", 80, 42},   {L"99999999999", 80, 999},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.expected, PresetDialog::parseBoundary(test.text, test.previous))
            << narrow(test.text) << " after " << test.previous;
    }
}

// --- the presets page ---

// Answers the page's questions from a script instead of running the dialogs.
class ScriptedPresetDialog : public PresetDialog {
public:
    explicit ScriptedPresetDialog(afView* parent) : PresetDialog(parent) {}
    // Hands back the answer untrimmed and unchecked, so the page's own handling of the title is
    // what gets tested. The answer is written even when confirm is false; only the return value
    // tells the page that the user cancelled.
    bool askTitle(const wchar_t* caption, const wchar_t*, std::wstring& title, int) override {
        // Recorded before title is overwritten, so the log shows the text the page offered at the
        // start.
        asked.push_back(std::wstring(caption) + L" '" + title + L"'");
        title = answer;
        return confirm;
    }
    bool confirmDelete(const std::wstring& title) override {
        asked.push_back(L"delete '" + title + L"'");
        return confirm;
    }
    std::wstring answer;
    // Shared by both questions: false cancels a title request as well as a deletion.
    bool confirm = true;
    // Questions in the order they were asked, cancelled ones included.
    std::vector<std::wstring> asked;
};

struct PresetPageTest : ::testing::Test {
    void SetUp() override {
        page = new ScriptedPresetDialog(&host);
        // PresetDialog::create() makes a plain PresetDialog and hides the inherited function of
        // the same name. The scripted page is therefore constructed directly and given its window
        // through the qualified call.
        page->afViewPlatform::create();
        page->setFrameRect(0, 0, 420, 560);
        zem::Uuid night, paper;
        night.fromString(NIGHT);
        paper.fromString(PAPER);
        // The tests choose themes by position in this list: None 0, Night 1, Paper 2.
        page->setThemes({{L"None", zem::Uuid()}, {L"Night", night}, {L"Paper", paper}});
        FacePresetEntry web = entry(L"Web", {L"text.html", L"text.xml"}, L"not-a-uuid");
        web.preset.boundary = 100;
        // Differs from what entry() leaves in a preset, so a copy of this entry can be told from a
        // fresh one.
        web.preset.wordWrap = true;
        page->setEntries({entry(L"Default", {}, PAPER), web, entry(L"Prose", {}, NIGHT)});
    }
    // The index is not checked, so tests that add or delete an entry assert the new count before
    // they use it.
    const FacePreset& preset(int index) { return page->getEntries()[static_cast<size_t>(index)].preset; }

    HostWindow host;
    ScriptedPresetDialog* page = nullptr;
};

// Entry 0 is the fallback for documents no other preset matches, so it takes no languages and can
// be neither deleted nor renamed.
TEST_F(PresetPageTest, TheDefaultPresetShowsWithoutLanguages) {
    EXPECT_EQ(0, page->getShownEntry());
    EXPECT_EQ(3, page->getPresetChooser()->getCount());
    EXPECT_EQ(1, page->getPresetChooser()->getItemData(0)->flag); // emphasised
    EXPECT_EQ(L"Paper", chosen(page->getThemeChooser()));
    EXPECT_FALSE(page->getLanguagesField()->isEnabled());
    EXPECT_FALSE(page->getDeleteButton()->isEnabled());
    EXPECT_FALSE(page->getRenameButton()->isEnabled());
    EXPECT_EQ(L"Default preset is applied when no preset matches document's language.",
              page->getInfoLabel()->getText());
    EXPECT_EQ(L"Options for \"Default\" ", page->getGroupTitle()->getText());
}

TEST_F(PresetPageTest, AnUnknownThemeShowsInBracketsAndIsKept) {
    choose(page->getPresetChooser(), 1);
    EXPECT_EQ(1, page->getShownEntry());
    // Not a UUID: it names no theme, not even the nil-keyed fallback.
    EXPECT_EQ(L"[not-a-uuid]", chosen(page->getThemeChooser()));
    EXPECT_EQ(L"text.html, text.xml", windowText(page->getLanguagesField()));
    EXPECT_EQ(L"This preset is applied to document with these languages:", page->getInfoLabel()->getText());
    EXPECT_TRUE(page->getDeleteButton()->isEnabled());
    // Leaving entry 1 stores its controls. The bracketed item has to give back the bare
    // "not-a-uuid", or merely looking at the preset would alter its theme.
    choose(page->getPresetChooser(), 2);
    EXPECT_EQ(L"not-a-uuid", preset(1).themeId);
    // Entry 2 has no languages yet, so the label changes from an explanation to a reminder.
    EXPECT_EQ(L"Don't forget to fill the language names in (ex. text.html, text.xml)", page->getInfoLabel()->getText());
    EXPECT_EQ(L"Night", chosen(page->getThemeChooser()));
    choose(page->getThemeChooser(), 2);
    zem::Uuid paper;
    paper.fromString(PAPER);
    // Compared with toString() rather than PAPER, because the page writes the key in the form Uuid
    // produces.
    EXPECT_EQ(paper.toString(), page->collectEntries()[2].preset.themeId);
}

TEST_F(PresetPageTest, ControlsAreStoredIntoTheShownEntry) {
    choose(page->getPresetChooser(), 1);
    // Nothing is checked while typing: the 5 stays in the field and becomes 16 when the entry is
    // stored.
    SetWindowTextW(page->getBoundaryField()->getHandle(), L"5");
    // Commas, blanks and runs of both separate names, so this yields three names and no empty one
    // between them.
    SetWindowTextW(page->getLanguagesField()->getHandle(), L"source.css,  text.html source.js");
    // Needs no click(): storing reads the state of the box, not its notification.
    page->getOption(PresetDialog::OPTION_WHITESPACE_AFTER)->setChecked(true);
    // Switching the preset stores the controls into entry 1 before entry 0 takes them over.
    choose(page->getPresetChooser(), 0);
    SetWindowTextW(page->getBoundaryField()->getHandle(), L"wide");
    const std::vector<FacePresetEntry>& entries = page->collectEntries();
    EXPECT_EQ(16, entries[1].preset.boundary);
    EXPECT_TRUE(entries[1].preset.showWhitespaceAfter);
    EXPECT_EQ((std::vector<std::wstring>{L"source.css", L"text.html", L"source.js"}), entries[1].languages);
    EXPECT_EQ(FacePreset().boundary, entries[0].preset.boundary); // no digits: kept
    EXPECT_TRUE(entries[0].languages.empty());
    // Entry 0 is still shown, so collecting again picks up the new text and limits it to 999.
    SetWindowTextW(page->getBoundaryField()->getHandle(), L"5000");
    EXPECT_EQ(999, page->collectEntries()[0].preset.boundary);
}

// Five options depend on word wrap, and centring needs the break at the boundary as well. Showing
// the boundary is independent of wrapping.
TEST_F(PresetPageTest, WrappingOptionsFollowWordWrap) {
    auto enabled = [this](int option) { return page->getOption(option)->isEnabled(); };
    EXPECT_FALSE(page->getOption(PresetDialog::OPTION_WORD_WRAP)->isChecked());
    for (int option :
         {PresetDialog::OPTION_BREAK_AT_BOUNDARY, PresetDialog::OPTION_ALIGN_WRAPPED, PresetDialog::OPTION_WRAP_MARKER,
          PresetDialog::OPTION_BREAK_WHITESPACE, PresetDialog::OPTION_CENTER})
        EXPECT_FALSE(enabled(option)) << option;
    EXPECT_TRUE(enabled(PresetDialog::OPTION_SHOW_BOUNDARY));
    click(page->getOption(PresetDialog::OPTION_WORD_WRAP));
    EXPECT_TRUE(enabled(PresetDialog::OPTION_BREAK_AT_BOUNDARY));
    EXPECT_FALSE(enabled(PresetDialog::OPTION_CENTER)); // also needs the break at the boundary
    click(page->getOption(PresetDialog::OPTION_BREAK_AT_BOUNDARY));
    EXPECT_TRUE(enabled(PresetDialog::OPTION_CENTER));
    // The break at the boundary stays checked here, so this proves that centring looks at word
    // wrap too.
    click(page->getOption(PresetDialog::OPTION_WORD_WRAP));
    EXPECT_FALSE(enabled(PresetDialog::OPTION_CENTER));
}

TEST_F(PresetPageTest, AnAddedPresetCopiesTheShownOne) {
    choose(page->getPresetChooser(), 1);
    page->answer = L"  Markup ";
    page->getAddButton()->click();
    ASSERT_EQ(4u, page->getEntries().size());
    // The new entry goes to the end of the list and becomes the shown one.
    EXPECT_EQ(3, page->getShownEntry());
    EXPECT_EQ(L"Markup", preset(3).title);
    EXPECT_EQ(100, preset(3).boundary);
    EXPECT_TRUE(preset(3).wordWrap);
    EXPECT_EQ(L"not-a-uuid", preset(3).themeId);
    // Languages are left out of the copy, and the id below is a new one; boundary, wrapping and
    // theme come from the shown entry.
    EXPECT_TRUE(page->getEntries()[3].languages.empty());
    EXPECT_FALSE(preset(3).id == preset(1).id);
    // Cancelled: nothing is added.
    page->confirm = false;
    page->getAddButton()->click();
    EXPECT_EQ(4u, page->getEntries().size());
}

TEST_F(PresetPageTest, RenamingTakesTheTrimmedTitle) {
    choose(page->getPresetChooser(), 2);
    // Matches the entry's own title apart from case and blanks, which is allowed because a rename
    // skips the entry itself.
    page->answer = L" PROSE ";
    page->getRenameButton()->click();
    EXPECT_EQ(L"PROSE", preset(2).title);
    std::wstring text;
    // The chooser keeps its own copy of the title, so the rename has to reach it as well as the
    // entry.
    page->getPresetChooser()->getItemText(2, text);
    EXPECT_EQ(L"PROSE", text);
    page->answer = L"web"; // another's title, past the dialog's check
    page->getRenameButton()->click();
    EXPECT_EQ(L"PROSE", preset(2).title);
    // The second question offers "PROSE", so the first rename was already in place when it was
    // asked.
    EXPECT_EQ((std::vector<std::wstring>{L"Rename preset... 'Prose'", L"Rename preset... 'PROSE'"}), page->asked);
}

TEST_F(PresetPageTest, DeletingShowsTheDefaultWithoutStoringIntoTheNextEntry) {
    choose(page->getPresetChooser(), 1);
    // Caught: the deleted entry's controls were stored into the entry that took its place.
    SetWindowTextW(page->getBoundaryField()->getHandle(), L"500");
    page->confirm = false;
    page->getDeleteButton()->click();
    EXPECT_EQ(3u, page->getEntries().size());
    page->confirm = true;
    page->getDeleteButton()->click();
    ASSERT_EQ(2u, page->getEntries().size());
    EXPECT_EQ(0, page->getShownEntry());
    EXPECT_EQ(L"Prose", preset(1).title);
    // Prose moved from index 2 to index 1, the place Web had. Its boundary must still be the
    // default and not the 500 left in the field.
    EXPECT_EQ(FacePreset().boundary, page->collectEntries()[1].preset.boundary);
    EXPECT_EQ(2, page->getPresetChooser()->getCount());
    EXPECT_EQ((std::vector<std::wstring>{L"delete 'Web'", L"delete 'Web'"}), page->asked);
}

TEST(PresetDialogsTest, TheTitleDialogRefusesATakenTitle) {
    HostWindow host;
    PresetDialog* page = PresetDialog::create(&host);
    page->setEntries({entry(L"Default", {}, NIGHT), entry(L"Web", {}, NIGHT)});
    StringDialog* dialog = nullptr;
    std::wstring caption, refusal;
    auto find = [&] {
        // The modal dialog is this thread's active window, and its handle leads back to the view
        // object. The second step reuses the pointer, so it relies on the refused OK leaving the
        // dialog open.
        dialog = dynamic_cast<StringDialog*>(afViewPlatform::viewFromHandle(GetActiveWindow()));
        ASSERT_NE(nullptr, dialog);
    };
    // The click on Add returns only after the dialog has closed, so the steps have to answer it
    // from inside its message loop.
    widgetstest::runWithSteps(
        [page] {
            page->getAddButton()->click();
            return 0u;
        },
        {[&] {
             find();
             caption = windowText(dialog);
             // Equals "Web" once blanks and letter case are set aside, so it has to be refused.
             SetWindowTextW(dialog->getEdit()->getHandle(), L" WEB");
             dialog->getButtons().at(0)->click(); // OK: refused, the dialog stays
         },
         [&] {
             refusal = dialog->getPrompt()->getText();
             SetWindowTextW(dialog->getEdit()->getHandle(), L"Markup ");
             dialog->getButtons().at(0)->click();
         }});
    EXPECT_EQ(L"Add preset...", caption);
    EXPECT_EQ(L"Preset with this title already exists.", refusal);
    ASSERT_EQ(3u, page->getEntries().size());
    EXPECT_EQ(L"Markup", page->getEntries()[2].preset.title);
}

// Caught: the question before a preset goes showed the error icon, not the warning icon.
TEST(PresetDialogsTest, DeletingAsksWithTheWarningIcon) {
    constexpr int WARNING_ICON = 12;
    constexpr uint32_t RESULT_CANCEL = 0x5616c572u;
    HostWindow host;
    // The icons belong to one set shared by the process, which another test may already have made.
    if (!afResources::exists())
        afResources::create();
    PresetDialog* page = PresetDialog::create(&host);
    page->setEntries({entry(L"Default", {}, NIGHT), entry(L"Web", {}, NIGHT)});
    // The default preset cannot be deleted, so another one has to be shown before Delete is of
    // use.
    choose(page->getPresetChooser(), 1);
    std::wstring title;
    const afIcon* shown = nullptr;
    widgetstest::runWithSteps(
        [page] {
            page->getDeleteButton()->click();
            return 0u;
        },
        {[&] {
            afMessageBox* box = widgetstest::findOpenMessageBox();
            ASSERT_NE(nullptr, box);
            // Title and icon are taken out while the box is open, because the checks run after it
            // has closed.
            title = box->getTitle();
            shown = box->getIconLabel()->getIcon();
            box->close(RESULT_CANCEL);
        }});
    EXPECT_EQ(L"Deleting preset...", title);
    // Compares addresses: the label has to point at the shared icon itself, and an equal copy
    // would not pass.
    EXPECT_EQ(&afResources::getIcon(WARNING_ICON), shown);
    EXPECT_EQ(2u, page->getEntries().size());
}

// --- the fonts page ---

class FakeFamilies : public FontFamilies {
public:
    // Unsorted and with Mono twice, so the page has to sort and drop duplicates. The flags are
    // fixed pitch, then scalable: Raster has neither, Alpha only the second.
    void listFamilies(std::vector<FontFamilyInfo>& out) override {
        out = {{L"Mono", true, true}, {L"Raster", false, false}, {L"Alpha", false, true}, {L"Mono", true, true}};
    }
    // A family that is not in the list, such as "Gone", gets no sizes at all, which leaves the
    // page to find some to offer.
    void listSizes(const std::wstring& family, std::vector<int>& out) override {
        out.clear();
        if (family == L"Raster")
            out = {8, 10, 12};
        else if (family == L"Mono" || family == L"Alpha")
            out = scalableSizes();
    }
};

struct FontPageTest : ::testing::Test {
    void SetUp() override {
        page = FontDialog::create(&host, &families);
        page->setFrameRect(0, 0, 400, 500);
    }
    HostWindow host;
    FakeFamilies families;
    FontDialog* page = nullptr;
};

// Four reported families become Alpha 0, Mono 1 and Raster 2, the positions the other font tests
// choose by. A backup chooser has one more item, an empty one at the top that stands for no
// backup.
TEST_F(FontPageTest, FamiliesAreSortedOnceWithAnEmptyBackup) {
    afControlComboBox* base = page->getBaseChooser();
    ASSERT_EQ(3, base->getCount());
    std::wstring first, second;
    base->getItemText(0, first);
    base->getItemText(1, second);
    EXPECT_EQ(L"Alpha", first);
    EXPECT_EQ(L"Mono", second);
    EXPECT_EQ(1, base->getItemData(1)->flag);  // fixed pitch
    EXPECT_EQ(0, base->getItemData(0)->image); // scalable
    EXPECT_EQ(-1, base->getItemData(2)->image);
    afControlComboBox* backup = page->getBackupChooser(0);
    ASSERT_EQ(4, backup->getCount());
    backup->getItemText(0, first);
    EXPECT_EQ(L"", first);
}

TEST_F(FontPageTest, SettingsLoadAndCollectBack) {
    FontDialog::Settings settings;
    // The first name is the base font and the rest fill the backup choosers in order.
    settings.names = {L"Mono", L"Gone"};
    settings.size = 13;
    settings.paddingTop = 10;
    settings.paddingBottom = 12;
    page->load(settings);
    EXPECT_EQ(L"Mono", chosen(page->getBaseChooser()));
    EXPECT_EQ(L"[Gone]", chosen(page->getBackupChooser(0)));
    EXPECT_EQ(L"", chosen(page->getBackupChooser(1)));
    EXPECT_EQ(L"13", chosen(page->getSizeChooser())); // added to the list
    EXPECT_EQ(L"10", chosen(page->getTopPaddingChooser()));
    EXPECT_EQ(L"10", chosen(page->getBottomPaddingChooser())); // limited
    FontDialog::Settings back = page->collect();
    // The brackets around the missing font are gone again, and the backup left empty adds no name.
    EXPECT_EQ((std::vector<std::wstring>{L"Mono", L"Gone"}), back.names);
    EXPECT_EQ(13, back.size);
    EXPECT_EQ(10, back.paddingTop); // a stored 10 survives
    EXPECT_EQ(10, back.paddingBottom);

    // With no names the first family in the list is taken, and a size of 500 is limited to 100.
    settings.names = {};
    settings.size = 500;
    page->load(settings);
    EXPECT_EQ(L"Alpha", chosen(page->getBaseChooser()));
    EXPECT_EQ(L"100", chosen(page->getSizeChooser()));
}

// Caught: a base font that is not installed offered the single size it was stored with.
TEST_F(FontPageTest, ABaseFontThatIsNotInstalledOffersEveryUsualSize) {
    FontDialog::Settings settings;
    settings.names = {L"Gone"};
    settings.size = 11;
    page->load(settings);
    EXPECT_EQ(L"[Gone]", chosen(page->getBaseChooser()));
    // 11 is already among the usual sizes, so nothing is added and the counts agree.
    EXPECT_EQ(static_cast<int>(FontFamilies::scalableSizes().size()), page->getSizeChooser()->getCount());
    EXPECT_EQ(L"11", chosen(page->getSizeChooser()));
    choose(page->getSizeChooser(), 0);
    EXPECT_EQ(6, page->collect().size);
    EXPECT_EQ(std::vector<std::wstring>{L"Gone"}, page->collect().names);
}

// The stored 13 was added for Mono alone. Alpha's list lacks it, so 12 is taken as the nearest
// size below; Raster has 12 too and keeps it.
TEST_F(FontPageTest, ChangingTheBaseFontKeepsTheNearestSmallerSize) {
    FontDialog::Settings settings;
    settings.names = {L"Mono"};
    settings.size = 13;
    page->load(settings);
    choose(page->getBaseChooser(), 0); // Alpha, scalable
    EXPECT_EQ(L"12", chosen(page->getSizeChooser()));
    choose(page->getBaseChooser(), 2); // Raster: 8, 10, 12
    EXPECT_EQ(3, page->getSizeChooser()->getCount());
    EXPECT_EQ(L"12", chosen(page->getSizeChooser()));
    choose(page->getSizeChooser(), 0);
    // 8 is in Alpha's list as well, so the size carries over unchanged.
    choose(page->getBaseChooser(), 0);
    EXPECT_EQ(L"8", chosen(page->getSizeChooser()));
    // No notification is needed here: the change of base font below reads the size from the
    // chooser.
    page->getSizeChooser()->setSelection(0); // 6
    choose(page->getBaseChooser(), 2);
    EXPECT_EQ(L"8", chosen(page->getSizeChooser())); // none is small enough: the first
}

// --- the preferences window ---

class KnownFonts : public IFontRegistry {
public:
    // Building a wstring makes == compare the characters and not the pointers; name must not be
    // null.
    bool hasFont(const wchar_t* name) const override {
        return std::wstring(name) == L"Mono" || std::wstring(name) == L"Alpha";
    }
};

struct AppearanceUITest : ::testing::Test {
    AppearanceUITest() {
        Config& config = configManager.getConfig();
        ConfigValue size(ConfigValue::TYPE_INT);
        size.setInt(10);
        config.declareValueWithDefault(L"app.editor.font.size", size);
        config.declareValue(L"app.editor.font.names", ConfigValue::TYPE_LIST);
        config.declareValue(L"app.editor.presets.face", ConfigValue::TYPE_LIST);
        presets.setFont({L"Mono"}, 14, 1, 2);
        FacePresetEntry* web = new FacePresetEntry(entry(L"Web", {L"text.html"}, NIGHT));
        // Becomes presets()[1], because the manager already holds one preset of its own.
        presets.addPreset(web);
        preferences.setOwner(&host);
        // Added last, so the font and the preset set up above are not counted.
        presets.presetsChanged.add([](void* count, FacePresetManager*) { ++*static_cast<int*>(count); }, &changes);
    }
    HostWindow host;
    KnownFonts known;
    ConfigManager configManager;
    // Members are built in the order of declaration, so known and configManager have to stand
    // before presets, and registry before preferences.
    FacePresetManager presets{&known, &configManager};
    afActionRegistry registry;
    PreferencesManager preferences{&registry};
    FakeFamilies families;
    int changes = 0;
};

// Constructing the UI registers nothing; the signal does. The second signal must not add the pages
// again, or the window would show each of them twice.
TEST_F(AppearanceUITest, PagesJoinOnceTheSettingsAreLoaded) {
    FacePresetManagerUI ui(&presets, &preferences, nullptr, &configManager, &families);
    EXPECT_TRUE(preferences.pageBuilders.empty());
    configManager.settingsLoaded.invoke(&configManager.getConfig());
    configManager.settingsLoaded.invoke(&configManager.getConfig());
    EXPECT_EQ(1u, preferences.pageBuilders.size());
    EXPECT_EQ(1u, preferences.applyHandlers.size());
}

TEST_F(AppearanceUITest, ApplyWritesThePagesBack) {
    FacePresetManagerUI ui(&presets, &preferences, nullptr, &configManager, &families);
    // Registers the pages directly, without the settings signal.
    ui.registerPages();
    // Set at the end of the first step. A failed ASSERT leaves only that lambda, so this shows
    // whether the step ran to its end.
    bool checked = false;
    uint32_t result = widgetstest::runWithSteps([this] { return preferences.openDialog(); },
                                                {[&] {
                                                     PresetDialog* page = ui.getPresetsPage();
                                                     FontDialog* fonts = ui.getFontsPage();
                                                     ASSERT_NE(nullptr, page);
                                                     ASSERT_NE(nullptr, fonts);
                                                     EXPECT_EQ(L"Appearance presets", page->getText());
                                                     EXPECT_EQ(2u, page->getEntries().size());
                                                     EXPECT_EQ(L"Mono", chosen(fonts->getBaseChooser()));
                                                     EXPECT_EQ(L"14", chosen(fonts->getSizeChooser()));
                                                     choose(page->getPresetChooser(), 1);
                                                     // Only typed in: the manager gets the 120 when OK
                                                     // writes the pages back.
                                                     SetWindowTextW(page->getBoundaryField()->getHandle(), L"120");
                                                     choose(fonts->getBaseChooser(), 0); // Alpha
                                                     checked = true;
                                                 },
                                                 [this] { preferences.getOpenDialog()->getOkButton()->click(); }});
    EXPECT_TRUE(checked);
    EXPECT_EQ(0x79dcdd47u, result);
    EXPECT_EQ(nullptr, ui.getPresetsPage()); // forgotten with the window
    ASSERT_EQ(2u, presets.presets().size());
    EXPECT_EQ(120, presets.presets()[1]->preset.boundary);
    EXPECT_EQ(std::vector<std::wstring>{L"Alpha"}, presets.fontNames());
    // Alpha offers 14 too, so the size outlives the change of family.
    EXPECT_EQ(14, presets.fontSize());
    EXPECT_EQ(1, presets.paddingTop());
    // Presets and font both changed, yet listeners are told once for the whole OK.
    EXPECT_EQ(1, changes);
}

} // namespace

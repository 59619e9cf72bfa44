/*
 * Drives the bundle editor window from end to end: entries are loaded from files in a user folder,
 * opened in tabs, edited through their controls, then saved, closed or disabled, and the tabs, the
 * entries and the files are compared with what is expected. Boxes and dialogs are answered by
 * steps handed to runWithPrompts, which returns how many steps were left over; 1 after a single
 * step means that no box came. Entries go by small numbers, 1 for the bundle and 2 and 3 for its
 * snippets. Tests that change entries case by case return to the loaded state with restore().
 */
#include "corvel/workspace/BundleEditor.h"

#include "BundleItemsFixture.h"
#include "ButtonInk.h"
#include "PromptSteps.h"
#include "corvel/app/DockManager.h"
#include "corvel/app/Tabs.h"
#include "corvel/app/TabsSidebar.h"
#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleItem.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/Snippet.h"
#include "corvel/document/DocumentController.h"
#include "corvel/editor/Editor.h"
#include "corvel/ui/afApp.h"
#include "corvel/widgets/ToolBar.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afControlEdit.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afStandardWidgetKit.h"
#include "corvel/workspace/BundleEditorAllItemsWindow.h"
#include "corvel/workspace/BundleEditorDisabledItemsWindow.h"
#include "corvel/workspace/BundleEntryDialog.h"
#include "corvel/workspace/BundleEntrySourceEditor.h"
#include "corvel/widgets/afControlComboBox.h"
#include "corvel/widgets/afMenu.h"
#include "corvel/workspace/SnippetEditor.h"
#include "corvel/workspace/registerBundleEntryEditors.h"
#include "corvel/widgets/WidgetPalette.h"
#include "zem/files/FileIO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using corvel::BundleEditor;
using corvel::BundleEntry;
using corvel::SnippetEditor;
using corvel::editingStateOf;
using corvel::entryCountsAsModified;
using workspacetest::answerPrompt;
using workspacetest::runWithPrompts;
using workspacetest::SeenPrompt;

namespace {

// The file texts that loadTwo() and restore() write. The tests retitle the snippets "Grid" and
// "Rows", words found in neither text, so finding one in a file proves that a save reached it.
const wchar_t* const TABLE = L"{title: 'Table', scope: 'text.html', content: 'a$1b'}";
const wchar_t* const LIST = L"{title: 'List', scope: 'text.html', content: 'ul'}";

// Builds the editor last and removes it first: it is created from the managers struct, whose
// managers and docks have to outlive it. One editor serves a whole test, so what a case leaves
// behind is there for the next one unless restore() is called.
class BundleEditorTest : public workspacetest::BundleItemsFixture {
protected:
    void SetUp() override {
        // Comes before the base SetUp, so the kit is in place before any window is made. The kit
        // is a member passed by address, hence the matching nullptr as the last step of TearDown.
        corvel::afApp::setWidgetKit(&kit);
        BundleItemsFixture::SetUp();
        docks.reset(new corvel::DockManager());
        // Has to be set before create(), which takes the managers struct as its argument.
        managers.docks = docks.get();
        editor = BundleEditor::create(&host, managers);
        editor->show();
        // Lays the window out and works off the pending messages, so a test can read frames and
        // buttons from its first line.
        editor->validateLayout();
        uitest::drainMessages();
    }
    void TearDown() override {
        // Before docks.reset(): the editor, its sidebar and its tabs can be looked up in the dock
        // manager, so they have to go while it still exists. The messages their windows left
        // behind are worked off next.
        delete editor;
        uitest::drainMessages();
        docks.reset();
        BundleItemsFixture::TearDown();
        corvel::afApp::setWidgetKit(nullptr);
    }

    // "Table" (2) and "List" (3) in the bundle "Web" (1), loaded.
    bool loadTwo() {
        std::wstring folder = putBundle(L"user", L"web", 1, L"Web");
        // The file name is a stem, the uuid and the extension; fileOf() and restore() put the same
        // path together from the same parts.
        putText(folder + L"/snippets/table." + uuidText(2) + L".cvSnippet", TABLE);
        putText(folder + L"/snippets/list." + uuidText(3) + L".cvSnippet", LIST);
        return loadAndWait();
    }
    // Back to the files and entries loadTwo made, every tab closed without saving.
    bool restore() {
        // Answers whichever question closing brings up. One modified tab gives a button "&Discard"
        // and several give "&Discard all", so the caption is compared by its start and both match.
        workspacetest::PromptStep discard = [] {
            auto* box = workspacetest::findVisible<corvel::afMessageBox>();
            if (!box)
                return false;
            for (corvel::afControlButton* button : box->getButtons()) {
                if (workspacetest::windowText(button->getHandle()).rfind(L"&Discard", 0) == 0) {
                    workspacetest::clickButton(button);
                    return true;
                }
            }
            return false;
        };
        // The count of steps left is not looked at: with no modified tab no question comes and the
        // step goes unused, which is fine here. The tab count below tells whether the close
        // worked.
        runWithPrompts([&] { editor->closeAllEditors(); }, {discard});
        if (editor->getTabs()->getSlotCount() != 0)
            return false;
        // Drops the loaded entries before their files are rewritten. The cache file goes too, so
        // the load at the end starts from the files written here. The bundle's own info file is
        // not rewritten, so a test that changes it has to put it right itself.
        m_manager->reset();
        zem::fileDelete(corvel::BundleManager::CACHE_PATH);
        std::wstring folder = L"user:bundles/web." + uuidText(1) + L".cvBundle/snippets/";
        putText(folder + L"table." + uuidText(2) + L".cvSnippet", TABLE);
        putText(folder + L"list." + uuidText(3) + L".cvSnippet", LIST);
        return loadAndWait();
    }
    // Looks the entry up at each call. restore() resets the manager and loads again, so a pointer
    // taken before it must not be used after it; the tests call entry(n) again instead.
    BundleEntry* entry(int n) { return m_manager->findEntry(uuid(n)); }
    corvel::Bundle* web() { return m_manager->getBundle(uuid(1)); }
    // Reads what is on disk, not what the entry holds in memory. name is the stem the file was
    // created with: a snippet retitled from Table to Grid is still read as "table", since saving
    // keeps the file's name.
    std::wstring fileOf(int n, const wchar_t* name) {
        return savedText(L"user:bundles/web." + uuidText(1) + L".cvBundle/snippets/" + name + L"." + uuidText(n) +
                         L".cvSnippet");
    }

    // The entry's form, open and laid out in its tab.
    SnippetEditor* openForm(BundleEntry* entry) {
        // Null when the entry did not open, or opened as its source and not in a snippet form;
        // callers assert on it. The layout and the messages are finished before returning, so the
        // fields can be typed into at once.
        auto* form = dynamic_cast<SnippetEditor*>(editor->openEntry(entry));
        editor->validateLayout();
        uitest::drainMessages();
        return form;
    }
    // Replaces a field's text as typing does.
    static void retype(corvel::afControlEdit* edit, const std::wstring& text) {
        // 0 to -1 selects the whole text, so the replacement leaves nothing of the old value. TRUE
        // lets the edit control undo it, as it can typed text.
        SendMessageW(edit->getHandle(), EM_SETSEL, 0, -1);
        SendMessageW(edit->getHandle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The entry's tab retitled in its form, not yet saved.
    SnippetEditor* edit(BundleEntry* entry, const std::wstring& title) {
        // The new title is in the form alone at this point: the entry keeps its old one until it
        // is saved, which is why a cancelled or failed save still finds "Table" in the entry.
        SnippetEditor* form = openForm(entry);
        if (form)
            retype(form->getTitleEdit(), title);
        return form;
    }
    // For an entry with an open tab: slotOf() is null once the tab is closed.
    corvel::ViewVirtualButton* tabOf(BundleEntry* entry) { return corvel::Tabs::getButton(BundleEditor::slotOf(entry)); }

    corvel::afStandardWidgetKit kit;
    std::unique_ptr<corvel::DockManager> docks;
    // Deleted by TearDown, ahead of the docks and managers it was created with.
    BundleEditor* editor = nullptr;
};

} // namespace

// Goes from an empty window to one open entry and back, since the save buttons have to follow the
// active entry both ways: off at the start, on with a form open, off again when it closes.
TEST_F(BundleEditorTest, LaysOutItsBarAndDocksWithSavingOffWhileNoEntryIsActive) {
    EXPECT_EQ(L"Bundle editor", editor->getTitle());
    EXPECT_EQ(L"bundles", editor->getName());
    EXPECT_STREQ(L"ui.window.bundle_editor", editor->getTypeName());
    ASSERT_EQ(3, editor->getToolBar()->getToolCount());
    EXPECT_EQ(L"New item", editor->getNewButton()->getText());
    EXPECT_EQ(L"Save", editor->getSaveButton()->getText());
    EXPECT_EQ(L"Save all", editor->getSaveAllButton()->getText());
    EXPECT_FALSE(editor->getSaveButton()->isEnabled());
    EXPECT_FALSE(editor->getSaveAllButton()->isEnabled());
    // The parts are looked up in the dock manager that SetUp passed in, under the names and the id
    // they are registered with, and have to be the same objects the editor hands out.
    EXPECT_EQ(editor->getSidebar(), docks->findDock(L"bundle_editor.left"));
    EXPECT_EQ(editor->getTabs(), docks->findDock(L"bundle_editor.tabs"));
    EXPECT_EQ(editor, docks->findController(BundleEditor::CONTROLLER_ID));
    EXPECT_EQ(BundleEditor::SIDEBAR_WIDTH, editor->getSidebar()->getFrame().width());
    // Offered to the task bar and the window switcher as a window of its own, which is also what
    // makes a window manager give it the keys back when a box it opened closes.
    EXPECT_NE(0, GetWindowLongPtrW(editor->getHandle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);

    ASSERT_TRUE(loadTwo());
    ASSERT_NE(nullptr, openForm(entry(2)));
    EXPECT_TRUE(editor->getSaveButton()->isEnabled());
    EXPECT_TRUE(editor->getSaveAllButton()->isEnabled());
    editor->closeActiveEntry();
    EXPECT_FALSE(editor->getSaveButton()->isEnabled());
    EXPECT_EQ(nullptr, editor->getActiveEntry());
}

// The bar's names read as three buttons and the one that cannot be used now says so: they
// ended where their last letters did, so "New item Save Save all" read as one phrase, and a
// disabled "Save" was drawn as an enabled one is.
TEST_F(BundleEditorTest, ToolButtonsEndWithRoomAndLookOffWhileOff) {
    corvel::WidgetPalette palette;
    // Switched off before the first drawing, so both drawings of Save that are compared below are
    // made in the same mode.
    palette.setGradientMode(false);
    editor->validateLayout();
    for (corvel::ViewVirtualButton* button : {editor->getNewButton(), editor->getSaveButton(),
                                               editor->getSaveAllButton()})
        EXPECT_EQ(0, workspacetest::drawButton(button).pastEnd) << button->getText();
    // Measured now, while no entry is open and Save is off; the same button is drawn again once a
    // form has turned it on.
    workspacetest::ButtonInk off = workspacetest::drawButton(editor->getSaveButton());

    ASSERT_TRUE(loadTwo());
    ASSERT_NE(nullptr, openForm(entry(2)));
    ASSERT_TRUE(editor->getSaveButton()->isEnabled());
    workspacetest::ButtonInk on = workspacetest::drawButton(editor->getSaveButton());
    // Lower means darker: the enabled button has to hold a darker point than the disabled one did,
    // or the two states could not be told apart.
    EXPECT_LT(on.darkest, off.darkest);
    EXPECT_EQ(0, on.pastEnd);
}

// Follows one entry through opening, being covered by another tab and being opened again. The
// record lives as a tag on the entry, so it can be found from the entry alone, and it points to
// the form only while that form is shown.
TEST_F(BundleEditorTest, OpensOneTabPerEntryWithItsRecordTaggedOnTheEntry) {
    ASSERT_TRUE(loadTwo());
    SnippetEditor* form = openForm(entry(2));
    ASSERT_NE(nullptr, form);
    corvel::BundleEntryEditorState* record = editingStateOf(entry(2));
    ASSERT_NE(nullptr, record);
    // editingStateOf() and the raw tag have to give the same object: the tag is where the record
    // is kept.
    EXPECT_EQ(record, entry(2)->getTag(corvel::EDITING_RECORD_TAG));
    EXPECT_EQ(form, record->getEditor());
    EXPECT_EQ(L"Table", form->getTitleEdit()->getText());
    corvel::afDockSlot* slot = BundleEditor::slotOf(entry(2));
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(corvel::SNIPPET_TYPE_ID, slot->getId());
    EXPECT_EQ(L"Table", tabOf(entry(2))->getText());
    EXPECT_EQ(9, tabOf(entry(2))->getTextFlags());
    EXPECT_EQ(entry(2), editor->getActiveEntry());

    // The bundle has no form: its source.
    corvel::afView* source = editor->openEntry(web());
    EXPECT_NE(nullptr, dynamic_cast<corvel::BundleEntrySourceEditor*>(source));
    EXPECT_EQ(web(), editor->getActiveEntry());
    EXPECT_EQ(nullptr, record->getEditor()); // shown no more
    EXPECT_EQ(2, editor->getTabs()->getSlotCount());

    // Opening again activates the same tab.
    EXPECT_EQ(form, editor->openEntry(entry(2)));
    EXPECT_EQ(2, editor->getTabs()->getSlotCount());
    EXPECT_EQ(slot, editor->getTabs()->getActiveSlot());
    EXPECT_EQ(form, record->getEditor());
    // Three openings, two records: one for each entry with a tab, not one for each call.
    EXPECT_EQ(2u, editor->getRecords().size());
}

// Covers the way of an edit: typing marks the entry and its tab as modified and raises
// entryChanged, and saving writes the file, takes the title into the entry and clears the mark.
// The tab's text flags are 9 while unmodified and 10 while modified.
TEST_F(BundleEditorTest, AnEditShowsInTheTabAndSavingWritesTheFile) {
    ASSERT_TRUE(loadTwo());
    std::vector<BundleEntry*> changed;
    // The callback takes its context as a plain pointer, so the lambda captures nothing and gets
    // the list through its first parameter.
    editor->entryChanged().add(
        [](void* list, BundleEntry* e) { static_cast<std::vector<BundleEntry*>*>(list)->push_back(e); }, &changed);
    ASSERT_NE(nullptr, edit(entry(2), L"Grid"));
    EXPECT_TRUE(entryCountsAsModified(entry(2)));
    EXPECT_EQ(10, tabOf(entry(2))->getTextFlags());
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(entry(2), changed.back());

    // Emptied so that the check after the save sees the notices of the save and not those of the
    // typing.
    changed.clear();
    ASSERT_TRUE(editor->saveEntry(entry(2)));
    EXPECT_FALSE(entryCountsAsModified(entry(2)));
    EXPECT_EQ(L"Grid", entry(2)->getTitle());
    EXPECT_EQ(L"Grid", tabOf(entry(2))->getText());
    EXPECT_EQ(9, tabOf(entry(2))->getTextFlags());
    EXPECT_FALSE(changed.empty());
    // Written as UTF-16 with its mark.
    std::wstring file = fileOf(2, L"table");
    EXPECT_NE(std::wstring::npos, file.find(L"Grid")) << file;
}

// Once caught: a snippet whose content was saved turned modified again when its tab was
// left, and closing it asked to save it.
TEST_F(BundleEditorTest, ASavedContentStaysSavedWhenItsTabIsLeft) {
    ASSERT_TRUE(loadTwo());
    SnippetEditor* form = openForm(entry(2));
    ASSERT_NE(nullptr, form);
    // The content is not a plain edit control like the title but a document view, so it is changed
    // through its document controller.
    corvel::DocumentController* content = form->getContentView()->getDocumentController();
    content->beginEdit(corvel::DocumentController::EDIT_WRITE);
    // Goes in at the start of the text, so "a$1b" becomes "xa$1b", the value checked after the
    // save.
    content->insertString(L"x");
    content->endEdit();
    ASSERT_TRUE(entryCountsAsModified(entry(2)));
    ASSERT_TRUE(editor->saveEntry(entry(2)));
    EXPECT_EQ(L"xa$1b", static_cast<corvel::Snippet*>(entry(2))->getContent());
    // Opening the other snippet is what leaves the first one's tab. That step must not mark the
    // saved entry as modified again.
    ASSERT_NE(nullptr, openForm(entry(3)));
    EXPECT_FALSE(entryCountsAsModified(entry(2)));
    EXPECT_EQ(9, tabOf(entry(2))->getTextFlags());
    // Cancel is ready in case a question comes. It would use up the step and keep the tabs open,
    // so one step left and no tabs prove that none came.
    size_t left = runWithPrompts([&] { editor->closeAllEditors(); }, {answerPrompt(L"&Cancel")});
    EXPECT_EQ(1u, left) << "nothing asked";
    EXPECT_EQ(0, editor->getTabs()->getSlotCount());
}

// One answer to the question about a modified entry and the state it has to leave. Each case
// starts with the title retyped from "Table" to "Grid".
struct CloseOneCase {
    const char* name;
    const wchar_t* scope;  // typed into the form before closing; null leaves it
    const wchar_t* answer; // the button of the question
    // The tab and the editing record go together: both gone, or both still there.
    bool closed;
    // The title the entry itself holds, not the form. It becomes "Grid" only when a save succeeds.
    const wchar_t* titleAfter;
    bool written; // the new title reached the file
};

// Runs each answer against a fresh edit and checks the box, the tab, the record, the entry and the
// file. The failing save is brought about by a scope with an open parenthesis, which brings up a
// second box after the question.
TEST_F(BundleEditorTest, ClosingAModifiedEntryAsksAndFollowsTheAnswer) {
    const CloseOneCase cases[] = {
        {"cancel", nullptr, L"&Cancel", false, L"Table", false},
        {"discard", nullptr, L"&Discard", true, L"Table", false},
        {"save", nullptr, L"&Save", true, L"Grid", true},
        // The save fails: the tab stays with its edits, so nothing is lost.
        {"failed save", L"text.html (", L"&Save", false, L"Table", false},
    };
    ASSERT_TRUE(loadTwo());
    for (const CloseOneCase& c : cases) {
        SnippetEditor* form = edit(entry(2), L"Grid");
        ASSERT_NE(nullptr, form) << c.name;
        if (c.scope)
            retype(form->getScopeEdit(), c.scope);
        SeenPrompt question;
        SeenPrompt error;
        // The steps stand in the order in which the boxes appear: the question, then the error box
        // where the save is meant to fail. None left over means that both came.
        std::vector<workspacetest::PromptStep> steps{answerPrompt(c.answer, &question)};
        if (c.scope)
            steps.push_back(answerPrompt(L"&OK", &error));
        size_t left = runWithPrompts([&] { editor->closeActiveEntry(); }, steps);
        EXPECT_EQ(0u, left) << c.name;
        EXPECT_EQ(L"Closing modified snippet...", question.title) << c.name;
        EXPECT_TRUE(question.hasLabel(L"Save this snippet before closing?")) << c.name;
        EXPECT_TRUE(question.hasLabel(L"Grid") || question.hasLabel(L"Table")) << c.name;
        // The order of the buttons counts as well as their captions.
        EXPECT_EQ((std::vector<std::wstring>{L"&Save", L"&Discard", L"&Cancel"}), question.buttons) << c.name;
        if (c.scope) {
            EXPECT_EQ(L"Error while saving changes", error.title) << c.name;
            EXPECT_TRUE(error.hasLabel(L"An error occurred while saving this item.")) << c.name;
        }
        // Both sides are true or false together, so one line covers the closed and the open
        // outcome. For "cancel", closed is false and the slot has to be there.
        EXPECT_EQ(c.closed, BundleEditor::slotOf(entry(2)) == nullptr) << c.name;
        EXPECT_EQ(c.closed, editingStateOf(entry(2)) == nullptr) << c.name;
        EXPECT_EQ(c.titleAfter, entry(2)->getTitle()) << c.name;
        EXPECT_EQ(c.written, fileOf(2, L"table").find(L"Grid") != std::wstring::npos) << c.name;
        // A tab that stays has to keep its edit, or the user would be left with an open form and
        // nothing to save.
        if (!c.closed) {
            EXPECT_TRUE(entryCountsAsModified(entry(2))) << c.name;
        }
        // Needed before the next case: after "save" the file holds "Grid", and without the rewrite
        // "failed save" would find it there and take it for written.
        ASSERT_TRUE(restore()) << c.name;
    }
}

// Once caught: an edit whose save failed stayed in the entry when its tab was closed with
// "&Discard": the entry stayed modified, and the next save wrote a text the user had thrown
// away (re-formatted, its comments gone). Discarded, the entry is its file again.
TEST_F(BundleEditorTest, DiscardingAnEditThatFailedToSaveLeavesTheEntryAsItsFileSays) {
    // The order matters: the save fails first, then the tab is closed with Discard. The entry, a
    // form opened anew and the bytes of the file all have to agree with the state before the edit.
    ASSERT_TRUE(loadTwo());
    const std::wstring path = L"user:bundles/web." + uuidText(1) + L".cvBundle/snippets/table." + uuidText(2) +
                              L".cvSnippet";
    // Raw bytes, not decoded text, so a change in encoding, spacing or comments would show as
    // well.
    const std::string before = zemtest::readNativeFile(native(path));
    SnippetEditor* form = edit(entry(2), L"Grid");
    ASSERT_NE(nullptr, form);
    retype(form->getScopeEdit(), L"text.html (");
    // Starts as true so that the false checked below can only come from saveEntry().
    bool saved = true;
    SeenPrompt failure;
    EXPECT_EQ(0u, runWithPrompts([&] { saved = editor->saveEntry(entry(2)); }, {answerPrompt(L"&OK", &failure)}));
    EXPECT_FALSE(saved);
    // The box says why.
    EXPECT_EQ(L"Error while saving changes", failure.title);
    ASSERT_FALSE(entry(2)->getErrors().empty());
    // The box shows the message of the entry's first error, which is why the list is asserted not
    // to be empty before it is read.
    EXPECT_TRUE(failure.hasLabel(entry(2)->getErrors().at(0)->getMessage()));
    EXPECT_EQ(0u, runWithPrompts([&] { editor->closeActiveEntry(); }, {answerPrompt(L"&Discard")}));
    ASSERT_EQ(nullptr, BundleEditor::slotOf(entry(2)));

    // Closing has to clear the error as well as the modified state; both were set by the failed
    // save.
    EXPECT_FALSE(entry(2)->isModified());
    EXPECT_FALSE(entry(2)->hasErrors());
    auto* snippet = static_cast<corvel::Snippet*>(entry(2));
    EXPECT_EQ(L"Table", snippet->getTitle());
    EXPECT_EQ(L"text.html", snippet->getScope());
    // Opened again to see that the form is filled from the entry and not from values kept from the
    // discarded edit.
    form = openForm(entry(2));
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(L"Table", form->getTitleEdit()->getText());
    EXPECT_EQ(L"text.html", form->getScopeEdit()->getText());
    // Saving with nothing changed succeeds and leaves the file byte for byte as it was.
    EXPECT_TRUE(editor->saveEntry(entry(2)));
    EXPECT_EQ(before, zemtest::readNativeFile(native(path)));
}

TEST_F(BundleEditorTest, AnUnmodifiedEntryClosesWithoutAQuestion) {
    ASSERT_TRUE(loadTwo());
    ASSERT_NE(nullptr, openForm(entry(2)));
    // An answer is ready although none should be needed: a question would then be cancelled, and
    // both the count and the open tab would show it.
    size_t left = runWithPrompts([&] { editor->closeActiveEntry(); }, {answerPrompt(L"&Cancel")});
    EXPECT_EQ(1u, left); // nothing asked
    EXPECT_EQ(0, editor->getTabs()->getSlotCount());
    // Closing takes away both tags, the record and the tab, and the editor's list of records
    // empties with them. A tag left behind would make the entry look open.
    EXPECT_EQ(nullptr, entry(2)->getTag(corvel::EDITING_RECORD_TAG));
    EXPECT_EQ(nullptr, entry(2)->getTag(corvel::ENTRY_TAB_TAG));
    EXPECT_TRUE(editor->getRecords().empty());
}

// One answer to the question about two modified entries. The tabs close together or not at all, so
// a single flag covers both.
struct CloseAllCase {
    const char* name;
    bool breakList; // the second entry's scope will not apply
    const wchar_t* answer;
    bool closed;
    // Whether the first entry's new title reached its file. In "failed save all" it does although
    // the close is stopped: the first entry is saved before the second one fails.
    bool tableWritten;
};

// Both snippets are retitled, so the question speaks of 2 items. It comes once for both, and a
// further box is expected only where the second save is made to fail.
TEST_F(BundleEditorTest, ClosingAllAsksOnceAboutEveryModifiedEntry) {
    const CloseAllCase cases[] = {
        {"cancel", false, L"&Cancel", false, false},
        {"discard all", false, L"&Discard all", true, false},
        {"save all", false, L"&Save all", true, true},
        // A failed save inside "Save all" stops the close: both tabs stay.
        {"failed save all", true, L"&Save all", false, true},
    };
    ASSERT_TRUE(loadTwo());
    for (const CloseAllCase& c : cases) {
        ASSERT_NE(nullptr, edit(entry(2), L"Grid")) << c.name;
        SnippetEditor* list = edit(entry(3), L"Rows");
        ASSERT_NE(nullptr, list) << c.name;
        if (c.breakList)
            retype(list->getScopeEdit(), L"text.html (");
        SeenPrompt question;
        // One step for the single question. A question for each entry would find no step to answer
        // it; the extra step below is for the error box of the broken scope.
        std::vector<workspacetest::PromptStep> steps{answerPrompt(c.answer, &question)};
        if (c.breakList)
            steps.push_back(answerPrompt(L"&OK"));
        bool result = true;
        size_t left = runWithPrompts([&] { result = editor->closeAllEditors(); }, steps);
        EXPECT_EQ(0u, left) << c.name;
        EXPECT_EQ(c.closed, result) << c.name;
        EXPECT_EQ(L"Closing modified items...", question.title) << c.name;
        EXPECT_TRUE(question.hasLabel(L"Save these 2 items before closing?")) << c.name;
        EXPECT_EQ((std::vector<std::wstring>{L"&Save all", L"&Discard all", L"&Cancel"}), question.buttons) << c.name;
        // No half closed state: 0 tabs when the close went through, 2 when it was cancelled or a
        // save failed.
        EXPECT_EQ(c.closed ? 0 : 2, editor->getTabs()->getSlotCount()) << c.name;
        EXPECT_EQ(c.tableWritten, fileOf(2, L"table").find(L"Grid") != std::wstring::npos) << c.name;
        ASSERT_TRUE(restore()) << c.name;
    }
}

// Two entries are modified but only the second is active, so Save all has to reach the one whose
// form is no longer shown. The files and the modified state are checked for both.
TEST_F(BundleEditorTest, SaveAllSavesEveryOpenModifiedEntry) {
    ASSERT_TRUE(loadTwo());
    ASSERT_NE(nullptr, edit(entry(2), L"Grid"));
    ASSERT_NE(nullptr, edit(entry(3), L"Rows"));
    // The first one's form values wait in its record since its tab was left.
    EXPECT_TRUE(editor->saveAllEntries());
    EXPECT_NE(std::wstring::npos, fileOf(2, L"table").find(L"Grid"));
    EXPECT_NE(std::wstring::npos, fileOf(3, L"list").find(L"Rows"));
    EXPECT_FALSE(entryCountsAsModified(entry(2)));
    EXPECT_FALSE(entryCountsAsModified(entry(3)));
}

// Follows a new snippet along two ways: thrown away unsaved, and saved. Until the first save its
// bundle knows it and the manager does not.
TEST_F(BundleEditorTest, ANewItemLivesInItsTabUntilSaved) {
    ASSERT_TRUE(loadTwo());
    // Two refusals: a snippet without a bundle to go into, and a call without a kind even though a
    // bundle is given.
    EXPECT_EQ(nullptr, editor->createEntry(L"Flow", corvel::SNIPPET_TYPE_ID, nullptr));
    EXPECT_EQ(nullptr, editor->createEntry(L"Flow", corvel::NO_ENTRY_TYPE, web()));

    BundleEntry* flow = editor->createEntry(L"Flow", corvel::SNIPPET_TYPE_ID, web());
    ASSERT_NE(nullptr, flow);
    EXPECT_EQ(flow, editor->getActiveEntry());
    EXPECT_EQ(L"Flow", tabOf(flow)->getText());
    // The entry is already in its bundle's list while a search by uuid in the manager finds
    // nothing. Saving is what makes it known there.
    EXPECT_TRUE(web()->hasEntry(flow));
    EXPECT_EQ(nullptr, m_manager->findEntry(flow->getUuid()));
    // Closed unsaved: it leaves its bundle, no ghost stays behind.
    runWithPrompts([&] { editor->closeActiveEntry(); }, {answerPrompt(L"&Discard")});
    EXPECT_EQ(0, editor->getTabs()->getSlotCount());
    std::vector<corvel::BundleItem*> items;
    web()->getEntries(corvel::SNIPPET_TYPE_ID, items);
    // Table and List, the two that were loaded.
    EXPECT_EQ(2u, items.size());

    flow = editor->createEntry(L"Flow", corvel::SNIPPET_TYPE_ID, web());
    ASSERT_NE(nullptr, flow);
    // Kept so that the manager can be searched by uuid after the save and again after the tab is
    // closed.
    zem::Uuid id = flow->getUuid();
    ASSERT_TRUE(editor->saveEntry(flow));
    // The same object that was created, not a copy read back from the file, so pointers to it stay
    // good across the save.
    EXPECT_EQ(flow, m_manager->findEntry(id));
    EXPECT_FALSE(flow->isNew());
    size_t left = runWithPrompts([&] { editor->closeActiveEntry(); }, {answerPrompt(L"&Cancel")});
    EXPECT_EQ(1u, left); // saved: no question
    EXPECT_EQ(flow, m_manager->findEntry(id));
    EXPECT_TRUE(web()->hasEntry(flow));
    // Read through the entry's location, as the test did not name the file itself the way it did
    // for Table and List.
    std::wstring file = savedText(flow->getLocation()->toString());
    EXPECT_NE(std::wstring::npos, file.find(L"Flow")) << file;
}

// Unlike a snippet, a bundle needs no parent, so the null bundle is right here. It is known to the
// manager and on disk as soon as createEntry() returns, and it opens no tab.
TEST_F(BundleEditorTest, ANewBundleJoinsTheManagerAndIsWrittenAtOnce) {
    ASSERT_TRUE(loadTwo());
    BundleEntry* tools = editor->createEntry(L"Tools", corvel::BUNDLE_TYPE_ID, nullptr);
    ASSERT_NE(nullptr, tools);
    EXPECT_EQ(tools, m_manager->getBundle(tools->getUuid()));
    EXPECT_FALSE(tools->isNew());
    std::wstring file = savedText(tools->getLocation()->toString());
    EXPECT_NE(std::wstring::npos, file.find(L"Tools")) << file;
    EXPECT_EQ(0, editor->getTabs()->getSlotCount());
}

// Closing the window asks about the tabs first. Cancel keeps both the window and the tab;
// otherwise the tabs go and the window is hidden, to be shown again by toggle().
TEST_F(BundleEditorTest, ClosingTheWindowClosesTheTabsAndHidesUnlessCancelled) {
    ASSERT_TRUE(loadTwo());
    ASSERT_NE(nullptr, edit(entry(2), L"Grid"));
    // SendMessageW returns only after WM_CLOSE has been handled, question included, so the checks
    // that follow see the result.
    runWithPrompts([&] { SendMessageW(editor->getHandle(), WM_CLOSE, 0, 0); }, {answerPrompt(L"&Cancel")});
    EXPECT_TRUE(IsWindowVisible(editor->getHandle()));
    EXPECT_EQ(1, editor->getTabs()->getSlotCount());

    runWithPrompts([&] { SendMessageW(editor->getHandle(), WM_CLOSE, 0, 0); }, {answerPrompt(L"&Discard")});
    // Asserted apart from the visibility: the window has to be hidden and not destroyed, as the
    // calls below still use the editor.
    ASSERT_TRUE(IsWindow(editor->getHandle()));
    EXPECT_FALSE(IsWindowVisible(editor->getHandle()));
    EXPECT_EQ(0, editor->getTabs()->getSlotCount());
    editor->toggle();
    EXPECT_TRUE(IsWindowVisible(editor->getHandle()));
    editor->toggle();
    EXPECT_FALSE(IsWindowVisible(editor->getHandle()));
}

TEST_F(BundleEditorTest, AnEntryWithoutAnEditorGetsTheOpenFailureBox) {
    ASSERT_TRUE(loadTwo());
    // Leaves openEntry() without an editor for the snippet, although the entry itself was loaded
    // well.
    corvel::unregisterBundleEntryEditors();
    SeenPrompt box;
    corvel::afView* view = nullptr;
    size_t left = runWithPrompts([&] { view = editor->openEntry(entry(2)); }, {answerPrompt(L"&OK", &box)});
    EXPECT_EQ(0u, left);
    EXPECT_EQ(nullptr, view);
    EXPECT_EQ(L"Cannot open entry", box.title);
    EXPECT_TRUE(box.hasLabel(L"An error occurred while opening this item."));
    EXPECT_TRUE(box.hasLabel(L"Table"));
    // The snippet's file had read well, so there is no fault of the entry for the box to name.
    EXPECT_TRUE(box.hasLabel(L"Unknown error."));
    EXPECT_EQ(0, editor->getTabs()->getSlotCount());
    // A failed opening leaves no record on the entry, which would otherwise look as if it were
    // being edited.
    EXPECT_EQ(nullptr, editingStateOf(entry(2)));
}

// Once caught: a user's file that did not parse opened as an empty form or an empty source,
// and what was typed there was saved over it, the user's own text gone. It is not opened;
// the box says what is wrong with the file, which stays as it was.
TEST_F(BundleEditorTest, AnEntryWhoseFileDoesNotReadIsNotOpenedOverIt) {
    // Each case breaks one file and tries to open the entry it belongs to. The bundle's file is
    // put right at the end of its own pass, as restore() writes the snippet files only.
    struct Case {
        const wchar_t* what;
        bool bundle; // the bundle's own file, shown as source, else the snippet's, in its form
        const wchar_t* text;
        const wchar_t* fault; // the start of the box's last label
    };
    const Case cases[] = {
        {L"a snippet with a string left open", false, L"{ title: 'Table'\n content: 'abc\n scope: 'text.html' }",
         L""},
        {L"an empty snippet file", false, L"", L"File is empty."},
        {L"a bundle with a brace missing", true, L"{ title: 'Web'\n // hours of work\n", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(restore());
        std::wstring folder = L"user:bundles/web." + uuidText(1) + L".cvBundle";
        std::wstring path = c.bundle ? folder + L"/info." + uuidText(1) + L".cvInfo"
                                     : folder + L"/snippets/table." + uuidText(2) + L".cvSnippet";
        // Written after restore() has loaded the good files, hence the second reset and load: they
        // make the manager read the broken text.
        putText(path, c.text);
        m_manager->reset();
        ASSERT_TRUE(loadAndWait());
        // The entry can still be found by its uuid though its file does not read, so it can be
        // chosen and has to be refused when opened.
        BundleEntry* broken = c.bundle ? static_cast<BundleEntry*>(web()) : entry(2);
        ASSERT_NE(nullptr, broken);
        // The bytes before the attempt, compared again after it: refusing to open must not write
        // to the file either.
        const std::string before = zemtest::readNativeFile(native(path));

        SeenPrompt box;
        corvel::afView* view = nullptr;
        size_t left = runWithPrompts([&] { view = editor->openEntry(broken); }, {answerPrompt(L"&OK", &box)});
        EXPECT_EQ(0u, left);
        EXPECT_EQ(nullptr, view);
        EXPECT_EQ(L"Cannot open entry", box.title);
        EXPECT_TRUE(box.hasLabel(L"An error occurred while opening this item."));
        ASSERT_FALSE(box.labels.empty());
        // The file's own fault, naming the file.
        const std::wstring& fault = box.labels.back();
        EXPECT_EQ(0u, fault.find(c.fault)) << fault;
        EXPECT_NE(std::wstring::npos, fault.find(uuidText(c.bundle ? 1 : 2))) << fault;
        EXPECT_EQ(0, editor->getTabs()->getSlotCount());
        EXPECT_EQ(nullptr, editingStateOf(broken));
        EXPECT_EQ(before, zemtest::readNativeFile(native(path)));

        // Mended on disk, it opens.
        putText(path, c.bundle ? L"{ title: 'Web' }" : TABLE);
        // No reset or load comes between mending the file and this call, and the entry object is
        // the one refused before. The tab opened here is closed by the restore() of the next pass.
        EXPECT_NE(nullptr, editor->openEntry(broken));
        EXPECT_EQ(1, editor->getTabs()->getSlotCount());
    }
}

// Checks the two lists in the sidebar, then that activating a row opens a tab and that switching
// between lists does not disturb the active entry.
TEST_F(BundleEditorTest, TheSidebarListsAllItemsAndOpensWhatIsActivatedThere) {
    corvel::TabsSidebar* sidebar = editor->getSidebar();
    ASSERT_EQ(2, sidebar->getSlotCount());
    EXPECT_EQ(L"All items", corvel::TabsSidebar::getButton(sidebar->getSlot(0))->getLabel());
    EXPECT_EQ(L"Disabled items", corvel::TabsSidebar::getButton(sidebar->getSlot(1))->getLabel());
    EXPECT_EQ(sidebar->getSlot(0), sidebar->getActiveSlot());
    corvel::BundleEditorAllItemsWindow* all = editor->getAllItems();
    ASSERT_NE(nullptr, all);
    // The editor's accessor and the view in the first slot have to be the same window, so the rows
    // and the event used below are those the user sees.
    EXPECT_EQ(all, sidebar->getSlot(0)->getView());

    ASSERT_TRUE(loadTwo());
    EXPECT_NE(nullptr, all->rowOf(web()));
    ASSERT_NE(nullptr, all->rowOf(entry(2)));
    // A double click on a row.
    all->entryActivated.invoke(all, entry(2));
    EXPECT_EQ(entry(2), editor->getActiveEntry());
    EXPECT_NE(nullptr, editor->slotOf(entry(2)));
    sidebar->setActiveSlot(sidebar->getSlot(1));
    EXPECT_NE(nullptr, editor->getDisabledItems());
    EXPECT_EQ(editor->getDisabledItems(), sidebar->getSlot(1)->getView());
    // Lists are no entries: the entry tab stays the active one.
    EXPECT_EQ(entry(2), editor->getActiveEntry());
    EXPECT_TRUE(editor->getSaveButton()->isEnabled());
}

// What is disabled, how the question is answered and whether the edited item's tab goes. The
// edited item is entry 2 in each case, also where its bundle is the one disabled.
struct DisableCase {
    const char* name;
    int disabled;          // the entry chosen: 1 the bundle, 2 the item
    const wchar_t* answer; // to the question about the edited item's tab
    bool closed;
};

// Once caught: an item disabled with its tab open could still be saved, which brought it
// back while it was listed as disabled.
TEST_F(BundleEditorTest, DisablingAnEntryClosesItsTabsAskingAboutEdits) {
    // Cancel has to hold the disabling back. Disabling the bundle reaches further than disabling
    // the item: it also closes the tab of the other snippet, which has no edits and so brings no
    // question.
    const DisableCase cases[] = {
        {"cancel", 2, L"&Cancel", false},
        {"discard", 2, L"&Discard", true},
        {"the item's bundle", 1, L"&Discard", true},
    };
    ASSERT_TRUE(loadTwo());
    for (const DisableCase& c : cases) {
        ASSERT_NE(nullptr, edit(entry(2), L"Grid")) << c.name;
        // Opened second, so it is the active tab and the edited entry lies behind it. The question
        // must find the edits there too.
        ASSERT_NE(nullptr, openForm(entry(3))) << c.name;
        corvel::BundleEditorAllItemsWindow* all = editor->getAllItems();
        ASSERT_NE(nullptr, all) << c.name;
        // Bound by the editor: the list asks through it and learns from the result whether it may
        // go on.
        ASSERT_TRUE(all->beforeDisable.isBound()) << c.name;
        // What the list's "Disable" asks before it disables.
        bool allowed = false;
        SeenPrompt question;
        // Calls the question alone. Nothing is disabled by it, so the entries are still there for
        // the checks below and for restore().
        size_t left = runWithPrompts([&] { allowed = all->beforeDisable(entry(c.disabled)); },
                                     {answerPrompt(c.answer, &question)});
        EXPECT_EQ(0u, left) << c.name;
        EXPECT_EQ(L"Closing modified snippet...", question.title) << c.name;
        EXPECT_EQ(c.closed, allowed) << c.name;
        EXPECT_EQ(c.closed, BundleEditor::slotOf(entry(2)) == nullptr) << c.name;
        // The other item goes only with its bundle.
        EXPECT_EQ(c.closed && c.disabled == 1, BundleEditor::slotOf(entry(3)) == nullptr) << c.name;
        // Neither answer lets the edit through: cancelled, "Grid" stays in the form; discarded, it
        // is dropped.
        EXPECT_EQ(L"Table", entry(2)->getTitle()) << c.name;
        ASSERT_TRUE(restore()) << c.name;
    }
}

namespace {

// Writes separators as "-", so one comparison covers the order of the items and the place of the
// dividing line.
std::vector<std::wstring> titlesOf(const corvel::afMenu& menu) {
    std::vector<std::wstring> titles;
    for (const corvel::afMenuNode* node : menu.children())
        titles.push_back(node->getKind() == corvel::afMenuNode::SEPARATOR ? L"-" : node->getTitle());
    return titles;
}

// A step that fills the new-entry dialog, records how it was preset and presses a button.
workspacetest::PromptStep answerEntryDialog(const std::wstring& title, const std::wstring& button, uint32_t* type,
                                           corvel::Bundle** bundle) {
    // Copies the strings and the two pointers, since the step runs later, inside runWithPrompts.
    // The variables behind type and bundle have to live until then.
    return [=] {
        auto* dialog = workspacetest::findVisible<corvel::BundleEntryDialog>();
        if (!dialog)
            return false;
        *type = dialog->chosenType();
        *bundle = dialog->chosenBundle();
        // The presets were read above, before the title is filled in and a button pressed, so they
        // show what the dialog opened with.
        SetWindowTextW(dialog->getTitleEdit()->getHandle(), title.c_str());
        for (corvel::afControlButton* candidate : dialog->getButtons()) {
            // Searches within the caption, so the text given may be just a part of it.
            if (workspacetest::windowText(candidate->getHandle()).find(button) != std::wstring::npos) {
                dialog->onButtonClicked(candidate);
                return true;
            }
        }
        // No button had the wanted caption. The dialog is closed as cancelled so that it does not
        // stay open, and false marks the step as not done.
        dialog->close(corvel::afWindow::RESULT_CANCEL);
        return false;
    };
}

} // namespace

// Builds the menu in its two forms, with plain titles and with the prefix "Add ", and then runs
// the snippet item of the plain one through the dialog.
TEST_F(BundleEditorTest, TheAddItemMenuPutsTheBundleKindApart) {
    ASSERT_TRUE(loadTwo());
    std::vector<corvel::BundleEntryTypeInfo> types;
    m_manager->getEntryTypes(types);
    // Taken from the registered kinds and not written out, so the test holds whatever label the
    // bundle kind has.
    std::wstring bundleLabel;
    for (const auto& type : types) {
        if (type.typeId == corvel::BUNDLE_TYPE_ID)
            bundleLabel = type.label;
    }
    std::unique_ptr<corvel::afMenu> plain = editor->buildAddItemMenu(web());
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(L"Add item", plain->getTitle());
    std::vector<std::wstring> titles = titlesOf(*plain);
    // One line for each kind and one for the separator. The bundle kind comes first, then the
    // line, then the others in sorted order from index 2 on.
    ASSERT_EQ(types.size() + 1, titles.size());
    EXPECT_EQ(bundleLabel, titles[0]);
    EXPECT_EQ(L"-", titles[1]);
    EXPECT_TRUE(std::is_sorted(titles.begin() + 2, titles.end()));

    std::unique_ptr<corvel::afMenu> prefixed = corvel::afMenu::createPopup(L"Row");
    // The other arrangement: the items go into a menu that exists already, with the prefix, and
    // the bundle kind is last with the separator before it. With three kinds that is four lines,
    // the separator at index 2 and the bundle at 3.
    editor->addItemEntries(web(), *prefixed, true, true);
    titles = titlesOf(*prefixed);
    ASSERT_EQ(types.size() + 1, titles.size());
    EXPECT_EQ(L"-", titles[titles.size() - 2]);
    EXPECT_EQ(L"Add " + bundleLabel, titles.back());
    EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end() - 2));
    EXPECT_EQ(0u, titles[0].find(L"Add "));

    // Choosing the snippet kind asks for the title in the dialog, preset with both.
    corvel::afMenuNode* snippetItem = nullptr;
    // Found by the label of its entry manager, as its place depends on how the labels sort.
    for (corvel::afMenuNode* node : plain->children()) {
        if (node->getTitle() == m_manager->getEntryManager(corvel::SNIPPET_TYPE_ID)->label)
            snippetItem = node;
    }
    ASSERT_NE(nullptr, snippetItem);
    uint32_t type = 0;
    corvel::Bundle* bundle = nullptr;
    // Runs the item as a click would. The step records the presets, types "Flow" and presses the
    // create button; the new entry then has to be the active one.
    size_t left = runWithPrompts([&] { snippetItem->runCommand(); },
                                 {answerEntryDialog(L"Flow", L"C&reate", &type, &bundle)});
    EXPECT_EQ(0u, left);
    EXPECT_EQ(corvel::SNIPPET_TYPE_ID, type);
    EXPECT_EQ(web(), bundle);
    BundleEntry* flow = editor->getActiveEntry();
    ASSERT_NE(nullptr, flow);
    EXPECT_EQ(L"Flow", flow->getTitle());
    EXPECT_EQ(L"Flow", tabOf(flow)->getText());
}

// Opens the new-item dialog with different entries active and cancels it each time. Only an active
// item presets its kind and its bundle; an active bundle presets nothing, just as when no tab is
// open.
TEST_F(BundleEditorTest, NewItemIsLikeTheActiveItemOrAsksForEverything) {
    ASSERT_TRUE(loadTwo());
    struct Case {
        const char* name;
        BundleEntry* active; // null: no tab
        uint32_t type;
        corvel::Bundle* bundle;
    };
    // The order matters: tabs pile up from case to case with no restore() between, so the case
    // without an active entry has to come first.
    const Case cases[] = {
        {"no entry", nullptr, corvel::NO_ENTRY_TYPE, nullptr},
        {"bundle", web(), corvel::NO_ENTRY_TYPE, nullptr},
        {"snippet", entry(2), corvel::SNIPPET_TYPE_ID, web()},
    };
    for (const Case& c : cases) {
        if (c.active) {
            ASSERT_NE(nullptr, editor->openEntry(c.active)) << c.name;
        }
        uint32_t type = 0;
        corvel::Bundle* bundle = nullptr;
        size_t left = runWithPrompts([&] { editor->onNew(nullptr); },
                                     {answerEntryDialog(L"Flow", L"&Cancel", &type, &bundle)});
        EXPECT_EQ(0u, left) << c.name;
        EXPECT_EQ(c.type, type) << c.name;
        EXPECT_EQ(c.bundle, bundle) << c.name;
        // Cancelled: nothing new.
        EXPECT_EQ(c.active, editor->getActiveEntry()) << c.name;
    }
}

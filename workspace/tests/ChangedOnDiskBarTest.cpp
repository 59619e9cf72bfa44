/*
 * Checks how open documents react when their files are rewritten, removed or saved over by
 * something other than the document itself. The usual path is to open a real file through the file
 * manager, change it on disk, pump the window until the document reports the change as pending,
 * then read the outcome from the tab's slot id, the bar in the tab's editor wrapper, the
 * document's text and the file. Buttons are clicked directly, so the answers to any modal question
 * have to be prepared before the click. The last test needs no document: it draws the bar alone
 * into a bitmap and samples pixels.
 */
#include "FileManagerFixture.h"
#include "PromptSteps.h"
#include "corvel/editor/EditorWrapper.h"
#include "corvel/workspace/InlineMessage.h"
#include "support/DibTarget.h"

using namespace filemanagertest;
using namespace workspacetest;

namespace {

// The helpers go from controller to slot to wrapper to bar afresh on each call, because a tab may
// have no view or no bar yet and activating it can change that.
class ChangedOnDiskBarTest : public FileManagerTest {
protected:
    EditorWrapper* wrapperOf(DocumentController* controller) const {
        afDockSlot* slot = manager->slotOf(controller);
        return slot ? dynamic_cast<EditorWrapper*>(slot->getView()) : nullptr;
    }
    // Null until a bar has been made for this tab. A bar that was made and then hidden is still
    // found, which is why barShown also asks for visibility.
    InlineMessage* barOf(DocumentController* controller) const {
        EditorWrapper* wrapper = wrapperOf(controller);
        return wrapper ? dynamic_cast<InlineMessage*>(wrapper->getTopArea()->findChild(L"file_changed")) : nullptr;
    }
    bool barShown(DocumentController* controller) const {
        InlineMessage* bar = barOf(controller);
        return bar && bar->isVisible();
    }
    // Needs a document that has a tab. The id carries the tab's mark: SLOT_DOCUMENT when nothing
    // is pending, SLOT_CHANGED_ON_DISK after an outside change.
    uint32_t slotId(DocumentController* controller) const { return manager->slotOf(controller)->getId(); }
    // Writes the file behind the document's back and waits, bounded, for the watcher.
    ::testing::AssertionResult changeOnDisk(DocumentController* controller, const std::string& text) {
        writeNativeFile(controller->getFilePath(), text);
        // The offset grows with each call (11, then 12), so two changes made in quick succession
        // still get different write times.
        zemtest::setNativeLastWriteLater(controller->getFilePath(), 10 + ++m_touches);
        // The wait proves something only if no change was pending before the call; an older
        // pending change would satisfy it at once.
        if (window.pumpUntil([&] { return controller->isFileChangedPending(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the change to " << readNativeFile(controller->getFilePath()) << " never arrived";
    }
    // Matches the whole text, ampersand included, and also finds the buttons of a hidden bar. Null
    // when there is no bar or no such button.
    afControlButton* barButton(DocumentController* controller, const std::wstring& text) const {
        InlineMessage* bar = barOf(controller);
        afLayoutLinear* row = bar ? bar->getButtonLayout() : nullptr;
        for (int i = 0; row && i < row->getChildCount(); ++i) {
            auto* button = dynamic_cast<afControlButton*>(row->getChildAt(i));
            if (button && button->getText() == text)
                return button;
        }
        return nullptr;
    }
    std::wstring textOf(DocumentController* controller) {
        std::wstring all;
        EditBracket bracket(*controller, DocumentController::EDIT_READ);
        controller->getAllText(all);
        return all;
    }

private:
    // Starts at zero for each test, as the framework makes a new fixture object for every one.
    int m_touches = 0;
};

// Caught: a file removed by another program closed unasked, as unmodified: its text was then
// nowhere. A file changed on disk but still there closes unasked: the disk has its text.
TEST_F(ChangedOnDiskBarTest, ADocumentWhoseFileWasRemovedIsAskedAboutBeforeClosing) {
    DocumentController* kept = open(file(L"kept.txt"));
    DocumentController* a = open(file(L"a.txt", "only copy\n"));
    ASSERT_TRUE(changeOnDisk(kept, "changed elsewhere\n"));
    std::vector<DocumentController*> list{kept};
    // No answer is prepared here, since no question is expected; the document stays in the list as
    // one that may close.
    EXPECT_TRUE(manager->confirmClose(list));
    EXPECT_EQ(1u, list.size());

    ASSERT_TRUE(DeleteFileW(a->getFilePath().c_str()));
    ASSERT_TRUE(window.pumpUntil([&] { return a->isFileChangedPending(); })) << "the removal never arrived";
    // With no edits in the document, the question below can come only from the missing file.
    ASSERT_FALSE(a->isModified());
    list = {a};
    Prompt prompt = answering(RESULT_CANCEL, [&] { EXPECT_FALSE(manager->confirmClose(list)); });
    EXPECT_EQ(L"Closing modified file...", prompt.title);
    EXPECT_TRUE(list.empty());
    // The cancelled run emptied the list, so it has to be filled again before the second try.
    list = {a};
    answering(RESULT_SAVE, [&] { EXPECT_TRUE(manager->confirmClose(list)); });
    // Save has written the document's text back, so the removed file exists again.
    EXPECT_EQ("only copy\n", readNativeFile(folder + L"a.txt"));
}

TEST_F(ChangedOnDiskBarTest, TheBarShowsOnlyOnTheActiveTabOfAChangedFile) {
    DocumentController* a = open(file(L"a.txt"));
    DocumentController* b = open(file(L"b.txt"));
    manager->activateTab(a);
    ASSERT_TRUE(changeOnDisk(a, "text\nfrom outside\n"));
    EXPECT_EQ(FileManager::SLOT_CHANGED_ON_DISK, slotId(a));
    EXPECT_EQ(ViewVirtualButton::STATE_WARNING, DockSimple::getButton(manager->slotOf(a))->getState());
    ASSERT_TRUE(barShown(a));
    InlineMessage* bar = barOf(a);
    std::vector<std::wstring> labels;
    collectLabels(bar, labels);
    EXPECT_EQ(std::vector<std::wstring>{L"The file has been changed."}, labels);
    EXPECT_NE(nullptr, barButton(a, L"&Reload"));
    EXPECT_NE(nullptr, barButton(a, L"&Ignore"));

    // A change to a file in the background marks its tab; the bar waits for the tab.
    ASSERT_TRUE(changeOnDisk(b, "b from outside\n"));
    EXPECT_EQ(FileManager::SLOT_CHANGED_ON_DISK, slotId(b));
    // No bar has been made yet, as opposed to one that is hidden.
    EXPECT_EQ(nullptr, barOf(b));

    manager->activateTab(b);
    EXPECT_FALSE(barShown(a));
    EXPECT_TRUE(barShown(b));
    manager->activateTab(a);
    EXPECT_FALSE(barShown(b));
    ASSERT_TRUE(barShown(a));
    EXPECT_EQ(bar, barOf(a)) << "the hidden bar is shown again, not made anew";
    // collectLabels appends. One label and two buttons, as at first, show that switching tabs did
    // not fill the same bar a second time.
    labels.clear();
    collectLabels(bar, labels);
    EXPECT_EQ(1u, labels.size());
    EXPECT_EQ(2, bar->getButtonLayout()->getChildCount());

    // Ignore keeps the text and takes bar and mark away.
    barButton(a, L"&Ignore")->click();
    EXPECT_FALSE(a->isFileChangedPending());
    EXPECT_FALSE(barShown(a));
    EXPECT_EQ(FileManager::SLOT_DOCUMENT, slotId(a));
    EXPECT_NE(ViewVirtualButton::STATE_WARNING, DockSimple::getButton(manager->slotOf(a))->getState());
    EXPECT_EQ(L"text\n", textOf(a));
    EXPECT_EQ(FileManager::SLOT_CHANGED_ON_DISK, slotId(b)) << "the other document keeps its mark";
}

// Saving writes the document's text over the change: the bar's "The file has been changed."
// stayed, and its Reload would have read back what was just saved.
TEST_F(ChangedOnDiskBarTest, SavingOverAChangeTakesTheBarAway) {
    DocumentController* a = open(file(L"a.txt"));
    manager->activateTab(a);
    // The text goes in at the start, so "text\n" becomes "mine text\n", which is what the save
    // must leave in the file.
    type(a, L"mine ");
    ASSERT_TRUE(changeOnDisk(a, "from outside\n"));
    ASSERT_TRUE(barShown(a));
    ASSERT_TRUE(manager->save(a));
    EXPECT_EQ("mine text\n", readNativeFile(a->getFilePath()));
    EXPECT_FALSE(a->isFileChangedPending());
    EXPECT_FALSE(barShown(a));
    EXPECT_EQ(FileManager::SLOT_DOCUMENT, slotId(a));
}

// A document saved onto the file of another open one, as Save As over it does: the other's
// text was no longer the file's and nothing said so, and whichever was saved last won.
TEST_F(ChangedOnDiskBarTest, SavingOntoTheFileOfAnotherTabMarksThatTab) {
    DocumentController* a = open(file(L"a.txt"));
    DocumentController* b = open(file(L"b.txt", "second\n"));
    manager->activateTab(a);
    std::unique_ptr<zem::ErrorObject> error;
    // Saves through the document manager instead of the file manager. Nothing is pumped before the
    // checks, so a's mark and bar must be there when the save returns.
    ASSERT_TRUE(documents->saveDocument(b->getDocument(), a->getFilePath().c_str(), error));
    EXPECT_EQ("second\n", readNativeFile(a->getFilePath()));
    EXPECT_TRUE(a->isFileChangedPending());
    ASSERT_TRUE(barShown(a));
    EXPECT_FALSE(b->isFileChangedPending());

    // Either one saved tells the other.
    barButton(a, L"&Ignore")->click();
    type(a, L"first ");
    ASSERT_TRUE(manager->save(a));
    EXPECT_FALSE(a->isFileChangedPending());
    EXPECT_TRUE(b->isFileChangedPending());
}

// One row is one round of the test below. In "edits kept", "q " typed before "text\n" gives "q
// text\n"; Cancel leaves that text, the bar and the modified state in place.
struct ReloadCase {
    const char* name;
    bool modified;         // typed into before the reload
    bool removed;          // the file is gone by the time of the reload
    const wchar_t* answer; // the button pressed on the question, or null when none comes
    const wchar_t* text;   // the document's text afterwards
    bool barAfter;
    bool modifiedAfter;
};

TEST_F(ChangedOnDiskBarTest, ReloadReadsTheFileAskingFirstWhenThereAreEdits) {
    const ReloadCase cases[] = {
        {"clean", false, false, nullptr, L"new\n", false, false},
        {"edits kept", true, false, L"&Cancel", L"q text\n", true, true},
        {"edits dropped", true, false, L"&Reload", L"new\n", false, false},
        {"file gone", false, true, L"&OK", L"text\n", false, false},
    };
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round writes a.txt anew with "text\n", which relies on the previous round having
        // closed its document.
        DocumentController* a = open(file(L"a.txt"));
        manager->activateTab(a);
        ASSERT_TRUE(changeOnDisk(a, "new\n"));
        if (c.modified)
            type(a, L"q ");
        // Deleted after the change has arrived and with no pumping in between, so the reload
        // itself runs into the missing file. The text is kept, yet the bar goes.
        if (c.removed)
            DeleteFileW(a->getFilePath().c_str());
        SeenPrompt seen;
        std::vector<PromptStep> steps;
        if (c.answer)
            steps.push_back(answerPrompt(c.answer, &seen));
        afControlButton* reload = barButton(a, L"&Reload");
        ASSERT_NE(nullptr, reload);
        EXPECT_EQ(0u, runWithPrompts([&] { reload->click(); }, steps));
        EXPECT_EQ(c.text, textOf(a));
        EXPECT_EQ(c.barAfter, barShown(a));
        EXPECT_EQ(c.modifiedAfter, a->isModified());
        if (c.modified) {
            EXPECT_EQ(L"Reloading modified file...", seen.title);
            EXPECT_EQ(
                (std::vector<std::wstring>{L"Reload this file and lose your changes?", L"a.txt", folder + L"a.txt"}),
                seen.labels);
            EXPECT_EQ((std::vector<std::wstring>{L"&Reload", L"&Cancel"}), seen.buttons);
        }
        if (c.removed) {
            EXPECT_EQ(L"Error", seen.title);
            EXPECT_TRUE(seen.hasLabel(L"Unable to open file"));
            EXPECT_TRUE(seen.hasLabel(folder + L"a.txt"));
        }
        // The result is not checked, unlike above: "edits kept" leaves edits to ask about, while
        // "clean" leaves nothing to discard.
        runWithPrompts([&] { manager->closeAll(nullptr); }, {answerPrompt(L"&Discard")});
        ASSERT_EQ(0u, manager->getOpen().size());
    }
}

TEST_F(ChangedOnDiskBarTest, TheReloadActionAsksAboutEditsWithoutAChangeOnDisk) {
    DocumentController* a = open(file(L"a.txt"));
    manager->activateTab(a);
    // There is no wait for the watcher here. The different content serves to tell a real read from
    // the disk, "other\n", from the kept "q text\n".
    writeNativeFile(folder + L"a.txt", "other\n");
    type(a, L"q ");
    SeenPrompt seen;
    EXPECT_EQ(0u, runWithPrompts([&] { manager->onReload(nullptr); }, {answerPrompt(L"&Cancel", &seen)}));
    EXPECT_EQ(L"Reloading modified file...", seen.title);
    EXPECT_EQ(L"q text\n", textOf(a));
    EXPECT_EQ(0u, runWithPrompts([&] { manager->onReload(nullptr); }, {answerPrompt(L"&Reload")}));
    EXPECT_EQ(L"other\n", textOf(a));
    EXPECT_FALSE(a->isModified());

    // An untitled document has nothing to read.
    DocumentController* untitled = manager->newDocument();
    manager->activateTab(untitled);
    type(untitled, L"x");
    // The empty step list means no box may come up, even though the document has typed text that a
    // reload would lose.
    EXPECT_EQ(0u, runWithPrompts([&] { manager->onReload(nullptr); }, {}));
    EXPECT_EQ(L"x", textOf(untitled));
}

TEST(InlineMessageTest, PaintsItsFillUnlessItsStyleIsZeroAndAlwaysItsFrame) {
    if (!afResources::exists())
        afResources::create();
    WidgetPalette palette;
    // Without gradients the fill is a single flat colour, so one pixel is enough to compare.
    palette.setGradientMode(false);
    uitest::TestWidget host(nullptr, false);
    host.afViewPlatform::create();
    struct Case {
        int style;
        COLORREF inside;
    } const cases[] = {{0, RGB(1, 2, 3)}, {InlineMessage::DEFAULT_STYLE, palette.getFill(4).flat}};
    for (const Case& c : cases) {
        InlineMessage bar(&host);
        bar.setStyle(c.style);
        bar.setFrame(afRect(0, 0, 60, 20));
        // The bitmap starts in the colour expected for style 0, so a bar that paints no fill
        // leaves it showing in the middle.
        corveltest::DibTarget target(60, 20, RGB(1, 2, 3));
        std::unique_ptr<afCanvas> canvas = afCanvas::create(target.dc());
        EXPECT_TRUE(bar.onDraw(canvas.get(), nullptr));
        EXPECT_EQ(c.inside, target.pixel(30, 10)) << "style " << c.style;
        // Row 19 is the last of the 20 rows, where the frame's bottom edge lies; it is expected
        // for both styles.
        EXPECT_EQ(palette.color(5), target.pixel(30, 19)) << "style " << c.style;
    }
}

} // namespace

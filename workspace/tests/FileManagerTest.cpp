/*
 * Runs a file manager through opening, closing and listing documents, and checks its tabs, its
 * open list, its questions and the files on disk. The tests share the fixture's manager, tabs and
 * editor and work on files made in its folder. A question is answered by wrapping the call in
 * answering, which hands back what was shown, with an empty title when nothing was asked. Tabs
 * give up their editors through deferred deletion, so the tests that count windows flush it before
 * the final count. Text, selection and format changes made directly on a document sit inside an
 * EditBracket scoped to end before the next manager call.
 */
#include "FileManagerFixture.h"

#include "corvel/ui/afDeferredDelete.h"

#include <algorithm>
#include <cwchar>

using namespace filemanagertest;

namespace {

// The windows of this thread whose class is that of the fixture's editor.
struct ClassCount {
    // Room for 63 characters and the terminator. GetClassNameW cuts longer names, on both sides of
    // the comparison alike.
    wchar_t className[64];
    int found;
};

// Serves both enumerations. The data is the address of a ClassCount on the caller's stack, which
// is sound because the enumerations finish before they return.
BOOL CALLBACK countIfSameClass(HWND window, LPARAM data) {
    auto* count = reinterpret_cast<ClassCount*>(data);
    wchar_t name[64] = {0};
    GetClassNameW(window, name, 64);
    if (wcscmp(name, count->className) == 0)
        ++count->found;
    // Going on is what makes this a count: FALSE would end the enumeration at this window.
    return TRUE;
}

// EnumThreadWindows reports no child windows, so a top-level window is checked itself and then
// everything below it. EnumChildWindows descends into grandchildren too, so no recursion is
// needed.
BOOL CALLBACK countInTopLevel(HWND top, LPARAM data) {
    countIfSameClass(top, data);
    EnumChildWindows(top, &countIfSameClass, data);
    return TRUE;
}

// The handle serves to learn the class name, so it must be a live editor. That editor is counted
// as well, hence the callers compare with an earlier count and not with zero.
int editorWindowCount(HWND anyEditor) {
    ClassCount count{{0}, 0};
    GetClassNameW(anyEditor, count.className, 64);
    EnumThreadWindows(GetCurrentThreadId(), &countInTopLevel, reinterpret_cast<LPARAM>(&count));
    return count.found;
}

TEST_F(FileManagerTest, AFileOpenTwiceHasOneTabWhateverItsCaseAndSlashes) {
    std::wstring path = file(L"a.txt");
    DocumentController* first = open(path);
    ASSERT_NE(nullptr, first);
    std::wstring other = path;
    // Changes case and separators at once: C:\T\a.txt would become C:/T/A.TXT.
    for (wchar_t& c : other)
        c = c == L'\\' ? L'/' : static_cast<wchar_t>(towupper(c));
    // The same pointer shows that the open document was found again, not loaded a second time.
    EXPECT_EQ(first, open(other));
    EXPECT_EQ(1, tabs->getSlotCount());
    EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, tabTexts());
    // The folder ends in a separator, as the paths built from it elsewhere need. The title keeps
    // the spelling of the first open.
    EXPECT_EQ(L"a.txt - " + folder, FileManager::captionOf(first));
}

TEST_F(FileManagerTest, TheLoneCleanUntitledTabMakesWayForAFile) {
    DocumentController* untitled = manager->newDocument();
    ASSERT_NE(nullptr, untitled);
    open(file(L"a.txt"));
    // One document, not two: the untitled one was neither typed into nor accompanied by another
    // tab.
    EXPECT_EQ(1u, manager->getOpen().size());
    EXPECT_EQ(std::vector<std::wstring>{L"a.txt"}, tabTexts());

    // A modified untitled document stays beside the new file.
    type(manager->newDocument(), L"x");
    open(file(L"b.txt"));
    // The three are a.txt, the untitled document holding "x", and b.txt.
    EXPECT_EQ(3u, manager->getOpen().size());
}

// The replaced untitled tab's editor window once stayed beside the file's.
TEST_F(FileManagerTest, TheReplacedUntitledTabTakesItsEditorWindowAlong) {
    // The baseline includes the fixture's own editor, so the checks below look for exactly one
    // more.
    int before = editorWindowCount(editor->getHandle());
    manager->activateTab(manager->newDocument());
    EXPECT_EQ(before + 1, editorWindowCount(editor->getHandle()));
    manager->activateTab(open(file(L"a.txt")));
    // No main loop runs here, so the deferred deletion of the replaced editor is carried out by
    // hand. Counting earlier could still find both windows.
    afDeferredDelete::flush();
    EXPECT_EQ(before + 1, editorWindowCount(editor->getHandle()));
}

// Every closed tab once kept its hidden editor window, a USER and GDI cost, until exit.
TEST_F(FileManagerTest, FiveHundredDocumentsOpenedAndClosedLeaveNoWindowsBehind) {
    std::wstring path = file(L"a.txt");
    HANDLE self = GetCurrentProcess();
    int windows = editorWindowCount(editor->getHandle());
    // Both counts are for the whole process, so unrelated objects may shift them a little. The
    // margin of 8 below allows for that, while one object lost per round would add 500.
    DWORD user = GetGuiResources(self, GR_USEROBJECTS);
    DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS);
    for (int i = 0; i < 500; ++i) {
        // Odd rounds open the file and even rounds make an untitled document, 250 of each, so both
        // kinds of tab are covered.
        DocumentController* document = i % 2 ? open(path) : manager->newDocument();
        manager->activateTab(document);
        // Nothing was typed, so the tab closes without a question that would stall the loop.
        ASSERT_TRUE(tabs->removeSlot(manager->slotOf(document)));
        // As the main loop does after each message.
        afDeferredDelete::flush();
    }
    pump();
    EXPECT_EQ(windows, editorWindowCount(editor->getHandle()));
    // Zero where the system does not count them.
    EXPECT_LE(GetGuiResources(self, GR_USEROBJECTS), user + 8);
    EXPECT_LE(GetGuiResources(self, GR_GDIOBJECTS), gdi + 8);
}

TEST_F(FileManagerTest, AFailedOpenGivesTheErrorAndNoTab) {
    // Two ways to fail: a file that does not exist, and a folder given where a file is expected.
    const std::wstring paths[] = {folder + L"missing.txt", folder};
    for (const std::wstring& path : paths) {
        // The pair holds the error first and the document second. A failed open fills the first
        // and leaves the second null.
        FileManager::OpenResult result = manager->open(path.c_str());
        EXPECT_EQ(nullptr, result.second);
        EXPECT_NE(nullptr, result.first.get());
    }
    EXPECT_EQ(0, tabs->getSlotCount());
    EXPECT_EQ(nullptr, manager->openEntry(RecentFileEntry()).second);
}

TEST_F(FileManagerTest, SeveralFilesOpenSideBySideAtThePlaceGiven) {
    open(file(L"a.txt"));
    open(file(L"z.txt"));
    // Starts at tab 1, between a.txt and z.txt. The missing file uses up no place: b.txt goes to 1
    // and c.txt to 2, which pushes z.txt to 3.
    manager->openFiles({file(L"b.txt"), folder + L"missing.txt", file(L"c.txt")}, nullptr, 1);
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.txt", L"z.txt"}), tabTexts());
    ASSERT_EQ(4u, manager->getOpen().size());
    // The open list follows the tabs, not the order of opening: c.txt was opened last yet stands
    // before z.txt.
    EXPECT_EQ(L"c.txt", manager->getOpen()[2]->getTitle());
}

TEST_F(FileManagerTest, TheRecentListKeepsTenExistingFilesOnceEachNewestLast) {
    // Eleven files, f0 to f10, are one more than the list holds, so f0 falls out and f1 becomes
    // the oldest.
    for (int i = 0; i < 11; ++i) {
        RecentFileEntry entry;
        entry.filePath = file((L"f" + std::to_wstring(i) + L".txt").c_str());
        manager->addRecent(entry);
    }
    ASSERT_EQ(10u, manager->getRecent().size());
    EXPECT_EQ(folder + L"f1.txt", manager->getRecent().front().filePath);

    RecentFileEntry again;
    // The same file as the oldest entry, in other case. It moves to the end with the new spelling,
    // and the count stays at ten because nothing is added.
    again.filePath = folder + L"F1.TXT";
    manager->addRecent(again);
    EXPECT_EQ(10u, manager->getRecent().size());
    EXPECT_EQ(folder + L"F1.TXT", manager->getRecent().back().filePath);

    RecentFileEntry gone;
    // This file was not created, so the entry is refused and the end of the list stays as it was.
    gone.filePath = folder + L"gone.txt";
    manager->addRecent(gone);
    EXPECT_EQ(folder + L"F1.TXT", manager->getRecent().back().filePath);
}

TEST_F(FileManagerTest, TheRecentMenuListsNewestFirstOrSaysThereIsNone) {
    std::unique_ptr<afMenu> popup = afMenu::createPopup(L"&Recent Files");
    afMenu& menu = *popup;
    manager->fillRecentMenu(&menu);
    // An empty list still yields one item, the notice, so the submenu is not blank.
    ASSERT_EQ(1u, menu.children().size());
    EXPECT_EQ(L"No recent files.", menu.children()[0]->getTitle());

    DocumentController* a = open(file(L"a.txt", "one\ntwo\nthree\n"));
    open(file(L"b.txt"));
    {
        // The caret is moved after the file was opened, so the recent entry has to take its
        // position later than that for the reopening below to restore it.
        EditBracket bracket(*a, DocumentController::EDIT_READ);
        Selection* selection = a->beginChangeBatch();
        selection->select(TextPosition(2, 3), TextPosition(2, 3), Selection::CARET_ANCHOR, Selection::ID_START_OVER);
        a->endChangeBatch();
    }
    EXPECT_TRUE(manager->closeAll(nullptr));
    EXPECT_EQ(0u, manager->getOpen().size());
    manager->fillRecentMenu(&menu);
    // Two items, not three: filling the menu again removes the earlier notice instead of adding to
    // it.
    ASSERT_EQ(2u, menu.children().size());
    EXPECT_EQ(folder + L"b.txt", menu.children()[0]->getTitle());
    EXPECT_EQ(folder + L"a.txt", menu.children()[1]->getTitle());

    // Choosing a.txt reopens it with the caret where it was.
    static_cast<afMenuItem*>(menu.children()[1])->activate(nullptr);
    ASSERT_EQ(1u, manager->getOpen().size());
    const TextPosition& caret = manager->getOpen()[0]->getSelection()->getCaret();
    EXPECT_EQ(2, caret.line);
    EXPECT_EQ(3, caret.offset);
}

TEST_F(FileManagerTest, OneModifiedDocumentIsAskedAboutWithItsNameAndPath) {
    DocumentController* a = open(file(L"a.txt"));
    type(a, L"changed ");
    std::vector<DocumentController*> list{a};
    // Cancelling empties the caller's list, so nothing remains to be closed. The list is therefore
    // filled anew before the next call.
    Prompt prompt = answering(RESULT_CANCEL, [&] { manager->confirmClose(list); });
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(L"Closing modified file...", prompt.title);
    EXPECT_EQ((std::vector<std::wstring>{L"&Save", L"&Discard", L"&Cancel"}), prompt.buttons);
    EXPECT_EQ((std::vector<std::wstring>{L"Save this file before closing?", L"a.txt", folder + L"a.txt"}),
              prompt.labels);

    list = {a};
    // Discard keeps the document in the list as one to close. confirmClose itself closes nothing
    // and leaves the document modified, which is why the next call asks again.
    answering(RESULT_DISCARD, [&] { EXPECT_TRUE(manager->confirmClose(list)); });
    EXPECT_EQ(1u, list.size());

    list = {a};
    answering(RESULT_SAVE, [&] { EXPECT_TRUE(manager->confirmClose(list)); });
    EXPECT_FALSE(a->isModified());
    // The typed text goes before the "text\n" the file was made with.
    EXPECT_EQ("changed text\n", readNativeFile(folder + L"a.txt"));

    // Nothing to lose: an empty modified untitled document closes unasked.
    DocumentController* empty = manager->newDocument();
    type(empty, L"x");
    {
        EditBracket bracket(*empty, DocumentController::EDIT_WRITE);
        empty->setText(L"");
    }
    list = {empty};
    EXPECT_TRUE(manager->confirmClose(list));

    // Caught: a file whose whole text was deleted closed unasked, keeping its old text.
    {
        EditBracket bracket(*a, DocumentController::EDIT_WRITE);
        a->setText(L"");
    }
    // Were the document not modified here, the question below would not be expected and the check
    // would prove nothing.
    ASSERT_TRUE(a->isModified());
    list = {a};
    prompt = answering(RESULT_SAVE, [&] { EXPECT_TRUE(manager->confirmClose(list)); });
    EXPECT_EQ(L"Closing modified file...", prompt.title);
    EXPECT_EQ("", readNativeFile(folder + L"a.txt"));
}

// A line ending or an encoding chosen for a file is a change the file does not have yet:
// closing dropped it unasked, the file keeping its old bytes. Undoing text does not take
// it back; choosing what the file already has is no change.
TEST_F(FileManagerTest, ANewFormatIsAskedAboutBeforeClosing) {
    DocumentController* a = open(file(L"a.txt"));
    {
        EditBracket bracket(*a, DocumentController::EDIT_WRITE);
        // Setting the values the document already has must leave it unmodified.
        a->setLineEnding(a->getSettings().lineEnding);
        a->setEncoding(a->getSettings().codePage);
    }
    EXPECT_FALSE(a->isModified()) << "the file's own format chosen again";

    {
        EditBracket bracket(*a, DocumentController::EDIT_WRITE);
        a->setLineEnding(0); // CR+LF
    }
    EXPECT_TRUE(a->isModified());
    type(a, L"x");
    // Takes back the typed "x" but not the line ending, which is why the document is still
    // modified afterwards.
    EXPECT_TRUE(a->undo());
    EXPECT_TRUE(a->isModified()) << "an undo brought the text back, not the bytes";
    std::vector<DocumentController*> list{a};
    Prompt prompt = answering(RESULT_SAVE, [&] { EXPECT_TRUE(manager->confirmClose(list)); });
    EXPECT_EQ(L"Closing modified file...", prompt.title);
    // The "\n" of the original file is written as "\r\n", so the chosen ending reached the disk.
    EXPECT_EQ("text\r\n", readNativeFile(folder + L"a.txt"));
    EXPECT_FALSE(a->isModified());

    DocumentController* b = open(file(L"b.txt"));
    {
        EditBracket bracket(*b, DocumentController::EDIT_WRITE);
        // Picks whichever of the two the file does not have, so this is a real change whatever
        // code page was detected.
        b->setEncoding(b->getSettings().codePage == 1252 ? 65001 : 1252); // Windows-1252 or UTF-8
    }
    list = {b};
    prompt = answering(RESULT_CANCEL, [&] { manager->confirmClose(list); });
    EXPECT_EQ(L"Closing modified file...", prompt.title);
}

// Closing the shown tab as Ctrl+W does, on a document typed into and emptied again, untitled
// or with a file, each answer to the question given; after the close the main loop frees the
// tab's editor and the window takes a new document. An untitled document emptied this way
// once ended the program on Ctrl+W.
TEST_F(FileManagerTest, AnEmptiedDocumentClosesThroughItsTabEachAnswerGiven) {
    enum Emptied { DELETED, UNDONE };
    // One row per way of emptying and answering. A null fileAfter means there is no file to
    // compare, "text\n" that the file was left alone, and "" that the emptied text was saved.
    struct Case {
        const char* how;
        bool untitled;
        Emptied emptied;
        uint32_t answer; // 0: no question
        bool closes;
        const char* fileAfter;
    };
    const Case cases[] = {
        {"untitled, deleted", true, DELETED, 0, true, nullptr},
        {"untitled, undone", true, UNDONE, 0, true, nullptr},
        {"file, deleted, discarded", false, DELETED, RESULT_DISCARD, true, "text\n"},
        {"file, deleted, cancelled", false, DELETED, RESULT_CANCEL, false, "text\n"},
        {"file, deleted, saved", false, DELETED, RESULT_SAVE, true, ""},
    };
    const int windows = editorWindowCount(editor->getHandle());
    // Each round must leave no tab behind, because the next one expects a tab count of exactly 0
    // or 1.
    for (const Case& c : cases) {
        std::wstring path = file(L"emptied.txt");
        DocumentController* document = c.untitled ? manager->newDocument() : open(path);
        ASSERT_NE(nullptr, document) << c.how;
        manager->activateTab(document);
        type(document, L"abc");
        if (c.emptied == UNDONE) {
            // Typing may take one undo step or several. The loop ends when the text is gone, or
            // when undo has nothing left, so it cannot run forever.
            while (document->getTextLength() > 0 && document->undo()) {
            }
        } else {
            EditBracket bracket(*document, DocumentController::EDIT_WRITE);
            document->setText(L"");
        }
        ASSERT_EQ(0, document->getTextLength()) << c.how;

        // Where no question is expected, Cancel stands ready: an unexpected one would keep the tab
        // open and show up in the title.
        Prompt prompt = answering(c.answer ? c.answer : RESULT_CANCEL,
                                  [&] { tabs->removeSlot(manager->slotOf(document)); });
        EXPECT_EQ(c.answer ? L"Closing modified file..." : L"", prompt.title) << c.how;
        afDeferredDelete::flush();
        pump();
        // This local name hides the fixture's open function for the rest of the round.
        const auto& open = manager->getOpen();
        // After a close the document may be freed, so its address is compared but not followed. It
        // is used again below just in the case where it stayed open.
        EXPECT_EQ(!c.closes, std::find(open.begin(), open.end(), document) != open.end()) << c.how;
        EXPECT_EQ(c.closes ? 0 : 1, tabs->getSlotCount()) << c.how;
        if (c.fileAfter) {
            EXPECT_EQ(c.fileAfter, readNativeFile(path)) << c.how;
        }
        if (!c.closes) {
            EXPECT_TRUE(document->isModified()) << c.how;
            // The cancelled document is still modified. Discarding it clears the tabs for the new
            // document.
            answering(RESULT_DISCARD, [&] { manager->closeAll(nullptr); });
        }

        // The program goes on: a new document takes text in a tab of its own.
        DocumentController* next = manager->newDocument();
        ASSERT_NE(nullptr, next) << c.how;
        manager->activateTab(next);
        type(next, L"x");
        EXPECT_EQ(1, next->getTextLength()) << c.how;
        {
            EditBracket bracket(*next, DocumentController::EDIT_WRITE);
            // Emptied so that the untitled document closes unasked, as no answer is prepared for
            // this removal.
            next->setText(L"");
        }
        tabs->removeSlot(manager->slotOf(next));
        afDeferredDelete::flush();
        pump();
        EXPECT_TRUE(manager->getOpen().empty()) << c.how;
        EXPECT_EQ(windows, editorWindowCount(editor->getHandle())) << c.how;
    }
}

TEST_F(FileManagerTest, SeveralModifiedDocumentsAreAskedAboutOnce) {
    DocumentController* a = open(file(L"a.txt"));
    DocumentController* untitled = manager->newDocument();
    type(a, L"1");
    type(untitled, L"2");
    // One document with a file and one without, since the question words them differently: the
    // file by name and path, the untitled one as a mere count.
    std::vector<DocumentController*> list{a, untitled};
    Prompt prompt = answering(RESULT_DISCARD, [&] { EXPECT_TRUE(manager->confirmClose(list)); });
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ(L"Closing modified files...", prompt.title);
    EXPECT_EQ((std::vector<std::wstring>{L"&Save all", L"&Discard all", L"&Cancel"}), prompt.buttons);
    EXPECT_EQ((std::vector<std::wstring>{L"Save these 2 files before closing?", L"a.txt", folder + L"a.txt",
                                         L"and 1 untitled file(s)."}),
              prompt.labels);

    // The earlier Discard changed nothing in the documents, so closeAll asks again. Cancelling
    // keeps both open, not just the first.
    answering(RESULT_CANCEL, [&] { EXPECT_FALSE(manager->closeAll(nullptr)); });
    EXPECT_EQ(2u, manager->getOpen().size());
    answering(RESULT_DISCARD, [&] { EXPECT_TRUE(manager->closeAll(nullptr)); });
    EXPECT_EQ(0u, manager->getOpen().size());
    EXPECT_EQ(0, tabs->getSlotCount());
    EXPECT_EQ("text\n", readNativeFile(folder + L"a.txt"));
}

TEST_F(FileManagerTest, RegistersTheTwelveFileActions) {
    const wchar_t* names[] = {L"file.new.default",       L"file.open.default",     L"file.open.quick",
                              L"file.open.session.last", L"file.save.default",     L"file.save.select",
                              L"file.show.in_project",   L"file.show.in_folder",   L"file.close",
                              L"file.close.all",         L"file.close.all_others", L"file.reload"};
    for (const wchar_t* name : names)
        EXPECT_NE(nullptr, registry.findAction(name)) << std::string(name, name + wcslen(name));
    // With the twelve names found above, this count shows that no further action is registered.
    EXPECT_EQ(12u, registry.getActions().size());
}

TEST_F(FileManagerTest, OpenAndLaterDocumentViewsFollowDistractionFreeModeInAndOut) {
    DocumentController* first = manager->newDocument();
    ASSERT_NE(nullptr, editorOf(*manager, first));
    EXPECT_FALSE(editorOf(*manager, first)->isDistractionFree());

    manager->setDistractionFree(true);
    EXPECT_TRUE(editorOf(*manager, first)->isDistractionFree());
    // The mode alters the preset the view shows. The document's own preset is left alone, as the
    // comparison at the end relies on.
    EXPECT_FALSE(editorOf(*manager, first)->getShownPreset().gutterLineNumbers);
    // Created while the mode is on, so the new view has to pick it up from the manager and not
    // from a change it was told about.
    DocumentController* second = manager->newDocument();
    ASSERT_NE(nullptr, editorOf(*manager, second));
    EXPECT_TRUE(editorOf(*manager, second)->isDistractionFree());
    // Switching tabs must not take a view out of the mode.
    manager->activateTab(first);
    EXPECT_TRUE(editorOf(*manager, first)->isDistractionFree());

    manager->setDistractionFree(false);
    for (DocumentController* document : {first, second}) {
        Editor* view = editorOf(*manager, document);
        ASSERT_NE(nullptr, view);
        EXPECT_FALSE(view->isDistractionFree());
        EXPECT_EQ(document->getFacePreset().gutterLineNumbers, view->getShownPreset().gutterLineNumbers);
    }
}

} // namespace

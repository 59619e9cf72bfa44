/*
 * Replays a stored dock layout into a file manager and checks how it offers the files of that
 * layout as the last session, through a button and through the first item of the recent files
 * menu. Each test feeds entries in with restoreLayout, whose closing dock event lets the offer
 * appear, and then opens or closes documents to see the button come and go. Opening the session by
 * either way uses the offer up for the rest of the run.
 */
#include "ButtonInk.h"
#include "FileManagerFixture.h"
#include "PromptSteps.h"
#include "corvel/document/Selection.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/ui/afEvent.h"
#include "corvel/widgets/WidgetPalette.h"
#include "zem/base/Crc.h"

using namespace filemanagertest;
using namespace workspacetest;

namespace {

// A file manager started over a stored layout that held documents.
class SessionButtonTest : public FileManagerTest {
protected:
    void SetUp() override {
        FileManagerTest::SetUp();
        menu = afMenu::createPopup(L"&Recent Files");
        ASSERT_NE(nullptr, menu);
    }
    // The dock layout of the last run held the files, carets away from the start; how many
    // of them the manager took for the last session.
    int restoreLayout(const std::vector<std::wstring>& paths) {
        // Counts accepted slots only, so a path that is refused shows up as a lower number than
        // was passed in.
        int taken = 0;
        for (const std::wstring& path : paths) {
            RecentFileEntry entry;
            entry.filePath = path;
            entry.line = 1;
            JasmineValue stored;
            EXPECT_TRUE(entry.write(stored));
            if (manager->restoreSlot(stored, tabs, -1))
                ++taken;
        }
        // The slots alone are not the whole restore: the end of the deserialize phase has to be
        // reported after the last of them.
        dockEvent(L"deserialize", L"end");
        return taken;
    }
    // The phase travels as a pointer to a local symbol id, valid only during the call.
    void dockEvent(const wchar_t* what, const wchar_t* phase) {
        uint32_t detail = zem::symbolId(phase);
        manager->onDockEvent(zem::symbolId(what), &detail);
    }
    // A button that was never made counts as not shown, so callers need no null check of their
    // own.
    bool buttonShown() const {
        ViewVirtualButton* button = manager->getSessionButton();
        return button && button->isVisible();
    }
    // Calls the button's mouse handlers directly, so neither a message loop nor the button's
    // position is involved.
    void clickButton() {
        ViewVirtualButton* button = manager->getSessionButton();
        ASSERT_NE(nullptr, button);
        MSG msg{};
        msg.hwnd = tabs->getHandle();
        afEvent click(msg, 1);
        button->onMouseDown(&click);
        button->onMouseUp(&click);
    }
    // Refills the menu on each call, so take item pointers from it only after the latest call.
    std::vector<std::wstring> menuTexts() {
        manager->fillRecentMenu(menu.get());
        std::vector<std::wstring> texts;
        for (afMenuNode* node : menu->children())
            texts.push_back(node->getKind() == afMenuNode::SEPARATOR ? L"-" : node->getTitle());
        return texts;
    }
    std::unique_ptr<afMenu> menu;
};

TEST_F(SessionButtonTest, AStartWithALastSessionOffersItAndOpensItWhenAsked) {
    std::wstring a = file(L"a.txt", "one\ntwo\n");
    std::wstring b = file(L"b.txt", "one\ntwo\n");
    EXPECT_EQ(2, restoreLayout({a, b}));
    manager->restoreSession();
    ASSERT_EQ(1u, manager->getOpen().size());
    EXPECT_TRUE(manager->getOpen()[0]->getFilePath().empty()) << "nothing of the session opens unasked";
    ASSERT_TRUE(buttonShown());
    ViewVirtualButton* button = manager->getSessionButton();
    EXPECT_EQ(L"Open previous session", button->getLabel());
    EXPECT_EQ(L"(2)", button->getText());
    EXPECT_EQ(9, button->getTextFlags());
    EXPECT_EQ((std::vector<std::wstring>{L"Op&en Last Session (2)", L"-", L"No recent files."}), menuTexts());

    clickButton();
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt"}), tabTexts())
        << "the files take the place of the clean untitled tab";
    for (DocumentController* opened : manager->getOpen())
        EXPECT_EQ(0, opened->getSelection()->getCaret().line) << "a session opens at the start";
    EXPECT_FALSE(buttonShown());
    EXPECT_TRUE(manager->getLastSession().empty());
    EXPECT_EQ(std::vector<std::wstring>{L"No recent files."}, menuTexts());

    // Once opened, it is not offered again in this run.
    EXPECT_TRUE(manager->closeAll(nullptr));
    // No more than one document is open now, which would show the button if a session were still
    // on offer.
    EXPECT_FALSE(buttonShown());
}

// Its words end before the button does: "(2)" and the first tab's title read as one phrase.
TEST_F(SessionButtonTest, TheButtonLeavesRoomAfterItsWords) {
    WidgetPalette palette;
    palette.setGradientMode(false);
    EXPECT_EQ(2, restoreLayout({file(L"a.txt"), file(L"b.txt")}));
    manager->restoreSession();
    ASSERT_TRUE(buttonShown());
    // The button's frame is read below, so the tabs are first measured and laid out at one fixed
    // size, 600 by 200.
    tabs->measure(afMeasureSpec::make(afMeasureSpec::EXACTLY, 600), afMeasureSpec::make(afMeasureSpec::EXACTLY, 200));
    tabs->setFrameRect(0, 0, 600, 200);
    tabs->layout();
    ViewVirtualButton* button = manager->getSessionButton();
    // A button no wider than TEXT_END would have no room after its words, so the width is asserted
    // before the drawing is examined.
    ASSERT_GT(button->getFrame().width(), ViewVirtualButton::TEXT_END);
    EXPECT_EQ(0, workspacetest::drawButton(button).pastEnd);
}

TEST_F(SessionButtonTest, TheButtonShowsWhileAtMostOneDocumentIsOpen) {
    dockEvent(L"deserialize", L"end");
    EXPECT_EQ(nullptr, manager->getSessionButton()) << "no last session, no button";
    std::wstring a = file(L"a.txt");
    std::wstring b = file(L"b.txt");
    std::wstring upper = a;
    // Windows file names ignore case, so the upper-case path names the same file as a.
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(towupper(c));
    dockEvent(L"serialize", L"end");
    EXPECT_EQ(nullptr, manager->getSessionButton()) << "only a restored layout shows it";
    // Caught: a file gone since the last run was left out of the offer.
    EXPECT_EQ(3, restoreLayout({a, folder + L"gone.txt", b, upper}));
    // Four paths went in and three were taken: a, the missing file and b.
    ASSERT_EQ(3u, manager->getLastSession().size()) << "a file that comes twice is offered once";
    ASSERT_TRUE(buttonShown());
    EXPECT_EQ(L"(3)", manager->getSessionButton()->getText());
    EXPECT_EQ(L"Op&en Last Session (3)", menuTexts().front());

    DocumentController* x = open(file(L"x.txt"));
    EXPECT_TRUE(buttonShown());
    DocumentController* y = open(file(L"y.txt"));
    EXPECT_FALSE(buttonShown());
    manager->activateTab(y);
    manager->onClose(nullptr);
    EXPECT_TRUE(buttonShown()) << "one document left";

    // The submenu's item opens the session too; the files gone are skipped without a box.
    DeleteFileW(b.c_str());
    // The menu is filled again so that its first child is the current session item.
    menuTexts();
    auto* item = static_cast<afMenuItem*>(menu->children()[0]);
    SeenPrompt seen;
    // One step left over means that no box was answered. A box without an OK button would be
    // closed and leave the step too, which is why the recorded labels are checked next.
    EXPECT_EQ(1u, runWithPrompts([&] { item->activate(nullptr); }, {answerPrompt(L"&OK", &seen)})) << "no box";
    EXPECT_TRUE(seen.labels.empty());
    EXPECT_EQ((std::vector<std::wstring>{L"x.txt", L"a.txt"}), tabTexts());
    EXPECT_FALSE(buttonShown());
    manager->activateTab(x);
    manager->onClose(nullptr);
    // Back to a single document, as when the button showed before, but the offer has been used.
    EXPECT_FALSE(buttonShown()) << "the session was opened";
}

} // namespace

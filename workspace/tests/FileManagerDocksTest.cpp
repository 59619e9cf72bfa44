// Documents whose tabs the user dragged out of the document tabs into another dock: the
// tab keeps its label there, and the document the user works in is the one Save, Close and
// the caption mean, whichever dock shows it.
#include "FileManagerFixture.h"

#include "corvel/app/DockManager.h"
#include "corvel/ui/afWindow.h"

#include <memory>

using namespace filemanagertest;

namespace {

// A window for the caption only; it stays unmapped.
class CaptionWindow : public afWindow {
public:
    CaptionWindow() : afWindow(nullptr) {}
    bool buildSeed(Seed& seed) override {
        afWindow::buildSeed(seed);
        seed.width = 300;
        seed.height = 200;
        return true;
    }
};

class FileManagerDocksTest : public FileManagerTest {
protected:
    void SetUp() override {
        // The manager hears of the docks' focus from the dock manager, made before it.
        docks = std::make_unique<DockManager>();
        FileManagerTest::SetUp();
        sidebar = Tabs::create(host);
        ASSERT_NE(nullptr, sidebar);
        tabs->setFrameRect(0, 0, 200, 240);
        sidebar->setFrameRect(200, 0, 200, 240);
        docks->registerDock(L"main.tabs", tabs);
        docks->registerDock(L"main.left", sidebar);
        caption = std::make_unique<CaptionWindow>();
        caption->create();
        manager->setMainWindow(caption.get());
    }
    void TearDown() override {
        manager->setMainWindow(nullptr);
        FileManagerTest::TearDown();
        if (caption && caption->getHandle())
            DestroyWindow(caption->getHandle());
        caption.reset();
        docks.reset();
    }

    // Opens a.txt and b.txt side by side and drags a's tab into the sidebar, where it is shown.
    void openAndMoveFirst() {
        first = open(file(L"a.txt", "first\n"));
        second = open(file(L"b.txt", "second\n"));
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        manager->activateTab(first);
        ASSERT_EQ(0, sidebar->insertSlot(manager->slotOf(first), -1));
        sidebar->setActiveSlot(sidebar->getSlot(0));
    }
    // The keyboard goes into the document's editor, as a click in it does.
    void focusEditorOf(DocumentController* document) {
        Editor* shown = editorOf(*manager, document);
        ASSERT_NE(nullptr, shown);
        SetFocus(shown->getHandle());
        ASSERT_EQ(shown->getHandle(), GetFocus());
    }
    std::wstring sidebarLabel() const {
        ViewVirtualButton* button = DockSimple::getButton(sidebar->getSlot(0));
        return button ? button->getText() : L"<no button>";
    }

    std::unique_ptr<DockManager> docks;
    Tabs* sidebar = nullptr;
    std::unique_ptr<CaptionWindow> caption;
    DocumentController* first = nullptr;
    DocumentController* second = nullptr;
};

// Caught: the moved tab showed no title, since its document's tab was looked for in the
// document tabs only.
TEST_F(FileManagerDocksTest, AMovedTabKeepsItsLabel) {
    openAndMoveFirst();
    EXPECT_EQ(L"a.txt", sidebarLabel());
    EXPECT_EQ((std::vector<std::wstring>{L"b.txt"}), tabTexts());
    type(first, L"x");
    EXPECT_EQ(L"a.txt", sidebarLabel());
}

// Caught: with the moved document active, Save wrote and Close closed the document the
// document tabs showed, and the caption named that one.
TEST_F(FileManagerDocksTest, TheDocumentFocusedLastIsTheOneSaveCloseAndTheCaptionMean) {
    openAndMoveFirst();
    focusEditorOf(second);
    EXPECT_EQ(second, manager->getActive());
    focusEditorOf(first);
    EXPECT_EQ(first, manager->getActive());
    EXPECT_EQ(FileManager::captionOf(first), caption->getTitle());

    type(first, L"edited ");
    type(second, L"untouched ");
    manager->onSave(nullptr);
    EXPECT_EQ("edited first\n", readNativeFile(first->getFilePath()));
    EXPECT_EQ("second\n", readNativeFile(second->getFilePath()));

    manager->onClose(nullptr);
    EXPECT_EQ((std::vector<DocumentController*>{second}), manager->getOpen());
    EXPECT_EQ(0, sidebar->getSlotCount());
    EXPECT_EQ(1, tabs->getSlotCount());
}

// Caught: a document in another dock had no tab to close, so Close All freed it under the
// tab that still showed it.
TEST_F(FileManagerDocksTest, CloseAllTakesTheMovedTabAlong) {
    openAndMoveFirst();
    EXPECT_TRUE(manager->closeAll(nullptr));
    EXPECT_TRUE(manager->getOpen().empty());
    EXPECT_EQ(0, sidebar->getSlotCount());
    EXPECT_EQ(0, tabs->getSlotCount());
}

} // namespace

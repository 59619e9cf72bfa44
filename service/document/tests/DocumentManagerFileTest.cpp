/*
 * Opens, saves, reloads and watches real files through the document manager, and checks what a
 * controller then shows: its title, the modified flag and the notice that the file changed on
 * disk. Tests write files behind the manager's back, then pump the window's messages until the
 * watcher's notice arrives, because a notice is delivered only while messages are pumped. Each
 * opened file gets a document from the manager and a controller on top of it. A second, smaller
 * group passes settings into the manager and reads them back, without any files.
 */
#include "corvel/config/Config.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/DocumentState.h"
#include "corvel/text/CodePages.h"
#include "support/ControllerFixture.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "zem/base/Exception.h"
#include "zem/files/FileDeviceWin32.h"
#include "zem/files/FileIO.h"
#include "zem/files/FileWatcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using corvel::Document;
using corvel::DocumentController;

// Real files in a fresh folder, opened through the manager with the watcher running.
class DocumentManagerFileTest : public documenttest::ControllerFixture {
protected:
    // The base fixture is set up first, and a failed ASSERT stops the test before its body opens a
    // file.
    void SetUp() override {
        ControllerFixture::SetUp();
        folder = zemtest::makeTempFolder(L"manager");
        // The manager opens full paths, which are native ones.
        native = std::make_unique<zem::FileDeviceWin32>(nullptr, zem::FILEDEV_NATIVE);
        ASSERT_TRUE(zem::fileAttachDevice(native.get(), L"__managernative", 256));
    }
    // The base is torn down while the device is attached and the folder still exists, so whatever
    // it closes can still reach its files. The device is detached before it is destroyed, because
    // attaching was given a plain pointer.
    void TearDown() override {
        ControllerFixture::TearDown();
        zem::fileDetachDevice(L"__managernative");
        native.reset();
        zemtest::removeTree(folder);
    }
    std::wstring path(const wchar_t* name) const { return folder + L"\\" + name; }
    // Binary mode keeps \n from becoming \r\n, which would falsify the line endings under test. An
    // existing file is cut and rewritten in place, not replaced by a rename, and it is closed by
    // the time the call returns.
    void writeFile(const std::wstring& file, const std::string& bytes) {
        std::ofstream out(std::string(file.begin(), file.end()), std::ios::binary);
        out << bytes;
    }
    std::string readFile(const std::wstring& file) {
        std::ifstream in(std::string(file.begin(), file.end()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Moving the time ahead makes a rewrite differ from the previous state of the file even when
    // both happen within the same tick of the clock.
    void setLastWriteLater(const std::wstring& file, int seconds) { zemtest::setNativeLastWriteLater(file, seconds); }
    // Makes a new document and a new controller on each call, also for a path that is already
    // open. The error is dropped on failure and null returned, so tests that look at the code call
    // loadDocument themselves.
    DocumentController* open(const std::wstring& file) {
        std::unique_ptr<zem::ErrorObject> error;
        Document* document = documents->loadDocument(file.c_str(), error);
        if (!document)
            return nullptr;
        return controllers->createController(document);
    }

    std::wstring folder;
    std::unique_ptr<zem::FileDeviceWin32> native;
};

TEST_F(DocumentManagerFileTest, LoadingAppliesWhatWasDetected) {
    writeFile(path(L"a.txt"), "one\r\n    two\r\n");
    DocumentController* opened = open(path(L"a.txt"));
    ASSERT_NE(nullptr, opened);
    const corvel::DocumentState state = opened->getDocument()->getState();
    EXPECT_FALSE(state.untitled);
    EXPECT_FALSE(state.modified);
    // The manager has already carried the detected line ending over into the state that a save
    // uses; a load through DocumentIO alone leaves that step to its caller.
    EXPECT_EQ(corvel::LINE_ENDING_CRLF, state.lineEnding);
    EXPECT_EQ(L"a.txt", opened->getTitle());
    EXPECT_EQ(opened->getDocument(), documents->findDocumentByPath(opened->getFilePath().c_str()));
    EXPECT_EQ(nullptr, documents->findDocumentByPath(L""));
    DocumentController* twice = open(path(L"a.txt"));
    ASSERT_NE(nullptr, twice);
    EXPECT_NE(opened->getDocument(), twice->getDocument()) << "the same path twice is two documents";
}

// Caught: loading logged under source id 0, which no source has, so its lines were shown
// and written with the name "Unknown" where lines of no particular source carry none.
TEST_F(DocumentManagerFileTest, LoadingLogsUnderTheDefaultSource) {
    writeFile(path(L"a.txt"), "one\n");
    // Capturing starts after the file is written and before it is opened, so the lines of the load
    // itself are caught.
    zemtest::LogCapture log;
    ASSERT_NE(nullptr, open(path(L"a.txt")));
    int loading = 0;
    for (const zemtest::LogCapture::Line& line : log.lines()) {
        // Other parts of the program may log during the load, so only lines that name the
        // manager's load or DocumentIO are judged.
        if (line.text.find(L"DocumentManager::loadDocument") == std::wstring::npos &&
            line.text.find(L"DocumentIO") == std::wstring::npos)
            continue;
        ++loading;
        EXPECT_EQ(zem::LOG_UNKNOWN_SOURCE, line.sourceId) << testing::PrintToString(line.text);
    }
    // Without this lower bound the test would pass when no line matched the filter and nothing was
    // checked.
    EXPECT_GE(loading, 2);
}

TEST_F(DocumentManagerFileTest, AFailedLoadLeavesTheListAsItWas) {
    // The count is taken before the attempt, so a document created for the load and not removed
    // after its failure would show as one more.
    const size_t before = documents->getDocuments().size();
    std::unique_ptr<zem::ErrorObject> error;
    EXPECT_EQ(nullptr, documents->loadDocument(path(L"missing.txt").c_str(), error));
    ASSERT_NE(nullptr, error);
    EXPECT_NE(0u, error->code());
    EXPECT_EQ(before, documents->getDocuments().size());
}

TEST_F(DocumentManagerFileTest, SaveAsMovesThePathAndAFailedSaveKeepsIt) {
    writeFile(path(L"b.txt"), "text");
    DocumentController* opened = open(path(L"b.txt"));
    ASSERT_NE(nullptr, opened);
    // The caret stands at the start after loading, so the insertion gives "more text". The edit
    // also sets the modified flag, which the save must clear again.
    opened->beginEdit(DocumentController::EDIT_WRITE);
    opened->insertString(L"more ");
    opened->endEdit();
    EXPECT_TRUE(opened->isModified());
    std::unique_ptr<zem::ErrorObject> error;
    // Saving under another name writes the new file and leaves the old one as it was, and from
    // then on the title, the path and the watch belong to the new file.
    ASSERT_TRUE(documents->saveDocument(opened->getDocument(), path(L"c.txt").c_str(), error));
    EXPECT_EQ("more text", readFile(path(L"c.txt")));
    EXPECT_EQ("text", readFile(path(L"b.txt")));
    EXPECT_FALSE(opened->isModified());
    EXPECT_EQ(L"c.txt", opened->getTitle());
    ASSERT_NE(nullptr, documents->getWatch(opened->getDocument()));
    EXPECT_EQ(path(L"c.txt"), documents->getWatch(opened->getDocument())->getPath());

    opened->beginEdit(DocumentController::EDIT_WRITE);
    opened->insertString(L"x");
    opened->endEdit();
    // The folder in this path does not exist, so the file cannot be created. The document must
    // come out as if the save had not been tried: old path, old watch, and still modified, since
    // its last edit is in no file.
    EXPECT_FALSE(documents->saveDocument(opened->getDocument(), path(L"no\\such\\d.txt").c_str(), error));
    ASSERT_NE(nullptr, error);
    EXPECT_NE(0u, error->code());
    EXPECT_EQ(L"c.txt", opened->getTitle()) << "the old path stays";
    EXPECT_TRUE(opened->isModified());
    ASSERT_NE(nullptr, documents->getWatch(opened->getDocument())) << "watched again at the old path";
    EXPECT_EQ(path(L"c.txt"), documents->getWatch(opened->getDocument())->getPath());
}

TEST_F(DocumentManagerFileTest, AChangeOnDiskIsToldOnceAndAReloadReadsIt) {
    writeFile(path(L"e.txt"), "before");
    DocumentController* opened = open(path(L"e.txt"));
    ASSERT_NE(nullptr, opened);
    int told = 0;
    // A listener is a plain function with a context pointer, so the lambda captures nothing and
    // reaches the counter through its first argument.
    opened->fileChangedOnDisk.add([](void* count, DocumentController*) { ++*static_cast<int*>(count); }, &told);
    writeFile(path(L"e.txt"), "after the change");
    setLastWriteLater(path(L"e.txt"), 10);
    ASSERT_TRUE(window.pumpUntil([&] { return told > 0; })) << "the change never arrived";
    writeFile(path(L"e.txt"), "after the change, twice");
    setLastWriteLater(path(L"e.txt"), 20);
    // This wait is expected to run out, so its result is ignored; it only gives an unwanted second
    // notice time to arrive before the count is checked.
    window.pumpUntil([&] { return told > 1; }, 300);
    EXPECT_EQ(1, told) << "a second change before a reload says nothing";
    std::unique_ptr<zem::ErrorObject> error;
    // The reload picks up the second rewrite, for which no notice was sent, so nothing is lost by
    // keeping silent about it.
    ASSERT_TRUE(documents->reloadDocument(opened->getDocument(), error));
    std::wstring all;
    opened->getAllText(all);
    EXPECT_EQ(L"after the change, twice", all);
    EXPECT_EQ(2, told) << "the reload's end tells once more";
    EXPECT_EQ(0, opened->getCaretOffset());
}

// How the file of an open document changes on disk, other than by a write in place.
struct DiskChangeCase {
    const char* name;
    // Gets the path of the open file and a second, unused name in the same folder, to move
    // something from or to.
    void (*change)(const std::wstring& file, const std::wstring& beside);
    int told; // changed-on-disk notifications expected
};

// Imitates programs that save by writing a complete new file and renaming it over the old one. The
// later time is set before the rename, because it travels with the file. A failed ASSERT leaves
// only this function; the caller then fails because no notice comes.
void replaceByRename(const std::wstring& file, const std::wstring& beside) {
    zemtest::writeNativeFile(beside, "written by another program");
    zemtest::setNativeLastWriteLater(beside, 10);
    ASSERT_TRUE(MoveFileExW(beside.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
}
void removeFile(const std::wstring& file, const std::wstring&) { ASSERT_TRUE(DeleteFileW(file.c_str())); }
// With no flags the move fails if the target exists, so the second name must be a fresh one.
void renameAway(const std::wstring& file, const std::wstring& beside) {
    ASSERT_TRUE(MoveFileExW(file.c_str(), beside.c_str(), 0));
}

// Caught: only a write in place was told. A file another program saved through a new file
// renamed over it kept its old text on screen (and a save put it back), and a removed file
// showed nothing, its tab closing without a question with the only copy of its text.
TEST_F(DocumentManagerFileTest, AFileReplacedRemovedOrRenamedAwayIsToldAsAChange) {
    const DiskChangeCase cases[] = {
        {"replaced by a rename", &replaceByRename, 1},
        {"removed", &removeFile, 1},
        {"renamed away", &renameAway, 1},
    };
    int row = 0;
    for (const DiskChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row uses names of its own, f0 and g0, then f1 and g1. The documents of earlier rows
        // are still open, and reusing their files could send them notices as well.
        const std::wstring file = path((L"f" + std::to_wstring(row) + L".txt").c_str());
        const std::wstring beside = path((L"g" + std::to_wstring(row) + L".txt").c_str());
        ++row;
        writeFile(file, "loaded text");
        DocumentController* opened = open(file);
        ASSERT_NE(nullptr, opened);
        int told = 0;
        opened->fileChangedOnDisk.add([](void* count, DocumentController*) { ++*static_cast<int*>(count); }, &told);
        c.change(file, beside);
        // Waiting stops at the expected count, and the exact comparison after it catches a notice
        // that came too often by then. The pending flag must be set too, since it is what remains
        // to be asked after the notice has passed.
        EXPECT_TRUE(window.pumpUntil([&] { return told >= c.told; })) << "never told";
        EXPECT_EQ(c.told, told);
        EXPECT_TRUE(opened->isFileChangedPending());
    }
}

// The program's own save writes a new file and renames it over the old one: that is no
// change on disk to tell the user of.
TEST_F(DocumentManagerFileTest, TheProgramsOwnSaveIsNoChangeOnDisk) {
    writeFile(path(L"own.txt"), "text");
    writeFile(path(L"sentinel.txt"), "s");
    DocumentController* opened = open(path(L"own.txt"));
    // A count of zero right after the save could merely mean that the notice had not arrived yet.
    // The second open file provides an event that must arrive, and the count is read only after
    // it.
    DocumentController* sentinel = open(path(L"sentinel.txt"));
    ASSERT_TRUE(opened && sentinel);
    int told = 0;
    opened->fileChangedOnDisk.add([](void* count, DocumentController*) { ++*static_cast<int*>(count); }, &told);
    opened->beginEdit(DocumentController::EDIT_WRITE);
    opened->insertString(L"more ");
    opened->endEdit();
    std::unique_ptr<zem::ErrorObject> error;
    ASSERT_TRUE(documents->saveDocument(opened->getDocument(), path(L"own.txt").c_str(), error));
    // The folder's changes arrive in order: once the sentinel's write is told, the save's
    // rename has been weighed.
    writeFile(path(L"sentinel.txt"), "changed");
    setLastWriteLater(path(L"sentinel.txt"), 10);
    ASSERT_TRUE(window.pumpUntil([&] { return sentinel->isFileChangedPending(); }));
    EXPECT_EQ(0, told);
    EXPECT_EQ("more text", readFile(path(L"own.txt")));
}

// A file given another name, or the same name in other letter case, shows the name it
// now has on disk.
TEST_F(DocumentManagerFileTest, AMovedFileTakesItsNewPathAsSpelt) {
    writeFile(path(L"a.txt"), "a");
    DocumentController* opened = open(path(L"a.txt"));
    ASSERT_NE(nullptr, opened);
    // The last two names differ from the one before only in letter case. An update that compared
    // paths without regard to case and then did nothing would keep the old spelling. No file is
    // renamed here; the manager takes the path as given.
    for (const wchar_t* name : {L"b.txt", L"B.txt", L"B.TXT"}) {
        documents->updateDocumentFilePath(path(name).c_str(), opened->getDocument());
        EXPECT_EQ(path(name), opened->getDocument()->getState().path.str()) << name;
    }
}

TEST_F(DocumentManagerFileTest, GlobalListenersReachEveryDocument) {
    corvel::DocumentListener listener;
    EXPECT_TRUE(documents->addGlobalListener(&listener));
    // Adding the same listener again also returns true but does not store it twice: one removal is
    // enough, and the second one returns false.
    EXPECT_TRUE(documents->addGlobalListener(&listener));
    // This document is created while the listener is registered and closed after it was removed,
    // so the manager must cope with the list changing during a document's life.
    Document* made = documents->createDocument(L"");
    EXPECT_TRUE(documents->removeGlobalListener(&listener));
    EXPECT_FALSE(documents->removeGlobalListener(&listener));
    documents->closeDocument(made);
    EXPECT_THROW(documents->updateDocumentFilePath(L"x", nullptr), zem::NullPointerException);
}

} // namespace

namespace {

// The configured size is brought into the range 1 to 8: 0 becomes 1, 12 becomes 8, and 3 is kept.
struct SettingsCase {
    int32_t size;
    int expectedWidth;
};

// A suite of its own that uses the base fixture directly, so no folder or native device is made.
class DocumentManagerSettingsTest : public documenttest::ControllerFixture {};

TEST_F(DocumentManagerSettingsTest, SettingsBecomeTheFileDefaultsAndAreWrittenBack) {
    // The order matters: the values of the last row stay in force after the loop, and the
    // written-back size is expected to be its 3.
    const SettingsCase cases[] = {{0, 1}, {12, 8}, {3, 3}};
    for (const SettingsCase& c : cases) {
        corvel::Config config;
        config.declareValue(L"app.indentation.recent.size", corvel::ConfigValue::TYPE_INT)->setInt(c.size);
        config.declareValue(L"app.indentation.recent.soft", corvel::ConfigValue::TYPE_BOOL)->setBool(true);
        config.declareValue(L"app.file_defaults.line_ending", corvel::ConfigValue::TYPE_STRING)->setString(L"LF");
        documents->onSettingsChanged(config);
        EXPECT_EQ(c.expectedWidth, documents->getIndentDefaults().getWidth()) << c.size;
        EXPECT_TRUE(documents->getIndentDefaults().isSoftTabs());
        EXPECT_EQ(corvel::LINE_ENDING_LF, documents->getDefaultLineEnding());
    }
    corvel::Document* made = documents->createDocument(L"");
    EXPECT_EQ(corvel::LINE_ENDING_LF, made->getState().lineEnding) << "a new document takes the defaults";
    documents->closeDocument(made);
    // Nothing is declared in this Config, so writeSettings has to create the values itself before
    // they can be read below.
    corvel::Config out;
    documents->writeSettings(out);
    EXPECT_EQ(std::wstring(L"LF"), out.getValue(L"app.file_defaults.line_ending")->getString());
    EXPECT_EQ(3, out.getValue(L"app.indentation.recent.size")->asInt());
    EXPECT_TRUE(out.getValue(L"app.indentation.recent.soft")->asBool());
}

} // namespace

// The file manager's commands: saving, the questions before closing, closing, the recent
// files and the last session, and the action handlers.
#include "corvel/workspace/FileManager.h"

#include "../ClosePrompts.h"
#include "corvel/app/FileSelectWindow.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/config/ConfigValue.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afWindow.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afDialogFileBase.h"
#include "corvel/widgets/afDialogFileOptions.h"
#include "corvel/widgets/afDock.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afMenu.h"
#include "corvel/widgets/afMenuItem.h"
#include "corvel/widgets/afMessageBox.h"
#include "zem/base/Crc.h"
#include "zem/files/FileIO.h"
#include "zem/thread/CriticalSection.h"

#include <cwctype>

namespace corvel {

namespace {

constexpr int QUESTION_ICON = 14;
// Button results of the closing questions. Any other result, such as the box being dismissed,
// falls into the default branch and counts as cancel.
constexpr uint32_t RESULT_SAVE = 0x79DCDD47u;
constexpr uint32_t RESULT_DISCARD = 0x67AA281Fu;
constexpr uint32_t RESULT_CANCEL = 0x5616C572u;

// Compares letter by letter without regard to case and does not normalise: C:\A.txt equals
// c:\a.txt, but C:/a.txt does not equal C:\a.txt. The size test also keeps the index within both
// strings.
bool samePathText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

// The open dialog starts where it was used last instead of at the active document.
bool useLastOpenFolder(ConfigManager* manager) {
    if (!manager)
        return false;
    Config& config = manager->getConfig();
    // The value is a pointer into the config, so the lock is taken before the lookup and held
    // until the flag has been read. A missing value or one of another type counts as false.
    zem::CriticalSectionLock guard(config.getLock());
    ConfigValue* value = config.getValue(L"app.use_last_dir_in_open_dialog");
    return value && value->getType() == ConfigValue::TYPE_BOOL && value->asBool();
}

// Whether the document's file is no longer on disk (removed or renamed away by another
// program): its text is then in the document only.
bool fileGone(DocumentController* controller) {
    // A document without a path never had a file, so it is not gone.
    const std::wstring& path = controller->getFilePath();
    return !path.empty() && !zem::fileGetAttributes(path.c_str(), nullptr);
}

// Modified, or its file gone, and shown by this controller only: what closing would lose.
// Only an untitled document may be empty and unasked; a file emptied on purpose would keep
// its old text.
bool needsAsking(DocumentController* controller) {
    // The read bracket covers the questions about the document and its text length. An untouched
    // untitled document fails the first test already, being neither modified nor tied to a file,
    // so it closes without a question.
    EditBracket bracket(*controller, DocumentController::EDIT_READ);
    Document* document = controller->getDocument();
    return (controller->isModified() || fileGone(controller)) && document &&
           document->getControllers().size() == 1 &&
           (controller->getTextLength() > 0 || !controller->getFilePath().empty());
}

// A recent file in the menu: keeps its own copy of the entry.
class RecentItem : public afMenuItem {
public:
    RecentItem(const RecentFileEntry& entry, FileManager* manager)
        : afMenuItem(entry.filePath), m_entry(entry), m_manager(manager) {}
    void activate(void*) override { m_manager->openRecent(m_entry); }

private:
    // A copy, because addRecent erases and drops entries of m_recent, and a reference held by the
    // menu could outlive its entry.
    RecentFileEntry m_entry;
    FileManager* m_manager;
};

} // namespace

// --- Saving --------------------------------------------------------------------------------

bool FileManager::save(DocumentController* controller) {
    // No document means nothing to save and counts as success, while a cancelled or failed save
    // gives false. The closing questions rely on that false to keep the document open.
    if (!controller)
        return true;
    // Brings the document to the front first, so that a file dialog or an error box appears over
    // the one it is about.
    activateTab(controller);
    if (controller->getFilePath().empty())
        return saveAs(controller);
    std::unique_ptr<zem::ErrorObject> error;
    if (m_documents->saveDocument(controller->getDocument(), controller->getFilePath().c_str(), error)) {
        // The file holds the document's text now: a change made on disk before is gone.
        controller->clearFileChanged();
        return true;
    }
    reportFailure(L"Unable to save file", controller->getFilePath(), error.get());
    return false;
}

// Cancelling and failing both return false, but only a failure shows a message. The path is a
// reference into options, which therefore has to outlive the save and the report.
bool FileManager::saveAs(DocumentController* controller) {
    if (!controller)
        return false;
    afDialogFileSave dialog(m_mainWindow);
    afDialogFileOptions options;
    options.initialFileName = controller->getFilePath();
    buildFileFilters(controller->getLanguageName(), options);
    options.overwritePrompt = true;
    options.noReadOnlyReturn = false;
    options.multiSelect = false;
    // A new name does not exist yet.
    options.mustExist = false;
    // An OK without any path is treated like a cancel, since front() needs at least one element.
    if (dialog.show(options) != afWindow::RESULT_OK || options.selectedPaths.empty())
        return false;
    const std::wstring& path = options.selectedPaths.front();
    std::unique_ptr<zem::ErrorObject> error;
    if (m_documents->saveDocument(controller->getDocument(), path.c_str(), error)) {
        controller->clearFileChanged();
        // A new name may mean a new file type.
        chooseGrammar(controller, true);
        return true;
    }
    reportFailure(L"Unable to save file", path, error.get());
    return false;
}

// --- Questions before closing ------------------------------------------------------------

bool FileManager::confirmCloseOne(DocumentController* controller) {
    // Returns whether closing may go on. If no box can be created the answer is no, so that
    // unsaved text is not dropped unasked.
    auto box = afMessageBox::create(promptOwner());
    if (!box)
        return false;
    box->setTitle(L"Closing modified file...");
    box->addLabel(L"Save this file before closing?", 0, 2, 0);
    box->addLabel(controller->getTitle(), 1, 1, 0);
    const std::wstring& path = controller->getFilePath();
    box->addLabel(path.empty() ? std::wstring(L"File has not been saved yet.") : path, 2, 1, 0);
    if (afResources::exists())
        box->setIcon(&afResources::getIcon(QUESTION_ICON));
    addCloseButtons(box.get(), false);
    // Shows the document behind the box, so the user sees what the question is about.
    activateTab(controller);
    switch (box->runModalThenDestroy()) {
    case RESULT_SAVE:
        // Choosing to save is not enough: if the save fails or its file dialog is cancelled, the
        // document stays open.
        return save(controller);
    case RESULT_DISCARD:
        return true;
    default:
        return false;
    }
}

// True means go on and leaves the list as it was; false always comes with an emptied list, so a
// caller may test either. The refusal covers the whole list, including documents that had nothing
// to ask about.
bool FileManager::confirmClose(std::vector<DocumentController*>& controllers) {
    if (controllers.empty())
        return true;
    std::vector<DocumentController*> asked;
    for (DocumentController* controller : controllers) {
        if (needsAsking(controller))
            asked.push_back(controller);
    }
    if (asked.empty())
        return true;
    if (asked.size() == 1) {
        if (!confirmCloseOne(asked.front()))
            controllers.clear();
        // The list was not empty on entry, so it is empty here only after a refusal.
        return !controllers.empty();
    }
    auto box = afMessageBox::create(promptOwner());
    if (!box) {
        controllers.clear();
        return false;
    }
    box->setTitle(L"Closing modified files...");
    box->addLabel(L"Save these " + std::to_wstring(asked.size()) + L" files before closing?", 0, 2, 0);
    // Untitled documents are counted rather than listed, as they have no path to show.
    size_t untitled = 0;
    for (DocumentController* controller : asked) {
        if (controller->getFilePath().empty()) {
            ++untitled;
            continue;
        }
        box->addLabel(controller->getTitle(), 2, 1, 0);
        box->addLabel(controller->getFilePath(), 3, 1, 0);
    }
    // With three documents of which one is untitled, the two named ones are listed and "and 1
    // untitled file(s)." follows. If all three are untitled, named is false and the line reads "3
    // untitled file(s)." without the "and".
    bool named = untitled < asked.size();
    // Left out when every document asked about has a file.
    if (untitled > 0)
        box->addLabel((named ? L"and " : L"") + std::to_wstring(untitled) + L" untitled file(s).", named ? 2 : 1, 2, 0);
    addCloseButtons(box.get(), true);
    switch (box->runModalThenDestroy()) {
    case RESULT_SAVE:
        // The first save that fails or is cancelled stops the loop. Documents saved before it stay
        // saved, but none of the group is closed.
        for (DocumentController* controller : asked) {
            if (!save(controller)) {
                controllers.clear();
                return false;
            }
        }
        return true;
    case RESULT_DISCARD:
        return true;
    default:
        controllers.clear();
        return false;
    }
}

// Works on its own list, since closing a document removes it from m_open. The question is asked
// once for the whole group before the first tab goes, so a cancel leaves every document open.
bool FileManager::closeAll(DocumentController* keep) {
    std::vector<DocumentController*> closing;
    for (DocumentController* controller : m_open) {
        if (controller != keep)
            closing.push_back(controller);
    }
    // Having nothing to close is a success; a false here would read as a refusal in onCloseQuery.
    if (closing.empty())
        return true;
    if (!confirmClose(closing))
        return false;
    for (DocumentController* controller : closing) {
        afDockSlot* slot = slotOf(controller);
        // Without a slot there is no onSlotRemoved to do the bookkeeping, so the recent entry and
        // the removal are done here, in the same order.
        if (!slot) {
            addRecent(captureEntry(controller));
            removeDocument(controller);
            continue;
        }
        // These tabs have been asked about already. The flag goes along because onSlotsClosing
        // tests it to avoid asking a second time for each tab.
        removeAskedSlot(slot, m_closeConfirmed);
    }
    return true;
}

// --- Recent files and the last session ---------------------------------------------------

void FileManager::addRecent(const RecentFileEntry& entry) {
    if (entry.filePath.empty())
        return;
    // The newest entry sits at the back. Dropping an earlier one for the same path first moves a
    // reopened or closed file to the back with its new caret position. The break has to follow the
    // erase, which invalidates the iterator; one match is enough, as entries come in through here
    // one at a time.
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        if (samePathText(it->filePath, entry.filePath)) {
            m_recent.erase(it);
            break;
        }
    }
    // A file that no longer exists is not added, and its old entry has just been removed, so it
    // leaves the list altogether.
    if (zem::fileGetAttributes(entry.filePath.c_str(), nullptr))
        m_recent.push_back(entry);
    // The oldest entries are at the front and go first.
    while (m_recent.size() > RECENT_LIMIT)
        m_recent.pop_front();
}

// Feeds the stored entries through addRecent, so duplicates, missing files and the limit are dealt
// with as for new ones. The list is stored oldest first, so adding in that order brings back the
// same sequence. Elements without a dictionary, or with one that cannot be read, are skipped.
void FileManager::loadRecent(Config& config) {
    ConfigValue* value = config.getValue(L"app.files.recent");
    if (!value)
        return;
    for (const ConfigValue& element : value->getList()) {
        const JasmineValue* dictionary = element.getJasmine();
        RecentFileEntry entry;
        if (dictionary && entry.read(*dictionary))
            addRecent(entry);
    }
}

// Writes from oldest to newest, the order loadRecent expects. An entry that cannot be written is
// left out without losing the others, and the new list replaces the stored one as a whole.
void FileManager::storeRecent(Config& config) {
    ConfigValue* value = config.getValue(L"app.files.recent");
    if (!value)
        return;
    ConfigValue::List list;
    for (const RecentFileEntry& entry : m_recent) {
        JasmineValue dictionary;
        if (!entry.write(dictionary))
            continue;
        ConfigValue element(ConfigValue::TYPE_JASMINE);
        element.setJasmine(dictionary);
        list.push_back(std::move(element));
    }
    value->setList(list);
}

// Rebuilds the menu from scratch on each call, so the session line disappears once m_lastSession
// has been emptied.
void FileManager::fillRecentMenu(afMenu* menu) {
    if (!menu)
        return;
    menu->clear();
    if (!m_lastSession.empty()) {
        auto session =
            std::make_unique<afMenuItem>(L"Op&en Last Session (" + std::to_wstring(m_lastSession.size()) + L")");
        session->activateCallback = afMenuItem::ActivateCallback(
            this, [](void* self, void*, afMenuItem*) { static_cast<FileManager*>(self)->openLastSession(); });
        menu->addItem(std::move(session));
        menu->addSeparator();
    }
    // The placeholder has no callback; it only keeps the menu from being blank.
    if (m_recent.empty()) {
        menu->addItem(std::make_unique<afMenuItem>(L"No recent files."));
        return;
    }
    // Walks backwards, so that the file used last, at the back of m_recent, comes first in the
    // menu.
    for (auto it = m_recent.rbegin(); it != m_recent.rend(); ++it) {
        menu->addItem(std::make_unique<RecentItem>(*it, this));
    }
}

// Success is judged by the controller, not by the error, because an entry with an empty path fails
// with neither. A file that is already open just comes to the front.
void FileManager::openRecent(const RecentFileEntry& entry) {
    OpenResult result = openEntry(entry);
    if (result.second)
        activateTab(result.second);
    else
        reportFailure(L"Unable to open file", entry.filePath, result.first.get());
}

void FileManager::openLastSession() {
    if (m_lastSession.empty())
        return;
    std::vector<RecentFileEntry> session;
    // Taking the entries out before opening them empties m_lastSession, so a second call finds
    // nothing to do and the session cannot be opened twice.
    session.swap(m_lastSession);
    // The first document is appended, and the later ones go right behind the slot added last,
    // which keeps the stored order.
    int index = -1;
    DocumentController* last = nullptr;
    for (const RecentFileEntry& entry : session) {
        // A file gone since the last run is skipped without a word: the rest still open.
        OpenResult result = open(entry.filePath.c_str(), nullptr, index);
        if (!result.second)
            continue;
        last = result.second;
        index = m_lastSlotIndex + 1;
    }
    // Brings the last opened document forward only if no other is current; otherwise the user's
    // present tab is left alone.
    if (!m_active && last)
        activateTab(last);
    showSessionButton(false);
}

// Opens no stored file: it offers the session through the button and makes an empty document if
// nothing is open. That single document does not hide the button again, as onSlotInserted waits
// for a second one. openEntry later puts the first real file in its place.
void FileManager::restoreSession() {
    if (m_open.empty())
        showSessionButton(true);
    if (m_open.empty())
        activateTab(newDocument());
}

// --- Actions -------------------------------------------------------------------------------

bool FileManager::onNew(afActionEvent*) {
    // The action handlers from here on return true even when the user cancels or there is no
    // document to act on.
    activateTab(newDocument());
    return true;
}

bool FileManager::onOpen(afActionEvent*) {
    afDialogFileOpen dialog(m_mainWindow);
    afDialogFileOptions options;
    buildOpenOptions(options);
    if (dialog.show(options) == afWindow::RESULT_OK)
        openPaths(options.selectedPaths);
    return true;
}

void FileManager::buildOpenOptions(afDialogFileOptions& options) const {
    buildFileFilters(std::wstring(), options);
    // Chosen here: left to the dialog, the type of the active document's file would be, and
    // every other file in its folder hidden.
    options.preselectedType = options.fileTypes.at(0);
    // The dialog starts at the active document's file unless the setting asks for the last used
    // folder. An untitled active document gives an empty name, the same as having none.
    if (m_active && !useLastOpenFolder(m_configManager))
        options.initialFileName = m_active->getFilePath();
}

bool FileManager::onQuickOpen(afActionEvent*) {
    if (!m_mainWindow)
        return true;
    // Ends with the call: its owner would keep it, and every file it listed, until the owner goes.
    auto window = std::make_unique<FileSelectWindow>(m_mainWindow);
    // Each candidate is added under the hash of its path, with the path itself as the text.
    for (const std::wstring& path : quickOpenCandidates())
        window->addFile(zem::fileGetPathHash(path.c_str(), nullptr), path, true);
    // The query typed last time is put back before the window is created; it is kept in a member
    // between calls.
    window->setFilterText(m_quickOpenQuery);
    // The qualified name calls the base class's create directly, past any override in the window's
    // own class.
    window->afViewPlatform::create();
    std::wstring path;
    // The path must be read while the window still exists. A confirmed dialog without a selected
    // path counts as not picked.
    bool picked = window->runModal() == afWindow::RESULT_OK && window->getSelectedPath(path);
    // Kept after a cancel too, so the next quick open starts from the same text.
    m_quickOpenQuery = window->getFilterText();
    // The native window goes before its object, and both go before the file is opened, so that a
    // message from opening does not appear over the finished dialog.
    if (HWND handle = window->getHandle())
        DestroyWindow(handle);
    window.reset();
    if (picked)
        openPaths({path});
    return true;
}

bool FileManager::onOpenLastSession(afActionEvent*) {
    openLastSession();
    return true;
}

bool FileManager::onSave(afActionEvent*) {
    if (m_active)
        save(m_active);
    return true;
}

bool FileManager::onSaveAs(afActionEvent*) {
    if (m_active)
        saveAs(m_active);
    return true;
}

// Asks nothing itself: the question about unsaved text belongs to onSlotsClosing, and the
// bookkeeping to onSlotRemoved. Without an active document slotOf gives null and nothing happens.
bool FileManager::onClose(afActionEvent*) {
    if (afDockSlot* slot = slotOf(m_active))
        slot->getDock()->removeSlot(slot);
    return true;
}

bool FileManager::onCloseAll(afActionEvent* event) {
    // Only a key press gets this extra question; a menu choice or a call without an event goes
    // straight on. The number shown counts documents in every dock, not just the main one.
    if (event && event->type == afActionEventType::KEY) {
        auto box = afMessageBox::create(promptOwner());
        if (!box)
            return true;
        box->setTitle(L"Closing all tabs...");
        box->addLabel(L"Do you want to close all " + std::to_wstring(m_open.size()) + L" tabs?", 0, 2, 0);
        if (afResources::exists())
            box->setIcon(&afResources::getIcon(QUESTION_ICON));
        // RESULT_SAVE merely stands for yes here and saves nothing. closeAll still asks about
        // modified documents afterwards, so a second box can follow this one.
        box->addButton(L"Close &All", RESULT_SAVE, true, 'Y');
        box->addButton(L"&Cancel", RESULT_CANCEL, false, 'N');
        if (box->runModalThenDestroy() != RESULT_SAVE)
            return true;
    }
    closeAll(nullptr);
    return true;
}

bool FileManager::onCloseAllOthers(afActionEvent*) {
    // The document to keep is left out before the questions, so its unsaved changes are not asked
    // about.
    closeAll(m_active);
    return true;
}

bool FileManager::onReload(afActionEvent*) {
    reloadDocument(m_active);
    return true;
}

} // namespace corvel

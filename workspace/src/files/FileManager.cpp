/*
 * Keeps the list of open documents and ties them to the tabs of a dock. Opening a path loads a
 * document, gives it a controller and adds a slot; the dock then calls back to create the editor
 * view, show it, hide it and retire it. The controller is what these steps share: m_open lists the
 * controllers, and m_active names the one that the commands, the caption and the status strip go
 * by. Tabs, actions and file drops are wired up only once the settings have loaded, and
 * removeDocument drops the references to a controller before destroying it.
 */
#include "corvel/workspace/FileManager.h"

#include "corvel/app/DockManager.h"
#include "corvel/app/DockSimple.h"
#include "corvel/app/Tabs.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/document/ControllerBrackets.h"
#include "corvel/document/Document.h"
#include "corvel/document/DocumentController.h"
#include "corvel/document/DocumentControllerManager.h"
#include "corvel/document/DocumentManager.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/Editor.h"
#include "corvel/editor/EditorStatusController.h"
#include "corvel/editor/EditorWrapper.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/ui/afDeferredDelete.h"
#include "corvel/ui/afResources.h"
#include "corvel/ui/afWindow.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionTable.h"
#include "corvel/widgets/afDataObjectFiles.h"
#include "corvel/widgets/afDock.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afMessageBox.h"
#include "zem/files/FileIO.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr uint32_t UNTITLED_ICON = 0x5CBA1748u;
// Text flags for a tab's label; updateTab picks one of the two by whether the document is
// modified.
constexpr int TEXT_MODIFIED = 10;
constexpr int TEXT_SAVED = 9;

// Paths are compared through this 64-bit hash, so two spellings count as one file exactly when the
// hash function gives them the same value.
uint64_t pathKey(const std::wstring& path) {
    return zem::fileGetPathHash64(path.c_str(), nullptr);
}

// A slot's data is untyped, so the cast holds only for slots whose controller id is this
// manager's. A null slot, a slot without a controller and a slot of another kind all give null,
// which lets callers pass in whatever a dock holds.
DocumentController* controllerOf(const afDockSlot* slot) {
    return slot && slot->getController() && slot->getController()->getControllerId() == FileManager::CONTROLLER_ID
               ? static_cast<DocumentController*>(slot->getData())
               : nullptr;
}

EditorWrapper* wrapperOf(const afDockSlot* slot) {
    return slot ? dynamic_cast<EditorWrapper*>(slot->getView()) : nullptr;
}

} // namespace

// Only the settings signal is connected here. Docks, actions and the other subscriptions wait for
// createActions, which runs when that signal fires.
FileManager::FileManager(DocumentManager* documents, DocumentControllerManager* controllers, afActionRegistry* registry,
                         ConfigManager* configManager)
    : afActionHandler(L"FileManager", registry), afDockSlotController(CONTROLLER_ID), m_documents(documents),
      m_controllers(controllers), m_configManager(configManager) {
    if (m_configManager)
        m_configManager->settingsLoaded.add(&FileManager::onSettingsLoaded, this);
}

// Callbacks are disconnected first, so that no signal or dock reaches a half-destroyed manager.
// The status strip goes before the documents because it may still point at one of them. The last
// loop walks a copy of m_open, since removeDocument erases from the list while it runs.
FileManager::~FileManager() {
    if (m_configManager) {
        m_configManager->settingsLoaded.remove(&FileManager::onSettingsLoaded, this);
        m_configManager->settingsStore.remove(&FileManager::onSettingsStore, this);
        m_configManager->closeQuery.remove(&FileManager::onCloseQuery, this);
    }
    if (DockManager* docks = DockManager::instance()) {
        docks->focusListeners().remove(&FileManager::onDockFocus, this);
        docks->unregisterSlotController(this);
    }
    watchServices(false);
    // Its strip may be gone with the main window: deleting it lets go of the document only.
    m_status.reset();
    // Without a question: the program is going.
    for (DocumentController* controller : std::vector<DocumentController*>(m_open))
        removeDocument(controller);
}

void FileManager::onSettingsLoaded(void* self, Config* config) {
    static_cast<FileManager*>(self)->createActions(config);
}

// A null config skips only the storing; the services and the status strip are let go either way.
// Later uses of m_status test it for null, so documents can still be closed after this.
void FileManager::onSettingsStore(void* self, Config* config) {
    auto* manager = static_cast<FileManager*>(self);
    if (config)
        manager->storeRecent(*config);
    // The program is going: new grammars are no business of the open documents any more, and
    // the status strip goes with the main window, before this manager.
    manager->watchServices(false);
    manager->m_status.reset();
}

// False means that the user cancelled or that a save failed. Passing null as the document to keep
// puts every open one up for closing.
bool FileManager::onCloseQuery(void* self) {
    return static_cast<FileManager*>(self)->closeAll(nullptr);
}

void FileManager::createActions(Config* config) {
    // The settings may load more than once, but a second run would add the handlers and
    // subscriptions again. The flag is set before the work starts, so a nested call returns as
    // well.
    if (m_actionsCreated)
        return;
    m_actionsCreated = true;
    // The main dock need not be a tab strip: with another kind of dock, or none, the double click
    // is left out and the rest still gets set up.
    if (auto* tabs = dynamic_cast<Tabs*>(m_dock)) {
        // The lambda captures nothing and gets the manager back through the self pointer
        // registered with it.
        tabs->setDoubleClick(this, [](void* self, Tabs*) {
            auto* manager = static_cast<FileManager*>(self);
            manager->activateTab(manager->newDocument());
        });
    }
    if (m_dock)
        m_dock->addDropHandler(std::make_unique<afDataObjectFiles>(), this, &FileManager::onDockFileDrop);
    // Needs a strip to live in and must not replace a controller that already exists.
    if (m_statusStrip && !m_status)
        m_status.reset(new EditorStatusController(m_statusStrip, m_languages));
    watchServices(true);
    // These two join only now, after the settings have loaded, and not at all during a shutdown.
    // The destructor removes them in either case.
    if (m_configManager && !ConfigManager::isShuttingDown()) {
        m_configManager->settingsStore.add(&FileManager::onSettingsStore, this);
        m_configManager->closeQuery.add(&FileManager::onCloseQuery, this);
    }
    if (DockManager* docks = DockManager::instance()) {
        docks->registerSlotController(this);
        docks->focusListeners().add(&FileManager::onDockFocus, this);
    }
    const wchar_t* main = L"ui.window.main";
    // A row holds the action's name, its label, the window it belongs to, up to two shortcuts and
    // the handler. Close, for example, answers to both Ctrl+F4 and Ctrl+W.
    const afActionTableRow rows[] = {
        {L"file.new.default", L"New File", main, L"Ctrl+N", nullptr, &FileManager::onNew},
        {L"file.open.default", L"Open File", main, L"Ctrl+O", nullptr, &FileManager::onOpen},
        {L"file.open.quick", L"Quick Open File", main, L"Ctrl+Shift+O", L"Alt+Shift+O", &FileManager::onQuickOpen},
        {L"file.open.session.last", L"Open Last Session", main, nullptr, nullptr, &FileManager::onOpenLastSession},
        {L"file.save.default", L"Save File", main, L"Ctrl+S", nullptr, &FileManager::onSave},
        {L"file.save.select", L"Save File As", main, L"Ctrl+Shift+S", nullptr, &FileManager::onSaveAs},
        {L"file.show.in_project", L"Show File in Project", main, nullptr, nullptr, &FileManager::onShowInProject},
        {L"file.show.in_folder", L"Show File in Folder", main, nullptr, nullptr, &FileManager::onShowInFolder},
        {L"file.close", L"&Close", main, L"Ctrl+F4", L"Ctrl+W", &FileManager::onClose},
        {L"file.close.all", L"Close &All", main, L"Ctrl+Shift+F4", nullptr, &FileManager::onCloseAll},
        {L"file.close.all_others", L"Close All &Others", main, nullptr, nullptr, &FileManager::onCloseAllOthers},
        {L"file.reload", L"Reload Document", main, nullptr, nullptr, &FileManager::onReload},
    };
    registerActionTable(*this, rows);
    activate();
    if (config)
        loadRecent(*config);
}

// --- Opening -----------------------------------------------------------------------------

DocumentController* FileManager::findOpen(const std::wstring& path) const {
    // The wanted path is hashed once, outside the loop. Untitled documents are passed over because
    // they have no path to compare.
    uint64_t key = pathKey(path);
    for (DocumentController* controller : m_open) {
        if (!controller->getFilePath().empty() && pathKey(controller->getFilePath()) == key)
            return controller;
    }
    return nullptr;
}

// A null path makes an untitled document, which cannot fail here; a path goes through openEntry.
// The result pairs an error with a controller. The new tab is not brought to the front: callers
// use activateTab for that.
FileManager::OpenResult FileManager::open(const wchar_t* path, afDock* dock, int index) {
    if (path) {
        RecentFileEntry entry;
        entry.filePath = path;
        return openEntry(entry, dock, index);
    }
    DocumentController* controller = m_controllers->createUntitledDocument();
    addDocument(controller, dock, index);
    return {nullptr, controller};
}

// There are three outcomes: an empty path gives two nulls, a failed load gives the error and no
// controller, and success gives the controller alone. A file that is already open returns its
// existing controller; the dock, the index and the stored caret are then ignored.
FileManager::OpenResult FileManager::openEntry(const RecentFileEntry& entry, afDock* dock, int index) {
    if (entry.filePath.empty())
        return {nullptr, nullptr};
    if (DocumentController* open = findOpen(entry.filePath))
        return {nullptr, open};
    std::unique_ptr<zem::ErrorObject> error;
    Document* document = m_documents->loadDocument(entry.filePath.c_str(), error);
    if (!document)
        return {std::shared_ptr<zem::ErrorObject>(error.release()), nullptr};
    DocumentController* controller = m_controllers->createController(document);
    {
        // The read bracket lasts only for this block, so it has ended before the grammar is chosen
        // and the dock is touched.
        EditBracket bracket(*controller, DocumentController::EDIT_READ);
        TextPosition end = controller->getEndPosition();
        TextPosition caret(std::min(std::max(entry.line, 0), end.line), std::max(entry.lineOffset, 0));
        if (caret.line == end.line)
            caret.offset = std::min(caret.offset, end.offset);
        Selection* selection = controller->beginChangeBatch();
        selection->select(caret, caret, Selection::CARET_ANCHOR, Selection::ID_START_OVER);
        controller->endChangeBatch();
    }
    chooseGrammar(controller, false);
    // The new file takes the place of the empty start-up document.
    if (m_open.size() == 1 && m_open[0]->getFilePath().empty() && !m_open[0]->isModified()) {
        // An empty document that has no slot stays open, since there is no tab to take away.
        if (afDockSlot* slot = slotOf(m_open[0])) {
            // Removing the first tab moves the later places one to the left: a drop at index 1,
            // just behind the empty document, becomes index 0. Index 0 and the append value -1
            // stay as they are.
            if (index > 0)
                --index;
            slot->getDock()->removeSlot(slot);
        }
    }
    // Comes after the empty document's slot is gone, so that the corrected index fits the dock as
    // it now stands.
    addDocument(controller, dock, index);
    return {nullptr, controller};
}

// Opens the files side by side in the given order. Dropping three new files at index 2 puts them
// at 2, 3 and 4, because the next index follows the slot just added. A file that fails leaves the
// index alone, and a negative index keeps appending. Only the last file's result is returned; an
// empty list gives two nulls.
FileManager::OpenResult FileManager::openFiles(const std::vector<std::wstring>& paths, afDock* dock, int index) {
    OpenResult result{nullptr, nullptr};
    for (const std::wstring& path : paths) {
        result = open(path.c_str(), dock, index);
        if (result.second && index >= 0)
            index = m_lastSlotIndex + 1;
    }
    return result;
}

DocumentController* FileManager::newDocument() {
    return open(nullptr).second;
}

// Does nothing for a null controller or a document without a slot, so callers need not check
// first.
void FileManager::activateTab(DocumentController* controller) {
    if (afDockSlot* slot = slotOf(controller))
        slot->getDock()->setActiveSlot(slot);
}

// The controller joins m_open before the slot is added, because onSlotInserted counts the open
// documents during addSlot. The listeners and the face preset are in place by then too. An index
// outside the list appends: with three documents open, both -1 and 5 do. Without any dock the
// document is still open but has no tab, a case closeAll handles.
void FileManager::addDocument(DocumentController* controller, afDock* dock, int index) {
    if (index < 0 || index > static_cast<int>(m_open.size()))
        m_open.push_back(controller);
    else
        m_open.insert(m_open.begin() + index, controller);
    if (!dock)
        dock = m_dock;
    applyFacePreset(controller);
    watchDocument(controller, true);
    if (dock)
        m_lastSlotIndex = dock->addSlot(this, controller, SLOT_DOCUMENT, index).first;
    // Done once more after addSlot has returned, when the slot can be found through its dock.
    updateTab(controller);
}

// Asks nothing and records no recent file: both are up to the caller, as is the slot. The active
// document, the status strip, the listeners, the list and the editor all let go of the controller
// before it is destroyed, because afterwards the pointer is dead.
void FileManager::removeDocument(DocumentController* controller) {
    if (m_active == controller)
        m_active = nullptr;
    if (m_status && m_status->getDocumentController() == controller)
        m_status->setDocumentController(nullptr);
    watchDocument(controller, false);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), controller), m_open.end());
    controller->setEditor(nullptr);
    m_controllers->destroyController(controller);
}

namespace {

// The controller must not be null. Slots of other kinds yield null from controllerOf, so a null
// would match the first of them instead of finding nothing.
afDockSlot* findSlotIn(const afDock* dock, const DocumentController* controller) {
    if (!dock)
        return nullptr;
    for (int i = 0; i < dock->getSlotCount(); ++i) {
        afDockSlot* slot = dock->getSlot(i);
        if (controllerOf(slot) == controller)
            return slot;
    }
    return nullptr;
}

} // namespace

afDockSlot* FileManager::slotOf(DocumentController* controller) const {
    // Keeps null away from findSlotIn, where it would match a slot that shows no document.
    if (!controller)
        return nullptr;
    if (afDockSlot* slot = findSlotIn(m_dock, controller))
        return slot;
    // A tab dragged to the sidebar or the bottom bar is still this document's: its label,
    // Save and Close must find it there.
    DockManager* docks = DockManager::instance();
    if (!docks)
        return nullptr;
    for (afDock* dock : docks->getDocks()) {
        if (dock == m_dock)
            continue;
        if (afDockSlot* slot = findSlotIn(dock, controller))
            return slot;
    }
    return nullptr;
}

// --- Tabs and caption ----------------------------------------------------------------------

void FileManager::watchDocument(DocumentController* controller, bool subscribe) {
    // A remove must name the same function and object as its add, so an event added to one branch
    // belongs in the other too.
    if (subscribe) {
        controller->titleChanged.add(&FileManager::onTitleChanged, this);
        controller->modifiedChanged.add(&FileManager::onModifiedChanged, this);
        controller->languageChanged.add(&FileManager::onLanguageChanged, this);
        controller->fileChangedOnDisk.add(&FileManager::onFileChangedOnDisk, this);
    } else {
        controller->titleChanged.remove(&FileManager::onTitleChanged, this);
        controller->modifiedChanged.remove(&FileManager::onModifiedChanged, this);
        controller->languageChanged.remove(&FileManager::onLanguageChanged, this);
        controller->fileChangedOnDisk.remove(&FileManager::onFileChangedOnDisk, this);
    }
}

// The tab label changes for whichever document was renamed, but the window caption shows one
// document only and so follows just the active one.
void FileManager::onTitleChanged(void* self, DocumentController* controller, const wchar_t*) {
    auto* manager = static_cast<FileManager*>(self);
    manager->updateTab(controller);
    if (controller == manager->m_active)
        manager->updateWindowTitle(controller);
}

void FileManager::onModifiedChanged(void* self, DocumentController* controller, bool) {
    static_cast<FileManager*>(self)->updateTab(controller);
}

// Reads title, modified state and path afresh from the controller, so the handlers need not pass
// on what changed. A document without a tab button is skipped.
void FileManager::updateTab(DocumentController* controller) {
    ViewVirtualButton* button = DockSimple::getButton(slotOf(controller));
    if (!button)
        return;
    button->setText(controller->getTitle());
    button->setTextFlags(controller->isModified() ? TEXT_MODIFIED : TEXT_SAVED);
    // Only untitled documents carry an icon. Passing null for the others also clears it once an
    // untitled document has been saved under a name.
    bool untitled = controller->getFilePath().empty();
    button->setIcon(untitled && afResources::exists() ? afResources::find(UNTITLED_ICON) : nullptr);
}

// The folder keeps its trailing separator: with the title notes.txt and the path
// C:\work\notes.txt, the last slash is at 7, so 8 characters are kept and the caption reads
// "notes.txt - C:\work\". A path without a slash leaves the title alone, and a null controller
// gives an empty caption.
std::wstring FileManager::captionOf(DocumentController* controller) {
    if (!controller)
        return std::wstring();
    std::wstring caption = controller->getTitle();
    const std::wstring& path = controller->getFilePath();
    size_t slash = path.find_last_of(L"\\/");
    if (!path.empty() && slash != std::wstring::npos)
        caption += L" - " + path.substr(0, slash + 1);
    return caption;
}

void FileManager::updateWindowTitle(DocumentController* controller) {
    if (m_mainWindow)
        m_mainWindow->setTitle(captionOf(controller).c_str());
}

// --- The dock's calls ----------------------------------------------------------------------

afView* FileManager::createSlotView(afDockSlot* slot) {
    // The editor gets its parent and handlers here but no document yet; onSlotActivated attaches
    // it to the controller. A call without a slot falls back to the main dock as the parent.
    afView* container = slot ? slot->getDock() : m_dock;
    auto* wrapper = new EditorWrapper(container);
    Editor* editor = wrapper->getEditor();
    editor->setName(L"main");
    editor->setDistractionFree(m_distractionFree);
    // The document editors are what Find and Replace work on.
    editor->registerSearchScopes();
    Editor::FileDropHandler drops;
    drops.object = this;
    drops.drop = &FileManager::onEditorFileDrop;
    editor->setFileDropHandler(drops);
    editor->contextMenuContributors.add(&FileManager::onEditorMenu, this);
    return wrapper;
}

// An untitled document has no path to come back to, so it reports false and is not stored.
bool FileManager::storeSlot(afDockSlot* slot, JasmineValue& value) {
    DocumentController* controller = controllerOf(slot);
    if (!controller || controller->getFilePath().empty())
        return false;
    return captureEntry(controller).write(value);
}

// Opens nothing: the entry only joins m_lastSession, which openLastSession works through when the
// user asks for it. An entry that cannot be read or has no path is refused.
bool FileManager::restoreSlot(const JasmineValue& value, afDock*, int) {
    RecentFileEntry entry;
    if (!entry.read(value) || entry.filePath.empty())
        return false;
    // Every document of the last run is offered, even one whose file is gone now (opening
    // the session skips it then); the same file twice is offered once.
    for (const RecentFileEntry& waiting : m_lastSession) {
        if (zem::filePathsEqual(waiting.filePath.c_str(), entry.filePath.c_str()))
            return false;
    }
    m_lastSession.push_back(entry);
    return true;
}

// addDocument has already counted the new document, so more than one means that something besides
// the start-up document is open. That first document alone leaves the session button as it is.
void FileManager::onSlotInserted(afDockSlot* slot) {
    if (DocumentController* controller = controllerOf(slot))
        updateTab(controller);
    if (m_open.size() > 1)
        showSessionButton(false);
}

// Without deleting, the slot is only moving to another dock: its view is retired but the document
// stays open. With deleting, the recent entry must be captured first, since removeDocument
// destroys the controller that holds the path and the caret.
void FileManager::onSlotRemoved(afDockSlot* slot, bool deleting) {
    DocumentController* controller = controllerOf(slot);
    if (!controller)
        return;
    retireView(slot, controller);
    if (!deleting)
        return;
    addRecent(captureEntry(controller));
    removeDocument(controller);
    if (m_open.size() <= 1)
        showSessionButton(true);
}

void FileManager::retireView(afDockSlot* slot, DocumentController* controller) {
    // The dock keeps a view while another of its slots shows the document; a slot that moves
    // to another dock gets a new view there.
    EditorWrapper* wrapper = wrapperOf(slot);
    if (!wrapper || wrapper->getParent())
        return;
    // Another slot may have given the controller a different editor by now; that one must stay
    // attached.
    if (controller->getEditor() == wrapper->getEditor())
        controller->setEditor(nullptr);
    wrapper->setVisible(false);
    // Keys typed next must reach the window rather than a window about to go.
    HWND editor = wrapper->getEditor()->getHandle();
    if (editor && GetFocus() == editor)
        SetFocus(GetParent(editor));
    // The close may have come from a key or a drop that the editor itself is still handling.
    afDeferredDelete::add(wrapper);
}

// The dock gets its answer through the list: a refusal empties all of it, slots of other kinds
// included. After closeAll has asked for the whole group, m_closeConfirmed keeps the question from
// coming up again here.
void FileManager::onSlotsClosing(std::vector<afDockSlot*>& slots) {
    if (m_closeConfirmed)
        return;
    std::vector<DocumentController*> controllers;
    for (afDockSlot* slot : slots) {
        if (DocumentController* controller = controllerOf(slot))
            controllers.push_back(controller);
    }
    if (!confirmClose(controllers))
        slots.clear();
}

// The editor is attached before the document becomes current, and the check for changes on disk
// comes last, when the document is already on show.
void FileManager::onSlotActivated(afDockSlot* slot) {
    DocumentController* controller = controllerOf(slot);
    if (!controller)
        return;
    if (EditorWrapper* wrapper = wrapperOf(slot)) {
        controller->setEditor(wrapper->getEditor());
        wrapper->setVisible(true);
        wrapper->requestFocus();
    }
    makeCurrent(controller);
    onFileChangedState(controller, false);
}

// Moves m_active, the caption and the status strip together; setting m_active alone would leave
// the other two on the previous document.
void FileManager::makeCurrent(DocumentController* controller) {
    m_active = controller;
    updateWindowTitle(controller);
    if (m_status)
        m_status->setDocumentController(controller);
}

void FileManager::onDockFocus(void* self, afDock* dock) {
    // Each dock keeps its own shown tab: with documents in two docks, the one meant by Save,
    // Close and the caption is the shown tab of the dock the user went to last.
    auto* manager = static_cast<FileManager*>(self);
    // A dock whose shown tab is no document gives null and leaves m_active alone, so Save still
    // means the last document after a click into a side panel.
    DocumentController* controller = dock ? controllerOf(dock->getActiveSlot()) : nullptr;
    if (controller && controller != manager->m_active)
        manager->makeCurrent(controller);
}

// False tells the caller that no editor took the focus: there is no active document, it has no
// view, or its window is missing or hidden.
bool FileManager::focusActive() {
    afDockSlot* slot = slotOf(m_active);
    EditorWrapper* wrapper = wrapperOf(slot);
    // A document in a panel just hidden cannot take the keys.
    HWND editor = wrapper ? wrapper->getEditor()->getHandle() : nullptr;
    if (!editor || !IsWindowVisible(editor))
        return false;
    wrapper->requestFocus();
    return true;
}

// Undoes onSlotActivated, with the disk state handled while the editor is still attached. The
// caption is blanked only when this is the sole document; otherwise it waits for the next one to
// become current. The status strip and m_active are cleared only if they still mean this document,
// as one in another dock may have taken over.
void FileManager::onSlotDeactivated(afDockSlot* slot) {
    DocumentController* controller = controllerOf(slot);
    if (!controller)
        return;
    onFileChangedState(controller, true);
    controller->setEditor(nullptr);
    if (m_open.size() == 1)
        updateWindowTitle(nullptr);
    if (m_status && m_status->getDocumentController() == controller)
        m_status->setDocumentController(nullptr);
    if (m_active == controller)
        m_active = nullptr;
}

// Without a selection the entry keeps its default position. An untitled document gives an empty
// path, which addRecent ignores.
RecentFileEntry FileManager::captureEntry(DocumentController* controller) const {
    RecentFileEntry entry;
    entry.filePath = controller->getFilePath();
    if (Selection* selection = controller->getSelection()) {
        entry.line = selection->getCaret().line;
        entry.lineOffset = selection->getCaret().offset;
    }
    return entry;
}

// --- Failures shown to the user -------------------------------------------------------------

afView* FileManager::promptOwner() const {
    if (m_dock)
        return m_dock;
    return m_mainWindow;
}

// The error is optional, because an open can fail without one, as with an empty path. The call
// returns only after the user has closed the box.
void FileManager::reportFailure(const wchar_t* what, const std::wstring& path, const zem::ErrorObject* error) {
    auto box = afMessageBox::create(promptOwner());
    if (!box)
        return;
    box->setTitle(L"Error");
    box->addLabel(what, 0, 2, 0);
    box->addLabel(path, 2, 1, 0);
    if (error)
        box->addLabel(error->message(), 2, 1, 0);
    box->addButton(L"&OK", afWindow::RESULT_OK, true);
    box->runModalThenDestroy();
}

void FileManager::openPaths(const std::vector<std::wstring>& paths) {
    openDropped(paths, nullptr, -1);
}

} // namespace corvel

// The bundle editor window: its layout, tool bar and actions, and the tabs of the open
// entries with their editing records.
#include "corvel/workspace/BundleEditor.h"

#include "../ClosePrompts.h"
#include "CurrentMessage.h"
#include "corvel/app/DockManager.h"
#include "corvel/app/Tabs.h"
#include "corvel/app/TabsSidebar.h"
#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleEntry.h"
#include "corvel/bundles/BundleItem.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/ToolBar.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "corvel/widgets/WidgetPalette.h"
#include "corvel/widgets/afActionTable.h"
#include "corvel/widgets/afControlSplitter.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afMenu.h"
#include "corvel/workspace/BundleEditorAllItemsWindow.h"
#include "corvel/workspace/BundleEditorDisabledItemsWindow.h"
#include "corvel/workspace/BundleEntryEditor.h"
#include "corvel/workspace/BundleEntryEditorState.h"
#include "corvel/workspace/registerBundleEntryEditors.h"
#include "zem/base/Exception.h"
#include "zem/base/Owners.h"
#include "zem/log/LogManager.h"

#include <algorithm>
#include <memory>

namespace corvel {

namespace {

const wchar_t TYPE_NAME[] = L"ui.window.bundle_editor";
constexpr int TEXT_MODIFIED = 10;
constexpr int TEXT_SAVED = 9;
constexpr int INITIAL_WIDTH = 900;
constexpr int INITIAL_HEIGHT = 600;

// Gives the entry behind a tab, or null for a null slot, a tab of another controller and the two
// list tabs. The list tabs must be sorted out before the cast: buildLayout files them with the
// address of a member as their data, not with an entry. The cast from the untyped data holds
// because openEntry files its tabs with a plain BundleEntry pointer.
BundleEntry* entryOf(const afDockSlot* slot) {
    if (!slot || !slot->getController() || slot->getController()->getControllerId() != BundleEditor::CONTROLLER_ID)
        return nullptr;
    if (slot->getId() == BundleEditor::SLOT_ALL_ITEMS || slot->getId() == BundleEditor::SLOT_DISABLED_ITEMS)
        return nullptr;
    return static_cast<BundleEntry*>(slot->getData());
}

// Null when the slot has no view or its view is not an entry editor, so callers can pass any slot.
BundleEntryEditor* editorOf(const afDockSlot* slot) {
    return slot ? dynamic_cast<BundleEntryEditor*>(slot->getView()) : nullptr;
}

} // namespace

BundleEditor::BundleEditor(afView* owner, const BundleEditorManagers& managers, afActionRegistry* registry)
    : afWindowDialog(owner), afDockSlotController(CONTROLLER_ID), afActionHandler(L"BundleEditor", registry),
      m_managers(managers) {
    m_title = L"Bundle editor";
    setName(L"bundles");
    setPlacementKey(L"bundle_editor");
    // The kinds hand out the editors made with these managers.
    registerBundleEntryEditors(m_managers);
    registerActions();
}

// The records go first, while the views and managers they refer to are still there. If
// onBeforeDestroy has already run, the list is empty and the loop does nothing. The docks are
// checked for null because they are made in onCreated, not in the constructor, and the rest undoes
// what onCreated and the constructor registered.
BundleEditor::~BundleEditor() {
    // Without a question: the program is going.
    for (BundleEntryEditorState* record : getRecords())
        dropRecord(record);
    if (DockManager* docks = m_managers.docks) {
        if (m_sidebar)
            docks->unregisterDock(m_sidebar);
        if (m_tabs)
            docks->unregisterDock(m_tabs);
        docks->unregisterSlotController(this);
    }
    unregisterBundleEntryEditors();
}

BundleEditor* BundleEditor::create(afView* owner, const BundleEditorManagers& managers, afActionRegistry* registry) {
    auto* editor = new BundleEditor(owner, managers, registry);
    // Qualified because the static create of this class hides the inherited one that makes the
    // window.
    editor->afViewPlatform::create();
    return editor;
}

const wchar_t* BundleEditor::getTypeName() const {
    return TYPE_NAME;
}

bool BundleEditor::buildSeed(Seed& seed) {
    afWindowDialog::buildSeed(seed);
    // A window of its own beside the main one, not a passing box: owned and without this, the
    // window managers Wine runs under leave it out of the task bar and the window switcher, and
    // when a box it opened closes they give the keys to the main window instead of back to it.
    seed.exStyle |= WS_EX_APPWINDOW;
    seed.width = INITIAL_WIDTH;
    seed.height = INITIAL_HEIGHT;
    return true;
}

// Without a registry the window works by its tool bar and tabs alone. The rows point at member
// functions, so registerActionTable gets the object to call them on.
void BundleEditor::registerActions() {
    if (!getRegistry())
        return;
    // The same string that getTypeName returns, so the actions' context and the window's type name
    // stay equal when TYPE_NAME changes.
    const wchar_t* context = TYPE_NAME;
    const afActionTableRow rows[] = {
        {L"bundles.item.save", L"Save Bundle Item", context, L"Ctrl+S", nullptr, &BundleEditor::onSave},
        {L"bundles.item.close", L"Close Bundle Item", context, L"Ctrl+W", nullptr, &BundleEditor::onClose},
        {L"bundles.item.new", L"New Bundle Item", context, L"Ctrl+N", nullptr, &BundleEditor::onNew},
        {L"bundles.view.left_dock.toggle.bundle_editor", L"Toggle Left Sidebar in Bundle Editor", context, L"Ctrl+F9",
         nullptr, &BundleEditor::onToggleSidebar},
    };
    registerActionTable(*this, rows);
    activate();
}

// The layout comes first because it makes the two docks that are registered below. The list tabs
// are added during buildLayout, before the controller is registered; that works because addSlot is
// handed the controller directly.
void BundleEditor::onCreated() {
    buildLayout();
    if (const afIcon* icon = afResources::exists() ? afResources::find(BUNDLE_TYPE_ID) : nullptr)
        setIcon(icon->getHandle(), icon->getHandle());
    if (DockManager* docks = m_managers.docks) {
        docks->registerSlotController(this);
        docks->registerDock(L"bundle_editor.left", m_sidebar);
        docks->registerDock(L"bundle_editor.tabs", m_tabs);
    }
    afWindowDialog::onCreated();
}

// The tool bar takes its own height and the row below takes the rest. In that row the sidebar
// starts at SIDEBAR_WIDTH, the splitter is 4 wide and the column with the tabs gets what remains
// through its weight of 1. The order of creation matters: the splitter is given the sidebar it
// resizes, and addTool needs the tool bar.
void BundleEditor::buildLayout() {
    const int fill = afLayoutParams::FILL_PARENT;
    auto* root = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    setContentView(root);
    m_toolBar = ToolBar::create(this);
    m_toolBar->setEdges(ViewVirtualButton::EDGE_BOTTOM);
    root->addChild(m_toolBar, std::make_unique<afLayoutParamsLinear>(fill, afLayoutParams::WRAP_CONTENT));
    auto* row = new afLayoutLinear(this, afLayoutLinear::HORIZONTAL);
    root->addChild(row, std::make_unique<afLayoutParamsLinear>(fill, fill, 1.0));

    m_sidebar = TabsSidebar::create(this);
    m_sidebar->setMinimumSize(50, 50);
    row->addChild(m_sidebar, std::make_unique<afLayoutParamsLinear>(SIDEBAR_WIDTH, fill));
    m_splitter = afControlSplitter::create(this, m_sidebar, afControlSplitter::HORIZONTAL);
    row->addChild(m_splitter, std::make_unique<afLayoutParamsLinear>(4, fill));
    auto* column = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    row->addChild(column, std::make_unique<afLayoutParamsLinear>(fill, fill, 1.0));
    m_tabs = Tabs::create(this);
    m_tabs->setMinimumSize(50, 50);
    column->addChild(m_tabs, std::make_unique<afLayoutParamsLinear>(fill, fill, 1.0));
    if (WidgetPalette* palette = WidgetPalette::instance())
        m_splitter->setPainter(palette, &WidgetPalette::paintLeftSplitter);
    m_splitter->setSize(SIDEBAR_WIDTH);

    // Stays null when there are no resources; addTool then leaves the icon out.
    const afIcon* newIcon = afResources::exists() ? afResources::find(NEW_ITEM_ICON) : nullptr;
    m_newButton = addTool(L"New item", newIcon, &BundleEditor::onNewClicked);
    m_saveButton = addTool(L"Save", nullptr, &BundleEditor::onSaveClicked);
    m_saveAllButton = addTool(L"Save all", nullptr, &BundleEditor::onSaveAllClicked);
    // Nothing is active yet.
    setSaveEnabled(false);

    // Each list tab carries a word of its own: the dock keeps one view per word.
    afDockSlot* all = m_sidebar->addSlot(this, &m_allItems, SLOT_ALL_ITEMS).second;
    m_sidebar->addSlot(this, &m_disabledItems, SLOT_DISABLED_ITEMS);
    m_sidebar->setActiveSlot(all);
}

ViewVirtualButton* BundleEditor::addTool(const wchar_t* label, const afIcon* icon,
                                         void (*click)(void*, ViewVirtualButton*, afEvent*)) {
    auto* button = new ViewVirtualButton(m_toolBar);
    // The name is the button's text, not its label: only the text shows a disabled button
    // ("Save" with no entry open) in the lighter colour.
    button->setText(label);
    button->setPadding(ViewVirtualButton::GAP, 0, ViewVirtualButton::TEXT_END, 0);
    if (icon)
        button->setIcon(icon);
    // The editor is passed as the callback's first argument, which is why the static click
    // handlers can cast it back to BundleEditor.
    if (click)
        button->setClick(this, click);
    m_toolBar->addButton(button);
    return button;
}

// Both buttons follow whether an entry's tab is active, not whether anything is modified:
// onSlotActivated turns them on and onSlotDeactivated turns them off.
void BundleEditor::setSaveEnabled(bool enabled) {
    for (ViewVirtualButton* button : {m_saveButton, m_saveAllButton}) {
        if (button) {
            button->setEnabled(enabled);
            button->invalidate();
        }
    }
}

void BundleEditor::onBeforeDestroy() {
    // The records' editors are views of this window: they go before it does.
    for (BundleEntryEditorState* record : getRecords())
        dropRecord(record);
    m_active = nullptr;
    afWindowDialog::onBeforeDestroy();
}

// Every open entry is asked about in one go before any tab is removed, so a refused question
// leaves the window and all its tabs as they were. Only after that does the dialog's own handling
// decide.
bool BundleEditor::onCloseRequest() {
    if (!closeAllEditors())
        return false;
    return afWindowDialog::onCloseRequest();
}

// Hiding does not pass through onCloseRequest, so it asks nothing and drops no record: unsaved
// edits wait in their tabs. Showing centres the window only the first time, and only if no stored
// placement was restored, so that a place the user chose later in the session is kept.
void BundleEditor::toggle() {
    // Hidden with its tabs: they are there again when it comes back.
    if (isVisible()) {
        hide();
        // The keys go back to the window it was shown from.
        afView* owner = getOwner();
        if (owner && owner != this)
            owner->requestFocus();
        return;
    }
    // The first showing without a stored place: over the window it belongs to.
    if (!m_shownBefore && !isPlacementRestored())
        centerOverOwner();
    m_shownBefore = true;
    show();
    requestFocus();
}

// --- Records -------------------------------------------------------------------------------

afDockSlot* BundleEditor::slotOf(const BundleEntry* entry) {
    // The way from an entry to its tab is a tag on the entry itself, set by createRecord and
    // onSlotInserted and removed by dropRecord. Null for a null entry or one that is not open
    // here.
    return entry ? static_cast<afDockSlot*>(entry->getTag(ENTRY_TAB_TAG)) : nullptr;
}

// Makes the editing record of a newly opened entry with the editor in the slot's view. On failure
// it leaves the reason in m_openFailure and sets no tags; openEntry then sees that the entry has
// no record, takes the tab away and shows the reason.
bool BundleEditor::createRecord(afDockSlot* slot, BundleEntry* entry) {
    BundleEntryEditor* editor = editorOf(slot);
    if (!editor) {
        m_openFailure = L"Unknown error.";
        return false;
    }
    BundleEntryEditorState* record = nullptr;
    try {
        record = editor->createState(entry);
    } catch (...) {
        m_openFailure = currentMessageOr(L"Unknown error.");
        zem::logMessage(zem::LOG_WARNING, zem::LOG_UNKNOWN_SOURCE, L"BundleEditor: %s\n", m_openFailure.c_str());
        return false;
    }
    if (!record) {
        m_openFailure = L"Unknown error.";
        return false;
    }
    // The tags are plain pointers for looking things up; m_records is what owns the record.
    // dropRecord undoes each of these steps, so anything added here needs its counterpart there.
    entry->setTag(EDITING_RECORD_TAG, record);
    entry->setTag(ENTRY_TAB_TAG, slot);
    record->setNotification(this, &BundleEditor::onRecordChanged);
    watchEntry(entry, true);
    m_records.push_back(std::unique_ptr<BundleEntryEditorState>(record));
    return true;
}

// A separate list of plain pointers, so callers can go through it while dropRecord erases from
// m_records.
std::vector<BundleEntryEditorState*> BundleEditor::getRecords() const {
    return zem::observers(m_records);
}

// Compares addresses only and does not touch the record, so it can be asked about one that has
// already been destroyed, as closeRecords does.
bool BundleEditor::holdsRecord(const BundleEntryEditorState* record) const {
    return std::any_of(m_records.begin(), m_records.end(),
                       [record](const std::unique_ptr<BundleEntryEditorState>& held) { return held.get() == record; });
}

// The order matters. The record leaves its editor while that view still exists, and the modified
// mark is cleared while the notification is still connected, so the change can reach
// onRecordChanged and from there the lists. Then the callbacks and tags go, and the record is
// destroyed last. Since that may free the entry too, nothing may use the entry after the erase
// unless the caller holds a reference, as onSlotRemoved does.
void BundleEditor::dropRecord(BundleEntryEditorState* record) {
    BundleEntry* entry = record->getEntry();
    if (record->getEditor())
        record->detach();
    // The lists stop showing the entry as edited.
    if (record->isModified())
        record->setModified(false);
    record->setNotification(nullptr, nullptr);
    watchEntry(entry, false);
    entry->removeTag(EDITING_RECORD_TAG);
    entry->removeTag(ENTRY_TAB_TAG);
    if (m_active == entry)
        m_active = nullptr;
    // The record holds the last reference of an entry that was never filed.
    m_records.erase(
        std::remove_if(m_records.begin(), m_records.end(),
                       [record](const std::unique_ptr<BundleEntryEditorState>& held) { return held.get() == record; }),
        m_records.end());
}

// One handler sits on four of the entry's callback lists. Adding and removing must stay paired,
// once per record: a handler left behind would call a destroyed editor, and one added twice would
// run twice for each event.
void BundleEditor::watchEntry(BundleEntry* entry, bool on) {
    for (BundleEntry::Callbacks* list : {&entry->onModifiedChanged(), &entry->onSaved(), &entry->onUpdateEnd(),
                                         &entry->onLoaded()}) {
        if (on)
            list->add(&BundleEditor::onEntryEvent, this);
        else
            list->remove(&BundleEditor::onEntryEvent, this);
    }
}

// Refreshes the tab first, then passes the entry on to the listeners of m_entryChanged, among them
// the All items window that createSlotView connects.
void BundleEditor::onEntryEvent(void* self, BundleEntry* entry) {
    auto* editor = static_cast<BundleEditor*>(self);
    editor->updateEntryTab(entry);
    editor->m_entryChanged.invoke(entry);
}

// A change in a form or text alters the record before the entry itself, so it takes the same path
// as the entry's own events.
void BundleEditor::onRecordChanged(void* self, BundleEntryEditorState* state) {
    onEntryEvent(self, state->getEntry());
}

// Does nothing when there is no tab button for the entry.
void BundleEditor::updateEntryTab(BundleEntry* entry) {
    ViewVirtualButton* button = Tabs::getButton(slotOf(entry));
    if (!button)
        return;
    button->setText(entry->getDisplayTitle());
    button->setTextFlags(entryCountsAsModified(entry) ? TEXT_MODIFIED : TEXT_SAVED);
}

// --- The docks' calls ----------------------------------------------------------------------

afView* BundleEditor::createSlotView(afDockSlot* slot) {
    // The list windows are made on the first request and kept in members; a later request gets the
    // same window, and its callbacks are connected only once.
    if (slot->getId() == SLOT_ALL_ITEMS) {
        if (!m_allItems) {
            m_allItems = new BundleEditorAllItemsWindow(slot->getDock(), m_managers.bundles);
            m_allItems->afViewPlatform::create();
            m_allItems->entryActivated.add(&BundleEditor::onEntryActivated, this);
            m_allItems->addItemMenu = BundleEditorAllItemsWindow::AddItemMenuFiller(this, &BundleEditor::fillAddItemMenu);
            m_allItems->beforeDisable = BundleEditorAllItemsWindow::DisableGuard(this, &BundleEditor::onDisableAsked);
            m_entryChanged.add(&BundleEditorAllItemsWindow::onEntryChanged, m_allItems);
        }
        return m_allItems;
    }
    if (slot->getId() == SLOT_DISABLED_ITEMS) {
        if (!m_disabledItems) {
            m_disabledItems = new BundleEditorDisabledItemsWindow(slot->getDock(), m_managers.bundles);
            m_disabledItems->afViewPlatform::create();
        }
        return m_disabledItems;
    }
    BundleEntry* entry = entryOf(slot);
    if (!entry)
        return nullptr;
    // The factory comes from the entry's kind, for which the constructor registered the editors.
    // With no factory or a failed one the result is null; createRecord then finds no editor and
    // reports "Unknown error.".
    BundleEntryEditorFactory factory = entry->getEditorFactory();
    afView* view = factory ? factory(slot->getDock(), entry) : nullptr;
    // Some factories return an editor whose window already exists, as SnippetEditor::create does,
    // so the window is made only when there is no handle yet.
    if (view && !static_cast<afViewPlatform*>(view)->getHandle())
        static_cast<afViewPlatform*>(view)->create();
    return view;
}

void BundleEditor::onSlotInserted(afDockSlot* slot) {
    if (slot->getId() == SLOT_ALL_ITEMS || slot->getId() == SLOT_DISABLED_ITEMS) {
        if (ViewVirtualButton* button = TabsSidebar::getButton(slot)) {
            button->setLabel(slot->getId() == SLOT_ALL_ITEMS ? L"All items" : L"Disabled items");
            button->setIcon(afResources::exists() ? afResources::find(LIST_ICON) : nullptr);
        }
        return;
    }
    BundleEntry* entry = entryOf(slot);
    if (!entry)
        return;
    // An entry that already has a record keeps it, edits included: onSlotRemoved leaves the record
    // alone when a slot is taken out without being deleted. Only an entry without one gets a new
    // record here. If that fails, the tab stays untagged for openEntry to remove.
    if (!editingStateOf(entry) && !createRecord(slot, entry))
        return;
    // Set again even after createRecord, because an entry that kept its record may now sit in a
    // different slot.
    entry->setTag(ENTRY_TAB_TAG, slot);
    updateEntryTab(entry);
}

// Does the cleaning up when an entry's tab is really deleted; a slot that is only taken out keeps
// its record and view. The record is dropped before the view is destroyed, since detaching needs
// the editor alive.
void BundleEditor::onSlotRemoved(afDockSlot* slot, bool deleting) {
    BundleEntry* entry = entryOf(slot);
    if (!entry || !deleting)
        return;
    // The entry lives at least as long as this call.
    entry->addRef();
    if (BundleEntryEditorState* record = editingStateOf(entry))
        dropRecord(record);
    // A new entry that was never written goes with its tab: nothing else shows it.
    if (entry->isNew()) {
        BundleManager* bundles = m_managers.bundles;
        // Compares the pointer as well as the identifier, so that a different entry filed under
        // the same identifier is not removed in place of this one.
        bool filed = bundles && bundles->findEntry(entry->getUuid()) == entry;
        if (filed)
            bundles->beginUpdate();
        // Done whether or not the manager knows the entry, since a new item can belong to its
        // bundle without being filed. When it is filed, both removals lie inside one update
        // bracket.
        if (auto* item = dynamic_cast<BundleItem*>(entry)) {
            if (Bundle* bundle = item->getBundle())
                bundle->removeEntry(item);
        }
        if (filed) {
            bundles->removeEntry(entry);
            bundles->endUpdate();
        }
    } else if (entry->isModified()) {
        // An edit handed to the entry but never written (its save failed) was discarded with
        // the tab: the entry is its files again, or a later save would write the edit.
        revertEntry(entry);
    }
    if (afView* view = slot->getView()) {
        // The slot lets go of the view first, so it does not keep a pointer to a destroyed one.
        slot->setView(nullptr);
        ObjectNode::take(view).reset(); // made by this editor for the slot, which only points at it
    }
    entry->release();
}

// Reads the entry from its files again inside an update bracket. A failed reload is logged and
// swallowed here, so clearModified and endUpdate still run and the bracket is closed.
void BundleEditor::revertEntry(BundleEntry* entry) {
    entry->beginUpdate();
    try {
        entry->reload();
    } catch (...) {
        zem::logMessage(zem::LOG_WARNING, zem::LOG_UNKNOWN_SOURCE, L"BundleEditor: %s\n",
                        currentMessageOr(L"Unknown error.").c_str());
    }
    // Files that no longer read leave nothing to go back to; the edit is gone all the same.
    entry->clearModified();
    entry->endUpdate();
}

// Emptying the list is how a close is refused, and it is all or nothing: one refused question
// keeps every tab of the request, list tabs included. While m_closeConfirmed is set the question
// has been settled already and the list passes through unchanged.
void BundleEditor::onSlotsClosing(std::vector<afDockSlot*>& slots) {
    if (m_closeConfirmed)
        return;
    std::vector<BundleEntryEditorState*> records;
    for (afDockSlot* slot : slots) {
        if (BundleEntryEditorState* record = editingStateOf(entryOf(slot)))
            records.push_back(record);
    }
    // The lists close without a question.
    if (!records.empty() && !confirmCloseEntries(records))
        slots.clear();
}

// Connects the entry's record with the editor now on show. A record has one editor at a time, so
// it is detached from a different one before attaching; if it is already with this editor, it is
// left alone. List tabs have no record and change neither the active entry nor the save buttons.
void BundleEditor::onSlotActivated(afDockSlot* slot) {
    BundleEntry* entry = entryOf(slot);
    BundleEntryEditorState* record = editingStateOf(entry);
    if (!record)
        return;
    BundleEntryEditor* editor = editorOf(slot);
    if (editor && record->getEditor() != editor) {
        if (record->getEditor())
            record->detach();
        record->attach(editor);
    }
    m_active = entry;
    setSaveEnabled(true);
    if (editor) {
        editor->setVisible(true);
        editor->requestFocus();
    }
}

void BundleEditor::onSlotDeactivated(afDockSlot* slot) {
    BundleEntry* entry = entryOf(slot);
    if (!entry)
        return;
    BundleEntryEditorState* record = editingStateOf(entry);
    if (record && record->getEditor())
        record->detach();
    // The active entry is cleared only if it is this one, but the save buttons are turned off
    // regardless. A switch between entries therefore needs the old tab deactivated before the new
    // one is activated, or the buttons would end up disabled.
    if (m_active == entry)
        m_active = nullptr;
    setSaveEnabled(false);
}

// --- Opening -------------------------------------------------------------------------------

BundleEntryEditor* BundleEditor::openEntry(BundleEntry* entry) {
    // An entry that is already open is only brought to the front, so it has at most one tab and
    // one record. Otherwise the result is the new tab's editor, or null after the failure box.
    if (!entry || !m_tabs)
        return nullptr;
    if (afDockSlot* slot = slotOf(entry)) {
        if (afDock* dock = slot->getDock())
            dock->setActiveSlot(slot);
        return editorOf(slot);
    }
    // Cleared so that a reason left from an earlier attempt is not shown for this entry;
    // createRecord and the handler below fill it in again.
    m_openFailure.clear();
    // A file that does not read or parse would open as an empty form or text, and what
    // was typed there would be saved over it: the box names the file's fault instead.
    if (!entry->canBeEdited()) {
        showOpenFailure(entry, m_openFailure);
        return nullptr;
    }
    afDockSlot* slot = nullptr;
    if (entry->getEditorFactory()) {
        try {
            // Adding the slot calls back into this class: createSlotView makes the editor and
            // onSlotInserted the record. That is why the next check can tell success by whether
            // the entry now has a record.
            slot = m_tabs->addSlot(this, entry, entry->getType()).second;
        } catch (...) {
            m_openFailure = currentMessageOr(L"Unknown error.");
            zem::logMessage(zem::LOG_WARNING, zem::LOG_UNKNOWN_SOURCE, L"BundleEditor: %s\n", m_openFailure.c_str());
        }
    }
    if (slot && !editingStateOf(entry)) {
        // The editor made no state: the tab goes again, without a question.
        m_closeConfirmed = true;
        m_tabs->removeSlot(slot);
        m_closeConfirmed = false;
        slot = nullptr;
    }
    if (!slot) {
        showOpenFailure(entry, m_openFailure);
        return nullptr;
    }
    m_tabs->setActiveSlot(slot);
    return editorOf(slot);
}

// --- Actions and tools ---------------------------------------------------------------------

bool BundleEditor::onSave(afActionEvent*) {
    if (m_active)
        saveEntry(m_active);
    return true;
}

// Goes through the ordinary removal of a slot without setting m_closeConfirmed, so onSlotsClosing
// still asks about the entry.
bool BundleEditor::onClose(afActionEvent*) {
    closeActiveEntry();
    return true;
}

bool BundleEditor::onNew(afActionEvent*) {
    // Another item like the active one; otherwise the user chooses everything.
    BundleEntry* active = m_active;
    // Null when nothing is active or the active entry is not an item. With a snippet of a bundle
    // active, Ctrl+N makes another snippet in that same bundle; in the other cases newEntry gets
    // neither bundle nor type.
    auto* item = dynamic_cast<BundleItem*>(active);
    if (item && item->getBundle())
        newEntry(item->getBundle(), item->getType());
    else
        newEntry(nullptr, NO_ENTRY_TYPE);
    return true;
}

// Unlike the Ctrl+N action, the button goes by the bundle selected in the All items list, not by
// the active tab. Without that list or a selection it does nothing.
void BundleEditor::onNewClicked(void* self, ViewVirtualButton* button, afEvent*) {
    auto* editor = static_cast<BundleEditor*>(self);
    Bundle* bundle = editor->m_allItems ? editor->m_allItems->getSelectedBundle() : nullptr;
    if (!bundle)
        return;
    std::unique_ptr<afMenu> menu = editor->buildAddItemMenu(bundle);
    if (!menu)
        return;
    // Under the button.
    afRect frame = button->getFrame();
    // The frame is relative to the tool bar, and ClientToScreen converts the point in place. With
    // a frame from (10, 0) to (90, 24) and the tool bar's client area starting at (300, 200) on
    // screen, the menu opens at (310, 224).
    POINT point{frame.left, frame.bottom};
    ClientToScreen(editor->m_toolBar->getHandle(), &point);
    // The command must run before the function returns, while the menu is still alive.
    if (afMenuNode* chosen = editor->runMenu(menu.get(), point.x, point.y))
        chosen->runCommand();
}

afMenuNode* BundleEditor::runMenu(afMenu* menu, int x, int y) {
    return menu->popup(getHandle(), x, y, false);
}

void BundleEditor::onEntryActivated(void* self, BundleEditorAllItemsWindow*, BundleEntry* entry) {
    static_cast<BundleEditor*>(self)->openEntry(entry);
}

void BundleEditor::fillAddItemMenu(void* self, Bundle* bundle, afMenu* menu) {
    if (menu)
        static_cast<BundleEditor*>(self)->addItemEntries(bundle, *menu, true, true);
}

// Closes the tabs of the entry, and those of its items if it is a bundle, before it is disabled.
// False when the user refused the question.
bool BundleEditor::onDisableAsked(void* self, BundleEntry* entry) {
    return static_cast<BundleEditor*>(self)->closeEntryEditors(entry);
}

void BundleEditor::selectInAllItems(BundleEntry* entry) {
    if (m_allItems && entry)
        m_allItems->selectEntry(entry);
}

bool BundleEditor::onToggleSidebar(afActionEvent*) {
    if (!m_sidebar)
        return true;
    // The new state, the opposite of the present one. The splitter follows the sidebar, and on
    // hiding the focus goes to the tabs so that it does not stay in a view no longer on show. The
    // layout is then asked for again, since the widths in the row have changed.
    bool shown = !m_sidebar->isVisible();
    m_sidebar->setVisible(shown);
    m_splitter->setVisible(shown);
    if (shown)
        m_sidebar->requestFocus();
    else
        m_tabs->requestFocus();
    requestLayout("BundleEditor::onToggleSidebar");
    return true;
}

void BundleEditor::onSaveClicked(void* self, ViewVirtualButton*, afEvent*) {
    auto* editor = static_cast<BundleEditor*>(self);
    if (editor->m_active)
        editor->saveEntry(editor->m_active);
}

void BundleEditor::onSaveAllClicked(void* self, ViewVirtualButton*, afEvent*) {
    static_cast<BundleEditor*>(self)->saveAllEntries();
}

void BundleEditor::closeActiveEntry() {
    if (afDockSlot* slot = slotOf(m_active))
        m_tabs->removeSlot(slot);
}

bool BundleEditor::closeAllEditors() {
    return closeRecords(getRecords());
}

namespace {

// The entry itself, or an item of it when it is a bundle.
bool isPartOf(const BundleEntry* candidate, const BundleEntry* entry) {
    if (candidate == entry)
        return true;
    auto* item = dynamic_cast<const BundleItem*>(candidate);
    // For a bundle with two open snippets, the bundle's own tab and both snippets match; for a
    // single item only the item itself does.
    return entry->isBundle() && item && item->getBundle() == entry;
}

} // namespace

// A null entry matches nothing, and closing nothing counts as success.
bool BundleEditor::closeEntryEditors(BundleEntry* entry) {
    std::vector<BundleEntryEditorState*> records;
    for (BundleEntryEditorState* record : getRecords()) {
        if (entry && isPartOf(record->getEntry(), entry))
            records.push_back(record);
    }
    return closeRecords(records);
}

// Asks once for the whole group and removes no tab until the answer allows it. Each removal then
// runs through onSlotsClosing, which lets it pass, and onSlotRemoved, which drops the record. The
// list is a copy of plain pointers, so an entry in it can go stale as the loop proceeds.
bool BundleEditor::closeRecords(std::vector<BundleEntryEditorState*> records) {
    if (records.empty())
        return true;
    if (!confirmCloseEntries(records))
        return false;
    for (BundleEntryEditorState* record : records) {
        // An earlier removal may have taken it (a record goes with its tab).
        if (!holdsRecord(record))
            continue;
        if (afDockSlot* slot = slotOf(record->getEntry()))
            removeAskedSlot(slot, m_closeConfirmed);
    }
    return true;
}

} // namespace corvel

/*
 * Shows installed bundles and their items as a two-level tree and keeps it in step with the
 * BundleManager. A complete fill runs when the window is created, unless a load is under way, and
 * again when a load ends; after that, single entry events add, remove or update rows. m_rows leads
 * from an entry to its row and the row's data leads back to the entry, and lookups need both to
 * agree. Row changes run between beginUpdate and endUpdate, so a batch is sorted and redrawn once.
 * The manager gets a plain pointer to this window, so the subscriptions must end before the window
 * does.
 */
#include "corvel/workspace/BundleEditorAllItemsWindow.h"

#include "RegisteredIcon.h"
#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleItem.h"
#include "corvel/bundles/BundleManager.h"
#include "corvel/ui/afLayoutLinear.h"
#include "corvel/ui/afLayoutParams.h"
#include "corvel/widgets/afControlTree.h"
#include "corvel/widgets/afMenu.h"
#include "corvel/workspace/BundleEditorTags.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"

#include <cwchar>

namespace corvel {

namespace {

constexpr int ICON_COLUMNS = 2;
const wchar_t EMPTY_TEXT[] = L"Bundles are loading...";

// Negative puts a first, positive puts b first and 0 leaves the choice to the title. When the rank
// lookup throws, ids 3 and 8 give -1, and 8 and 3 give 1.
int rankOrder(uint32_t a, uint32_t b) {
    try {
        return BundleManager::compareTypeRank(a, b);
    } catch (const zem::Exception&) {
        // A kind outside the rank table: by type id, so the order stays total.
        return a < b ? -1 : (a > b ? 1 : 0);
    }
}

// The text is kept in a local because c_str() must stay valid until the message is formatted.
void logFailure(const wchar_t* where, const zem::Exception& e) {
    std::wstring text = e.message();
    zem::logMessage(zem::LOG_ERROR, zem::LOG_UNKNOWN_SOURCE, L"BundleEditorAllItemsWindow::%s: %s\n", where,
                    text.c_str());
}

} // namespace

BundleEditorAllItemsWindow::BundleEditorAllItemsWindow(afView* parent, BundleManager* manager)
    : afContainer(parent), m_manager(manager) {}

// Normally onBeforeDestroy has already unsubscribed; the flags then turn this second call into a
// no-op.
BundleEditorAllItemsWindow::~BundleEditorAllItemsWindow() {
    unsubscribe();
}

void BundleEditorAllItemsWindow::onCreated() {
    afContainer::onCreated();
    setText(L"Bundles");
    auto* layout = new afLayoutLinear(this, afLayoutLinear::VERTICAL);
    setContentView(layout);
    m_tree = afControlTree::create(this);
    m_tree->setVisible(true);
    afImageList images;
    if (images.create()) {
        // The raw handle is taken before the list object is moved into the tree, because imageOf
        // keeps adding icons through it later.
        m_images = images.getHandle();
        m_tree->setImageList(std::move(images));
    }
    m_tree->sendMessage(TVM_SETITEMHEIGHT, ROW_HEIGHT, 0);
    m_tree->setIconColumns(ICON_COLUMNS);
    m_tree->setEmptyText(EMPTY_TEXT);
    m_tree->onItemActivated.set(this, &BundleEditorAllItemsWindow::onActivated);
    m_tree->onItemDeleted.set(this, &BundleEditorAllItemsWindow::onRowDeleted);
    m_tree->onContextMenu.set(this, &BundleEditorAllItemsWindow::onContextMenu);
    layout->addChild(m_tree,
                     std::make_unique<afLayoutParamsLinear>(afLayoutParams::FILL_PARENT, afLayoutParams::FILL_PARENT));
    if (!m_manager)
        return;
    // All three handlers are static functions that get this window back as their self argument.
    // Removal needs the same function and pointer pair, as unsubscribe passes it.
    m_manager->onLoadEnd.add(&BundleEditorAllItemsWindow::onLoadEnd, this);
    m_manager->onReset.add(&BundleEditorAllItemsWindow::onReset, this);
    m_manager->onLoadStart.add(&BundleEditorAllItemsWindow::onLoadStart, this);
    m_subscribed = true;
    // The editor is usually opened long after the bundles came: show them now.
    if (!m_manager->isLoading())
        fill();
}

// Unsubscribing comes first so that no manager notification reaches a half-dismantled window. With
// m_tree null, fill, clear and addEntry return early, and the empty map makes removeEntry,
// updateEntry and selectEntry do the same.
void BundleEditorAllItemsWindow::onBeforeDestroy() {
    unsubscribe();
    // The tree's rows go without notifications: later calls find no rows.
    m_rows.clear();
    m_tree = nullptr;
    afContainer::onBeforeDestroy();
}

// Can be called repeatedly. m_subscribed is set only after onCreated has found a manager, so
// m_manager needs no null check past the flag test.
void BundleEditorAllItemsWindow::unsubscribe() {
    follow(false);
    if (!m_subscribed)
        return;
    m_subscribed = false;
    m_manager->onLoadEnd.remove(&BundleEditorAllItemsWindow::onLoadEnd, this);
    m_manager->onReset.remove(&BundleEditorAllItemsWindow::onReset, this);
    m_manager->onLoadStart.remove(&BundleEditorAllItemsWindow::onLoadStart, this);
}

// Switches the subscription to entry events separately from the load and reset ones. The
// comparison with m_following keeps the handler from being added twice, which would handle each
// event twice.
void BundleEditorAllItemsWindow::follow(bool on) {
    if (on == m_following || !m_manager)
        return;
    m_following = on;
    if (on)
        m_manager->onEntryEvent.add(&BundleEditorAllItemsWindow::onEntryEvent, this);
    else
        m_manager->onEntryEvent.remove(&BundleEditorAllItemsWindow::onEntryEvent, this);
}

// --- filling and following ---

void BundleEditorAllItemsWindow::fill() {
    if (!m_tree)
        return;
    // This outer update raises the depth to 1, so the nested updates in addEntry go to 2 and back
    // without sorting. Only the endUpdate that reaches 0 sorts, once for the whole fill.
    beginUpdate();
    try {
        std::vector<Bundle*> bundles;
        m_manager->getBundles(bundles);
        std::vector<uint32_t> kinds;
        std::vector<BundleItem*> items;
        for (Bundle* bundle : bundles) {
            // The bundle goes in before its items, since an item's row needs the bundle's row as
            // its parent.
            addEntry(bundle);
            kinds.clear();
            bundle->getEntryTypes(kinds);
            for (uint32_t kind : kinds) {
                items.clear();
                bundle->getEntries(kind, items);
                for (BundleItem* item : items) {
                    // Items filed in a bundle but not (yet) installed are not the manager's.
                    if (item->isInstalled())
                        addEntry(item);
                }
            }
        }
    } catch (...) {
        // On this path follow(true) is not reached, so entry events stay off until a later fill
        // succeeds. The rethrow lets onLoadEnd log the failure.
        endUpdate();
        throw;
    }
    endUpdate();
    // Following starts only once the rows exist; from here on, single events are enough to keep
    // the tree current.
    follow(true);
}

// Following stops even when there is no tree. Entry events stay off after a reset until the next
// fill turns them on again.
void BundleEditorAllItemsWindow::clear() {
    follow(false);
    if (!m_tree)
        return;
    beginUpdate();
    m_tree->clear();
    m_rows.clear();
    endUpdate();
}

void BundleEditorAllItemsWindow::addEntry(BundleEntry* entry) {
    // An entry has at most one row: a second announcement of an entry that is already mapped is
    // ignored.
    if (!entry || !m_tree || m_rows.count(entry))
        return;
    afControlTreeItem* parent = nullptr;
    if (!entry->isBundle()) {
        // An entry that is not a bundle is taken to be a BundleItem, so the static cast depends on
        // isBundle() being right.
        Bundle* bundle = static_cast<BundleItem*>(entry)->getBundle();
        if (!bundle)
            return;
        // An item may come before its bundle's row in one notification.
        if (!m_rows.count(bundle) && bundle->isInstalled())
            addEntry(bundle);
        // Still null when the bundle is not installed or its row could not be inserted. The item
        // is then left out rather than shown at the top level among the bundles.
        parent = rowOf(bundle);
        if (!parent)
            return;
    }
    beginUpdate();
    afControlTreeItem* row = m_tree->insertItem(parent, entry->getDisplayTitle());
    if (row) {
        // The data is set before updateRow and before any sorting, because compareRows finds the
        // entry through it.
        row->setData(entry, false);
        m_rows[entry] = row;
        updateRow(entry, row, true);
    }
    endUpdate();
}

void BundleEditorAllItemsWindow::removeEntry(BundleEntry* entry) {
    afControlTreeItem* row = rowOf(entry);
    if (!row)
        return;
    beginUpdate();
    // The deletion notifications drop the rows of the entry and its items from the map.
    m_tree->removeItem(row);
    m_needsSorting = true;
    endUpdate();
}

// Ignores entries without a row, so a change to an entry that was never shown adds nothing. A new
// title can change the row's place; updateRow asks for the sort that endUpdate then does.
void BundleEditorAllItemsWindow::updateEntry(BundleEntry* entry) {
    afControlTreeItem* row = rowOf(entry);
    if (!row)
        return;
    beginUpdate();
    m_tree->setItemText(row, entry->getDisplayTitle());
    updateRow(entry, row, false);
    endUpdate();
}

void BundleEditorAllItemsWindow::onEntryChanged(void* self, BundleEntry* entry) {
    try {
        static_cast<BundleEditorAllItemsWindow*>(self)->updateEntry(entry);
    } catch (const zem::Exception& e) {
        logFailure(L"onEntryChanged", e);
    }
}

// Brings bold state, image and warning icon in line with the entry. A fresh row skips the calls
// that would only restore its defaults, while an existing row must have its old bold state and
// icons reset first, or a warning would stay after the error is gone and repeated updates would
// add it again.
void BundleEditorAllItemsWindow::updateRow(BundleEntry* entry, afControlTreeItem* row, bool fresh) {
    // A new row is plain, without icons: filling many rows only pays for what differs.
    bool bold = entryCountsAsModified(entry);
    if (bold || !fresh)
        m_tree->setItemBold(row, bold);
    row->setImage(imageOf(entry));
    if (!fresh)
        row->clearIcons();
    if (entry->hasErrors()) {
        if (const afIcon* warning = registeredIcon(WARNING_ICON))
            row->addIcon(warning->getHandle());
    }
    m_needsSorting = true;
}

// Gives the image list index for the entry's kind, adding the icon on first use. The cache is
// keyed by icon handle, so kinds that share an icon share one image, and the list does not grow
// with the number of rows.
int BundleEditorAllItemsWindow::imageOf(const BundleEntry* entry) {
    const afIcon* icon = registeredIcon(entry->getType());
    if (!icon || !m_images)
        return I_IMAGENONE;
    auto known = m_imageOf.find(icon->getHandle());
    if (known != m_imageOf.end())
        return known->second;
    int index = afImageList::addIcon(m_images, icon->getHandle());
    // A failed add is not cached, so the next row with this icon tries again.
    if (index < 0)
        return I_IMAGENONE;
    m_imageOf[icon->getHandle()] = index;
    return index;
}

// --- updates and sorting ---

void BundleEditorAllItemsWindow::beginUpdate() {
    if (m_updateDepth++ == 0 && m_tree)
        m_tree->suspendRedraw();
}

void BundleEditorAllItemsWindow::endUpdate() {
    ZEM_ASSERT_MSG(m_updateDepth > 0, L"endUpdate without beginUpdate");
    // Inner calls stop here: with a depth of 2 the count falls to 1 and nothing else happens. Only
    // the call that brings it to 0 goes on to sort and redraw.
    if (m_updateDepth <= 0 || --m_updateDepth > 0)
        return;
    if (!m_tree)
        return;
    // The sort runs while redraw is still suspended, so the rows are not seen moving.
    if (m_needsSorting) {
        m_needsSorting = false;
        sortRows();
    }
    m_tree->resumeRedraw();
}

// Sorting the top level and then the children of each top row covers the whole tree, because
// addEntry puts items directly under bundles and nothing deeper.
void BundleEditorAllItemsWindow::sortRows() {
    afCallback<afControlTree::CompareFunction> comparer;
    comparer.set(this, &BundleEditorAllItemsWindow::compareRows);
    m_tree->sortChildren(nullptr, comparer);
    for (afControlTreeItem* root = m_tree->getFirstItem(); root; root = m_tree->getNextSibling(root))
        m_tree->sortChildren(root, comparer);
}

// Items are ordered by kind and then by title, bundles by title alone. Titles are compared without
// regard to case, so "alpha" comes before "Beta".
int BundleEditorAllItemsWindow::compareEntries(const BundleEntry* a, const BundleEntry* b) {
    if (!a || !b)
        return 0;
    // A bundle and an item never share a level.
    if (a->isBundle() != b->isBundle())
        return 0;
    if (!a->isBundle()) {
        int rank = rankOrder(a->getType(), b->getType());
        if (rank != 0)
            return rank;
    }
    return _wcsicmp(a->getTitle().c_str(), b->getTitle().c_str());
}

int BundleEditorAllItemsWindow::compareRows(void* self, afControlTreeItem* a, afControlTreeItem* b) {
    auto* me = static_cast<BundleEditorAllItemsWindow*>(self);
    return compareEntries(me->entryOf(a), me->entryOf(b));
}

// --- lookups ---

afControlTreeItem* BundleEditorAllItemsWindow::rowOf(const BundleEntry* entry) const {
    auto found = m_rows.find(entry);
    return found == m_rows.end() ? nullptr : found->second;
}

// Gives null for a null row and for row data that is not a BundleEntry, so callers need a single
// check.
BundleEntry* BundleEditorAllItemsWindow::entryOf(const afControlTreeItem* row) const {
    return row ? dynamic_cast<BundleEntry*>(row->getData()) : nullptr;
}

// Without a selection the first row stands in. A selected bundle is returned itself, a selected
// item gives the bundle of its parent row, and an empty tree gives null.
Bundle* BundleEditorAllItemsWindow::getSelectedBundle() const {
    if (!m_tree)
        return nullptr;
    afControlTreeItem* row = m_tree->getSelectedItem();
    if (!row)
        row = m_tree->getFirstItem();
    BundleEntry* entry = entryOf(row);
    if (entry && entry->isBundle())
        return static_cast<Bundle*>(entry);
    BundleEntry* parent = row ? entryOf(m_tree->getParentItem(row)) : nullptr;
    if (parent && parent->isBundle())
        return static_cast<Bundle*>(parent);
    return nullptr;
}

void BundleEditorAllItemsWindow::selectEntry(BundleEntry* entry) {
    afControlTreeItem* row = rowOf(entry);
    if (!row)
        return;
    m_tree->ensureVisible(row);
    m_tree->selectItem(row);
}

// --- notifications ---

void BundleEditorAllItemsWindow::onLoadEnd(void* self, BundleManager*, bool) {
    auto* me = static_cast<BundleEditorAllItemsWindow*>(self);
    try {
        // A stopped run left what it loaded; a reset follows and clears it.
        me->clear();
        me->fill();
    } catch (const zem::Exception& e) {
        logFailure(L"onLoadEnd", e);
    }
}

// Entry events are not followed while a load runs; the fill at its end picks up the result in one
// pass.
void BundleEditorAllItemsWindow::onLoadStart(void* self, BundleManager*) {
    static_cast<BundleEditorAllItemsWindow*>(self)->follow(false);
}

void BundleEditorAllItemsWindow::onReset(void* self, BundleManager*) {
    static_cast<BundleEditorAllItemsWindow*>(self)->clear();
}

void BundleEditorAllItemsWindow::onEntryEvent(void* self, BundleManager*, uint32_t event,
                                              const std::vector<BundleEntry*>& entries) {
    auto* me = static_cast<BundleEditorAllItemsWindow*>(self);
    try {
        // One update spans the whole notification, so a hundred installed entries cause one sort
        // instead of a hundred.
        me->beginUpdate();
        for (BundleEntry* entry : entries) {
            switch (event) {
            case BundleManager::EVENT_INSTALLED:
                me->addEntry(entry);
                break;
            case BundleManager::EVENT_UNINSTALLED:
                me->removeEntry(entry);
                break;
            // Any event other than installing or uninstalling only refreshes a row that exists
            // already.
            default:
                me->updateEntry(entry);
                break;
            }
        }
        me->endUpdate();
    } catch (const zem::Exception& e) {
        me->endUpdate();
        logFailure(L"onEntryEvent", e);
    }
}

// Called by the tree for a row being deleted. The mapping is dropped only if it still points to
// this very row, so a mapping to another row for the same entry survives.
void BundleEditorAllItemsWindow::onRowDeleted(void* self, afControlTree*, afControlTreeItem* row) {
    auto* me = static_cast<BundleEditorAllItemsWindow*>(self);
    auto found = me->m_rows.find(me->entryOf(row));
    if (found != me->m_rows.end() && found->second == row)
        me->m_rows.erase(found);
}

void BundleEditorAllItemsWindow::onActivated(void* self, afControlTree*, afControlTreeItem* row) {
    auto* me = static_cast<BundleEditorAllItemsWindow*>(self);
    try {
        if (BundleEntry* entry = me->entryOf(row))
            me->entryActivated.invoke(me, entry);
    } catch (const zem::Exception& e) {
        logFailure(L"onActivated", e);
    }
}

// --- context menu ---

void BundleEditorAllItemsWindow::onContextMenu(void* self, afControlTree*, afControlTreeItem* row, int x, int y) {
    auto* me = static_cast<BundleEditorAllItemsWindow*>(self);
    try {
        me->showMenu(row, x, y);
    } catch (const zem::Exception& e) {
        logFailure(L"onContextMenu", e);
    }
}

void BundleEditorAllItemsWindow::showMenu(afControlTreeItem* row, int x, int y) {
    BundleEntry* entry = entryOf(row);
    if (!entry)
        return;
    std::unique_ptr<afMenu> menu = afMenu::createPopup(L"");
    if (!menu)
        return;
    afMenuItem* disable = menu->addItem(std::make_unique<afMenuItem>(L"Disable"));
    Bundle* bundle = entry->isBundle() ? static_cast<Bundle*>(entry) : static_cast<BundleItem*>(entry)->getBundle();
    // The bound callback appends its own commands to the menu before it is shown. They are run
    // below through runCommand.
    if (bundle && addItemMenu.isBound())
        addItemMenu(bundle, menu.get());
    // The entry may go while the menu is open (a reload): keep it until the choice ran.
    entry->addRef();
    // The id is copied because the entry pointer must not be used after the release below.
    zem::Uuid uuid = entry->getUuid();
    afMenuNode* chosen = runMenu(menu.get(), x, y);
    entry->release();
    if (!chosen)
        return;
    if (chosen == disable) {
        // The entry is looked up afresh by id, since a reload may have replaced or removed it
        // while the menu was open. beforeDisable can veto by returning false; if the entry is not
        // found, it is not asked.
        BundleEntry* target = m_manager->findEntry(uuid);
        if (target && beforeDisable.isBound() && !beforeDisable(target))
            return;
        m_manager->disableEntry(uuid);
        return;
    }
    // Runs after the popup has closed, while menu still owns the chosen node.
    chosen->runCommand();
}

afMenuNode* BundleEditorAllItemsWindow::runMenu(afMenu* menu, int x, int y) {
    return menu->popup(getHandle(), x, y, false);
}

} // namespace corvel

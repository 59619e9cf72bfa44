/*
 * Keeps the installed bundles and their items, and tells listeners and kind managers as entries
 * come and go. Kinds are registered first; load() then empties the manager, reads the disabled
 * records once and starts the loader task. Entries come in through addEntries, which takes a
 * reference, and go out through removeEntries, which gives it back at once or when the last
 * DropHold ends. m_loading turns away a second load, m_runActive marks a run that stopRun must
 * end, and m_updateDepth folds nested changes into one onUpdate and onUpdateEnd pair.
 * m_registryLock covers the registry only, not the entry tables.
 */
#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/BundleEntryEditorMakers.h"

#include "ConfigHooks.h"

#include "corvel/bundles/Bundle.h"
#include "corvel/bundles/BundleEntryValidator.h"
#include "corvel/bundles/BundleItem.h"
#include "corvel/bundles/BundleLoaderTask.h"
#include "corvel/config/BgScheduler.h"
#include "corvel/config/Config.h"
#include "corvel/config/ConfigManager.h"
#include "corvel/jasmine/JasmineValue.h"
#include "zem/base/Error.h"
#include "zem/base/Exception.h"
#include "zem/files/File.h"
#include "zem/files/FileIO.h"
#include "zem/log/LogManager.h"
#include "zem/text/Inflector.h"

#include <algorithm>
#include <windows.h>

namespace corvel {

const wchar_t* const BundleManager::CACHE_PATH = L"user:bundles.cvCache";
const wchar_t* const BundleManager::DISABLED_KEY = L"app.bundles.disabled";

uint32_t BundleManager::logSource() {
    // The static registers the source on the first call, and C++ guarantees a single
    // initialisation even when threads race for it.
    static const uint32_t source = zem::LogManager_Impl::instance().registerSource(L"bundles");
    return source;
}

// The entry manager of the bundle kind itself.
class BundleManager::BundleKindManager : public BundleEntryManager {
public:
    BundleKindManager(BundleManager& owner, const void* icon) : m_owner(owner), m_icon(icon) {}

    BundleEntry* createEntry(uint32_t typeId, const zem::Uuid& uuid) override {
        (void)typeId;
        // The descriptor comes from the registry, so this kind has to be registered before its
        // factory runs.
        return new Bundle(m_owner.getEntryManager(BUNDLE_TYPE_ID), uuid);
    }
    void getEntryType(BundleEntryTypeInfo& out) override {
        fillStandardEntryType(BUNDLE_TYPE_ID, out);
        out.order = -10;
        out.icon = m_icon;
    }
    bool installEntry(BundleEntry* entry) override {
        (void)entry;
        return true;
    }
    bool uninstallEntry(BundleEntry* entry) override {
        // False for null or another kind; removeOne ignores the answer, so a false does not keep
        // an entry installed.
        return entry && entry->isBundle() && entry->getType() == BUNDLE_TYPE_ID;
    }
    // The source editor lives with the bundle editor, above this library.
    BundleEntryEditorFactory getEditorFactory(BundleEntry* entry) override {
        (void)entry;
        return getBundleEntryEditorMakers().source;
    }

private:
    BundleManager& m_owner;
    const void* m_icon;
};

namespace {

// The close query list holds a plain function and a void pointer, so self must be the
// BundleManager that was passed to add.
bool closeQuery(void* self) {
    return static_cast<BundleManager*>(self)->onCloseQuery();
}

// Lower ranks sort first. A kind without a case here throws, so a new kind needs its rank before
// it is compared.
int typeRank(uint32_t typeId) {
    switch (typeId) {
    case BUNDLE_TYPE_ID:
        return -20;
    case LANGUAGE_TYPE_ID:
        return -10;
    case THEME_TYPE_ID:
        return -9;
    case SNIPPET_TYPE_ID:
        return -5;
    case SCOPE_PREFERENCES_TYPE_ID:
        return 0;
    default:
        throw zem::IllegalStateException(L"Invalid bundle entry type to rank.");
    }
}

} // namespace

// A null host is replaced by BundleUiHost::none(), so the other methods use m_host without a null
// test. The action callbacks capture this, which is why the destructor removes both actions.
BundleManager::BundleManager(BundleUiHost* host)
    : m_host(host ? host : &BundleUiHost::none()), m_scheduler(new BgScheduler(L"Closures")) {
    m_scheduler->setWorkerCount(1);
    m_host->addAction(BundleAction{L"bundles.reload", L"Reload Bundles", L"ui.window.main", L"", [this] { reload(); }});
    m_host->addAction(BundleAction{L"bundles.editor", L"Toggle Bundles Editor",
                                   L"ui.window.main, ui.window.bundle_editor", L"F4",
                                   [this] { m_host->toggleEditor(); }});
    m_configHooks.reset(new ConfigHooks<BundleManager>(this));
    if (ConfigManager* config = m_configHooks->manager())
        config->closeQuery.add(&closeQuery, this);
}

// Ends the configuration callbacks first, then the run and the entries, and only then the kind
// managers, which uninstalling still needs. Exceptions from the entry removal are caught, since
// one that left a destructor would end the program.
BundleManager::~BundleManager() {
    ConfigManager* config = m_configHooks->manager();
    // If the configuration manager went first the pointer dangles, so it is compared with the
    // current one before it is used.
    if (config && ConfigManager::current() == config)
        config->closeQuery.remove(&closeQuery, this);
    m_configHooks.reset();
    try {
        stopRun();
        m_loader.reset();
        onUpdate.invoke(this);
        // Raising the depth by hand after the direct onUpdate keeps reset() from sending it again.
        // Its endUpdate only brings the depth from 2 back to 1, so no onUpdateEnd follows.
        ++m_updateDepth;
        reset();
    } catch (...) {
        zem::logMessage(3, logSource(), L"BundleManager: an entry failed to uninstall at exit.");
    }
    m_disabled.clear();
    // Kind managers may still call into the manager while they go (unsubscribing).
    std::map<uint32_t, std::unique_ptr<BundleEntryTypeInfo>> registry;
    {
        zem::CriticalSectionLock guard(m_registryLock);
        // Swapping the registry out lets the managers be destroyed outside the lock, and a call
        // back into getEntryManager finds no descriptor instead of a dying kind.
        registry.swap(m_registry);
    }
    // The registered kinds go first, in the registry's order, then those that never
    // registered; the descriptors stay until the end, for entries that still name them.
    for (auto& record : registry)
        deleteKindManager(record.second->manager);
    // Popping destroys the managers one at a time, from last to first.
    while (!m_kindManagers.empty())
        m_kindManagers.pop_back();
    m_scheduler.reset();
    m_host->removeAction(L"bundles.reload");
    m_host->removeAction(L"bundles.editor");
}

void BundleManager::onConfigReady(Config& config) {
    m_config = &config;
    registerBundleKind();
}

void BundleManager::onConfigExit(Config& config) {
    stopRun();
    m_loader.reset();
    // stopRun clears m_loading only for an active run; this also covers a load that had not
    // reached onLoadStarted.
    m_loading = false;
    // Records read before every kind registered would have been dropped: read them now.
    if (!m_disabledRead)
        readDisabled(config);
    // Without the read above, a session that never loaded would store an empty list over the saved
    // records.
    writeDisabled(config);
}

bool BundleManager::onCloseQuery() {
    return m_host->closeAllEditors();
}

void BundleManager::registerBundleKind() {
    // On a repeated onConfigReady a second manager would be adopted only to be refused by the
    // registry.
    if (getEntryManager(BUNDLE_TYPE_ID))
        return;
    const void* icon = m_host->loadIcon(BUNDLE_ICON_RESOURCE, BUNDLE_TYPE_ID);
    registerEntryManager(adoptEntryManager(std::make_unique<BundleKindManager>(*this, icon)));
}

void BundleManager::deleteKindManager(BundleEntryManager* manager) {
    auto kept =
        std::find_if(m_kindManagers.begin(), m_kindManagers.end(),
                     [manager](const std::unique_ptr<BundleEntryManager>& held) { return held.get() == manager; });
    if (kept == m_kindManagers.end())
        return; // one that outlives this manager
    // The manager leaves the vector before it is destroyed at the end of the scope, so a
    // destructor that calls back into this class does not meet its own dying element there.
    std::unique_ptr<BundleEntryManager> ending = std::move(*kept);
    m_kindManagers.erase(kept);
}

// Has the manager describe its kind, fills the blanks from the name and stores the descriptor
// under its type id. False means a null manager, no icon, no name, or a type id already taken, in
// which case the first registration stands. A kind named Theme that leaves the rest blank gets the
// extension cvTheme and the folder theme. The registry keeps a bare pointer, so the manager must
// live as long as it can be looked up.
bool BundleManager::registerEntryManager(BundleEntryManager* manager) {
    if (!manager)
        return false;
    std::unique_ptr<BundleEntryTypeInfo> info(new BundleEntryTypeInfo());
    manager->getEntryType(*info);
    if (!info->icon || info->name.empty())
        return false;
    if (info->extension.empty())
        info->extension = L"cv" + info->name;
    if (info->label.empty())
        info->label = zem::Inflector::pluralize(info->name);
    if (info->folder.empty()) {
        info->folder = info->name;
        zem::Inflector::toLower(info->folder);
    }
    if (!info->validator)
        info->validator = std::make_shared<BundleEntryValidator>();
    info->manager = manager;
    // getEntryType has run outside the lock. The duplicate test and the insert share one hold, or
    // two threads could both pass the test.
    zem::CriticalSectionLock guard(m_registryLock);
    if (m_registry.count(info->typeId))
        return false;
    // std::move is only a cast here; the pointer moves in the assignment, after info->typeId has
    // been read for the key.
    m_registry[info->typeId] = std::move(info);
    return true;
}

// Null for an unknown type. The descriptor stays valid after the lock is released, because the
// registry holds it by unique_ptr and gives descriptors up only in the destructor.
const BundleEntryTypeInfo* BundleManager::getEntryManager(uint32_t typeId) {
    zem::CriticalSectionLock guard(m_registryLock);
    auto it = m_registry.find(typeId);
    return it == m_registry.end() ? nullptr : it->second.get();
}

// Hands out copies, so the caller needs no lock afterwards. The bundle kind comes first whatever
// its id, then the others in the registry's order.
void BundleManager::getEntryTypes(std::vector<BundleEntryTypeInfo>& out) {
    out.clear();
    zem::CriticalSectionLock guard(m_registryLock);
    auto bundle = m_registry.find(BUNDLE_TYPE_ID);
    if (bundle != m_registry.end())
        out.push_back(*bundle->second);
    for (auto& record : m_registry) {
        if (record.first != BUNDLE_TYPE_ID)
            out.push_back(*record.second);
    }
}

BundleEntry* BundleManager::createEntry(uint32_t typeId, const zem::Uuid& uuid) {
    BundleEntryManager* factory = nullptr;
    {
        zem::CriticalSectionLock guard(m_registryLock);
        auto it = m_registry.find(typeId);
        if (it != m_registry.end())
            factory = it->second->manager;
    }
    if (!factory)
        throw zem::IllegalStateException(L"Type is unknown.");
    // The lock is released by now, so a slow factory does not hold up other users of the registry.
    return factory->createEntry(typeId, uuid);
}

// The entry must not be null. An unregistered kind gives null, which callers take as nobody to
// notify.
BundleEntryManager* BundleManager::kindManager(const BundleEntry* entry) {
    const BundleEntryTypeInfo* info = getEntryManager(entry->getType());
    return info ? info->manager : nullptr;
}

BundleEntry* BundleManager::findEntry(const zem::Uuid& uuid) const {
    auto it = m_byUuid.find(uuid);
    return it == m_byUuid.end() ? nullptr : it->second;
}

Bundle* BundleManager::getBundle(const zem::Uuid& uuid) const {
    auto it = m_bundles.find(uuid);
    return it == m_bundles.end() ? nullptr : it->second;
}

// Appends without clearing out, unlike getBundles, so a caller can gather several types in one
// vector.
void BundleManager::getEntriesOfType(uint32_t typeId, std::vector<BundleEntry*>& out) const {
    auto range = m_byType.equal_range(typeId);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
}

void BundleManager::getBundles(std::vector<Bundle*>& out) const {
    out.clear();
    for (auto& bundle : m_bundles)
        out.push_back(bundle.second);
}

// Skips nulls and entries already held. A bundle enters m_bundles and is announced before its
// installEntry runs, and the uuid and type indexes follow later, so an onBundleAdded listener can
// find it with getBundle but not yet with findEntry.
bool BundleManager::addEntries(const std::vector<BundleEntry*>& entries) {
    for (BundleEntry* entry : entries) {
        if (!entry || std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end())
            continue;
        // This reference is the manager's own, the one removeEntries gives back.
        entry->addRef();
        m_entries.push_back(entry);
        if (entry->isBundle()) {
            m_bundles[entry->getUuid()] = static_cast<Bundle*>(entry);
            onBundleAdded.invoke(this, static_cast<Bundle*>(entry));
        }
        if (BundleEntryManager* manager = kindManager(entry))
            manager->installEntry(entry);
        m_byUuid[entry->getUuid()] = entry;
        m_byType.insert(std::make_pair(entry->getType(), entry));
        entry->setInstalled(true);
        entry->onModifiedChanged().add(&onEntryModifiedChanged, this);
        entry->onUpdateBegin().add(&onEntryUpdateBegin, this);
        entry->onUpdateEnd().add(&onEntryUpdateEnd, this);
    }
    onEntryEvent.invoke(this, EVENT_INSTALLED, entries);
    return true;
}

bool BundleManager::addEntry(BundleEntry* entry) {
    return addEntries(std::vector<BundleEntry*>{entry});
}

// Takes one entry out of the tables and, for a bundle, its items by recursion, collecting in
// removed what really left. No reference is given back here; removeEntries does that after its
// event. An entry not in m_entries is ignored: for a list of a bundle and its own item, the
// bundle's turn removes both and the item's turn does nothing.
void BundleManager::removeOne(BundleEntry* entry, std::vector<BundleEntry*>& removed) {
    auto listed = std::find(m_entries.begin(), m_entries.end(), entry);
    if (listed == m_entries.end())
        return;
    if (entry->isBundle())
        onBundleRemoved.invoke(this, static_cast<Bundle*>(entry));
    entry->onModifiedChanged().remove(&onEntryModifiedChanged, this);
    entry->onUpdateBegin().remove(&onEntryUpdateBegin, this);
    entry->onUpdateEnd().remove(&onEntryUpdateEnd, this);
    auto range = m_byType.equal_range(entry->getType());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == entry) {
            m_byType.erase(it);
            // The erase has invalidated the iterator, so the walk must stop here.
            break;
        }
    }
    auto indexed = m_byUuid.find(entry->getUuid());
    // With a repeated uuid the later entry owns the slot: after adding A and then B under one uuid
    // it points to B, and removing A must leave it there.
    if (indexed != m_byUuid.end() && indexed->second == entry)
        m_byUuid.erase(indexed);
    m_entries.erase(listed);
    removed.push_back(entry);
    if (entry->isBundle()) {
        Bundle* bundle = static_cast<Bundle*>(entry);
        std::vector<uint32_t> kinds;
        bundle->getEntryTypes(kinds);
        // The items go before the bundle's own uninstallEntry, and the bundle stays in m_bundles
        // until the end, so getBundle still finds it while they are uninstalled.
        for (uint32_t kind : kinds) {
            std::vector<BundleItem*> items;
            bundle->getEntries(kind, items);
            for (BundleItem* item : items)
                removeOne(item, removed);
        }
    }
    if (BundleEntryManager* manager = kindManager(entry))
        manager->uninstallEntry(entry);
    entry->setInstalled(false);
    if (entry->isBundle()) {
        auto it = m_bundles.find(entry->getUuid());
        if (it != m_bundles.end() && it->second == entry)
            m_bundles.erase(it);
    }
}

// Removes the entries, sends one event for them all, then gives the references back. With keep
// set, the manager's reference to each named entry passes to the caller, while items that merely
// went along with a named bundle are still released.
void BundleManager::removeEntries(const std::vector<BundleEntry*>& entries, bool keep) {
    std::vector<BundleEntry*> removed;
    for (BundleEntry* entry : entries) {
        if (entry)
            removeOne(entry, removed);
    }
    // Sent before the manager's references go, so listeners receive live pointers.
    onEntryEvent.invoke(this, EVENT_UNINSTALLED, removed);
    // An item leaves its bundle's table before its last reference goes.
    for (BundleEntry* entry : removed) {
        if (entry->isBundle())
            continue;
        BundleItem* item = static_cast<BundleItem*>(entry);
        if (item->getBundle())
            item->getBundle()->removeEntry(item);
    }
    for (BundleEntry* entry : removed) {
        bool named = std::find(entries.begin(), entries.end(), entry) != entries.end();
        if (keep && named)
            continue;
        // While a DropHold is alive the release is put off until releaseDropped.
        if (m_dropHolds > 0)
            m_dropped.push_back(entry);
        else
            entry->release();
    }
}

// A load's reset removes every entry; destroying them takes a millisecond that the new
// scan's file reads can hide, so they go once the scan has started.
class BundleManager::DropHold {
public:
    explicit DropHold(BundleManager& manager) : m_manager(manager) { ++m_manager.m_dropHolds; }
    ~DropHold() {
        // Holds nest, as when reload() calls load(): the count goes 1, 2, 1, 0, and only the step
        // to 0 releases.
        if (--m_manager.m_dropHolds == 0)
            m_manager.releaseDropped();
    }
    DropHold(const DropHold&) = delete;
    DropHold& operator=(const DropHold&) = delete;

private:
    BundleManager& m_manager;
};

void BundleManager::releaseDropped() {
    std::vector<BundleEntry*> dropped;
    // Taking the list first leaves m_dropped empty, so a removal set off by a release cannot
    // disturb this loop.
    dropped.swap(m_dropped);
    for (BundleEntry* entry : dropped)
        entry->release();
}

void BundleManager::removeEntry(BundleEntry* entry, bool keep) {
    removeEntries(std::vector<BundleEntry*>{entry}, keep);
}

// Pairs nest: with two begins and two ends, onUpdate goes out at the first begin and onUpdateEnd
// at the last end. A begin needs its end on the failure path too, hence the catch blocks in the
// callers.
void BundleManager::beginUpdate() {
    if (m_updateDepth == 0)
        onUpdate.invoke(this);
    ++m_updateDepth;
}

void BundleManager::endUpdate() {
    if (m_updateDepth <= 0) {
        m_updateDepth = 0;
        throw zem::IllegalStateException(L"Unbalanced update end.");
    }
    --m_updateDepth;
    if (m_updateDepth == 0)
        onUpdateEnd.invoke(this);
}

// Empties the manager, or returns false if an editor refuses to close, which is asked before
// anything is touched. m_disabled is left alone; enableEntry holds an iterator into it across this
// call.
bool BundleManager::reset() {
    if (!m_host->closeAllEditors())
        return false;
    // A run under way would deliver into the emptied manager: end it first.
    stopRun();
    onReset.invoke(this);
    beginUpdate();
    try {
        while (!m_bundles.empty())
            removeEntry(m_bundles.begin()->second);
        // Entries without a bundle (added directly) go too.
        std::vector<BundleEntry*> rest(m_entries);
        // rest is a copy because removeOne erases from m_entries as it goes.
        if (!rest.empty())
            removeEntries(rest, false);
    } catch (...) {
        endUpdate();
        throw;
    }
    endUpdate();
    m_entries.clear();
    m_byUuid.clear();
    m_byType.clear();
    return true;
}

// Does nothing without an active run. Otherwise listeners get onLoadEnd with stopped set, and
// m_loading is cleared.
void BundleManager::stopRun() {
    if (!m_runActive)
        return;
    if (m_loader)
        m_loader->stop();
    onLoadFinished(true);
}

bool BundleManager::load() {
    // A load already under way counts as success and is not restarted.
    if (m_loading)
        return true;
    DropHold hold(*this);
    m_loading = true;
    if (!reset()) {
        // Put back so that a later attempt can pass the guard above.
        m_loading = false;
        return false;
    }
    // Read at the first load and not in onConfigReady, because readDisabled drops records whose
    // kind is not registered yet.
    if (!m_disabledRead && m_config)
        readDisabled(*m_config);
    if (restoreFromCache())
        return true;
    // The loader is kept between loads and made anew after onConfigExit has dropped it.
    if (!m_loader)
        m_loader.reset(new BundleLoaderTask(*this));
    m_loader->start();
    return true;
}

bool BundleManager::restoreFromCache() {
    // A cache the open did not find is not deleted: there is nothing to delete, and a
    // reload has just deleted it (one file call fewer on every load's path).
    bool missing = false;
    if (zem::File* file = zem::fileOpen(CACHE_PATH, zem::FILE_MODE_READ)) {
        uint32_t header = 0;
        file->read(&header, sizeof(header));
        zem::fileClose(file);
    } else {
        uint32_t code = zem::lastErrorCode();
        missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        zem::logMessage(1, logSource(), L"Binary cache not found.");
    }
    zem::logMessage(1, logSource(), L"There was an error while restoring from the cache. Reloading with full scan.");
    if (!missing)
        zem::fileDelete(CACHE_PATH);
    reset();
    return false;
}

bool BundleManager::reload() {
    // Declared before the update begins, so it ends last: the removed entries are released after
    // endUpdate has told the listeners.
    DropHold hold(*this);
    beginUpdate();
    bool result = false;
    try {
        // The reset goes first because ending an active run clears m_loading; otherwise load()
        // would return at its guard without a new scan.
        if (reset()) {
            zem::fileDelete(CACHE_PATH);
            result = load();
        }
    } catch (...) {
        endUpdate();
        throw;
    }
    endUpdate();
    return result;
}

void BundleManager::onLoadStarted() {
    // Tells stopRun that there is a run to end; onLoadFinished clears it.
    m_runActive = true;
    onLoadStart.invoke(this);
    m_status = m_host->pushStatus(L"Loading bundles...");
}

// The flags and the status are cleared before onLoadEnd goes out, so a listener that calls load()
// from it is not turned away.
void BundleManager::onLoadFinished(bool stopped) {
    m_runActive = false;
    m_host->popStatus(m_status);
    m_status = 0;
    m_loading = false;
    onLoadEnd.invoke(this, stopped);
}

// Also true when the entry is already disabled or the uuid is unknown, as there is nothing left to
// do.
bool BundleManager::disableEntry(const zem::Uuid& uuid) {
    if (m_disabled.count(uuid))
        return true;
    BundleEntry* entry = findEntry(uuid);
    if (!entry)
        return true;
    // The record must be made before the removal: afterwards the entry may be gone, and a bundle
    // would have lost its items and be counted as 0.
    m_disabled[uuid] = DisabledEntryRecord::fromEntry(entry);
    beginUpdate();
    try {
        removeEntry(entry);
    } catch (...) {
        endUpdate();
        throw;
    }
    endUpdate();
    onDisabledChanged.invoke(this);
    return true;
}

// Needs a whole new load, since a disabled entry is kept as a record and not as an object. If the
// reset is refused the record stays, because it is erased only afterwards.
bool BundleManager::enableEntry(const zem::Uuid& uuid) {
    auto it = m_disabled.find(uuid);
    if (it == m_disabled.end())
        return false;
    DropHold hold(*this);
    if (!reset())
        return false;
    m_disabled.erase(it);
    load();
    onDisabledChanged.invoke(this);
    return true;
}

void BundleManager::getDisabledEntries(std::vector<DisabledEntryRecord>& out) const {
    out.clear();
    for (auto& record : m_disabled)
        out.push_back(*record.second);
}

void BundleManager::clearDisabled() {
    m_disabled.clear();
    onDisabledChanged.invoke(this);
}

void BundleManager::readDisabled(Config& config) {
    clearDisabled();
    // Set before the early return, so a missing or mistyped value also counts as read.
    m_disabledRead = true;
    {
        zem::CriticalSectionLock guard(config.getLock());
        ConfigValue* value = config.getValue(DISABLED_KEY);
        if (!value || value->getType() != ConfigValue::TYPE_LIST)
            return;
        for (const ConfigValue& element : value->getList()) {
            const JasmineValue* dictionary =
                element.getType() == ConfigValue::TYPE_JASMINE ? element.getJasmine() : nullptr;
            if (!dictionary)
                continue;
            std::unique_ptr<DisabledEntryRecord> record = DisabledEntryRecord::fromValue(*dictionary);
            // Skips a malformed record, one of an unregistered kind, and a repeated uuid, so the
            // first record for a uuid wins.
            if (!record || !getEntryManager(record->typeId) || m_disabled.count(record->uuid))
                continue;
            zem::Uuid uuid = record->uuid;
            m_disabled[uuid] = std::move(record);
        }
    }
    // The lock's scope has closed, so listeners run without it.
    if (!onDisabledChanged.empty())
        onDisabledChanged.invoke(this);
}

// The list is built before the lock is taken, which then covers only the lookup and the store.
void BundleManager::writeDisabled(Config& config) {
    ConfigValue::List list;
    for (auto& record : m_disabled) {
        JasmineValue dictionary;
        record.second->toValue(dictionary);
        list.emplace_back(ConfigValue::TYPE_JASMINE);
        list.back().setJasmine(dictionary);
    }
    zem::CriticalSectionLock guard(config.getLock());
    ConfigValue* value = config.getValue(DISABLED_KEY);
    if (!value)
        value = config.declareValue(DISABLED_KEY, ConfigValue::TYPE_LIST);
    if (value)
        value->setList(list);
}

void BundleManager::buildBundlesMenu(BundleMenuBuilder& menu) {
    menu.clear();
    menu.addItem(L"&Bundle Editor", L"bundles.editor", true);
    menu.addItem(L"&Reload Bundles", L"bundles.reload", !m_loading);
    menu.addSeparator();
    std::vector<Bundle*> bundles;
    getBundles(bundles);
    if (bundles.empty()) {
        menu.addItem(m_loading ? L"Loading..." : L"No bundles available.", L"", false);
        return;
    }
    // Titles are compared without regard to case, and equal ones keep the order getBundles gave.
    std::stable_sort(bundles.begin(), bundles.end(),
                     [](Bundle* a, Bundle* b) { return _wcsicmp(a->getTitle().c_str(), b->getTitle().c_str()) < 0; });
    const BundleEntryTypeInfo* kind = getEntryManager(BUNDLE_TYPE_ID);
    for (Bundle* bundle : bundles) {
        MenuDefNodePtr own = bundle->getMenu();
        // A bundle whose menu has no children gets no submenu.
        if (own && !own->children.empty())
            menu.addSubMenu(bundle->getDisplayTitle(), kind ? kind->icon : nullptr, own);
    }
}

// A theme (-9) against a language (-10) gives 1, so the language sorts first. Both ranks are
// looked up before the equality test, so an unranked type throws even against itself.
int BundleManager::compareTypeRank(uint32_t a, uint32_t b) {
    int rankA = typeRank(a);
    int rankB = typeRank(b);
    if (a == b)
        return 0;
    return rankB < rankA ? 1 : -1;
}

void BundleManager::onEntryModifiedChanged(void* self, BundleEntry* entry) {
    static_cast<BundleManager*>(self)->onEntryEvent.invoke(static_cast<BundleManager*>(self), EVENT_STATE_CHANGED,
                                                           std::vector<BundleEntry*>{entry});
}

// Only the kind's manager hears that an update begins; onEntryEvent listeners hear of it when it
// ends.
void BundleManager::onEntryUpdateBegin(void* self, BundleEntry* entry) {
    if (BundleEntryManager* manager = static_cast<BundleManager*>(self)->kindManager(entry))
        manager->onEntryUpdateBegin(entry);
}

void BundleManager::onEntryUpdateEnd(void* self, BundleEntry* entry) {
    BundleManager* manager = static_cast<BundleManager*>(self);
    // Listeners get the event before the kind's manager gets onEntryChanged.
    manager->onEntryEvent.invoke(manager, EVENT_UPDATED, std::vector<BundleEntry*>{entry});
    if (BundleEntryManager* kind = manager->kindManager(entry))
        kind->onEntryChanged(entry);
}

} // namespace corvel

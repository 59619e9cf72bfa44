/*
 * Turns each pair of a scope preferences item into two host actions, one for the opening and one
 * for the closing character, and removes them again. The item's list of installed action names
 * ties the two halves together: installing appends to it, uninstalling walks and clears it. A
 * changed item is uninstalled and then installed anew.
 */
#include "corvel/bundles/ScopePreferencesManager.h"

#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/ScopePreferencesBundleItem.h"
#include "corvel/document/CharPairSpan.h"
#include "zem/base/Exception.h"
#include "zem/log/LogManager.h"

namespace corvel {

ScopePreferencesManager::ScopePreferencesManager(BundleManager& bundles, BundleUiHost& host)
    : m_host(host), m_registration(bundles, *this) {
    // The icon is required here before getEntryType loads it under the same resource and type.
    m_host.requireIcon(PREFERENCES_ICON_RESOURCE, SCOPE_PREFERENCES_TYPE_ID);
    getEntryType(m_typeInfo);
    // The preferences' own descriptor names its manager too: their editor maker is asked here.
    m_typeInfo.manager = this;
}

ScopePreferencesManager::~ScopePreferencesManager() = default;

BundleEntry* ScopePreferencesManager::createEntry(uint32_t, const zem::Uuid& uuid) {
    // The item gets the address of this manager's own descriptor, not a copy made for it.
    return new ScopePreferencesBundleItem(&m_typeInfo, uuid);
}

void ScopePreferencesManager::getEntryType(BundleEntryTypeInfo& out) {
    fillStandardEntryType(SCOPE_PREFERENCES_TYPE_ID, out);
    out.icon = m_host.loadIcon(PREFERENCES_ICON_RESOURCE, SCOPE_PREFERENCES_TYPE_ID);
}

namespace {

// Either action carries both characters of the pair; closes decides which of them is the title.
BundleAction pairAction(const std::wstring& name, const std::wstring& context, const ScopePair& pair, bool closes) {
    BundleAction action;
    action.name = name;
    action.title = std::wstring(1, closes ? pair.closing : pair.opening);
    action.context = context;
    action.kind = SCOPE_PREFERENCES_TYPE_ID;
    action.opening = pair.opening;
    action.closing = pair.closing;
    action.block = pair.block;
    action.closes = closes;
    return action;
}

} // namespace

void ScopePreferencesManager::install(ScopePreferencesBundleItem& item, const BundleAction& action) {
    m_host.addAction(action);
    // The name is recorded after the host has taken the action, so if addAction throws, the list
    // names no action that was not added.
    item.installedActions().push_back(action.name);
}

bool ScopePreferencesManager::installEntry(BundleEntry* entry) {
    ScopePreferencesBundleItem* item = dynamic_cast<ScopePreferencesBundleItem*>(entry);
    if (!item)
        return false;
    try {
        const std::wstring prefix = L"pair." + item->getUuid().toString() + L".";
        for (size_t i = 0; i < item->getPairs().size(); ++i) {
            const ScopePair& pair = item->getPairs()[i];
            // The index keeps names apart within an item: the second pair's names end in .1.open
            // and .1.close.
            const std::wstring name = prefix + std::to_wstring(i);
            install(*item, pairAction(name + L".open", item->getScope(), pair, false));
            // The opening action applies in the item's plain scope, the closing one in a selector
            // built from that scope and the pair.
            install(*item, pairAction(name + L".close",
                                      charPairClosingSelector(item->getScope(), pair.opening, pair.closing, pair.block),
                                      pair, true));
        }
        return true;
    } catch (const zem::Exception& e) {
        // Actions added before the exception stay, but their names are in the item's list, so
        // uninstallEntry can still remove them.
        zem::logMessage(zem::LOG_ERROR, BUNDLES_LOG_SOURCE, L"ScopePreferencesManager::installEntry: %s",
                        e.message().c_str());
        return false;
    }
}

bool ScopePreferencesManager::uninstallEntry(BundleEntry* entry) {
    ScopePreferencesBundleItem* item = dynamic_cast<ScopePreferencesBundleItem*>(entry);
    if (!item)
        return false;
    for (const std::wstring& name : item->installedActions())
        m_host.removeAction(name);
    // With the list empty, a second uninstall removes nothing.
    item->installedActions().clear();
    return true;
}

void ScopePreferencesManager::onEntryChanged(BundleEntry* entry) {
    if (entry->getType() != SCOPE_PREFERENCES_TYPE_ID)
        return;
    // The old actions must go first: names are built from indexes, so a new install would reuse
    // them, and a shorter pair list would leave the surplus behind.
    uninstallEntry(entry);
    installEntry(entry);
}

} // namespace corvel

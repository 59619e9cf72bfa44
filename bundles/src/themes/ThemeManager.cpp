/*
 * Keeps the installed themes by UUID and tells the subscribers of a UUID which theme to use.
 * Installing or changing an entry sends them the theme found in the map, while the start of an
 * update or an uninstall sends them the fallback, so they can let go before the theme is altered
 * or released. The map holds one reference for each of its themes.
 */
#include "corvel/bundles/ThemeManager.h"

#include "corvel/bundles/BundleManager.h"
#include "corvel/bundles/BundleUiHost.h"
#include "corvel/bundles/ThemeBundleItem.h"
#include "corvel/bundles/ThemeValidator.h"

namespace corvel {

ThemeManager::ThemeManager(BundleManager& bundles, BundleUiHost& host)
    : m_bundles(bundles), m_host(host), m_registration(bundles, *this) {
    m_host.requireIcon(THEME_ICON_RESOURCE, THEME_TYPE_ID);
    getEntryType(m_typeInfo);
    // The themes' own descriptor names its manager too: their editor maker is asked here.
    m_typeInfo.manager = this;
    // The fallback sits in the map under the default UUID and in m_fallback, and the destructor
    // releases it once for each. It takes the address of m_typeInfo, which is therefore filled
    // first.
    m_fallback = new ThemeBundleItem(&m_typeInfo, zem::Uuid());
    m_fallback->beginUpdate();
    m_fallback->setTitle(L"None");
    m_fallback->endUpdate();
    m_fallback->addRef();
    m_themes[zem::Uuid()] = m_fallback;
}

ThemeManager::~ThemeManager() {
    for (auto& theme : m_themes)
        theme.second->release();
    m_themes.clear();
    m_fallback->release();
}

BundleEntry* ThemeManager::createEntry(uint32_t, const zem::Uuid& uuid) {
    return new ThemeBundleItem(&m_typeInfo, uuid);
}

void ThemeManager::getEntryType(BundleEntryTypeInfo& out) {
    fillStandardEntryType(THEME_TYPE_ID, out);
    out.icon = m_host.loadIcon(THEME_ICON_RESOURCE, THEME_TYPE_ID);
    static const std::shared_ptr<BundleEntryValidator> validator = std::make_shared<ThemeValidator>();
    out.validator = validator;
}

bool ThemeManager::installEntry(BundleEntry* entry) {
    ThemeBundleItem* theme = dynamic_cast<ThemeBundleItem*>(entry);
    if (!theme)
        return true;
    // The first entry with a UUID keeps the slot, and a reference is taken only when the insert
    // succeeds. The notification goes out either way, with whichever theme holds the slot.
    if (m_themes.insert(std::make_pair(theme->getUuid(), theme)).second)
        theme->addRef();
    notify(theme->getUuid(), true);
    return true;
}

bool ThemeManager::uninstallEntry(BundleEntry* entry) {
    // Another entry of the same UUID may hold the slot; only the holder leaves it, and only
    // its leaving sends the subscribers to the fallback.
    auto found = m_themes.find(entry->getUuid());
    if (found == m_themes.end() || found->second == m_fallback || found->second != entry)
        return true;
    // Told before the erase, so the theme is still alive while subscribers switch to the fallback.
    notify(entry->getUuid(), false);
    // A subscriber told may have changed the map.
    found = m_themes.find(entry->getUuid());
    if (found == m_themes.end() || found->second != entry)
        return true;
    ThemeBundleItem* theme = found->second;
    m_themes.erase(found);
    theme->release();
    return true;
}

// Parks the subscribers on the fallback while the entry is being changed; onEntryChanged brings
// them back.
void ThemeManager::onEntryUpdateBegin(BundleEntry* entry) {
    notify(entry->getUuid(), false);
}

void ThemeManager::onEntryChanged(BundleEntry* entry) {
    notify(entry->getUuid(), true);
}

// Returns a borrowed pointer, and the fallback instead of null for an unknown UUID.
ThemeBundleItem* ThemeManager::getTheme(const zem::Uuid& uuid, bool lookUp) const {
    if (!lookUp)
        return m_fallback;
    auto found = m_themes.find(uuid);
    return found == m_themes.end() ? m_fallback : found->second;
}

void ThemeManager::listThemes(std::vector<std::pair<std::wstring, zem::Uuid>>& out) const {
    out.clear();
    for (const auto& theme : m_themes)
        out.emplace_back(theme.second->getTitle(), theme.first);
}

void ThemeManager::notify(const zem::Uuid& uuid, bool lookUp) {
    ThemeBundleItem* theme = getTheme(uuid, lookUp);
    // A subscriber may subscribe or unsubscribe while told: walk a copy.
    std::vector<std::pair<Subscriber, void*>> subscribers;
    for (auto range = m_subscribers.equal_range(uuid); range.first != range.second; ++range.first)
        subscribers.push_back(range.first->second);
    for (const auto& subscriber : subscribers)
        subscriber.first(subscriber.second, uuid, theme);
}

void ThemeManager::subscribe(const zem::Uuid& uuid, Subscriber subscriber, void* data) {
    m_subscribers.insert(std::make_pair(uuid, std::make_pair(subscriber, data)));
}

// Removes one matching pair, so a subscriber added twice has to be removed twice. The return right
// after the erase matters, as the erased iterator cannot be advanced.
void ThemeManager::unsubscribe(const zem::Uuid& uuid, Subscriber subscriber, void* data) {
    for (auto range = m_subscribers.equal_range(uuid); range.first != range.second; ++range.first) {
        if (range.first->second == std::make_pair(subscriber, data)) {
            m_subscribers.erase(range.first);
            return;
        }
    }
}

} // namespace corvel

/*
 * Keeps the list of named docks and slot controllers, and saves and reloads the slots of those
 * docks through the configuration. Docks are found by the symbol id of their name, controllers by
 * the id they report; both are held as plain pointers that this code does not delete. store() lets
 * each slot's controller fill in a record, and restore() uses the stored ids to hand every record
 * back to the matching controller. Docks and controllers must therefore be registered before
 * restore() runs, or their records are passed over. A focus event from a dock sets the current
 * dock and then goes on to the manager's own listeners.
 */
#include "corvel/app/DockManager.h"

#include "corvel/config/Config.h"
#include "corvel/jasmine/JasmineValue.h"
#include "corvel/widgets/afDock.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afDockSlotController.h"
#include "zem/base/Crc.h"

#include <algorithm>

namespace corvel {

namespace {

constexpr const wchar_t DOCKS_KEY[] = L"app.docks";

DockManager* g_instance = nullptr;

uint32_t symbol(const wchar_t* name) {
    return zem::symbolId(name);
}

} // namespace

DockManager::DockManager() {
    // The manager constructed last is the one instance() hands out.
    g_instance = this;
}

DockManager::~DockManager() {
    // Docks still registered hold this manager's address in their focus listeners, so they must be
    // alive here to drop it.
    for (DockEntry& entry : m_docks)
        entry.dock->focusListeners().remove(&DockManager::onDockFocus, this);
    // A manager that has been replaced leaves its successor's pointer alone.
    if (g_instance == this)
        g_instance = nullptr;
}

DockManager* DockManager::instance() {
    return g_instance;
}

void DockManager::registerDock(const std::wstring& name, afDock* dock) {
    if (!dock)
        return;
    uint32_t id = symbol(name.c_str());
    // The first dock under an id wins. A second one is ignored and gets no focus listener either.
    if (findEntry(id))
        return;
    m_docks.push_back(DockEntry{id, name, dock});
    dock->focusListeners().add(&DockManager::onDockFocus, this);
}

void DockManager::unregisterDock(afDock* dock) {
    auto entry = std::find_if(m_docks.begin(), m_docks.end(), [&](const DockEntry& e) { return e.dock == dock; });
    if (entry == m_docks.end())
        return;
    // DockSimple's destructor comes through here, so the listener, the list entry and the current
    // dock must all let go of the pointer.
    dock->focusListeners().remove(&DockManager::onDockFocus, this);
    m_docks.erase(entry);
    if (m_current == dock)
        m_current = nullptr;
}

void DockManager::registerSlotController(afDockSlotController* controller) {
    if (!controller || findController(controller->getControllerId()))
        return;
    m_controllers.push_back(controller);
}

void DockManager::unregisterSlotController(afDockSlotController* controller) {
    m_controllers.erase(std::remove(m_controllers.begin(), m_controllers.end(), controller), m_controllers.end());
}

afDockSlotController* DockManager::findController(uint32_t id) const {
    // restore() falls back to this id when a record has no serializer, so it must not match a
    // controller.
    if (id == symbol(L"null"))
        return nullptr;
    for (afDockSlotController* controller : m_controllers) {
        if (controller->getControllerId() == id)
            return controller;
    }
    return nullptr;
}

// The result points into m_docks and holds only until a dock is registered or unregistered.
const DockManager::DockEntry* DockManager::findEntry(uint32_t id) const {
    for (const DockEntry& entry : m_docks) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

afDock* DockManager::findDock(const std::wstring& name) const {
    const DockEntry* entry = findEntry(symbol(name.c_str()));
    return entry ? entry->dock : nullptr;
}

std::wstring DockManager::getDockName(const afDock* dock) const {
    for (const DockEntry& entry : m_docks) {
        if (entry.dock == dock)
            return entry.name;
    }
    return std::wstring();
}

std::vector<afDock*> DockManager::getDocks() const {
    std::vector<afDock*> docks;
    for (const DockEntry& entry : m_docks)
        docks.push_back(entry.dock);
    return docks;
}

void DockManager::onDockFocus(void* self, afDock* dock) {
    auto* manager = static_cast<DockManager*>(self);
    // Set before the listeners run, so they already find the new dock as the current one.
    manager->m_current = dock;
    manager->m_focusListeners.invoke(dock);
}

void DockManager::notifyControllers(uint32_t what, uint32_t phase) {
    // A controller may register or leave while it is told: walk a copy.
    std::vector<afDockSlotController*> controllers = m_controllers;
    for (afDockSlotController* controller : controllers)
        controller->onDockEvent(what, &phase);
}

void DockManager::store(Config& config) {
    notifyControllers(symbol(L"serialize"), symbol(L"begin"));
    // Without a value to write to, the slots are skipped, but the controllers still get both the
    // begin and the end event.
    if (ConfigValue* value = config.getValue(DOCKS_KEY)) {
        ConfigValue::List docks;
        for (const DockEntry& entry : m_docks) {
            afDock* dock = entry.dock;
            if (dock->getSlotCount() == 0)
                continue;
            // A record is a dictionary with the dock's name under "dock" and a list of slot
            // dictionaries under "slots".
            JasmineValue record(JasmineValue::TYPE_DICTIONARY);
            record.getOrAddEntry(L"dock").setString(entry.name);
            JasmineValue& slots = record.getOrAddEntry(L"slots");
            slots.initPayload(JasmineValue::TYPE_LIST);
            bool stored = false;
            for (int index = 0; index < dock->getSlotCount(); ++index) {
                afDockSlot* slot = dock->getSlot(index);
                afDockSlotController* controller = slot ? slot->getController() : nullptr;
                if (!controller)
                    continue;
                // This is the slot's dictionary and hides the dock's entry of the outer loop.
                JasmineValue entry(JasmineValue::TYPE_DICTIONARY);
                entry.getOrAddEntry(L"serializer").setUnsigned(controller->getControllerId());
                // A controller that answers false drops its entry whole. Of three slots, one
                // without a controller and one declined, a single element is stored.
                if (!controller->storeSlot(slot, entry))
                    continue;
                slots.appendElement() = std::move(entry);
                stored = true;
            }
            // A dock whose every slot declined holds nothing for the next run.
            if (!stored)
                continue;
            docks.emplace_back();
            docks.back().setJasmine(record);
        }
        // Set even when the list is empty, so that closing the last tab also clears what an
        // earlier run stored.
        value->setList(docks);
    }
    notifyControllers(symbol(L"serialize"), symbol(L"end"));
}

void DockManager::restore(Config& config) {
    notifyControllers(symbol(L"deserialize"), symbol(L"begin"));
    const ConfigValue* value = config.getValue(DOCKS_KEY);
    // Copied: a controller that restores a slot may change the settings meanwhile.
    std::vector<JasmineValue> records;
    if (value) {
        for (const ConfigValue& element : value->getList()) {
            if (const JasmineValue* record = element.getJasmine())
                records.push_back(*record);
        }
    }
    for (const JasmineValue& record : records) {
        // Records of the wrong shape, or for a dock that is not registered, are skipped one by one
        // and the rest are still restored.
        if (!record.isDictionary())
            continue;
        const JasmineValue& name = record.find(L"dock");
        const JasmineValue& slots = record.find(L"slots");
        if (name.getType() != JasmineValue::TYPE_STRING || !slots.isList())
            continue;
        const DockEntry* entry = findEntry(symbol(name.asString(L"")));
        if (!entry)
            continue;
        // Both start as null, so the loop runs zero times if no range is filled in.
        const JasmineValue* first = nullptr;
        const JasmineValue* last = nullptr;
        slots.listRange(first, last);
        for (const JasmineValue* slot = first; slot != last; ++slot) {
            if (!slot->isDictionary())
                continue;
            // The id is what store() wrote from getControllerId(), so it has to stay the same from
            // one run to the next.
            uint32_t id = slot->find(L"serializer").asUnsigned(symbol(L"null"));
            if (afDockSlotController* controller = findController(id))
                controller->restoreSlot(*slot, entry->dock, -1);
        }
    }
    notifyControllers(symbol(L"deserialize"), symbol(L"end"));
}

} // namespace corvel

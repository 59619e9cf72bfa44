/*
 * Keeps a set of slots, each tying a controller's data to a view, and tracks which one is active.
 * m_slots owns them, m_orders holds them by position and by activation, and a slot's m_dock says
 * which dock it belongs to; the three have to change together. Insertion, activation and removal
 * first update or mark this state, then tell the dock's own hooks and then the slot's controller.
 * Slots also travel by drag and drop within the process: dragSlot offers the pointer and dropSlot
 * passes it to insertSlot.
 */
#include "corvel/widgets/afDock.h"

#include "corvel/ui/afEvent.h"
#include "corvel/ui/afTypeNames.h"
#include "corvel/widgets/afDataObjectComposite.h"
#include "corvel/widgets/afDataObjectScalar.h"
#include "corvel/widgets/afDockSlot.h"
#include "corvel/widgets/afDockSlotController.h"
#include "corvel/widgets/afDropSource.h"
#include "corvel/widgets/afDropTarget.h"
#include "zem/base/Assert.h"
#include "zem/base/Exception.h"

#include <algorithm>
#include <memory>

namespace corvel {

namespace {

constexpr const wchar_t SLOT_FORMAT[] = L"afDockSlot";

// The slot this process is dragging. A slot pointer dropped at any other time came from
// another instance and means nothing here, even when it equals a live slot's address.
afDockSlot* s_draggedSlot = nullptr;

} // namespace

afDock::afDock(afView* parent) : afContainer(parent), m_dropData(new afDataObjectComposite()) {}

afDock::~afDock() {
    // The target points at the drop data, which goes before the window does.
    destroyDropTarget();
    // Copied first, because removing a slot changes the range being walked. The slots are unlinked
    // directly, so neither hooks nor controllers hear of removal during destruction.
    std::vector<afDockSlot*> slots(m_orders.begin(AF_ORDER_POSITION), m_orders.end(AF_ORDER_POSITION));
    for (afDockSlot* slot : slots) {
        m_orders.remove(slot);
        slot->m_dock = nullptr;
    }
    m_active = nullptr;
    m_slots.clear();
}

const wchar_t* afDock::getTypeName() const {
    return afTypeName::DOCK;
}

void afDock::addScopeEntries(ScopePath& path) {
    // Actions invoked on a dock see the context its shown slot's owner adds.
    if (m_active && m_active->m_controller)
        m_active->m_controller->getSlotScope(m_active, path);
}

void afDock::onCreated() {
    afContainer::onCreated();
    createDropTarget();
}

void afDock::onBeforeDestroy() {
    destroyDropTarget();
    afContainer::onBeforeDestroy();
}

void afDock::onChildFocus(afView* view, bool gained) {
    // Listeners hear of a gained focus before the base class handles it; a loss is not announced
    // to them.
    if (gained)
        m_focusListeners.invoke(this);
    afContainer::onChildFocus(view, gained);
}

std::pair<int, afDockSlot*> afDock::addSlot(afDockSlotController* controller, void* data, uint32_t id, int position) {
    auto slot = std::make_unique<afDockSlot>(controller, data, id);
    // The pointer is taken beforehand because insertOwned empties the unique pointer. If insertion
    // throws, ownership comes back to it and the new slot is destroyed.
    afDockSlot* made = slot.get();
    return {insertOwned(slot, position), made};
}

int afDock::insertSlot(afDockSlot* slot, int position) {
    if (!slot)
        return -1;
    // A slot already here is only reordered: it keeps its view and its active state, and its
    // controller is not called. A negative position is passed on as the slot count, meaning the
    // end.
    if (slot->m_dock == this) {
        size_t index = position < 0 ? m_orders.size() : static_cast<size_t>(position);
        if (!m_orders.move(slot, index))
            return -1;
        int used = getSlotIndex(slot);
        onSlotMoved(slot, used);
        return used;
    }
    // On success the dock owns the slot from here on, so a caller handing in a loose one must not
    // delete it. One from another dock is detached there first, with deleting false.
    std::unique_ptr<afDockSlot> held =
        slot->m_dock ? slot->m_dock->detachSlot(slot, false) : std::unique_ptr<afDockSlot>(slot);
    try {
        return insertOwned(held, position);
    } catch (...) {
        // Loose again, as before it came: a slot given in loose stays its giver's, and one
        // that left another dock was announced there as moved, not ended.
        held.release();
        throw;
    }
}

int afDock::insertOwned(std::unique_ptr<afDockSlot>& held, int position) {
    afDockSlot* slot = held.get();
    // With the room reserved, the push_back below cannot fail after the slot has entered the
    // orders, which would leave it listed without an owner.
    m_slots.reserve(m_slots.size() + 1);
    slot->m_dock = this;
    // A view from a former dock is forgotten, so the check after createSlotView proves that a new
    // one was made.
    slot->m_view = nullptr;
    m_orders.insert(slot, position);
    m_slots.push_back(std::move(held));
    // The order makes a new slot current; the shown slot stays the one neighbours are
    // taken from, or closing it would pick the wrong successor.
    if (m_active)
        m_orders.markActive(m_active);
    try {
        createSlotView(slot);
        if (!slot->m_view)
            throw zem::NullPointerException(L"Slot requires a view to be associated.");
    } catch (...) {
        // Undoes the insertion and returns ownership through held, so the caller decides what
        // becomes of the slot. No insertion hook has run yet, so none needs a counterpart.
        m_orders.remove(slot);
        slot->m_dock = nullptr;
        held = takeOwned(slot);
        throw;
    }
    int used = getSlotIndex(slot);
    onSlotInserted(slot, used);
    if (slot->m_controller)
        slot->m_controller->onSlotInserted(slot);
    return used;
}

void afDock::setActiveSlot(afDockSlot* slot) {
    // A slot of another dock is ignored, while null is allowed and leaves the dock with no active
    // slot.
    if (slot && slot->m_dock != this)
        return;
    if (slot == m_active)
        return;
    afDockSlot* previous = m_active;
    // The new state is in place before any callback, so a controller asking the dock during
    // deactivation already sees the new active slot.
    m_active = slot;
    if (slot)
        m_orders.markActive(slot);
    onActiveSlotChanged(previous);
    if (previous && previous->m_controller)
        previous->m_controller->onSlotDeactivated(previous);
    if (slot && slot->m_controller)
        slot->m_controller->onSlotActivated(slot);
    afView* view = slot ? slot->m_view : nullptr;
    afView* previousView = previous ? previous->m_view : nullptr;
    // Two slots may share one view. Switching between them changes the active slot but not what is
    // shown, so this hook stays silent.
    if (view != previousView)
        onActiveViewChanged(slot, previous);
}

std::unique_ptr<afDockSlot> afDock::detachSlot(afDockSlot* slot, bool deleting) {
    // Activating the successor runs its controller, which may remove tabs (a project tab that
    // stayed only for its active project goes when another one opens): this one is already
    // on its way out and must not be detached, and freed, a second time.
    slot->m_leaving = true;
    // The successor is looked up while the slot still has its place in the orders; after removal
    // there would be no position to count from.
    if (slot == m_active)
        setActiveSlot(m_orders.neighbour(AF_ORDER_POSITION, AF_DOCK_SUCCESSOR));
    // The hook and the controller run while the slot is still linked, so getSlotIndex still finds
    // its last position.
    onSlotRemoved(slot, deleting);
    if (slot->m_controller)
        slot->m_controller->onSlotRemoved(slot, deleting);
    m_orders.remove(slot);
    // Removal from the orders may disturb their current entry, so the active slot is marked again,
    // as after an insertion.
    if (m_active)
        m_orders.markActive(m_active);
    slot->m_dock = nullptr;
    slot->m_leaving = false;
    // The caller receives ownership: removeSlots lets the result go, which deletes the slot, while
    // insertSlot passes it to another dock.
    return takeOwned(slot);
}

std::unique_ptr<afDockSlot> afDock::takeOwned(afDockSlot* slot) {
    auto owned = std::find_if(m_slots.begin(), m_slots.end(),
                              [slot](const std::unique_ptr<afDockSlot>& held) { return held.get() == slot; });
    ZEM_ASSERT_MSG(owned != m_slots.end(), L"a slot in the orders is one of m_slots");
    std::unique_ptr<afDockSlot> taken = std::move(*owned);
    m_slots.erase(owned);
    return taken;
}

bool afDock::removeSlots(const std::vector<afDockSlot*>& slots) {
    // Each controller hears once, with its own slots, in order of first appearance.
    std::vector<std::pair<afDockSlotController*, std::vector<afDockSlot*>>> groups;
    for (afDockSlot* slot : slots) {
        // Null entries, slots of other docks and slots already being detached are skipped, so
        // callers may pass a stale selection as long as the pointers are alive.
        if (!slot || slot->m_dock != this || slot->m_leaving)
            continue;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [slot](const auto& entry) { return entry.first == slot->m_controller; });
        // Slots a, b, c, a, where a and c share a controller, form the groups {a, c} and {b}. The
        // repeated a is dropped, and the removal order is a, c, b.
        if (group == groups.end())
            groups.push_back({slot->m_controller, {slot}});
        else if (std::find(group->second.begin(), group->second.end(), slot) == group->second.end())
            group->second.push_back(slot);
    }
    std::vector<afDockSlot*> remaining;
    for (auto& group : groups) {
        // Slots without a controller are removed too; there is just nobody to tell.
        if (group.first)
            group.first->onSlotsClosing(group.second);
        remaining.insert(remaining.end(), group.second.begin(), group.second.end());
    }
    // The list goes in by non-const reference, so an override can change what is removed before
    // the first slot is detached.
    onSlotsRemoving(remaining);
    for (afDockSlot* slot : remaining) {
        if (slot && slot->m_dock == this && !slot->m_leaving)
            detachSlot(slot, true); // ends with the result
    }
    return true;
}

bool afDock::removeSlot(afDockSlot* slot) {
    if (!slot || slot->m_dock != this)
        return false;
    // Once the slot is known to belong here the answer is true, since removeSlots has no other
    // result.
    return removeSlots({slot});
}

void afDock::removeAllSlots() {
    // The vector is a snapshot, because detaching changes the orders while removeSlots works
    // through them.
    removeSlots(std::vector<afDockSlot*>(m_orders.begin(AF_ORDER_POSITION), m_orders.end(AF_ORDER_POSITION)));
}

void afDock::removeOtherSlots(afDockSlot* kept) {
    if (!kept || kept->m_dock != this)
        return;
    std::vector<afDockSlot*> others;
    for (auto it = m_orders.begin(AF_ORDER_POSITION); it != m_orders.end(AF_ORDER_POSITION); ++it) {
        if (*it != kept)
            others.push_back(*it);
    }
    removeSlots(others);
}

afDockSlot* afDock::getSlot(int index, int order) const {
    if (order != AF_ORDER_POSITION && order != AF_ORDER_ACTIVATION)
        return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_orders.size())
        return nullptr;
    // The index counts within the chosen order, so the same number can name different slots by
    // position and by activation.
    return *(m_orders.begin(static_cast<afDockOrder>(order)) + index);
}

int afDock::getSlotIndex(const afDockSlot* slot) const {
    if (!slot || slot->m_dock != this)
        return -1;
    auto begin = m_orders.begin(AF_ORDER_POSITION);
    auto found = std::find(begin, m_orders.end(AF_ORDER_POSITION), slot);
    // -1 covers null, a slot of another dock and one missing from the orders; otherwise the result
    // counts from 0 in position order.
    return found == m_orders.end(AF_ORDER_POSITION) ? -1 : static_cast<int>(found - begin);
}

afDockSlot* afDock::getAdjacentSlot(int direction, int order) const {
    if (order != AF_ORDER_POSITION && order != AF_ORDER_ACTIVATION)
        return nullptr;
    if (direction < AF_DOCK_CURRENT || direction > AF_DOCK_SUCCESSOR)
        return nullptr;
    return m_orders.neighbour(static_cast<afDockOrder>(order), direction);
}

// These defaults do nothing, so a plain dock manages slots without any display of its own.
void afDock::onSlotInserted(afDockSlot*, int) {}
void afDock::onSlotRemoved(afDockSlot*, bool) {}
void afDock::onSlotsRemoving(std::vector<afDockSlot*>&) {}
void afDock::onActiveSlotChanged(afDockSlot*) {}
void afDock::onSlotDecorationChanged(afDockSlot*) {}
void afDock::onSlotMoved(afDockSlot*, int) {}
void afDock::onActiveViewChanged(afDockSlot*, afDockSlot*) {}
void afDock::onSlotStateChanged(afDockSlot*, int) {}

int afDock::dropPosition(int, int, POINT* out) {
    if (out)
        *out = POINT{0, 0};
    // Without an override, a dropped slot goes to the front, whatever the point.
    return 0;
}

void afDock::addDropHandler(std::unique_ptr<afDataObject> data, void* user, DropFunction function) {
    // The raw pointer is stored before the composite takes ownership on the next line, after which
    // data is empty. The handlers rely on m_dropData to keep their parts alive.
    m_dropHandlers.push_back(DropHandler{data.get(), user, function});
    m_dropData->addPart(std::move(data), true);
}

void afDock::createDropTarget() {
    if (m_dropTarget || !m_hwnd)
        return;
    auto target = std::make_unique<afDropTarget>(m_dropData.get());
    target->setView(this);
    target->overCallback =
        afDropTarget::ActionCallback(this, [](void* dock, afDropTarget* t, afEvent* event, int allowed, int last) {
            return static_cast<afDock*>(dock)->onSlotDragOver(t, event, allowed, last);
        });
    target->dropCallback =
        afDropTarget::ActionCallback(this, [](void* dock, afDropTarget* t, afEvent* event, int allowed, int last) {
            return static_cast<afDock*>(dock)->onSlotDrop(t, event, allowed, last);
        });
    target->leaveCallback = afDropTarget::LeaveCallback(
        this, [](void* dock, afDropTarget* t) { static_cast<afDock*>(dock)->onSlotDragLeave(t); });
    // setDropTarget takes ownership; this plain pointer is kept to recognise the target in
    // onSlotDrop and to tell whether one exists.
    m_dropTarget = target.get();
    setDropTarget(std::move(target));
    // The handlers and their data outlive the target. The flag keeps a second slot handler from
    // being added when a target is created again.
    if (!m_slotHandlerAdded) {
        m_slotHandlerAdded = true;
        addDropHandler(std::make_unique<afDataObjectScalar<afDockSlot*>>(SLOT_FORMAT, nullptr), nullptr,
                       &afDock::dropSlot);
    }
}

void afDock::destroyDropTarget() {
    // Both onBeforeDestroy and the destructor come here, so a second call has to be harmless.
    if (!m_dropTarget)
        return;
    m_dropTarget = nullptr;
    setDropTarget(nullptr); // revokes and deletes it
}

bool afDock::dragSlot(afDockSlot* slot) {
    if (!slot || slot->m_dock != this)
        return false;
    afDataObjectComposite data;
    // The controller may add parts of its own for other targets; the slot pointer is added next to
    // them.
    int allowed = slot->m_controller ? slot->m_controller->getSlotDragData(slot, &data) : 1;
    data.addPart(std::make_unique<afDataObjectScalar<afDockSlot*>>(SLOT_FORMAT, slot), false);
    allowed |= 16;
    // The previous value is put back on both ways out, so a drag started inside another one does
    // not lose the outer slot, and a finished drag leaves no stale pointer.
    afDockSlot* outer = s_draggedSlot;
    s_draggedSlot = slot;
    try {
        runSlotDrag(&data, allowed);
    } catch (...) {
        s_draggedSlot = outer;
        throw;
    }
    s_draggedSlot = outer;
    // True says that the drag was run, not that the slot was dropped anywhere.
    return true;
}

afDockSlot* afDock::getDraggedSlot() {
    return s_draggedSlot;
}

int afDock::runSlotDrag(afDataObject* data, int allowed) {
    afDropSource source;
    source.setDataObject(data);
    return source.drag(allowed);
}

int afDock::onSlotDrop(afDropTarget* target, afEvent* event, int allowed, int last) {
    if (!target || target != m_dropTarget || last == 1)
        return 1;
    if (!target->getData())
        return 1;
    POINT point{event->x, event->y};
    // The event carries screen coordinates, while dropPosition expects them relative to this
    // window.
    ScreenToClient(m_hwnd, &point);
    int position = dropPosition(point.x, point.y, nullptr);
    for (const DropHandler& handler : m_dropHandlers) {
        // Handlers are tried in the order they were added, and the first whose part received data
        // decides the result. Those added before the window was created therefore come before the
        // slot handler.
        if (!handler.data->isEmpty())
            return handler.function(handler.user, this, handler.data, position, event, allowed, last);
    }
    return 1;
}

int afDock::onSlotDragOver(afDropTarget*, afEvent*, int, int last) {
    return last;
}

void afDock::onSlotDragLeave(afDropTarget*) {}

int afDock::dropSlot(void*, afDock* dock, afDataObject* data, int position, afEvent*, int, int last) {
    afDockSlot* slot = static_cast<afDataObjectScalar<afDockSlot*>*>(data)->getValue();
    // The pointer is compared before it is used at all, so a value from another process is never
    // dereferenced.
    if (!slot || slot != s_draggedSlot)
        return 1;
    // dock is the one dropped on: if it already holds the slot, the slot is reordered, otherwise
    // it moves over from its old dock.
    dock->insertSlot(slot, position);
    return last;
}

} // namespace corvel

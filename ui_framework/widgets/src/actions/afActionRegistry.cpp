/*
 * Owns the actions and handler classes, and looks actions up by name or by scope. Invokers are
 * kept as plain pointers under their event type, so an invoker has to be taken out with
 * removeInvoker before it is destroyed. Removing an action goes through these invokers to unbind
 * its triggers, and only then is the action destroyed.
 */
#include "corvel/widgets/afActionRegistry.h"

#include "corvel/document/ScopePath.h"
#include "corvel/document/ScopeSelector.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionInvoker.h"
#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionTrigger.h"
#include "zem/base/Crc.h"
#include "zem/base/Owners.h"

#include <algorithm>

namespace corvel {
namespace {

afActionRegistry* liveRegistry = nullptr;

} // namespace

afActionRegistry::afActionRegistry() {
    // The first registry built becomes the shared instance; later ones leave it alone, and it goes
    // back to null when that first one is destroyed.
    if (!liveRegistry)
        liveRegistry = this;
}

afActionRegistry::~afActionRegistry() {
    for (std::unique_ptr<afAction>& action : m_actions) {
        // The flag is cleared while the action still exists, so its destructor runs with
        // m_registered already false.
        action->m_registered = false;
        action.reset();
    }
    m_actions.clear();
    m_actionsByName.clear();
    if (liveRegistry == this)
        liveRegistry = nullptr;
}

afActionRegistry* afActionRegistry::getInstance() {
    return liveRegistry;
}

afActionHandlerClass* afActionRegistry::getHandlerClass(const wchar_t* name) {
    if (!name || !*name)
        return nullptr;
    // The entry is made on first request and owned here, so later calls with the same name return
    // the same object.
    std::unique_ptr<afActionHandlerClass>& entry = m_handlerClasses[zem::crc32String(name)];
    if (!entry) {
        entry.reset(new afActionHandlerClass);
        entry->name = name;
    }
    return entry.get();
}

void afActionRegistry::registerAction(std::unique_ptr<afAction> action) {
    if (!action)
        return;
    // The plain pointer is taken before the move, since action is empty after push_back. Nameless
    // actions are listed but cannot be found by name.
    afAction* added = action.get();
    if (!added->getName().empty())
        m_actionsByName.emplace(zem::crc32String(added->getName().c_str()), added);
    m_actions.push_back(std::move(action));
    added->m_registered = true;
}

std::vector<afAction*> afActionRegistry::getActions() const {
    return zem::observers(m_actions);
}

void afActionRegistry::removeAction(afAction* action) {
    // Only addresses are compared here, so a pointer that is not in the list is ignored without
    // being read.
    auto listed = std::find_if(m_actions.begin(), m_actions.end(),
                               [action](const std::unique_ptr<afAction>& held) { return held.get() == action; });
    if (!action || listed == m_actions.end())
        return;
    std::unique_ptr<afAction> removed = std::move(*listed); // goes once its triggers are unbound
    m_actions.erase(listed);
    if (!action->getName().empty()) {
        uint32_t symbol = zem::crc32String(action->getName().c_str());
        auto named = m_actionsByName.find(symbol);
        // The name may lead to another action that shares it, and that entry has to stay.
        if (named != m_actionsByName.end() && named->second == action) {
            m_actionsByName.erase(named);
            // Another action of the same name, bound before this one went, stays findable.
            for (const std::unique_ptr<afAction>& held : m_actions) {
                afAction* other = held.get();
                // The first remaining action in registration order takes over the name. The empty
                // check keeps nameless actions out of the map.
                if (zem::crc32String(other->getName().c_str()) == symbol && !other->getName().empty()) {
                    m_actionsByName.emplace(symbol, other);
                    break;
                }
            }
        }
    }
    // A copy: the invokers take the triggers off the action's list.
    std::vector<afActionTrigger*> triggers = action->getTriggers();
    // Triggers are unbound from last to first. The invoker for each event type unlinks the trigger
    // from the action, which is still alive through removed.
    for (auto it = triggers.rbegin(); it != triggers.rend(); ++it) {
        afActionInvoker* invoker = getInvoker((*it)->getEventType());
        if (invoker)
            invoker->removeTrigger(action, *it);
    }
    action->m_registered = false;
}

afAction* afActionRegistry::findAction(const wchar_t* name) const {
    if (!name || !*name)
        return nullptr;
    auto it = m_actionsByName.find(zem::crc32String(name));
    return it == m_actionsByName.end() ? nullptr : it->second;
}

void afActionRegistry::addInvoker(afActionInvoker* invoker, uint32_t eventType) {
    if (invoker)
        m_invokers.emplace(eventType, invoker);
}

void afActionRegistry::removeInvoker(afActionInvoker* invoker) {
    // One invoker may serve several event types, so the whole map is searched; erase returns the
    // next entry, which keeps the loop valid.
    for (auto it = m_invokers.begin(); it != m_invokers.end();) {
        if (it->second == invoker)
            it = m_invokers.erase(it);
        else
            ++it;
    }
}

void afActionRegistry::addInvoker(afIKeyInvoker* invoker, uint32_t eventType) {
    // If the object is not an afActionInvoker the cast gives null, and the other overload ignores
    // it.
    addInvoker(dynamic_cast<afActionInvoker*>(invoker), eventType);
}

void afActionRegistry::removeInvoker(afIKeyInvoker* invoker) {
    afActionInvoker* actionInvoker = dynamic_cast<afActionInvoker*>(invoker);
    if (actionInvoker)
        removeInvoker(actionInvoker);
}

void afActionRegistry::addInvoker(afActionInvokerKey* invoker, uint32_t eventType) {
    // The cast selects the afActionInvoker overload; without it this method would call itself
    // endlessly.
    addInvoker(static_cast<afActionInvoker*>(invoker), eventType);
}

void afActionRegistry::removeInvoker(afActionInvokerKey* invoker) {
    removeInvoker(static_cast<afActionInvoker*>(invoker));
}

afActionInvoker* afActionRegistry::getInvoker(uint32_t eventType) const {
    auto it = m_invokers.find(eventType);
    return it == m_invokers.end() ? nullptr : it->second;
}

size_t afActionRegistry::findActions(afActionMatchList& matches, ScopePath& context) {
    ScopeSelectorMatcher matcher(context);
    size_t appended = 0;
    for (const std::unique_ptr<afAction>& held : m_actions) {
        afAction* action = held.get();
        ScopeMatch result;
        // Every action whose selector matches is appended in registration order, whatever its
        // score; ranking is left to the caller, for instance with the sort functions for matches.
        if (!matcher.match(action->getSelector(), result, true))
            continue;
        matches.push_back(afActionMatch{result.score, 0, action, nullptr});
        ++appended;
    }
    return appended;
}

} // namespace corvel

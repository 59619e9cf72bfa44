/*
 * Builds menus from a definition tree or from the actions that match a context.
 * afMenuDef::prepare() empties the menu and refills one level from its definition, resolving item
 * ids through the action registry; a nested submenu is added empty and filled by its own
 * prepare(). createActionContextMenu() instead hands a new popup to the matching actions in sorted
 * order.
 */
#include "corvel/widgets/afMenuDef.h"

#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionEvent.h"
#include "corvel/widgets/afActionMatch.h"
#include "corvel/widgets/afActionMenuItem.h"
#include "corvel/widgets/afActionRegistry.h"

namespace corvel {
namespace {

bool neverEnabled(void*, afMenuItem*) {
    return false;
}

} // namespace

// The menu starts empty; the definition is kept and read again at each prepare().
afMenuDef::afMenuDef(const std::wstring& title, const MenuDefNodePtr& definition)
    : afMenu(title), m_definition(definition) {}

void afMenuDef::prepare() {
    clear();
    if (!m_definition)
        return;
    afActionRegistry* registry = afActionRegistry::getInstance();
    for (const MenuDefNodePtr& node : m_definition->children) {
        if (node->separator) {
            addSeparator();
        } else if (node->menu) {
            // A submenu whose definition has no children is left out.
            if (!node->children.empty())
                addMenu(std::make_unique<afMenuDef>(node->title, node));
        } else if (node->item) {
            // Without a registry each item counts as missing and shows its id, greyed.
            afAction* action = registry ? registry->findAction(node->itemId.c_str()) : nullptr;
            if (action) {
                addItem(std::make_unique<afActionMenuItem>(action));
            } else {
                // Stays greyed through later state updates too.
                auto missing = std::make_unique<afMenuItem>(node->itemId);
                missing->enabledCallback = afMenuItem::EnabledCallback(nullptr, &neverEnabled);
                setItemEnabled(addItem(std::move(missing)), false);
            }
        }
    }
    updateItemStates();
}

std::unique_ptr<afMenu> createActionContextMenu(ScopePath& context) {
    std::unique_ptr<afMenu> menu = afMenu::createPopup(std::wstring());
    afActionRegistry* registry = afActionRegistry::getInstance();
    // Without a registry the caller still gets a valid menu, just an empty one.
    if (!menu || !registry)
        return menu;
    afActionMatchList matches;
    registry->findActions(matches, context);
    sortActionMatchesByScore(matches);
    for (const afActionMatch& match : matches) {
        // The event carries the menu, so an action can add its entries while it executes. Event
        // and context are passed by address and are guaranteed only for the duration of the call.
        afActionEventMenuActivated event(menu.get());
        event.action = match.action;
        event.context = &context;
        match.action->execute(&event);
    }
    // Runs last because it reaches only the entries present at that moment.
    menu->updateItemStates();
    return menu;
}

} // namespace corvel

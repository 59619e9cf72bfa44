// The main window's own actions and its menu bar. The menus name actions of other
// tables (files, editor, search, projects); an entry whose action is not registered
// stays disabled and only logs when chosen.
#include "corvel/app/MainWindow.h"

#include "corvel/app/MenuBar.h"

#include "corvel/widgets/afActionInvokerKey.h"
#include "corvel/widgets/afActionMenuItem.h"
#include "corvel/widgets/afActionRegistry.h"
#include "corvel/widgets/afActionSystem.h"
#include "corvel/widgets/afMenu.h"

namespace corvel {

namespace {

// The same text as the window's type name in MainWindow.cpp.
const wchar_t CONTEXT[] = L"ui.window.main";

// One of the window's own commands. A null key registers the action without a shortcut, so it can
// still be chosen from a menu.
struct ActionRow {
    const wchar_t* name;
    const wchar_t* title;
    const wchar_t* key;
    // Handlers listed here must be MainWindow members with this signature, since createActions
    // converts the pointer to the general afActionMethod type.
    bool (MainWindow::*method)(afActionEvent*);
};

// One menu entry: a title and its action's name; a null title is a separator, a null
// action a submenu filled by its owner when it opens.
struct MenuRow {
    const wchar_t* title;
    const wchar_t* action;
};

// The title is tested first in addMenu, so the null action here is not mistaken for a submenu.
const MenuRow SEPARATOR{nullptr, nullptr};

// The cast gives null both for a missing key invoker and for one of another class; createActions
// then still adds the actions, just without keys.
afActionInvokerKey* keyInvoker(afActionRegistry* registry) {
    return registry ? dynamic_cast<afActionInvokerKey*>(registry->getInvoker(afIActionRegistry::EVENT_KEY)) : nullptr;
}

// Appends one popup to the bar, its entries in the order of the rows. The parent takes the new
// popup and the raw pointer it returns is used to fill it. With several submenu rows, *submenu
// would end up at the last one.
afMenu* addMenu(afMenu* bar, const wchar_t* title, std::initializer_list<MenuRow> rows, afMenu** submenu = nullptr) {
    afMenu* menu = bar->addMenu(afMenu::createPopup(title));
    for (const MenuRow& row : rows) {
        if (!row.title) {
            menu->addSeparator();
        } else if (!row.action) {
            // Added empty. The pointer handed out through submenu is what lets its owner find it
            // later.
            afMenu* filled = menu->addMenu(afMenu::createPopup(row.title));
            if (submenu)
                *submenu = filled;
        } else {
            // The item gets the action's name only, so the tables that own these actions may be
            // filled after the menu is built.
            menu->addItem(std::make_unique<afActionMenuItem>(row.title, row.action));
        }
    }
    return menu;
}

} // namespace

// Adds the window's commands to the registry, where menus and keys find them by name. Without a
// registry nothing is added and the menu entries for them stay disabled.
void MainWindow::createActions() {
    afActionRegistry* registry = getRegistry();
    if (!registry)
        return;
    // The & in a title marks the menu's mnemonic letter. The names are the link to the rows in
    // buildMenuBar: renaming one here without the other cuts the entry off from its command.
    static const ActionRow rows[] = {
        {L"app.close", L"E&xit", L"Alt+F4", &MainWindow::onClose},
        {L"app.dlg.about", L"&About Corvel...", nullptr, &MainWindow::onAbout},
        {L"app.dlg.updates", L"&Check for Updates...", nullptr, &MainWindow::onCheckUpdates},
        {L"view.distraction_free", L"Toggle Distraction-Free Mode", L"F11", &MainWindow::onToggleDistractionFree},
        {L"view.left_dock.toggle", L"Toggle Left Sidebar", L"Ctrl+F9", &MainWindow::onToggleSidebar},
        {L"view.left_dock.toggle.focus", L"Toggle Focus Left Sidebar", L"F9", &MainWindow::onToggleSidebarFocus},
        {L"view.bottom_dock.toggle", L"Toggle Bottom Bar", L"Ctrl+F10", &MainWindow::onToggleBottomBar},
    };
    afActionInvokerKey* keys = keyInvoker(registry);
    for (const ActionRow& row : rows) {
        // The registry takes ownership; the raw pointer it returns serves to bind the shortcut.
        afAction* action = registry->addAction(std::make_unique<afActionSystem>(row.title, getHandlerClass(), row.name,
                                                                                CONTEXT, afActionMethod(row.method)));
        // The About and Updates rows have no key, so they skip this step.
        if (keys && row.key)
            keys->bindShortcut(action, row.key, true);
    }
}

// Builds the whole bar in a local owner, attaches it to the window, then keeps it. If the bar
// cannot be made, the window goes on without a menu and m_menuBar stays null, which
// setDistractionFree checks before putting the menu back.
void MainWindow::buildMenuBar() {
    std::unique_ptr<MenuBar> bar = MenuBar::make();
    if (!bar)
        return;
    afMenu* top = bar.get();
    // Recent Files is the one row in these menus with a null action; its popup goes to
    // m_recentFiles. In "C&lose All" the mnemonic is L, which leaves C to "&Close".
    addMenu(top, L"&File",
            {{L"&New", L"file.new.default"},
             {L"&Open", L"file.open.default"},
             {L"&Save", L"file.save.default"},
             {L"Save &As", L"file.save.select"},
             SEPARATOR,
             {L"&Reload", L"file.reload"},
             {L"Show in &Folder", L"file.show.in_folder"},
             SEPARATOR,
             {L"&Quick Open", L"file.open.quick"},
             SEPARATOR,
             {L"&Close", L"file.close"},
             {L"C&lose All", L"file.close.all"},
             {L"Close All O&thers", L"file.close.all_others"},
             SEPARATOR,
             {L"&Recent Files", nullptr},
             SEPARATOR,
             {L"E&xit", L"app.close"}},
            &m_recentFiles);
    addMenu(top, L"&Edit",
            {{L"&Undo", L"edit.undo"},
             {L"&Redo", L"edit.redo"},
             SEPARATOR,
             {L"Cu&t", L"edit.cut"},
             {L"&Copy", L"edit.copy"},
             {L"&Paste", L"edit.paste"},
             SEPARATOR,
             {L"&Delete", L"edit.delete.forward"},
             {L"&Delete to Word Begin", L"edit.delete.word.begin"},
             {L"&Delete to Word End", L"edit.delete.word.end"},
             SEPARATOR,
             {L"Select &All", L"edit.select.all"},
             {L"Select &Lines", L"edit.select.lines"},
             {L"Select &Lines Text", L"edit.select.lines.text"},
             {L"Select &Indent Level", L"edit.select.indent"},
             SEPARATOR,
             {L"&Go to Line...", L"goto.line"},
             SEPARATOR,
             {L"&Toggle Bookmark", L"edit.bookmark.toggle"},
             {L"&Next Bookmark", L"edit.bookmark.next"},
             {L"&Previous Bookmark", L"edit.bookmark.previous"},
             SEPARATOR,
             {L"Sho&w Scope", L"show.scope"},
             SEPARATOR,
             {L"Pr&eferences...", L"view.dlg.preferences"}});
    addMenu(top, L"&Search",
            {{L"&Find in Current Document", L"search.find.dialog.find.current_document"},
             {L"&Replace in Current Document", L"search.find.dialog.replace.current_document"},
             SEPARATOR,
             {L"F&ind in Current Selection", L"search.find.dialog.find.current_selection"},
             {L"R&eplace in Current Selection", L"search.find.dialog.replace.current_selection"},
             SEPARATOR,
             {L"Find &Next", L"search.find.next"},
             {L"Find &Previous", L"search.find.previous"},
             SEPARATOR,
             {L"&Quick find", L"search.find.strip"}});
    addMenu(top, L"&Project",
            {{L"&New Project", L"project.new.default"},
             {L"&Open Project", L"project.open.default"},
             {L"&Save Project", L"project.save.default"},
             {L"&Save Project &As", L"project.save.select"}});
    // These three actions come from createActions. The focus toggle on F9 has no entry here and is
    // reached by its key.
    addMenu(top, L"&View",
            {{L"&Toggle Sidebar", L"view.left_dock.toggle"},
             {L"&Toggle Bottom Bar", L"view.bottom_dock.toggle"},
             SEPARATOR,
             {L"&Distraction Free", L"view.distraction_free"}});
    addMenu(top, L"&Text",
            {{L"&Lowercase", L"edit.inflect.lowercase"},
             {L"&Uppercase", L"edit.inflect.uppercase"},
             SEPARATOR,
             {L"Capitalize", L"edit.inflect.capitalize"},
             {L"Hyphenize", L"edit.inflect.hyphenize"},
             {L"Underscore", L"edit.inflect.underscore"},
             {L"Upper CamelCase", L"edit.inflect.camelcase.upper"},
             {L"Lower camelCase", L"edit.inflect.camelcase.lower"},
             {L"Split", L"edit.inflect.split"},
             {L"Systemize", L"edit.inflect.systemize"},
             SEPARATOR,
             {L"&Move Lines Down", L"edit.lines.move.down"},
             {L"M&ove Lines Up", L"edit.lines.move.up"},
             {L"&Duplicate Lines", L"edit.lines.duplicate"}});
    // Made directly, since there are no rows to give addMenu. The popup starts empty and m_bundles
    // keeps it for filling; the order of the calls places it between Text and Help.
    m_bundles = top->addMenu(afMenu::createPopup(L"&Bundles"));
    addMenu(top, L"&Help", {{L"&About Corvel...", L"app.dlg.about"}, {L"&Check for Updates...", L"app.dlg.updates"}});
    // Must come before the move below, which leaves bar null.
    SetMenu(getHandle(), bar->getHandle());
    // The window refers to the native menu by handle only, so the object has to live on in the
    // member. Distraction-free mode detaches the menu and later attaches this same one again.
    m_menuBar = std::move(bar);
}

} // namespace corvel

/*
 * Keeps a tree of menu nodes in step with native Windows menus. Adding a node appends it both to
 * the child list and to the native menu, so a child's index is also its native position; text,
 * state and removal calls find it through positionOf(). Item ids come from the menu that is
 * topmost when the item is added, and popup() turns the id Windows returns back into a node
 * through findById(). A menu needs its handle from create() before it takes children, though
 * addMenu() creates one for a submenu that has none.
 */
#include "corvel/widgets/afMenu.h"

#include "WidgetsLog.h"
#include "corvel/ui/afApp.h"
#include "zem/log/LogManager.h"

#include <algorithm>

namespace corvel {

afMenu::afMenu(const std::wstring& title, afIcon* icon, bool bar) : afMenuNode(title, MENU, icon), m_bar(bar ? 1 : 0) {}

afMenu::~afMenu() {
    // Children go first, while this menu's handle is still valid.
    m_children.clear();
    // A submenu's handle goes with its parent's native menu.
    if (m_handle && !getParent())
        DestroyMenu(m_handle);
}

namespace {

// Casts back to afMenu first, the type that was stored, so that the step to the base class can
// adjust the address if the base does not lie at the start of the object.
afIMenuModel* modelOfMenuData(ULONG_PTR data) {
    return static_cast<afIMenuModel*>(reinterpret_cast<afMenu*>(data));
}

// A native menu's data is the afMenu itself, which code that finds a menu through its
// handle may cast back; the core reaches the model through the resolver.
ULONG_PTR menuData(afMenu* menu) {
    // Set on each use, so the resolver is in place before any native menu carries such data.
    afIMenuModel::fromMenuData = &modelOfMenuData;
    return reinterpret_cast<ULONG_PTR>(menu);
}

afIMenuItemNode* nodeOfItemData(ULONG_PTR data) {
    return static_cast<afIMenuItemNode*>(reinterpret_cast<afMenuNode*>(data));
}

// A native item's data is its afMenuNode, as for the menu's own data.
ULONG_PTR itemData(afMenuNode* node) {
    afIMenuItemNode::fromItemData = &nodeOfItemData;
    return reinterpret_cast<ULONG_PTR>(node);
}

} // namespace

std::unique_ptr<afMenu> afMenu::createPopup(const std::wstring& title) {
    auto menu = std::make_unique<afMenu>(title);
    if (!menu->create())
        return nullptr;
    return menu;
}

bool afMenu::create() {
    m_handle = CreatePopupMenu();
    if (!m_handle)
        afApp::panic(L"afMenu::create()", L"Cannot create popup menu. CreatePopupMenu failed.");
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_MENUDATA;
    info.dwMenuData = menuData(this);
    SetMenuInfo(m_handle, &info);
    return true;
}

bool afMenuBar::create() {
    m_handle = CreateMenu();
    if (!m_handle)
        afApp::panic(L"afMenuBar::create()", L"Cannot create menu bar. CreateMenu failed.");
    MENUINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE | MIM_MENUDATA;
    // With this style Windows reports a choice as WM_MENUCOMMAND with the item's position, not as
    // WM_COMMAND with its id.
    info.dwStyle = MNS_NOTIFYBYPOS;
    info.dwMenuData = menuData(this);
    if (m_ownerDrawn) {
        info.fMask |= MIM_BACKGROUND;
        // The null brush keeps Windows from painting a background under the owner-drawn entries.
        // It is a stock object and need not be deleted.
        info.hbrBack = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    SetMenuInfo(m_handle, &info);
    return true;
}

afMenu* afMenu::topmost() {
    afMenu* menu = this;
    while (menu->getParent())
        menu = menu->getParent();
    return menu;
}

// Reuses the id released last before counting on: after releasing 3 and then 5, the next two calls
// give 5 and 3.
uint16_t afMenu::takeId() {
    if (!m_freeIds.empty()) {
        uint16_t id = m_freeIds.back();
        m_freeIds.pop_back();
        return id;
    }
    return m_nextId++;
}

void afMenu::releaseId(uint16_t id) {
    // An id goes on the free list only if it was in the map, so releasing it twice cannot hand it
    // out twice.
    if (m_ids.erase(id))
        m_freeIds.push_back(id);
}

// Looks in this menu's own map first, then down through the submenus. The descent is needed for
// items added to a submenu before it had a parent, since those are registered in the submenu's
// map. Returns null if no map holds the id.
afMenuNode* afMenu::findById(uint16_t id) const {
    auto it = m_ids.find(id);
    if (it != m_ids.end())
        return it->second;
    for (const auto& child : m_children) {
        if (child->getKind() != MENU)
            continue;
        afMenuNode* found = static_cast<afMenu*>(child.get())->findById(id);
        if (found)
            return found;
    }
    return nullptr;
}

// Gives -1 for a node that is not a direct child, null included; callers use that as their check.
int afMenu::positionOf(const afMenuNode* node) const {
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [node](const std::unique_ptr<afMenuNode>& child) { return child.get() == node; });
    return it == m_children.end() ? -1 : static_cast<int>(it - m_children.begin());
}

std::vector<afMenuNode*> afMenu::children() const {
    std::vector<afMenuNode*> nodes;
    nodes.reserve(m_children.size());
    for (const auto& child : m_children)
        nodes.push_back(child.get());
    return nodes;
}

// Call this after the native entry has been deleted. The node is moved out before the erase, so it
// is destroyed at the end of this method, when the list is already consistent.
void afMenu::endChild(size_t position) {
    std::unique_ptr<afMenuNode> child = std::move(m_children[position]);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(position));
    if (child->getKind() == MENU)
        static_cast<afMenu*>(child.get())->m_handle = nullptr; // DeleteMenu destroyed it
}

// Joins title and right-hand text with a tab, which Windows uses to align the second part: "Save"
// with key text "Ctrl+S" gives "Save\tCtrl+S". A tab word takes precedence over key text. Submenus
// and separators get the bare title.
std::wstring afMenu::nativeText(afMenuNode* node) const {
    std::wstring text = node->getTitle();
    if (node->getKind() != ITEM)
        return text;
    afMenuItem* item = static_cast<afMenuItem*>(node);
    text += L'\t';
    if (const wchar_t* tab = item->getTabText())
        text += tab;
    else if (const wchar_t* key = item->getKeyText())
        text += key;
    return text;
}

// Appends at the end of the native menu, matching the push_back its callers do. Mask and type bits
// are added with OR, so a separator keeps MFT_SEPARATOR when it also becomes owner-drawn.
void afMenu::insertNative(afMenuNode* node, MENUITEMINFOW& info, const wchar_t* failure, const wchar_t* method) {
    info.cbSize = sizeof(info);
    info.fMask |= MIIM_DATA;
    info.dwItemData = itemData(node);
    if (m_ownerDrawn) {
        info.fMask |= MIIM_FTYPE;
        info.fType |= MFT_OWNERDRAW;
    }
    if (!m_handle || !InsertMenuItemW(m_handle, GetMenuItemCount(m_handle), TRUE, &info))
        afApp::panic(method, failure);
}

afMenuItem* afMenu::addItem(std::unique_ptr<afMenuItem> owned) {
    if (!owned)
        return nullptr;
    afMenuItem* item = owned.get();
    // The whole tree shares one id range through its topmost menu, so the parent links must
    // already be in place for the ids to land there.
    afMenu* top = topmost();
    uint16_t id = top->takeId();
    top->m_ids[id] = item;
    item->setId(id);
    item->setParent(this);
    m_children.push_back(std::move(owned));
    std::wstring text = nativeText(item);
    MENUITEMINFOW info{};
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = id;
    // The native call reads this buffer, so the local string has to live until insertNative()
    // returns.
    info.dwTypeData = &text[0];
    insertNative(item, info, L"InsertMenuItem failed. Cannot create item.", L"afMenu::addItem()");
    return item;
}

afMenu* afMenu::addMenu(std::unique_ptr<afMenu> owned) {
    if (!owned)
        return nullptr;
    afMenu* submenu = owned.get();
    // The native entry refers to the submenu by handle, so the handle must exist before the
    // insert.
    if (!submenu->m_handle)
        submenu->create();
    submenu->setParent(this);
    m_children.push_back(std::move(owned));
    std::wstring text = submenu->getTitle();
    MENUITEMINFOW info{};
    info.fMask = MIIM_SUBMENU | MIIM_STRING;
    info.hSubMenu = submenu->m_handle;
    info.dwTypeData = &text[0];
    insertNative(submenu, info, L"InsertMenuItem failed. Cannot create submenu.", L"afMenu::addMenu()");
    return submenu;
}

afMenuItem* afMenu::addSeparator() {
    auto owned = std::make_unique<afMenuItem>(std::wstring(), SEPARATOR);
    afMenuItem* separator = owned.get();
    separator->setParent(this);
    m_children.push_back(std::move(owned));
    MENUITEMINFOW info{};
    info.fMask = MIIM_ID | MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    insertNative(separator, info, L"InsertMenuItem failed. Cannot create separator.", L"afMenu::addSeparator()");
    return separator;
}

// Changes the node alone, not the native menu; the check mark appears because drawItem() reads
// isChecked().
void afMenu::setItemFlags(afMenuItem* item, bool checked, bool second) {
    if (!item)
        return;
    item->setChecked(checked);
    item->setSecondFlag(second);
}

void afMenu::setItemText(afMenuNode* node, const std::wstring& text) {
    if (!node)
        return;
    // The title is stored even if the node is not a child here or there is no native menu yet; a
    // later insert then uses it.
    node->storeTitle(text);
    int position = positionOf(node);
    if (position < 0 || !m_handle)
        return;
    std::wstring native = nativeText(node);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = &native[0];
    SetMenuItemInfoW(m_handle, position, TRUE, &info);
}

// Sets the native state without telling the item, so the next updateItemStates() replaces it with
// what isEnabled() answers. A null item has no position and is ignored.
void afMenu::setItemEnabled(afMenuItem* item, bool enabled) {
    int position = positionOf(item);
    if (position < 0 || !m_handle)
        return;
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    // MFS_ENABLED is 0 and the whole state is written, so other native state bits such as a native
    // check are cleared too.
    info.fState = enabled ? MFS_ENABLED : (MFS_DISABLED | MFS_GRAYED);
    SetMenuItemInfoW(m_handle, position, TRUE, &info);
}

bool afMenu::remove(afMenuNode* node) {
    int position = positionOf(node);
    if (position < 0)
        return false;
    if (m_handle)
        DeleteMenu(m_handle, position, MF_BYPOSITION);
    // The id goes back to the menu that gave it out: the topmost at the time it was added.
    for (afMenu* menu = this; menu; menu = menu->getParent()) {
        auto it = menu->m_ids.find(node->getId());
        // Comparing the node as well as the id keeps a node from releasing an id that belongs to
        // another one, as maps in different menus may use the same numbers. This must come before
        // endChild(), which destroys the node.
        if (it != menu->m_ids.end() && it->second == node) {
            menu->releaseId(node->getId());
            break;
        }
    }
    endChild(static_cast<size_t>(position));
    return true;
}

// Removes entry 0 from both lists until none is left, so the positions match at each step.
void afMenu::clear() {
    while (!m_children.empty()) {
        if (m_handle)
            DeleteMenu(m_handle, 0, MF_BYPOSITION);
        endChild(0);
    }
    m_ids.clear();
    m_freeIds.clear();
    // Numbering starts at 1 because popup() reads 0 as nothing chosen.
    m_nextId = 1;
}

// Covers direct children of kind ITEM; entries inside submenus are not visited.
void afMenu::updateItemStates() {
    for (const auto& child : m_children) {
        if (child->getKind() == ITEM)
            setItemEnabled(static_cast<afMenuItem*>(child.get()), static_cast<afMenuItem*>(child.get())->isEnabled());
    }
}

// A bound callback replaces the state update, so it must set the states itself if they matter.
void afMenu::prepare() {
    if (prepareCallback.isBound())
        prepareCallback(this);
    else
        updateItemStates();
}

afMenuNode* afMenu::popup(HWND owner, int x, int y, bool bottomAligned) {
    updateItemStates();
    if (!owner || !m_handle)
        return nullptr;
    // TPM_RETURNCMD makes the call return the chosen id, and TPM_NONOTIFY keeps messages from the
    // owner. The node is therefore handed to the caller, which has to run it.
    UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | (bottomAligned ? TPM_BOTTOMALIGN : 0);
    UINT chosen = static_cast<UINT>(TrackPopupMenu(m_handle, flags, x, y, 0, owner, nullptr));
    return chosen == 0 ? nullptr : findById(static_cast<uint16_t>(chosen));
}

} // namespace corvel

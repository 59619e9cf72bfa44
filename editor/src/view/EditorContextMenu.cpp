// The editor's context menu and where a keyboard-opened one aligns.
#include "corvel/editor/Editor.h"

#include "EditorBrackets.h"
#include "corvel/document/ScopePath.h"
#include "corvel/document/Selection.h"
#include "corvel/editor/EditorCaret.h"
#include "corvel/widgets/afAction.h"
#include "corvel/widgets/afActionMenuItem.h"
#include "corvel/widgets/afMenu.h"

namespace corvel {

namespace {

// Cut and Copy of the context menu need a selection. The menu brings every item's state
// up to date again as it opens, so the item itself answers for it.
class SelectionMenuItem : public afActionMenuItem {
public:
    SelectionMenuItem(const wchar_t* title, const wchar_t* actionName, bool hasSelection)
        : afActionMenuItem(title, actionName), m_hasSelection(hasSelection) {}
    bool isEnabled() override { return m_hasSelection && afActionMenuItem::isEnabled(); }

private:
    // Fixed when the menu is built. The item does not look at the selection again while the menu
    // is open.
    bool m_hasSelection;
};

} // namespace

// --- Context menu ---------------------------------------------------------------------------------

RECT Editor::getContextMenuPoint() {
    // The whole client area is the answer when there is no document or the caret has no point in
    // the view.
    RECT area{0, 0, clientWidth(), clientHeight()};
    if (m_controller) {
        ReadScopeGuard read(m_controller);
        POINT point;
        if (positionToPoint(m_caret->getPosition(), point))
            area = RECT{point.x, point.y, point.x + m_caret->getWidth(), point.y + m_caret->getHeight()};
    }
    // A RECT is passed as its two corner points, and the null target window turns them into screen
    // coordinates.
    MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

// Takes a client point. The selection is settled first, then the menu is built and shown, and the
// chosen action runs last.
void Editor::onContextMenu(POINT point) {
    if (!m_controller)
        return;
    {
        GestureScope scope(*this, *m_controller);
        // A click on selected text or in the gutter keeps the selection, so Cut and Copy can work
        // on it. Elsewhere the caret moves to the click and the old selection goes.
        if (hitTestText(point.x, point.y) == 0) {
            TextPosition position;
            pointToPosition(point.x, point.y, position, false);
            scope.selection().select(position, position, SELECT_RESET_X, Selection::ID_START_OVER);
        }
    }
    std::unique_ptr<afMenu> menu = afMenu::createPopup(L"");
    if (!menu)
        return;
    // Read after the click has been applied, since that may just have emptied the selection.
    bool hasSelection;
    {
        ReadScopeGuard read(m_controller);
        hasSelection = !m_controller->getSelection()->isEmpty();
    }
    menu->addItem(std::make_unique<SelectionMenuItem>(L"Cu&t", L"edit.cut", hasSelection));
    menu->addItem(std::make_unique<SelectionMenuItem>(L"&Copy", L"edit.copy", hasSelection));
    menu->addItem(std::make_unique<afActionMenuItem>(L"&Paste", L"edit.paste"));
    menu->addSeparator();
    menu->addItem(std::make_unique<afActionMenuItem>(L"&Undo", L"edit.undo"));
    menu->addItem(std::make_unique<afActionMenuItem>(L"&Redo", L"edit.redo"));
    menu->addSeparator();
    menu->addItem(std::make_unique<afActionMenuItem>(L"Select &All", L"edit.select.all"));
    menu->addItem(std::make_unique<afActionMenuItem>(L"Select &Lines", L"edit.select.lines"));
    menu->addItem(std::make_unique<afActionMenuItem>(L"Select &Lines Text", L"edit.select.lines.text"));
    menu->addItem(std::make_unique<afActionMenuItem>(L"Select &Indent Level", L"edit.select.indent"));
    // Contributors add their items before updateItemStates, so that the added items get their
    // state along with the built-in ones.
    contextMenuContributors.invoke(this, menu.get());
    menu->updateItemStates();
    // Points at the open menu only while popup runs. The local unique_ptr owns it, so the member
    // is cleared before the method returns.
    m_openMenu = menu.get();
    POINT screen = point;
    ClientToScreen(m_hwnd, &screen);
    afMenuNode* chosen = menu->popup(m_hwnd, screen.x, screen.y, false);
    m_openMenu = nullptr;
    // With nothing chosen the cast gives null and nothing runs. The menu is still alive here, and
    // so is the chosen item. No bracket is open at this point, so the action can open its own.
    if (auto* item = dynamic_cast<afActionMenuItem*>(chosen))
        item->execute(&getScopePath());
}

} // namespace corvel

/*
 * Creates the window's menu bar and sizes its top-level titles by their text alone, leaving popup
 * entries to the base class.
 */
#include "corvel/app/MenuBar.h"

#include "corvel/ui/afCanvas.h"

#include <memory>

namespace corvel {

std::unique_ptr<MenuBar> MenuBar::make() {
    auto bar = std::make_unique<MenuBar>();
    if (!bar->afMenuBar::create())
        return nullptr;
    return bar;
}

void MenuBar::measureItem(afMenuNode* node, afCanvas& canvas, MEASUREITEMSTRUCT& item) {
    // Entries of the bar's popups keep the menus' own measure.
    if (node->getParent() != this) {
        afMenuBar::measureItem(node, canvas, item);
        return;
    }
    HDC dc = canvas.getDC();
    // The text must be measured in the menu font; the previous font is put back afterwards because
    // the DC belongs to the canvas.
    HGDIOBJ old = SelectObject(dc, getMenuFont());
    std::wstring title = getShownTitle(node);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &size);
    SelectObject(dc, old);
    item.itemWidth = static_cast<UINT>(size.cx);
    if (static_cast<UINT>(size.cy) > item.itemHeight)
        item.itemHeight = static_cast<UINT>(size.cy);
}

} // namespace corvel

/*
 * Keeps an item's client data and decoration icons on this side, while its picture and its place
 * in the hierarchy are set or looked up through the owning tree. Changes to the icons invalidate
 * the item, and the tree draws them after the native item is painted.
 */
#include "corvel/widgets/afControlTreeItem.h"

#include "corvel/widgets/afControlTree.h"

namespace corvel {

afControlTreeItem::~afControlTreeItem() = default;

// m_ownedData is either null or equal to m_data, so replacing owned data deletes the old object,
// while passing the same pointer again never does.
void afControlTreeItem::setData(zem::Object* data, bool owned) {
    if (m_ownedData.get() != data)
        m_ownedData.reset();
    else if (!owned)
        m_ownedData.release(); // the same data handed back: the caller owns it again
    if (owned && data && !m_ownedData)
        m_ownedData.reset(data);
    m_data = data;
}

void afControlTreeItem::setImage(int index) {
    TVITEMW item{};
    item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = m_handle;
    item.iImage = index;
    // The native tree keeps a separate image for the selected state, so both are set.
    item.iSelectedImage = index;
    m_tree->sendMessage(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

afControlTreeItem* afControlTreeItem::getParent() const {
    return m_tree->getParentItem(this);
}

afControlTreeItem* afControlTreeItem::getFirstChild() const {
    return m_tree->getFirstChild(this);
}

afControlTreeItem* afControlTreeItem::getNextSibling() const {
    return m_tree->getNextSibling(this);
}

void afControlTreeItem::addIcon(HICON icon) {
    if (!m_icons)
        m_icons.reset(new std::vector<HICON>());
    m_icons->push_back(icon);
    m_tree->invalidateItem(this);
}

void afControlTreeItem::clearIcons() {
    if (!m_icons || m_icons->empty())
        return;
    m_icons->clear();
    m_tree->invalidateItem(this);
}

} // namespace corvel

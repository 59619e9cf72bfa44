/*
 * Owns one native list of 16 by 16 icons; create() first destroys the previous list, and destroy()
 * may be repeated because it nulls the handle.
 */
#include "corvel/widgets/afImageList.h"

namespace corvel {

bool afImageList::create() {
    destroy();
    m_handle = ImageList_Create(16, 16, ILC_COLOR32, 16, 8);
    return m_handle != nullptr;
}

int afImageList::addIcon(HIMAGELIST list, HICON icon) {
    if (!list || !icon)
        return -1;
    return ImageList_ReplaceIcon(list, -1, icon);
}

void afImageList::destroy() {
    if (m_handle)
        ImageList_Destroy(m_handle);
    m_handle = nullptr;
}

} // namespace corvel

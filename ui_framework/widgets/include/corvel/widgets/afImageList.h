// A 16-pixel, 32-bit image list of the window system, for the controls that show icons:
// the owner of the list, which it destroys when it ends. A control takes one over, or
// shows a plain handle whose creator keeps it for longer than the control.
#pragma once
#include <windows.h>

#include <commctrl.h>

namespace corvel {

class afImageList {
public:
    afImageList() = default;
    ~afImageList() { destroy(); }
    afImageList(afImageList&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    afImageList& operator=(afImageList&& other) noexcept {
        if (this != &other) {
            destroy();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    afImageList(const afImageList&) = delete;
    afImageList& operator=(const afImageList&) = delete;

    // 16 x 16, ILC_COLOR32, 16 images at first, growing by 8; false when refused.
    bool create();
    // Appends the icon; its index, or -1.
    int addIcon(HICON icon) { return addIcon(m_handle, icon); }
    // Appends the icon to a list held elsewhere; its index, or -1.
    static int addIcon(HIMAGELIST list, HICON icon);
    void destroy();

    HIMAGELIST getHandle() const { return m_handle; }

private:
    HIMAGELIST m_handle = nullptr; // owned
};

} // namespace corvel

#include "corvel/ui/afCanvasPaint.h"

namespace corvel {

void afCanvasPaint::prepare() {
    m_updateRegion = CreateRectRgn(0, 0, 0, 0);
    if (!m_dc) {
        m_paint = std::make_unique<PAINTSTRUCT>();
        m_dc = BeginPaint(m_hwnd, m_paint.get());
        // What the paint may draw is the painting DC's system region (the update region
        // within what is visible of the window, in screen coordinates): read from the DC it
        // costs no request to the server, where the update region read before BeginPaint
        // cost one, 40-60 us of every paint under Wine.
        POINT origin{0, 0};
        if (m_updateRegion && !(GetRandomRgn(m_dc, m_updateRegion, SYSRGN) == 1 && ClientToScreen(m_hwnd, &origin) &&
                                OffsetRgn(m_updateRegion, -origin.x, -origin.y) != ERROR))
            SetRectRgn(m_updateRegion, m_paint->rcPaint.left, m_paint->rcPaint.top, m_paint->rcPaint.right,
                       m_paint->rcPaint.bottom);
    } else if (m_updateRegion) {
        GetUpdateRgn(m_hwnd, m_updateRegion, FALSE);
    }
    if (m_updateRegion) {
        RECT box{0, 0, 0, 0};
        GetRgnBox(m_updateRegion, &box);
        m_updateBox = afRect(box);
    }
    bindToWindow(m_hwnd, m_font);
    afCanvas::prepare();
}

afCanvasPaint::~afCanvasPaint() {
    restoreDC();
    if (m_updateRegion)
        DeleteObject(m_updateRegion);
    if (m_paint)
        EndPaint(m_hwnd, m_paint.get());
}

} // namespace corvel

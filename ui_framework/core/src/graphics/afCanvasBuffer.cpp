/*
 * Draws off screen into a memory bitmap and can copy the result to a target DC. prepare() creates
 * and selects the bitmap; if faces are wanted and the bitmap is 32 bits deep, it is first replaced
 * by a DIB section over a file mapping. faceDC() then hands out extra DCs, one per font, whose own
 * bitmaps lie over that same mapping, so they draw into the buffer's pixels. The destructor does
 * the optional copy back before it releases anything.
 */
#include "corvel/ui/afCanvasBuffer.h"

namespace corvel {

afCanvasBuffer::afCanvasBuffer(HDC target, const afRect& area, bool copyBack, bool faces)
    : afCanvas(CreateCompatibleDC(target)), m_wantFaces(faces), m_target(target), m_copyBack(copyBack) {
    m_rect = area;
}

void afCanvasBuffer::prepare() {
    // Made from the target, because a new memory DC holds a monochrome bitmap and anything
    // compatible with it would be monochrome too.
    m_bitmap = CreateCompatibleBitmap(m_target, m_rect.width(), m_rect.height());
    if (m_bitmap && m_wantFaces && !makeShared()) {
        // makeShared() replaces m_bitmap only as its last step, so after a failure the plain
        // bitmap is still usable. Dropping the section makes faceDC() return null.
        if (m_section)
            CloseHandle(m_section);
        m_section = nullptr;
    }
    if (m_bitmap)
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
    BITMAP format{};
    // Needs at least 16 bits per pixel: 32 * 1 passes, 8 * 1 does not.
    m_brushFills = m_bitmap && GetObjectW(m_bitmap, sizeof(format), &format) == sizeof(format) &&
                   format.bmBitsPixel * format.bmPlanes >= 16;
    SelectObject(m_dc, GetCurrentObject(m_target, OBJ_FONT));
    afCanvas::prepare();
}

bool afCanvasBuffer::makeShared() {
    BITMAP like{};
    if (GetObjectW(m_bitmap, sizeof(like), &like) != sizeof(like) || like.bmBitsPixel * like.bmPlanes != 32)
        return false;
    const int width = m_rect.width();
    const int height = m_rect.height();
    if (width <= 0 || height <= 0)
        return false;
    m_format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_format.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down.
    m_format.bmiHeader.biHeight = -height;
    m_format.bmiHeader.biPlanes = 1;
    m_format.bmiHeader.biBitCount = 32;
    m_format.bmiHeader.biCompression = BI_RGB;
    // GetClipRgn() copies into an existing region, so faceDC() needs this one made beforehand.
    m_clip = CreateRectRgn(0, 0, 0, 0);
    if (!m_clip)
        return false;
    // Four bytes per pixel leave no row padding: 100 x 50 takes 20000 bytes.
    const DWORD bytes = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    m_section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, nullptr);
    if (!m_section)
        return false;
    void* bits = nullptr;
    HBITMAP shared = CreateDIBSection(m_target, &m_format, DIB_RGB_COLORS, &bits, m_section, 0);
    if (!shared)
        return false;
    // Deleting is possible here because prepare() selects the bitmap into m_dc only after this
    // call.
    DeleteObject(m_bitmap);
    m_bitmap = shared;
    return true;
}

// Returns null when no face can be offered: no shared section, no font, a shifted or scaled buffer
// DC, or a failed GDI call. The DC stays owned by the buffer, and its clip is only as current as
// the last call.
HDC afCanvasBuffer::faceDC(HFONT font) {
    if (!m_section || !m_clip || !font)
        return nullptr;
    // The face DCs draw in the default mapping.
    POINT viewport{0, 0};
    POINT window{0, 0};
    GetViewportOrgEx(m_dc, &viewport);
    GetWindowOrgEx(m_dc, &window);
    if (viewport.x != 0 || viewport.y != 0 || window.x != 0 || window.y != 0 || GetMapMode(m_dc) != MM_TEXT ||
        GetGraphicsMode(m_dc) != GM_COMPATIBLE)
        return nullptr;
    Face* face = nullptr;
    for (Face& each : m_faces) {
        if (each.font == font) {
            face = &each;
            break;
        }
    }
    if (!face) {
        // Made from the buffer's own DC: the target (a paint's DC) may be gone by a later paint.
        Face made{font, CreateCompatibleDC(m_dc), nullptr, nullptr, nullptr};
        void* bits = nullptr;
        made.bitmap = made.dc ? CreateDIBSection(m_dc, &m_format, DIB_RGB_COLORS, &bits, m_section, 0) : nullptr;
        if (!made.bitmap) {
            if (made.dc)
                DeleteDC(made.dc);
            return nullptr;
        }
        made.oldBitmap = SelectObject(made.dc, made.bitmap);
        made.oldFont = SelectObject(made.dc, font);
        SetBkMode(made.dc, TRANSPARENT);
        m_faces.push_back(made);
        face = &m_faces.back();
    }
    // 1: the buffer has a clip region, 0: none.
    const int clipped = GetClipRgn(m_dc, m_clip);
    if (clipped < 0)
        return nullptr;
    // SelectClipRgn() takes a copy, so m_clip can serve all faces. Passing null removes a clip
    // left from an earlier call.
    SelectClipRgn(face->dc, clipped == 1 ? m_clip : nullptr);
    // Drawing calls the platform holds back are made in the order they were asked, whichever
    // DC asked; the face's pixels are the buffer's.
    return face->dc;
}

// Copy back first, then restore the DC, put the original bitmap back and only then
// delete ours: a bitmap still selected into a DC cannot be deleted.
afCanvasBuffer::~afCanvasBuffer() {
    if (m_copyBack)
        flush(m_rect.left, m_rect.top, nullptr);
    for (const Face& face : m_faces) {
        SelectObject(face.dc, face.oldFont);
        SelectObject(face.dc, face.oldBitmap);
        DeleteObject(face.bitmap);
        DeleteDC(face.dc);
    }
    restoreDC();
    if (m_oldBitmap)
        SelectObject(m_dc, m_oldBitmap);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
    if (m_clip)
        DeleteObject(m_clip);
    // Deleting a DIB section does not close a mapping handle supplied by the caller, so it is
    // closed here, after the bitmaps over it are gone.
    if (m_section)
        CloseHandle(m_section);
}

// Only the right and bottom edges of clip shorten the copy: with x = 10, clip->right = 60 and a
// buffer 100 wide, 50 columns are copied. The source starts at the buffer's 0,0 in either case.
void afCanvasBuffer::flush(int x, int y, const RECT* clip) {
    int width = m_rect.width();
    int height = m_rect.height();
    if (clip) {
        if (clip->right - x < width)
            width = clip->right - x;
        if (clip->bottom - y < height)
            height = clip->bottom - y;
    }
    if (width <= 0 || height <= 0 || !m_bitmap)
        return;
    BitBlt(m_target, x, y, width, height, m_dc, 0, 0, SRCCOPY);
}

} // namespace corvel

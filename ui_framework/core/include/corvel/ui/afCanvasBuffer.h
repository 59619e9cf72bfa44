// Double buffering: a canvas over a memory bitmap the size of an area of its target,
// copied onto the target when the canvas ends (with copy-back) or on flush.
#pragma once
#include "corvel/ui/afCanvas.h"

#include <vector>

namespace corvel {

class afCanvasBuffer : public afCanvas {
public:
    ~afCanvasBuffer() override;
    // Copies the buffer to the target at (x, y), cut to clip's right - x and bottom - y.
    void flush(int x, int y, const RECT* clip);
    HBITMAP getBitmap() const { return m_bitmap; }
    HDC faceDC(HFONT font) override;

private:
    friend class afCanvas;
    afCanvasBuffer(HDC target, const afRect& area, bool copyBack, bool faces = false);
    void prepare() override;
    // The bitmap as a 32-bit section other DCs can map too; false where a bitmap like the
    // target's is not 32 bits a pixel (drawn into, another format may round otherwise).
    bool makeShared();

    // A DC over the buffer's pixels with one face selected for good.
    struct Face {
        HFONT font;
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ oldBitmap;
        HGDIOBJ oldFont;
    };
    std::vector<Face> m_faces;
    HANDLE m_section = nullptr; // the pixels, when faces may share them
    BITMAPINFO m_format{};
    HRGN m_clip = nullptr; // the buffer's clip, read to give a face DC the same
    bool m_wantFaces;

    HDC m_target;
    HBITMAP m_bitmap = nullptr; // owned, selected into the memory DC while the canvas lives
    HGDIOBJ m_oldBitmap = nullptr;
    bool m_copyBack;
};

} // namespace corvel

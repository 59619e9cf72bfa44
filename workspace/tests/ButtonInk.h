// What a strip button draws when drawn alone, for tests of its words' colour and room.
#pragma once
#include "corvel/ui/afCanvas.h"
#include "corvel/widgets/ViewVirtualButton.h"
#include "support/DibTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace workspacetest {

// The darkest ink (red + green + blue) and the pixels in the button's last TEXT_END columns
// that are not its background (taken in its first column, inside the left padding); the
// rows of its edge lines are left out.
struct ButtonInk {
    int darkest = 3 * 255;
    int pastEnd = 0;
};

// Needs a widget palette, as any drawing of a button does.
inline ButtonInk drawButton(corvel::ViewVirtualButton* button) {
    corvel::afRect frame = button->getFrame();
    corveltest::DibTarget dib(frame.width(), frame.height(), RGB(1, 2, 3));
    std::unique_ptr<corvel::afCanvas> canvas = corvel::afCanvas::create(dib.dc());
    EXPECT_TRUE(button->onDraw(canvas.get(), nullptr));
    canvas.reset();
    ButtonInk ink;
    COLORREF background = dib.pixel(0, frame.height() / 2);
    for (int y = 2; y < frame.height() - 2; ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            COLORREF pixel = dib.pixel(x, y);
            ink.darkest = std::min(ink.darkest, GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel));
            ink.pastEnd += x >= frame.width() - corvel::ViewVirtualButton::TEXT_END && pixel != background;
        }
    }
    return ink;
}

} // namespace workspacetest

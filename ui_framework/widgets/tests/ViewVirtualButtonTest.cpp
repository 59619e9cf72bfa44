/*
 * Drives a virtual button by direct calls to its mouse, measure and draw methods and checks what
 * it reports, calls back or paints. The fixture puts a 120 by 20 button at the host window's
 * origin, so button coordinates equal the window's client coordinates. mouse() turns them into
 * screen coordinates, click() sends a press and its release, and the callbacks note what arrived
 * in the shared Recorder. Painting is checked by reading pixels back from a bitmap.
 */
#include "corvel/widgets/ViewVirtualButton.h"

#include "../../core/tests/support/DibTarget.h"
#include "WidgetHost.h"
#include "corvel/ui/afCanvas.h"
#include "corvel/ui/afIcon.h"
#include "corvel/ui/afResources.h"
#include "corvel/widgets/WidgetPalette.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace corvel;
using widgetstest::HostWindow;

namespace {

// The callbacks are static because the button takes a plain function and a context pointer; self
// is the Recorder passed along with them. Clicks keep their event detail, so a test can check
// which mouse button clicked and in what order, while side clicks and drags are just counted.
struct Recorder {
    std::vector<unsigned> clicks; // event details
    int sideClicks = 0;
    int drags = 0;
    static void onClick(void* self, ViewVirtualButton*, afEvent* event) {
        static_cast<Recorder*>(self)->clicks.push_back(event->getDetail());
    }
    static void onSide(void* self, ViewVirtualButton*, afEvent*) { ++static_cast<Recorder*>(self)->sideClicks; }
    static void onDrag(void* self, ViewVirtualButton*, afEvent*) { ++static_cast<Recorder*>(self)->drags; }
};

struct CountingButton : ViewVirtualButton {
    using ViewVirtualButton::ViewVirtualButton;
    // Notes the reason, then hands on to the base class so that the real layout request still
    // happens. The reasons are copied into strings, so they do not depend on how long the caller's
    // text lives.
    void requestLayout(const char* reason) override {
        reasons.push_back(reason);
        ViewVirtualButton::requestLayout(reason);
    }
    std::vector<std::string> reasons;
};

class ViewVirtualButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        palette = std::make_unique<WidgetPalette>();
        button = new ViewVirtualButton(&host);
        host.appendChild(button);
        button->setFrame(afRect(0, 0, 120, 20));
    }

    // A mouse event at (x, y) of the button, in screen coordinates as the framework gives them.
    afEvent mouse(UINT message, unsigned detail, int x, int y, WPARAM keys = 0) {
        afEvent event = widgetstest::makeEvent(host.getHandle(), message, detail);
        POINT point{x, y};
        // Needed because the event carries screen coordinates. The button sits at (0, 0) of the
        // host, so no offset of its own has to be added.
        ClientToScreen(host.getHandle(), &point);
        event.x = point.x;
        event.y = point.y;
        // The keys held during the event, such as MK_LBUTTON. The default 0 means that no mouse
        // button is down, which the tests use to imitate a release that happened elsewhere.
        event.wParam = keys;
        return event;
    }

    // Sends the left-button messages whatever the detail is, so the detail is what tells the
    // buttons apart here: 1 left, 2 right, 4 middle. Press and release share the same point.
    void click(unsigned detail, int x) {
        afEvent down = mouse(WM_LBUTTONDOWN, detail, x, 5);
        button->onMouseDown(&down);
        afEvent up = mouse(WM_LBUTTONUP, detail, x, 5);
        button->onMouseUp(&up);
    }

    HostWindow host;
    std::unique_ptr<WidgetPalette> palette;
    ViewVirtualButton* button;
    Recorder recorder;
};

struct FillCase {
    uint8_t style;
    bool clickable;
    int state;
    int hover;
    int fill;
};

::testing::AssertionResult takesFill(ViewVirtualButton& button, const FillCase& c) {
    // One button serves all the cases, so each of the four inputs is set again every time and
    // nothing carries over from the case before.
    button.setStyle(c.style);
    button.setState(c.state);
    button.setHover(c.hover);
    ViewVirtualButton::EventCallback::Function noop = [](void*, ViewVirtualButton*, afEvent*) {};
    // A button counts as clickable when it has a click function, so null takes the click away. The
    // lambda ignores its context; the button's address is just a non-null value.
    button.setClick(c.clickable ? &button : nullptr, c.clickable ? noop : nullptr);
    int fill = button.backgroundFill();
    if (fill == c.fill)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "style " << int(c.style) << " clickable " << c.clickable << " state "
                                         << c.state << " hover " << c.hover << ": fill " << fill << ", expected "
                                         << c.fill;
}

} // namespace

TEST_F(ViewVirtualButtonTest, BackgroundFillFollowsStateHoverAndStyle) {
    // Columns are style, clickable, state, hover and the expected fill. Without a click the state
    // and hover do not matter: style 0 gives 1 even for state 2 with hover, and style 1 gives 17.
    // With a click, style 1 lies 16 above style 0 for states 0, 1 and 2, as in 2 and 18 or 6 and
    // 22. State 3 breaks that pattern: both styles give 4 without hover, and style 0 gives 20 with
    // it. State 0 under the pointer looks like state 2.
    const FillCase cases[] = {
        {0, false, 2, 1, 1}, {1, false, 3, 0, 17}, {0, true, 1, 0, 2},  {1, true, 1, 0, 18}, {0, true, 2, 0, 6},
        {1, true, 2, 1, 22}, {0, true, 3, 0, 4},   {0, true, 3, 1, 20}, {1, true, 3, 0, 4},  {0, true, 0, 1, 6},
        {0, true, 0, 0, 1},  {1, true, 0, 1, 22},  {1, true, 0, 0, 17},
    };
    for (const FillCase& c : cases)
        EXPECT_TRUE(takesFill(*button, c));
}

TEST_F(ViewVirtualButtonTest, MeasuresEachPartWithTheGapsBetween) {
    const afIcon* icon = &afResources::getIcon(0);
    button->setPadding(3, 2, 5, 1);
    // The expected text sizes are measured with the fonts the button should use: font 1 for the
    // label, which is made bold below, and font 0 for the plain text.
    std::unique_ptr<afCanvas> canvas = host.getCanvas();
    canvas->selectObject(afResources::getFont(1).getHandle());
    SIZE label = canvas->measureText(L"Label", 0);
    canvas->selectObject(afResources::getFont(0).getHandle());
    SIZE text = canvas->measureText(L"text", 0);
    canvas.reset();

    button->measure(0, 0);
    // An empty button is its padding wide, 3 + 5 = 8, but still 16 high plus the 2 + 1 of vertical
    // padding.
    EXPECT_EQ(8, button->getMeasuredWidth());
    EXPECT_EQ(16 + 3, button->getMeasuredHeight());
    button->setIcon(icon);
    button->setLabel(L"Label");
    button->setLabelFlags(ViewVirtualButton::TEXT_BOLD);
    button->setText(L"text");
    button->setSideIcon(icon, icon, nullptr, nullptr);
    button->measure(0, 0);
    int gap = ViewVirtualButton::GAP;
    // Four parts have three gaps between them; the padding is added at the ends without a further
    // gap.
    EXPECT_EQ(3 + 16 + gap + label.cx + gap + text.cx + gap + 16 + 5, button->getMeasuredWidth());
    // The tallest part decides the height. The explicit int is needed because 16 is an int and the
    // text heights are LONG, which std::max would not deduce to one type.
    EXPECT_EQ(std::max<int>(16, std::max(label.cy, text.cy)) + 3, button->getMeasuredHeight());
    button->setMinimumSize(500, 40);
    // The minimum applies to the whole button, padding included: the width is 500, not 508.
    button->measure(0, 0);
    EXPECT_EQ(500, button->getMeasuredWidth());
    EXPECT_EQ(40, button->getMeasuredHeight());
}

TEST_F(ViewVirtualButtonTest, SettersRelayoutOnlyOnChange) {
    auto* counting = new CountingButton(&host);
    host.appendChild(counting);
    // Drops whatever appending the button has recorded, so the list holds just what the setters
    // below ask for.
    counting->reasons.clear();
    counting->setLabel(L"a");
    counting->setLabel(L"a");
    counting->setText(L"b");
    counting->setText(L"b");
    counting->setLabelFlags(2);
    counting->setTextFlags(4);
    counting->setTextFlags(4);
    counting->setState(1); // repaints only
    // Eight setter calls, four requests: the three repeats change nothing, and setState affects
    // the look but not the size.
    std::vector<std::string> expected = {"ViewVirtualButton::setLabel", "ViewVirtualButton::setText",
                                         "ViewVirtualButton::setLabelFlags", "ViewVirtualButton::setTextFlags"};
    EXPECT_EQ(expected, counting->reasons);
}

TEST_F(ViewVirtualButtonTest, ClicksGoToTheClickOrTheSideIconCallback) {
    const afIcon* close = &afResources::getIcon(0);
    const afIcon* hot = &afResources::getIcon(1);
    button->setPadding(4, 0, 4, 0);
    button->setClick(&recorder, &Recorder::onClick);
    button->setSideIcon(close, hot, &recorder, &Recorder::onSide);
    // The side icon's area begins at 96. The left clicks at 110 and 96 go to the side callback,
    // giving 2, while 95 is just outside and goes to the click. With details 1 and 2 at x = 10 and
    // the middle button at 110, the click callback sees 1, 2, 4, 1.
    click(1, 10);
    click(2, 10);
    click(4, 110); // the middle button over the side icon still clicks
    click(1, 110); // right of 120 - 4 - GAP - 16 = 96
    click(1, 96);
    click(1, 95);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 4, 1}), recorder.clicks);
    EXPECT_EQ(2, recorder.sideClicks);

    button->setEnabled(false);
    click(1, 10);
    EXPECT_EQ(4u, recorder.clicks.size());
}

// A release clicks only when it ends a press on the button: the release of a click whose
// result moved a project tab under the pointer flipped that tab's star.
TEST_F(ViewVirtualButtonTest, OnlyAReleaseThatEndsAPressHereClicks) {
    button->setPadding(4, 0, 4, 0);
    button->setClick(&recorder, &Recorder::onClick);
    button->setSideIcon(&afResources::getIcon(0), &afResources::getIcon(1), &recorder, &Recorder::onSide);
    // Runs on the text (10) and on the side icon (110), since both callbacks must keep the same
    // rule. Three releases are tried at each: one without a press, one after the pointer left, and
    // one after a move with no button held.
    for (int x : {10, 110}) {
        afEvent up = mouse(WM_LBUTTONUP, 1, x, 5);
        button->onMouseUp(&up); // pressed elsewhere
        afEvent down = mouse(WM_LBUTTONDOWN, 1, x, 5);
        button->onMouseDown(&down);
        button->onMouseLeave(&up); // pulled off before the release
        button->onMouseUp(&up);
        button->onMouseDown(&down);
        afEvent releasedElsewhere = mouse(WM_MOUSEMOVE, 0, x, 5, 0);
        // A move without a held button shows that the release happened out of sight, so the button
        // must forget the press; otherwise the next release would click.
        button->onMouseMove(&releasedElsewhere);
        button->onMouseUp(&up);
    }
    EXPECT_TRUE(recorder.clicks.empty());
    EXPECT_EQ(0, recorder.sideClicks);
    // Complete clicks still work afterwards, so the dropped presses have left nothing behind that
    // blocks a callback.
    click(1, 10);
    click(1, 110);
    EXPECT_EQ(std::vector<unsigned>{1}, recorder.clicks);
    EXPECT_EQ(1, recorder.sideClicks);
}

TEST_F(ViewVirtualButtonTest, HoverLightsTheSideIconUnderThePointer) {
    const afIcon* close = &afResources::getIcon(0);
    const afIcon* hot = &afResources::getIcon(1);
    // No click callback is set in this test: the side icon alone is enough for the button to
    // follow the pointer.
    button->setSideIcon(close, hot, &recorder, &Recorder::onSide);
    afEvent overText = mouse(WM_MOUSEMOVE, 0, 10, 5);
    button->onMouseMove(&overText);
    EXPECT_EQ(1, button->getHover());
    EXPECT_EQ(close, button->getShownSideIcon());
    afEvent overSide = mouse(WM_MOUSEMOVE, 0, 110, 5);
    button->onMouseMove(&overSide);
    EXPECT_EQ(hot, button->getShownSideIcon());
    button->onMouseLeave(&overSide);
    EXPECT_EQ(0, button->getHover());
    EXPECT_EQ(close, button->getShownSideIcon());
}

TEST_F(ViewVirtualButtonTest, PullingPastTheDragDistanceStartsOneDrag) {
    button->setDrag(&recorder, &Recorder::onDrag);
    // Two pixels beyond the system's horizontal drag distance, so the far move is past the limit
    // whatever the setting; the near move is a single pixel.
    int distance = GetSystemMetrics(SM_CXDRAG) + 2;
    afEvent down = mouse(WM_LBUTTONDOWN, 1, 10, 5);
    button->onMouseDown(&down);
    afEvent close = mouse(WM_MOUSEMOVE, 0, 11, 5, MK_LBUTTON);
    button->onMouseMove(&close);
    EXPECT_EQ(0, recorder.drags);
    afEvent away = mouse(WM_MOUSEMOVE, 0, 10 + distance, 5, MK_LBUTTON);
    button->onMouseMove(&away);
    // The same move again, with the button still held: the press has already started its drag and
    // must not start another.
    button->onMouseMove(&away);
    EXPECT_EQ(1, recorder.drags);

    // A press whose release happened elsewhere: moving back without the button held drags nothing.
    button->onMouseDown(&down);
    afEvent released = mouse(WM_MOUSEMOVE, 0, 10 + distance, 5, 0);
    button->onMouseMove(&released);
    EXPECT_EQ(1, recorder.drags);
    // Right presses never drag.
    afEvent right = mouse(WM_RBUTTONDOWN, 2, 10, 5);
    button->onMouseDown(&right);
    // This move is far enough and has the left button held, so the kind of press is the one thing
    // that keeps the drag from starting.
    button->onMouseMove(&away);
    EXPECT_EQ(1, recorder.drags);
}

TEST_F(ViewVirtualButtonTest, PaintsItsFillAndEdgeLines) {
    // With gradients off the fill is a single colour, so any pixel away from the lines can be
    // compared with flat.
    palette->setGradientMode(false);
    button->setClick(&recorder, &Recorder::onClick);
    button->setEdges(ViewVirtualButton::EDGE_RIGHT | ViewVirtualButton::EDGE_BOTTOM);
    button->setState(ViewVirtualButton::STATE_WARNING);
    corveltest::DibTarget dib(120, 20, RGB(1, 2, 3));
    {
        // The canvas lives in its own block, so it is gone before the pixels are read.
        auto canvas = afCanvas::create(dib.dc());
        ASSERT_TRUE(button->onDraw(canvas.get(), nullptr));
    }
    // A clickable button in the warning state without hover takes fill 4. The lines lie inside the
    // 120 by 20 area, in its last column (119) and last row (19). Column 0 still shows the fill,
    // because no left edge was asked for.
    EXPECT_EQ(palette->getFill(4).flat, dib.pixel(50, 2));
    EXPECT_EQ(palette->color(5), dib.pixel(119, 5));
    EXPECT_EQ(palette->color(5), dib.pixel(50, 19));
    EXPECT_EQ(palette->getFill(4).flat, dib.pixel(0, 5));
}

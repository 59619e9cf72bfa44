/*
 * Exercises labels and spinners on real native windows: a widget is parented to a HostWindow,
 * changed through its setters, and read back through its getters or the Win32 focus. The label
 * tests follow a text from mnemonic parsing to focus transfer and measuring. The spinner tests
 * rely on a timer, so they pump messages until the frame index moves. Loaded frames are shared by
 * the whole process, so no spinner may be alive when the sharing test begins.
 */
#include "corvel/widgets/afLabel.h"
#include "WidgetHost.h"
#include "corvel/ui/afFont.h"
#include "corvel/ui/afIcon.h"
#include "corvel/widgets/afContainer.h"
#include "corvel/widgets/afControlCheckBox.h"
#include "corvel/widgets/afSpinner.h"

#include <gtest/gtest.h>

using namespace corvel;
using widgetstest::HostWindow;

namespace {

// Replaces the layout request with a counter and does not call the base, so a test can tell how
// often the label asked without a layout being run.
struct CountingLabel : afLabel {
    using afLabel::afLabel;
    void requestLayout(const char*) override { ++layoutRequests; }
    int layoutRequests = 0;
};

TEST(LabelTest, MnemonicIsTheUpperCaseCharacterAfterTheFirstAmpersand) {
    // In "a&&b" the character after the first ampersand is itself an ampersand, and that is the
    // result. A trailing ampersand has nothing after it and gives 0, like a text without one.
    const struct {
        const wchar_t* text;
        wchar_t mnemonic;
    } cases[] = {{L"&name", L'N'}, {L"Save &all", L'A'}, {L"a&&b", L'&'}, {L"plain", 0}, {L"end&", 0}, {L"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.mnemonic, afLabel::mnemonicOf(c.text)) << ::testing::PrintToString(c.text);
}

TEST(LabelTest, VisualStylesPickFontAndColour) {
    HostWindow host;
    afLabel label(&host);
    EXPECT_EQ(2, label.getVisualStyle());
    EXPECT_EQ(28, label.getTextColor());
    EXPECT_EQ(19, label.getAlignment());
    // One label goes through the styles in this order, so the last row leaves font 0 and colour 30
    // behind. The unknown style below must keep exactly these.
    const struct { int style, font, color; } cases[] = {{0, 4, 29}, {1, 4, 28}, {2, 0, 28}, {3, 0, 6}, {4, 0, 30}};
    for (const auto& c : cases) {
        label.setVisualStyle(c.style);
        EXPECT_EQ(afResources::getFont(c.font).getHandle(), label.getFont()->getHandle()) << c.style;
        EXPECT_EQ(c.color, label.getTextColor()) << c.style;
    }
    label.setVisualStyle(9); // unknown: keeps font and colour
    EXPECT_EQ(30, label.getTextColor());
    EXPECT_EQ(afResources::getFont(0).getHandle(), label.getFont()->getHandle());
}

TEST(LabelTest, AnUnchangedTextRequestsNoLayout) {
    HostWindow host;
    CountingLabel label(&host);
    label.setText(L"&Find");
    EXPECT_EQ(1, label.layoutRequests);
    label.setText(L"&Find");
    EXPECT_EQ(1, label.layoutRequests);
    EXPECT_EQ(L'F', label.getMnemonic());
    // The mnemonic is stored in upper case but matched without regard to case.
    EXPECT_TRUE(label.isMnemonic(L'f'));
}

TEST(LabelTest, TheMnemonicFocusesThePartnerElseTheParent) {
    HostWindow host;
    ShowWindow(host.getHandle(), SW_SHOWNOACTIVATE);
    afContainer* panel = afContainer::create(&host);
    afControlCheckBox* first = afControlCheckBox::create(panel);
    afControlCheckBox* partner = afControlCheckBox::create(panel);
    afLabel* label = afLabel::create(panel);
    panel->appendChild(label);
    label->setText(L"&Name");
    label->setPartner(partner);
    // Parks the focus on the host, so the check after the mnemonic cannot pass on a focus left
    // over from creating the controls.
    SetFocus(host.getHandle());
    EXPECT_TRUE(label->onMnemonic(L'N'));
    EXPECT_EQ(partner->getHandle(), GetFocus());
    label->setPartner(nullptr);
    // The focus is still on the partner here, so finding it on the first check box proves that it
    // moved through the parent.
    label->onMnemonic(L'N');
    EXPECT_EQ(first->getHandle(), GetFocus()); // the panel's first tab stop
    EXPECT_EQ(nullptr, afLabel::create(nullptr));
}

TEST(LabelTest, MeasuringMakesRoomForTheIcon) {
    HostWindow host;
    afLabel* label = afLabel::create(&host);
    label->setText(L"Some text");
    label->measure(0, 0);
    // The size of the text alone is taken first, so the sums below hold whatever the font is.
    int textWidth = label->getMeasuredWidth();
    int textHeight = label->getMeasuredHeight();
    ASSERT_GT(textWidth, 0);
    afIcon icon(110, 32);
    label->setIcon(&icon, 4);
    label->measure(0, 0);
    // The icon adds its 32 pixels and 5 more beside the text. Without text those 5 are dropped, as
    // the next measurement shows.
    EXPECT_EQ(textWidth + 32 + 5, label->getMeasuredWidth());
    EXPECT_EQ(std::max(textHeight, 32), label->getMeasuredHeight());
    label->setText(L"");
    label->setPadding(2, 3, 4, 5);
    label->measure(0, 0);
    // Padding is given as left, top, right, bottom: 2 + 4 = 6 across and 3 + 5 = 8 down.
    EXPECT_EQ(32 + 6, label->getMeasuredWidth());
    EXPECT_EQ(32 + 8, label->getMeasuredHeight());
    // AT_MOST 20 cuts the wanted width of 38 down to 20, while EXACTLY 50 raises the wanted height
    // of 40 to 50.
    label->measure(afMeasureSpec::make(afMeasureSpec::AT_MOST, 20), afMeasureSpec::make(afMeasureSpec::EXACTLY, 50));
    EXPECT_EQ(20, label->getMeasuredWidth());
    EXPECT_EQ(50, label->getMeasuredHeight());
}

TEST(SpinnerTest, SpinnersShareOneSetOfFramesAndAnimate) {
    HostWindow host;
    ASSERT_FALSE(afSpinner::framesLoaded());
    // Made on the heap so that each can be deleted at a chosen point: the frames must survive the
    // first deletion and go with the second.
    auto* first = new afSpinner(&host);
    auto* second = new afSpinner(&host);
    EXPECT_TRUE(afSpinner::framesLoaded());
    EXPECT_EQ(2, afSpinner::getInstanceCount());
    EXPECT_TRUE(widgetstest::pumpUntil([&] { return first->getFrameIndex() >= 2; }));
    delete first;
    EXPECT_TRUE(afSpinner::framesLoaded());
    delete second;
    EXPECT_FALSE(afSpinner::framesLoaded());
    EXPECT_EQ(nullptr, afSpinner::create(nullptr));
}

TEST(SpinnerTest, AHiddenSpinnerStandsStillUntilShownAgain) {
    HostWindow host;
    afSpinner spinner(&host);
    spinner.setVisible(false);
    EXPECT_FALSE(spinner.isAnimating());
    const int frame = spinner.getFrameIndex();
    // A timer of its own, beside the spinner's stopped one, to pump messages over its time.
    struct Counter {
        int ticks = 0;
        // Returns true for ticks 1 to 3 and false at the fourth, which is the one the wait below
        // looks for.
        bool tick(afTimer*) { return ++ticks < 4; }
    } counter;
    afTimer wait;
    // With the spinner's own interval, four ticks cover a time in which a running spinner would
    // have moved on.
    wait.setInterval(afSpinner::FRAME_INTERVAL);
    wait.setHandler(&counter, &Counter::tick);
    wait.start();
    EXPECT_TRUE(widgetstest::pumpUntil([&] { return counter.ticks >= 4; }));
    EXPECT_EQ(frame, spinner.getFrameIndex());
    spinner.setVisible(true);
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_TRUE(widgetstest::pumpUntil([&] { return spinner.getFrameIndex() != frame; }));
}

TEST(SpinnerTest, MeasuresSixteenPixelsAndPadding) {
    HostWindow host;
    afSpinner spinner(&host);
    spinner.setPadding(1, 2, 3, 4);
    // The width has no limit: 16 + 1 + 3 = 20. The height would be 16 + 2 + 4 = 22, but AT_MOST
    // cuts it to 10.
    spinner.measure(0, afMeasureSpec::make(afMeasureSpec::AT_MOST, 10));
    EXPECT_EQ(20, spinner.getMeasuredWidth());
    EXPECT_EQ(10, spinner.getMeasuredHeight());
}

} // namespace

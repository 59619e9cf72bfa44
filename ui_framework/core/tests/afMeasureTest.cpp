/*
 * Checks how views are sized and placed: the spec a child gets from its parent's spec, when
 * measure() reuses an earlier result, when layout() runs again, and how children are added and
 * moved. A spec packs a mode and a size into one integer, so the cases build it with a bitwise or.
 * The views are RecordingView objects whose counters show whether a call did real work or was
 * skipped. The counters and the layout-needed flag carry over from one step to the next, so the
 * order of steps inside a test is part of what it checks.
 */
#include "corvel/ui/afLayout.h"
#include "support/RecordingView.h"
#include "zem/base/Exception.h"

#include <gtest/gtest.h>

using namespace corvel;
using uitest::RecordingView;

namespace {

constexpr uint32_t EX = afMeasureSpec::EXACTLY;
constexpr uint32_t AM = afMeasureSpec::AT_MOST;
constexpr uint32_t UN = afMeasureSpec::UNSPECIFIED;

struct SpecCase {
    // A positive value asks for exactly that size. -1 asks for the room the parent has left, -2
    // for at most that room, and the lower values tried here give UNSPECIFIED.
    int dimension;
    afViewMeasureSpec parent;
    int padding;
    afViewMeasureSpec expected;
};

::testing::AssertionResult childSpecIs(const SpecCase& c) {
    afViewMeasureSpec got = afLayout::getChildMeasureSpec(c.dimension, c.parent, c.padding);
    if (got == c.expected)
        return ::testing::AssertionSuccess();
    // std::hex stays in force on a stream, so the dimension needs std::dec in between; the specs
    // print in hex to keep their mode bits readable.
    return ::testing::AssertionFailure() << std::hex << "dimension " << std::dec << c.dimension << " parent 0x"
                                         << std::hex << c.parent << ": got 0x" << got << " expected 0x" << c.expected;
}

TEST(ChildMeasureSpec, FollowsTheTable) {
    // With parent EX | 300 and padding 10 the room is 300 - 10 = 290: -1 keeps EXACTLY, -2 turns
    // it into AT_MOST. Under an AT_MOST parent both give AT_MOST, and under an unspecified one
    // both give plain UN, so a size of 300 in the parent is dropped.
    const SpecCase cases[] = {
        {500, EX | 300, 0, EX | 500}, // not clamped to the parent
        {-1, EX | 300, 10, EX | 290},    {-2, EX | 300, 10, AM | 290},
        {-3, EX | 300, 0, UN},           {40, AM | 300, 0, EX | 40},
        {-1, AM | 300, 0, AM | 300},     {-2, AM | 300, 0, AM | 300},
        {-5, AM | 300, 0, UN},           {40, UN, 0, EX | 40},
        {-1, UN | 300, 0, UN},           {-2, UN, 0, UN},
        {-1, EX | 10, 50, EX | 0},       // padding past the size: 0, never negative
        {0x10000005, EX | 1, 0, EX | 5}, // taken modulo 2^28
    };
    for (const auto& c : cases)
        EXPECT_TRUE(childSpecIs(c));
}

TEST(ChildMeasureSpec, InvalidModesRaise) {
    try {
        // The size takes the low 28 bits, so this value is size 0 under a mode that is none of EX,
        // AM and UN.
        afLayout::getChildMeasureSpec(1, 0x20000000u, 0);
        // Reached when nothing was thrown; FAIL() also leaves the test function at once.
        FAIL();
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"Invalid afViewMeasureSpec mode specified.", e.message());
    }
    RecordingView view(nullptr, nullptr, "v");
    try {
        // The height spec is valid, so the exception has to come from the width.
        view.measure(0x20000010u, EX | 4);
        FAIL();
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"Invalid afViewMeasureSpec mode specified.", e.message());
    }
}

TEST(Measure, CachedUntilSpecsOrLayoutRequestChange) {
    RecordingView view(nullptr, nullptr, "v");
    view.setMinimumSize(7, 9);
    // The exact width 30 overrides the minimum of 7, while the unspecified height falls back to
    // the minimum of 9.
    view.measure(EX | 30, UN);
    EXPECT_EQ(1, view.measures);
    EXPECT_EQ(30, view.getMeasuredWidth());
    EXPECT_EQ(9, view.getMeasuredHeight());
    view.layout(); // clears the layout-needed flag that setMinimumSize left
    // Same specs and no layout request pending, so the earlier result is reused and the counter
    // stays at 1.
    view.measure(EX | 30, UN);
    EXPECT_EQ(1, view.measures);
    // The size is still 30; a change of mode alone is enough to measure again.
    view.measure(AM | 30, UN);
    EXPECT_EQ(2, view.measures);
    // A pending layout request defeats the reuse even though the next specs equal the last ones.
    view.needLayout("test");
    view.measure(AM | 30, UN);
    EXPECT_EQ(3, view.measures);
}

// Its empty onMeasure() leaves the measured size unset, which measure() has to notice after the
// call returns.
struct LazyView : RecordingView {
    using RecordingView::RecordingView;
    void onMeasure(afViewMeasureSpec, afViewMeasureSpec) override {}
};

TEST(Measure, OnMeasureMustSetTheDimensions) {
    LazyView view(nullptr, nullptr, "v");
    try {
        view.measure(EX | 1, EX | 1);
        FAIL();
    } catch (const zem::IllegalStateException& e) {
        EXPECT_EQ(L"Measured dimensions not set properly in onMeasure().", e.message());
    }
}

TEST(Layout, ForcedByANewMeasurementOnly) {
    RecordingView view(nullptr, nullptr, "v");
    // Setting a frame of a different size lays the view out by itself, without a call to layout().
    view.setFrame(afRect(0, 0, 10, 10));
    EXPECT_EQ(1, view.layouts); // the size changed
    view.layout();
    EXPECT_EQ(1, view.layouts);
    // Measuring makes the next layout() run although the frame has not changed; that run uses the
    // request up, so the one after it does nothing.
    view.measure(EX | 10, EX | 10);
    view.layout();
    EXPECT_EQ(2, view.layouts);
    view.layout();
    EXPECT_EQ(2, view.layouts);
}

TEST(Layout, RequestsStopAtAMarkedAncestor) {
    RecordingView top(nullptr, nullptr, "top");
    RecordingView* mid = new RecordingView(&top, nullptr, "mid");
    RecordingView* leaf = new RecordingView(&top, nullptr, "leaf");
    top.addChild(mid, -1);
    mid->addChild(leaf, -1);
    // Laying out both ancestors clears their marks. A mark left from building the tree would stop
    // the first request before it reached top, and the counts below would be wrong.
    top.layout();
    mid->layout();
    top.requests = mid->requests = 0;
    leaf->needLayout("first");
    EXPECT_EQ(1, mid->requests);
    EXPECT_EQ(1, top.requests);
    EXPECT_TRUE(top.testFlag(afView::FLAG_LAYOUT_NEEDED));
    // No layout ran since the first request, so mid still carries its mark and is not asked again.
    leaf->needLayout("second");
    EXPECT_EQ(1, mid->requests); // already marked: the walk stops
    mid->removeChild(leaf);
    top.removeChild(mid);
}

TEST(Layout, DefaultParamsReplaceRejectedOnes) {
    // Accepts nothing but a width of 77 and also rejects null, so a child ends up with the default
    // parameters, which do pass the check.
    struct Picky : RecordingView {
        using RecordingView::RecordingView;
        bool checkLayoutParams(const afLayoutParams* p) const override { return p && p->width == 77; }
        std::unique_ptr<afLayoutParams> generateDefaultLayoutParams() const override {
            return std::make_unique<afLayoutParams>(77, 1);
        }
    };
    // Rejects every set of parameters and offers no default, which leaves addChild() nothing to
    // use.
    struct Broken : RecordingView {
        using RecordingView::RecordingView;
        bool checkLayoutParams(const afLayoutParams*) const override { return false; }
        std::unique_ptr<afLayoutParams> generateDefaultLayoutParams() const override { return nullptr; }
    };
    Picky picky(nullptr, nullptr, "p");
    RecordingView* child = new RecordingView(&picky, nullptr, "c");
    picky.addChild(child);
    EXPECT_EQ(77, child->getLayoutParams()->width);
    picky.removeChild(child);
    Broken broken(nullptr, nullptr, "b");
    RecordingView* other = new RecordingView(&broken, nullptr, "o");
    try {
        broken.addChild(other);
        FAIL();
    } catch (const zem::InvalidArgumentException& e) {
        EXPECT_EQ(L"generateDefaultLayoutParams() cannot return NULL.", e.message());
    }
    // The failed addChild() must leave the parent unchanged, without a half-added child.
    EXPECT_EQ(0, broken.getChildCount());
}

TEST(Layout, MoveChild) {
    RecordingView top(nullptr, nullptr, "top");
    RecordingView* a = new RecordingView(&top, nullptr, "a");
    RecordingView* b = new RecordingView(&top, nullptr, "b");
    RecordingView stranger(nullptr, nullptr, "s");
    top.addChild(a);
    top.addChild(b);
    // Index 9 is past the end of two children, so the child lands in the last place, index 1.
    EXPECT_TRUE(top.moveChild(a, 9));
    EXPECT_EQ(a, top.getChildAt(1));
    // A view that is not a child of top is refused by the return value, not by an exception.
    EXPECT_FALSE(top.moveChild(&stranger, 0));
    top.removeChild(a);
    top.removeChild(b);
}

} // namespace

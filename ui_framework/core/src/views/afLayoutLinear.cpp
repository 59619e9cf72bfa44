/*
 * Places visible children one after another in a row or a column. Measuring first takes the
 * children at their own size, then spreads the space left over or missing among those with a
 * weight, and last refits those that fill a cross size that was not fixed. It leaves the summed
 * length in m_totalLength, from which placing centres the children or moves them to the far end,
 * so a measure must come before each layout. Hidden children take no space.
 */
#include "corvel/ui/afLayoutLinear.h"

#include "corvel/ui/afTypeNames.h"

#include <algorithm>

namespace corvel {

// One description of each orientation, so that measuring and placing are written once.
struct afLayoutLinear::Axis {
    // True makes width the main size and height the cross size; false swaps them.
    bool horizontal;

    // Returned by reference, so that measuring can put another value into the params for one call
    // and then restore it.
    int& mainSize(afLayoutParams* p) const { return horizontal ? p->width : p->height; }
    int crossSize(const afLayoutParams* p) const { return horizontal ? p->height : p->width; }
    int mainMarginBefore(const afLayoutParams* p) const { return horizontal ? p->marginLeft : p->marginTop; }
    int mainMarginAfter(const afLayoutParams* p) const { return horizontal ? p->marginRight : p->marginBottom; }
    int crossMarginBefore(const afLayoutParams* p) const { return horizontal ? p->marginTop : p->marginLeft; }
    int crossMarginAfter(const afLayoutParams* p) const { return horizontal ? p->marginBottom : p->marginRight; }
    int measuredMain(const afView* v) const { return horizontal ? v->getMeasuredWidth() : v->getMeasuredHeight(); }
    int measuredCross(const afView* v) const { return horizontal ? v->getMeasuredHeight() : v->getMeasuredWidth(); }
    int paddingBefore(const afRect& p) const { return horizontal ? p.left : p.top; }
    int paddingAfter(const afRect& p) const { return horizontal ? p.right : p.bottom; }
    int crossPaddingBefore(const afRect& p) const { return horizontal ? p.top : p.left; }
    int crossPaddingAfter(const afRect& p) const { return horizontal ? p.bottom : p.right; }
    int mainMinimum(const afView* v) const { return horizontal ? v->getMinimumWidth() : v->getMinimumHeight(); }
    int crossMinimum(const afView* v) const { return horizontal ? v->getMinimumHeight() : v->getMinimumWidth(); }
    // Horizontal bits are the low three and vertical bits sit four higher, so after the shift both
    // axes share the same codes: 1 for centre, 5 for the far end. In a row, gravity 0x15 gives
    // main 5 and cross 1, which is right-aligned and centred in height.
    int mainGravity(int g) const { return horizontal ? (g & 7) : (g & 0x70) >> 4; }
    int crossGravity(int g) const { return horizontal ? (g & 0x70) >> 4 : (g & 7); }
};

const wchar_t* afLayoutLinear::getTypeName() const {
    return afTypeName::LAYOUT_LINEAR;
}

// Measuring and placing cast the children's params to afLayoutParamsLinear without a test and rely
// on this check at adding time. afView::setLayoutParams does not run it, so params put on a child
// later must be of this type too. Null fails the check as well.
bool afLayoutLinear::checkLayoutParams(const afLayoutParams* params) const {
    return dynamic_cast<const afLayoutParamsLinear*>(params) != nullptr;
}

std::unique_ptr<afLayoutParams> afLayoutLinear::generateDefaultLayoutParams() const {
    return std::make_unique<afLayoutParamsLinear>(afLayoutParams::WRAP_CONTENT, afLayoutParams::WRAP_CONTENT);
}

void afLayoutLinear::setGravity(int gravity) {
    // An axis the caller left out gets its default: a gravity with vertical bits only becomes left
    // as well. This happens before the comparison, so that repeating such a call asks for no new
    // layout.
    if (!(gravity & GRAVITY_HORIZONTAL_MASK))
        gravity |= GRAVITY_LEFT;
    if (!(gravity & GRAVITY_VERTICAL_MASK))
        gravity |= GRAVITY_TOP;
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    needLayout("afLayoutLinear::setGravity");
}

void afLayoutLinear::measureChildBeforeLayout(afView* child, int, afViewMeasureSpec widthSpec, int widthUsed,
                                              afViewMeasureSpec heightSpec, int heightUsed) {
    measureChildWithMargins(child, widthSpec, widthUsed, heightSpec, heightUsed);
}

void afLayoutLinear::onMeasure(afViewMeasureSpec widthSpec, afViewMeasureSpec heightSpec) {
    Axis axis{m_orientation == HORIZONTAL};
    if (axis.horizontal)
        measureAlong(axis, widthSpec, heightSpec);
    else
        measureAlong(axis, heightSpec, widthSpec);
}

void afLayoutLinear::measureAlong(const Axis& axis, afViewMeasureSpec mainSpec, afViewMeasureSpec crossSpec) {
    using namespace afMeasureSpec;
    const afRect& padding = getPadding();
    bool mainExactly = getMode(mainSpec) == EXACTLY;
    bool crossExactly = getMode(crossSpec) == EXACTLY;
    int total = 0;
    // maxCross counts each child at its full cross size. alternativeMax and weightedMax count a
    // child that fills an unfixed cross size by its margins alone, so that it cannot set the size
    // for the others.
    int maxCross = 0;
    int alternativeMax = 0;
    int weightedMax = 0;
    double totalWeight = 0.0;
    bool allFill = true;
    bool matchCross = false;
    auto measureChildOnAxes = [&](afView* child, int index, int used) {
        if (axis.horizontal)
            measureChildBeforeLayout(child, index, mainSpec, used, crossSpec, 0);
        else
            measureChildBeforeLayout(child, index, crossSpec, 0, mainSpec, used);
    };
    auto noteCross = [&](afView* child, afLayoutParamsLinear* params, bool weighted) {
        bool matchLocally = !crossExactly && axis.crossSize(params) == afLayoutParams::FILL_PARENT;
        if (matchLocally)
            matchCross = true;
        int margin = axis.crossMarginBefore(params) + axis.crossMarginAfter(params);
        int childCross = margin + axis.measuredCross(child);
        maxCross = std::max(maxCross, childCross);
        allFill = allFill && axis.crossSize(params) == afLayoutParams::FILL_PARENT;
        int value = matchLocally ? margin : childCross;
        if (weighted)
            weightedMax = std::max(weightedMax, value);
        else
            alternativeMax = std::max(alternativeMax, value);
    };

    for (size_t i = 0; i < m_children.size(); ++i) {
        afView* child = m_children[i];
        if (!child->isVisible())
            continue;
        auto* params = static_cast<afLayoutParamsLinear*>(child->getLayoutParams());
        totalWeight += params->weight;
        int& mainSize = axis.mainSize(params);
        // With a fixed main size, a weighted child of size 0 is not measured yet: its share in the
        // second pass becomes its whole size, so only its margins count here.
        if (mainExactly && mainSize == 0 && params->weight > 0) {
            total += axis.mainMarginBefore(params) + axis.mainMarginAfter(params);
        } else {
            bool zeroWeighted = mainSize == 0 && params->weight > 0;
            // Without a fixed main size the content of this child has to count, so it is measured
            // as WRAP_CONTENT for this one call. The 0 is put back because the params belong to
            // the child and later measures test for it.
            if (zeroWeighted)
                mainSize = afLayoutParams::WRAP_CONTENT;
            // Until a weight has been seen, each child is offered what the earlier ones left. From
            // the first weighted child on, the full size is offered, as the second pass settles
            // the difference.
            measureChildOnAxes(child, static_cast<int>(i), totalWeight == 0 ? total : 0);
            if (zeroWeighted)
                mainSize = 0;
            total += axis.mainMarginBefore(params) + axis.measuredMain(child) + axis.mainMarginAfter(params);
        }
        noteCross(child, params, params->weight > 0);
    }

    total += axis.paddingBefore(padding) + axis.paddingAfter(padding);
    int size = resolveSize(std::max(total, axis.mainMinimum(this)), mainSpec);
    // Positive when space is left over, negative when the children need more than there is;
    // weighted children take up either.
    int delta = size - total;

    if (delta != 0 && totalWeight > 0) {
        // An explicit sum above the real one leaves space free: with m_weightSum 4, two children
        // of weight 1 and 200 to spare, each child gets 50.
        double weightSum = m_weightSum > 0 ? m_weightSum : totalWeight;
        total = 0;
        // Cross sizes are collected afresh, since a child can need another one at its new main
        // size.
        maxCross = -1;
        int crossPadding = axis.crossPaddingBefore(padding) + axis.crossPaddingAfter(padding);
        for (afView* child : m_children) {
            if (!child->isVisible())
                continue;
            auto* params = static_cast<afLayoutParamsLinear*>(child->getLayoutParams());
            if (params->weight > 0) {
                // Each share is taken from what remains, so that rounding loses nothing: 100 over
                // three weights of 1 gives 33, then 67 / 2 = 33, then 34.
                int share = static_cast<int>(params->weight * delta / weightSum);
                delta -= share;
                weightSum -= params->weight;
                int crossMargins = axis.crossMarginBefore(params) + axis.crossMarginAfter(params);
                afViewMeasureSpec childCross =
                    getChildMeasureSpec(axis.crossSize(params), crossSpec, crossMargins + crossPadding);
                // A child measured in the first pass changes by its share, so 80 with a share of
                // -30 becomes 50. One that was skipped there gets the share alone, since its
                // measured size does not belong to this pass.
                int mainSize = (axis.mainSize(params) != 0 || !mainExactly) ? axis.measuredMain(child) + share : share;
                afViewMeasureSpec childMain = make(EXACTLY, std::max(0, mainSize));
                if (axis.horizontal)
                    child->measure(childMain, childCross);
                else
                    child->measure(childCross, childMain);
            }
            total += axis.mainMarginBefore(params) + axis.measuredMain(child) + axis.mainMarginAfter(params);
            bool weightedBefore = false; // the second pass updates alternativeMax only
            noteCross(child, params, weightedBefore);
        }
        total += axis.paddingBefore(padding) + axis.paddingAfter(padding);
    } else {
        // The second pass did not run, so the weighted children, kept apart until now, still have
        // to be counted.
        alternativeMax = std::max(alternativeMax, weightedMax);
    }

    // In a column of unfixed width, a label 80 wide and a FILL_PARENT child that measured 300 give
    // maxCross 300 but alternativeMax 80: the column becomes 80 wide and the child is fitted to it
    // below. When every child fills, the widest one counts in full.
    if (!allFill && !crossExactly)
        maxCross = alternativeMax;
    maxCross += axis.crossPaddingBefore(padding) + axis.crossPaddingAfter(padding);
    maxCross = std::max(maxCross, axis.crossMinimum(this));
    int cross = resolveSize(maxCross, crossSpec);
    // Includes both paddings and the margins; layoutAlong relies on that.
    m_totalLength = total;
    if (axis.horizontal)
        setMeasuredDimension(size, cross);
    else
        setMeasuredDimension(cross, size);
    // Must follow setMeasuredDimension, whose result it reads back as the size to fill.
    if (matchCross)
        forceUniformCross(axis, mainSpec);
}

void afLayoutLinear::forceUniformCross(const Axis& axis, afViewMeasureSpec mainSpec) {
    int cross = axis.horizontal ? getMeasuredHeight() : getMeasuredWidth();
    afViewMeasureSpec uniform = afMeasureSpec::make(afMeasureSpec::EXACTLY, cross);
    for (afView* child : m_children) {
        if (!child->isVisible())
            continue;
        afLayoutParams* params = child->getLayoutParams();
        if (axis.crossSize(params) != afLayoutParams::FILL_PARENT)
            continue;
        int& mainSize = axis.mainSize(params);
        int kept = mainSize;
        // The length the child already has is written into its params for one call, so that
        // getChildMeasureSpec returns EXACTLY that. Without it a weighted child would be measured
        // by its original size and lose its share.
        mainSize = axis.measuredMain(child);
        if (axis.horizontal)
            measureChildWithMargins(child, mainSpec, 0, uniform, 0);
        else
            measureChildWithMargins(child, uniform, 0, mainSpec, 0);
        mainSize = kept;
    }
}

void afLayoutLinear::onLayout(bool, const afRect& rect) {
    layoutAlong(Axis{m_orientation == HORIZONTAL}, rect);
}

void afLayoutLinear::layoutAlong(const Axis& axis, const afRect& rect) {
    const afRect& padding = getPadding();
    // Only the size of rect matters, not its position: child frames are relative to this layout.
    int mainExtent = axis.horizontal ? rect.width() : rect.height();
    int crossExtent = axis.horizontal ? rect.height() : rect.width();
    int position = axis.paddingBefore(padding);
    // With an extent of 400, padding 10 + 10 and children of 80, m_totalLength is 100. Centre
    // starts at 10 + 150 = 160, and the far end at 400 + 10 - 100 = 310, so that the children stop
    // at 390, just before the padding.
    switch (axis.mainGravity(m_gravity)) {
    case 1: // centre
        position = axis.paddingBefore(padding) + (mainExtent - m_totalLength) / 2;
        break;
    case 5: // right or bottom
        position = mainExtent + axis.paddingBefore(padding) - m_totalLength;
        break;
    default:
        break;
    }
    for (afView* child : m_children) {
        if (!child->isVisible())
            continue;
        auto* params = static_cast<afLayoutParamsLinear*>(child->getLayoutParams());
        // A negative gravity in the params means that the child sets none of its own.
        int gravity = params->gravity >= 0 ? params->gravity : m_gravity;
        // A child gravity without bits for the cross axis takes the layout's.
        if (axis.crossGravity(gravity) == 0)
            gravity = m_gravity;
        int measuredCross = axis.measuredCross(child);
        int crossStart;
        switch (axis.crossGravity(gravity)) {
        case 1: // centre
            // With an extent of 100, padding 10 + 10 and a child of 40 this gives 20 + 10 = 30.
            // Unequal margins shift the child by their difference: 6 before and 2 after give 34.
            crossStart =
                (crossExtent - axis.crossPaddingBefore(padding) - axis.crossPaddingAfter(padding) - measuredCross) / 2 +
                axis.crossMarginBefore(params) + axis.crossPaddingBefore(padding) - axis.crossMarginAfter(params);
            break;
        case 5: // bottom or right
            crossStart = crossExtent - axis.crossPaddingAfter(padding) - axis.crossMarginAfter(params) - measuredCross;
            break;
        default: // top or left
            crossStart = axis.crossPaddingBefore(padding) + axis.crossMarginBefore(params);
            break;
        }
        // Margins of neighbours add up: 5 after one child and 5 before the next leave a gap of 10.
        position += axis.mainMarginBefore(params);
        int measuredMain = axis.measuredMain(child);
        if (axis.horizontal)
            child->setFrame(afRect(position, crossStart, position + measuredMain, crossStart + measuredCross));
        else
            child->setFrame(afRect(crossStart, position, crossStart + measuredCross, position + measuredMain));
        position += measuredMain + axis.mainMarginAfter(params);
    }
}

} // namespace corvel

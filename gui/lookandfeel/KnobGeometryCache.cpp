/*
 * Caches a knob's geometry for one draw width. update compares the width with the cached one and,
 * when it differs, rebuild recomputes the centre, radius, title area and paths. A new height,
 * position or slider size at an unchanged width keeps the old geometry. buildDisc sizes the disc
 * from arcPath's bounds, so buildBackground must run before it.
 */
#include "gui/lookandfeel/KnobGeometryCache.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::truncated;
    using ClafDrawing::pi;
}

bool KnobGeometryCache::update (const KnobShape& shape, int x, int y, int width, int height, const juce::Slider& slider)
{
    // cachedWidth starts at 0, so the first draw with a positive width always builds, while a zero
    // width never does.
    if (width == cachedWidth)
        return false;

    rebuild (shape, x, y, width, height, slider.getWidth(), slider.getHeight());
    return true;
}

void KnobGeometryCache::rebuild (const KnobShape& shape, int x, int y, int width, int height,
                                 int sliderWidth, int sliderHeight)
{
    cachedWidth = width;
    // For a width of 100 and a height of 120 at (0, 0): the radius is 46, the centre is (50, 74.4)
    // and ringBox is (4, 28.4, 92, 92).
    radius = 0.46f * (float) width;
    centreX = (float) x + 0.5f * (float) width;
    centreY = (float) y + 0.62f * (float) height;
    ringBox = { centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius };

    sliderBounds = { 0, 0, sliderWidth, sliderHeight };
    // For a slider height of 120, truncated(98.4) is 98, so the name strip is 22 high. Its first
    // pixel is skipped, giving (0, 1, w, 21).
    const auto nameHeight = sliderHeight - juce::jmin (sliderHeight, truncated (0.82f * (float) sliderHeight));
    const auto skipped = juce::jmin (1, nameHeight);
    nameArea = { 0, skipped, sliderWidth, nameHeight - skipped };

    footPath.clear();
    footPath.addPieSegment (ringBox, shape.footStartAngle, shape.footEndAngle, shape.footInnerProportion);
    footPath.closeSubPath();

    buildBackground (shape, width);
    buildDisc (shape);

    // Paths for features the shape turns off are never built and keep their previous or empty
    // contents.
    if (shape.bipolar)
        buildBipolarMarks (sliderWidth, sliderHeight);

    if (shape.cornerMarks)
    {
        bracketPath = ClafDrawing::cornerMarks (sliderWidth, sliderHeight, truncated (0.13f * (float) sliderWidth));
        bracketThickness = juce::jmax (1.0f, 0.05f * (float) width);
    }
}

void KnobGeometryCache::buildBackground (const KnobShape& shape, int width)
{
    arcPath.clear();

    if (shape.backgroundArcThickness <= 0.0f)
    {
        // A filled ring from 1.3 pi to 2.7 pi sweeps 1.4 pi through 12 o'clock and leaves the
        // bottom 0.6 pi open.
        arcPath.addPieSegment (ringBox, 1.3f * pi, 2.7f * pi, shape.backgroundRingInner);
        arcPath.closeSubPath();
        return;
    }

    auto addArc = [this] (float from, float to)
    {
        arcPath.addCentredArc (centreX, centreY, 0.9f * radius, 0.9f * radius, 0.0f, from, to, true);
    };

    if (shape.bipolar)
    {
        // A gap at 12 o'clock, where the bipolar value arc starts.
        addArc (1.3f * pi, 1.92f * pi);
        addArc (2.08f * pi, 2.7f * pi);
    }
    else
    {
        addArc (1.3f * pi, 2.7f * pi);
    }

    // Stroking into arcPath itself replaces the centre line with its filled outline. For example,
    // a share of 0.05 at width 100 gives 5 pixels with rounded ends.
    juce::PathStrokeType (shape.backgroundArcThickness * (float) width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (arcPath, arcPath);
}

void KnobGeometryCache::buildDisc (const KnobShape& shape)
{
    // With radius 46, 92 times 0.008 is 0.736, which rounds to 1, so the disc is 2 pixels smaller
    // than the arc's bounds.
    const auto inset = juce::roundToInt (2.0f * radius * KnobShape::discInsetRatio);
    const auto d = juce::jmax (0.0f, arcPath.getBounds().getHeight() - (float) (2 * inset));
    discArea = { centreX - d / 2.0f, centreY - d / 2.0f, d, d };

    const auto side1 = juce::jmax (0.0f, d - 1.96f);
    discInner1 = { discArea.getX() + 0.98f, discArea.getY() + 0.98f, side1, side1 };
    const auto side2 = juce::jmax (0.0f, side1 - 1.82f);
    discInner2 = { discInner1.getX() + 0.91f, discInner1.getY() + 0.91f, side2, side2 };

    // The inner rectangles are set even when the shape has no disc.
    if (! shape.disc)
        return;

    shadowOffset = { truncated (0.08f * d), truncated (0.17f * d) };
    discPath.clear();
    discPath.addEllipse (discArea);
    pointerLength = 0.65f * radius;
    pointerWidth = 0.105f * 2.0f * radius;
}

void KnobGeometryCache::buildBipolarMarks (int sliderWidth, int sliderHeight)
{
    const auto w = (float) sliderWidth, h = (float) sliderHeight;

    markerPath.clear();
    // The marker points down: its base is at 0.23 of the height, from 0.43 to 0.57 of the width,
    // and its tip is at the knob's centre x, 0.29 down.
    markerPath.addTriangle ((float) truncated (0.43f * w), (float) truncated (0.23f * h),
                            (float) truncated (0.57f * w), (float) truncated (0.23f * h),
                            centreX, (float) truncated (0.29f * h));

    const auto inset = truncated (0.05f * w);
    const auto top = juce::jmin (sliderHeight, truncated (0.85f * h));
    const auto stripHeight = sliderHeight - top;
    // The legend is the bottom 15% of the slider, inset 5% on each side, with its last pixel row
    // dropped.
    legendArea = { inset, top, juce::jmax (0, sliderWidth - 2 * inset), stripHeight - juce::jmin (1, stripHeight) };
}

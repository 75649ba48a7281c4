/*
 * Draws the linear sliders: a flat level bar, and three thin-track looks that share one routine
 * and differ only in a style record. Each track look keeps its own TrackSliderGeometry.
 * drawTrackSlider refreshes it through computeGeometry only when the track width changes. It then
 * draws the texts, the full track, the value line and the thumb, in that order, so the thumb lands
 * on top of both lines. The text layout follows the style's TextPlacement, and the legend string
 * comes from the owning look.
 */
#include "gui/lookandfeel/LinearSliderLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::truncated;

    enum class TextPlacement
    {
        nameBelow,         // the name at the top of the lower strip
        nameBelowLegend,   // the name and the legend sharing the lower strip
        nameAboveLegend    // the name in the upper strip, the legend in the lower one
    };

    // Per-look constants for drawTrackSlider; maxThickness is in pixels, and lowerStripStart is
    // read only by the two layouts that keep the name below.
    struct TrackSliderStyle
    {
        float lowerStripStart;   // share of the component height
        float thickness;         // share of the track area height
        float maxThickness;
        float trackHeight;       // share of the track area height
        TextPlacement layout;
    };

    const TrackSliderStyle panStyle { 0.65f, 0.25f, 6.0f, 0.3f, TextPlacement::nameBelowLegend };
    const TrackSliderStyle morphStyle { 0.0f, 0.25f, 6.0f, 0.5f, TextPlacement::nameAboveLegend };
    const TrackSliderStyle smoothStyle { 0.5f, 0.23f, 5.0f, 0.25f, TextPlacement::nameBelow };

    void computeGeometry (TrackSliderGeometry& geo, const TrackSliderStyle& style, int x, int width, int height,
                          const juce::Slider& slider)
    {
        // The text strips are laid out over the whole component (w, h), while the track uses the
        // area passed in (x, width, height).
        const auto w = slider.getWidth(), h = slider.getHeight();
        geo.cachedWidth = width;

        if (style.layout == TextPlacement::nameAboveLegend)
        {
            // A quarter strip on top for the name and one of the same height from 0.74 down.
            const auto cut = juce::jmin (truncated (0.75f * (float) h), h);
            // With h = 40, cut is 30, so the upper strip covers rows 0 to 9 and the lower one
            // starts at 29 (0.74 × 40 = 29.6) with the same height of 10.
            geo.upperArea = { 0, 0, w, h - cut };
            geo.lowerArea = { 0, truncated (0.74f * (float) h), w, h - cut };
        }
        else
        {
            // The pan look with h = 40 gives cut 26 and a lower strip 14 high; upperArea is left
            // untouched because only the nameAboveLegend layout reads it.
            const auto cut = juce::jmin (truncated (style.lowerStripStart * (float) h), h);
            geo.lowerArea = { 0, cut, w, h - cut };
        }

        // For the pan style and a track height of 20 this is min(5, 6) = 5; from a height of 24
        // up, the cap of 6 applies.
        geo.lineThickness = juce::jmin (style.thickness * (float) height, style.maxThickness);
        const auto trackY = style.trackHeight * (float) height;
        geo.trackStart = { (float) x, trackY };
        geo.trackEnd = { (float) (x + width), trackY };
    }

    void drawTexts (juce::Graphics& g, const TrackSliderGeometry& geo, const TrackSliderStyle& style,
                    const juce::String& legend, juce::Slider& slider)
    {
        const auto name = slider.getName();

        if (style.layout == TextPlacement::nameAboveLegend)
        {
            g.setFont (ClafDrawing::font ("Robot Bold", (float) geo.upperArea.getHeight()));
            g.setColour (juce::Colour (0xFFA5A5A5));
            ClafDrawing::drawLine (g, name, geo.upperArea);
            ClafDrawing::drawLine (g, legend, geo.lowerArea);
            return;
        }

        // Here the font follows the lower strip, e.g. 0.93 × 14 = 13.02 before truncated, and the
        // colour follows the slider's text-box colour rather than the fixed grey.
        g.setFont (ClafDrawing::font ("Robot Bold", (float) truncated (0.93f * (float) geo.lowerArea.getHeight())));
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        ClafDrawing::drawLine (g, name, geo.lowerArea, juce::Justification::centredTop);

        if (style.layout == TextPlacement::nameBelowLegend)
            ClafDrawing::drawLine (g, legend, geo.lowerArea);
    }

    void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, juce::Colour colour)
    {
        juce::Path line;
        line.startNewSubPath (from);
        line.lineTo (to);
        g.setColour (colour);
        g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawTrackSlider (juce::Graphics& g, TrackSliderGeometry& geo, const TrackSliderStyle& style, const juce::String& legend,
                          int x, int y, int width, int height, float sliderPos, juce::Slider& slider)
    {
        // Only a width change rebuilds the geometry; a height change alone keeps the old strips
        // and track height. The first draw rebuilds because cachedWidth starts at 0, unless the
        // width is itself 0.
        if (width != geo.cachedWidth)
            computeGeometry (geo, style, x, width, height, slider);

        drawTexts (g, geo, style, legend, slider);

        const auto t = geo.lineThickness;
        const juce::Point<float> thumb (sliderPos, (float) y + style.trackHeight * (float) height);
        strokeLine (g, geo.trackStart, geo.trackEnd, t, slider.findColour (juce::Slider::backgroundColourId));
        strokeLine (g, geo.trackStart, thumb, t, slider.findColour (juce::Slider::trackColourId));

        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        // The thumb's diameter is twice the line thickness, so a 5-pixel line gets a 10-pixel
        // disc.
        g.fillEllipse (thumb.x - t, thumb.y - t, 2.0f * t, 2.0f * t);
    }
}

//==============================================================================
void VekCLAF_FlatSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto colour = slider.findColour (juce::Slider::trackColourId);
    const auto fullWidth = (float) width - 1.0f;
    // The bar is inset by a tenth of (width − 1) on each side and hangs from sliderPos to the
    // bottom of the track. Width 21 gives an inset of 2 and a bar 16 wide starting at x + 2.5;
    // jmax keeps both sizes at 0 when sliderPos lies below the track.
    const auto inset = 0.1f * fullWidth;
    const juce::Rectangle<float> bar ((float) x + 0.5f + inset, sliderPos,
                                      juce::jmax (0.0f, fullWidth - 2.0f * inset),
                                      juce::jmax (0.0f, (float) (y + height) - sliderPos));

    g.setColour (colour.withAlpha ((juce::uint8) 12));
    g.fillRect (bar);
    g.setColour (colour);
    g.drawRect (bar, 1.0f);

    if (slider.getValue() == 0.0)
        g.drawLine (bar.getX(), sliderPos, bar.getRight(), sliderPos);
}

VekCLAF_PanSlider::VekCLAF_PanSlider()
    : legendText ("L" + juce::String::repeatedString (" ", 23) + "R")
{
}

void VekCLAF_PanSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    drawTrackSlider (g, geometry, panStyle, legendText, x, y, width, height, sliderPos, slider);
}

VekCLAF_SvfMorphSlider::VekCLAF_SvfMorphSlider()
    : legendText ("LP" + juce::String::repeatedString (" ", 16) + "BP" + juce::String::repeatedString (" ", 16) + "HP")
{
}

void VekCLAF_SvfMorphSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    drawTrackSlider (g, geometry, morphStyle, legendText, x, y, width, height, sliderPos, slider);
}

void Tavrel_CLAF_SmoothSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // An empty legend is enough here, because the nameBelow layout never draws one.
    drawTrackSlider (g, geometry, smoothStyle, {}, x, y, width, height, sliderPos, slider);
}

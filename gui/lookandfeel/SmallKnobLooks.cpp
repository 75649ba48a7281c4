/*
 * Draws the small rotary controls: a flat ring knob, a bipolar modulation knob, and a number box
 * that fills a bar. The flat knob computes its geometry on every draw. The mod knob keeps its ring
 * box, paths, text area and brackets in members, and rebuild recomputes them when the width
 * changes.
 */
#include "gui/lookandfeel/SmallKnobLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::truncated;
    using ClafDrawing::pi;
    using ClafDrawing::drawTitle;

    void fillRingSegment (juce::Graphics& g, juce::Rectangle<float> box, float from, float to, float inner, juce::Colour colour)
    {
        juce::Path segment;
        segment.addPieSegment (box, from, to, inner);
        segment.closeSubPath();
        g.setColour (colour);
        g.fillPath (segment);
    }

}

//==============================================================================
void Tavrel_CLAF_FlatKnob_Uni::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float position, float start, float end, juce::Slider& slider)
{
    // The radius is 0.37 of the height and the centre sits at 0.62 of it, below the title strip;
    // height 50 gives a radius of 18.5 and a centre 31 below y.
    const auto rr = 0.37f * (float) height;
    const auto centreX = (float) x + 0.5f * (float) width, centreY = (float) y + 0.62f * (float) height;
    const juce::Rectangle<float> box (centreX - rr, centreY - rr, 2.0f * rr, 2.0f * rr);

    // The background runs from 1.3π to 2.7π, centred on 12 o'clock with a gap at the bottom; the
    // value segment starts at the slider's own start angle and is not tied to these limits.
    fillRingSegment (g, box, 1.3f * pi, 2.7f * pi, 0.76f, slider.findColour (juce::Slider::textBoxOutlineColourId));
    fillRingSegment (g, box, start, start + position * (end - start), 0.76f, slider.findColour (juce::Slider::trackColourId));

    const auto h = slider.getHeight();
    // The title takes the top of the component left after 0.8 of the height; with h = 50 it is 10
    // high.
    const juce::Rectangle<int> strip (0, 0, slider.getWidth(), h - juce::jmin (h, truncated (0.8f * (float) h)));
    drawTitle (g, slider.getName(), strip, 0.92f, slider.findColour (juce::Slider::textBoxTextColourId));
}

//==============================================================================
void Tavrel_CLAF_ModKnob_Bi::rebuild (int x, int y, int width, int height, const juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();

    cachedWidth = width;
    sliderBounds = { 0, 0, w, h };
    // Never below 0: a negative radius would draw the ring mirrored around a tiny knob.
    radius = (float) juce::jmax (0, juce::jmin (width / 2, height / 2) - 2);
    centreX = (float) x + 0.5f * (float) width;
    centreY = (float) y + 0.5f * (float) height;
    ringBox = { centreX - radius, centreY - radius, 2.0f * radius, 2.0f * radius };

    backgroundPath.clear();
    backgroundPath.addPieSegment (ringBox, backgroundSegments[0], backgroundSegments[1], ringInnerProportion);
    backgroundPath.closeSubPath();
    backgroundPath.addPieSegment (ringBox, backgroundSegments[2], backgroundSegments[3], ringInnerProportion);
    backgroundPath.closeSubPath();

    // The inset is 0.3 of the track width on every side of the component; width 40 gives 12, so a
    // 40 × 50 component gets a 16 × 26 text area.
    const auto inset = truncated (0.3f * (float) width);
    textArea = { inset, inset, juce::jmax (0, w - 2 * inset), juce::jmax (0, h - 2 * inset) };
    bracketPath = ClafDrawing::cornerMarks (w, h, truncated (0.18f * (float) w));
    bracketThickness = juce::jmax (1.0f, 0.07f * (float) width);
}

void Tavrel_CLAF_ModKnob_Bi::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                               float position, float start, float end, juce::Slider& slider)
{
    if (width != cachedWidth)
        rebuild (x, y, width, height, slider);

    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);
    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto hovered = slider.isMouseOverOrDragging() && slider.isEnabled();

    if (hovered)
    {
        g.setColour (slider.findColour (juce::Slider::textBoxHighlightColourId).brighter (0.3f));
        ClafDrawing::strokeOutline (g, bracketPath, bracketThickness);
    }

    g.setColour (outline);
    g.fillPath (backgroundPath);

    // The segment starts 0.1 rad from 12 o'clock, inside the ring's gap, on the side of the value.
    auto from = 0.0f, to = 0.0f;

    // At exactly 0.5 both ends stay 0 and the segment is empty. With a ±2.4 rad range, position
    // 0.25 gives from −0.1 and to −1.2.
    if (position != 0.5f)
    {
        from = position < 0.5f ? -0.1f : 0.1f;
        to = (position - 0.5f) * (end - start);
    }

    fillRingSegment (g, ringBox, from, to, ringInnerProportion, track.withAlpha ((juce::uint8) 0xC5));

    drawTitle (g, slider.getName(), textArea, 0.95f,
               hovered ? track : slider.findColour (juce::Slider::textBoxTextColourId).darker (0.6f));
}

//==============================================================================
void VekCLAF_NumbBoxSlider::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    const auto w = slider.getWidth(), h = slider.getHeight();
    const auto value = slider.getValue();
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // value × width is truncated toward zero, so 0.5 on an 80-pixel box fills 40, and values at or
    // below 0 fill nothing.
    const auto barRight = (int) (value * w);

    if (barRight > 0)
    {
        g.setColour (outline.brighter (0.3f).withAlpha ((juce::uint8) 0x3F));
        g.fillRect (0, 0, barRight, h);
    }

    const auto name = slider.getName();
    // Only the exact name "Smth " scales by 99 and adds "%": 0.4 gives "Smth 40%" (39.6 rounded),
    // while other names get 40 appended.
    const auto text = name == "Smth " ? name + juce::String (juce::roundToInt (value * 99.0)) + "%"
                                      : name + juce::String (juce::roundToInt (value * 100.0));
    g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
    g.setFont (ClafDrawing::font ("Robot Medium", (float) truncated (0.75f * (float) h)));
    ClafDrawing::drawLine (g, text, { 0, 0, w, h });

    // The frame shows while hovered or dragged even when the slider is disabled.
    if (slider.isMouseOverOrDragging())
    {
        g.setColour (outline);
        ClafDrawing::drawFrame (g, slider.getLocalBounds().toFloat());
    }
}

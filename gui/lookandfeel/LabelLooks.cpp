/*
 * Paints labels in fonts sized from the label's height. Each one goes through one helper, which
 * centres the text on one line and may squeeze it sideways down to a minimum scale. Only the time
 * display keeps state: its corner-bracket frame, rebuilt when the label's width changes.
 */
#include "gui/lookandfeel/LabelLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::truncated;

    void drawLabelText (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour,
                        juce::Rectangle<int> area, float minimumHorizontalScale)
    {
        g.setFont (font);
        g.setColour (colour);
        ClafDrawing::drawLine (g, text, area, juce::Justification::centred, minimumHorizontalScale);
    }

    juce::Rectangle<int> insideBorder (juce::Label& label)
    {
        return label.getBorderSize().subtractedFrom (label.getLocalBounds());
    }

    juce::Colour textColour (juce::Label& label)
    {
        return label.findColour (juce::Label::textColourId);
    }

    float labelHeight (juce::Label& label)
    {
        return (float) label.getHeight();
    }
}

void VekCLAF_NormalLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The size is truncated, so a 20-pixel label gets a 16-pixel font. Unlike the other labels,
    // this one ignores the border.
    const auto font = ClafDrawing::font ("Robot Medium", (float) truncated (0.8f * labelHeight (label)));
    drawLabelText (g, label.getText(), font, textColour (label), label.getLocalBounds(), 0.3f);
}

void VekCLAF_PMDelay_TimeDispLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto font = ClafDrawing::font ("DSEG7ClassicMini Regular", (float) juce::roundToInt (0.65f * labelHeight (label)));
    const juce::Rectangle<int> area (1, 1, juce::jmax (0, label.getWidth() - 2), juce::jmax (0, label.getHeight() - 2));

    // "888" is drawn faintly first and the value at full alpha on top, so the digit cells show
    // behind it in the seven-segment font.
    drawLabelText (g, "888", font, juce::Colour (0x5462EACE), area, 0.3f);
    drawLabelText (g, label.getText(), font, juce::Colour (0xFF62EACE), area, 0.3f);
}

void VekCLAF_StepLedLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only the background colour is painted; the text is never drawn.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
}

void VekCLAF_TimeDispLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only a width change rebuilds the frame, so a new height at the same width keeps the old
    // brackets.
    if (label.getWidth() != cachedWidth)
        rebuildFrame (label.getWidth(), label.getHeight());

    const auto font = ClafDrawing::font ("Robot Bold", (float) juce::roundToInt (0.72f * labelHeight (label)));
    drawLabelText (g, label.getText(), font, juce::Colour (0x9962EACE), insideBorder (label), 0.3f);

    // The brackets lie on the edges, so the outer half of the stroke is clipped away.
    g.setColour (juce::Colour (0x4C62EACE));
    ClafDrawing::strokeOutline (g, framePath, frameThickness);
}

void VekCLAF_TimeDispLabel::rebuildFrame (int width, int height)
{
    cachedWidth = width;
    frameBounds = { 0, 0, width, height };
    // The corner marks are 0.3 of the height long. The stroke is 0.15 of the height and at least
    // 1, so a 20-pixel label gets 3.
    framePath = ClafDrawing::cornerMarks (width, height, truncated (0.3f * (float) height));
    frameThickness = juce::jmax (1.0f, 0.15f * (float) frameBounds.getHeight());
}

void Tavrel_CLAF_DelayModeTabLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto font = ClafDrawing::font ("Robot Bold", 0.61f * labelHeight (label));
    drawLabelText (g, label.getText(), font, textColour (label), insideBorder (label), 0.3f);
}

void Tavrel_PanelSectionLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto font = ClafDrawing::font ("Robot Bold", 0.9f * labelHeight (label));
    // Section titles can be squeezed only to half width, where the other labels go down to 0.3.
    drawLabelText (g, label.getText(), font, textColour (label), insideBorder (label), 0.5f);
}

/*
 * Lays out and paints the lo/hi tilt legend. resized splits the height into a label band on top
 * and a slope band below, and paint draws the word, a level line through the slope band's middle
 * and a diagonal across it.
 */
#include "gui/panels/TiltLoHiDisp.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

namespace
{
    const juce::Colour legendGrey (0xFF6D6D6D);
    const juce::Colour slopeColour (0xBB1FE0BA);
}

void TiltLoHiDisp::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The jmin keeps the cut at most h, so the label band's height never goes below zero.
    labelArea = { 0, 0, w, h - juce::jmin (truncOf (0.6f, h), h) };

    const auto slopeTop = juce::jmin (truncOf (0.43f, h), h);
    slopeArea = { 0, slopeTop, w, h - slopeTop };
    // The line thickness follows the width but never drops below one pixel.
    lineThickness = juce::jmax (1.0f, (float) roundOf (0.06f, w));
}

void TiltLoHiDisp::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[5]);

    g.setColour (legendGrey);
    PanelLayout::drawTitle (g, showsLow ? "lo" : "hi", labelArea, truncOf (0.92f, labelArea.getHeight()));

    const auto area = slopeArea.toFloat();
    const auto middle = (float) (slopeArea.getY() + slopeArea.getHeight() / 2);
    g.drawLine (area.getX(), middle, area.getRight(), middle, lineThickness);

    g.setColour (slopeColour);

    // The low legend's line falls from top left to bottom right; the high one rises from bottom
    // left to top right.
    if (showsLow)
        g.drawLine (area.getX(), area.getY(), area.getRight(), area.getBottom(), lineThickness);
    else
        g.drawLine (area.getX(), area.getBottom(), area.getRight(), area.getY(), lineThickness);
}

/*
 * Paints the time display's dark rounded field and places its two readout labels, with A on the
 * left and B mirrored on the right. Each label is 30% of the width with a 3% margin and takes no
 * clicks.
 */
#include "gui/panels/PMDelay_TimeDispPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

namespace
{
    const juce::Colour displayBackground (0xFF031613);
    const juce::Colour displayField (0xFF094338);
    constexpr float fieldCorner = 4.0f;
}

PMDelay_TimeDispPanel::PMDelay_TimeDispPanel()
{
    setUpReadout (displayLabelA);
    setUpReadout (displayLabelB);
    setOpaque (true);
}

PMDelay_TimeDispPanel::~PMDelay_TimeDispPanel() = default;

void PMDelay_TimeDispPanel::setUpReadout (juce::Label& label)
{
    label.setText ("000", juce::dontSendNotification);
    label.setLookAndFeel (&pmDelayTimeDispLabelLook);
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void PMDelay_TimeDispPanel::paint (juce::Graphics& g)
{
    g.fillAll (displayBackground);
    g.setColour (displayField);
    g.fillRoundedRectangle (frameBounds, fieldCorner);
}

void PMDelay_TimeDispPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The field is inset one pixel on each side, and jmax keeps its size at zero rather than
    // negative when the panel is narrower than two pixels.
    frameBounds = juce::Rectangle<int> (1, 1, juce::jmax (w - 2, 0), juce::jmax (h - 2, 0)).toFloat();

    const auto labelWidth = truncOf (0.3f, w);
    displayLabelA.setBounds (roundOf (0.03f, w), 0, labelWidth, h);
    displayLabelB.setBounds (roundOf (0.97f, w) - labelWidth, 0, labelWidth, h);
}

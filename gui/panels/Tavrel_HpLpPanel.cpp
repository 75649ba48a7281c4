/*
 * Sets up the high-pass/low-pass sub-panel's "Lo Cut" and "Hi Cut" knobs, binds each to its
 * parameter, and places the two side by side.
 */
#include "gui/panels/Tavrel_HpLpPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_HpLpPanel::Tavrel_HpLpPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    setupFilterKnob (loCutKnob, "Lo Cut", 11, false, std::nullopt);
    setupFilterKnob (hiCutKnob, "Hi Cut", 12, false, std::nullopt);

    loCutAttachment = ParameterBinding::bindSlider (valueTreeState, "postfilter_hplp_locut", loCutKnob);
    hiCutAttachment = ParameterBinding::bindSlider (valueTreeState, "postfilter_hplp_hicut", hiCutKnob);

    setOpaque (true);
}

Tavrel_HpLpPanel::~Tavrel_HpLpPanel() = default;

void Tavrel_HpLpPanel::resized()
{
    // The knobs are centred at 24 % and 76 % of the width.
    const auto w = getWidth();
    const auto knobWidth = roundOf (0.38f, w);
    // The height follows the width by knobHeightRatio, so the knobs keep their proportions at any
    // panel width. Both share one top y at the 0.21 share of the height.
    const auto knobHeight = truncOf (knobHeightRatio, knobWidth);
    const auto y = roundOf (0.21f, getHeight());

    loCutKnob.setBounds (roundOf (0.24f, w) - knobWidth / 2, y, knobWidth, knobHeight);
    hiCutKnob.setBounds (roundOf (0.76f, w) - knobWidth / 2, y, knobWidth, knobHeight);
}

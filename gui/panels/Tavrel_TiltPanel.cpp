/*
 * Builds the tilt equaliser's two knobs and its low and high legends, then lays the knobs out in a
 * centred column with a legend on each side. Only the two knobs are bound to parameters.
 */
#include "gui/panels/Tavrel_TiltPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_TiltPanel::Tavrel_TiltPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // The two legends differ only in this flag; lowLegend keeps its default.
    highLegend.showsLow = false;
    addAndMakeVisible (lowLegend);
    addAndMakeVisible (highLegend);

    // No double-click value: with no parameter behind them a double-click leaves them alone.
    setupFilterKnob (tiltKnob, "Tilt", 21, true, std::nullopt);
    setupFilterKnob (freqKnob, "Freq", 22, false, std::nullopt);

    bindKnobs (valueTreeState, attachments, {
        { "postfilter_tilt_tilt", &tiltKnob },
        { "postfilter_tilt_crossfreq", &freqKnob },
    });
}

Tavrel_TiltPanel::~Tavrel_TiltPanel() = default;

void Tavrel_TiltPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = roundOf (0.35f, w), kh = truncOf (knobHeightRatio, s);
    const auto x = roundOf (0.5f, w) - s / 2, y0 = roundOf (0.01f, h);

    tiltKnob.setBounds (x, y0, s, kh);
    // Freq starts one knob height plus 8.2 % of the panel's height below the top of Tilt.
    freqKnob.setBounds (x, y0 + kh + roundOf (0.082f, h), s, kh);

    // Each legend is 23 % of the width wide and 1.2 times that tall, starting at 30 % of the
    // height: for w = 200, that is 46 by 55.
    const auto lw = truncOf (0.23f, w), lh = truncOf (1.2f, lw), ly = truncOf (0.3f, h);
    lowLegend.setBounds (truncOf (0.06f, w), ly, lw, lh);
    // The high legend's right edge sits at 94 % of the width, mirroring the low legend's left edge
    // at 6 %.
    highLegend.setBounds (truncOf (0.94f, w) - lw, ly, lw, lh);
}

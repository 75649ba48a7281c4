/*
 * Sets up six filter knobs as three columns, each a gain knob over its frequency knob. It binds
 * them to the three-band parameters and places the columns at fixed shares of the width.
 */
#include "gui/panels/Tavrel_3BandEqPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_3BandEqPanel::Tavrel_3BandEqPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    setupFilterKnob (lowGainKnob, "Low", 13, true, 0.5);
    setupFilterKnob (midGainKnob, "Mid", 15, true, 0.5);
    setupFilterKnob (highGainKnob, "High", 17, true, 0.5);
    setupFilterKnob (lowFreqKnob, "Freq", 14, false, 0.5);
    setupFilterKnob (midFreqKnob, "Freq", 16, false, 0.5);
    setupFilterKnob (highFreqKnob, "Freq", 18, false, 0.5);

    bindKnobs (valueTreeState, attachments, {
        { "postfilter_threeband_lowgain", &lowGainKnob },   { "postfilter_threeband_lowfreq", &lowFreqKnob },
        { "postfilter_threeband_midgain", &midGainKnob },   { "postfilter_threeband_midfreq", &midFreqKnob },
        { "postfilter_threeband_highgain", &highGainKnob }, { "postfilter_threeband_highfreq", &highFreqKnob },
    });
}

Tavrel_3BandEqPanel::~Tavrel_3BandEqPanel() = default;

void Tavrel_3BandEqPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto s = roundOf (0.27f, w), kh = truncOf (knobHeightRatio, s);
    // Subtracting half the knob height centres the gain row on the 0.24 share of the height. The
    // frequency row starts one knob height plus a gap lower.
    const auto gainY = roundOf (0.24f, h) - kh / 2;
    const auto freqY = gainY + kh + roundOf (0.12f, h);

    // Each column is centred on its share: x is the centre less half the knob width, and both
    // knobs in the column share that x.
    auto placeColumn = [&] (float centre, juce::Slider& gain, juce::Slider& freq) {
        const auto x = roundOf (centre, w) - s / 2;
        gain.setBounds (x, gainY, s, kh);
        freq.setBounds (x, freqY, s, kh);
    };

    placeColumn (0.17f, lowGainKnob, lowFreqKnob);
    placeColumn (0.5f, midGainKnob, midFreqKnob);
    placeColumn (0.83f, highGainKnob, highFreqKnob);
}

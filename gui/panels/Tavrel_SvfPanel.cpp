/*
 * Builds the state-variable filter's controls, binds all five through one call and lays them out:
 * Cutoff and Reso in a row, two small modulation knobs under Cutoff, and the Morph slider along
 * the bottom. Knob sizes follow the width alone, while rows are placed by fractions of the height.
 */
#include "gui/panels/Tavrel_SvfPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_SvfPanel::Tavrel_SvfPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    setupFilterKnob (cutoffKnob, "Cutoff", 19, false, 0.5);
    setupFilterKnob (resoKnob, "Reso", 20, false, 0.5);
    setupLinearSlider (morphSlider, "Morph", svfMorphSliderLook, 0.5,
                       { juce::Colour (0xFF161616), colourPalette[35], juce::Colour (0xFF161616), juce::Colour (0xFF1CCAA7),
                         juce::Colour (0xFFCFCFCF), colourPalette[21] });

    const KnobColours modColours { colourPalette[23], juce::Colour (0xFFE5E5E5), colourPalette[27], colourPalette[29] };
    setupModKnob (cutoffModKnobs[0], "1", modKnobBiLook, modColours);
    setupModKnob (cutoffModKnobs[1], "2", modKnobBiLook, modColours);

    // The attachments array has room for exactly five, one per entry here, so a new control needs
    // a larger array too.
    bindKnobs (valueTreeState, attachments, {
        { "postfilter_svf_cf", &cutoffKnob },
        { "postfilter_svf_reso", &resoKnob },
        { "postfilter_svf_morph", &morphSlider },
        { "postfilter_svf_cfmod1", &cutoffModKnobs[0] },
        { "postfilter_svf_cfmod2", &cutoffModKnobs[1] },
    });
}

Tavrel_SvfPanel::~Tavrel_SvfPanel() = default;

void Tavrel_SvfPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    // For w = 200, s is 70 and kh follows from it by knobHeightRatio.
    const auto s = roundOf (0.35f, w), kh = truncOf (knobHeightRatio, s);
    const auto y0 = roundOf (0.03f, h);
    const auto cutoffX = roundOf (0.25f, w) - s / 2;

    cutoffKnob.setBounds (cutoffX, y0, s, kh);
    resoKnob.setBounds (roundOf (0.75f, w) - s / 2, y0, s, kh);

    // The modulation knobs sit under "Cutoff", flush with its edges.
    const auto m = truncOf (0.441f, s), modY = y0 + kh + roundOf (0.03f, h);
    // m is 44.1 % of s: for s = 70, m is 30, so the second knob starts at cutoffX + 40 and its
    // right edge meets Cutoff's.
    cutoffModKnobs[0].setBounds (cutoffX, modY, m, m);
    cutoffModKnobs[1].setBounds (cutoffX + s - m, modY, m, m);

    const auto morphX = roundOf (0.1f, w);
    // The slider spans the width less 10 % on each side and takes 27 % of the height from 71 %
    // down.
    morphSlider.setBounds (morphX, roundOf (0.71f, h), juce::jmax (0, w - 2 * morphX), roundOf (0.27f, h));
}

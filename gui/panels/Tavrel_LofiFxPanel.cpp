/*
 * Builds the lo-fi FX section and lays it out under the painted "LOFI FX" header. The pre/post tab
 * binds its own parameter; the on/off switch and the two knobs are bound here. resized takes the
 * switch's place and the knob slots from the shared section layout helpers and places the tab by
 * fractions of the panel's size.
 */
#include "gui/panels/Tavrel_LofiFxPanel.h"

#include "gui/framework/PanelLayout.h"
#include "gui/framework/SectionLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_LofiFxPanel::Tavrel_LofiFxPanel (juce::AudioProcessorValueTreeState& state)
{
    // The tab gets the state and binds "lofi_prepost" itself, so this panel only owns and places
    // it.
    prePostTab = std::make_unique<Tavrel_LofiFxPrePostButton> (state);
    addAndMakeVisible (*prePostTab);

    setupToggleButton (onOffButton, {}, onOffButtonLook,
                       { colourPalette[34], colourPalette[33], juce::Colour (0x0035E3C1u), juce::Colour (0x00575757u) });

    const KnobColours knobColours { colourPalette[35], juce::Colour (0xFF22FFD9u), juce::Colour (0xFFCFCFCFu), colourPalette[21] };
    setupKnob (downSampKnob, "Down Samp", 10, delayPanelParamKnobUniTypeLook, 1.0, knobColours);
    setupKnob (bitReduceKnob, "Bit Reduce", 9, delayPanelParamKnobUniTypeLook, 1.0, knobColours);

    onOffAttachment = ParameterBinding::bindButton (state, "lofi_onoff", onOffButton);
    downSampAttachment = ParameterBinding::bindSlider (state, "lofi_downsamp", downSampKnob);
    bitReduceAttachment = ParameterBinding::bindSlider (state, "lofi_bitreduce", bitReduceKnob);

    setOpaque (true);
}

Tavrel_LofiFxPanel::~Tavrel_LofiFxPanel() = default;

void Tavrel_LofiFxPanel::paint (juce::Graphics& g)
{
    // All of this panel's painting is the header's; headerStyle supplies its proportions.
    SectionHeader::paint (g, *this, "LOFI FX", headerStyle());
}

void Tavrel_LofiFxPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    onOffButton.setBounds (SectionLayout::powerSwitch (w, h));
    prePostTab->setBounds (roundOf (0.1f, w), roundOf (0.37f, h), truncOf (0.18f, w), truncOf (0.45f, h));

    // knobRow gives one rectangle per listed fraction, in list order, so the order of this list
    // decides that Bit Reduce sits left of Down Samp.
    const auto knobs = SectionLayout::knobRow (w, h, knobHeightRatio, { 0.48f, 0.78f });
    bitReduceKnob.setBounds (knobs[0]);
    downSampKnob.setBounds (knobs[1]);
}

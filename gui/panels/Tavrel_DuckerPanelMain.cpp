/*
 * Builds the ducker section: a power switch, a source switch with a caption before it, and three
 * knobs, each control bound to its parameter. paint draws the section header. resized places the
 * power switch first, aligns the source switch and caption with that row, then lays out a row of
 * three knobs by centre shares.
 */
#include "gui/panels/Tavrel_DuckerPanelMain.h"

#include "gui/framework/PanelLayout.h"
#include "gui/framework/SectionLayout.h"

using PanelLayout::roundOf;

Tavrel_DuckerPanelMain::Tavrel_DuckerPanelMain (juce::AudioProcessorValueTreeState& state)
{
    setupToggleButton (onOffButton, {}, onOffButtonLook,
                       { colourPalette[34], colourPalette[33], juce::Colour (0x0035E3C1u), juce::Colour (0x00575757u) });
    setupToggleButton (sourceButton, {}, duckerSourceInOutButtonLook,
                       { colourPalette[34], colourPalette[33], colourPalette[34], juce::Colour (0xFF121212u) });

    sourceLabel.setLookAndFeel (&normalLabelLook);
    sourceLabel.setText ("Source Signal >> ", juce::dontSendNotification);
    // The caption takes no mouse clicks, so clicks on it reach whatever lies beneath.
    sourceLabel.setInterceptsMouseClicks (false, false);
    sourceLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF959595u));
    addAndMakeVisible (sourceLabel);

    const KnobColours knobColours { colourPalette[35], juce::Colour (0xFF22FFD9u), juce::Colour (0xFFCFCFCFu), colourPalette[21] };
    setupKnob (sensKnob, "Sens", 28, delayPanelParamKnobUniTypeLook, 1.0, knobColours);
    setupKnob (attackKnob, "Attack", 29, delayPanelParamKnobUniTypeLook, 1.0, knobColours);
    setupKnob (releaseKnob, "Release", 30, delayPanelParamKnobUniTypeLook, 1.0, knobColours);

    // The attachments are held in members, so the bindings last as long as the panel.
    onOffAttachment = ParameterBinding::bindButton (state, "ducker_onoff", onOffButton);
    sourceAttachment = ParameterBinding::bindButton (state, "ducker_source", sourceButton);
    sensAttachment = ParameterBinding::bindSlider (state, "ducker_sens", sensKnob);
    attackAttachment = ParameterBinding::bindSlider (state, "ducker_attack", attackKnob);
    releaseAttachment = ParameterBinding::bindSlider (state, "ducker_release", releaseKnob);

    setOpaque (true);
}

Tavrel_DuckerPanelMain::~Tavrel_DuckerPanelMain() = default;

void Tavrel_DuckerPanelMain::paint (juce::Graphics& g)
{
    SectionHeader::paint (g, *this, "DUCKER", headerStyle());
}

void Tavrel_DuckerPanelMain::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto top = SectionLayout::powerSwitch (w, h);
    onOffButton.setBounds (top);

    // The source switch keeps a margin to the right edge; its caption ends a gap before it.
    const auto margin = roundOf (0.02f, w);
    const auto switchWidth = roundOf (0.2f, w);
    const auto switchX = w - switchWidth - margin;
    // The source switch takes its y and height from the power switch, so both sit in one row.
    sourceButton.setBounds (switchX, top.getY(), switchWidth, top.getHeight());

    const auto captionWidth = roundOf (0.26f, w);
    // The caption ends a gap of at least one pixel before the switch, even when the rounded margin
    // is zero. With switchX 300, captionWidth 120 and margin 8, it starts at 172.
    sourceLabel.setBounds (switchX - captionWidth - juce::jmax (margin, 1), top.getY(), captionWidth, top.getHeight());

    const auto knobs = SectionLayout::knobRow (w, h, knobHeightRatio, { 0.2f, 0.5f, 0.8f });
    sensKnob.setBounds (knobs[0]);
    attackKnob.setBounds (knobs[1]);
    releaseKnob.setBounds (knobs[2]);
}

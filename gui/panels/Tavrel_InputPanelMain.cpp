/*
 * Builds the input section's four knobs, binds each to its input-stage parameter and lays them out
 * in a two-by-two grid that scales with the panel. The constructor styles every knob before
 * binding it, so from then on the bindings own the values. resized gives all four knobs one size,
 * with the column centres at a quarter and three quarters of the width.
 */
#include "gui/panels/Tavrel_InputPanelMain.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

Tavrel_InputPanelMain::Tavrel_InputPanelMain (juce::AudioProcessorValueTreeState& valueTreeState)
{
    const KnobColours colours { colourPalette[35], colourPalette[20], colourPalette[22], colourPalette[21] };
    auto& look = delayPanelParamKnobUniTypeLook;

    setupKnob (inputLevelKnob, "Level", 2, look, std::nullopt, colours);
    setupKnob (inputGainKnob, "Gain", 1, look, std::nullopt, colours);
    inputGainKnob.setRange (0.0, 1.0, (double) 0.01f); // the attachment makes it continuous again
    setupKnob (inputLoCutKnob, "Lo Cut", 3, look, std::nullopt, colours);
    setupKnob (inputHiCutKnob, "Hi Cut", 4, look, std::nullopt, colours);

    // The order of these pairs is the order of the attachments in the vector; each attachment
    // keeps its knob tied to the parameter until the panel is destroyed.
    const std::pair<juce::Slider*, const char*> bindings[] = {
        { &inputGainKnob, "input_drive" }, { &inputLevelKnob, "input_level" },
        { &inputLoCutKnob, "input_hp" },   { &inputHiCutKnob, "input_lp" },
    };

    for (const auto& [knob, id] : bindings)
        attachments.push_back (ParameterBinding::bindSlider (valueTreeState, id, *knob));

    setOpaque (true);
}

Tavrel_InputPanelMain::~Tavrel_InputPanelMain() = default;

void Tavrel_InputPanelMain::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[5]);
}

void Tavrel_InputPanelMain::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto knobWidth = roundOf (0.35f, w);
    // The height follows the width by knobHeightRatio, so the knobs keep one shape as the panel
    // scales.
    const auto knobHeight = truncOf (knobHeightRatio, knobWidth);
    // Each knob is centred on its column line: for w = 400, knobWidth is 140, leftX is 100 − 70 =
    // 30 and rightX is 300 − 70 = 230.
    const auto leftX = roundOf (0.25f, w) - knobWidth / 2, rightX = roundOf (0.75f, w) - knobWidth / 2;
    const auto topY = roundOf (0.08f, h), bottomY = roundOf (0.51f, h);

    inputGainKnob.setBounds (leftX, topY, knobWidth, knobHeight);
    inputLevelKnob.setBounds (rightX, topY, knobWidth, knobHeight);
    inputLoCutKnob.setBounds (leftX, bottomY, knobWidth, knobHeight);
    inputHiCutKnob.setBounds (rightX, bottomY, knobWidth, knobHeight);
}

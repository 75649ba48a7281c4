/*
 * Describes the engine-type bar as a Setup and hands it to the choice-tab base to build, then
 * paints a flat background and lays the buttons out from left to right.
 */
#include "gui/panels/DelayModeTab.h"

#include "gui/framework/PanelLayout.h"

DelayModeTab::DelayModeTab (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // The text a click is recognised by is the mode's name; only the simple mode shows it.
    const char* const modeNames[numModes] = { "SIMPLE", "DUAL", "M-TAP", "LOFI", "FORMANT", "PM" };

    Setup setup;
    setup.parameterID = "delay_enginetype";

    // Every button keeps the mode's name in its last field, including those whose text reads
    // "----".
    for (int i = 0; i < numModes; ++i)
        setup.buttons.push_back ({ i == 0 ? modeNames[i] : "----", 0, {}, {}, modeNames[i] });

    setup.radioGroup = 1000;
    setup.buttonLook = &delayModeButtonLook;
    setup.buttonColours = { juce::Colour (0x0012876F), juce::Colour (0x00252525), juce::Colour (0xFF35E3C1),
                            juce::Colour (0x2A35E3C1) };
    setup.buttonsTakeMouseClicks = false;
    setup.sliderName = "Delay Mode";
    build (valueTreeState, setup);
}

DelayModeTab::~DelayModeTab() = default;

void DelayModeTab::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
}

void DelayModeTab::resized()
{
    const auto buttonWidth = PanelLayout::roundOf (tabWidthRatio, getWidth());

    // Buttons sit edge to edge from x = 0. The i-th starts at i times the shared width, and each
    // is as tall as the bar.
    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setBounds (i * buttonWidth, 0, buttonWidth, getHeight());
}

/*
 * Builds the multi-tap grid: eight tap toggles, each bound to its own parameter through an
 * attachment, and two command buttons whose clicks this component handles. buttonClicked tells the
 * commands apart by their text and writes new toggle states straight to the tap buttons, with
 * notification, so the taps' listeners hear each change. resized fills four rows of two taps, then
 * places the command row under them.
 */
#include "gui/panels/MTapDelay_TapOnOffButton.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

namespace
{
    // The taps form one block: each is joined to its row neighbour and to the rows above and below.
    int tapEdges (int index)
    {
        const auto towardsNeighbour = index % 2 == 0 ? juce::Button::ConnectedOnRight : juce::Button::ConnectedOnLeft;

        // Index 0 gives ConnectedOnRight | ConnectedOnBottom, and index 7 gives ConnectedOnLeft |
        // ConnectedOnTop.
        if (index < 2)
            return towardsNeighbour | juce::Button::ConnectedOnBottom;

        if (index >= MTapDelay_TapOnOffButton::numTaps - 2)
            return towardsNeighbour | juce::Button::ConnectedOnTop;

        // The middle rows, indices 2 to 5, are joined only above and below.
        return juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom;
    }
}

MTapDelay_TapOnOffButton::MTapDelay_TapOnOffButton (juce::AudioProcessorValueTreeState& valueTreeState)
{
    for (int i = 0; i < numTaps; ++i)
        setupTap (i, valueTreeState);

    setupCommand (randomButton, "Rnd");
    setupCommand (resetButton, "Rst");
    setOpaque (true);
}

MTapDelay_TapOnOffButton::~MTapDelay_TapOnOffButton() = default;

void MTapDelay_TapOnOffButton::setupTap (int index, juce::AudioProcessorValueTreeState& valueTreeState)
{
    auto& tap = tapButtons[(size_t) index];
    tap.setButtonText ("Tap" + juce::String (index + 1));
    tap.setLookAndFeel (&tapOnOffButtonLook);
    tap.setClickingTogglesState (true);
    tap.setConnectedEdges (tapEdges (index));
    setButtonColours (tap, { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] });
    addAndMakeVisible (tap);

    // Tap index 0 binds to "mtap_tap1", up to index 7, which binds to "mtap_tap8".
    tapAttachments[(size_t) index] = ParameterBinding::bindButton (valueTreeState, "mtap_tap" + juce::String (index + 1), tap);
}

void MTapDelay_TapOnOffButton::setupCommand (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setLookAndFeel (&rndRstButton2Look);
    // Only the command buttons report to this component; the taps are not listened to here.
    button.addListener (this);
    setButtonColours (button, { juce::Colour (0x0012876F), juce::Colour (0x0012876F), juce::Colour (0xFF35E3C1),
                                juce::Colour (0x4C35E3C1) });
    addAndMakeVisible (button);
}

void MTapDelay_TapOnOffButton::buttonClicked (juce::Button* button)
{
    // The commands are told apart by their text, so renaming "Rnd" or "Rst" stops them from
    // working.
    const auto& text = button->getButtonText();

    if (text == "Rnd")
    {
        juce::Random random;
        // The generator is seeded anew on each click, so each press gives a fresh pattern.
        random.setSeedRandomly();

        for (auto& tap : tapButtons)
            tap.setToggleState (random.nextBool(), juce::sendNotification);
    }
    else if (text == "Rst")
    {
        for (auto& tap : tapButtons)
            tap.setToggleState (true, juce::sendNotification);
    }
}

void MTapDelay_TapOnOffButton::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
}

void MTapDelay_TapOnOffButton::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The taps row by row in the top part; the command buttons in the band of about 18 % below.
    const auto columnWidth = truncOf (0.5f, w);
    // Each row is a quarter of the height above the 18 % band: h = 100 gives a rowHeight of 20,
    // with the taps filling y 0 to 80.
    const auto rowHeight = truncOf (0.25f, h - juce::jmin (roundOf (0.18f, h), h));

    for (int i = 0; i < numTaps; ++i)
        tapButtons[(size_t) i].setBounds (i % 2 == 0 ? 0 : columnWidth, rowHeight * (i / 2), columnWidth, rowHeight);

    // The command row starts 2 % of the height (at least one pixel) below the taps, never past h −
    // 1: h = 100 gives y 82 and a height of 17.
    const auto commandY = juce::jmin (juce::jmax (roundOf (0.02f, h), 1) + 4 * rowHeight, h - 1);
    const auto commandHeight = (h - 1) - commandY;
    randomButton.setBounds (0, commandY, columnWidth, commandHeight);
    resetButton.setBounds (columnWidth, commandY, columnWidth, commandHeight);
}

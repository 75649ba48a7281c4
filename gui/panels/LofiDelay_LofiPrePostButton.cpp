/*
 * Sets up a two-button Pre/Post choice on the choice-tab base, with its own radio group and the
 * filter-mode button look, and on resize splits the width between the two buttons.
 */
#include "gui/panels/LofiDelay_LofiPrePostButton.h"

#include "gui/framework/PanelLayout.h"

LofiDelay_LofiPrePostButton::LofiDelay_LofiPrePostButton (juce::AudioProcessorValueTreeState& valueTreeState,
                                                          const juce::String& parameterID)
{
    Setup setup;
    setup.parameterID = parameterID;
    // The buttons are joined on their facing edges, so the pair draws as one block.
    setup.buttons = { { "Pre", juce::Button::ConnectedOnRight }, { "Post", juce::Button::ConnectedOnLeft } };
    setup.radioGroup = 1005;
    setup.buttonLook = &filterModeButtonLook;
    setup.buttonColours = { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };
    setup.sliderName = "Filter Mode";
    setup.sliderTakesMouseClicks = false;
    build (valueTreeState, setup);
}

LofiDelay_LofiPrePostButton::~LofiDelay_LofiPrePostButton() = default;

void LofiDelay_LofiPrePostButton::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
}

void LofiDelay_LofiPrePostButton::resized()
{
    // Two halves inside a one-pixel margin on the left, top and bottom.
    const auto buttonWidth = PanelLayout::truncOf (0.5f, juce::jmax (getWidth() - 2, 0));
    const auto buttonHeight = juce::jmax (getHeight() - 2, 0);

    tabButtons[0]->setBounds (1, 1, buttonWidth, buttonHeight);
    // The second button starts where the first ends: a width of 101 leaves 99, giving halves of 49
    // at x 1 and x 50.
    tabButtons[1]->setBounds (1 + buttonWidth, 1, buttonWidth, buttonHeight);
}

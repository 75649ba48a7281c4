/*
 * Configures a two-choice tab for "lofi_prepost" and stacks its buttons on a rounded plate. The
 * base's build creates and binds the buttons from the Setup, so every field must be set before
 * build is called. resized relies on tabButtons holding the two buttons in the order they are
 * listed.
 */
#include "gui/panels/Tavrel_LofiFxPrePostButton.h"

#include "gui/framework/PanelLayout.h"

Tavrel_LofiFxPrePostButton::Tavrel_LofiFxPrePostButton (juce::AudioProcessorValueTreeState& state)
{
    Setup setup;
    setup.parameterID = "lofi_prepost";
    // ConnectedOnBottom and ConnectedOnTop flatten the facing edges, so the pair reads as one
    // stacked control.
    setup.buttons = { { "Pre", juce::Button::ConnectedOnBottom }, { "Post", juce::Button::ConnectedOnTop } };
    setup.radioGroup = 1005;
    setup.buttonLook = &lofiPrePostButtonLook;
    setup.buttonColours = { juce::Colour (0x0012876Fu), colourPalette[2], juce::Colour (0xFF35E3C1u), juce::Colour (0xFF575757u) };
    setup.sliderName = "Filter Mode";
    build (state, setup);
}

Tavrel_LofiFxPrePostButton::~Tavrel_LofiFxPrePostButton() = default;

void Tavrel_LofiFxPrePostButton::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[5]);
    g.setColour (colourPalette[36]);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void Tavrel_LofiFxPrePostButton::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The margin is at least one pixel, and each button gets half of what the margins leave: for h
    // = 40, margin is 2 and buttonHeight is 18.
    const auto margin = juce::jmax (PanelLayout::roundOf (0.05f, h), 1);
    // One pixel of plate stays visible on either side.
    const auto buttonWidth = juce::jmax (w - 2, 0);
    const auto buttonHeight = PanelLayout::truncOf (0.5f, juce::jmax (h - 2 * margin, 0));

    tabButtons[0]->setBounds (1, margin, buttonWidth, buttonHeight);
    tabButtons[1]->setBounds (1, margin + buttonHeight, buttonWidth, buttonHeight);
}

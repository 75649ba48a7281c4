/*
 * Configures the pan pre/post switch through the shared choice-tab builder, with two stacked radio
 * buttons, and paints a translucent up-pointing triangle above them.
 */
#include "gui/framework/SimpleDelayPanPrePostButton.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

SimpleDelayPanPrePostButton::SimpleDelayPanPrePostButton (juce::AudioProcessorValueTreeState& valueTreeState)
{
    Setup setup;
    setup.parameterID = "delaymain_panlocation";
    // The button order gives the indices, so "Pre" sets the parameter to 0 and "Post" sets it to
    // 1.
    setup.buttons = { { "Pre", juce::Button::ConnectedOnBottom }, { "Post", juce::Button::ConnectedOnTop } };
    setup.radioGroup = 1001;
    setup.buttonLook = &delayPanelButtonLook;
    setup.buttonColours = { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };
    setup.sliderName = "Filter Mode";
    build (valueTreeState, setup);
}

SimpleDelayPanPrePostButton::~SimpleDelayPanPrePostButton() = default;

void SimpleDelayPanPrePostButton::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
    g.setColour (colourPalette[13].withAlpha ((juce::uint8) 0x4C));
    g.fillPath (arrowPath);
}

void SimpleDelayPanPrePostButton::resized()
{
    const auto w = getWidth(), h = getHeight();

    const auto arrowBase = (float) truncOf (0.23f, h);
    // The path is cleared on every resize; without this, each new layout would append another
    // triangle.
    arrowPath.clear();
    arrowPath.startNewSubPath ((float) truncOf (0.25f, w), arrowBase);
    // The apex sits on the top edge at the horizontal centre, and the base spans from a quarter to
    // three quarters of the width.
    arrowPath.lineTo ((float) (w / 2), 0.0f);
    arrowPath.lineTo ((float) truncOf (0.75f, w), arrowBase);
    arrowPath.closeSubPath();

    // The buttons share the space under the arrow; when it is odd, "Post" reaches a pixel below.
    const auto top = juce::jmin (roundOf (0.35f, h), h);
    const auto rest = h - top;
    // For h 100, top = 35 and rest = 65, so trunc(32.5) = 32 and each button is 33 high. The
    // buttons then span 35 to 68 and 68 to 101.
    const auto buttonHeight = rest - juce::jmin (truncOf (0.5f, rest), rest);

    tabButtons[0]->setBounds (0, top, w, buttonHeight);
    tabButtons[1]->setBounds (0, top + buttonHeight, w, buttonHeight);
}

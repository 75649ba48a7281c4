/*
 * Builds one side's vowel selector on the choice-tab base. The constructor fills a Setup with five
 * stacked buttons, that side's parameter ID and that side's radio group, then hands it to build.
 * resized sets headerArea and stacks tabButtons below it. paint draws the side's title into
 * headerArea, so the title lands where the last layout put it.
 */
#include "gui/panels/FormantDelay_VowelButtonPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::truncOf;

namespace
{
    const juce::Colour headerColour (0x9935E3C1);

    // The stack is drawn as one block joined to the side that faces the other selector.
    Tavrel_ChoiceTab::ChoiceButton vowelButton (int index, bool isLeft)
    {
        // index must be 0 to 4, the range of this table.
        static const char* const texts[] = { "a a a", "e e e", "i i i", "o o o", "u u u" };
        const auto towardsOther = isLeft ? juce::Button::ConnectedOnRight : juce::Button::ConnectedOnLeft;
        // Only the top button lacks a top join, and only the bottom one lacks a bottom join; index
        // 0 gives towardsOther | ConnectedOnBottom.
        const auto above = index > 0 ? juce::Button::ConnectedOnTop : 0;
        const auto below = index < 4 ? juce::Button::ConnectedOnBottom : 0;
        // The index as text becomes the component ID, by which the setup below recognises each
        // button.
        return { texts[index], towardsOther | above | below, {}, juce::String (index) };
    }
}

FormantDelay_VowelButtonPanel::FormantDelay_VowelButtonPanel (juce::AudioProcessorValueTreeState& state, bool left)
    : isLeft (left)
{
    Setup setup;
    setup.parameterID = isLeft ? "formant_vowelleft" : "formant_vowelright";

    for (int i = 0; i < 5; ++i)
        setup.buttons.push_back (vowelButton (i, isLeft));

    setup.recogniseBy = RecogniseBy::componentId;
    // Each side has its own radio group, so a click in one stack never switches off a button in
    // the other.
    setup.radioGroup = isLeft ? 1007 : 1008;
    setup.buttonLook = &vowelButtonLook;
    setup.buttonColours = { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };
    setup.sliderName = "Vowel Mode";
    setup.sliderStyle = juce::Slider::LinearVertical;
    // Reversed, so the top button (index 0) stands for the highest value, 4, and the bottom one
    // for 0.
    setup.valuesReversed = true;
    build (state, setup);
}

FormantDelay_VowelButtonPanel::~FormantDelay_VowelButtonPanel() = default;

void FormantDelay_VowelButtonPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
    g.setColour (headerColour);
    PanelLayout::drawTitle (g, isLeft ? "Left" : "Right", headerArea, truncOf (0.85f, headerArea.getHeight()));
}

void FormantDelay_VowelButtonPanel::resized()
{
    const auto w = getWidth(), h = getHeight(), height = juce::jmax (h, 0);
    // The header is what stays above 88 % of the height: with h = 200, 200 − 176 leaves 24 pixels.
    headerArea = { 0, 0, w, h - juce::jmin (truncOf (0.88f, h), h) };

    const auto top = juce::jmin (height, truncOf (0.146f, h));
    // Each of the five buttons gets a fifth of what lies below top: h = 200 gives top 29 and a
    // height of trunc(0.2 × 171) = 34.
    const auto buttonHeight = truncOf (0.2f, height - top);

    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setBounds (1, top + i * buttonHeight, juce::jmax (0, w - 2), buttonHeight);
}

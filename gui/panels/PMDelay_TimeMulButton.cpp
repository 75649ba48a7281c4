#include "gui/panels/PMDelay_TimeMulButton.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::truncOf;

namespace
{
    constexpr int left = juce::Button::ConnectedOnLeft, right = juce::Button::ConnectedOnRight;
    constexpr int top = juce::Button::ConnectedOnTop, bottom = juce::Button::ConnectedOnBottom;
}

PMDelay_TimeMulButton::PMDelay_TimeMulButton (juce::AudioProcessorValueTreeState& valueTreeState)
{
    Setup setup;
    setup.parameterID = "pm_timemul";
    setup.buttons = { { "1x", right | bottom }, { "2x", left | right }, { "4x", left | right }, { "8x", left | bottom },
                      { "1.5", right | top },   { "3", left | right },  { "6", left | right },  { "12", left | top } };
    setup.radioGroup = 1006;
    setup.buttonLook = &timeMulButtonLook;
    setup.buttonColours = { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };
    setup.sliderName = "timemul";

    // The range of the eight multipliers; the binding replaces it with the parameter's.
    choiceSlider.setRange (0.0, 7.0, 0.0);
    build (valueTreeState, setup);
}

PMDelay_TimeMulButton::~PMDelay_TimeMulButton() = default;

void PMDelay_TimeMulButton::buttonClicked (juce::Button*)
{
    // The radio group reports the button it switches off while none is on yet; the clicked
    // button's own report then finds it on. A repeated click sets the value the slider holds,
    // which notifies nobody.
    for (int index = 0; index < tabButtons.size(); ++index)
    {
        if (tabButtons[index]->getToggleState())
        {
            choiceSlider.setValue ((double) index, juce::sendNotificationAsync);
            currentIndex = index;
            return;
        }
    }
}

void PMDelay_TimeMulButton::handleAsyncUpdate()
{
    const auto index = indexOfValue (choiceSlider.getValue());

    if (index == -1)
        return;

    for (int i = 0; i < tabButtons.size(); ++i)
        tabButtons[i]->setToggleState (i == index, juce::dontSendNotification);

    currentIndex = index;
}

void PMDelay_TimeMulButton::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
}

void PMDelay_TimeMulButton::resized()
{
    // A one-pixel margin on the left and top; the truncations leave the rest on the right and bottom.
    const auto cellWidth = truncOf (1.0f / numColumns, juce::jmax (getWidth() - 2, 0));
    const auto cellHeight = truncOf (1.0f / numRows, juce::jmax (getHeight() - 2, 0));

    for (int index = 0; index < tabButtons.size(); ++index)
    {
        const auto column = index % numColumns, row = index / numColumns;
        tabButtons[index]->setBounds (1 + column * cellWidth, 1 + row * cellHeight, cellWidth, cellHeight);
    }
}

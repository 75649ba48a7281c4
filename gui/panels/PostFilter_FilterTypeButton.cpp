/*
 * Builds the post filter's type selector as a display only. Its four buttons and its hidden slider
 * take no clicks, and the tab does not listen to its buttons. The owner passed in listens to the
 * slider and calls showIndex to light a button.
 */
#include "gui/panels/PostFilter_FilterTypeButton.h"

PostFilter_FilterTypeButton::PostFilter_FilterTypeButton (juce::AudioProcessorValueTreeState& valueTreeState,
                                                          juce::Slider::Listener* owner)
{
    Setup setup;
    setup.parameterID = "postfilter_filtertype";
    setup.buttons = { { "HP/LP" }, { "----" }, { "----" }, { "----" } };
    setup.radioGroup = 1002;
    setup.buttonLook = &filterModeButton2Look;
    setup.buttonColours = { juce::Colour (0x0012876F), juce::Colour (0x00252525), juce::Colour (0xFF35E3C1),
                            juce::Colour (0xFF525252) };
    setup.buttonsTakeMouseClicks = false;
    setup.tabListensToButtons = false;
    setup.sliderTakesMouseClicks = false;
    setup.sliderListener = owner;
    build (valueTreeState, setup);
}

PostFilter_FilterTypeButton::~PostFilter_FilterTypeButton() = default;

void PostFilter_FilterTypeButton::showIndex (int index)
{
    // An index with no button leaves the current selection unchanged.
    if (tabButtons[index] == nullptr)
        return;

    currentIndex = index;
    lightButton (index);
}

void PostFilter_FilterTypeButton::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[5]);
    g.setColour (colourPalette[36]);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}

void PostFilter_FilterTypeButton::resized()
{
    // A two-by-two grid with a gap of about two pixels, "HP/LP" at the top left.
    const auto w = getWidth(), h = getHeight();
    // Halving the size less two leaves a gap of at least two pixels. At a width of 101, each
    // button is 49 wide and the right column starts at 52, a gap of 3.
    const auto bw = (int) ((float) juce::jmax (w - 2, 0) * 0.5f);
    const auto bh = (int) ((float) juce::jmax (h - 2, 0) * 0.5f);

    tabButtons[0]->setBounds (0, 0, bw, bh);
    tabButtons[1]->setBounds (w - bw, 0, bw, bh);
    tabButtons[2]->setBounds (0, h - bh, bw, bh);
    tabButtons[3]->setBounds (w - bw, h - bh, bw, bh);
}

/*
 * Describes the three range buttons as a Setup for the choice-tab base, reads the chosen range
 * back from the base's hidden slider, and lays the buttons out as one joined row.
 */
#include "gui/panels/DelayTimeTab.h"

DelayTimeTab::DelayTimeTab (juce::AudioProcessorValueTreeState& valueTreeState, juce::Button::Listener* owner,
                            const juce::String& parameterID, bool compact)
    : compactLabels (compact ? 1 : 0)
{
    Setup setup;
    setup.parameterID = parameterID;
    // The edge flags join the three buttons into one segmented strip, with the outer buttons open
    // only toward the middle one.
    setup.buttons = {
        { compact ? "S" : "Short", juce::Button::ConnectedOnRight, "short", parameterID },
        { compact ? "M" : "Medium", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, "medium", parameterID },
        { compact ? "L" : "Long", juce::Button::ConnectedOnLeft, "long", parameterID },
    };
    setup.recogniseBy = RecogniseBy::componentName;
    setup.radioGroup = 1002;
    setup.buttonLook = &filterModeButtonLook;
    setup.buttonColours = { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };
    setup.owner = owner;
    setup.sliderName = "Filter Mode";
    build (valueTreeState, setup);
}

DelayTimeTab::~DelayTimeTab() = default;

int DelayTimeTab::rangeIndex() const
{
    return (int) choiceSlider.getValue();
}

void DelayTimeTab::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[6]);
}

void DelayTimeTab::resized()
{
    // Three equal buttons inside a one-pixel inset, "medium" centred between the other two.
    const auto w = getWidth(), h = getHeight();
    const auto innerWidth = juce::jmax (w - 2, 0), innerHeight = juce::jmax (h - 2, 0);
    // With w = 302 the inner width is 300 and buttonWidth is 100, so the buttons start at 1, at
    // 151 - 50 = 101 and at 302 - 1 - 100 = 201, and they touch without gaps.
    const auto buttonWidth = (int) ((float) innerWidth * 0.33333334f);
    // For any height of two or more this equals the one-pixel inset: for example, h = 21 gives 10
    // - 9 = 1.
    const auto y = h / 2 - innerHeight / 2;

    tabButtons[0]->setBounds (1, 1, buttonWidth, innerHeight);
    tabButtons[1]->setBounds (w / 2 - buttonWidth / 2, y, buttonWidth, innerHeight);
    tabButtons[2]->setBounds (w - 1 - buttonWidth, y, buttonWidth, innerHeight);
}

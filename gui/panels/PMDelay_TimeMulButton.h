#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** The PM delay's time multiplier: eight radio buttons "1x" "2x" "4x" "8x" over "1.5" "3" "6"
    "12", a grid of four by two drawn as one block, bound through the hidden slider to
    "pm_timemul".

    Unlike the other tabs it takes the selection from the toggle states: a click selects the
    first button that is on, and a change from the parameter side sets the toggle states
    directly, with no click sent back.
*/
class PMDelay_TimeMulButton : public Tavrel_ChoiceTab
{
public:
    static constexpr int numColumns = 4, numRows = 2;

    explicit PMDelay_TimeMulButton (juce::AudioProcessorValueTreeState& valueTreeState);
    ~PMDelay_TimeMulButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    void buttonClicked (juce::Button* button) override;
    void handleAsyncUpdate() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMDelay_TimeMulButton)
};

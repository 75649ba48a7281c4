#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** The pan pre/post switch of the delay-mode panels: "Pre" (0) applies the delay's pan before
    the delay, "Post" (1) after it. Two stacked buttons under a small up-pointing arrow, bound to
    "delaymain_panlocation".
*/
class SimpleDelayPanPrePostButton : public Tavrel_ChoiceTab
{
public:
    explicit SimpleDelayPanPrePostButton (juce::AudioProcessorValueTreeState& valueTreeState);
    ~SimpleDelayPanPrePostButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Path arrowPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDelayPanPrePostButton)
};

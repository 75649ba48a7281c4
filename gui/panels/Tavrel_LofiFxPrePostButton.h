#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** The lo-fi FX section's pre/post switch: "Pre" (0) puts the lo-fi effect before the delay,
    "Post" (1) after it. Two stacked text buttons on a dark rounded plate, bound to "lofi_prepost".
*/
class Tavrel_LofiFxPrePostButton : public Tavrel_ChoiceTab
{
public:
    explicit Tavrel_LofiFxPrePostButton (juce::AudioProcessorValueTreeState& state);
    ~Tavrel_LofiFxPrePostButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_LofiFxPrePostButton)
};

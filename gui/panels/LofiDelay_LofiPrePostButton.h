#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** A "Pre" (0) / "Post" (1) switch of a delay mode: two buttons side by side, drawn as one
    block, bound to the choice given at construction (the lo-fi delay's lo-fi stage, the formant
    delay's vowel filter).
*/
class LofiDelay_LofiPrePostButton : public Tavrel_ChoiceTab
{
public:
    LofiDelay_LofiPrePostButton (juce::AudioProcessorValueTreeState& valueTreeState, const juce::String& parameterID);
    ~LofiDelay_LofiPrePostButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LofiDelay_LofiPrePostButton)
};

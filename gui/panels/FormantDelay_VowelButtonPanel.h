#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** A vowel selector of the formant delay: the header "Left" or "Right" over a stack of five
    buttons, "a a a" (value 4) at the top down to "u u u" (value 0), bound to that side's vowel.

    A click writes its vowel once (the hidden slider follows asynchronously, and the report of
    the button the radio group switches off is no choice); a vowel arriving from the parameter
    side lights its button.
*/
class FormantDelay_VowelButtonPanel : public Tavrel_ChoiceTab
{
public:
    FormantDelay_VowelButtonPanel (juce::AudioProcessorValueTreeState& state, bool isLeft);
    ~FormantDelay_VowelButtonPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const bool isLeft;
    juce::Rectangle<int> headerArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormantDelay_VowelButtonPanel)
};

#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** The post-filter type tab: four buttons in a two-by-two grid ("HP/LP" and three "----") that
    show which post-filter type is active, bound to "postfilter_filtertype".

    It only shows the type: neither its buttons nor its hidden slider take the mouse. The owning
    post-filter panel listens to the hidden slider and, one asynchronous step later, lights the
    button of the new type through showIndex. That step must stay asynchronous: the attachment
    reports the parameter's value to the slider's listener while the tab is still being built.
*/
class PostFilter_FilterTypeButton : public Tavrel_ChoiceTab
{
public:
    PostFilter_FilterTypeButton (juce::AudioProcessorValueTreeState& valueTreeState, juce::Slider::Listener* owner);
    ~PostFilter_FilterTypeButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Selects the index and lights its button (the radio group switches the others off). An
        index with no button is ignored. */
    void showIndex (int index);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PostFilter_FilterTypeButton)
};

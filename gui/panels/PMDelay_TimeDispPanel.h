#pragma once

#include "gui/framework/Tavrel_GuiCommon.h"

/** The PM delay's time display: a dark rounded field with two seven-segment readouts side by
    side, time A on the left and time B on the right. The owning panel writes their texts; the
    display shows "000" in both until it does.
*/
class PMDelay_TimeDispPanel : public Tavrel_GuiCommon
{
public:
    PMDelay_TimeDispPanel();
    ~PMDelay_TimeDispPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Rectangle<float> frameBounds;
    juce::Label displayLabelA;
    juce::Label displayLabelB;

private:
    void setUpReadout (juce::Label& label);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMDelay_TimeDispPanel)
};

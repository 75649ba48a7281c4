#pragma once

#include "gui/framework/Tavrel_GuiCommon.h"

/** A legend beside the tilt knobs: the word "lo" over a level line crossed by a line falling to
    the right, or "hi" over one crossed by a line rising to the right. */
class TiltLoHiDisp : public Tavrel_GuiCommon
{
public:
    TiltLoHiDisp() = default;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool showsLow = true;
    juce::Rectangle<int> labelArea;
    juce::Rectangle<int> slopeArea;
    float lineThickness = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiltLoHiDisp)
};

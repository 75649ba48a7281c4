#pragma once

#include "gui/framework/Tavrel_ChoiceTab.h"

/** The bar of six delay-mode buttons under the delay-mode panel, bound to "delay_enginetype".

    It only shows the engine type: no button takes a mouse click, so the type changes through
    its parameter alone, and the bar lights the button of the new type. Only the simple mode's
    button is labelled; the other five read "----". The delay section container follows the same
    hidden slider to show the matching mode panel.
*/
class DelayModeTab : public Tavrel_ChoiceTab
{
public:
    explicit DelayModeTab (juce::AudioProcessorValueTreeState& valueTreeState);
    ~DelayModeTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int numModes = 6;

    // Each button's width as a share of the bar's (just under one sixth in single precision);
    // what the six leave over stays empty at the right.
    const float tabWidthRatio = 0.1666666f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayModeTab)
};

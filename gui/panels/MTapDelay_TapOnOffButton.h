#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/Tavrel_GuiCommon.h"

#include <array>

/** The tap grid of the multi-tap delay: eight independent tap toggles "Tap1" to "Tap8" in two
    columns and four rows, each bound to its own tap ("mtap_tap1" to "mtap_tap8"), and under them
    "Rnd", which sets a random on/off pattern, and "Rst", which switches every tap on. The toggle
    states are the pattern; the grid keeps none of its own.
*/
class MTapDelay_TapOnOffButton : public Tavrel_GuiCommon
{
public:
    static constexpr int numTaps = 8;

    explicit MTapDelay_TapOnOffButton (juce::AudioProcessorValueTreeState& valueTreeState);
    ~MTapDelay_TapOnOffButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Rnd" and "Rst". */
    void buttonClicked (juce::Button* button) override;

    std::array<juce::TextButton, numTaps> tapButtons;
    std::array<std::unique_ptr<ParameterBinding::ButtonAttachment>, numTaps> tapAttachments;
    juce::TextButton randomButton;
    juce::TextButton resetButton;

private:
    void setupTap (int index, juce::AudioProcessorValueTreeState& valueTreeState);
    void setupCommand (juce::TextButton& button, const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTapDelay_TapOnOffButton)
};

#pragma once

#include "gui/panels/FourColumnDelayPanel.h"
#include "gui/panels/MTapDelay_TapOnOffButton.h"

/** The delay-mode panel of the multi-tap delay (engine type 2), in three sections: DELAY over the
    two left columns (time knob with its label, "Sync" and the range tab; "Spread" and the tap
    grid beside them), then the FEEDBACK and OUTPUT sections every mode shares. The base's
    ping-pong button is built but bound to nothing and given no place.
*/
class MTapDelayPanel : public FourColumnDelayPanel
{
public:
    explicit MTapDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~MTapDelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Writes the delay time into the time label. */
    void handleAsyncUpdate() override;

    std::unique_ptr<DelayTimeTab> timeRangeTab;
    std::unique_ptr<MTapDelay_TapOnOffButton> tapGrid;
    juce::Slider timeKnob;
    Tavrel_PopupSlider spreadKnob;

private:
    void bindControls (juce::AudioProcessorValueTreeState& valueTreeState);
    void layoutDelaySection();

    // Declared after every control they bind, so each goes first.
    SliderAttachments sliderAttachments;
    ButtonAttachments buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTapDelayPanel)
};

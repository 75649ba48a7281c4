#pragma once

#include "gui/panels/FourColumnDelayPanel.h"
#include "gui/panels/LofiDelay_LofiPrePostButton.h"

/** The delay-mode panel of the lo-fi delay (engine type 3), in four columns: LOFI ("Bit Reduce"
    and "Down Samp" with two modulation knobs each, and the lo-fi stage's pre/post switch), DELAY
    (time knob, time label, "Sync", "PPong" and the range tab), and the FEEDBACK and OUTPUT
    sections every mode shares.
*/
class LofiDelayPanel : public FourColumnDelayPanel
{
public:
    explicit LofiDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~LofiDelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Writes the delay time into the time label. */
    void handleAsyncUpdate() override;

    std::unique_ptr<DelayTimeTab> timeRangeTab;
    juce::Slider timeKnob;
    Tavrel_PopupSlider bitReduceKnob;
    Tavrel_PopupSlider downSampKnob;
    std::unique_ptr<LofiDelay_LofiPrePostButton> prePostSwitch;

private:
    void bindControls (juce::AudioProcessorValueTreeState& valueTreeState);
    void layoutLofiColumn();

    // Declared after every control they bind, so each goes first.
    SliderAttachments sliderAttachments;
    ButtonAttachments buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LofiDelayPanel)
};

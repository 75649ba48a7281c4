#pragma once

#include "gui/panels/FourColumnDelayPanel.h"

/** The delay-mode panel of the dual delay (engine type 1): two delay lines, each with its own
    time knob, time label, "Sync" and ping-pong buttons and range tab (DELAY1 and DELAY2), beside
    the FEEDBACK and OUTPUT sections every mode shares and ten modulation-amount knobs. It places
    a pan pre/post switch of its own.

    A refresh rewrites one time label: the one of the delay whose control reported last.
*/
class DualDelayPanel : public FourColumnDelayPanel
{
public:
    explicit DualDelayPanel (juce::AudioProcessorValueTreeState& state);
    ~DualDelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A move of a time knob ("time1", "time2") chooses its delay's label for the next refresh. */
    void sliderValueChanged (juce::Slider* slider) override;

    /** A click report of a sync button ("sync1", "sync2") or a range button (by its tab's ID)
        does the same. */
    void buttonClicked (juce::Button* button) override;

    void handleAsyncUpdate() override;

    std::unique_ptr<DelayTimeTab> timeRangeTab1, timeRangeTab2;
    std::unique_ptr<SimpleDelayPanPrePostButton> dualPanPrePostSwitch;
    juce::Slider timeKnob1, timeKnob2;
    juce::Label timeLabel1, timeLabel2;
    juce::TextButton syncButton1, syncButton2;
    juce::TextButton pingPongButton1, pingPongButton2;

    // Which delay's label the next refresh rewrites: 0 or 1.
    int displaySelector = 0;

private:
    void setupTimeLabel (juce::Label& label);
    void setupDelayButtons (juce::TextButton& sync, const juce::String& syncId, juce::TextButton& pingPong);
    void bindControls (juce::AudioProcessorValueTreeState& state);
    void requestRefresh (int selector);

    // Declared after every control they bind, so each goes first.
    SliderAttachments sliderAttachments;
    ButtonAttachments buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualDelayPanel)
};

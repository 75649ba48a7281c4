#pragma once

#include "gui/panels/FourColumnDelayPanel.h"

/** The delay-mode panel of the dual delay (engine type 1): two delay lines, each with its own
    time knob, time label, "Sync" and ping-pong buttons and range tab (DELAY1 and DELAY2), beside
    the FEEDBACK and OUTPUT sections every mode shares and ten modulation-amount knobs. It places
    a pan pre/post switch of its own.

    A refresh rewrites the time label of each delay whose control reported since the last one:
    usually one, both where a host moved both delays within a frame.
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

    // The delay that reported last: 0 or 1. Its label is rewritten by the next refresh.
    int displaySelector = 0;

private:
    void setupTimeLabel (juce::Label& label);
    void setupDelayButtons (juce::TextButton& sync, const juce::String& syncId, juce::TextButton& pingPong);
    void bindControls (juce::AudioProcessorValueTreeState& state);
    void requestRefresh (int selector);

    // The labels the next refresh rewrites besides the last reporter's, a bit each.
    int labelsToRefresh = 0;

    // Declared after every control they bind, so each goes first.
    SliderAttachments sliderAttachments;
    ButtonAttachments buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualDelayPanel)
};

#pragma once

#include "gui/framework/Tavrel_DelayModePanelBase.h"
#include "gui/panels/DelayTimeTab.h"

#include <memory>
#include <vector>

/** The delay-mode panel of the simple delay (engine type 0), every control bound to a host
    parameter: the shared controls of the mode panels plus the "Time" and "Offset" knobs and the
    time-range tab, in three columns (DELAY, FEEDBACK, OUTPUT). The time label shows the delay
    time in milliseconds, or the note division while the delay is synchronised to the tempo.
*/
class SimpleDelayPanel : public Tavrel_DelayModePanelBase
{
public:
    explicit SimpleDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~SimpleDelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Any move of the time knob: one refresh of the time label for a burst of changes. */
    void sliderValueChanged (juce::Slider*) override;

    /** Any click report of the sync button or a range button: likewise. */
    void buttonClicked (juce::Button*) override;

    void handleAsyncUpdate() override;

    /** Writes the delay time into the time label from the knob, the sync button and the range. */
    void updateTimeDisplay();

    std::unique_ptr<DelayTimeTab> timeRangeTab;
    Tavrel_PopupSlider timeKnob;
    Tavrel_PopupSlider offsetKnob;

    // Right edge of the DELAY column and left edge of the OUTPUT column, as shares of the width.
    const float delayColumnRatio = 0.4f;
    const float outputColumnRatio = 0.7f;

private:
    void bindControls (juce::AudioProcessorValueTreeState& valueTreeState);
    void layoutDelayColumn (int columnWidth);
    void layoutFeedbackAndOutput (int delayRight, int outputLeft);

    std::vector<std::unique_ptr<ParameterBinding::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<ParameterBinding::ButtonAttachment>> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDelayPanel)
};

#pragma once

#include "gui/panels/FormantDelay_VowelButtonPanel.h"
#include "gui/panels/FourColumnDelayPanel.h"
#include "gui/panels/LofiDelay_LofiPrePostButton.h"

/** The delay-mode panel of the formant delay (engine type 4), in four columns: VOWEL (the left
    and right vowel selectors with two modulation knobs under each, the "Smooth" slider and the
    vowel filter's pre/post switch), DELAY (time knob, time label, "Sync", "PPong" and the range
    tab), and the FEEDBACK and OUTPUT sections every mode shares.
*/
class FormantDelayPanel : public FourColumnDelayPanel
{
public:
    explicit FormantDelayPanel (juce::AudioProcessorValueTreeState& state);
    ~FormantDelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Writes the delay time into the time label. */
    void handleAsyncUpdate() override;

    std::unique_ptr<DelayTimeTab> timeRangeTab;
    juce::Slider timeKnob;
    std::unique_ptr<FormantDelay_VowelButtonPanel> leftVowelPanel, rightVowelPanel;
    juce::Slider smoothSlider;
    std::unique_ptr<LofiDelay_LofiPrePostButton> vowelPrePostSwitch;

private:
    void setupSmoothSlider();
    void bindControls (juce::AudioProcessorValueTreeState& state);
    void layoutVowelColumn();

    // Declared after every control they bind, so each goes first.
    SliderAttachments sliderAttachments;
    ButtonAttachments buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormantDelayPanel)
};

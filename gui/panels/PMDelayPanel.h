#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/Tavrel_DelayModePanelBase.h"
#include "gui/panels/PMDelay_TimeDispPanel.h"
#include "gui/panels/PMDelay_TimeMulButton.h"

#include <array>

/** The PM delay mode's panel: two short delays, A and B, in four sections side by side.

    DELAY holds a time knob per delay over a shared "Adjust" knob that scales both times between
    half and full, the three-digit time readouts, "Repeat Hold" with "Rev" and the time
    multiplier; FEEDBACK a level knob, a phase-invert toggle and a hi-cut knob per delay; Mix a
    level knob and a pan slider per delay; OUTPUT the pan, pan switch, level and gain every mode
    shares. The readouts are computed here from the knobs' positions.
*/
class PMDelayPanel : public Tavrel_DelayModePanelBase
{
public:
    static constexpr int pmTimeMaxIndex = 59;

    // The delay times the time knobs step through, in milliseconds.
    static constexpr std::array<float, pmTimeMaxIndex + 1> pmTimeTable {
        0.0f,  0.5f,  1.0f,  2.0f,  3.0f,  5.0f,  7.0f,  10.0f, 11.0f, 13.0f,
        15.0f, 17.0f, 19.0f, 20.0f, 23.0f, 25.0f, 29.0f, 30.0f, 31.0f, 35.0f,
        37.0f, 40.0f, 41.0f, 43.0f, 45.0f, 47.0f, 50.0f, 53.0f, 55.0f, 59.0f,
        60.0f, 61.0f, 65.0f, 67.0f, 70.0f, 71.0f, 73.0f, 75.0f, 79.0f, 80.0f,
        83.0f, 85.0f, 90.0f, 95.0f, 97.0f, 100.0f, 105.0f, 110.0f, 113.0f, 115.0f,
        120.0f, 125.0f, 128.0f, 135.0f, 155.0f, 175.0f, 195.0f, 215.0f, 235.0f, 256.0f,
    };

    explicit PMDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~PMDelayPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;

    /** The factor the "Adjust" knob's value scales both times by: 0.5 at 0 to 1 at 1. */
    static float adjustFactor (double adjustValue);

    /** A readout: the table time the knob's value points at, scaled and floored, at least three digits. */
    static juce::String timeReadout (double timeValue, float factor);

    std::unique_ptr<PMDelay_TimeMulButton> timeMulTab;
    juce::Slider timeKnobA;
    juce::Slider timeKnobB;
    juce::Slider adjustKnob;
    juce::Label adjustLabel;
    juce::TextButton holdButton;
    juce::TextButton holdReverseButton;
    juce::TextButton phaseInvertButtonA;
    juce::TextButton phaseInvertButtonB;
    Tavrel_PopupSlider feedbackKnobA;
    Tavrel_PopupSlider feedbackKnobB;
    juce::TextButton crossFeedbackButton;
    Tavrel_PopupSlider hiCutKnobA;
    Tavrel_PopupSlider hiCutKnobB;
    Tavrel_PopupSlider mixKnobA;
    Tavrel_PopupSlider mixKnobB;
    CenterSnapSlider panSliderA;
    CenterSnapSlider panSliderB;

    // Declared after every control they bind, so each binding goes before its control.
    std::array<std::unique_ptr<ParameterBinding::SliderAttachment>, 26> sliderAttachments;
    std::array<std::unique_ptr<ParameterBinding::ButtonAttachment>, 5> buttonAttachments;

    PMDelay_TimeDispPanel timeDisplay;

    // The right edges of the DELAY, FEEDBACK and Mix sections, as fractions of the width.
    const float delaySectionEnd = 0.35f, feedbackSectionEnd = 0.6f, mixSectionEnd = 0.723f;

private:
    void setupTimeKnob (juce::Slider& knob, const juce::String& name, double doubleClickValue);
    // A level or cut knob of the mode; no parameter carries it, so it shows the plain scale of its travel.
    void setupLevelKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind, double doubleClickValue);
    void setupPanSlider (CenterSnapSlider& slider, const juce::String& name);
    void setupFlatToggle (juce::TextButton& button, const juce::String& text, int connectedEdges,
                          juce::Button::Listener* listener = nullptr);
    void bindControls (juce::AudioProcessorValueTreeState& valueTreeState);

    void writeReadout (juce::Label& readout, const juce::Slider& timeKnob, float factor);

    void layoutDelaySection (int x1);
    void layoutFeedbackSection (int x1, int x2);
    void layoutMixSection (int x2, int x3);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PMDelayPanel)
};

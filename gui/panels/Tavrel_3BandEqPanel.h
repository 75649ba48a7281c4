#pragma once

#include "gui/panels/PostFilterSubPanel.h"

#include <array>

/** The three-band equaliser's sub-panel: the "Low", "Mid" and "High" gains over their three
    "Freq" knobs, in three columns. */
class Tavrel_3BandEqPanel : public PostFilterSubPanel
{
public:
    explicit Tavrel_3BandEqPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~Tavrel_3BandEqPanel() override;

    void resized() override;

    CenterSnapSlider lowGainKnob;
    CenterSnapSlider midGainKnob;
    CenterSnapSlider highGainKnob;
    Tavrel_PopupSlider lowFreqKnob;
    Tavrel_PopupSlider midFreqKnob;
    Tavrel_PopupSlider highFreqKnob;

    std::array<std::unique_ptr<ParameterBinding::SliderAttachment>, 6> attachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_3BandEqPanel)
};

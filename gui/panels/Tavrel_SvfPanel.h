#pragma once

#include "gui/panels/PostFilterSubPanel.h"

#include <array>

/** The state-variable filter's sub-panel: "Cutoff" and "Reso" side by side, the cutoff's two
    modulation amounts under "Cutoff", and the "Morph" slider from low-pass through band-pass to
    high-pass along the bottom. */
class Tavrel_SvfPanel : public PostFilterSubPanel
{
public:
    explicit Tavrel_SvfPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~Tavrel_SvfPanel() override;

    void resized() override;

    Tavrel_PopupSlider cutoffKnob;
    Tavrel_PopupSlider resoKnob;
    juce::Slider morphSlider;
    std::array<CenterSnapSlider, 2> cutoffModKnobs;

    std::array<std::unique_ptr<ParameterBinding::SliderAttachment>, 5> attachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_SvfPanel)
};

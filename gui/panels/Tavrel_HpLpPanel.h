#pragma once

#include "gui/panels/PostFilterSubPanel.h"

/** The post filter's HP/LP controls: the "Lo Cut" and "Hi Cut" knobs side by side. */
class Tavrel_HpLpPanel : public PostFilterSubPanel
{
public:
    explicit Tavrel_HpLpPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~Tavrel_HpLpPanel() override;

    void resized() override;

    Tavrel_PopupSlider loCutKnob;
    Tavrel_PopupSlider hiCutKnob;

private:
    std::unique_ptr<ParameterBinding::SliderAttachment> loCutAttachment;
    std::unique_ptr<ParameterBinding::SliderAttachment> hiCutAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_HpLpPanel)
};

#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/SectionHeader.h"

/** The ducker section: an on/off switch, the source switch ("In" or "Out", with the caption
    "Source Signal >> " before it) and the "Sens", "Attack" and "Release" knobs, under the header
    "DUCKER". Bound to "ducker_onoff", "ducker_source", "ducker_sens", "ducker_attack" and
    "ducker_release".
*/
class Tavrel_DuckerPanelMain : public Tavrel_GuiCommon
{
public:
    explicit Tavrel_DuckerPanelMain (juce::AudioProcessorValueTreeState& state);
    ~Tavrel_DuckerPanelMain() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    SectionHeader::Style headerStyle() const noexcept  { return { headerHeightRatio, 0.11f, 0.6f, 0.75f }; }

    juce::TextButton onOffButton;
    juce::TextButton sourceButton;
    juce::Label sourceLabel;
    Tavrel_PopupSlider sensKnob;
    Tavrel_PopupSlider attackKnob;
    Tavrel_PopupSlider releaseKnob;

private:
    std::unique_ptr<ParameterBinding::ButtonAttachment> onOffAttachment, sourceAttachment;
    std::unique_ptr<ParameterBinding::SliderAttachment> sensAttachment, attackAttachment, releaseAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_DuckerPanelMain)
};

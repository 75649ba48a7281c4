#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/SectionHeader.h"
#include "gui/panels/Tavrel_LofiFxPrePostButton.h"

/** The lo-fi FX section: an on/off switch, the pre/post switch that places the effect before or
    after the delay, and the "Bit Reduce" and "Down Samp" knobs, under the header "LOFI FX".
    Bound to "lofi_onoff", "lofi_prepost", "lofi_bitreduce" and "lofi_downsamp".
*/
class Tavrel_LofiFxPanel : public Tavrel_GuiCommon
{
public:
    explicit Tavrel_LofiFxPanel (juce::AudioProcessorValueTreeState& state);
    ~Tavrel_LofiFxPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    SectionHeader::Style headerStyle() const noexcept  { return { headerHeightRatio, 0.11f, 0.6f, 0.7f }; }

    std::unique_ptr<Tavrel_LofiFxPrePostButton> prePostTab;
    juce::TextButton onOffButton;
    Tavrel_PopupSlider downSampKnob;
    Tavrel_PopupSlider bitReduceKnob;

private:
    std::unique_ptr<ParameterBinding::ButtonAttachment> onOffAttachment;
    std::unique_ptr<ParameterBinding::SliderAttachment> downSampAttachment, bitReduceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_LofiFxPanel)
};

#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/SectionHeader.h"
#include "gui/panels/VekLevelMeterUnit.h"

/** The output section: the "Dry" and "Wet" level knobs, the "Limit" and "Bypass" switches, the
    output-lock toggle and the stereo level meter, under the header "OUTPUT".

    The knobs and switches are bound to "output_dry", "output_wet", "output_limit" and
    "output_bypass". The lock toggle (component ID "outLock") is no parameter: it reports its
    clicks to the listener given at construction, the editor. The four modulation-amount knobs of
    dry and wet are bound by ID to amounts no parameter holds; they are never placed or shown.
*/
class Tavrel_OutputPanel : public Tavrel_GuiCommon
{
public:
    Tavrel_OutputPanel (juce::AudioProcessorValueTreeState& state, juce::Button::Listener* lockListener,
                        juce::Value meterLeft, juce::Value meterRight, bool outputLocked);
    ~Tavrel_OutputPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The painted band is taller than the band the lock toggle is centred in.
    SectionHeader::Style headerStyle() const noexcept  { return { headerHeightRatio * 1.137f, 0.03f, 0.67f, 0.7f }; }

    Tavrel_PopupSlider dryKnob;
    Tavrel_PopupSlider wetKnob;
    juce::TextButton limitButton;
    juce::TextButton bypassButton;
    juce::TextButton lockButton;
    CenterSnapSlider dryModKnob1, dryModKnob2, wetModKnob1, wetModKnob2;
    VekLevelMeterUnit levelMeter;

private:
    void layoutLockToggle (int w, int h);
    void layoutKnobs (int w, int h);
    void layoutSwitchesAndMeter (int w, int h);

    std::unique_ptr<ParameterBinding::SliderAttachment> dryAttachment, wetAttachment, dryMod1Attachment,
                                                        dryMod2Attachment, wetMod1Attachment, wetMod2Attachment;
    std::unique_ptr<ParameterBinding::ButtonAttachment> limitAttachment, bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_OutputPanel)
};

#pragma once

#include "gui/framework/ParameterBinding.h"
#include "gui/framework/Tavrel_GuiCommon.h"

#include <memory>
#include <vector>

/** The input section: the input stage's drive gain, level, low cut and high cut in a two-by-two
    grid of knobs ("Gain" and "Level" above, "Lo Cut" and "Hi Cut" below), each showing its value
    in its popup while dragged. The section's title is the container's.
*/
class Tavrel_InputPanelMain : public Tavrel_GuiCommon
{
public:
    explicit Tavrel_InputPanelMain (juce::AudioProcessorValueTreeState& valueTreeState);
    ~Tavrel_InputPanelMain() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    Tavrel_PopupSlider inputLevelKnob;
    Tavrel_PopupSlider inputGainKnob;
    Tavrel_PopupSlider inputLoCutKnob;
    Tavrel_PopupSlider inputHiCutKnob;

private:
    std::vector<std::unique_ptr<ParameterBinding::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_InputPanelMain)
};

#pragma once

#include "gui/panels/PostFilterSubPanel.h"
#include "gui/panels/TiltLoHiDisp.h"

#include <array>

/** The tilt equaliser's sub-panel: "Tilt" over the crossover "Freq", centred, between a "lo"
    legend on the left and a "hi" legend on the right. */
class Tavrel_TiltPanel : public PostFilterSubPanel
{
public:
    explicit Tavrel_TiltPanel (juce::AudioProcessorValueTreeState& valueTreeState);
    ~Tavrel_TiltPanel() override;

    void resized() override;

    CenterSnapSlider tiltKnob;
    Tavrel_PopupSlider freqKnob;

    std::array<std::unique_ptr<ParameterBinding::SliderAttachment>, 2> attachments;

    TiltLoHiDisp lowLegend;
    TiltLoHiDisp highLegend;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_TiltPanel)
};

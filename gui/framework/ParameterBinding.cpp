#include "gui/framework/ParameterBinding.h"

namespace ParameterBinding
{
    bool isHeld (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    {
        return state.getParameter (parameterID) != nullptr;
    }

    std::unique_ptr<SliderAttachment> bindSlider (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Slider& slider)
    {
        if (auto* parameter = state.getParameter (parameterID))
            return std::make_unique<SliderAttachment> (*parameter, slider);

        slider.setRange (0.0, 1.0, 0.0);
        return nullptr;
    }

    std::unique_ptr<ButtonAttachment> bindButton (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Button& button)
    {
        if (auto* parameter = state.getParameter (parameterID))
            return std::make_unique<ButtonAttachment> (*parameter, button);

        return nullptr;
    }
}

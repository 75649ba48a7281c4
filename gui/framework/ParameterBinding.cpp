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
        if (isHeld (state, parameterID))
            return std::make_unique<SliderAttachment> (state, parameterID, slider);

        slider.setRange (0.0, 1.0, 0.0);
        return nullptr;
    }

    std::unique_ptr<ButtonAttachment> bindButton (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Button& button)
    {
        if (isHeld (state, parameterID))
            return std::make_unique<ButtonAttachment> (state, parameterID, button);

        return nullptr;
    }
}

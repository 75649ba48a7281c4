#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Binds the editor's controls to parameters by ID.

    Panels bind controls to IDs the parameter state holds and to IDs it does not (the modulation
    amounts, the other delay modes and filters). A held ID gets the framework's attachment, which
    gives the control the parameter's range, default and value and keeps the two in step. An ID
    the state does not hold leaves the control inert: a slider gets the range 0 to 1 with no step
    and keeps its value and double-click setting, a button is left alone, and no attachment is
    made, so nothing reaches or leaves a parameter.
*/
namespace ParameterBinding
{
    // Without the undo manager: the processor alone decides where undo steps begin and end.
    using SliderAttachment = juce::SliderParameterAttachment;
    using ButtonAttachment = juce::ButtonParameterAttachment;

    /** The slider's attachment, or null for an ID the state does not hold. */
    std::unique_ptr<SliderAttachment> bindSlider (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Slider& slider);

    /** The button's attachment, or null for an ID the state does not hold. */
    std::unique_ptr<ButtonAttachment> bindButton (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Button& button);

    /** Whether the state holds a parameter of this ID. */
    bool isHeld (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
}

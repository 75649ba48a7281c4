#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

/** Binds the editor's controls to parameters by ID.

    Panels bind controls to IDs the parameter state holds and to IDs it does not (the modulation
    amounts, the other delay modes and filters). A held ID gets the framework's attachment, which
    gives the control the parameter's range, default and value and keeps the two in step. An ID
    the state does not hold leaves the control inert: a slider gets the range 0 to 1 with no step
    and keeps its value and double-click setting, a button is left alone, and no attachment is
    made, so nothing reaches or leaves a parameter.

    A parameter changed on the message thread reaches its control at once. One changed on another
    thread (a host's audio or automation thread) reaches it at the next display frame, which shows
    the value the parameter holds then: however densely a host automates, each control is moved at
    most once a frame and the writes post no message, so the message thread stays free for the
    user's input.
*/
namespace ParameterBinding
{
    // How often the changes made on other threads reach their controls: every second frame of a
    // 60 Hz display. With every knob moving, repainting them at 60 Hz took half the message
    // thread's time.
    constexpr int frameIntervalMs = 33;

    class FrameClock;

    /** Follows one parameter for a control: `show` gets each new plain value on the message thread,
        at once for a change made there, at the next frame for one made elsewhere. The control's
        own changes go to the parameter as JUCE's attachments send them, gestures included, and
        without the undo manager: the processor alone decides where undo steps begin and end. */
    class ParameterLink : private juce::AudioProcessorParameter::Listener
    {
    public:
        ParameterLink (juce::RangedAudioParameter& parameter, std::function<void (float)> show);
        ~ParameterLink() override;

        // Shows the parameter's current value now.
        void showCurrentValue();

        void beginGesture();
        void setValueAsPartOfGesture (float plainValue);
        void endGesture();
        void setValueAsCompleteGesture (float plainValue);

        // Message thread, at each frame: shows the parameter's value if another thread changed it.
        void showIfChangedElsewhere();

        // While the parameter's value is being shown: the control's report of it is no change.
        bool isShowing() const noexcept    { return showing; }

    private:
        void parameterValueChanged (int, float newValue) override;
        void parameterGestureChanged (int, bool) override {}
        void showNormalised (float normalised);

        juce::RangedAudioParameter& parameter;
        std::function<void (float)> show;
        bool showing = false;

        // Raised by any thread other than the message thread once it has changed the parameter,
        // taken by the message thread at the next frame.
        std::atomic<bool> changedElsewhere { false };

        juce::SharedResourcePointer<FrameClock> frames;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterLink)
    };

    /** Keeps a slider and a parameter in step: the parameter's range, skew and step, its default
        as the double-click value, its texts; a drag is one gesture. */
    class SliderAttachment : private juce::Slider::Listener
    {
    public:
        SliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider);
        ~SliderAttachment() override;

    private:
        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override    { link.beginGesture(); }
        void sliderDragEnded (juce::Slider*) override      { link.endGesture(); }

        juce::Slider& slider;
        ParameterLink link;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAttachment)
    };

    /** Keeps a toggle button and a parameter in step: on from 0.5; a click is a whole gesture. */
    class ButtonAttachment : private juce::Button::Listener
    {
    public:
        ButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button);
        ~ButtonAttachment() override;

    private:
        void buttonClicked (juce::Button*) override;

        juce::Button& button;
        ParameterLink link;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonAttachment)
    };

    /** The slider's attachment, or null for an ID the state does not hold. */
    std::unique_ptr<SliderAttachment> bindSlider (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Slider& slider);

    /** The button's attachment, or null for an ID the state does not hold. */
    std::unique_ptr<ButtonAttachment> bindButton (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Button& button);

    /** Whether the state holds a parameter of this ID. */
    bool isHeld (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);
}

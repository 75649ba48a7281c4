/*
 * Ties controls to parameters through links. Each ParameterLink listens to one parameter and
 * registers with a single shared FrameClock, which polls every link on the message thread each
 * frameIntervalMs. A change made on the message thread is shown at once. A change from another
 * thread only raises an atomic flag, which the clock's next tick consumes. SliderAttachment and
 * ButtonAttachment each own one link and push the control's edits through it as host-notifying
 * gestures. They use the link's showing flag to ignore the control's echo of a value just shown.
 * bindSlider and bindButton make an attachment only for an ID the state holds.
 */
#include "gui/framework/ParameterBinding.h"

#include <algorithm>
#include <vector>

namespace ParameterBinding
{
    /** The message-thread timer shared by every link: at each frame, each link shows what another
        thread changed since the last. Links join and leave on the message thread. */
    class FrameClock : private juce::Timer
    {
    public:
        // Each link holds the clock through a SharedResourcePointer, so the clock is created with
        // the first link and deleted after the last one. Its timer runs for the clock's whole
        // lifetime.
        FrameClock()    { startTimer (frameIntervalMs); }

        void add (ParameterLink& link)       { links.push_back (&link); }
        // Each link adds itself once in its constructor and removes itself in its destructor, so
        // the pointer being erased is present.
        void remove (ParameterLink& link)    { links.erase (std::find (links.begin(), links.end(), &link)); }

    private:
        // By index: a control's refresh may take links away; one skipped waits for the next frame.
        void timerCallback() override
        {
            for (size_t i = 0; i < links.size(); ++i)
                links[i]->showIfChangedElsewhere();
        }

        std::vector<ParameterLink*> links;
    };

    //==============================================================================
    ParameterLink::ParameterLink (juce::RangedAudioParameter& p, std::function<void (float)> showPlainValue)
        : parameter (p), show (std::move (showPlainValue))
    {
        // The destructor undoes these two steps in reverse order, so the parameter stops calling
        // this link before the link leaves the clock.
        frames->add (*this);
        parameter.addListener (this);
    }

    ParameterLink::~ParameterLink()
    {
        parameter.removeListener (this);
        frames->remove (*this);
    }

    void ParameterLink::showCurrentValue()
    {
        showNormalised (parameter.getValue());
    }

    void ParameterLink::beginGesture()
    {
        parameter.beginChangeGesture();
    }

    void ParameterLink::setValueAsPartOfGesture (float plainValue)
    {
        // The comparison is made in normalised form, so a drag that reports the same position
        // again sends nothing to the host.
        const auto normalised = parameter.convertTo0to1 (plainValue);

        if (parameter.getValue() != normalised)
            parameter.setValueNotifyingHost (normalised);
    }

    void ParameterLink::endGesture()
    {
        parameter.endChangeGesture();
    }

    void ParameterLink::setValueAsCompleteGesture (float plainValue)
    {
        const auto normalised = parameter.convertTo0to1 (plainValue);

        // A click writes only a value that differs from the current one, and wraps that write in
        // its own begin/end pair, so a click that changes nothing records no gesture.
        if (parameter.getValue() == normalised)
            return;

        beginGesture();
        parameter.setValueNotifyingHost (normalised);
        endGesture();
    }

    // Any thread. On another thread only the flag is stored: no lock, no allocation, no message.
    void ParameterLink::parameterValueChanged (int, float newValue)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            showNormalised (newValue);
        else
            changedElsewhere.store (true);
    }

    // The flag is taken before the value is read, so a change made after the read raises it again
    // for the next frame. The value is the parameter's own at this moment: a notification can
    // arrive after a later write of another thread, and what it carried is no longer held.
    void ParameterLink::showIfChangedElsewhere()
    {
        if (changedElsewhere.exchange (false))
            showNormalised (parameter.getValue());
    }

    void ParameterLink::showNormalised (float normalised)
    {
        // ScopedValueSetter restores the previous flag on exit, so a nested show keeps it raised
        // until the outermost show returns. Both show lambdas notify synchronously, which makes
        // the control's report arrive inside this scope, where the attachments ignore it.
        const juce::ScopedValueSetter<bool> showingValue (showing, true);
        show (parameter.convertFrom0to1 (normalised));
    }

    //==============================================================================
    namespace
    {
        // One of the parameter's conversions over whatever start and end the slider's range holds.
        template <typename Convert>
        auto overSliderRange (juce::NormalisableRange<float> range, Convert convert)
        {
            // The lambda is mutable because it overwrites the ends of its own copy of the range on
            // every call. That copy keeps the parameter's skew, step and custom mapping, and only
            // the ends follow the slider's.
            return [range, convert] (double start, double end, double value) mutable {
                range.start = (float) start;
                range.end = (float) end;
                return (double) convert (range, (float) value);
            };
        }

        juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
        {
            const auto& range = parameter.getNormalisableRange();

            // The conversions go through the parameter's own range functions, so a parameter with
            // a custom mapping maps the same way on the slider as in the processor.
            juce::NormalisableRange<double> result {
                (double) range.start, (double) range.end,
                overSliderRange (range, [] (const auto& r, float normalised) { return r.convertFrom0to1 (normalised); }),
                overSliderRange (range, [] (const auto& r, float mapped) { return r.convertTo0to1 (mapped); }),
                overSliderRange (range, [] (const auto& r, float mapped) { return r.snapToLegalValue (mapped); })
            };

            // The step and skew are copied onto the result as well, so the slider's own range
            // carries them too.
            result.interval = range.interval;
            result.skew = range.skew;
            result.symmetricSkew = range.symmetricSkew;
            return result;
        }
    }

    SliderAttachment::SliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& s)
        : slider (s), link (parameter, [this] (float plainValue) { slider.setValue (plainValue, juce::sendNotificationSync); })
    {
        slider.valueFromTextFunction = [&parameter] (const juce::String& text) {
            return (double) parameter.convertFrom0to1 (parameter.getValueForText (text));
        };
        slider.textFromValueFunction = [&parameter] (double value) {
            // Slider text comes from plain value to normalised value to the parameter's own text,
            // with no length limit. Typed text takes the reverse path.
            return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
        };
        slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
        // The range is set before the current value is shown, so that value is not clamped to the
        // slider's previous range.
        slider.setNormalisableRange (sliderRangeOf (parameter));

        link.showCurrentValue();
        // This calls the slider's change hook once by hand, because setValue notifies nothing when
        // the value already equals the one shown.
        slider.valueChanged();
        // The listener is added last, so the initial show above cannot reach sliderValueChanged
        // and be written back to the parameter.
        slider.addListener (this);
    }

    SliderAttachment::~SliderAttachment()
    {
        slider.removeListener (this);
    }

    void SliderAttachment::sliderValueChanged (juce::Slider*)
    {
        // A parameter change sets the slider synchronously inside showNormalised, and that report
        // is skipped here so it is not written back.
        if (! link.isShowing())
            link.setValueAsPartOfGesture ((float) slider.getValue());
    }

    //==============================================================================
    ButtonAttachment::ButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& b)
        : button (b),
          link (parameter, [this] (float plainValue) { button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync); })
    {
        link.showCurrentValue();
        button.addListener (this);
    }

    ButtonAttachment::~ButtonAttachment()
    {
        button.removeListener (this);
    }

    void ButtonAttachment::buttonClicked (juce::Button*)
    {
        if (! link.isShowing())
            link.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
    }

    //==============================================================================
    bool isHeld (const juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
    {
        return state.getParameter (parameterID) != nullptr;
    }

    std::unique_ptr<SliderAttachment> bindSlider (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterID, juce::Slider& slider)
    {
        if (auto* parameter = state.getParameter (parameterID))
            return std::make_unique<SliderAttachment> (*parameter, slider);

        // A slider whose ID is not held gets a continuous range from 0 to 1 and keeps its current
        // value. A button in the same case is left as it is.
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

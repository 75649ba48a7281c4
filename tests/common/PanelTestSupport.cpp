/*
 * Reads and drives panels from a test thread that is also the message thread. Rig's helpers reach
 * parameters by ID through the processor's value tree state. The finders walk the component tree
 * depth first. The mouse helpers build events from the main mouse source and call the component's
 * handlers directly. The click helpers then drain the message loop, so whatever a click queues is
 * delivered before they return. AssertionCounter puts itself in as the current logger and restores
 * the previous one when destroyed, so counters must end in the reverse order of their creation.
 */
#include "PanelTestSupport.h"

#include "gui/framework/ParameterBinding.h"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <thread>

namespace PanelTest
{
    AssertionCounter::AssertionCounter() : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }

    AssertionCounter::~AssertionCounter()
    {
        juce::Logger::setCurrentLogger (previous);
    }

    void AssertionCounter::logMessage (const juce::String& message)
    {
        // Only assertion messages are counted. Their place is the text after the last space, so a
        // message ending in "x.cpp:12" is matched against "x.cpp:12". Every message, counted or
        // not, still goes to stderr.
        if (message.startsWith ("JUCE Assertion failure") && ! allowedPlaces.contains (message.fromLastOccurrenceOf (" ", false, false)))
            ++failures;

        std::cerr << message << std::endl;
    }

    //==============================================================================
    Rig::Rig() = default;
    Rig::~Rig() = default;

    juce::RangedAudioParameter& Rig::parameter (const juce::String& id)
    {
        auto* result = state().getParameter (id);

        // An unknown ID throws instead of returning null, so every helper below fails the test
        // rather than dereferencing nothing.
        if (result == nullptr)
            throw std::invalid_argument ("no parameter " + id.toStdString());

        return *result;
    }

    void Rig::setFromHost (const juce::String& id, float normalised)
    {
        parameter (id).setValueNotifyingHost (normalised);
    }

    float Rig::normalisedValue (const juce::String& id)
    {
        return parameter (id).getValue();
    }

    float Rig::plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        // The normalised value is mapped back through the parameter's range: for a linear range of
        // 0 to 10, 0.25 gives 2.5.
        return p.convertFrom0to1 (p.getValue());
    }

    std::vector<float> Rig::allNormalisedValues()
    {
        std::vector<float> values;

        // The order is that of processor.getParameters().
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    void Rig::loadState (std::initializer_list<std::pair<const char*, float>> values)
    {
        // Starting from the current state is what keeps every ID not listed at its present value;
        // listed IDs overwrite their attributes.
        auto element = processor.createStateXml();

        for (const auto& [id, value] : values)
            element.setAttribute (id, (double) value);

        const auto result = processor.readStateXml (&element);
        // A rejected state is a non-fatal failure, so the test goes on.
        EXPECT_TRUE (result.accepted);
    }

    //==============================================================================
    bool untilNextFrame()
    {
        // The parameter starts at 0, so the later write of 1 is a change the binding must show.
        juce::AudioParameterFloat mark ({ "frame_mark", 1 }, "Frame mark", 0.0f, 1.0f, 0.0f);
        juce::Slider shown;
        const ParameterBinding::SliderAttachment attachment (mark, shown);

        // The write is made on another thread and joined, so it is pending before the loop is
        // pumped, as a host's write would be.
        std::thread ([&mark] { mark.setValueNotifyingHost (1.0f); }).join();

        // The slider reaches 1 only when the binding has run a frame after the write; false after
        // the patience time.
        return MessageLoop::pumpUntil ([&shown] { return shown.getValue() == 1.0; });
    }

    //==============================================================================
    juce::Component* findChild (juce::Component& root, const std::function<bool (juce::Component&)>& matches)
    {
        // A child's whole subtree is searched before its next sibling. The root itself is never
        // tested.
        for (auto* child : root.getChildren())
        {
            if (matches (*child))
                return child;

            if (auto* found = findChild (*child, matches))
                return found;
        }

        return nullptr;
    }

    juce::Button* findButton (juce::Component& root, const juce::String& text)
    {
        // The outer cast only turns the matched component back into its button type; it is null
        // only when no button matched.
        return dynamic_cast<juce::Button*> (findChild (root, [&text] (juce::Component& c) {
            auto* button = dynamic_cast<juce::Button*> (&c);
            return button != nullptr && button->getButtonText() == text;
        }));
    }

    juce::Component* findNamed (juce::Component& root, const juce::String& componentName)
    {
        return findChild (root, [&componentName] (juce::Component& c) { return c.getName() == componentName; });
    }

    juce::Rectangle<int> boundsIn (juce::Component& component, juce::Component& ancestor)
    {
        // Maps the component's own bounds into the ancestor's coordinates.
        return ancestor.getLocalArea (&component, component.getLocalBounds());
    }

    void click (juce::Button& button)
    {
        button.triggerClick();
        // Draining delivers what the click sets off.
        MessageLoop::drain();
    }

    //==============================================================================
    namespace
    {
        juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                                     int clicks, bool dragged, int modifiers = juce::ModifierKeys::leftButtonModifier,
                                     juce::Time time = juce::Time::getCurrentTime())
        {
            // The same time serves as the event time and the mouse-down time. Both the event and
            // the original component are the target, so positions are in its own coordinates.
            return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys (modifiers),
                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                     juce::MouseInputSource::defaultTiltY, &target, &target, time, downPosition, time, clicks, dragged };
        }
    }

    SliderGesture::SliderGesture (juce::Slider& s) : SliderGesture (s, s.getLocalBounds().getCentre().toFloat()) {}

    SliderGesture::SliderGesture (juce::Slider& s, juce::Point<float> pressedAt, juce::ModifierKeys heldKeys)
        : slider (s), start (pressedAt), position (start),
          modifiers (heldKeys.getRawFlags() | juce::ModifierKeys::leftButtonModifier)
    {
        // The press happens in the constructor; held starts true, so the destructor releases
        // unless told otherwise.
        slider.mouseDown (mouseEvent (slider, start, start, 1, false, modifiers));
    }

    SliderGesture::~SliderGesture()
    {
        release();
    }

    void SliderGesture::moveBy (float dx, float dy)
    {
        // Offsets are from the press point, not from the last move: moveBy (0, -10) then moveBy
        // (0, -20) ends 20 above the start, not 30.
        position = start + juce::Point<float> (dx, dy);
        slider.mouseDrag (mouseEvent (slider, position, start, 1, true, modifiers));
    }

    void SliderGesture::release()
    {
        // The exchange lets a release happen at most once, whether called directly or by the
        // destructor. After forgetWithoutRelease it does nothing. The release counts as dragged
        // only if the position left the start.
        if (std::exchange (held, false))
            slider.mouseUp (mouseEvent (slider, position, start, 1, position != start, modifiers));
    }

    void mouseClick (juce::Button& button)
    {
        // The button's own handlers are protected; the component's are its public face.
        auto& target = static_cast<juce::Component&> (button);
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        target.mouseDown (mouseEvent (button, centre, centre, 1, false));
        target.mouseUp (mouseEvent (button, centre, centre, 1, false));
        MessageLoop::drain();
    }

    void doubleClick (juce::Slider& slider)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // A click count of 2 goes straight to the double-click handler, with no press or release
        // before it.
        slider.mouseDoubleClick (mouseEvent (slider, centre, centre, 2, false));
    }

    void hover (juce::Slider& slider)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // No buttons and no clicks, as a pointer that only passes over.
        const auto event = mouseEvent (slider, centre, centre, 0, false, 0);
        slider.mouseEnter (event);
        slider.mouseMove (event);
    }

    bool showsPopupWhileDragged (juce::Slider& knob)
    {
        SliderGesture drag (knob);
        drag.moveBy (0.0f, -10.0f);
        // The popup is read while the drag is still held; the gesture is released when it leaves
        // scope, after the result is taken.
        return knob.getCurrentPopupDisplay() != nullptr;
    }

    void move (juce::Slider& slider, double value)
    {
        // A synchronous notification, so the listeners have run when this returns.
        slider.setValue (value, juce::sendNotificationSync);
    }

    void wheel (juce::Slider& slider, float deltaY)
    {
        // The counter grows across calls, and across threads since it is atomic. Two calls in the
        // same millisecond get offsets of 1 and 2 ms, so their times still differ.
        static std::atomic<juce::int64> steps { 0 };
        const auto time = juce::Time::getCurrentTime() + juce::RelativeTime::milliseconds (++steps);
        const auto centre = slider.getLocalBounds().getCentre().toFloat();

        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        slider.mouseWheelMove (mouseEvent (slider, centre, centre, 0, false, 0, time), details);
    }
}

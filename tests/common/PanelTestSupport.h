#pragma once

#include "MessageLoop.h"
#include "TemporaryFolder.h"

#include "gui/lookandfeel/SharedDefaultLookAndFeel.h"
#include "plugin/Tavrel_freeAudioProcessor.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// A headless bench for the editor's panels: a processor to build them on, the message loop to
// deliver their asynchronous steps, and ways to read and drive what they show.
namespace PanelTest
{
    // Counts the writes a parameter receives from any source, and keeps the value the last one
    // told its listeners.
    struct WriteCounter : private juce::AudioProcessorParameter::Listener
    {
        explicit WriteCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~WriteCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float newValue) override
        {
            lastValue = newValue;
            ++writes;
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        std::atomic<int> writes { 0 };
        std::atomic<float> lastValue { 0.0f };
    };

    // Counts the framework's assertion failures while it lives. They are counted where they are
    // compiled in (a debug build, or one with JUCE_LOG_ASSERTIONS, as the sanitizer build is):
    // the framework then writes each failure to the current logger, which this is.
    class AssertionCounter : private juce::Logger
    {
    public:
        AssertionCounter();
        ~AssertionCounter() override;

        int count() const noexcept { return failures.load(); }

        // Failures at this place ("file:line") are expected from now on and not counted; call it
        // before anything can fail there.
        void allow (const juce::String& place) { allowedPlaces.add (place); }

       #if JUCE_LOG_ASSERTIONS || JUCE_DEBUG
        static constexpr bool assertionsAreCounted = true;
       #else
        static constexpr bool assertionsAreCounted = false;
       #endif

    private:
        void logMessage (const juce::String& message) override;

        juce::Logger* previous;
        juce::StringArray allowedPlaces;
        std::atomic<int> failures { 0 };
    };

    // A processor as the editor sees it: HOME in a temporary folder (the processor reads and
    // writes its settings file there), the program's default look-and-feel installed, and every
    // assertion failure counted from the start.
    class Rig
    {
    public:
        Rig();
        ~Rig();

        juce::AudioProcessorValueTreeState& state()  { return *processor.valueTreeState; }
        int assertionCount() const noexcept          { return assertions.count(); }

        juce::RangedAudioParameter& parameter (const juce::String& id);

        // As a host does it: normalised, straight on the parameter (from any thread).
        void setFromHost (const juce::String& id, float normalised);
        float normalisedValue (const juce::String& id);
        float plainValue (const juce::String& id);

        // Every host parameter's normalised value, in host order.
        std::vector<float> allNormalisedValues();

        // Loads a plug-in state holding the given normalised values and the current ones for the
        // rest, as a host state or preset load does.
        void loadState (std::initializer_list<std::pair<const char*, float>> values);

    private:
        // Declared before the processor, so they outlive it.
        AssertionCounter assertions;
        ScopedTemporaryHome home;
        juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    public:
        Tavrel_freeAudioProcessor processor;
    };

    // Until the parameter binding's next frame has come (30 s at most), so that what other
    // threads changed before the call is shown; whether it came. Observed through a parameter and
    // a slider of its own, the parameter changed on another thread.
    bool untilNextFrame();

    // A panel built from the arguments and given its size (so it has laid itself out).
    template <typename Panel, typename... Args>
    std::unique_ptr<Panel> build (int width, int height, Args&&... args)
    {
        auto panel = std::make_unique<Panel> (std::forward<Args> (args)...);
        panel->setSize (width, height);
        return panel;
    }

    // The first descendant, depth first, that matches; null when none does.
    juce::Component* findChild (juce::Component& root, const std::function<bool (juce::Component&)>& matches);
    juce::Button* findButton (juce::Component& root, const juce::String& text);
    juce::Component* findNamed (juce::Component& root, const juce::String& componentName);

    // The component's bounds in the coordinates of one of its ancestors.
    juce::Rectangle<int> boundsIn (juce::Component& component, juce::Component& ancestor);

    // A click as a user's click arrives (the framework's click path, including the radio group),
    // with everything it sets off delivered.
    void click (juce::Button& button);

    // A left-button press and release at the button's centre, delivered as mouse events, with
    // everything they set off delivered.
    void mouseClick (juce::Button& button);

    // A left-button gesture on a slider, delivered the way the framework delivers mouse events:
    // pressed at the centre (or at the given point, with the given modifier keys held), moved by
    // offsets from there, released at the end of its life.
    class SliderGesture
    {
    public:
        explicit SliderGesture (juce::Slider& slider);
        SliderGesture (juce::Slider& slider, juce::Point<float> pressedAt, juce::ModifierKeys heldKeys = {});
        ~SliderGesture();

        void moveBy (float dx, float dy);
        void release();

        // Lets go without a release, as when the slider is torn down in the middle of a drag.
        void forgetWithoutRelease()    { held = false; }

    private:
        juce::Slider& slider;
        juce::Point<float> start, position;
        int modifiers;
        bool held = true;
    };

    void doubleClick (juce::Slider& slider);
    void hover (juce::Slider& slider);

    // Whether a knob shows its value popup while it is dragged.
    bool showsPopupWhileDragged (juce::Slider& knob);

    // Sets a slider's value as automation or a load does, its listeners told at once.
    void move (juce::Slider& slider, double value);

    // One step of a mouse wheel over the slider's centre, no button held; each step is a new event
    // (the framework ignores a second step with the time of the one before).
    void wheel (juce::Slider& slider, float deltaY);
}

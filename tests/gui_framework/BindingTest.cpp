#include "common/PanelTestSupport.h"
#include "gui/framework/ParameterBinding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace PanelTest;

TEST (Harness, CountsAssertionFailuresWhereTheyAreCompiledIn)
{
    if (! AssertionCounter::assertionsAreCounted)
        GTEST_SKIP() << "assertions are compiled out of this build";

    AssertionCounter counter;
    jassertfalse;
    EXPECT_EQ (counter.count(), 1);

    // The framework's own, compiled into the library: an attachment to an ID the parameter
    // state does not hold asserts and leaves the slider at 0 to 10.
    Rig rig;
    juce::Slider slider;
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (rig.state(), "simple_xfeedback", slider);
    EXPECT_EQ (rig.assertionCount(), 1);
    EXPECT_EQ (slider.getMaximum(), 10.0);
}

TEST (ParameterBinding, AHeldIDGetsTheParameterRangeDefaultAndValue)
{
    struct Case { const char* id; float normalised; double maximum; double interval; double defaultValue; };
    const Case cases[] = {
        { "delayshared_feedback", 0.25f, 1.0, 0.0, 0.5 },
        { "simple_timerange", 1.0f, 2.0, 1.0, 1.0 },
        { "delay_enginetype", 0.6f, 5.0, 1.0, 0.0 },
    };

    Rig rig;

    for (const auto& c : cases)
    {
        rig.setFromHost (c.id, c.normalised);
        juce::Slider slider;
        const auto attachment = ParameterBinding::bindSlider (rig.state(), c.id, slider);

        ASSERT_NE (attachment, nullptr) << c.id;
        EXPECT_EQ (slider.getMinimum(), 0.0) << c.id;
        EXPECT_EQ (slider.getMaximum(), c.maximum) << c.id;
        EXPECT_EQ (slider.getInterval(), c.interval) << c.id;
        EXPECT_EQ (slider.getDoubleClickReturnValue(), c.defaultValue) << c.id;
        EXPECT_FLOAT_EQ ((float) slider.getValue(), rig.plainValue (c.id)) << c.id;

        slider.setValue (0.0, juce::sendNotificationSync);
        EXPECT_EQ (rig.plainValue (c.id), 0.0f) << c.id;
    }

    juce::TextButton button;
    rig.setFromHost ("simple_timesync", 1.0f);
    const auto buttonAttachment = ParameterBinding::bindButton (rig.state(), "simple_timesync", button);
    ASSERT_NE (buttonAttachment, nullptr);
    EXPECT_TRUE (button.getToggleState());

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (ParameterBinding, AnInertIDLeavesAControlThatMovesAndChangesNothing)
{
    struct Case { const char* id; double rangeBefore; double valueBefore; double doubleClick; };
    const Case cases[] = {
        { "simple_xfeedback", 10.0, 0.0, 0.3 },     // a slider fresh from its constructor
        { "delaymain_panmod1", 1.0, 0.25, 0.5 },
        { "pm_timemul", 7.0, 0.0, 0.0 },           // given a range of its own before binding
        { "dual_timerange1", 10.0, 0.75, 1.0 },
    };

    Rig rig;
    MessageLoop::drain();
    const auto before = rig.allNormalisedValues();

    for (const auto& c : cases)
    {
        juce::Slider slider;
        slider.setRange (0.0, c.rangeBefore);
        slider.setValue (c.valueBefore);
        slider.setDoubleClickReturnValue (true, c.doubleClick);

        const auto attachment = ParameterBinding::bindSlider (rig.state(), c.id, slider);

        EXPECT_EQ (attachment, nullptr) << c.id;
        EXPECT_EQ (slider.getMinimum(), 0.0) << c.id;
        EXPECT_EQ (slider.getMaximum(), 1.0) << c.id;
        EXPECT_EQ (slider.getInterval(), 0.0) << c.id;
        EXPECT_EQ (slider.getSkewFactor(), 1.0) << c.id;
        EXPECT_EQ (slider.getValue(), c.valueBefore) << c.id;
        EXPECT_EQ (slider.getDoubleClickReturnValue(), c.doubleClick) << c.id;

        slider.setValue (0.6);
        EXPECT_EQ (slider.getValue(), 0.6) << c.id;
        slider.setValue (3.0);
        EXPECT_EQ (slider.getValue(), 1.0) << c.id;
    }

    juce::TextButton button;
    button.setClickingTogglesState (true);
    EXPECT_EQ (ParameterBinding::bindButton (rig.state(), "dual_time1sync", button), nullptr);
    EXPECT_FALSE (button.getToggleState());
    click (button);
    EXPECT_TRUE (button.getToggleState());

    MessageLoop::drain();
    EXPECT_EQ (rig.allNormalisedValues(), before);
    EXPECT_EQ (rig.assertionCount(), 0);
}

namespace
{
    // A slider or a toggle button bound to one parameter, counting the changes that reach it.
    struct CountedControl : private juce::Slider::Listener, private juce::Button::Listener
    {
        CountedControl (Rig& rig, const juce::String& parameterID, bool isButton)
        {
            button.setClickingTogglesState (true);
            slider.setBounds (0, 0, 200, 20);
            button.setBounds (0, 0, 60, 20);
            button.setVisible (true);

            if (isButton)
                buttonAttachment = ParameterBinding::bindButton (rig.state(), parameterID, button);
            else
                sliderAttachment = ParameterBinding::bindSlider (rig.state(), parameterID, slider);

            slider.addListener (this);
            button.addListener (this);
        }

        ~CountedControl() override
        {
            slider.removeListener (this);
            button.removeListener (this);
        }

        // The plain value shown.
        float shown() const    { return buttonAttachment != nullptr ? (button.getToggleState() ? 1.0f : 0.0f) : (float) slider.getValue(); }

        void sliderValueChanged (juce::Slider*) override    { ++changes; }
        void buttonClicked (juce::Button*) override         { ++changes; }

        juce::Slider slider;
        juce::TextButton button;
        std::unique_ptr<ParameterBinding::SliderAttachment> sliderAttachment;
        std::unique_ptr<ParameterBinding::ButtonAttachment> buttonAttachment;
        int changes = 0;
    };

    // Writes a new value into a parameter from its own thread, as a host's automation does, round
    // after round with a short pause, until stopped; keeps the last value written.
    class HostWriter
    {
    public:
        explicit HostWriter (juce::RangedAudioParameter& parameter)
            : thread ([this, &parameter] {
                  for (int i = 1; ! stopped.load(); ++i)
                  {
                      // Jumps over the whole range, and across 0.5 for a switch.
                      const auto value = std::fmod ((float) i * 0.618034f, 1.0f);
                      parameter.setValueNotifyingHost (value);
                      last = value;
                      ++rounds;
                      std::this_thread::sleep_for (std::chrono::microseconds (50));
                  }
              })
        {
        }

        ~HostWriter()    { stop(); }

        void stop()
        {
            stopped = true;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> rounds { 0 };
        std::atomic<float> last { 0.0f };

    private:
        std::atomic<bool> stopped { false };
        std::thread thread;
    };

    double millisecondsNow()    { return juce::Time::getMillisecondCounterHiRes(); }
}

// A host thread writing thousands of times between two frames moves the control once a frame at
// most, and the control ends on the host's last value. Before, each write that came after the
// last delivery posted a message of its own, and the control moved at every one.
TEST (ParameterBinding, WritesFromAHostThreadReachTheControlAtMostOnceAFrameAndEndOnTheLast)
{
    struct Case { const char* id; bool isButton; };
    const Case cases[] = {
        { "delayshared_feedback", false },
        { "delayshared_xfeedback", true },
    };

    Rig rig;

    for (const auto& c : cases)
    {
        CountedControl control (rig, c.id, c.isButton);
        auto& parameter = rig.parameter (c.id);

        {
            HostWriter writer (parameter);
            ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return writer.rounds.load() > 0; })) << c.id;

            control.changes = 0;
            const auto start = millisecondsNow();
            const auto roundsBefore = writer.rounds.load();
            MessageLoop::pumpFor (300);
            const auto frames = (int) ((millisecondsNow() - start) / ParameterBinding::frameIntervalMs) + 1;
            const auto writes = writer.rounds.load() - roundsBefore;

            EXPECT_LE (control.changes, 2 * frames) << c.id << ": " << writes << " writes in " << frames << " frames";
            writer.stop();

            const auto last = parameter.convertFrom0to1 (writer.last.load());
            EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return control.shown() == last; })) << c.id;
        }

        MessageLoop::pumpFor (3 * ParameterBinding::frameIntervalMs);
        EXPECT_EQ (control.shown(), rig.plainValue (c.id)) << c.id << ": once the host stops, its last value stays";
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

namespace
{
    // The gestures a parameter is told of, in order: true for a begin, false for an end.
    struct GestureRecorder : private juce::AudioProcessorParameter::Listener
    {
        explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
        ~GestureRecorder() override                                                  { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override    { gestures.push_back (starting); }

        juce::AudioProcessorParameter& parameter;
        std::vector<bool> gestures;
    };
}

// A drag on one control moves the parameter and every other control bound to it at once, with
// no message delivered in between, and is one gesture from press to release.
TEST (ParameterBinding, ADragReachesTheParameterAndTheOtherControlsAtOnceAsOneGesture)
{
    Rig rig;
    MessageLoop::drain();
    CountedControl dragged (rig, "delayshared_feedback", false), other (rig, "delayshared_feedback", false);
    GestureRecorder recorder (rig.parameter ("delayshared_feedback"));
    const auto before = dragged.shown();

    {
        SliderGesture drag (dragged.slider);

        for (const auto dx : { 20.0f, 45.0f, 70.0f })
        {
            drag.moveBy (dx, 0.0f);
            EXPECT_NE (dragged.shown(), before) << dx;
            EXPECT_EQ (rig.plainValue ("delayshared_feedback"), dragged.shown()) << dx;
            EXPECT_EQ (other.shown(), dragged.shown()) << dx << ": the other control, at once";
        }
    }

    EXPECT_EQ (recorder.gestures, (std::vector<bool> { true, false }));

    // A click on a bound button is a whole gesture of its own.
    CountedControl clicked (rig, "delayshared_xfeedback", true);
    GestureRecorder buttonRecorder (rig.parameter ("delayshared_xfeedback"));
    const auto wasOn = clicked.button.getToggleState();
    mouseClick (clicked.button);
    EXPECT_EQ (rig.plainValue ("delayshared_xfeedback"), wasOn ? 0.0f : 1.0f);
    EXPECT_EQ (buttonRecorder.gestures, (std::vector<bool> { true, false }));

    EXPECT_EQ (rig.assertionCount(), 0);
}

namespace
{
    // What the message thread sends a parameter: its writes and its gestures.
    struct MessageThreadSends : private juce::AudioProcessorParameter::Listener
    {
        explicit MessageThreadSends (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
        ~MessageThreadSends() override                                                  { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                ++writes;
        }

        void parameterGestureChanged (int, bool) override    { ++gestures; }

        juce::AudioProcessorParameter& parameter;
        std::atomic<int> writes { 0 }, gestures { 0 };
    };

    // Runs an action once, from inside the next change the control shows, before the control's
    // own attachment hears of that change (the listener added last is told first).
    struct InsideTheNextShow : private juce::Slider::Listener, private juce::Button::Listener
    {
        InsideTheNextShow (CountedControl& c, std::function<void()> a) : control (c), action (std::move (a))
        {
            control.slider.addListener (this);
            control.button.addListener (this);
        }

        ~InsideTheNextShow() override
        {
            control.slider.removeListener (this);
            control.button.removeListener (this);
        }

        void sliderValueChanged (juce::Slider*) override    { runOnce(); }
        void buttonClicked (juce::Button*) override         { runOnce(); }

        void runOnce()
        {
            if (action == nullptr)
                return;

            const auto toRun = std::exchange (action, nullptr);
            toRun();
            ran = true;
        }

        CountedControl& control;
        std::function<void()> action;
        bool ran = false;
    };

    // A write from a thread of its own, as a host's automation arrives, made while the caller waits.
    void writeFromHostThread (juce::RangedAudioParameter& parameter, float normalised)
    {
        std::thread ([&parameter, normalised] { parameter.setValueNotifyingHost (normalised); }).join();
    }
}

// However the message thread's frames and a host thread's writes fall, the control comes to rest
// on the value its parameter holds, and what it shows never goes back to the parameter as a
// change of the user's: that would put an older value over the host's newer one.
TEST (ParameterBinding, AControlEndsOnItsParametersValueAndSendsNothingBackWhateverTheOrderOfTheWrites)
{
    enum class Order
    {
        hostWritesBeforeTheFrame, // the frame reads the host's value
        hostWritesWhileTheFrameShows, // the frame read the value before; the next one reads this
        messageStoresThenHostWritesThenMessageNotifies, // the message thread's notification comes last, with its older value
        hostStoresThenMessageWritesThenHostNotifies // the host's notification comes last, with its older value
    };

    struct Case { const char* name; Order order; };
    const Case orders[] = {
        { "the host writes before the frame", Order::hostWritesBeforeTheFrame },
        { "the host writes while the frame shows", Order::hostWritesWhileTheFrameShows },
        { "the message thread stores, the host writes, the message thread notifies", Order::messageStoresThenHostWritesThenMessageNotifies },
        { "the host stores, the message thread writes, the host notifies", Order::hostStoresThenMessageWritesThenHostNotifies },
    };

    // The control starts on `initial`; `first` is written before `second` (the switch shows each
    // of the three as a change of its own where it can).
    struct Control { const char* id; bool isButton; float initial, first, second; };
    const Control controls[] = {
        { "delayshared_feedback", false, 0.5f, 0.2f, 0.8f },
        { "delayshared_xfeedback", true, 0.0f, 1.0f, 0.0f },
    };

    Rig rig;

    for (const auto& control : controls)
    {
        for (const auto& c : orders)
        {
            const auto where = juce::String (control.id) + ", " + c.name;
            auto& parameter = rig.parameter (control.id);
            CountedControl counted (rig, control.id, control.isButton);
            writeFromHostThread (parameter, control.initial);
            ASSERT_TRUE (untilNextFrame()) << where;

            MessageThreadSends sends (parameter);
            std::unique_ptr<InsideTheNextShow> inside;

            switch (c.order)
            {
                case Order::hostWritesBeforeTheFrame:
                    writeFromHostThread (parameter, control.second);
                    break;

                case Order::hostWritesWhileTheFrameShows:
                    inside = std::make_unique<InsideTheNextShow> (counted, [&] { writeFromHostThread (parameter, control.second); });
                    writeFromHostThread (parameter, control.first);
                    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return inside->ran; })) << where;
                    break;

                case Order::messageStoresThenHostWritesThenMessageNotifies:
                    parameter.setValue (control.first);
                    writeFromHostThread (parameter, control.second);
                    parameter.sendValueChangedMessageToListeners (control.first);
                    break;

                case Order::hostStoresThenMessageWritesThenHostNotifies:
                    std::thread ([&] { parameter.setValue (control.first); }).join();
                    parameter.setValueNotifyingHost (control.second);
                    std::thread ([&] { parameter.sendValueChangedMessageToListeners (control.first); }).join();
                    break;
            }

            const auto sentByTheOrder = sends.writes.load();
            ASSERT_TRUE (untilNextFrame()) << where;
            MessageLoop::pumpFor (2 * ParameterBinding::frameIntervalMs);

            EXPECT_EQ (parameter.getValue(), control.second) << where;
            EXPECT_EQ (counted.shown(), parameter.convertFrom0to1 (control.second)) << where;
            EXPECT_EQ (sends.writes.load(), sentByTheOrder) << where << ": a shown value went back to the parameter";
            EXPECT_EQ (sends.gestures.load(), 0) << where;
        }
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

namespace
{
    // A parameter that, asked for its value on the message thread, runs an action once between
    // reading the value and returning it.
    class ReadWatchedParameter : public juce::AudioParameterFloat
    {
    public:
        ReadWatchedParameter() : juce::AudioParameterFloat ({ "watched", 1 }, "Watched", 0.0f, 1.0f, 0.5f) {}

        void afterTheNextRead (std::function<void()> action)    { afterRead = std::move (action); }
        bool readSinceArmed() const                              { return afterRead == nullptr; }

    private:
        float getValue() const override
        {
            const auto value = convertTo0to1 (get());

            if (juce::MessageManager::existsAndIsCurrentThread() && afterRead != nullptr)
                std::exchange (afterRead, nullptr)();

            return value;
        }

        mutable std::function<void()> afterRead;
    };
}

// A host write that lands after a frame has read the parameter's value, and before the frame is
// done, is shown at the next frame: the frame takes the "changed elsewhere" flag before it reads,
// so the write raises it again. A frame that took the flag after its read would swallow the
// write, and the control would stay on the older value until the host wrote again.
TEST (ParameterBinding, AHostWriteRightAfterAFramesReadIsShownAtTheNextFrame)
{
    ReadWatchedParameter parameter;
    juce::Slider slider;
    const ParameterBinding::SliderAttachment attachment (parameter, slider);
    const auto shows = [&] (float normalised) { return (float) slider.getValue() == parameter.convertFrom0to1 (normalised); };

    writeFromHostThread (parameter, 0.2f);
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return shows (0.2f); }));

    parameter.afterTheNextRead ([&] { writeFromHostThread (parameter, 0.8f); });
    writeFromHostThread (parameter, 0.4f);
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return parameter.readSinceArmed(); })) << "no frame read the value";

    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return shows (0.8f); })) << "the write after the read was lost";
    MessageLoop::pumpFor (2 * ParameterBinding::frameIntervalMs);
    EXPECT_TRUE (shows (0.8f)) << "shown: " << slider.getValue();
}

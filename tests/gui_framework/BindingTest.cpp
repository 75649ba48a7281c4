#include "common/PanelTestSupport.h"
#include "gui/framework/ParameterBinding.h"

#include <gtest/gtest.h>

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

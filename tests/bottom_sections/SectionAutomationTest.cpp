#include "BottomSectionsSupport.h"

#include "common/DrawingTestSupport.h"
#include "common/HostAutomation.h"

#include <gtest/gtest.h>

using namespace PanelTest;
using namespace BottomSectionsTest;

namespace
{
    // What a user does to a control, without waiting for the queue to run dry (under automation
    // it never does): a drag on a knob, a click on a switch or a tab button.
    void userTouches (const Control& control, Sections& sections, int round)
    {
        auto& component = control.find (sections);

        if (control.kind == Kind::knob)
        {
            SliderGesture gesture (dynamic_cast<juce::Slider&> (component));
            gesture.moveBy (0.0f, round % 2 == 0 ? -30.0f : 30.0f);
        }
        else if (control.kind == Kind::toggle)
        {
            dynamic_cast<juce::Button&> (component).triggerClick();
        }
        else
        {
            dynamic_cast<Tavrel_ChoiceTab&> (component).tabButtons[round % 2]->triggerClick();
        }
    }
}

// Run under the sanitizers as well: the sections follow every parameter moving on another
// thread while the user works them, the meter moves and they are painted, and sections closed
// in the middle of it leave nothing behind.
TEST (SectionAutomation, EveryParameterAutomatedWhileTheSectionsAreOpenIsClean)
{
    Rig rig;
    juce::Value left (0.0), right (0.0);

    {
        HostAutomation automation (rig.processor);
        ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return automation.rounds() > 5; }));

        for (int round = 0; round < 12; ++round)
        {
            Sections sections (rig, round % 2 == 0, left, right);

            for (const auto& control : boundControls())
            {
                userTouches (control, sections, round);
                left = 0.1 * (round % 7);
                right = 0.2 * (round % 5);
                MessageLoop::pumpFor (1);
            }

            MessageLoop::pumpFor (5);
            EXPECT_TRUE (untilNextFrame());
            DrawingTest::snapshot (*sections.lofi);
            DrawingTest::snapshot (*sections.ducker);
            DrawingTest::snapshot (*sections.output);

            // Close with refreshes and clicks still pending.
            sections.lofi->prePostTab->choiceSlider.setValue (round % 2, juce::sendNotificationAsync);
            left = 0.5 + 0.01 * round;
        }

        MessageLoop::pumpFor (20);
    }

    MessageLoop::drain();
    EXPECT_EQ (rig.assertionCount(), 0);
}

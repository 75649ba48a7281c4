/*
 * Implements three shared helpers for the delay-section tests. The first sends a synthetic left
 * click to whatever the hit test finds. The second is a background thread that keeps setting every
 * processor parameter to random values. The third runs each bound control through a host write, a
 * user gesture, a write from another thread, a state load and an undo. The click and the follow
 * checks pump the message loop so that reactions delivered through it land before anything is
 * checked.
 */
#include "SectionTestSupport.h"

#include <cmath>

namespace SectionTest
{
    juce::Component* mouseClickAt (juce::Component& root, juce::Component& target)
    {
        // Maps the target's centre into root coordinates and asks the root which component takes a
        // click there. A child that does not intercept clicks leaves the click to its parent.
        const auto centre = root.getLocalArea (&target, target.getLocalBounds()).getCentre();
        auto* hit = root.getComponentAt (centre);

        // When nothing is hit, as with an invisible root or a centre outside it, the function
        // returns null and sends no event.
        if (hit == nullptr)
            return nullptr;

        const auto position = hit->getLocalPoint (&root, centre).toFloat();
        const auto now = juce::Time::getCurrentTime();
        // Both events name the hit component as event and originator, and share one time, one
        // position and a click count of 1.
        auto event = [&] (juce::ModifierKeys modifiers) {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, hit, hit, now, position, now, 1, false);
        };

        // Mouse-down carries the left button and mouse-up carries none, as a real release does.
        // Both are called directly on the hit component.
        hit->mouseDown (event (juce::ModifierKeys::leftButtonModifier));
        hit->mouseUp (event (juce::ModifierKeys()));
        MessageLoop::drain();
        return hit;
    }

    // The header declares stop and rounds before thread, so both are initialised before the thread
    // starts reading them.
    Automation::Automation (PanelTest::Rig& rig)
        : thread ([this, &rig] {
              // The fixed seed gives the same sequence of values on every run.
              juce::Random random (11);
              auto parameters = rig.processor.getParameters();

              while (! stop.load())
              {
                  for (auto* parameter : parameters)
                      parameter->setValueNotifyingHost (random.nextFloat());

                  ++rounds;
                  // A round a millisecond at most, as a host's blocks come: JUCE's Linux message
                  // queue delivers until it is empty, so a thread that never pauses holds the message thread.
                  juce::Thread::sleep (1);
              }
          })
    {
    }

    Automation::~Automation()
    {
        // The loop checks stop once per round, so join waits at most one round plus its sleep.
        stop = true;
        thread.join();
    }
}

namespace SectionTest
{
    namespace
    {
        float controlValue (juce::Component& control)
        {
            // A control that is neither a slider nor a button makes the reference cast throw
            // std::bad_cast.
            if (auto* slider = dynamic_cast<juce::Slider*> (&control))
                return (float) slider->getValue();

            return dynamic_cast<juce::Button&> (control).getToggleState() ? 1.0f : 0.0f;
        }

        // What the user does: a drag up over a knob, a click on a button.
        void moveByUser (juce::Component& control)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&control))
                PanelTest::SliderGesture (*slider).moveBy (0.0f, -60.0f);
            else
                PanelTest::click (dynamic_cast<juce::Button&> (control));
        }

        bool isButton (juce::Component& control)
        {
            return dynamic_cast<juce::Button*> (&control) != nullptr;
        }

        bool follows (juce::Component& control, float expected)
        {
            // Pumps until the control is within 1e-6 of the expected value, so rounding through a
            // float parameter still passes.
            return MessageLoop::pumpUntil ([&] { return std::abs (controlValue (control) - expected) < 1.0e-6f; });
        }
    }

    void expectControlsFollowTheirParameters (PanelTest::Rig& rig, const std::vector<BoundControl>& controls)
    {
        for (const auto& [control, id] : controls)
        {
            auto& c = *control;
            // Buttons use 0 and 1. Sliders use the inner values 0.2 and 0.75, so a drag up from
            // the low value has room to move.
            const auto low = isButton (c) ? 0.0f : 0.2f, high = isButton (c) ? 1.0f : 0.75f;

            rig.setFromHost (id, low);
            EXPECT_TRUE (follows (c, low)) << id << ": host";

            moveByUser (c);
            // The move must change the control, and the parameter must then hold the control's
            // value.
            EXPECT_NE (controlValue (c), low) << id << ": the user's move";
            EXPECT_FLOAT_EQ (rig.normalisedValue (id), controlValue (c)) << id << ": the user's move";

            // The init-capture copies the ID because a structured binding cannot be captured
            // directly before C++20.
            std::thread ([&rig, id = id, high] { rig.setFromHost (id, high); }).join();
            EXPECT_TRUE (follows (c, high)) << id << ": host from another thread";

            rig.loadState ({ { id, low } });
            EXPECT_TRUE (follows (c, low)) << id << ": state load";

            // One gesture is one undo step.
            MessageLoop::pumpFor (80);
            // Pumping first lets the writes above settle, and clearing the history then leaves the
            // next gesture as its only step.
            rig.processor.undoManager->clearUndoHistory();
            moveByUser (c);
            const auto moved = controlValue (c);
            EXPECT_NE (moved, low) << id;
            EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); })) << id;
            MessageLoop::pumpFor (80);
            // Undo must return both the control and its parameter to the low value.
            EXPECT_TRUE (rig.processor.undo()) << id;
            EXPECT_TRUE (follows (c, low)) << id << ": undo";
            EXPECT_FLOAT_EQ (rig.normalisedValue (id), low) << id << ": undo";
        }
    }
}

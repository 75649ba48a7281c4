#include "common/PanelTestSupport.h"
#include "gui/framework/Tavrel_DelayModePanelBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace PanelTest;

namespace
{
    // A mode panel with its shared controls bound, and a pan switch of its own besides the base's.
    struct BoundPanel : public Tavrel_DelayModePanelBase
    {
        explicit BoundPanel (juce::AudioProcessorValueTreeState& state)
            : extraSwitch (std::make_unique<SimpleDelayPanPrePostButton> (state))
        {
            setupFeedbackSection();
            setupOutputSection (state);
            setupModKnobs (4);
            addAndMakeVisible (*extraSwitch);
            feedbackKnob.addListener (this);

            bindings.push_back (ParameterBinding::bindSlider (state, "delayshared_feedback", feedbackKnob));
            bindings.push_back (ParameterBinding::bindSlider (state, "delaymain_pan", panKnob));
            bindings.push_back (ParameterBinding::bindSlider (state, "delaymain_out", outputLevelKnob));
            bindings.push_back (ParameterBinding::bindSlider (state, "delaymain_panmod1", modKnobs[0]));
            xfbBinding = ParameterBinding::bindButton (state, "delayshared_xfeedback", xfbButton);
        }

        void sliderValueChanged (juce::Slider*) override   { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override                  { timeLabel.setText (juce::String (feedbackKnob.getValue()), juce::dontSendNotification); }

        std::unique_ptr<SimpleDelayPanPrePostButton> extraSwitch;
        std::vector<std::unique_ptr<ParameterBinding::SliderAttachment>> bindings;
        std::unique_ptr<ParameterBinding::ButtonAttachment> xfbBinding;
    };

    // Moves the parameters from its own thread, as a host's automation does, until stopped.
    class Automation
    {
    public:
        explicit Automation (Rig& rig)
            : thread ([this, &rig] {
                  juce::Random random (7);

                  while (! stop.load())
                  {
                      rig.setFromHost ("delaymain_panlocation", random.nextBool() ? 1.0f : 0.0f);
                      rig.setFromHost ("delaymain_pan", random.nextFloat());
                      rig.setFromHost ("delayshared_feedback", random.nextFloat());
                      rig.setFromHost ("delayshared_xfeedback", random.nextBool() ? 1.0f : 0.0f);
                      ++rounds;
                      // A round a millisecond at most, as a host's blocks come (a host that never
                      // pauses is the editor's DenseAutomation tests' concern).
                      juce::Thread::sleep (1);
                  }
              })
        {
        }

        ~Automation()
        {
            stop = true;
            thread.join();
        }

        std::atomic<int> rounds { 0 };

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}

// Run under the sanitizers as well: a panel destroyed while its parameters move on another
// thread, with its own refresh, its switches' refreshes and a triggered click still pending,
// leaves nothing behind that a later message or parameter change could reach.
TEST (Teardown, APanelDestroyedDuringAutomationWithUpdatesPendingIsClean)
{
    Rig rig;

    {
        Automation automation (rig);
        ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return automation.rounds.load() > 10; }));

        for (int round = 0; round < 40; ++round)
        {
            auto panel = build<BoundPanel> (600, 250, rig.state());
            MessageLoop::pumpFor (2);

            // Each control moved from the message thread writes its parameter and leaves its
            // panel's refresh pending; a click and a slider notification wait in the queue too.
            auto flip = [] (juce::Slider& slider, double low, double high) {
                slider.setValue (slider.getValue() < 0.5 * (low + high) ? high : low, juce::sendNotificationSync);
            };

            flip (panel->feedbackKnob, 0.25, 0.75);
            flip (panel->panPrePostSwitch->choiceSlider, 0.0, 1.0);
            rig.setFromHost ("delaymain_out", 0.5f);
            panel->extraSwitch->tabButtons[round % 2]->triggerClick();
            panel->extraSwitch->choiceSlider.setValue (round % 2 == 0 ? 1.0 : 0.0, juce::sendNotificationAsync);

            EXPECT_TRUE (panel->isUpdatePending());
            EXPECT_TRUE (panel->panPrePostSwitch->isUpdatePending());
        }

        MessageLoop::pumpFor (20);
    }

    MessageLoop::drain();
    MessageLoop::pumpFor (50);
    EXPECT_EQ (rig.assertionCount(), 0);
}

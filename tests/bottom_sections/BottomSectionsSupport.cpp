/*
 * Test helpers for the three bottom sections. boundControls lists each control bound to a
 * parameter with a function that finds it in a Sections; shownValue reads what it displays;
 * moveByUser changes it as a user would and then drains the message loop; comesToShow pumps
 * messages until the expected value appears. Tests combine these to check that a control and its
 * parameter follow each other.
 */
#include "BottomSectionsSupport.h"

#include <gtest/gtest.h>

namespace BottomSectionsTest
{
    const std::vector<Control>& boundControls()
    {
        // Built once and shared by every caller; each id is the parameter ID the control edits.
        static const std::vector<Control> controls {
            { "lofi_onoff", Kind::toggle, [] (Sections& s) -> juce::Component& { return s.lofi->onOffButton; } },
            { "lofi_prepost", Kind::choiceTab, [] (Sections& s) -> juce::Component& { return *s.lofi->prePostTab; } },
            { "lofi_bitreduce", Kind::knob, [] (Sections& s) -> juce::Component& { return s.lofi->bitReduceKnob; } },
            { "lofi_downsamp", Kind::knob, [] (Sections& s) -> juce::Component& { return s.lofi->downSampKnob; } },
            { "ducker_onoff", Kind::toggle, [] (Sections& s) -> juce::Component& { return s.ducker->onOffButton; } },
            { "ducker_source", Kind::toggle, [] (Sections& s) -> juce::Component& { return s.ducker->sourceButton; } },
            { "ducker_sens", Kind::knob, [] (Sections& s) -> juce::Component& { return s.ducker->sensKnob; } },
            { "ducker_attack", Kind::knob, [] (Sections& s) -> juce::Component& { return s.ducker->attackKnob; } },
            { "ducker_release", Kind::knob, [] (Sections& s) -> juce::Component& { return s.ducker->releaseKnob; } },
            { "output_dry", Kind::knob, [] (Sections& s) -> juce::Component& { return s.output->dryKnob; } },
            { "output_wet", Kind::knob, [] (Sections& s) -> juce::Component& { return s.output->wetKnob; } },
            { "output_limit", Kind::toggle, [] (Sections& s) -> juce::Component& { return s.output->limitButton; } },
            { "output_bypass", Kind::toggle, [] (Sections& s) -> juce::Component& { return s.output->bypassButton; } },
        };

        return controls;
    }

    float shownValue (const Control& control, Sections& sections)
    {
        auto& component = control.find (sections);

        switch (control.kind)
        {
            case Kind::knob:      return (float) dynamic_cast<juce::Slider&> (component).getValue();
            case Kind::toggle:    return dynamic_cast<juce::Button&> (component).getToggleState() ? 1.0f : 0.0f;
            // Choice tabs leave the switch and are read below it.
            case Kind::choiceTab: break;
        }

        auto& tab = dynamic_cast<Tavrel_ChoiceTab&> (component);
        const auto index = tab.getCurrentIndex();
        // A tab counts only if its index is in range and its button is lit; otherwise -1, which
        // matches no real index.
        const auto lit = index >= 0 && index < tab.tabButtons.size() && tab.tabButtons[index]->getToggleState();
        return lit ? (float) index : -1.0f;
    }

    void moveByUser (const Control& control, Sections& sections)
    {
        auto& component = control.find (sections);

        switch (control.kind)
        {
            case Kind::knob:
            {
                PanelTest::SliderGesture gesture (dynamic_cast<juce::Slider&> (component));
                // A 60-pixel vertical drag whose direction depends on whether the shown value is
                // above 0.5.
                gesture.moveBy (0.0f, shownValue (control, sections) > 0.5f ? 60.0f : -60.0f);
                break;
            }
            case Kind::toggle:
                PanelTest::click (dynamic_cast<juce::Button&> (component));
                break;
            case Kind::choiceTab:
            {
                auto& tab = dynamic_cast<Tavrel_ChoiceTab&> (component);
                // Clicks tab 1 when tab 0 is current and tab 0 otherwise, so the tab needs at
                // least two buttons.
                PanelTest::click (*tab.tabButtons[tab.getCurrentIndex() == 0 ? 1 : 0]);
                break;
            }
        }

        // Delivers the messages the change posted before the caller checks anything.
        MessageLoop::drain();
    }

    ::testing::AssertionResult comesToShow (const Control& control, Sections& sections, float value)
    {
        // Values within 1e-6 count as equal; on failure the message names the control and what it
        // showed instead.
        if (MessageLoop::pumpUntil ([&] { return std::abs (shownValue (control, sections) - value) < 1.0e-6f; }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << control.id << " shows " << shownValue (control, sections)
                                             << " instead of " << value;
    }
}

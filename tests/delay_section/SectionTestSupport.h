#pragma once

#include "common/PanelTestSupport.h"
#include "gui/framework/Tavrel_ChoiceTab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <utility>
#include <vector>
#include <thread>

// What the delay-section suites share: reading a tab's lit buttons, counting parameter writes,
// waiting for a tab to show an index, and an automation thread.
namespace SectionTest
{
    // The texts of the buttons that are on, in index order.
    inline juce::StringArray litButtons (Tavrel_ChoiceTab& tab)
    {
        juce::StringArray lit;

        for (auto* button : tab.tabButtons)
            if (button->getToggleState())
                lit.add (button->getButtonText());

        return lit;
    }

    // The index of the one button that is on, -1 when none or several are.
    inline int litIndex (Tavrel_ChoiceTab& tab)
    {
        int lit = -1;

        for (int i = 0; i < tab.tabButtons.size(); ++i)
        {
            if (tab.tabButtons[i]->getToggleState())
            {
                if (lit >= 0)
                    return -1;

                lit = i;
            }
        }

        return lit;
    }

    // Whether the component carries each colour under its ID.
    inline ::testing::AssertionResult hasColours (juce::Component& component,
                                                 std::initializer_list<std::pair<int, juce::uint32>> colours)
    {
        for (const auto& [id, argb] : colours)
            if (component.findColour (id).getARGB() != argb)
                return ::testing::AssertionFailure() << component.getName() << ": colour 0x" << std::hex << id << " is "
                                                     << component.findColour (id).toDisplayString (true);

        return ::testing::AssertionSuccess();
    }

    // The four colours a knob's look draws with, and the four of a text button's look.
    inline ::testing::AssertionResult hasKnobColours (juce::Slider& knob, juce::uint32 outline, juce::uint32 track,
                                                     juce::uint32 text, juce::uint32 highlight)
    {
        return hasColours (knob, { { juce::Slider::textBoxOutlineColourId, outline }, { juce::Slider::trackColourId, track },
                                   { juce::Slider::textBoxTextColourId, text },
                                   { juce::Slider::textBoxHighlightColourId, highlight } });
    }

    inline ::testing::AssertionResult hasButtonColours (juce::Button& button, juce::uint32 on, juce::uint32 off,
                                                       juce::uint32 textOn, juce::uint32 textOff)
    {
        return hasColours (button, { { juce::TextButton::buttonOnColourId, on }, { juce::TextButton::buttonColourId, off },
                                     { juce::TextButton::textColourOnId, textOn },
                                     { juce::TextButton::textColourOffId, textOff } });
    }

    // Waits until the tab shows the index, both as its current index and as its lit button.
    inline bool shows (Tavrel_ChoiceTab& tab, int index)
    {
        return MessageLoop::pumpUntil ([&] { return tab.getCurrentIndex() == index && litIndex (tab) == index; });
    }

    using PanelTest::WriteCounter;

    // A left click delivered where the framework would deliver it: to whatever its hit test finds
    // at the centre of the target within the root. Returns the component that got it.
    juce::Component* mouseClickAt (juce::Component& root, juce::Component& target);

    // Moves every host parameter of the processor from its own thread, as a host's automation
    // does, until destroyed.
    class Automation
    {
    public:
        explicit Automation (PanelTest::Rig& rig);
        ~Automation();

        std::atomic<int> rounds { 0 };

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}

namespace SectionTest
{
    // A control bound to a host parameter: a slider (knob) or a toggle button.
    struct BoundControl
    {
        juce::Component* control;
        const char* parameterID;
    };

    // Each control writes its parameter when the user moves it (a drag or a click), and follows
    // the host (from the message thread and from another), a state load and undo.
    void expectControlsFollowTheirParameters (PanelTest::Rig& rig, const std::vector<BoundControl>& controls);
}

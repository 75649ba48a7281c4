#pragma once

#include "common/PanelTestSupport.h"
#include "gui/panels/Tavrel_DuckerPanelMain.h"
#include "gui/panels/Tavrel_LofiFxPanel.h"
#include "gui/panels/Tavrel_OutputPanel.h"

#include <functional>

// The three bottom-row sections as the main view builds them at the design size, on one
// processor, with a stand-in for the editor that hears the output lock's clicks.
namespace BottomSectionsTest
{
    struct LockListener : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override
        {
            ids.add (button->getComponentID());
            states.push_back (button->getToggleState());
        }

        juce::StringArray ids;
        std::vector<bool> states;
    };

    struct Sections
    {
        explicit Sections (PanelTest::Rig& rig, bool outputLocked = false, juce::Value meterLeft = {}, juce::Value meterRight = {})
            : lofi (PanelTest::build<Tavrel_LofiFxPanel> (340, 140, rig.state())),
              ducker (PanelTest::build<Tavrel_DuckerPanelMain> (340, 140, rig.state())),
              output (PanelTest::build<Tavrel_OutputPanel> (316, 121, rig.state(), &lockListener, meterLeft, meterRight, outputLocked))
        {
        }

        LockListener lockListener;
        std::unique_ptr<Tavrel_LofiFxPanel> lofi;
        std::unique_ptr<Tavrel_DuckerPanelMain> ducker;
        std::unique_ptr<Tavrel_OutputPanel> output;
    };

    // One control of a section and the parameter it edits.
    enum class Kind { knob, toggle, choiceTab };

    struct Control
    {
        const char* id;
        Kind kind;
        std::function<juce::Component& (Sections&)> find;
    };

    // Every control of the three sections that edits a parameter.
    const std::vector<Control>& boundControls();

    // The normalised value the control shows (a choice tab: the index it shows).
    float shownValue (const Control& control, Sections& sections);

    // A user's change of the control: a drag upwards for a knob, a click on the button that is
    // off for a switch or the tab.
    void moveByUser (const Control& control, Sections& sections);

    // Whether the control comes to show the value once pending messages are delivered.
    ::testing::AssertionResult comesToShow (const Control& control, Sections& sections, float value);
}

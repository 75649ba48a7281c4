#pragma once

#include "common/PanelTestSupport.h"
#include "common/SilentProcessor.h"
#include "gui/framework/Tavrel_ChoiceTab.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// What the mode-panel suites share: a panel's bindings as a table, a parameter state that holds
// every ID a panel binds (as it would the day the modes' parameters exist), and checks of the
// bindings against the processor's own state and against that one.
namespace ModePanelTest
{
    // What a parameter of a bound ID is: a knob's continuous value, a toggle, or a choice of
    // so many values (a tab's hidden slider).
    enum class Kind
    {
        continuous,
        toggle,
        twoChoices,
        threeChoices,
        fiveChoices
    };

    struct Binding
    {
        const char* id;
        Kind kind;
        juce::Component* control; // a slider or a button
    };

    // A parameter state that holds exactly the bound IDs (each once), with an undo manager.
    class HeldParameters : public SilentProcessor
    {
    public:
        explicit HeldParameters (const std::vector<Binding>& bindings);
        ~HeldParameters() override;

        juce::RangedAudioParameter& parameter (const juce::String& id);
        std::vector<float> allNormalisedValues();

        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState state;
    };

    // Against the processor's own state: a control bound to an ID the state does not hold runs
    // from 0 to 1 with no step, moves when the user moves it and changes no parameter; a control
    // bound to a held ID writes it when the user moves it and follows the host.
    void expectInertOrShared (PanelTest::Rig& rig, const std::vector<Binding>& bindings);

    // Against a state that holds every bound ID: each control writes its own ID and no other one,
    // and follows that parameter.
    void expectEachControlWritesItsOwnId (HeldParameters& held, const std::vector<Binding>& bindings);

    // The same on a panel of 600 x 250 built on a state that holds every ID it binds, as it would
    // the day the mode's parameters exist; then `more` on it. The panel goes before the state, so
    // under the sanitizers no binding may outlive its control.
    template <typename Panel>
    void expectEachControlWritesItsOwnIdWhenHeld (std::vector<Binding> (*bindingsOf) (Panel&),
                                                  const std::function<void (Panel&, HeldParameters&)>& more = {})
    {
        PanelTest::Rig rig;
        HeldParameters held (bindingsOf (*PanelTest::build<Panel> (600, 250, rig.state())));

        {
            auto panel = PanelTest::build<Panel> (600, 250, held.state);
            panel->setVisible (true);
            expectEachControlWritesItsOwnId (held, bindingsOf (*panel));

            if (more)
                more (*panel, held);
        }

        EXPECT_EQ (rig.assertionCount(), 0);
    }

    // The panel's title chips, each drawn in the section colour with its title in the dim one in
    // a 14-pixel "Robot Bold" (the chips of a panel 250 to 260 pixels high).
    void expectTitleChips (juce::Component& panel, const std::vector<std::pair<juce::Rectangle<int>, const char*>>& chips);

    // A panel's size and where it places its controls, in the order of a list of them.
    struct LayoutCase
    {
        int width, height;
        std::vector<juce::Rectangle<int>> bounds;
    };

    // Sizes the panel to each case and compares the bounds of the controls, in order.
    void expectLayouts (juce::Component& panel, const std::vector<juce::Component*>& controls,
                        const std::vector<LayoutCase>& cases);

    // The text of the one lit button of a tab, empty when none or several are lit.
    juce::String litText (Tavrel_ChoiceTab& tab);

    // Whether the label reads the text once the pending refreshes have run.
    bool reads (juce::Label& label, const juce::String& text);

    // An action on a panel and the text it leaves in a time label.
    struct LabelStep
    {
        const char* what;
        std::function<void()> act;
        const char* text;
    };

    // Each step, in order, rewrites the label with its text.
    void expectLabelSteps (juce::Label& label, const std::vector<LabelStep>& steps);

    // The actions leave the label as it was.
    void expectLabelUntouched (juce::Label& label, const std::function<void()>& actions);
}

/*
 * Drags every level, time and bit-depth knob of the editor across its whole travel and checks at
 * each of its sixteen stops that the knob's text matches what the engine's text functions give for
 * its parameter's normalised value. Knobs bound to no parameter are checked against the plain
 * scales worked out here, from the knob's own value. Each case gives a lambda that finds the knob
 * in the main view and the engine type whose mode panel must be shown first, so that the knob is
 * laid out before it is pressed.
 */
#include "EditorTestSupport.h"

#include "common/EngineValueTexts.h"
#include "gui/panels/DualDelayPanel.h"
#include "gui/panels/FormantDelayPanel.h"
#include "gui/panels/LofiDelayPanel.h"
#include "gui/panels/MTapDelayPanel.h"
#include "gui/panels/PMDelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"
#include "gui/panels/Tavrel_DuckerPanelMain.h"
#include "gui/panels/Tavrel_InputPanelMain.h"
#include "gui/panels/Tavrel_LofiFxPanel.h"
#include "gui/panels/Tavrel_OutputPanel.h"

#include <cmath>
#include <functional>

using namespace EditorTest;

namespace
{
    using ValueTexts = EditorFixture;
    using FindKnob = Tavrel_PopupSlider& (*) (Tavrel_GuiMain&);

    // The scale of the travel a knob no parameter carries shows: floor (110 v) per cent, and
    // 17.2 - 15.7 v bits held within 2 to 16, floored.
    juce::String plainLevelText (double v)
    {
        // The clamp catches values at or past the ends: v = 0.5 gives floor (55) = 55, so "55 %";
        // v = 1 gives 110.
        return juce::String ((int) juce::jlimit (0.0, 110.0, std::floor (110.0 * v))) + " %";
    }

    juce::String plainBitText (double v)
    {
        // The clamp comes before the floor: v = 0 gives 17.2, held to 16 Bit; v = 0.5 gives 9.35,
        // floored to 9 Bit; v = 1 gives 1.5, held to 2 Bit.
        return juce::String ((int) std::floor (juce::jlimit (2.0, 16.0, 17.2 - 15.7 * v))) + " Bit";
    }

    // Presses the knob at its bottom end and drags it up and to the right to its top end in
    // fourteen equal moves, calling `check` at the start and after every move.
    void dragKnobThroughItsTravel (juce::Slider& knob, const std::function<void()>& check)
    {
        // A synchronous notification, so the slider's listeners have run before the first check
        // reads the parameter.
        knob.setValue (knob.getMinimum(), juce::sendNotificationSync);
        // The press the later moves are measured from; the checks all run while the knob is held,
        // which is why the popup display is expected at the start too.
        PanelTest::SliderGesture drag (knob);
        check();

        // A step is a fourteenth of the knob's drag sensitivity, so move i lies i steps from the
        // press and the fourteenth covers the whole sensitivity; the fifteenth goes one step
        // beyond it.
        const auto step = (float) knob.getMouseDragSensitivity() / 14.0f;

        for (int i = 1; i <= 15; ++i)
        {
            // Half of each step goes right and half goes up, so a knob that adds both directions
            // together sees i whole steps.
            drag.moveBy ((float) i * step / 2.0f, -(float) i * step / 2.0f);
            check();
        }

        // After the last move the knob must sit exactly at its maximum, not just near it.
        EXPECT_EQ (knob.getValue(), knob.getMaximum()) << knob.getName() << ": the drag reaches the top";
    }
}

// Every knob whose parameter the engine turns into a level, a time or a bit depth, on every
// panel it sits on, shows while dragged what the engine applies for the value its parameter
// holds; the mode panels' knobs no parameter carries show the plain scale of their travel.
TEST_F (ValueTexts, KnobsShowWhatTheEngineAppliesAlongADrag)
{
    using namespace EngineValueTexts;

    // engineType defaults to 0; the knobs outside the mode panels are checked with the first mode
    // shown.
    struct Case { const char* name; FindKnob find; const char* id; Text expected; int engineType = 0; };
    const Case cases[] = {
        { "input Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.delayPanel->inputPanel->inputLevelKnob; },
          "input_level", inputLevel },
        { "input Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.delayPanel->inputPanel->inputGainKnob; },
          "input_drive", inputGain },
        { "lo-fi Bit Reduce", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.lofiFxPanel->bitReduceKnob; },
          "lofi_bitreduce", bitDepth },
        { "ducker Attack", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.duckerPanel->attackKnob; },
          "ducker_attack", duckerAttack },
        { "ducker Release", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.duckerPanel->releaseKnob; },
          "ducker_release", duckerRelease },
        { "output Dry", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.outputPanel->dryKnob; }, "output_dry", mixLevel },
        { "output Wet", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return v.outputPanel->wetKnob; }, "output_wet", mixLevel },
        { "SIMPLE feedback Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 0).feedbackKnob; },
          "delayshared_feedback", feedbackLevel, 0 },
        { "SIMPLE Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 0).outputLevelKnob; },
          "delaymain_out", delayLevel, 0 },
        { "SIMPLE Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 0).gainKnob; },
          "delaymain_gain", delayGain, 0 },
        { "DUAL feedback Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 1).feedbackKnob; },
          "delayshared_feedback", feedbackLevel, 1 },
        { "DUAL Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 1).outputLevelKnob; },
          "delaymain_out", delayLevel, 1 },
        { "DUAL Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 1).gainKnob; },
          "delaymain_gain", delayGain, 1 },
        { "M-TAP feedback Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 2).feedbackKnob; },
          "delayshared_feedback", feedbackLevel, 2 },
        { "M-TAP Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 2).outputLevelKnob; },
          "delaymain_out", delayLevel, 2 },
        { "M-TAP Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 2).gainKnob; },
          "delaymain_gain", delayGain, 2 },
        { "LOFI feedback Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 3).feedbackKnob; },
          "delayshared_feedback", feedbackLevel, 3 },
        { "LOFI Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 3).outputLevelKnob; },
          "delaymain_out", delayLevel, 3 },
        { "LOFI Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 3).gainKnob; },
          "delaymain_gain", delayGain, 3 },
        { "FORMANT feedback Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 4).feedbackKnob; },
          "delayshared_feedback", feedbackLevel, 4 },
        { "FORMANT Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 4).outputLevelKnob; },
          "delaymain_out", delayLevel, 4 },
        { "FORMANT Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 4).gainKnob; },
          "delaymain_gain", delayGain, 4 },
        { "PM Level", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 5).outputLevelKnob; },
          "delaymain_out", delayLevel, 5 },
        { "PM Gain", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel (v, 5).gainKnob; },
          "delaymain_gain", delayGain, 5 },
    };

    // No parameter ID here: the expected text is built from the knob's own value.
    struct PlainCase { const char* name; FindKnob find; juce::String (*expected) (double); int engineType; };
    const PlainCase plainCases[] = {
        { "LOFI Bit Reduce", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel<LofiDelayPanel> (v, 3).bitReduceKnob; },
          plainBitText, 3 },
        { "PM Lev A", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel<PMDelayPanel> (v, 5).feedbackKnobA; },
          plainLevelText, 5 },
        { "PM Lev B", [] (Tavrel_GuiMain& v) -> Tavrel_PopupSlider& { return modePanel<PMDelayPanel> (v, 5).feedbackKnobB; },
          plainLevelText, 5 },
    };

    editor->setSize (1030, 490);
    auto& view = *editor->guiMain;
    // The parameter that chooses the delay mode, and with it which mode panel is shown.
    auto& engineType = *processor->valueTreeState->getParameter ("delay_enginetype");

    // convertTo0to1 turns the mode index into the parameter's normalised value; draining the
    // message loop lets the editor switch panels before the knob is looked up and its bounds
    // checked.
    auto showMode = [&] (int type) {
        engineType.setValueNotifyingHost (engineType.convertTo0to1 ((float) type));
        MessageLoop::drain();
    };

    for (const auto& c : cases)
    {
        showMode (c.engineType);
        auto& knob = c.find (view);
        auto& parameter = *processor->valueTreeState->getParameter (c.id);
        // Empty bounds would mean the knob is not laid out for this mode, and the drag would press
        // nothing.
        ASSERT_FALSE (knob.getLocalBounds().isEmpty()) << c.name;

        dragKnobThroughItsTravel (knob, [&] {
            // The popup display must stay up at every stop, the first included.
            EXPECT_NE (knob.getCurrentPopupDisplay(), nullptr) << c.name;
            // The knob's text for its own value against the engine text for the parameter's
            // normalised value, so the binding and the text function are checked at the same
            // point.
            EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.expected (parameter.getValue()))
                << c.name << " at " << parameter.getValue();
        });
    }

    for (const auto& c : plainCases)
    {
        showMode (c.engineType);
        auto& knob = c.find (view);
        ASSERT_FALSE (knob.getLocalBounds().isEmpty()) << c.name;

        dragKnobThroughItsTravel (knob, [&] {
            // The knob's value serves as the input on both sides, since no parameter stands behind
            // it.
            EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.expected (knob.getValue())) << c.name << " at " << knob.getValue();
        });
    }
}

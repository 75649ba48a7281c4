/*
 * Checks, for one control from each panel's set-up routine, that a plain click, drags past an end
 * (plain and with ctrl for velocity mode) and a wheel step past an end all leave the slider at
 * that end. A 20-pixel drag inward must move the slider by that mouse travel. travel, grip and
 * towardsTop translate between slider values and mouse pixels, for rotary knobs and for linear
 * sliders. Before each case, the engine type and post-filter type are set and the messages
 * drained, so the editor shows and lays out the panel holding the control.
 */
#include "EditorTestSupport.h"

#include "gui/panels/DualDelayPanel.h"
#include "gui/panels/FormantDelayPanel.h"
#include "gui/panels/LofiDelayPanel.h"
#include "gui/panels/MTapDelayPanel.h"
#include "gui/panels/PMDelayPanel.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"
#include "gui/panels/Tavrel_3BandEqPanel.h"
#include "gui/panels/Tavrel_GuiMain.h"
#include "gui/panels/Tavrel_HpLpPanel.h"
#include "gui/panels/Tavrel_MasterEqPanelMain.h"
#include "gui/panels/Tavrel_SvfPanel.h"
#include "gui/panels/Tavrel_TiltPanel.h"

using namespace EditorTest;

namespace
{
    using KnobEnds = EditorFixture;

    Tavrel_MasterEqPanelMain& postFilter (Tavrel_GuiMain& view) { return *view.delayPanel->postFilterPanel; }

    // How far, in pixels of mouse travel, the slider moved from one value to another: a rotary knob
    // takes the drag sensitivity for its whole travel, a linear slider follows the mouse.
    double travel (juce::Slider& slider, double from, double to)
    {
        // A rotary knob spreads its whole range over the drag sensitivity. For example, moving
        // from 0.2 to 0.3 of the range with a sensitivity of 250 is 25 pixels.
        if (slider.isRotary())
            return (slider.valueToProportionOfLength (to) - slider.valueToProportionOfLength (from))
                 * slider.getMouseDragSensitivity();

        // A linear slider's travel is the difference between the two value positions, in pixels.
        return slider.getPositionOfValue (to) - slider.getPositionOfValue (from);
    }

    // Where a user presses: a knob anywhere (its centre), a linear slider on its thumb.
    juce::Point<float> grip (juce::Slider& slider)
    {
        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        // The thumb sits at the current value's position along x, at the vertical centre.
        return slider.isRotary() ? centre : juce::Point<float> ((float) slider.getPositionOfValue (slider.getValue()), centre.y);
    }

    // A mouse movement of `pixels` towards the top end (negative: towards the bottom): up and to
    // the right for a knob, to the right for a horizontal slider.
    juce::Point<float> towardsTop (juce::Slider& slider, float pixels)
    {
        // A knob's movement is split evenly between right and up. For example, 4 pixels becomes
        // (2, -2).
        return slider.isRotary() ? juce::Point<float> (pixels / 2.0f, -pixels / 2.0f) : juce::Point<float> (pixels, 0.0f);
    }
}

// A plain click, a drag past the end (in the framework's absolute and velocity drag modes) and a
// wheel step past the end leave every knob and slider at that end; a drag inside the range moves
// it by the mouse's travel. One control per set-up routine on every panel.
TEST_F (KnobEnds, KnobsAndSlidersStopAtTheirEnds)
{
    using Find = juce::Slider& (*) (Tavrel_GuiMain&);
    // The engine and post-filter types select the panels the editor shows: only those are laid out.
    struct Case { const char* name; Find find; int engineType = 0; int filterType = 0; };

    // The number after a case's lambda selects the delay engine, and it matches the index given to
    // modePanel. A second number selects the post-filter type. Both default to 0.
    const Case cases[] = {
        { "input Level", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.delayPanel->inputPanel->inputLevelKnob; } },
        { "input Gain", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.delayPanel->inputPanel->inputGainKnob; } },
        { "input Hi Cut", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.delayPanel->inputPanel->inputHiCutKnob; } },
        { "simple Time", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<SimpleDelayPanel> (v, 0).timeKnob; } },
        { "simple Offset", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<SimpleDelayPanel> (v, 0).offsetKnob; } },
        { "simple feedback Hi Cut", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<SimpleDelayPanel> (v, 0).hiCutKnob; } },
        { "simple Pan", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<SimpleDelayPanel> (v, 0).panKnob; } },
        { "simple Level", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<SimpleDelayPanel> (v, 0).outputLevelKnob; } },
        { "simple Gain", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<SimpleDelayPanel> (v, 0).gainKnob; } },
        { "post filter Hi Cut", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).hpLpPanel->hiCutKnob; } },
        { "three-band low Gain", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).threeBandPanel->lowGainKnob; }, 0, 1 },
        { "three-band mid Freq", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).threeBandPanel->midFreqKnob; }, 0, 1 },
        { "state-variable Cutoff", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).svfPanel->cutoffKnob; }, 0, 2 },
        { "state-variable Morph", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).svfPanel->morphSlider; }, 0, 2 },
        { "state-variable cutoff mod", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).svfPanel->cutoffModKnobs[0]; }, 0, 2 },
        { "tilt Tilt", [] (Tavrel_GuiMain& v) -> juce::Slider& { return postFilter (v).tiltPanel->tiltKnob; }, 0, 3 },
        { "lo-fi Bit Reduce", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.lofiFxPanel->bitReduceKnob; } },
        { "ducker Sens", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.duckerPanel->sensKnob; } },
        { "output Dry", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.outputPanel->dryKnob; } },
        { "output Wet", [] (Tavrel_GuiMain& v) -> juce::Slider& { return v.outputPanel->wetKnob; } },
        { "DUAL Time 2", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<DualDelayPanel> (v, 1).timeKnob2; }, 1 },
        { "DUAL feedback Level", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<DualDelayPanel> (v, 1).feedbackKnob; }, 1 },
        { "DUAL mod", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<DualDelayPanel> (v, 1).modKnobs[0]; }, 1 },
        { "M-TAP Time", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<MTapDelayPanel> (v, 2).timeKnob; }, 2 },
        { "M-TAP Spread", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<MTapDelayPanel> (v, 2).spreadKnob; }, 2 },
        { "M-TAP mod", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<MTapDelayPanel> (v, 2).modKnobs[7]; }, 2 },
        { "LOFI Time", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<LofiDelayPanel> (v, 3).timeKnob; }, 3 },
        { "LOFI Bit Reduce", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<LofiDelayPanel> (v, 3).bitReduceKnob; }, 3 },
        { "LOFI mod", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<LofiDelayPanel> (v, 3).modKnobs[3]; }, 3 },
        { "FORMANT Time", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<FormantDelayPanel> (v, 4).timeKnob; }, 4 },
        { "FORMANT Smooth", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<FormantDelayPanel> (v, 4).smoothSlider; }, 4 },
        { "FORMANT mod", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<FormantDelayPanel> (v, 4).modKnobs[11]; }, 4 },
        { "PM Time A", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<PMDelayPanel> (v, 5).timeKnobA; }, 5 },
        { "PM Adjust", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<PMDelayPanel> (v, 5).adjustKnob; }, 5 },
        { "PM Lev B", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<PMDelayPanel> (v, 5).mixKnobB; }, 5 },
        { "PM pan A", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<PMDelayPanel> (v, 5).panSliderA; }, 5 },
        { "PM mod", [] (Tavrel_GuiMain& v) -> juce::Slider& { return modePanel<PMDelayPanel> (v, 5).modKnobs[0]; }, 5 },
    };

    // A fixed size gives every panel real bounds to lay out into.
    editor->setSize (1030, 490);
    auto& view = *editor->guiMain;

    auto& engineType = *processor->valueTreeState->getParameter ("delay_enginetype");
    auto& filterType = *processor->valueTreeState->getParameter ("postfilter_filtertype");

    for (const auto& c : cases)
    {
        // convertTo0to1 turns each case's whole-number index into the normalised value the
        // parameter takes.
        engineType.setValueNotifyingHost (engineType.convertTo0to1 ((float) c.engineType));
        filterType.setValueNotifyingHost (filterType.convertTo0to1 ((float) c.filterType));
        MessageLoop::drain();
        auto& slider = c.find (view);
        // A control with empty bounds would receive no mouse events, so the case stops here.
        ASSERT_FALSE (slider.getLocalBounds().isEmpty()) << c.name;

        for (const bool top : { false, true })
        {
            const auto end = top ? slider.getMaximum() : slider.getMinimum();
            // outwards is the sign that points past the end being tested: +1 at the top and -1 at
            // the bottom.
            const auto outwards = top ? 1.0f : -1.0f;
            const auto where = std::string (c.name) + (top ? " at its top" : " at its bottom");

            auto startAtEnd = [&] {
                slider.setValue (end, juce::sendNotificationSync);
                ASSERT_EQ (slider.getValue(), end) << where;
            };

            startAtEnd();
            // A press and a release at the grip with no movement.
            PanelTest::SliderGesture (slider, grip (slider)).release();
            EXPECT_EQ (slider.getValue(), end) << where << ": plain click";

            for (const auto heldKeys : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) })
            {
                startAtEnd();
                PanelTest::SliderGesture drag (slider, grip (slider), heldKeys);
                // One step is 4 pixels outwards.
                const auto step = towardsTop (slider, 4.0f * outwards);
                juce::StringArray moves; // "pixels past the end: value" wherever it left the end

                // Pass i moves the drag by i steps, labelled 4 * i pixels, and records the value
                // every time it leaves the end.
                for (int i = 1; i <= 10; ++i)
                {
                    drag.moveBy ((float) i * step.x, (float) i * step.y);

                    if (slider.getValue() != end)
                        moves.add (juce::String (4 * i) + ": " + juce::String (slider.getValue()));
                }

                EXPECT_TRUE (moves.isEmpty()) << where << ": drag past it" << (heldKeys.isCtrlDown() ? " in velocity mode" : "")
                                              << " moved it (" << moves.joinIntoString (", ") << ")";
            }

            startAtEnd();
            // A half wheel step outwards.
            PanelTest::wheel (slider, 0.5f * outwards);
            EXPECT_EQ (slider.getValue(), end) << where << ": wheel step past it";

            startAtEnd();
            {
                // 20 pixels of mouse travel back into the range; the gesture lives only inside
                // this block.
                const auto inwards = towardsTop (slider, -20.0f * outwards);
                PanelTest::SliderGesture (slider, grip (slider)).moveBy (inwards.x, inwards.y);
            }
            // A stepped slider snaps to its interval, so the tolerance is one step's travel plus
            // half a pixel. For example, if one step covers 3 pixels, the value may land within
            // 3.5 pixels of the expected 20.
            const auto interval = slider.getInterval() > 0.0 ? std::abs (travel (slider, end, end - slider.getInterval())) : 0.0;
            // From the top, moving inward gives travel -20; from the bottom, +20.
            EXPECT_NEAR (travel (slider, end, slider.getValue()), -20.0 * outwards, interval + 0.5) << where << ": drag inside";
        }
    }
}

/*
 * Checks the input panel of the delay section: where its four knobs sit at several sizes, how each
 * knob is set up and returns to its default, that each knob drives only its own parameter, and the
 * grey the panel fills itself with. Each test builds a fresh rig, and the panel binds to the rig's
 * state.
 */
#include "SectionTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/Tavrel_InputPanelMain.h"

using namespace PanelTest;
using namespace SectionTest;

TEST (InputPanel, LaysOutTwoByTwoKnobsAtExampleSizes)
{
    // kw = round(0.35 W), kh = trunc(1.3 kw); columns centred on round(0.25 W) and round(0.75 W)
    // (44.5 and 133.5 round to the even 44 and 134); rows at round(0.08 H) and round(0.51 H).
    using R = juce::Rectangle<int>;
    struct Case { int w, h; R gain, level, loCut, hiCut; };
    // At 71 × 99, kw = round(24.85) = 25 and kh = trunc(32.5) = 32. The columns centre on 18 and
    // 53, so x = 18 − 12 = 6 and 53 − 12 = 41. The rows sit at round(7.92) = 8 and round(50.49) =
    // 50. The 0 × 0 case leaves every knob empty.
    const Case cases[] = {
        { 178, 248, { 13, 20, 62, 80 }, { 103, 20, 62, 80 }, { 13, 126, 62, 80 }, { 103, 126, 62, 80 } },
        { 356, 496, { 27, 40, 125, 162 }, { 205, 40, 125, 162 }, { 27, 253, 125, 162 }, { 205, 253, 125, 162 } },
        { 71, 99, { 6, 8, 25, 32 }, { 41, 8, 25, 32 }, { 6, 50, 25, 32 }, { 41, 50, 25, 32 } },
        { 0, 0, {}, {}, {}, {} },
    };

    Rig rig;
    // The panel is constructed bare, so every setSize in the loop lays out the same panel again
    // from the size left by the case before.
    Tavrel_InputPanelMain panel (rig.state());

    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (panel.inputGainKnob.getBounds(), c.gain) << size;
        EXPECT_EQ (panel.inputLevelKnob.getBounds(), c.level) << size;
        EXPECT_EQ (panel.inputLoCutKnob.getBounds(), c.loCut) << size;
        EXPECT_EQ (panel.inputHiCutKnob.getBounds(), c.hiCut) << size;
    }
}

TEST (InputPanel, KnobsShowTheirUnitsAndReturnToTheirDefaults)
{
    Rig rig;
    auto panel = build<Tavrel_InputPanelMain> (178, 248, rig.state());

    struct Case { Tavrel_PopupSlider* knob; const char* name; int kind; double doubleClick; const char* atMiddle; };
    const Case cases[] = {
        { &panel->inputLevelKnob, "Level", 2, 1.0, "-15.00 dB" },
        { &panel->inputGainKnob, "Gain", 1, 0.0, "+6.00 dB" },
        { &panel->inputLoCutKnob, "Lo Cut", 3, 0.0, "50" },
        { &panel->inputHiCutKnob, "Hi Cut", 4, 1.0, "50" },
    };

    for (const auto& c : cases)
    {
        auto& knob = *c.knob;
        EXPECT_EQ (knob.getName(), c.name);
        EXPECT_EQ (knob.displayKind, c.kind) << c.name;
        EXPECT_EQ (&knob.getLookAndFeel(), &panel->delayPanelParamKnobUniTypeLook) << c.name;
        EXPECT_TRUE (hasKnobColours (knob, 0xFF434343, 0xFF62EACE, 0xFFD5D5D5, 0xFF565656));
        EXPECT_EQ (knob.getInterval(), 0.0) << c.name << ": continuous";
        // Level and Gain read in decibels at mid-travel, while the two cut knobs read a bare 50.
        EXPECT_EQ (knob.getTextFromValue (0.5), c.atMiddle) << c.name;

        // Moving the knob off its default first makes the double-click's return to the default
        // visible.
        knob.setValue (0.333);
        doubleClick (knob);
        EXPECT_EQ (knob.getValue(), c.doubleClick) << c.name;
    }

    // "Gain" moves continuously despite its 0.01 steps before binding.
    panel->inputGainKnob.setValue (0.123456, juce::sendNotificationSync);
    // The parameter takes the exact value, so the binding keeps no 0.01 grid.
    EXPECT_FLOAT_EQ (rig.normalisedValue ("input_drive"), 0.123456f);
    EXPECT_TRUE (panel->isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (InputPanel, EveryKnobMovesItsParameterAndOnlyItsOwnFollows)
{
    Rig rig;
    auto panel = build<Tavrel_InputPanelMain> (178, 248, rig.state());

    expectControlsFollowTheirParameters (rig, {
        { &panel->inputGainKnob, "input_drive" }, { &panel->inputLevelKnob, "input_level" },
        { &panel->inputLoCutKnob, "input_hp" },   { &panel->inputHiCutKnob, "input_lp" },
    });

    // Automating the low cut moves no other knob.
    const auto level = panel->inputLevelKnob.getValue(), gain = panel->inputGainKnob.getValue(),
               hiCut = panel->inputHiCutKnob.getValue();
    // The other three knobs' values are captured before the host writes the low cut. The write
    // reaches the knobs through the message loop, and draining the loop delivers it before the
    // checks.
    rig.setFromHost ("input_hp", 0.9f);
    MessageLoop::drain();
    EXPECT_FLOAT_EQ ((float) panel->inputLoCutKnob.getValue(), 0.9f);
    EXPECT_EQ (panel->inputLevelKnob.getValue(), level);
    EXPECT_EQ (panel->inputGainKnob.getValue(), gain);
    EXPECT_EQ (panel->inputHiCutKnob.getValue(), hiCut);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (InputPanel, FillsItsAreaWithTheSectionGrey)
{
    Rig rig;
    auto panel = build<Tavrel_InputPanelMain> (178, 248, rig.state());
    const auto image = DrawingTest::snapshot (*panel);

    // At 178 × 248 the knobs span x 13–75 and 103–165 and y 20–100 and 126–206. So (2, 2) and (89,
    // 240) fall outside every knob and show only the background.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 2, 2, juce::Colour (0xFF323232)));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 89, 240, juce::Colour (0xFF323232)));
}

/*
 * Checks the lo-fi delay panel and its pre/post switch with GoogleTest. Each test builds them
 * against the parameter state of a fresh Rig and requires that the rig counted no assertions. Two
 * helpers describe the panel. placedControls lists the controls in the order the layout table
 * gives rectangles, and bindingsOf pairs each control with a parameter id and the kind of value it
 * carries. The shared checks from the support headers take these lists, so adding or moving a
 * control means editing the helper and every row of expected rectangles together. Host writes and
 * clicks reach the editor through the message loop, which the tests pump until the expected state
 * shows.
 */
#include "ModePanelTestSupport.h"
#include "SectionTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/LofiDelayPanel.h"

#include <array>
#include <thread>

using namespace PanelTest;
using namespace ModePanelTest;

namespace
{
    using R = juce::Rectangle<int>;

    // The order must match each LayoutCase rectangle for rectangle. Mod knob pairs follow the
    // control whose mod parameters they carry, so indices 2 and 3 come right after the bit-reduce
    // knob, matching lofi_bitmod1 and lofi_bitmod2 in bindingsOf.
    std::vector<juce::Component*> placedControls (LofiDelayPanel& p)
    {
        return { p.prePostSwitch.get(), &p.bitReduceKnob, &p.modKnobs[2], &p.modKnobs[3], &p.downSampKnob, &p.modKnobs[4],
                 &p.modKnobs[5], p.timeRangeTab.get(), &p.timeKnob, &p.modKnobs[0], &p.modKnobs[1], &p.timeLabel,
                 &p.syncButton, &p.pingPongButton, &p.feedbackKnob, &p.modKnobs[6], &p.modKnobs[7], &p.xfbButton,
                 &p.loCutKnob, &p.hiCutKnob, &p.panKnob, &p.modKnobs[8], &p.modKnobs[9], p.panPrePostSwitch.get(),
                 &p.outputLevelKnob, &p.modKnobs[10], &p.modKnobs[11], &p.gainKnob };
    }

    // Every mod knob from 0 to 11 is bound here. The two switches and the range tab bind through
    // their choiceSlider, not their buttons, so checks of a switch's value read the slider.
    std::vector<Binding> bindingsOf (LofiDelayPanel& p)
    {
        return {
            { "lofi_delaytime", Kind::continuous, &p.timeKnob },
            { "lofi_timemod1", Kind::continuous, &p.modKnobs[0] },         { "lofi_timemod2", Kind::continuous, &p.modKnobs[1] },
            { "lofi_bit", Kind::continuous, &p.bitReduceKnob },
            { "lofi_bitmod1", Kind::continuous, &p.modKnobs[2] },          { "lofi_bitmod2", Kind::continuous, &p.modKnobs[3] },
            { "lofi_resample", Kind::continuous, &p.downSampKnob },
            { "lofi_rsmod1", Kind::continuous, &p.modKnobs[4] },           { "lofi_rsmod2", Kind::continuous, &p.modKnobs[5] },
            { "delayshared_feedback", Kind::continuous, &p.feedbackKnob }, { "delayshared_fbmod1", Kind::continuous, &p.modKnobs[6] },
            { "delayshared_fbmod2", Kind::continuous, &p.modKnobs[7] },    { "delayshared_fbhp", Kind::continuous, &p.loCutKnob },
            { "delayshared_fblp", Kind::continuous, &p.hiCutKnob },        { "delaymain_pan", Kind::continuous, &p.panKnob },
            { "delaymain_panmod1", Kind::continuous, &p.modKnobs[8] },     { "delaymain_panmod2", Kind::continuous, &p.modKnobs[9] },
            { "delaymain_out", Kind::continuous, &p.outputLevelKnob },     { "delaymain_outmod1", Kind::continuous, &p.modKnobs[10] },
            { "delaymain_outmod2", Kind::continuous, &p.modKnobs[11] },    { "delaymain_gain", Kind::continuous, &p.gainKnob },
            { "lofi_timesync", Kind::toggle, &p.syncButton },              { "lofi_timepingpong", Kind::toggle, &p.pingPongButton },
            { "delayshared_xfeedback", Kind::toggle, &p.xfbButton },
            { "lofi_timerange", Kind::threeChoices, &p.timeRangeTab->choiceSlider },
            { "lofi_lofiprepost", Kind::twoChoices, &p.prePostSwitch->choiceSlider },
            { "delaymain_panlocation", Kind::twoChoices, &p.panPrePostSwitch->choiceSlider },
        };
    }
}

// The 626 × 257 row is the design size and 1252 × 514 is exactly twice it, while 250 × 103 checks
// a small size. At 0 × 0 every rectangle has zero size, a few of them keeping y = 1.
TEST (LofiDelayPanel, LaysOutItsFourColumnsAtExampleSizes)
{
    // (x, y, width, height) of: the lo-fi pre/post switch, "Bit Reduce" with mod knobs 2 and 3,
    // "Down Samp" with 4 and 5; range tab, time knob, mod knobs 0 and 1, time label, sync,
    // ping-pong; feedback level, mod knobs 6 and 7, XFB, lo cut, hi cut; pan, mod knobs 8 and 9,
    // pan switch, output level, mod knobs 10 and 11, gain.
    const std::vector<LayoutCase> cases = {
        // The worked example.
        { 600, 250, { { 18, 220, 84, 20 }, { 33, 40, 55, 71 }, { 10, 94, 23, 23 }, { 88, 94, 23, 23 }, { 33, 130, 55, 71 }, { 10, 184, 23, 23 }, { 88, 184, 23, 23 }, { 129, 219, 102, 21 }, { 149, 40, 62, 80 }, { 149, 128, 26, 26 }, { 185, 128, 26, 26 }, { 135, 162, 90, 19 }, { 129, 191, 51, 16 }, { 180, 191, 51, 16 }, { 258, 42, 57, 74 }, { 258, 122, 26, 26 }, { 289, 122, 26, 26 }, { 345, 72, 57, 34 }, { 258, 159, 57, 74 }, { 345, 159, 57, 74 }, { 438, 42, 57, 74 }, { 438, 122, 26, 26 }, { 469, 122, 26, 26 }, { 438, 156, 57, 76 }, { 525, 42, 57, 74 }, { 525, 122, 26, 26 }, { 556, 122, 26, 26 }, { 525, 160, 57, 74 } } },
        { 626, 257, { { 18, 226, 89, 21 }, { 34, 40, 57, 74 }, { 10, 96, 24, 24 }, { 91, 96, 24, 24 }, { 34, 133, 57, 74 }, { 10, 189, 24, 24 }, { 91, 189, 24, 24 }, { 135, 225, 105, 22 }, { 155, 40, 65, 84 }, { 155, 132, 27, 27 }, { 193, 132, 27, 27 }, { 141, 167, 93, 19 }, { 135, 196, 52, 17 }, { 187, 196, 53, 17 }, { 268, 43, 60, 78 }, { 268, 127, 27, 27 }, { 301, 127, 27, 27 }, { 359, 75, 60, 35 }, { 268, 166, 60, 78 }, { 359, 166, 60, 78 }, { 456, 43, 60, 78 }, { 456, 127, 27, 27 }, { 489, 127, 27, 27 }, { 456, 162, 60, 77 }, { 547, 43, 60, 78 }, { 547, 127, 27, 27 }, { 580, 127, 27, 27 }, { 547, 164, 60, 78 } } },
        { 1252, 514, { { 37, 453, 176, 40 }, { 68, 80, 115, 149 }, { 19, 194, 49, 49 }, { 183, 194, 49, 49 }, { 68, 268, 115, 149 }, { 19, 382, 49, 49 }, { 183, 382, 49, 49 }, { 270, 451, 210, 42 }, { 310, 80, 130, 169 }, { 310, 264, 55, 55 }, { 385, 264, 55, 55 }, { 282, 334, 186, 39 }, { 270, 394, 105, 35 }, { 375, 394, 105, 35 }, { 538, 87, 120, 156 }, { 538, 254, 55, 55 }, { 603, 254, 55, 55 }, { 719, 149, 120, 71 }, { 538, 332, 120, 156 }, { 719, 332, 120, 156 }, { 913, 87, 120, 156 }, { 913, 254, 55, 55 }, { 978, 254, 55, 55 }, { 913, 324, 120, 154 }, { 1094, 87, 120, 156 }, { 1094, 254, 55, 55 }, { 1159, 254, 55, 55 }, { 1094, 329, 120, 156 } } },
        { 250, 103, { { 7, 91, 36, 8 }, { 14, 17, 23, 29 }, { 5, 39, 9, 9 }, { 37, 39, 9, 9 }, { 14, 54, 23, 29 }, { 5, 76, 9, 9 }, { 37, 76, 9, 9 }, { 54, 90, 42, 9 }, { 62, 17, 26, 33 }, { 62, 53, 11, 11 }, { 77, 53, 11, 11 }, { 56, 67, 38, 8 }, { 54, 79, 21, 6 }, { 75, 79, 21, 6 }, { 107, 17, 24, 31 }, { 107, 50, 11, 11 }, { 120, 50, 11, 11 }, { 143, 30, 24, 14 }, { 107, 66, 24, 31 }, { 143, 66, 24, 31 }, { 182, 17, 24, 31 }, { 182, 50, 11, 11 }, { 195, 50, 11, 11 }, { 182, 64, 24, 32 }, { 218, 17, 24, 31 }, { 218, 50, 11, 11 }, { 231, 50, 11, 11 }, { 218, 66, 24, 31 } } },
        { 0, 0, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };

    Rig rig;
    // The panel is constructed directly rather than through build, since expectLayouts receives
    // each case's own width and height.
    LofiDelayPanel panel (rig.state());
    expectLayouts (panel, placedControls (panel), cases);
    // The count covers every size, including the zero-size case.
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (LofiDelayPanel, DrawsFourTitleChipsAndThreeDividers)
{
    // At the worked example and at the design size.
    struct Case { int w, h; std::vector<std::pair<R, const char*>> chips; std::array<int, 3> dividers; };
    // The dividers sit at one fifth, two fifths and seven tenths of the width, rounded down: 0.2 ×
    // 626 = 125.2 → 125, 0.4 × 626 = 250.4 → 250 and 0.7 × 626 = 438.2 → 438. The LOFI and DELAY
    // chips are narrower (96 at 600) than FEEDBACK and OUTPUT (144).
    const Case cases[] = {
        { 600, 250, { { { 12, 10, 96, 18 }, "LOFI" }, { { 132, 10, 96, 18 }, "DELAY" }, { { 258, 10, 144, 18 }, "FEEDBACK" },
                      { { 438, 10, 144, 18 }, "OUTPUT" } }, { 120, 240, 420 } },
        { 626, 257, { { { 12, 10, 100, 18 }, "LOFI" }, { { 137, 10, 100, 18 }, "DELAY" }, { { 269, 10, 150, 18 }, "FEEDBACK" },
                      { { 457, 10, 150, 18 }, "OUTPUT" } }, { 125, 250, 438 } },
    };
    const juce::Colour background (0xFF0F0F0F);

    Rig rig;

    for (const auto& c : cases)
    {
        auto panel = build<LofiDelayPanel> (c.w, c.h, rig.state());
        expectTitleChips (*panel, c.chips);

        const auto image = DrawingTest::snapshot (*panel);
        for (auto x : c.dividers)
        {
            // Row 30 lies just below the chips, which end at y = 28. The divider's column must
            // differ from the background while three pixels to its right is plain background, so a
            // divider that is shifted right or too wide fails.
            EXPECT_FALSE (DrawingTest::pixelIs (image, x, 30, background)) << c.w << ": " << x;
            EXPECT_TRUE (DrawingTest::pixelIs (image, x + 3, 30, background)) << c.w << ": " << x;
        }
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (LofiDelayPanel, SetsUpItsOwnKnobs)
{
    Rig rig;
    auto panel = build<LofiDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    struct Case { Tavrel_PopupSlider* knob; const char* name; int kind; };
    // Both knobs get the same setup apart from name and displayKind, so one loop runs every check
    // on each.
    for (const auto& c : { Case { &p.bitReduceKnob, "Bit Reduce", 9 }, Case { &p.downSampKnob, "Down Samp", 10 } })
    {
        EXPECT_EQ (c.knob->getName(), c.name);
        EXPECT_EQ (c.knob->displayKind, c.kind);
        EXPECT_EQ (&c.knob->getLookAndFeel(), &p.delayPanelFlatKnobUniLook);
        EXPECT_EQ (c.knob->getRotaryParameters().startAngleRadians, 4.0840702f);
        EXPECT_EQ (c.knob->findColour (juce::Slider::trackColourId).getARGB(), 0xFF62EACEu);
        // Setting 0.6 first makes the reset visible: the double-click must bring both knobs back
        // to 0.0.
        c.knob->setValue (0.6);
        doubleClick (*c.knob);
        EXPECT_EQ (c.knob->getValue(), 0.0) << c.name;

        // The value shows while dragged: "16 Bit" .. "2 Bit", "0" .. "100".
        SliderGesture drag (*c.knob);
        // A small upward drag is enough to start the gesture. The popup is checked while the
        // gesture object is still in scope.
        drag.moveBy (0.0f, -10.0f);
        EXPECT_NE (c.knob->getCurrentPopupDisplay(), nullptr) << c.name;
    }

    // These are the ends of the two displayed ranges, 0.0 on bit reduce and 1.0 on down-sampling.
    EXPECT_EQ (p.bitReduceKnob.getTextFromValue (0.0), "16 Bit");
    EXPECT_EQ (p.downSampKnob.getTextFromValue (1.0), "100");

    EXPECT_EQ (p.timeKnob.getComponentID(), "time");
    doubleClick (p.timeKnob);
    // The default is stored as a float, so the expected value is 0.3f widened to double, which is
    // not the same as 0.3.
    EXPECT_EQ (p.timeKnob.getValue(), (double) 0.3f);
    // Sync and PPong are drawn as one joined pair: sync is joined on its right and ping-pong on
    // its left.
    EXPECT_EQ (p.syncButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (p.pingPongButton.getButtonText(), "PPong");
    EXPECT_EQ (p.pingPongButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);

    // Only mod knobs 0 to 11 are given a parent here, and any further index up to numModKnobs
    // stays unattached.
    for (size_t i = 0; i < Tavrel_DelayModePanelBase::numModKnobs; ++i)
        EXPECT_EQ (p.modKnobs[i].getParentComponent() != nullptr, i < 12) << i;

    EXPECT_TRUE (p.isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (LofiDelayPanel, TheTimeLabelFollowsTheTimeKnobSyncAndRangeOnly)
{
    Rig rig;
    auto panel = build<LofiDelayPanel> (600, 250, rig.state());
    auto& p = *panel;
    // "30 ms" is the text with every parameter at its default.
    EXPECT_EQ (p.timeLabel.getText(), "30 ms");

    // Each step starts from the state the previous one left. For example, "sync off" reads 199.52
    // ms because the second range tab is still selected and the double-click has put the time back
    // to 0.3.
    expectLabelSteps (p.timeLabel, {
        { "range", [&] { click (*p.timeRangeTab->tabButtons[1]); }, "100 ms" },
        { "time", [&] { move (p.timeKnob, 1.0); }, "1000 ms" },
        { "sync", [&] { click (p.syncButton); }, "1/1" },
        { "double-click", [&] { doubleClick (p.timeKnob); }, "1/16T" },  // index trunc(21 - 21 x 0.3) = 14
        { "sync off", [&] { click (p.syncButton); }, "199.52 ms" },
        { "short", [&] { click (*p.timeRangeTab->tabButtons[0]); }, "59.85 ms" },
    });

    // None of these may change the label. That includes mod knob 0, even though it is bound to
    // lofi_timemod1.
    expectLabelUntouched (p.timeLabel, [&] {
        for (auto* b : { &p.pingPongButton, &p.xfbButton })
            click (*b);
        click (*p.prePostSwitch->tabButtons[1]);
        click (*p.panPrePostSwitch->tabButtons[0]);
        for (auto* s : { (juce::Slider*) &p.bitReduceKnob, (juce::Slider*) &p.downSampKnob, (juce::Slider*) &p.modKnobs[0] })
            move (*s, 0.4);
    });
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (LofiDelayPanel, InertControlsStayInTheEditorAndSharedOnesMoveTheirParameters)
{
    Rig rig;
    auto panel = build<LofiDelayPanel> (600, 250, rig.state());
    expectInertOrShared (rig, bindingsOf (*panel));

    // Its feedback knob and the simple panel's are one parameter.
    rig.setFromHost ("delay_enginetype", rig.parameter ("delay_enginetype").convertTo0to1 (3.0f));
    SliderGesture (panel->feedbackKnob).moveBy (0.0f, -30.0f);
    // The knob holds a double and the parameter a float, hence the float comparison.
    EXPECT_FLOAT_EQ (rig.normalisedValue ("delayshared_feedback"), (float) panel->feedbackKnob.getValue());
}

TEST (LofiDelayPanel, WithEveryIdHeldEachControlWritesItsOwn)
{
    // Only the shared check runs here; no extra step is passed, unlike the multi-tap test.
    expectEachControlWritesItsOwnIdWhenHeld<LofiDelayPanel> (bindingsOf);
}

//==============================================================================
TEST (LofiPrePostSwitch, TwoButtonsSideBySideAsOneBlock)
{
    Rig rig;
    // 84 × 20 is the switch's size in the worked layout.
    auto sw = build<LofiDelay_LofiPrePostButton> (84, 20, rig.state(), "lofi_lofiprepost");

    struct Case { const char* text; int edges; };
    // Index 0 is "Pre", joined on its right, and index 1 is "Post", joined on its left.
    const Case cases[] = { { "Pre", juce::Button::ConnectedOnRight }, { "Post", juce::Button::ConnectedOnLeft } };

    for (int i = 0; i < 2; ++i)
    {
        auto& b = *sw->tabButtons[i];
        EXPECT_EQ (b.getButtonText(), cases[i].text);
        EXPECT_EQ (b.getConnectedEdgeFlags(), cases[i].edges);
        // Both buttons share radio group 1005, so turning one on turns the other off.
        EXPECT_EQ (b.getRadioGroupId(), 1005);
        EXPECT_EQ (&b.getLookAndFeel(), &sw->filterModeButtonLook);
        EXPECT_EQ (b.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u);
        EXPECT_EQ (b.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u);
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u);
        EXPECT_EQ (b.findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u);
    }

    EXPECT_EQ (sw->choiceSlider.getName(), "Filter Mode");
    // Both flags start true so that the call must clear them. The slider holds the value while
    // clicks go to the buttons.
    bool self = true, children = true;
    sw->choiceSlider.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    // "Pre" and "Post" halve the width inside a one-pixel margin.
    struct Size { int w, h; R pre, post; };
    // At 84 wide the inner width is 84 − 2 = 82, which gives 41 each: "Pre" at x = 1 and "Post" at
    // x = 42. At 85 the inner 83 still gives 41 each, so the odd pixel stays unused. Heights are
    // the height minus 2, and at 0 × 0 both buttons keep position (1, 1) with zero size.
    const Size sizes[] = { { 84, 20, { 1, 1, 41, 18 }, { 42, 1, 41, 18 } }, { 85, 21, { 1, 1, 41, 19 }, { 42, 1, 41, 19 } },
                           { 0, 0, { 1, 1, 0, 0 }, { 1, 1, 0, 0 } } };

    for (const auto& s : sizes)
    {
        sw->setSize (s.w, s.h);
        EXPECT_EQ (sw->tabButtons[0]->getBounds(), s.pre) << s.w;
        EXPECT_EQ (sw->tabButtons[1]->getBounds(), s.post) << s.w;
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (LofiPrePostSwitch, WithoutAParameterAClickStaysInTheEditor)
{
    Rig rig;

    {
        // The panel's own switch has no parameter bound to it.
        auto panel = build<LofiDelayPanel> (600, 250, rig.state());
        auto& sw = *panel->prePostSwitch;
        EXPECT_EQ (litText (sw), "Pre");
        // All normalised values are snapshotted so the click can be shown to change none of them.
        const auto before = rig.allNormalisedValues();

        click (*sw.tabButtons[1]);
        // The new value reaches the choice slider through the message loop, so the test pumps
        // until it reads 1.0.
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return sw.choiceSlider.getValue() == 1.0; }));
        EXPECT_EQ (litText (sw), "Post");
        EXPECT_EQ (rig.allNormalisedValues(), before);
    }

    // This panel is built in the same rig after the first one is destroyed. Its switch showing
    // "Pre" again means the earlier click lived only in that panel.
    auto again = build<LofiDelayPanel> (600, 250, rig.state());
    EXPECT_EQ (litText (*again->prePostSwitch), "Pre") << "a new panel starts over";
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (LofiPrePostSwitch, BoundToAParameterItFollowsIt)
{
    // The lo-fi effect's own pre/post choice stands in for a held one: it starts at 1.
    Rig rig;
    // Here the switch is bound to the lo-fi effect's own parameter, whose default lights "Post".
    auto sw = build<LofiDelay_LofiPrePostButton> (84, 20, rig.state(), "lofi_prepost");
    EXPECT_EQ (litText (*sw), "Post");

    // The host write runs on its own thread and is joined first, so the switch only changes once
    // the message loop delivers the update.
    std::thread ([&] { rig.setFromHost ("lofi_prepost", 0.0f); }).join();
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return litText (*sw) == "Pre"; }));

    click (*sw->tabButtons[1]);
    // Clicking "Post" must write the plain value 1.0 to the parameter, seen after pumping.
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return rig.plainValue ("lofi_prepost") == 1.0f; }));
    EXPECT_EQ (litText (*sw), "Post");

    // Clicking the lit button writes nothing.
    SectionTest::WriteCounter writes (rig.parameter ("lofi_prepost"));
    click (*sw->tabButtons[1]);
    MessageLoop::drain();
    EXPECT_EQ (writes.writes.load(), 0);
    EXPECT_EQ (rig.assertionCount(), 0);
}

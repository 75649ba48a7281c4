/*
 * Checks the multi-tap delay panel and its tap grid: layout, drawing, control setup, the time
 * label, parameter binding, and what the taps and the "Rnd" and "Rst" commands do. bindingsOf
 * extends the panel's list with one toggle binding per tap, mtap_tap1 to mtap_tap8. pattern and
 * setPattern read or set the eight tap toggles as a string of 0s and 1s. TapReports listens to
 * every tap while it lives and records each reported click in order, so tests can see which taps
 * "Rst" switched. Each test uses a fresh Rig and expects no assertions from it.
 */
#include "ModePanelTestSupport.h"
#include "SectionTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/MTapDelayPanel.h"

#include <array>
#include <set>

using namespace PanelTest;
using namespace ModePanelTest;

namespace
{
    using R = juce::Rectangle<int>;

    // The order matches each LayoutCase rectangle for rectangle. The tap grid is one entry because
    // it places its own buttons, and pingPongButton is left out since it never gets bounds.
    std::vector<juce::Component*> placedControls (MTapDelayPanel& p)
    {
        return { p.timeRangeTab.get(), &p.timeKnob, &p.modKnobs[0], &p.modKnobs[1], &p.timeLabel, &p.syncButton,
                 &p.spreadKnob, p.tapGrid.get(), &p.feedbackKnob, &p.modKnobs[2], &p.modKnobs[3], &p.xfbButton,
                 &p.loCutKnob, &p.hiCutKnob, &p.panKnob, &p.modKnobs[4], &p.modKnobs[5], p.panPrePostSwitch.get(),
                 &p.outputLevelKnob, &p.modKnobs[6], &p.modKnobs[7], &p.gainKnob };
    }

    std::vector<Binding> bindingsOf (MTapDelayPanel& p)
    {
        // Mod knobs 0 to 7 are the only ones bound, matching the eight that receive a parent.
        std::vector<Binding> bindings {
            { "mtap_delaytime", Kind::continuous, &p.timeKnob },          { "mtap_spread", Kind::continuous, &p.spreadKnob },
            { "mtap_timemod1", Kind::continuous, &p.modKnobs[0] },        { "mtap_timemod2", Kind::continuous, &p.modKnobs[1] },
            { "delayshared_feedback", Kind::continuous, &p.feedbackKnob }, { "delayshared_fbmod1", Kind::continuous, &p.modKnobs[2] },
            { "delayshared_fbmod2", Kind::continuous, &p.modKnobs[3] },   { "delayshared_fbhp", Kind::continuous, &p.loCutKnob },
            { "delayshared_fblp", Kind::continuous, &p.hiCutKnob },       { "delaymain_pan", Kind::continuous, &p.panKnob },
            { "delaymain_panmod1", Kind::continuous, &p.modKnobs[4] },    { "delaymain_panmod2", Kind::continuous, &p.modKnobs[5] },
            { "delaymain_out", Kind::continuous, &p.outputLevelKnob },    { "delaymain_outmod1", Kind::continuous, &p.modKnobs[6] },
            { "delaymain_outmod2", Kind::continuous, &p.modKnobs[7] },    { "delaymain_gain", Kind::continuous, &p.gainKnob },
            { "mtap_timesync", Kind::toggle, &p.syncButton },             { "delayshared_xfeedback", Kind::toggle, &p.xfbButton },
            { "mtap_timerange", Kind::threeChoices, &p.timeRangeTab->choiceSlider },
            { "delaymain_panlocation", Kind::twoChoices, &p.panPrePostSwitch->choiceSlider },
        };

        // Index i pairs with tapButtons[i], so Tap1 binds mtap_tap1 and Tap8 binds mtap_tap8.
        static const char* const tapIds[] = { "mtap_tap1", "mtap_tap2", "mtap_tap3", "mtap_tap4",
                                              "mtap_tap5", "mtap_tap6", "mtap_tap7", "mtap_tap8" };

        for (size_t i = 0; i < 8; ++i)
            bindings.push_back ({ tapIds[i], Kind::toggle, &p.tapGrid->tapButtons[i] });

        return bindings;
    }

    // The taps that are on, as a string of 0s and 1s from "Tap1" to "Tap8".
    juce::String pattern (MTapDelay_TapOnOffButton& grid)
    {
        // Builds one character per tap in array order, so the string always has eight characters.
        juce::String bits;
        for (auto& tap : grid.tapButtons)
            bits << (tap.getToggleState() ? "1" : "0");
        return bits;
    }

    void setPattern (MTapDelay_TapOnOffButton& grid, const juce::String& bits)
    {
        // Any character other than '1' means off. With dontSendNotification no button listener is
        // called, which keeps setup out of TapReports.
        for (int i = 0; i < 8; ++i)
            grid.tapButtons[(size_t) i].setToggleState (bits[i] == '1', juce::dontSendNotification);
    }

    // The click reports of the taps, in order.
    struct TapReports : private juce::Button::Listener
    {
        explicit TapReports (MTapDelay_TapOnOffButton& g) : grid (g)
        {
            // The listener is added to all eight taps and removed again in the destructor, so no
            // tap keeps a pointer to a destroyed TapReports.
            for (auto& tap : grid.tapButtons)
                tap.addListener (this);
        }

        ~TapReports() override
        {
            for (auto& tap : grid.tapButtons)
                tap.removeListener (this);
        }

        // Stores the button text, such as "Tap2", so reports can be compared with a StringArray in
        // click order.
        void buttonClicked (juce::Button* b) override { reports.add (b->getButtonText()); }

        MTapDelay_TapOnOffButton& grid;
        juce::StringArray reports;
    };
}

TEST (MTapDelayPanel, LaysOutItsDelaySectionAndTheSharedOnesAtExampleSizes)
{
    // (x, y, width, height) of: range tab, time knob, mod knobs 0 and 1, time label, sync,
    // "Spread", the tap grid; feedback level, mod knobs 2 and 3, XFB, lo cut, hi cut; pan, mod
    // knobs 4 and 5, pan switch, output level, mod knobs 6 and 7, gain.
    const std::vector<LayoutCase> cases = {
        // The worked example.
        { 600, 250, { { 9, 220, 102, 20 }, { 29, 40, 62, 80 }, { 29, 128, 26, 26 }, { 65, 128, 26, 26 }, { 15, 162, 90, 19 }, { 30, 191, 60, 17 }, { 149, 40, 62, 80 }, { 134, 134, 92, 108 }, { 258, 42, 57, 74 }, { 258, 122, 26, 26 }, { 289, 122, 26, 26 }, { 345, 72, 57, 34 }, { 258, 159, 57, 74 }, { 345, 159, 57, 74 }, { 438, 42, 57, 74 }, { 438, 122, 26, 26 }, { 469, 122, 26, 26 }, { 438, 156, 57, 76 }, { 525, 42, 57, 74 }, { 525, 122, 26, 26 }, { 556, 122, 26, 26 }, { 525, 160, 57, 74 } } },
        { 626, 257, { { 10, 225, 105, 22 }, { 30, 40, 65, 84 }, { 30, 132, 27, 27 }, { 68, 132, 27, 27 }, { 16, 167, 93, 19 }, { 31, 196, 63, 18 }, { 155, 40, 65, 84 }, { 140, 137, 95, 112 }, { 268, 43, 60, 78 }, { 268, 127, 27, 27 }, { 301, 127, 27, 27 }, { 359, 75, 60, 35 }, { 268, 166, 60, 78 }, { 359, 166, 60, 78 }, { 456, 43, 60, 78 }, { 456, 127, 27, 27 }, { 489, 127, 27, 27 }, { 456, 162, 60, 77 }, { 547, 43, 60, 78 }, { 547, 127, 27, 27 }, { 580, 127, 27, 27 }, { 547, 164, 60, 78 } } },
        { 1252, 514, { { 20, 452, 210, 41 }, { 60, 80, 130, 169 }, { 60, 264, 55, 55 }, { 135, 264, 55, 55 }, { 32, 334, 186, 39 }, { 62, 394, 126, 37 }, { 310, 80, 130, 169 }, { 280, 275, 190, 224 }, { 538, 87, 120, 156 }, { 538, 254, 55, 55 }, { 603, 254, 55, 55 }, { 719, 149, 120, 71 }, { 538, 332, 120, 156 }, { 719, 332, 120, 156 }, { 913, 87, 120, 156 }, { 913, 254, 55, 55 }, { 978, 254, 55, 55 }, { 913, 324, 120, 154 }, { 1094, 87, 120, 156 }, { 1094, 254, 55, 55 }, { 1159, 254, 55, 55 }, { 1094, 329, 120, 156 } } },
        { 250, 103, { { 4, 90, 42, 9 }, { 12, 17, 26, 33 }, { 12, 53, 11, 11 }, { 27, 53, 11, 11 }, { 6, 67, 38, 8 }, { 12, 79, 26, 7 }, { 62, 17, 26, 33 }, { 56, 55, 38, 45 }, { 107, 17, 24, 31 }, { 107, 50, 11, 11 }, { 120, 50, 11, 11 }, { 143, 30, 24, 14 }, { 107, 66, 24, 31 }, { 143, 66, 24, 31 }, { 182, 17, 24, 31 }, { 182, 50, 11, 11 }, { 195, 50, 11, 11 }, { 182, 64, 24, 32 }, { 218, 17, 24, 31 }, { 218, 50, 11, 11 }, { 231, 50, 11, 11 }, { 218, 66, 24, 31 } } },
        { 0, 0, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };

    Rig rig;
    MTapDelayPanel panel (rig.state());
    expectLayouts (panel, placedControls (panel), cases);

    // After the last case the panel is resized to the worked size once more, and ping-pong must
    // still have empty bounds.
    panel.setSize (600, 250);
    EXPECT_EQ (panel.pingPongButton.getBounds(), R()) << "built but never placed";
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (MTapDelayPanel, DrawsOneDelaySectionOverTheTwoLeftColumns)
{
    struct Case { int w, h; std::vector<std::pair<R, const char*>> chips; std::array<int, 2> dividers; int noDivider; };
    // A single DELAY chip spans both left columns, 192 wide at 600. The FEEDBACK and OUTPUT chips
    // and the dividers at 240 and 420 match the lo-fi panel.
    const Case cases[] = {
        { 600, 250, { { { 24, 10, 192, 18 }, "DELAY" }, { { 258, 10, 144, 18 }, "FEEDBACK" }, { { 438, 10, 144, 18 }, "OUTPUT" } },
          { 240, 420 }, 120 },
        { 626, 257, { { { 25, 10, 200, 18 }, "DELAY" }, { { 269, 10, 150, 18 }, "FEEDBACK" }, { { 457, 10, 150, 18 }, "OUTPUT" } },
          { 250, 438 }, 125 },
    };
    const juce::Colour background (0xFF0F0F0F);

    Rig rig;

    for (const auto& c : cases)
    {
        auto panel = build<MTapDelayPanel> (c.w, c.h, rig.state());
        expectTitleChips (*panel, c.chips);

        const auto image = DrawingTest::snapshot (*panel);
        for (auto x : c.dividers)
            EXPECT_FALSE (DrawingTest::pixelIs (image, x, 30, background)) << c.w << ": " << x;

        // At 120, where the lo-fi panel draws its first divider, this panel must show only
        // background.
        EXPECT_TRUE (DrawingTest::pixelIs (image, c.noDivider, 30, background)) << c.w << ": no divider between the delay columns";
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (MTapDelayPanel, SetsUpItsOwnControls)
{
    Rig rig;
    auto panel = build<MTapDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    EXPECT_EQ (p.timeKnob.getName(), "Time");
    // The time knob here has no component ID.
    EXPECT_TRUE (p.timeKnob.getComponentID().isEmpty());
    doubleClick (p.timeKnob);
    // The double-click restores the float default 0.3f, widened to double.
    EXPECT_EQ (p.timeKnob.getValue(), (double) 0.3f);

    EXPECT_EQ (p.spreadKnob.getName(), "Spread");
    EXPECT_EQ (p.spreadKnob.displayKind, 31);
    EXPECT_EQ (&p.spreadKnob.getLookAndFeel(), &p.delayPanelFlatKnobUniLook);
    EXPECT_EQ (p.spreadKnob.getTextFromValue (0.5), "50 %");
    // Setting 0.5 first makes the reset visible: the double-click must bring spread back to 0.0.
    p.spreadKnob.setValue (0.5);
    doubleClick (p.spreadKnob);
    EXPECT_EQ (p.spreadKnob.getValue(), 0.0);

    // Neither sync nor PPong has joined edges in this panel. PPong is still a child of the panel
    // although it is never placed.
    EXPECT_EQ (p.syncButton.getConnectedEdgeFlags(), 0);
    EXPECT_EQ (p.pingPongButton.getButtonText(), "PPong");
    EXPECT_EQ (p.pingPongButton.getConnectedEdgeFlags(), 0);
    EXPECT_EQ (p.pingPongButton.getParentComponent(), &p);
    // The range tab's buttons carry the parameter id as their component ID.
    EXPECT_EQ (p.timeRangeTab->tabButtons[1]->getComponentID(), "mtap_timerange");

    for (size_t i = 0; i < Tavrel_DelayModePanelBase::numModKnobs; ++i)
        EXPECT_EQ (p.modKnobs[i].getParentComponent() != nullptr, i < 8) << i;

    EXPECT_EQ (p.timeLabel.getText(), "30 ms");
    EXPECT_TRUE (p.isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (MTapDelayPanel, TheTimeLabelFollowsTheTimeKnobSyncAndRangeOnly)
{
    Rig rig;
    auto panel = build<MTapDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    // "sync off" reads 177.82 ms because the time is still 0.25 from the synced step and the
    // second range tab is still selected.
    expectLabelSteps (p.timeLabel, {
        { "time", [&] { move (p.timeKnob, 1.0); }, "300 ms" },
        { "range", [&] { click (*p.timeRangeTab->tabButtons[1]); }, "1000 ms" },
        { "sync", [&] { click (p.syncButton); }, "1/1" },
        { "time synced", [&] { move (p.timeKnob, 0.25); }, "1/32" },
        { "sync off", [&] { click (p.syncButton); }, "177.82 ms" },
    });

    // These change taps, ping-pong, XFB and spread, and none may change the label.
    expectLabelUntouched (p.timeLabel, [&] {
        click (p.xfbButton);
        click (p.pingPongButton);
        click (p.tapGrid->tapButtons[3]);
        click (p.tapGrid->randomButton);
        move (p.spreadKnob, 0.7);
    });
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (MTapDelayPanel, InertControlsStayInTheEditorAndSharedOnesMoveTheirParameters)
{
    Rig rig;
    auto panel = build<MTapDelayPanel> (600, 250, rig.state());
    expectInertOrShared (rig, bindingsOf (*panel));

    // "Rnd" and "Rst" move the taps alone, and the unbound ping-pong button reaches nothing.
    const auto before = rig.allNormalisedValues();
    // Ending with "Rst" makes the pattern all on whatever "Rnd" drew, so it can be checked exactly
    // after the loop drains.
    click (panel->tapGrid->randomButton);
    click (panel->tapGrid->resetButton);
    click (panel->pingPongButton);
    MessageLoop::drain();
    EXPECT_EQ (pattern (*panel->tapGrid), "11111111");
    EXPECT_EQ (rig.allNormalisedValues(), before);
}

TEST (MTapDelayPanel, WithEveryIdHeldEachControlWritesItsOwn)
{
    expectEachControlWritesItsOwnIdWhenHeld<MTapDelayPanel> (bindingsOf, [] (MTapDelayPanel& panel, HeldParameters& held) {
        // "Rst" writes the taps that were off, once each, and no other.
        const juce::String from ("10110111");
        std::vector<std::unique_ptr<SectionTest::WriteCounter>> writes;

        // Each tap is set through its held parameter, and the loop is then pumped until the grid
        // shows the pattern.
        for (int i = 0; i < 8; ++i)
            held.parameter ("mtap_tap" + juce::String (i + 1)).setValueNotifyingHost (from[i] == '1' ? 1.0f : 0.0f);

        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return pattern (*panel.tapGrid) == from; }));

        // The counters are created after setup, so only writes caused by "Rst" are counted.
        for (int i = 0; i < 8; ++i)
            writes.push_back (std::make_unique<SectionTest::WriteCounter> (held.parameter ("mtap_tap" + juce::String (i + 1))));

        click (panel.tapGrid->resetButton);

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (held.parameter ("mtap_tap" + juce::String (i + 1)).getValue(), 1.0f) << i + 1;
            // Taps 2 and 5 must be written once each and the others not at all, while every tap
            // ends at 1.
            EXPECT_EQ (writes[(size_t) i]->writes.load(), from[i] == '1' ? 0 : 1) << i + 1;
        }
    });
}

//==============================================================================
TEST (MTapGrid, EightTapsAndTwoCommandsSetUpAsOneBlock)
{
    constexpr int l = juce::Button::ConnectedOnLeft, r = juce::Button::ConnectedOnRight;
    constexpr int t = juce::Button::ConnectedOnTop, b = juce::Button::ConnectedOnBottom;
    // Tap1 and Tap2 are joined at the bottom and to each other, Taps 3 to 6 at top and bottom, and
    // Tap7 and Tap8 at the top and to each other. The two columns of taps therefore draw as one
    // block.
    const int edges[] = { r | b, l | b, t | b, t | b, t | b, t | b, r | t, l | t };

    Rig rig;
    // 92 × 108 is the grid's size in the worked panel layout.
    auto grid = build<MTapDelay_TapOnOffButton> (92, 108, rig.state());

    for (size_t i = 0; i < 8; ++i)
    {
        auto& tap = grid->tapButtons[i];
        EXPECT_EQ (tap.getButtonText(), "Tap" + juce::String ((int) i + 1));
        EXPECT_EQ (tap.getConnectedEdgeFlags(), edges[i]) << i;
        EXPECT_EQ (&tap.getLookAndFeel(), &grid->tapOnOffButtonLook);
        EXPECT_TRUE (tap.getClickingTogglesState());
        // Radio group 0 leaves every tap independent, and each click toggles its own state.
        EXPECT_EQ (tap.getRadioGroupId(), 0);
        EXPECT_FALSE (tap.getToggleState()) << "no parameter: off";
        // With no parameter there is no attachment, and every tap starts off.
        EXPECT_EQ (grid->tapAttachments[i], nullptr);
        EXPECT_EQ (tap.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u);
        EXPECT_EQ (tap.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u);
        EXPECT_EQ (tap.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u);
        EXPECT_EQ (tap.findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u);
    }

    for (auto* command : { &grid->randomButton, &grid->resetButton })
    {
        EXPECT_EQ (&command->getLookAndFeel(), &grid->rndRstButton2Look);
        EXPECT_FALSE (command->getClickingTogglesState());
        // "Rnd" and "Rst" are plain commands: they don't toggle and have no joined edges.
        EXPECT_EQ (command->getConnectedEdgeFlags(), 0);
        EXPECT_EQ (command->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0x0012876Fu);
        EXPECT_EQ (command->findColour (juce::TextButton::buttonColourId).getARGB(), 0x0012876Fu);
        EXPECT_EQ (command->findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF35E3C1u);
        EXPECT_EQ (command->findColour (juce::TextButton::textColourOffId).getARGB(), 0x4C35E3C1u);
    }

    EXPECT_EQ (grid->randomButton.getButtonText(), "Rnd");
    EXPECT_EQ (grid->resetButton.getButtonText(), "Rst");
    EXPECT_TRUE (grid->isOpaque());
    // At this size (45, 106) lies inside "Rnd" (x 0–45, y 90–106). The command colours carry a
    // zero alpha byte, so the grid's background shows there.
    EXPECT_TRUE (DrawingTest::pixelIs (DrawingTest::snapshot (*grid), 45, 106, juce::Colour (0xFF0F0F0F)));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (MTapGrid, LaysOutTapsRowByRowAndTheCommandsBelow)
{
    struct Case { int w, h; std::array<R, 8> taps; R random, reset; };
    const Case cases[] = {
        // The worked examples.
        { 92, 108, { R { 0, 0, 46, 22 }, { 46, 0, 46, 22 }, { 0, 22, 46, 22 }, { 46, 22, 46, 22 }, { 0, 44, 46, 22 }, { 46, 44, 46, 22 }, { 0, 66, 46, 22 }, { 46, 66, 46, 22 } }, { 0, 90, 46, 17 }, { 46, 90, 46, 17 } },
        { 400, 300, { R { 0, 0, 200, 61 }, { 200, 0, 200, 61 }, { 0, 61, 200, 61 }, { 200, 61, 200, 61 }, { 0, 122, 200, 61 }, { 200, 122, 200, 61 }, { 0, 183, 200, 61 }, { 200, 183, 200, 61 } }, { 0, 250, 200, 49 }, { 200, 250, 200, 49 } },
        { 95, 111, { R { 0, 0, 47, 22 }, { 47, 0, 47, 22 }, { 0, 22, 47, 22 }, { 47, 22, 47, 22 }, { 0, 44, 47, 22 }, { 47, 44, 47, 22 }, { 0, 66, 47, 22 }, { 47, 66, 47, 22 } }, { 0, 90, 47, 20 }, { 47, 90, 47, 20 } },
        { 1, 1, { R {}, R {}, R {}, R {}, R {}, R {}, R {}, R {} }, {}, {} },
    };

    Rig rig;
    // One grid is resized through every case, so each layout must follow from the current size
    // alone.
    MTapDelay_TapOnOffButton grid (rig.state());

    for (const auto& c : cases)
    {
        grid.setSize (c.w, c.h);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ (grid.tapButtons[i].getBounds(), c.taps[i]) << c.w << ": Tap" << i + 1;
        EXPECT_EQ (grid.randomButton.getBounds(), c.random) << c.w;
        EXPECT_EQ (grid.resetButton.getBounds(), c.reset) << c.w;
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (MTapGrid, ClicksRandomResetAndSingleTaps)
{
    Rig rig;
    auto grid = build<MTapDelay_TapOnOffButton> (92, 108, rig.state());

    // A tap toggles alone.
    click (grid->tapButtons[2]);
    EXPECT_EQ (pattern (*grid), "00100000");
    // Clicking Tap3 a second time turns it back off, and no other tap moved.
    click (grid->tapButtons[2]);
    EXPECT_EQ (pattern (*grid), "00000000");

    // "Rst" reports only the taps it switches on, in tap order; with all on it reports nothing.
    struct ResetCase { const char* from; juce::StringArray reports; };
    // "10110111" has only Tap2 and Tap5 off, so only those are reported. All on reports nothing,
    // and all off reports every tap in order.
    const ResetCase resets[] = {
        { "10110111", { "Tap2", "Tap5" } },
        { "11111111", {} },
        { "00000000", { "Tap1", "Tap2", "Tap3", "Tap4", "Tap5", "Tap6", "Tap7", "Tap8" } },
    };

    for (const auto& c : resets)
    {
        setPattern (*grid, c.from);
        // The pattern is set before the listener exists, and the listener goes out of scope each
        // iteration, so each case records only its own "Rst" clicks.
        TapReports reports (*grid);
        click (grid->resetButton);
        EXPECT_EQ (pattern (*grid), "11111111") << c.from;
        EXPECT_EQ (reports.reports, c.reports) << c.from;
    }

    // "Rnd" gives patterns as they come, all off and all on included; in a run of clicks they differ.
    std::set<juce::String> patterns;
    // The draws are random, so the test asks only for at least two distinct patterns in 24 clicks,
    // never for a particular one.
    for (int i = 0; i < 24; ++i)
    {
        click (grid->randomButton);
        patterns.insert (pattern (*grid));
    }
    EXPECT_GT (patterns.size(), 1u);
    // Neither command stays lit after being clicked.
    EXPECT_FALSE (grid->randomButton.getToggleState());
    EXPECT_FALSE (grid->resetButton.getToggleState());
    EXPECT_EQ (rig.assertionCount(), 0);
}

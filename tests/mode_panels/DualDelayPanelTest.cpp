/*
 * Tests the dual-delay mode panel: layout at several sizes, section titles and dividers, control
 * setup, how each time label follows only its own delay, the inert range cap, and parameter
 * bindings. placedControls lists the placed children in the order that each LayoutCase's
 * rectangles follow. bindingsOf pairs each control with its parameter id and kind for the shared
 * ModePanelTest helpers. Every test builds the panel on a Rig's state and ends by checking that
 * the rig counted no assertions.
 */
#include "ModePanelTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/DualDelayPanel.h"

#include <functional>

using namespace PanelTest;
using namespace ModePanelTest;

namespace
{
    using R = juce::Rectangle<int>;

    // The order must match the rectangle order in each LayoutCase. The base's single time label,
    // sync, ping-pong and pan switch are left out because this panel does not place them.
    std::vector<juce::Component*> placedControls (DualDelayPanel& p)
    {
        return { p.timeRangeTab1.get(), &p.timeKnob1, &p.modKnobs[0], &p.modKnobs[1], &p.timeLabel1, &p.syncButton1,
                 &p.pingPongButton1, p.timeRangeTab2.get(), &p.timeKnob2, &p.modKnobs[2], &p.modKnobs[3], &p.timeLabel2,
                 &p.syncButton2, &p.pingPongButton2, &p.feedbackKnob, &p.modKnobs[4], &p.modKnobs[5], &p.xfbButton,
                 &p.loCutKnob, &p.hiCutKnob, &p.panKnob, &p.modKnobs[6], &p.modKnobs[7], p.dualPanPrePostSwitch.get(),
                 &p.outputLevelKnob, &p.modKnobs[8], &p.modKnobs[9], &p.gainKnob };
    }

    // Kind tells the shared helpers how to drive each control. "delaymain_panlocation" appears
    // twice, for the panel's own pan switch and for the base's unplaced one, because both follow
    // the one parameter.
    std::vector<Binding> bindingsOf (DualDelayPanel& p)
    {
        return {
            { "dual_delaytime1", Kind::continuous, &p.timeKnob1 },     { "dual_time1mod1", Kind::continuous, &p.modKnobs[0] },
            { "dual_time1mod2", Kind::continuous, &p.modKnobs[1] },    { "dual_delaytime2", Kind::continuous, &p.timeKnob2 },
            { "dual_time2mod1", Kind::continuous, &p.modKnobs[2] },    { "dual_time2mod2", Kind::continuous, &p.modKnobs[3] },
            { "delayshared_feedback", Kind::continuous, &p.feedbackKnob }, { "delayshared_fbmod1", Kind::continuous, &p.modKnobs[4] },
            { "delayshared_fbmod2", Kind::continuous, &p.modKnobs[5] }, { "delayshared_fbhp", Kind::continuous, &p.loCutKnob },
            { "delayshared_fblp", Kind::continuous, &p.hiCutKnob },    { "delaymain_pan", Kind::continuous, &p.panKnob },
            { "delaymain_panmod1", Kind::continuous, &p.modKnobs[6] }, { "delaymain_panmod2", Kind::continuous, &p.modKnobs[7] },
            { "delaymain_out", Kind::continuous, &p.outputLevelKnob }, { "delaymain_outmod1", Kind::continuous, &p.modKnobs[8] },
            { "delaymain_outmod2", Kind::continuous, &p.modKnobs[9] }, { "delaymain_gain", Kind::continuous, &p.gainKnob },
            { "dual_time1sync", Kind::toggle, &p.syncButton1 },        { "dual_time2sync", Kind::toggle, &p.syncButton2 },
            { "dual_timepingpong", Kind::toggle, &p.pingPongButton1 }, { "dual_timepingpong2", Kind::toggle, &p.pingPongButton2 },
            { "delayshared_xfeedback", Kind::toggle, &p.xfbButton },
            { "dual_timerange1", Kind::threeChoices, &p.timeRangeTab1->choiceSlider },
            { "dual_timerange2", Kind::threeChoices, &p.timeRangeTab2->choiceSlider },
            { "delaymain_panlocation", Kind::twoChoices, &p.dualPanPrePostSwitch->choiceSlider },
            { "delaymain_panlocation", Kind::twoChoices, &p.panPrePostSwitch->choiceSlider },
        };
    }

}

TEST (DualDelayPanel, LaysOutBothDelaysAndTheSharedSectionsAtExampleSizes)
{
    // (x, y, width, height) of: range tab 1, time knob 1, mod knobs 0 and 1, time label 1, sync 1,
    // ping-pong 1, then the same for delay 2 (mod knobs 2 and 3); feedback level, mod knobs 4 and 5,
    // XFB, lo cut, hi cut; pan, mod knobs 6 and 7, the panel's own pan switch, output level, mod
    // knobs 8 and 9, gain.
    const std::vector<LayoutCase> cases = {
        // The worked example.
        { 600, 250, { { 9, 219, 102, 21 }, { 29, 40, 62, 80 }, { 29, 128, 26, 26 }, { 65, 128, 26, 26 }, { 14, 162, 92, 19 }, { 9, 191, 51, 16 }, { 60, 191, 51, 16 }, { 129, 219, 102, 21 }, { 149, 40, 62, 80 }, { 149, 128, 26, 26 }, { 185, 128, 26, 26 }, { 134, 162, 92, 19 }, { 129, 191, 51, 16 }, { 180, 191, 51, 16 }, { 258, 42, 57, 74 }, { 258, 122, 26, 26 }, { 289, 122, 26, 26 }, { 345, 72, 57, 34 }, { 258, 159, 57, 74 }, { 345, 159, 57, 74 }, { 438, 42, 57, 74 }, { 438, 122, 26, 26 }, { 469, 122, 26, 26 }, { 438, 156, 57, 76 }, { 525, 42, 57, 74 }, { 525, 122, 26, 26 }, { 556, 122, 26, 26 }, { 525, 160, 57, 74 } } },
        // The mode area at the design size: an odd inner width, so each button is one pixel short of half.
        { 626, 257, { { 10, 225, 105, 22 }, { 30, 40, 65, 84 }, { 30, 132, 27, 27 }, { 68, 132, 27, 27 }, { 15, 167, 95, 19 }, { 10, 196, 52, 17 }, { 62, 196, 52, 17 }, { 135, 225, 105, 22 }, { 155, 40, 65, 84 }, { 155, 132, 27, 27 }, { 193, 132, 27, 27 }, { 140, 167, 95, 19 }, { 135, 196, 52, 17 }, { 187, 196, 52, 17 }, { 268, 43, 60, 78 }, { 268, 127, 27, 27 }, { 301, 127, 27, 27 }, { 359, 75, 60, 35 }, { 268, 166, 60, 78 }, { 359, 166, 60, 78 }, { 456, 43, 60, 78 }, { 456, 127, 27, 27 }, { 489, 127, 27, 27 }, { 456, 162, 60, 77 }, { 547, 43, 60, 78 }, { 547, 127, 27, 27 }, { 580, 127, 27, 27 }, { 547, 164, 60, 78 } } },
        { 1252, 514, { { 20, 451, 210, 42 }, { 60, 80, 130, 169 }, { 60, 264, 55, 55 }, { 135, 264, 55, 55 }, { 30, 334, 190, 39 }, { 20, 394, 105, 35 }, { 125, 394, 105, 35 }, { 270, 451, 210, 42 }, { 310, 80, 130, 169 }, { 310, 264, 55, 55 }, { 385, 264, 55, 55 }, { 280, 334, 190, 39 }, { 270, 394, 105, 35 }, { 375, 394, 105, 35 }, { 538, 87, 120, 156 }, { 538, 254, 55, 55 }, { 603, 254, 55, 55 }, { 719, 149, 120, 71 }, { 538, 332, 120, 156 }, { 719, 332, 120, 156 }, { 913, 87, 120, 156 }, { 913, 254, 55, 55 }, { 978, 254, 55, 55 }, { 913, 324, 120, 154 }, { 1094, 87, 120, 156 }, { 1094, 254, 55, 55 }, { 1159, 254, 55, 55 }, { 1094, 329, 120, 156 } } },
        { 250, 103, { { 4, 90, 42, 9 }, { 12, 17, 26, 33 }, { 12, 53, 11, 11 }, { 27, 53, 11, 11 }, { 6, 67, 38, 8 }, { 4, 79, 21, 6 }, { 25, 79, 21, 6 }, { 54, 90, 42, 9 }, { 62, 17, 26, 33 }, { 62, 53, 11, 11 }, { 77, 53, 11, 11 }, { 56, 67, 38, 8 }, { 54, 79, 21, 6 }, { 75, 79, 21, 6 }, { 107, 17, 24, 31 }, { 107, 50, 11, 11 }, { 120, 50, 11, 11 }, { 143, 30, 24, 14 }, { 107, 66, 24, 31 }, { 143, 66, 24, 31 }, { 182, 17, 24, 31 }, { 182, 50, 11, 11 }, { 195, 50, 11, 11 }, { 182, 64, 24, 32 }, { 218, 17, 24, 31 }, { 218, 50, 11, 11 }, { 231, 50, 11, 11 }, { 218, 66, 24, 31 } } },
        // Nothing negative at zero size.
        { 0, 0, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };

    Rig rig;
    DualDelayPanel panel (rig.state());
    // Sizes the panel to each case and compares every listed control's bounds with the case's
    // rectangles.
    expectLayouts (panel, placedControls (panel), cases);

    // The base's time label, sync, ping-pong and pan switch are not placed.
    panel.setSize (600, 250);
    EXPECT_TRUE (panel.timeLabel.getBounds().isEmpty());
    EXPECT_TRUE (panel.panPrePostSwitch->getBounds().isEmpty());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DualDelayPanel, DrawsFourTitledSectionsWithDividers)
{
    Rig rig;
    auto panel = build<DualDelayPanel> (600, 250, rig.state());
    expectTitleChips (*panel, { { { 12, 10, 96, 18 }, "DELAY1" }, { { 132, 10, 96, 18 }, "DELAY2" },
                                { { 258, 10, 144, 18 }, "FEEDBACK" }, { { 438, 10, 144, 18 }, "OUTPUT" } });

    // Dividers from top to bottom at 120, 240 and 420, none beside them; the bottom line.
    const auto image = DrawingTest::snapshot (*panel);
    // The divider colour is translucent, so drawn lines read back as a blend over the background,
    // not as the divider colour itself.
    const juce::Colour background (0xFF0F0F0F), divider (0x1B35E3C1);

    // At each divider column the pixel differs from the background at the top, middle and bottom.
    // Three pixels to the right it is plain background, so the dividers are thin vertical lines.
    for (auto x : { 120, 240, 420 })
    {
        for (auto y : { 1, 125, 247 })
        {
            EXPECT_FALSE (DrawingTest::pixelIs (image, x, y, background)) << x << ", " << y;
            EXPECT_TRUE (DrawingTest::pixelIs (image, x + 3, y, background)) << x << ", " << y;
        }
    }

    // Row 249 is the last row of the 250-high panel: the bottom line, blended over the background,
    // read with a tolerance of 2.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 360, 249, background.overlaidWith (divider), 2));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DualDelayPanel, SetsUpItsOwnControlsAndTheBaseOnes)
{
    Rig rig;
    auto panel = build<DualDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    for (auto* knob : { &p.timeKnob1, &p.timeKnob2 })
    {
        EXPECT_EQ (knob->getName(), "Time");
        EXPECT_EQ (&knob->getLookAndFeel(), &p.delayPanelFlatKnobUniLook);
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        // These are 1.3π and 2.7π as floats, the same arc the knob tests use by default.
        EXPECT_EQ (knob->getRotaryParameters().startAngleRadians, 4.0840702f);
        EXPECT_EQ (knob->getRotaryParameters().endAngleRadians, 8.4823008f);
        EXPECT_TRUE (knob->getRotaryParameters().stopAtEnd);
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF292929u);
        EXPECT_EQ (knob->findColour (juce::Slider::trackColourId).getARGB(), 0xFF62EACEu);
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFD5D5D5u);
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF454545u);
        // Double-clicking resets to the float 0.3. Widened to double it is not exactly 0.3, hence
        // the cast in the comparison.
        doubleClick (*knob);
        EXPECT_EQ (knob->getValue(), (double) 0.3f);
    }

    EXPECT_EQ (p.timeKnob1.getComponentID(), "time1");
    EXPECT_EQ (p.timeKnob2.getComponentID(), "time2");

    // Ping-pong buttons carry an empty component ID; only the sync buttons are given one.
    struct ButtonCase { juce::TextButton* button; const char* text; const char* id; int edges; };
    const ButtonCase buttons[] = {
        { &p.syncButton1, "Sync", "sync1", juce::Button::ConnectedOnRight },
        { &p.syncButton2, "Sync", "sync2", juce::Button::ConnectedOnRight },
        { &p.pingPongButton1, "PPong", "", juce::Button::ConnectedOnLeft },
        { &p.pingPongButton2, "PPong", "", juce::Button::ConnectedOnLeft },
    };

    for (const auto& b : buttons)
    {
        EXPECT_EQ (b.button->getButtonText(), b.text);
        EXPECT_EQ (b.button->getComponentID(), b.id);
        // Sync joins on its right and ping-pong on its left, so each pair draws as one split
        // button.
        EXPECT_EQ (b.button->getConnectedEdgeFlags(), b.edges) << b.id;
        EXPECT_EQ (&b.button->getLookAndFeel(), &p.delayPanelButtonLook);
        EXPECT_TRUE (b.button->getClickingTogglesState());
        EXPECT_EQ (b.button->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u);
        EXPECT_EQ (b.button->findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u);
        EXPECT_EQ (b.button->findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u);
        EXPECT_EQ (b.button->findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u);
    }

    for (auto* label : { &p.timeLabel1, &p.timeLabel2 })
    {
        EXPECT_EQ (&label->getLookAndFeel(), &p.timeDispLabelLook);
        // Both flags start true, so the check only passes if the call clears them, meaning clicks
        // pass through the labels.
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    for (auto* tab : { p.timeRangeTab1.get(), p.timeRangeTab2.get() })
    {
        EXPECT_EQ (tab->compactLabels, 1);
        // With the range parameter inert, each tab starts on its first button, "S".
        EXPECT_EQ (litText (*tab), "S") << "an inert range starts short";
    }

    // The ID is checked on one button of each tab, the first of tab 1 and the third of tab 2.
    EXPECT_EQ (p.timeRangeTab1->tabButtons[0]->getComponentID(), "dual_timerange1");
    EXPECT_EQ (p.timeRangeTab2->tabButtons[2]->getComponentID(), "dual_timerange2");

    // Ten modulation knobs named "1", "2", ...; the base's sync and ping-pong are never added.
    for (size_t i = 0; i < Tavrel_DelayModePanelBase::numModKnobs; ++i)
    {
        // The base holds numModKnobs modulation knobs; this panel adds only the first ten.
        EXPECT_EQ (p.modKnobs[i].getParentComponent() != nullptr, i < 10) << i;
        if (i < 10)
        {
            // Even indexes are each control's first modulation knob ("1"), odd ones its second
            // ("2").
            EXPECT_EQ (p.modKnobs[i].getName(), i % 2 == 0 ? "1" : "2");
        }
    }

    EXPECT_EQ (p.syncButton.getParentComponent(), nullptr);
    EXPECT_EQ (p.pingPongButton.getParentComponent(), nullptr);
    EXPECT_EQ (p.xfbButton.getButtonText(), "XFB");
    EXPECT_EQ (p.feedbackKnob.displayKind, 5);
    EXPECT_EQ (p.panKnob.displayKind, 6);
    EXPECT_TRUE (p.isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DualDelayPanel, EachTimeLabelShowsItsOwnDelay)
{
    Rig rig;
    auto panel = build<DualDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    // Both labels carry text from the start; the second was refreshed last.
    EXPECT_EQ (p.timeLabel1.getText(), "30 ms");
    EXPECT_EQ (p.timeLabel2.getText(), "30 ms");
    // Records which delay the last refresh was for; 1 is the second delay here.
    EXPECT_EQ (p.displaySelector, 1);

    // What reports, and which label then shows what; the other keeps its text.
    struct Step { const char* what; std::function<void()> act; int label; const char* text; };
    const Step steps[] = {
        { "time 1 to 1", [&] { move (p.timeKnob1, 1.0); }, 1, "300 ms" },
        { "range 1 medium", [&] { click (*p.timeRangeTab1->tabButtons[1]); }, 1, "1000 ms" },
        { "time 2 to 0.5", [&] { move (p.timeKnob2, 0.5); }, 2, "94.86 ms" },
        { "range 2 medium", [&] { click (*p.timeRangeTab2->tabButtons[1]); }, 2, "316.22 ms" },
        { "sync 2", [&] { click (p.syncButton2); }, 2, "1/16D" },
        { "sync 1", [&] { click (p.syncButton1); }, 1, "1/1" },
        { "time 1 to 0", [&] { move (p.timeKnob1, 0.0); }, 1, "1/128" },
        { "sync 1 off", [&] { click (p.syncButton1); }, 1, "100 ms" },
        { "range 2 short", [&] { click (*p.timeRangeTab2->tabButtons[0]); }, 2, "1/16D" },
        { "sync 2 off", [&] { click (p.syncButton2); }, 2, "94.86 ms" },
    };

    for (const auto& s : steps)
    {
        auto& shown = s.label == 1 ? p.timeLabel1 : p.timeLabel2;
        auto& other = s.label == 1 ? p.timeLabel2 : p.timeLabel1;
        // Overwriting the other label before each step makes any stray refresh of it visible.
        other.setText ("untouched", juce::dontSendNotification);
        s.act();
        EXPECT_TRUE (reads (shown, s.text)) << s.what << ": " << shown.getText();
        EXPECT_EQ (other.getText(), "untouched") << s.what;
    }

    // Both delays change before the refresh runs, as a host's automation of both within a frame
    // does: both labels are rewritten, none left showing a time no longer set.
    p.timeLabel1.setText ("before", juce::dontSendNotification);
    p.timeLabel2.setText ("before", juce::dontSendNotification);
    move (p.timeKnob1, 1.0);
    move (p.timeKnob2, 1.0);
    EXPECT_TRUE (reads (p.timeLabel2, "300 ms"));
    EXPECT_TRUE (reads (p.timeLabel1, "1000 ms")) << p.timeLabel1.getText();
    EXPECT_EQ (p.displaySelector, 1);

    // Other controls cause no refresh.
    p.timeLabel1.setText ("kept", juce::dontSendNotification);
    p.timeLabel2.setText ("kept", juce::dontSendNotification);
    for (auto* b : { &p.pingPongButton1, &p.pingPongButton2, &p.xfbButton })
        click (*b);
    click (*p.dualPanPrePostSwitch->tabButtons[0]);
    for (auto* s : { (juce::Slider*) &p.feedbackKnob, (juce::Slider*) &p.panKnob, (juce::Slider*) &p.modKnobs[0],
                     (juce::Slider*) &p.gainKnob })
        move (*s, 0.4);
    // Drains queued asynchronous work, so a refresh triggered late would still show before the
    // texts are checked.
    MessageLoop::drain();
    EXPECT_EQ (p.timeLabel1.getText(), "kept");
    EXPECT_EQ (p.timeLabel2.getText(), "kept");
    EXPECT_EQ (rig.assertionCount(), 0);
}

// With the range parameter inert, the hidden slider tops out at 1, so "L" cannot be held.
TEST (DualDelayPanel, AnInertRangeHoldsShortOrMediumOnly)
{
    Rig rig;
    auto panel = build<DualDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    // "L" asks for 2; the hidden slider stops at 1, and the tab then lights "M".
    click (*p.timeRangeTab1->tabButtons[2]);
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return litText (*p.timeRangeTab1) == "M"; }));
    EXPECT_EQ (p.timeRangeTab1->choiceSlider.getValue(), 1.0);
    // Time 1 was never moved in this test and still sits at the table's bottom, so medium reads
    // 100 ms.
    EXPECT_TRUE (reads (p.timeLabel1, "100 ms"));
    EXPECT_EQ (litText (*p.timeRangeTab2), "S");
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DualDelayPanel, ATimeOutsideTheKnobsRangeReadsFromWithinTheTables)
{
    Rig rig;
    auto panel = build<DualDelayPanel> (600, 250, rig.state());
    auto& p = *panel;
    // Ranges are widened past the tables so the knob and range values can go outside them. The
    // cases show values clamp to the end entries. Time 5 reads the short top, 300 ms; −5 reads the
    // short bottom, 30 ms. Range 7 clamps to the long table, whose bottom is 800 ms; time 9 there
    // reads its top, 3200 ms. Synced, the extremes give "1/1" and "1/128".
    p.timeKnob1.setRange (-10.0, 10.0, 0.0);
    p.timeRangeTab1->choiceSlider.setRange (0.0, 10.0, 0.0);

    struct Case { double time; double range; bool synced; const char* text; };
    const Case cases[] = {
        { 5.0, 0.0, false, "300 ms" },  { -5.0, 0.0, false, "30 ms" },  { 5.0, 1.0, true, "1/1" },
        { -5.0, 1.0, true, "1/128" },   { 0.0, 7.0, false, "800 ms" },  { 9.0, 9.0, false, "3200 ms" },
    };

    for (const auto& c : cases)
    {
        // Sync and range are set without notification, so only the knob move drives the refresh
        // being checked.
        p.syncButton1.setToggleState (c.synced, juce::dontSendNotification);
        p.timeRangeTab1->choiceSlider.setValue (c.range, juce::dontSendNotification);
        move (p.timeKnob1, c.time);
        EXPECT_TRUE (reads (p.timeLabel1, c.text)) << c.time << ", " << c.range << ": " << p.timeLabel1.getText();
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DualDelayPanel, InertControlsStayInTheEditorAndSharedOnesMoveTheirParameters)
{
    Rig rig;
    auto panel = build<DualDelayPanel> (600, 250, rig.state());
    // Each binding is checked to be inert (editor-only) or shared (moving its parameter),
    // depending on the rig's state.
    expectInertOrShared (rig, bindingsOf (*panel));

    // Both pan switches follow the one parameter; only the panel's own is placed.
    rig.setFromHost ("delaymain_panlocation", 0.0f);
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] {
        return litText (*panel->dualPanPrePostSwitch) == "Pre" && litText (*panel->panPrePostSwitch) == "Pre";
    }));
}

TEST (DualDelayPanel, WithEveryIdHeldEachControlWritesItsOwn)
{
    expectEachControlWritesItsOwnIdWhenHeld<DualDelayPanel> (bindingsOf, [] (DualDelayPanel& panel, HeldParameters& held) {
        // A held range reaches "L".
        auto& range = held.parameter ("dual_timerange1");
        // With the range id held, the slider is no longer capped at 1. The third button writes 2,
        // and the label reads the long table's bottom, 800 ms.
        click (*panel.timeRangeTab1->tabButtons[2]);
        EXPECT_EQ (range.convertFrom0to1 (range.getValue()), 2.0f);
        EXPECT_TRUE (reads (panel.timeLabel1, "800 ms"));
    });
}

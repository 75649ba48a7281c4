/*
 * Checks the simple delay panel: the layout of its three columns, the setup of its knobs and
 * buttons, the binding of every control, and what it paints. It also checks the time label, which
 * shows the delay time as milliseconds or as a note length, worked out from three parameters:
 * time, range and sync. The label is recomputed from all three inputs whether they change from the
 * host, from a state load, from clicks on the range tab or the Sync button, or from the time knob.
 * Because its refreshes come through the message loop, the tests wait for it with labelReads.
 */
#include "SectionTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/SimpleDelayPanel.h"

using namespace PanelTest;
using namespace SectionTest;

namespace
{
    using R = juce::Rectangle<int>;

    float rangeValue (Rig& rig, int range)
    {
        // Range indices follow the tab's buttons: 0 is Short, 1 is Medium and 2 is Long. They are
        // mapped through the parameter's range to normalised values.
        return rig.parameter ("simple_timerange").convertTo0to1 ((float) range);
    }

    bool labelReads (SimpleDelayPanel& panel, const juce::String& text)
    {
        // Pumps until the label reads the text, and returns false if it never does.
        return MessageLoop::pumpUntil ([&] { return panel.timeLabel.getText() == text; });
    }
}

TEST (SimpleDelayPanel, LaysOutItsThreeColumnsAtExampleSizes)
{
    struct Case { int w, h; R tab, time, label, offset, sync, pingPong, feedback, xfb, loCut, hiCut, pan, panSwitch, level, gain; };
    // At 626 × 257 the time and offset controls form the left column, feedback and the cuts the
    // middle, and pan and output the right. At 0 × 0 everything is empty except the label, which
    // keeps y 1.
    const Case cases[] = {
        { 626, 257, { 15, 218, 220, 27 }, { 31, 46, 72, 93 }, { 17, 162, 100, 26 }, { 146, 46, 72, 93 },
          { 146, 152, 72, 20 }, { 146, 185, 72, 20 }, { 268, 56, 60, 78 }, { 359, 82, 60, 35 }, { 268, 152, 60, 78 },
          { 359, 152, 60, 78 }, { 456, 56, 60, 78 }, { 456, 146, 60, 78 }, { 547, 56, 60, 78 }, { 547, 152, 60, 78 } },
        { 1252, 514, { 30, 437, 441, 51 }, { 62, 92, 145, 188 }, { 34, 326, 200, 51 }, { 293, 92, 145, 188 },
          { 293, 306, 145, 41 }, { 293, 373, 145, 41 }, { 538, 113, 120, 156 }, { 719, 164, 120, 71 }, { 538, 303, 120, 156 },
          { 719, 303, 120, 156 }, { 913, 113, 120, 156 }, { 913, 293, 120, 156 }, { 1094, 113, 120, 156 }, { 1094, 303, 120, 156 } },
        { 250, 103, { 6, 88, 88, 11 }, { 12, 18, 29, 37 }, { 6, 64, 40, 10 }, { 58, 18, 29, 37 },
          { 58, 60, 29, 8 }, { 58, 73, 29, 8 }, { 107, 22, 24, 31 }, { 143, 33, 24, 14 }, { 107, 61, 24, 31 },
          { 143, 61, 24, 31 }, { 182, 22, 24, 31 }, { 182, 59, 24, 31 }, { 218, 22, 24, 31 }, { 218, 61, 24, 31 } },
        { 0, 0, {}, {}, { 0, 1, 0, 0 }, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} },
    };

    Rig rig;
    // The panel is constructed bare, so each setSize lays out the same panel again.
    SimpleDelayPanel panel (rig.state());

    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (panel.timeRangeTab->getBounds(), c.tab) << size;
        EXPECT_EQ (panel.timeKnob.getBounds(), c.time) << size;
        EXPECT_EQ (panel.timeLabel.getBounds(), c.label) << size;
        EXPECT_EQ (panel.offsetKnob.getBounds(), c.offset) << size;
        EXPECT_EQ (panel.syncButton.getBounds(), c.sync) << size;
        EXPECT_EQ (panel.pingPongButton.getBounds(), c.pingPong) << size;
        EXPECT_EQ (panel.feedbackKnob.getBounds(), c.feedback) << size;
        EXPECT_EQ (panel.xfbButton.getBounds(), c.xfb) << size;
        EXPECT_EQ (panel.loCutKnob.getBounds(), c.loCut) << size;
        EXPECT_EQ (panel.hiCutKnob.getBounds(), c.hiCut) << size;
        EXPECT_EQ (panel.panKnob.getBounds(), c.pan) << size;
        EXPECT_EQ (panel.panPrePostSwitch->getBounds(), c.panSwitch) << size;
        EXPECT_EQ (panel.outputLevelKnob.getBounds(), c.level) << size;
        EXPECT_EQ (panel.gainKnob.getBounds(), c.gain) << size;
    }
}

TEST (SimpleDelayPanel, SetsUpItsOwnKnobsAndTheSharedControls)
{
    Rig rig;
    auto panel = build<SimpleDelayPanel> (626, 257, rig.state());

    struct Case { const char* name; Tavrel_PopupSlider* knob; int kind; double doubleClick; };
    const Case cases[] = {
        { "Time", &panel->timeKnob, 0, 0.5 },       { "Offset", &panel->offsetKnob, 31, 0.0 },
        { "Level", &panel->feedbackKnob, 5, 0.5 },  { "Lo Cut", &panel->loCutKnob, 11, 0.0 },
        { "Hi Cut", &panel->hiCutKnob, 12, 1.0 },   { "Pan", &panel->panKnob, 6, 0.5 },
        { "Level", &panel->outputLevelKnob, 8, 1.0 }, { "Gain", &panel->gainKnob, 7, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto& knob = *c.knob;
        EXPECT_EQ (knob.getName(), c.name);
        EXPECT_EQ (knob.displayKind, c.kind) << c.name;
        EXPECT_EQ (knob.getParentComponent(), panel.get()) << c.name;
        // All knobs share one rotary arc and draw no text box.
        EXPECT_EQ (knob.getRotaryParameters().startAngleRadians, 4.0840702f) << c.name;
        EXPECT_EQ (knob.getRotaryParameters().endAngleRadians, 8.4823008f) << c.name;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << c.name;
        EXPECT_TRUE (hasKnobColours (knob, 0xFF292929, 0xFF62EACE, 0xFFD5D5D5, 0xFF454545));

        // Each parameter's default replaces the double-click value the knob was set up with.
        knob.setValue (0.77);
        doubleClick (knob);
        EXPECT_FLOAT_EQ ((float) knob.getValue(), (float) c.doubleClick) << c.name;
    }

    EXPECT_EQ (&panel->timeKnob.getLookAndFeel(), &panel->delayPanelFlatKnobUniLook);
    EXPECT_EQ (&panel->offsetKnob.getLookAndFeel(), &panel->delayPanelFlatKnobUniLook);
    EXPECT_EQ (panel->pingPongButton.getButtonText(), "PingPong");
    EXPECT_EQ (panel->syncButton.getButtonText(), "Sync");
    EXPECT_EQ (panel->xfbButton.getButtonText(), "XFB");
    EXPECT_EQ (panel->timeRangeTab->getParentComponent(), panel.get());
    // Medium is lit by default.
    EXPECT_EQ (litButtons (*panel->timeRangeTab), juce::StringArray ("Medium"));

    // The modulation knobs exist as members, but the simple panel parents none of them.
    for (auto& mod : panel->modKnobs)
        EXPECT_EQ (mod.getParentComponent(), nullptr) << "the simple panel has no modulation knob";

    // The time knob shows no popup: the label shows its value.
    {
        SliderGesture drag (panel->timeKnob);
        drag.moveBy (0.0f, -20.0f);
        // Dragging the time knob adds no bubble child to the panel.
        EXPECT_EQ (findChild (*panel, [] (juce::Component& c) { return dynamic_cast<juce::BubbleComponent*> (&c) != nullptr; }),
                   nullptr);
    }

    EXPECT_TRUE (panel->isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SimpleDelayPanel, ShowsTheStoredTimeFromTheStart)
{
    struct Case { float time; int range; float sync; const char* text; };
    // Time 0.5 on Medium gives 316.22 ms, the geometric mean of 100 and 1000 cut to two decimals.
    // Time 1.0 on Long gives that range's top, 3200 ms. With sync on, the time maps to a note
    // length and the range no longer matters.
    const Case cases[] = {
        { 0.0f, 0, 0.0f, "30 ms" }, { 0.5f, 1, 0.0f, "316.22 ms" }, { 1.0f, 2, 0.0f, "3200 ms" }, { 0.25f, 2, 1.0f, "1/32" },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        // The state is loaded and drained before the panel exists, so the constructor must work
        // out the label itself.
        rig.loadState ({ { "simple_delaytime", c.time }, { "simple_timerange", rangeValue (rig, c.range) },
                         { "simple_timesync", c.sync } });
        MessageLoop::drain();

        SimpleDelayPanel panel (rig.state());
        // The label must be right at construction and stay right once pending refreshes run, so a
        // late refresh may not overwrite it.
        EXPECT_EQ (panel.timeLabel.getText(), c.text) << "at once";
        MessageLoop::drain();
        EXPECT_EQ (panel.timeLabel.getText(), c.text) << "after the pending refreshes";
        EXPECT_EQ (rig.assertionCount(), 0);
    }
}

TEST (SimpleDelayPanel, TheTimeDisplayFollowsHostChangesOfRangeTimeAndSync)
{
    struct Step { const char* id; float value; const char* text; };
    Rig rig;
    // Each step's text follows from the state the steps before it left. Long at 0.5 gives 1600 ms,
    // the geometric mean of 800 and 3200, and Short at 0.5 gives 94.86 ms. While sync is on,
    // changing the range keeps 1/2T, and turning sync off returns to milliseconds from the current
    // time and range.
    const Step steps[] = {
        { "simple_delaytime", 0.0f, "100 ms" },
        { "simple_timerange", rangeValue (rig, 0), "30 ms" },
        { "simple_timerange", rangeValue (rig, 2), "800 ms" },
        { "simple_delaytime", 1.0f, "3200 ms" },
        { "simple_delaytime", 0.5f, "1600 ms" },
        { "simple_timerange", rangeValue (rig, 0), "94.86 ms" },
        { "simple_timesync", 1.0f, "1/16D" },
        { "simple_delaytime", 0.75f, "1/2T" },
        { "simple_timerange", rangeValue (rig, 1), "1/2T" },
        { "simple_delaytime", 0.0f, "1/128" },
        { "simple_timesync", 0.0f, "100 ms" },
        { "simple_delaytime", 1.0f, "1000 ms" },
    };

    auto panel = build<SimpleDelayPanel> (626, 257, rig.state());
    EXPECT_EQ (panel->timeLabel.getText(), "316.22 ms") << "the defaults";

    for (const auto& s : steps)
    {
        // Each host write comes from another thread, and labelReads pumps until the label catches
        // up.
        std::thread ([&rig, &s] { rig.setFromHost (s.id, s.value); }).join();
        EXPECT_TRUE (labelReads (*panel, s.text)) << s.id << " = " << s.value << " shows " << panel->timeLabel.getText();
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SimpleDelayPanel, TheTimeDisplayFollowsClicksAndDragsWithoutTheKnobMoving)
{
    Rig rig;
    rig.setFromHost ("simple_delaytime", 0.0f);
    auto panel = build<SimpleDelayPanel> (626, 257, rig.state());
    // This is time 0 on the default Medium range.
    EXPECT_EQ (panel->timeLabel.getText(), "100 ms");

    struct Step { const char* button; const char* text; };
    // With sync on at time 0 the label reads 1/128 whichever range is picked, and turning sync off
    // gives Medium's 100 ms.
    const Step steps[] = { { "Long", "800 ms" }, { "Short", "30 ms" }, { "Sync", "1/128" }, { "Medium", "1/128" }, { "Sync", "100 ms" } };

    for (const auto& s : steps)
    {
        click (*findButton (*panel, s.button));
        EXPECT_TRUE (labelReads (*panel, s.text)) << s.button << " shows " << panel->timeLabel.getText();
        // Range and sync change only the label, and the knob keeps its value of 0.
        EXPECT_EQ (panel->timeKnob.getValue(), 0.0) << s.button;
    }

    // A burst of changes gives one refresh, read from all inputs.
    rig.setFromHost ("simple_delaytime", 1.0f);
    rig.setFromHost ("simple_timerange", rangeValue (rig, 2));
    EXPECT_TRUE (labelReads (*panel, "3200 ms"));

    doubleClick (panel->timeKnob);
    // The double-click restores the time default of 0.5, which reads 1600 ms on Long.
    EXPECT_FLOAT_EQ (rig.normalisedValue ("simple_delaytime"), 0.5f);
    EXPECT_TRUE (labelReads (*panel, "1600 ms"));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SimpleDelayPanel, EveryControlMovesItsParameterAndFollowsIt)
{
    Rig rig;
    auto panel = build<SimpleDelayPanel> (626, 257, rig.state());
    panel->setVisible (true);

    expectControlsFollowTheirParameters (rig, {
        { &panel->timeKnob, "simple_delaytime" },        { &panel->offsetKnob, "simple_timeoffset" },
        { &panel->feedbackKnob, "delayshared_feedback" }, { &panel->loCutKnob, "delayshared_fbhp" },
        { &panel->hiCutKnob, "delayshared_fblp" },       { &panel->panKnob, "delaymain_pan" },
        { &panel->outputLevelKnob, "delaymain_out" },    { &panel->gainKnob, "delaymain_gain" },
        { &panel->syncButton, "simple_timesync" },       { &panel->pingPongButton, "simple_timepingpong" },
        { &panel->xfbButton, "delayshared_xfeedback" },
    });

    // The two choice tabs of the panel.
    click (*findButton (*panel, "Pre"));
    // Pre writes the first choice, plain value 0.
    EXPECT_EQ (rig.plainValue ("delaymain_panlocation"), 0.0f);
    click (*findButton (*panel, "Short"));
    EXPECT_EQ (rig.plainValue ("simple_timerange"), 0.0f);
    // A normalised 1.0 picks each tab's last choice: index 1 of the pan switch, and index 2, Long,
    // of the range tab.
    rig.loadState ({ { "delaymain_panlocation", 1.0f }, { "simple_timerange", 1.0f } });
    EXPECT_TRUE (shows (*panel->panPrePostSwitch, 1));
    EXPECT_TRUE (shows (*panel->timeRangeTab, 2));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SimpleDelayPanel, PaintsItsTitleBoxesAndSeparators)
{
    Rig rig;
    auto panel = build<SimpleDelayPanel> (626, 257, rig.state());
    const auto image = DrawingTest::snapshot (*panel);

    const auto background = juce::Colour (0xFF0F0F0F);
    // The box tint is translucent, so its expected colour is the tint laid over the background.
    const auto box = background.overlaidWith (juce::Colour (0x1B35E3C1));

    // Title boxes (25, 10, 200, 18), (269, 10, 150, 18) and (457, 10, 150, 18): their left ends
    // are plain box colour, the pixel beside them background.
    for (const auto& [x, y] : { std::pair { 29, 19 }, { 273, 19 }, { 461, 19 } })
    {
        EXPECT_TRUE (DrawingTest::pixelIs (image, x, y, box, 1)) << x;
        // Six pixels to the left of each sample lies outside the box's left edge.
        EXPECT_TRUE (DrawingTest::pixelIs (image, x - 6, y, background)) << x;
    }

    // The titles lie inside the boxes, in the dim section colour (green 0xBD).
    auto titlePixels = [&] (R area) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getGreen() > 0x90 ? 1 : 0;
        return n;
    };

    // The 0x90 cut sits above the greens of the background and the tinted box and below the
    // title's, so only title strokes count. More than 20 such pixels in a box shows that its title
    // is drawn.
    EXPECT_GT (titlePixels ({ 25, 10, 200, 18 }), 20);
    EXPECT_GT (titlePixels ({ 269, 10, 150, 18 }), 20);
    EXPECT_GT (titlePixels ({ 457, 10, 150, 18 }), 20);
    // The top-left corner, outside every box, holds no title pixels.
    EXPECT_EQ (titlePixels ({ 0, 0, 20, 40 }), 0);

    // One-pixel separators centred on x 250 and 438, and a line along the bottom edge.
    for (const auto x : { 250, 438 })
    {
        // The 2 × 1 strip on x − 1 and x must differ from a plain background render, which shows a
        // separator there. The pixels three to the left and two to the right must be background.
        EXPECT_GT (DrawingTest::countDifferences (image, DrawingTest::render (626, 257, [] (juce::Graphics&) {}, background), { x - 1, 40, 2, 1 }), 0) << x;
        EXPECT_TRUE (DrawingTest::pixelIs (image, x - 3, 40, background)) << x;
        EXPECT_TRUE (DrawingTest::pixelIs (image, x + 2, 40, background)) << x;
    }

    // The bottom row at y 256 carries the line, while (240, 40) in the same column above it is
    // background.
    EXPECT_FALSE (DrawingTest::pixelIs (image, 240, 256, background)) << "bottom line";
    EXPECT_TRUE (DrawingTest::pixelIs (image, 240, 40, background));
}

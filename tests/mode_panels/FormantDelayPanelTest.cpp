/*
 * Tests the formant-delay mode panel and its two vowel selectors. The panel tests cover layout,
 * titles, control setup, which controls refresh the time label, and parameter bindings. The
 * selector tests cover the joined button stack and its layout and header. They also check the
 * hidden choice slider's 0 to 1 cap when no parameter is present, single undoable writes when one
 * is, and host values lighting buttons without being written back. HeldParameters builds a state
 * that holds the given ids; ChangeCounter and ValueRecorder count what a click or a host write
 * actually changes.
 */
#include "ModePanelTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/FormantDelayPanel.h"

#include <thread>

using namespace PanelTest;
using namespace ModePanelTest;

namespace
{
    using R = juce::Rectangle<int>;

    // The order must match the rectangles in each LayoutCase. Unlike the dual panel, this one
    // places the base's own time label, sync, ping-pong and pan switch.
    std::vector<juce::Component*> placedControls (FormantDelayPanel& p)
    {
        return { p.vowelPrePostSwitch.get(), p.leftVowelPanel.get(), &p.modKnobs[2], &p.modKnobs[3], p.rightVowelPanel.get(),
                 &p.modKnobs[4], &p.modKnobs[5], &p.smoothSlider, p.timeRangeTab.get(), &p.timeKnob, &p.modKnobs[0],
                 &p.modKnobs[1], &p.timeLabel, &p.syncButton, &p.pingPongButton, &p.feedbackKnob, &p.modKnobs[6],
                 &p.modKnobs[7], &p.xfbButton, &p.loCutKnob, &p.hiCutKnob, &p.panKnob, &p.modKnobs[8], &p.modKnobs[9],
                 p.panPrePostSwitch.get(), &p.outputLevelKnob, &p.modKnobs[10], &p.modKnobs[11], &p.gainKnob };
    }

    // Each vowel selector drives a five-choice parameter through its hidden choiceSlider.
    std::vector<Binding> bindingsOf (FormantDelayPanel& p)
    {
        return {
            { "formant_delaytime", Kind::continuous, &p.timeKnob },
            { "formant_timemod1", Kind::continuous, &p.modKnobs[0] },       { "formant_timemod2", Kind::continuous, &p.modKnobs[1] },
            { "formant_vowelleftmod1", Kind::continuous, &p.modKnobs[2] },  { "formant_vowelleftmod2", Kind::continuous, &p.modKnobs[3] },
            { "formant_vowelrightmod1", Kind::continuous, &p.modKnobs[4] }, { "formant_vowelrightmod2", Kind::continuous, &p.modKnobs[5] },
            { "formant_vowelsmooth", Kind::continuous, &p.smoothSlider },
            { "delayshared_feedback", Kind::continuous, &p.feedbackKnob },  { "delayshared_fbmod1", Kind::continuous, &p.modKnobs[6] },
            { "delayshared_fbmod2", Kind::continuous, &p.modKnobs[7] },     { "delayshared_fbhp", Kind::continuous, &p.loCutKnob },
            { "delayshared_fblp", Kind::continuous, &p.hiCutKnob },         { "delaymain_pan", Kind::continuous, &p.panKnob },
            { "delaymain_panmod1", Kind::continuous, &p.modKnobs[8] },      { "delaymain_panmod2", Kind::continuous, &p.modKnobs[9] },
            { "delaymain_out", Kind::continuous, &p.outputLevelKnob },      { "delaymain_outmod1", Kind::continuous, &p.modKnobs[10] },
            { "delaymain_outmod2", Kind::continuous, &p.modKnobs[11] },     { "delaymain_gain", Kind::continuous, &p.gainKnob },
            { "formant_timesync", Kind::toggle, &p.syncButton },            { "formant_timepingpong", Kind::toggle, &p.pingPongButton },
            { "delayshared_xfeedback", Kind::toggle, &p.xfbButton },
            { "formant_timerange", Kind::threeChoices, &p.timeRangeTab->choiceSlider },
            { "formant_vowelprepost", Kind::twoChoices, &p.vowelPrePostSwitch->choiceSlider },
            { "formant_vowelleft", Kind::fiveChoices, &p.leftVowelPanel->choiceSlider },
            { "formant_vowelright", Kind::fiveChoices, &p.rightVowelPanel->choiceSlider },
            { "delaymain_panlocation", Kind::twoChoices, &p.panPrePostSwitch->choiceSlider },
        };
    }

    // Looks up a selector's button by its text, such as "o o o".
    juce::Button& vowel (FormantDelay_VowelButtonPanel& selector, const char* text) { return *findButton (selector, text); }

    // Counts the changes of a slider's value.
    struct ChangeCounter : private juce::Slider::Listener
    {
        explicit ChangeCounter (juce::Slider& s) : slider (s) { slider.addListener (this); }
        ~ChangeCounter() override { slider.removeListener (this); }
        void sliderValueChanged (juce::Slider*) override { ++changes; }

        juce::Slider& slider;
        int changes = 0;
    };

    // Records every value a parameter is given.
    struct ValueRecorder : private juce::AudioProcessorParameter::Listener
    {
        explicit ValueRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ValueRecorder() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float value) override { values.add (value); }
        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        juce::Array<float> values;
    };

    // A single binding with no control, so HeldParameters holds only the left vowel id.
    const std::vector<Binding> vowelLeftHeld { { "formant_vowelleft", Kind::fiveChoices, nullptr } };
}

TEST (FormantDelayPanel, LaysOutItsVowelAndDelaySectionsAtExampleSizes)
{
    // (x, y, width, height) of: the vowel pre/post switch, the left selector with mod knobs 2 and
    // 3, the right one with 4 and 5, "Smooth"; range tab, time knob, mod knobs 0 and 1, time label,
    // sync, ping-pong; feedback level, mod knobs 6 and 7, XFB, lo cut, hi cut; pan, mod knobs 8
    // and 9, pan switch, output level, mod knobs 10 and 11, gain.
    const std::vector<LayoutCase> cases = {
        // The worked example.
        { 600, 250, { { 12, 220, 96, 20 }, { 8, 37, 51, 115 }, { 8, 157, 23, 23 }, { 36, 157, 23, 23 }, { 60, 37, 51, 115 }, { 60, 157, 23, 23 }, { 88, 157, 23, 23 }, { 21, 188, 78, 23 }, { 129, 219, 102, 21 }, { 149, 40, 62, 80 }, { 149, 128, 26, 26 }, { 185, 128, 26, 26 }, { 135, 162, 90, 19 }, { 129, 191, 51, 16 }, { 180, 191, 51, 16 }, { 258, 42, 57, 74 }, { 258, 122, 26, 26 }, { 289, 122, 26, 26 }, { 345, 72, 57, 34 }, { 258, 159, 57, 74 }, { 345, 159, 57, 74 }, { 438, 42, 57, 74 }, { 438, 122, 26, 26 }, { 469, 122, 26, 26 }, { 438, 156, 57, 76 }, { 525, 42, 57, 74 }, { 525, 122, 26, 26 }, { 556, 122, 26, 26 }, { 525, 160, 57, 74 } } },
        // At the design size the inner width is odd: "PPong" reaches the inner edge, one pixel wider than "Sync".
        { 626, 257, { { 12, 226, 101, 21 }, { 8, 38, 53, 118 }, { 8, 161, 24, 24 }, { 37, 161, 24, 24 }, { 63, 38, 53, 118 }, { 63, 161, 24, 24 }, { 92, 161, 24, 24 }, { 22, 193, 81, 24 }, { 135, 225, 105, 22 }, { 155, 40, 65, 84 }, { 155, 132, 27, 27 }, { 193, 132, 27, 27 }, { 141, 167, 93, 19 }, { 135, 196, 52, 17 }, { 187, 196, 53, 17 }, { 268, 43, 60, 78 }, { 268, 127, 27, 27 }, { 301, 127, 27, 27 }, { 359, 75, 60, 35 }, { 268, 166, 60, 78 }, { 359, 166, 60, 78 }, { 456, 43, 60, 78 }, { 456, 127, 27, 27 }, { 489, 127, 27, 27 }, { 456, 162, 60, 77 }, { 547, 43, 60, 78 }, { 547, 127, 27, 27 }, { 580, 127, 27, 27 }, { 547, 164, 60, 78 } } },
        { 1252, 514, { { 25, 453, 200, 40 }, { 17, 76, 107, 236 }, { 17, 322, 49, 49 }, { 75, 322, 49, 49 }, { 125, 76, 107, 236 }, { 125, 322, 49, 49 }, { 183, 322, 49, 49 }, { 45, 386, 160, 46 }, { 270, 451, 210, 42 }, { 310, 80, 130, 169 }, { 310, 264, 55, 55 }, { 385, 264, 55, 55 }, { 282, 334, 186, 39 }, { 270, 394, 105, 35 }, { 375, 394, 105, 35 }, { 538, 87, 120, 156 }, { 538, 254, 55, 55 }, { 603, 254, 55, 55 }, { 719, 149, 120, 71 }, { 538, 332, 120, 156 }, { 719, 332, 120, 156 }, { 913, 87, 120, 156 }, { 913, 254, 55, 55 }, { 978, 254, 55, 55 }, { 913, 324, 120, 154 }, { 1094, 87, 120, 156 }, { 1094, 254, 55, 55 }, { 1159, 254, 55, 55 }, { 1094, 329, 120, 156 } } },
        { 250, 103, { { 5, 91, 40, 8 }, { 3, 15, 21, 47 }, { 3, 64, 9, 9 }, { 15, 64, 9, 9 }, { 25, 15, 21, 47 }, { 25, 64, 9, 9 }, { 37, 64, 9, 9 }, { 9, 76, 32, 9 }, { 54, 90, 42, 9 }, { 62, 17, 26, 33 }, { 62, 53, 11, 11 }, { 77, 53, 11, 11 }, { 56, 67, 38, 8 }, { 54, 79, 21, 6 }, { 75, 79, 21, 6 }, { 107, 17, 24, 31 }, { 107, 50, 11, 11 }, { 120, 50, 11, 11 }, { 143, 30, 24, 14 }, { 107, 66, 24, 31 }, { 143, 66, 24, 31 }, { 182, 17, 24, 31 }, { 182, 50, 11, 11 }, { 195, 50, 11, 11 }, { 182, 64, 24, 32 }, { 218, 17, 24, 31 }, { 218, 50, 11, 11 }, { 231, 50, 11, 11 }, { 218, 66, 24, 31 } } },
        { 0, 0, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };

    Rig rig;
    FormantDelayPanel panel (rig.state());
    // Sizes the panel to each case and compares every placed control's bounds.
    expectLayouts (panel, placedControls (panel), cases);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantDelayPanel, DrawsTheFourSectionFrameWithItsTitles)
{
    Rig rig;
    auto panel = build<FormantDelayPanel> (600, 250, rig.state());
    expectTitleChips (*panel, { { { 12, 10, 96, 18 }, "VOWEL" }, { { 132, 10, 96, 18 }, "DELAY" },
                                { { 258, 10, 144, 18 }, "FEEDBACK" }, { { 438, 10, 144, 18 }, "OUTPUT" } });

    const auto image = DrawingTest::snapshot (*panel);
    // At y = 30 each divider column differs from the background.
    for (auto x : { 120, 240, 420 })
        EXPECT_FALSE (DrawingTest::pixelIs (image, x, 30, juce::Colour (0xFF0F0F0F))) << x;

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantDelayPanel, SetsUpItsOwnControls)
{
    Rig rig;
    auto panel = build<FormantDelayPanel> (600, 250, rig.state());
    auto& p = *panel;

    EXPECT_EQ (p.timeKnob.getName(), "Time");
    EXPECT_EQ (p.timeKnob.getComponentID(), "time");
    EXPECT_EQ (&p.timeKnob.getLookAndFeel(), &p.delayPanelFlatKnobUniLook);
    doubleClick (p.timeKnob);
    // Double-clicking resets the time knob to the float 0.3, widened to double.
    EXPECT_EQ (p.timeKnob.getValue(), (double) 0.3f);

    auto& smooth = p.smoothSlider;
    EXPECT_EQ (smooth.getName(), "Smooth");
    EXPECT_EQ (&smooth.getLookAndFeel(), &p.smoothSliderLook);
    EXPECT_EQ (smooth.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (smooth.getTextBoxPosition(), juce::Slider::NoTextBox);
    const std::pair<int, juce::uint32> smoothColours[] = {
        { juce::Slider::backgroundColourId, 0x35159D82 }, { juce::Slider::textBoxOutlineColourId, 0xFF434343 },
        { juce::Slider::trackColourId, 0xDD159D82 },      { juce::Slider::thumbColourId, 0xFF1CCAA7 },
        { juce::Slider::textBoxTextColourId, 0xC0159D82 }, { juce::Slider::textBoxHighlightColourId, 0xFF565656 },
    };
    // std::hex prints the colour ID in hexadecimal in a failure message.
    for (const auto& [id, argb] : smoothColours)
        EXPECT_EQ (smooth.findColour (id).getARGB(), argb) << std::hex << id;
    // Moved away from 0.5 first, so the double-click visibly resets to 0.5.
    smooth.setValue (0.1);
    doubleClick (smooth);
    EXPECT_EQ (smooth.getValue(), 0.5);

    EXPECT_EQ (p.syncButton.getButtonText(), "Sync");
    EXPECT_EQ (p.syncButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnRight);
    EXPECT_EQ (p.pingPongButton.getButtonText(), "PPong");
    EXPECT_EQ (p.pingPongButton.getConnectedEdgeFlags(), juce::Button::ConnectedOnLeft);
    EXPECT_TRUE (p.leftVowelPanel->isLeft);
    EXPECT_FALSE (p.rightVowelPanel->isLeft);
    EXPECT_EQ (p.timeRangeTab->tabButtons[0]->getComponentID(), "formant_timerange");
    EXPECT_EQ (p.timeRangeTab->tabButtons[0]->getButtonText(), "S");

    // Twelve modulation knobs are added here, against ten in the dual panel.
    for (size_t i = 0; i < Tavrel_DelayModePanelBase::numModKnobs; ++i)
        EXPECT_EQ (p.modKnobs[i].getParentComponent() != nullptr, i < 12) << i;

    EXPECT_TRUE (p.isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantDelayPanel, TheTimeLabelFollowsTheTimeKnobSyncAndRangeOnly)
{
    Rig rig;
    auto panel = build<FormantDelayPanel> (600, 250, rig.state());
    auto& p = *panel;
    // 30 ms is the short table's bottom, with time, range and sync all at their inert starting
    // values.
    EXPECT_EQ (p.timeLabel.getText(), "30 ms") << "inert time, range and sync";

    // The steps use the same tables as the dual panel: time 0.5 is 94.86 ms on short and 316.22 ms
    // on medium. Synced, it reads "1/16D", and time 1 reads "1/1". Unsynced at time 1 on medium it
    // reads 1000 ms.
    expectLabelSteps (p.timeLabel, {
        { "time", [&] { move (p.timeKnob, 0.5); }, "94.86 ms" },
        { "range", [&] { click (*p.timeRangeTab->tabButtons[1]); }, "316.22 ms" },
        { "sync", [&] { click (p.syncButton); }, "1/16D" },
        { "time synced", [&] { move (p.timeKnob, 1.0); }, "1/1" },
        { "sync off", [&] { click (p.syncButton); }, "1000 ms" },
        // An inert range cannot reach "L": the hidden slider stays at medium, so the click changes
        // nothing but the lit button.
        { "long", [&] { click (*p.timeRangeTab->tabButtons[2]); }, "1000 ms" },
    });

    // Straight after the click the tab shows "L" lit, while the hidden slider still holds 1,
    // medium.
    EXPECT_EQ (litText (*p.timeRangeTab), "L");
    EXPECT_EQ (p.timeRangeTab->choiceSlider.getValue(), 1.0);

    // What does not refresh it.
    expectLabelUntouched (p.timeLabel, [&] {
        for (auto* b : { &p.pingPongButton, &p.xfbButton })
            click (*b);
        click (*p.panPrePostSwitch->tabButtons[0]);
        click (*p.vowelPrePostSwitch->tabButtons[1]);
        click (vowel (*p.leftVowelPanel, "o o o"));
        click (vowel (*p.rightVowelPanel, "o o o"));
        for (auto* s : { (juce::Slider*) &p.smoothSlider, (juce::Slider*) &p.feedbackKnob, (juce::Slider*) &p.modKnobs[2] })
            move (*s, 0.4);
    });
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantDelayPanel, InertControlsStayInTheEditorAndSharedOnesMoveTheirParameters)
{
    Rig rig;
    auto panel = build<FormantDelayPanel> (600, 250, rig.state());
    expectInertOrShared (rig, bindingsOf (*panel));
}

TEST (FormantDelayPanel, WithEveryIdHeldEachControlWritesItsOwn)
{
    // For each binding in turn, only that id is held, and its control must write that id and no
    // other.
    expectEachControlWritesItsOwnIdWhenHeld<FormantDelayPanel> (bindingsOf);
}

//==============================================================================
TEST (FormantVowelSelector, FiveStackedButtonsJoinedTowardsTheOtherSelector)
{
    // Short names keep the edge table below readable.
    constexpr int l = juce::Button::ConnectedOnLeft, r = juce::Button::ConnectedOnRight;
    constexpr int t = juce::Button::ConnectedOnTop, b = juce::Button::ConnectedOnBottom;
    struct Case { const char* text; const char* id; int leftEdges, rightEdges; };
    // Each button joins its neighbours above and below, and also the side facing the other
    // selector: the right edge for the left selector, the left edge for the right one. The IDs are
    // "0" to "4", top to bottom.
    const Case cases[] = { { "a a a", "0", r | b, l | b },         { "e e e", "1", r | t | b, l | t | b },
                           { "i i i", "2", r | t | b, l | t | b }, { "o o o", "3", r | t | b, l | t | b },
                           { "u u u", "4", r | t, l | t } };

    Rig rig;

    for (const auto isLeft : { true, false })
    {
        auto selector = build<FormantDelay_VowelButtonPanel> (51, 115, rig.state(), isLeft);
        ASSERT_EQ (selector->tabButtons.size(), 5);

        for (int i = 0; i < 5; ++i)
        {
            auto& button = *selector->tabButtons[i];
            const auto& c = cases[i];
            EXPECT_EQ (button.getButtonText(), c.text);
            EXPECT_EQ (button.getComponentID(), c.id);
            EXPECT_EQ (button.getConnectedEdgeFlags(), isLeft ? c.leftEdges : c.rightEdges) << c.text;
            // Different radio groups for the two selectors, so lighting a vowel on one does not
            // unlight the other.
            EXPECT_EQ (button.getRadioGroupId(), isLeft ? 1007 : 1008);
            EXPECT_EQ (&button.getLookAndFeel(), &selector->vowelButtonLook);
            EXPECT_TRUE (button.getClickingTogglesState());
            EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u);
            EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u);
            EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u);
            EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u);
        }

        auto& slider = selector->choiceSlider;
        EXPECT_EQ (slider.getName(), "Vowel Mode");
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
        EXPECT_EQ (&slider.getLookAndFeel(), &selector->ctrlSliderLook);
        // The choice slider has empty bounds: the buttons are what the user sees and clicks.
        EXPECT_TRUE (slider.getBounds().isEmpty());
        EXPECT_EQ (selector->choiceAttachment, nullptr) << "no vowel parameter in this edition";
        EXPECT_TRUE (selector->isOpaque());
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantVowelSelector, LaysOutItsHeaderAndButtons)
{
    struct Case { int w, h; R header; std::vector<R> buttons; };
    // Button height is the height left below the first button, split five ways and truncated: (115
    // − 16) / 5 = 19.8 gives 19, and (236 − 34) / 5 = 40.4 gives 40. Every button sits at x = 1
    // and is 2 narrower than the selector.
    const Case cases[] = {
        // The worked example.
        { 51, 115, { 0, 0, 51, 14 }, { { 1, 16, 49, 19 }, { 1, 35, 49, 19 }, { 1, 54, 49, 19 }, { 1, 73, 49, 19 }, { 1, 92, 49, 19 } } },
        { 55, 118, { 0, 0, 55, 15 }, { { 1, 17, 53, 20 }, { 1, 37, 53, 20 }, { 1, 57, 53, 20 }, { 1, 77, 53, 20 }, { 1, 97, 53, 20 } } },
        { 110, 236, { 0, 0, 110, 29 }, { { 1, 34, 108, 40 }, { 1, 74, 108, 40 }, { 1, 114, 108, 40 }, { 1, 154, 108, 40 }, { 1, 194, 108, 40 } } },
        { 0, 0, { 0, 0, 0, 0 }, { { 1, 0, 0, 0 }, { 1, 0, 0, 0 }, { 1, 0, 0, 0 }, { 1, 0, 0, 0 }, { 1, 0, 0, 0 } } },
    };

    Rig rig;
    FormantDelay_VowelButtonPanel selector (rig.state(), true);

    for (const auto& c : cases)
    {
        selector.setSize (c.w, c.h);
        EXPECT_EQ (selector.headerArea, c.header) << c.w;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (selector.tabButtons[i]->getBounds(), c.buttons[(size_t) i]) << c.w << ", button " << i;
    }

    // The header: "Left" or "Right" in an 11-pixel font (0.85 of the 14-pixel header area).
    for (const auto isLeft : { true, false })
    {
        auto s = build<FormantDelay_VowelButtonPanel> (51, 115, rig.state(), isLeft);
        const auto expected = DrawingTest::render (51, 115, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colour (0xFF0F0F0F));
            DrawingTest::drawText (g, isLeft ? "Left" : "Right", "Robot Bold", 11.0f, juce::Colour (0x9935E3C1), { 0, 0, 51, 14 });
        });
        // Only the top 15 rows are compared, so the buttons below the header do not count.
        EXPECT_EQ (DrawingTest::countDifferences (DrawingTest::snapshot (*s), expected, { 0, 0, 51, 15 }), 0) << isLeft;
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantVowelSelector, WithoutAParameterItRunsFromZeroToOne)
{
    Rig rig;
    auto selector = build<FormantDelay_VowelButtonPanel> (51, 115, rig.state(), true);
    auto& slider = selector->choiceSlider;
    // Button k writes 4 − k, so a slider at 0 lights the last button, "u u u".
    EXPECT_EQ (litText (*selector), "u u u") << "the slider starts at 0";
    EXPECT_EQ (slider.getMaximum(), 1.0);

    // Each click, the hidden slider's changes it makes, and what is lit afterwards.
    struct Step { const char* click; int changes; double value; const char* lit; };
    const Step steps[] = {
        { "o o o", 1, 1.0, "o o o" },
        { "u u u", 1, 0.0, "u u u" },
        { "u u u", 0, 0.0, "u u u" },  // the lit button changes nothing
        { "a a a", 1, 1.0, "o o o" },  // 4 stops at 1, which lights "o o o"
        { "e e e", 0, 1.0, "e e e" },  // 3 stops at 1 too: no change, the click stays lit
    };

    for (const auto& s : steps)
    {
        // A fresh counter per step, so counts are per click. The pump waits for the lit state, and
        // the drain lets any later queued changes land before counting.
        ChangeCounter counter (slider);
        click (vowel (*selector, s.click));
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return litText (*selector) == s.lit; })) << s.click << ": " << litText (*selector);
        MessageLoop::drain();
        EXPECT_EQ (counter.changes, s.changes) << s.click;
        EXPECT_EQ (slider.getValue(), s.value) << s.click;
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantVowelSelector, AClickWritesItsVowelOnceAsOneUndoStep)
{
    Rig rig;
    HeldParameters held (vowelLeftHeld);
    auto& parameter = held.parameter ("formant_vowelleft");
    // The parameter's value mapped from 0 to 1 back to its plain 0 to 4.
    auto plain = [&] { return parameter.convertFrom0to1 (parameter.getValue()); };

    // The parameter state copies values into its tree, through the undo manager, on its timer.
    auto storedInTree = [&] {
        // The tree copy lags the parameter until the state's timer runs. Both must agree before it
        // counts as stored.
        const auto stored = held.state.state.getChildWithProperty ("id", "formant_vowelleft").getProperty ("value");
        return ! stored.isVoid() && (float) stored == plain();
    };

    auto selector = build<FormantDelay_VowelButtonPanel> (51, 115, held.state, true);
    EXPECT_EQ (litText (*selector), "u u u");

    // Button k writes 4 - k, once.
    struct Step { const char* click; float value; };
    const Step steps[] = { { "a a a", 4.0f }, { "i i i", 2.0f }, { "u u u", 0.0f }, { "e e e", 3.0f }, { "o o o", 1.0f } };

    for (const auto& s : steps)
    {
        const auto before = plain();
        // Waits for the previous step's tree write, so it cannot land in the next undo
        // transaction.
        ASSERT_TRUE (MessageLoop::pumpUntil (storedInTree));
        // With the history cleared, being unable to undo after one undo proves the click made
        // exactly one step.
        held.undoManager.clearUndoHistory();

        ValueRecorder writes (parameter);
        click (vowel (*selector, s.click));
        ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return plain() == s.value && storedInTree(); })) << s.click;
        // Exactly one recorded value shows the click wrote its vowel once, not once per button
        // state change.
        EXPECT_EQ (writes.values, juce::Array<float> (parameter.convertTo0to1 (s.value))) << s.click;
        EXPECT_EQ (litText (*selector), s.click);

        // One undo step takes it back to where it was.
        held.undoManager.beginNewTransaction();
        ASSERT_TRUE (held.undoManager.undo()) << s.click;
        EXPECT_EQ (plain(), before) << s.click;
        EXPECT_FALSE (held.undoManager.canUndo()) << s.click;
        held.undoManager.redo();
        EXPECT_EQ (plain(), s.value) << s.click;
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (FormantVowelSelector, AVowelFromTheHostLightsItsButtonAndIsNotWrittenBack)
{
    Rig rig;
    HeldParameters held (vowelLeftHeld);
    auto& parameter = held.parameter ("formant_vowelleft");
    // Set before the selector exists: 2 is the third button, "i i i", which must be lit at
    // construction.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (2.0f));

    auto selector = build<FormantDelay_VowelButtonPanel> (51, 115, held.state, true);
    EXPECT_EQ (litText (*selector), "i i i") << "lit from the start";

    // A click first, then host values: each lights its own button, whatever was clicked before.
    click (vowel (*selector, "a a a"));
    const std::pair<float, const char*> steps[] = { { 1.0f, "o o o" }, { 4.0f, "a a a" }, { 0.0f, "u u u" }, { 3.0f, "e e e" } };

    for (const auto& step : steps)
    {
        const auto value = step.first;
        const auto* const lit = step.second;
        ValueRecorder writes (parameter);
        // The write comes from another thread and is joined before pumping, as a host's automation
        // would arrive. The selector must pick it up on the message thread.
        std::thread ([&, v = value] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (v)); }).join();
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return litText (*selector) == lit; })) << value;
        // Extra pumping gives any echo write from the selector time to show. A single recorded
        // value means none arrived.
        MessageLoop::pumpFor (50);
        EXPECT_EQ (writes.values.size(), 1) << value << ": only the host's own write";
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), value);
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

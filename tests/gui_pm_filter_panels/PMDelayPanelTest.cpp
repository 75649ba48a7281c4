/*
 * Exercises PMDelayPanel against a parameter state supplied by Rig. It covers the two time
 * readouts and the adjust percentage, the setup and look of every knob and toggle, the layout at
 * four sizes, the painted sections, and which controls reach parameters. Most tests build the
 * panel at 600 x 230, move controls with the support helpers, and read back label text, bounds,
 * colours or normalised parameter values. The readout formula is reached both through the knobs
 * and through the static PMDelayPanel::timeReadout. Most tests end by requiring that the rig
 * counted no assertions, so a layout or attachment that trips a framework assertion fails even
 * when every expectation holds.
 */
#include "common/DrawingTestSupport.h"
#include "delay_section/SectionTestSupport.h"
#include "gui/panels/PMDelayPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PanelTest;

namespace
{
    using R = juce::Rectangle<int>;

    // Read the text of channel A's and channel B's readout labels inside the time display; the
    // tests see the readouts only through these labels.
    juce::String readoutA (PMDelayPanel& panel) { return panel.timeDisplay.displayLabelA.getText(); }
    juce::String readoutB (PMDelayPanel& panel) { return panel.timeDisplay.displayLabelB.getText(); }

    // True when the component takes mouse clicks itself or lets its children take them;
    // getInterceptsMouseClicks writes both flags, so their starting values do not matter.
    bool takesClicks (juce::Component& component)
    {
        bool self = false, children = false;
        component.getInterceptsMouseClicks (self, children);
        return self || children;
    }
}

// Each row runs on one shared panel and checks the path from knob to readout for A, then for B,
// then again after an adjust change.
TEST (PMDelayPanel, ReadoutsFollowTheTimeAndAdjustKnobs)
{
    // index = 59 v rounded with halves away from zero; time = floor(table[index] x factor),
    // factor = 0.5 + adjust / 2; at least three digits.
    struct Case { const char* name; double time, adjust; const char* readout; const char* percent; };
    // Worked row: "factor 0.9" has time 0.75, and 59 x 0.75 = 44.25 picks index 44, whose entry 97
    // x 0.9 = 87.3 floors to "087"; "factor 0.65" has time 0.3, index 18 (entry 31), and 31 x 0.65
    // = 20.15 gives "020".
    const Case cases[] = {
        { "longest, full", 1.0, 1.0, "256", "100%" },
        { "longest, half", 1.0, 0.0, "128", "50%" },
        { "longest, three quarters", 1.0, 0.5, "192", "75%" },
        { "29.5 rounds up to index 30", 0.5, 0.0, "030", "50%" },
        { "12.5 ms floors to 12", 0.25, 0.0, "012", "50%" },
        { "index 0", 0.0, 1.0, "000", "100%" },
        { "index 1 (0.5 ms)", 1.0 / 59.0, 1.0, "000", "100%" },
        { "28.5 rounds away from zero to index 29, not to even 28", 28.5 / 59.0, 1.0, "059", "100%" },
        { "index 29 at half", 28.5 / 59.0, 0.0, "029", "50%" },
        { "17.7 rounds to index 18", 0.3, 1.0, "031", "100%" },
        { "factor 0.65", 0.3, 0.3, "020", "65%" },
        { "factor 0.9", 0.75, 0.8, "087", "90%" },
    };

    // Guards the tie rows: if 28.5 / 59 scaled back by 59 did not land exactly on 28.5 in float,
    // those rows would test ordinary rounding instead of the halves-away-from-zero rule, so the
    // test stops here.
    ASSERT_EQ ((float) (59.0 * (28.5 / 59.0)), 28.5f) << "the tie must reach the rounding as a tie";

    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    for (const auto& c : cases)
    {
        // Both time knobs go to 0 first, so every row starts from "000" and the later moves to
        // c.time are real changes.
        move (panel->timeKnobA, 0.0);
        move (panel->timeKnobB, 0.0);
        // Adjust goes to c.adjust, away to the other end and back, so the last move is a change
        // that reaches the panel even when the knob already held c.adjust from the previous row.
        move (panel->adjustKnob, c.adjust);
        move (panel->adjustKnob, c.adjust == 0.0 ? 1.0 : 0.0);
        move (panel->adjustKnob, c.adjust);
        EXPECT_EQ (panel->adjustLabel.getText(), c.percent) << c.name;

        // Moving time A must rewrite only readout A; B still shows the "000" from its reset above.
        move (panel->timeKnobA, c.time);
        EXPECT_EQ (readoutA (*panel), c.readout) << c.name << ": A";
        EXPECT_EQ (readoutB (*panel), "000") << c.name << ": B untouched by A";

        move (panel->timeKnobB, c.time);
        EXPECT_EQ (readoutB (*panel), c.readout) << c.name << ": B";

        // Adjust rewrites both.
        move (panel->timeKnobA, 0.0);
        // A is set to c.time while the factor comes from 1 - c.adjust, and B was last written
        // under c.adjust; moving adjust back must recompute both readouts for them to match the
        // row.
        move (panel->adjustKnob, 1.0 - c.adjust);
        move (panel->timeKnobA, c.time);
        move (panel->adjustKnob, c.adjust);
        EXPECT_EQ (readoutA (*panel), c.readout) << c.name << ": A after adjust";
        EXPECT_EQ (readoutB (*panel), c.readout) << c.name << ": B after adjust";
    }

    // The rig counts framework assertions raised during any row, and none are allowed.
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, ReadoutsStartAtZeroAndOnlyTheThreeKnobsChangeThem)
{
    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    // Before any knob moves, both readouts show three zeros and the percentage label is empty, so
    // the label text is produced only by an adjust change.
    EXPECT_EQ (readoutA (*panel), "000");
    EXPECT_EQ (readoutB (*panel), "000");
    EXPECT_TRUE (panel->adjustLabel.getText().isEmpty());

    move (panel->adjustKnob, 1.0);
    // At factor 1, time A = 1 is entry 59 (256) and time B = 0.5 rounds 29.5 to index 30 (60);
    // these are the reference readouts the later moves must not disturb.
    move (panel->timeKnobA, 1.0);
    move (panel->timeKnobB, 0.5);
    ASSERT_EQ (readoutA (*panel), "256");
    ASSERT_EQ (readoutB (*panel), "060");

    // Every other kind of slider on the panel is moved, three modulation knobs included, to show
    // that none of them feeds the readout formula.
    juce::Slider* others[] = { &panel->feedbackKnobA, &panel->feedbackKnobB, &panel->hiCutKnobA, &panel->hiCutKnobB,
                               &panel->mixKnobA, &panel->mixKnobB, &panel->panSliderA, &panel->panSliderB,
                               &panel->panKnob, &panel->outputLevelKnob, &panel->gainKnob, &panel->modKnobs[0],
                               &panel->modKnobs[3], &panel->modKnobs[11] };

    for (auto* slider : others)
        move (*slider, 0.2);

    // Clicking each multiplier button must also leave both readouts unchanged.
    for (auto* button : panel->timeMulTab->tabButtons)
        click (*button);

    EXPECT_EQ (readoutA (*panel), "256");
    EXPECT_EQ (readoutB (*panel), "060");
    // The percentage still reflects the adjust knob at 1 after all the unrelated moves.
    EXPECT_EQ (panel->adjustLabel.getText(), "100%");
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, TheTimeTableIsReadOnlyWithinItsEntries)
{
    // Whatever a time knob holds (a range other than 0 to 1, or no number), the readout comes
    // from one of the 60 entries.
    struct Case { const char* name; double value; const char* readout; };
    // Each row goes straight to the static formula at factor 1: values past either end clamp to
    // the first or last entry, NaN lands on entry 0 and infinity on entry 59.
    const Case cases[] = {
        { "above the range", 2.0, "256" },
        { "far above", 1.0e9, "256" },
        { "below", -0.5, "000" },
        { "far below", -1.0e9, "000" },
        { "not a number", std::numeric_limits<double>::quiet_NaN(), "000" },
        { "infinite", std::numeric_limits<double>::infinity(), "256" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PMDelayPanel::timeReadout (c.value, 1.0f), c.readout) << c.name;

    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());
    // Widening the knob's range shows that the panel passes the raw slider value on and still
    // clamps it to the table: 5 reads as the last entry and -5 as the first.
    panel->timeKnobA.setRange (-10.0, 10.0);
    move (panel->adjustKnob, 1.0);
    move (panel->timeKnobA, 5.0);
    EXPECT_EQ (readoutA (*panel), "256");
    move (panel->timeKnobA, -5.0);
    EXPECT_EQ (readoutA (*panel), "000");
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, ControlsAreSetUpAsTheirKindsAsk)
{
    // Pointers to members let one table drive the same checks over several knobs; doubleClick is
    // the value the knob must return to when double-clicked.
    struct Case { const char* name; juce::Slider PMDelayPanel::*control; double doubleClick; };
    const Case cases[] = {
        { "Time A", &PMDelayPanel::timeKnobA, 0.3 },
        { "Time B", &PMDelayPanel::timeKnobB, 0.3 },
        { "Adjust", &PMDelayPanel::adjustKnob, 1.0 },
    };

    // Popup knobs also carry a displayKind, checked as the plain number the panel sets, and must
    // show their popup while dragged.
    struct PopupCase { const char* name; Tavrel_PopupSlider PMDelayPanel::*control; int kind; double doubleClick; };
    const PopupCase popupCases[] = {
        { "Lev A", &PMDelayPanel::feedbackKnobA, 5, 0.5 },
        { "Lev B", &PMDelayPanel::feedbackKnobB, 5, 0.5 },
        { "HiCut A", &PMDelayPanel::hiCutKnobA, 11, 0.0 },
        { "HiCut B", &PMDelayPanel::hiCutKnobB, 11, 1.0 },
        { "Lev A", &PMDelayPanel::mixKnobA, 11, 0.5 },
        { "Lev B", &PMDelayPanel::mixKnobB, 11, 0.5 },
    };

    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    // Checks shared by every rotary knob: its name, a look-and-feel owned by the panel, rotary
    // style without a text box, the rotary arc, four colours and the panel as parent. The value is
    // set to 0.77 first so that the double-click visibly resets it.
    auto checkKnob = [&] (juce::Slider& knob, const char* name, double doubleClickValue) {
        EXPECT_EQ (knob.getName(), name);
        EXPECT_EQ (&knob.getLookAndFeel(), &panel->delayPanelFlatKnobUniLook) << name;
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << name;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << name;
        EXPECT_EQ (knob.getRotaryParameters().startAngleRadians, 4.0840702f) << name;
        EXPECT_EQ (knob.getRotaryParameters().endAngleRadians, 8.4823008f) << name;
        EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF292929u) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::trackColourId).getARGB(), 0xFF62EACEu) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFD5D5D5u) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF454545u) << name;
        EXPECT_EQ (knob.getParentComponent(), panel.get()) << name;

        knob.setValue (0.77);
        doubleClick (knob);
        EXPECT_DOUBLE_EQ (knob.getValue(), doubleClickValue) << name << ": double-click";
    };

    for (const auto& c : cases)
    {
        checkKnob ((*panel).*(c.control), c.name, c.doubleClick);
        // The time and adjust knobs are plain sliders and must not pop up a value while dragged.
        EXPECT_FALSE (showsPopupWhileDragged ((*panel).*(c.control))) << c.name;
    }

    for (const auto& c : popupCases)
    {
        auto& knob = (*panel).*(c.control);
        checkKnob (knob, c.name, c.doubleClick);
        EXPECT_EQ (knob.displayKind, c.kind) << c.name;
        EXPECT_TRUE (showsPopupWhileDragged (knob)) << c.name;
    }

    // Both pan sliders share the pan look, show no popup and return to the centre, 0.5, on
    // double-click.
    for (auto* pan : { &panel->panSliderA, &panel->panSliderB })
    {
        EXPECT_EQ (&pan->getLookAndFeel(), &panel->panSliderLook);
        EXPECT_EQ (pan->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (pan->displayKind, 0);
        EXPECT_FALSE (showsPopupWhileDragged (*pan));
        EXPECT_EQ (pan->findColour (juce::Slider::backgroundColourId).getARGB(), 0x35159D82u);
        EXPECT_EQ (pan->findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF434343u);
        EXPECT_EQ (pan->findColour (juce::Slider::trackColourId).getARGB(), 0xFF2F2F2Fu);
        EXPECT_EQ (pan->findColour (juce::Slider::thumbColourId).getARGB(), 0xFF1CCAA7u);
        EXPECT_EQ (pan->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xC0159D82u);
        EXPECT_EQ (pan->findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF565656u);
        pan->setValue (0.1);
        doubleClick (*pan);
        EXPECT_EQ (pan->getValue(), 0.5) << pan->getName();
    }

    EXPECT_EQ (panel->panSliderA.getName(), "Pan A");
    EXPECT_EQ (panel->panSliderB.getName(), "Pan B");

    // Pans catch the centre.
    EXPECT_EQ (panel->panSliderA.snapValue (0.49, juce::Slider::absoluteDrag), 0.5);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, TogglesReadAndLookAsTheyShould)
{
    // edges holds the connected-edge flags each toggle must carry: Repeat Hold and Rev join on
    // their shared side, while the two invert buttons stand alone.
    struct Case { const char* text; juce::TextButton PMDelayPanel::*button; int edges; };
    const Case cases[] = {
        { "Repeat Hold", &PMDelayPanel::holdButton, juce::Button::ConnectedOnRight },
        { "Rev", &PMDelayPanel::holdReverseButton, juce::Button::ConnectedOnLeft },
        { "Inv A", &PMDelayPanel::phaseInvertButtonA, 0 },
        { "Inv B", &PMDelayPanel::phaseInvertButtonB, 0 },
    };

    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    for (const auto& c : cases)
    {
        auto& button = (*panel).*(c.button);
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (&button.getLookAndFeel(), &panel->freezeButtonLook) << c.text;
        EXPECT_EQ (button.getConnectedEdgeFlags(), c.edges) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u) << c.text;
        // A single click must turn each toggle on, so all four toggle their own state.
        click (button);
        EXPECT_TRUE (button.getToggleState()) << c.text;
    }

    // "XFB" is built and bound but has no place.
    auto& xfb = panel->crossFeedbackButton;
    // XFB uses the panel's button look rather than the freeze look shared by the other toggles,
    // and these colour checks pin its own scheme.
    EXPECT_EQ (xfb.getButtonText(), "XFB");
    EXPECT_EQ (&xfb.getLookAndFeel(), &panel->delayPanelButtonLook);
    EXPECT_EQ (xfb.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0x0012876Fu);
    EXPECT_EQ (xfb.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF0F0F0Fu);
    EXPECT_EQ (xfb.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF35E3C1u);
    EXPECT_EQ (xfb.findColour (juce::TextButton::textColourOffId).getARGB(), 0xFF575757u);
    EXPECT_TRUE (xfb.isVisible());
    EXPECT_TRUE (xfb.getBounds().isEmpty());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, UsesOnlyTheOutputSectionAndTwelveModulationKnobsOfTheBase)
{
    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    // Base-class controls this panel leaves out, modulation knobs 12 and 13 among them, are never
    // added as children.
    for (juce::Component* unused : { (juce::Component*) &panel->feedbackKnob, (juce::Component*) &panel->loCutKnob,
                                     (juce::Component*) &panel->hiCutKnob, (juce::Component*) &panel->syncButton,
                                     (juce::Component*) &panel->pingPongButton, (juce::Component*) &panel->xfbButton,
                                     (juce::Component*) &panel->modKnobs[12], (juce::Component*) &panel->modKnobs[13] })
        EXPECT_EQ (unused->getParentComponent(), nullptr) << unused->getName();

    // Modulation knobs 0 to 11 are children of the panel itself.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ (panel->modKnobs[i].getParentComponent(), panel.get()) << i;

    ASSERT_NE (panel->panPrePostSwitch, nullptr);
    EXPECT_EQ (panel->panPrePostSwitch->getParentComponent(), panel.get());
    // The base time label is left with empty bounds and no text; the time display carries the
    // readouts.
    EXPECT_TRUE (panel->timeLabel.getBounds().isEmpty());
    EXPECT_TRUE (panel->timeLabel.getText().isEmpty());
    EXPECT_EQ (&panel->adjustLabel.getLookAndFeel(), &panel->timeDispLabelLook);
    // The percentage label only shows a value and passes clicks through.
    EXPECT_FALSE (takesClicks (panel->adjustLabel));
    EXPECT_TRUE (panel->isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, BoundsAtExampleSizes)
{
    // Each row gives a panel size and the expected integer bounds of every laid-out child, grouped
    // by section: the time block, the two feedback columns, the mix and pan column, then the
    // output column.
    struct Case
    {
        int w, h;
        R display, timeA, mod0, mod1, timeB, mod2, mod3, hold, rev, adjust, adjustLabel, tab;
        R fbA, mod4, mod5, invA, hiCutA, fbB, mod6, mod7, invB, hiCutB;
        R mixA, panA, mixB, panB;
        R pan, mod8, mod9, panSwitch, level, mod10, mod11, gain;
    };

    const Case cases[] = {
        { 600, 230, { 18, 36, 174, 24 }, { 16, 68, 53, 68 }, { 16, 141, 22, 22 }, { 47, 141, 22, 22 }, { 141, 68, 53, 68 },
          { 141, 141, 22, 22 }, { 172, 141, 22, 22 }, { 32, 170, 95, 10 }, { 127, 170, 48, 10 }, { 84, 89, 43, 55 },
          { 84, 150, 43, 13 }, { 12, 187, 186, 35 },
          { 222, 39, 52, 67 }, { 222, 111, 22, 22 }, { 252, 111, 22, 22 }, { 222, 139, 52, 15 }, { 222, 164, 52, 67 },
          { 296, 39, 52, 67 }, { 296, 111, 22, 22 }, { 326, 111, 22, 22 }, { 296, 139, 52, 15 }, { 296, 164, 52, 67 },
          { 373, 35, 49, 63 }, { 365, 99, 64, 29 }, { 373, 132, 49, 63 }, { 365, 196, 64, 29 },
          { 450, 39, 53, 68 }, { 450, 112, 24, 24 }, { 479, 112, 24, 24 }, { 450, 143, 53, 71 }, { 530, 39, 53, 68 },
          { 530, 112, 24, 24 }, { 559, 112, 24, 24 }, { 530, 147, 53, 68 } },
        // The mode panels' area at the editor's design size.
        { 626, 257, { 19, 40, 181, 27 }, { 17, 75, 55, 71 }, { 17, 152, 23, 23 }, { 49, 152, 23, 23 }, { 147, 75, 55, 71 },
          { 147, 152, 23, 23 }, { 179, 152, 23, 23 }, { 33, 183, 99, 18 }, { 132, 183, 50, 18 }, { 87, 99, 45, 58 },
          { 87, 163, 45, 14 }, { 13, 209, 193, 39 },
          { 231, 43, 54, 70 }, { 231, 119, 23, 23 }, { 262, 119, 23, 23 }, { 231, 148, 54, 16 }, { 231, 176, 54, 70 },
          { 310, 43, 54, 70 }, { 310, 119, 23, 23 }, { 341, 119, 23, 23 }, { 310, 148, 54, 16 }, { 310, 176, 54, 70 },
          { 389, 39, 51, 66 }, { 381, 106, 67, 32 }, { 389, 148, 51, 66 }, { 381, 215, 67, 32 },
          { 470, 43, 55, 71 }, { 470, 120, 25, 25 }, { 500, 120, 25, 25 }, { 470, 153, 55, 86 }, { 553, 43, 55, 71 },
          { 553, 120, 25, 25 }, { 583, 120, 25, 25 }, { 553, 164, 55, 71 } },
        { 1252, 514, { 38, 80, 362, 54 }, { 35, 151, 111, 144 }, { 35, 306, 47, 47 }, { 99, 306, 47, 47 }, { 292, 151, 111, 144 },
          { 292, 306, 47, 47 }, { 356, 306, 47, 47 }, { 67, 368, 199, 36 }, { 266, 368, 100, 36 }, { 175, 198, 89, 115 },
          { 175, 325, 89, 28 }, { 26, 419, 386, 77 },
          { 463, 87, 109, 141 }, { 463, 239, 47, 47 }, { 525, 239, 47, 47 }, { 463, 299, 109, 32 }, { 463, 354, 109, 141 },
          { 617, 87, 109, 141 }, { 617, 239, 47, 47 }, { 679, 239, 47, 47 }, { 617, 299, 109, 32 }, { 617, 354, 109, 141 },
          { 777, 79, 103, 133 }, { 761, 213, 134, 65 }, { 777, 296, 103, 133 }, { 761, 430, 134, 65 },
          { 939, 87, 111, 144 }, { 939, 242, 51, 51 }, { 999, 242, 51, 51 }, { 939, 308, 111, 170 }, { 1106, 87, 111, 144 },
          { 1106, 242, 51, 51 }, { 1166, 242, 51, 51 }, { 1106, 329, 111, 144 } },
        { 250, 103, { 8, 16, 72, 11 }, { 7, 30, 22, 28 }, { 7, 60, 9, 9 }, { 20, 60, 9, 9 }, { 59, 30, 22, 28 },
          { 59, 60, 9, 9 }, { 72, 60, 9, 9 }, { 13, 72, 39, 9 }, { 52, 72, 20, 9 }, { 35, 40, 18, 23 },
          { 35, 65, 18, 5 }, { 5, 84, 78, 15 },
          { 92, 17, 21, 27 }, { 92, 46, 9, 9 }, { 104, 46, 9, 9 }, { 92, 58, 21, 6 }, { 92, 69, 21, 27 },
          { 125, 17, 21, 27 }, { 125, 46, 9, 9 }, { 137, 46, 9, 9 }, { 125, 58, 21, 6 }, { 125, 69, 21, 27 },
          { 155, 15, 20, 26 }, { 152, 42, 27, 13 }, { 155, 59, 20, 26 }, { 152, 86, 27, 13 },
          { 187, 17, 22, 28 }, { 187, 47, 10, 10 }, { 199, 47, 10, 10 }, { 187, 60, 22, 36 }, { 221, 17, 22, 28 },
          { 221, 47, 10, 10 }, { 233, 47, 10, 10 }, { 221, 66, 22, 28 } },
    };

    Rig rig;
    // One panel is resized through every row, so each layout must depend only on the current size,
    // not on the size before it.
    PMDelayPanel panel (rig.state());

    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        // Pairs each component with its expected bounds; a failure message names the size, the
        // entry index and the component.
        const std::pair<juce::Component*, R> expected[] = {
            { &panel.timeDisplay, c.display }, { &panel.timeKnobA, c.timeA }, { &panel.modKnobs[0], c.mod0 },
            { &panel.modKnobs[1], c.mod1 }, { &panel.timeKnobB, c.timeB }, { &panel.modKnobs[2], c.mod2 },
            { &panel.modKnobs[3], c.mod3 }, { &panel.holdButton, c.hold }, { &panel.holdReverseButton, c.rev },
            { &panel.adjustKnob, c.adjust }, { &panel.adjustLabel, c.adjustLabel }, { panel.timeMulTab.get(), c.tab },
            { &panel.feedbackKnobA, c.fbA }, { &panel.modKnobs[4], c.mod4 }, { &panel.modKnobs[5], c.mod5 },
            { &panel.phaseInvertButtonA, c.invA }, { &panel.hiCutKnobA, c.hiCutA }, { &panel.feedbackKnobB, c.fbB },
            { &panel.modKnobs[6], c.mod6 }, { &panel.modKnobs[7], c.mod7 }, { &panel.phaseInvertButtonB, c.invB },
            { &panel.hiCutKnobB, c.hiCutB }, { &panel.mixKnobA, c.mixA }, { &panel.panSliderA, c.panA },
            { &panel.mixKnobB, c.mixB }, { &panel.panSliderB, c.panB }, { &panel.panKnob, c.pan },
            { &panel.modKnobs[8], c.mod8 }, { &panel.modKnobs[9], c.mod9 }, { panel.panPrePostSwitch.get(), c.panSwitch },
            { &panel.outputLevelKnob, c.level }, { &panel.modKnobs[10], c.mod10 }, { &panel.modKnobs[11], c.mod11 },
            { &panel.gainKnob, c.gain },
        };

        for (size_t i = 0; i < std::size (expected); ++i)
            EXPECT_EQ (expected[i].first->getBounds(), expected[i].second) << size << ", entry " << i << " ("
                                                                           << expected[i].first->getName() << ")";
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, InertControlsMoveAloneAndTheSharedOnesMoveTheirParameters)
{
    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    // Controls with no parameter: each slider must start at 0 on a continuous 0 to 1 range and
    // move freely without writing to the state.
    juce::Slider* inertSliders[] = { &panel->timeKnobA, &panel->timeKnobB, &panel->adjustKnob, &panel->feedbackKnobA,
                                     &panel->feedbackKnobB, &panel->hiCutKnobA, &panel->hiCutKnobB, &panel->mixKnobA,
                                     &panel->mixKnobB, &panel->panSliderA, &panel->panSliderB,
                                     &panel->timeMulTab->choiceSlider };
    juce::Button* inertButtons[] = { &panel->crossFeedbackButton, &panel->holdButton, &panel->holdReverseButton,
                                     &panel->phaseInvertButtonA, &panel->phaseInvertButtonB };

    // Pending async updates are flushed before the snapshot, so only changes caused by the moves
    // below can differ.
    MessageLoop::drain();
    const auto before = rig.allNormalisedValues();

    for (auto* slider : inertSliders)
    {
        EXPECT_EQ (slider->getMinimum(), 0.0) << slider->getName();
        EXPECT_EQ (slider->getMaximum(), 1.0) << slider->getName();
        EXPECT_EQ (slider->getInterval(), 0.0) << slider->getName();
        EXPECT_EQ (slider->getValue(), 0.0) << slider->getName();
        move (*slider, 0.7);
        EXPECT_EQ (slider->getValue(), 0.7) << slider->getName();
    }

    // The twelve modulation knobs are moved as well, so the no-change check that follows covers
    // them too.
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ (panel->modKnobs[i].getMaximum(), 1.0) << i;
        move (panel->modKnobs[i], 0.9);
    }

    for (auto* button : inertButtons)
        click (*button);

    // After a second flush, every normalised parameter value must equal the snapshot taken before
    // the moves.
    MessageLoop::drain();
    EXPECT_EQ (rig.allNormalisedValues(), before);

    // The output section's pan, level and gain knobs are checked against their parameter IDs by
    // the shared section helper.
    SectionTest::expectControlsFollowTheirParameters (rig, { { &panel->panKnob, "delaymain_pan" },
                                                             { &panel->outputLevelKnob, "delaymain_out" },
                                                             { &panel->gainKnob, "delaymain_gain" } });

    // The host sets the pan location to 1 first, so a click on the first switch button shows as a
    // change to 0.
    rig.setFromHost ("delaymain_panlocation", 1.0f);
    click (*panel->panPrePostSwitch->tabButtons[0]);
    EXPECT_EQ (rig.plainValue ("delaymain_panlocation"), 0.0f);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, DrawsFourTitledSectionsWithDividers)
{
    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());
    // The snapshot is compared against colours composed here rather than read from the panel.
    const auto image = DrawingTest::snapshot (*panel);

    // Palette colour 11 over palette colour 6.
    const auto background = juce::Colour (0xFF0F0F0F);
    // The title chip colour is the translucent fill composed over the opaque background, as it
    // shows on screen.
    const auto chip = background.overlaidWith (juce::Colour (0x1B35E3C1));

    // The title chips' left ends (the titles sit in their middles), and the panel between them.
    const R chips[] = { { 21, 9, 168, 16 }, { 225, 9, 120, 16 }, { 368, 9, 59, 16 }, { 451, 9, 132, 16 } };

    // For each chip, a pixel just inside its left end must have the chip colour and one just
    // outside the background. A render of the bare chip must also differ from the snapshot in more
    // than 20 pixels inside the chip, which the title text accounts for.
    for (const auto& r : chips)
    {
        EXPECT_TRUE (DrawingTest::pixelIs (image, r.getX() + 4, r.getCentreY(), chip, 2)) << r.toString();
        EXPECT_TRUE (DrawingTest::pixelIs (image, r.getX() - 3, r.getCentreY(), background, 0)) << r.toString();
        EXPECT_GT (DrawingTest::countDifferences (image, DrawingTest::render (600, 230, [&] (juce::Graphics& g) {
                       g.fillAll (background);
                       g.setColour (juce::Colour (0x1B35E3C1));
                       g.fillRoundedRectangle (r.toFloat(), 8.0f);
                   }), r), 20) << "a title in " << r.toString();
    }

    // The dividers run the full height at x1, x2 and x3.
    for (auto x : { 210, 360, 434 })
        EXPECT_FALSE (DrawingTest::pixelIs (image, x, 30, background, 0)) << x;

    // None of the drawing may raise a framework assertion.
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMDelayPanel, EveryEntryOfTheTimeTableReachesTheReadouts)
{
    // Entry i at the time knob's value i / 59; the readout is floor (entry x factor), three digits.
    constexpr float table[] = { 0, 0.5f, 1, 2, 3, 5, 7, 10, 11, 13,
                                15, 17, 19, 20, 23, 25, 29, 30, 31, 35,
                                37, 40, 41, 43, 45, 47, 50, 53, 55, 59,
                                60, 61, 65, 67, 70, 71, 73, 75, 79, 80,
                                83, 85, 90, 95, 97, 100, 105, 110, 113, 115,
                                120, 125, 128, 135, 155, 175, 195, 215, 235, 256 };

    Rig rig;
    auto panel = build<PMDelayPanel> (600, 230, rig.state());

    struct Case { double adjust; float factor; };

    // Both ends of the adjust knob are covered: factor 1 shows each entry whole, while factor 0.5
    // halves and floors it, so entry 1 (0.5) reads "000" and entry 59 (256) reads "128".
    for (const auto& c : { Case { 1.0, 1.0f }, Case { 0.0, 0.5f } })
    {
        // Builds the expected text as the comment above describes: the floor of the scaled entry,
        // zero-padded to three digits.
        const auto readoutOf = [&c, &table] (int i) {
            return juce::String ((int) std::floor (table[i] * c.factor)).paddedLeft ('0', 3);
        };

        move (panel->adjustKnob, c.adjust);

        for (int i = 0; i < (int) std::size (table); ++i)
        {
            // A climbs while B falls, so both knobs change at every step, and each value i / 59.0
            // or (59 - i) / 59.0 must round back to exactly its own index.
            move (panel->timeKnobA, i / 59.0);
            move (panel->timeKnobB, (59 - i) / 59.0);
            EXPECT_EQ (readoutA (*panel), readoutOf (i)) << "entry " << i << " at factor " << c.factor;
            EXPECT_EQ (readoutB (*panel), readoutOf (59 - i)) << "entry " << 59 - i << " at factor " << c.factor;
        }
    }
}

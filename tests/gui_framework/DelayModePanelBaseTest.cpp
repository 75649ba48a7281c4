/*
 * Tests Tavrel_DelayModePanelBase through two subclasses. TestModePanel runs the full set-up and
 * binding sequence and lays out the shared feedback and output columns. BareModePanel runs only
 * the base constructor and exposes the drawing helpers. The tests check the constructor's state
 * and the look, range and behaviour of knobs and toggle buttons. They also check the modulation
 * knob count, that a second output set-up replaces the pan switch, value popups while dragging,
 * and centre catching. Finally they check parameter bindings, layout rectangles at example sizes,
 * title chips and the painted chips and dividers.
 */
#include "common/DrawingTestSupport.h"
#include "common/PanelTestSupport.h"
#include "gui/framework/PanelLayout.h"
#include "gui/framework/Tavrel_DelayModePanelBase.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace
{
    // A mode panel as the editor's are built: the base's set-ups, every control bound through
    // the one helper (modulation amounts are not held by the parameter state), and the shared
    // feedback and output columns with the multi-tap panel's modulation-knob numbering.
    struct TestModePanel : public Tavrel_DelayModePanelBase
    {
        // Passing true to setupPingPongButton selects the short "PPong" text. setupModKnobs (8)
        // prepares knobs 0 to 7.
        explicit TestModePanel (juce::AudioProcessorValueTreeState& state)
        {
            setupFeedbackSection();
            setupOutputSection (state);
            setupModKnobs (8);
            setupSyncButton();
            setupPingPongButton (true);

            // Modulation knobs 2 and 3 belong to feedback and 4 and 5 to pan. Knobs 6 and 7, used
            // for level in the layout test, and knobs 0 and 1 are set up but left unbound.
            const std::pair<juce::Slider*, const char*> sliders[] = {
                { &feedbackKnob, "delayshared_feedback" }, { &modKnobs[2], "delayshared_fbmod1" },
                { &modKnobs[3], "delayshared_fbmod2" }, { &loCutKnob, "delayshared_fbhp" }, { &hiCutKnob, "delayshared_fblp" },
                { &panKnob, "delaymain_pan" }, { &modKnobs[4], "delaymain_panmod1" }, { &modKnobs[5], "delaymain_panmod2" },
                { &outputLevelKnob, "delaymain_out" }, { &gainKnob, "delaymain_gain" },
            };

            // Each attachment is kept in a vector so it lives as long as the panel.
            for (const auto& [slider, id] : sliders)
                sliderBindings.push_back (ParameterBinding::bindSlider (state, id, *slider));

            buttonBindings.push_back (ParameterBinding::bindButton (state, "delayshared_xfeedback", xfbButton));
            // The state does not hold mtap_timesync, so this binding leaves the sync button merely
            // toggling.
            buttonBindings.push_back (ParameterBinding::bindButton (state, "mtap_timesync", syncButton));
            setOpaque (true);
        }

        void resized() override
        {
            // The feedback column takes modulation knobs from index 2, and the output column takes
            // them from index 4, pan using 4 and 5 and level 6 and 7.
            layoutFeedbackColumn (2);
            layoutOutputColumn (*panPrePostSwitch, 4);
        }

        // Records each reported click by button text; the toggle test shows that only sync reaches
        // it.
        void buttonClicked (juce::Button* button) override  { clicked.add (button->getButtonText()); }

        juce::StringArray clicked;
        std::vector<std::unique_ptr<ParameterBinding::SliderAttachment>> sliderBindings;
        std::vector<std::unique_ptr<ParameterBinding::ButtonAttachment>> buttonBindings;
    };

    // Only what the base's constructor does.
    struct BareModePanel : public Tavrel_DelayModePanelBase
    {
        using Tavrel_DelayModePanelBase::drawSectionDividers;
        using Tavrel_DelayModePanelBase::drawSectionTitle;
    };

    // True only for a direct, visible child.
    bool isChildOf (juce::Component& child, juce::Component& parent)
    {
        return child.getParentComponent() == &parent && child.isVisible();
    }

    // Counts only direct children that match.
    int countChildren (juce::Component& parent, const std::function<bool (juce::Component&)>& matches)
    {
        int n = 0;

        for (auto* child : parent.getChildren())
            n += matches (*child) ? 1 : 0;

        return n;
    }

    // True while a BubbleComponent, the value popup, can be found under the panel.
    bool hasPopup (juce::Component& panel)
    {
        return findChild (panel, [] (juce::Component& c) { return dynamic_cast<juce::BubbleComponent*> (&c) != nullptr; }) != nullptr;
    }
}

TEST (DelayModePanelBase, TheConstructorPreparesOnlyTheTimeDisplay)
{
    BareModePanel panel;

    // The time label must be the constructor's only child, so every other control comes from the
    // setup calls.
    ASSERT_EQ (panel.getNumChildComponents(), 1);
    EXPECT_EQ (panel.getChildComponent (0), &panel.timeLabel);
    EXPECT_EQ (&panel.timeLabel.getLookAndFeel(), &panel.timeDispLabelLook);
    EXPECT_TRUE (panel.timeLabel.getText().isEmpty());
    EXPECT_EQ (panel.panPrePostSwitch, nullptr);
    EXPECT_EQ (panel.sectionColour.getARGB(), 0x1B35E3C1u);
    EXPECT_EQ (panel.sectionColourDim.getARGB(), 0xFF2CBDA0u);

    // A click on the time display reaches the panel underneath it.
    panel.setBounds (0, 0, 200, 100);
    panel.setVisible (true);
    panel.timeLabel.setBounds (10, 10, 80, 20);
    // getComponentAt returns the panel even over the label, so the time display does not intercept
    // clicks.
    EXPECT_EQ (panel.getComponentAt (30, 20), &panel);
}

TEST (DelayModePanelBase, KnobsGetTheirNameKindLookArcDoubleClickValueAndColours)
{
    // Each case picks its knob by pointer to member, so one check runs over every knob.
    struct Case { const char* name; Tavrel_PopupSlider TestModePanel::*knob; int kind; bool bipolarLook; double doubleClick; };
    const Case cases[] = {
        { "Level", &TestModePanel::feedbackKnob, 5, false, 0.5 },
        { "Lo Cut", &TestModePanel::loCutKnob, 11, false, 0.0 },
        { "Hi Cut", &TestModePanel::hiCutKnob, 12, false, 1.0 },
        { "Level", &TestModePanel::outputLevelKnob, 8, false, 1.0 },
        { "Gain", &TestModePanel::gainKnob, 7, false, 0.0 },
    };

    Rig rig;
    auto panel = build<TestModePanel> (600, 250, rig.state());

    // The lambda checks the knob's style, look and colours. It then moves the knob to 0.77 and
    // double-clicks it to prove the knob returns to its double-click value.
    auto check = [&] (Tavrel_PopupSlider& knob, const char* name, int kind, bool bipolarLook, double doubleClickValue) {
        const juce::LookAndFeel* look = bipolarLook ? static_cast<juce::LookAndFeel*> (&panel->delayPanelFlatKnobBiLook)
                                                    : &panel->delayPanelFlatKnobUniLook;
        EXPECT_EQ (knob.getName(), name);
        EXPECT_EQ (knob.displayKind, kind) << name;
        EXPECT_EQ (&knob.getLookAndFeel(), look) << name;
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << name;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << name;
        EXPECT_FALSE (knob.isTextBoxEditable()) << name;
        EXPECT_EQ (knob.getRotaryParameters().startAngleRadians, 4.0840702f) << name;
        EXPECT_EQ (knob.getRotaryParameters().endAngleRadians, 8.4823008f) << name;
        EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd) << name;
        EXPECT_EQ (knob.getDoubleClickReturnValue(), doubleClickValue) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF292929u) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::trackColourId).getARGB(), 0xFF62EACEu) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFD5D5D5u) << name;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF454545u) << name;
        EXPECT_TRUE (isChildOf (knob, *panel)) << name;

        knob.setValue (0.77);
        doubleClick (knob);
        EXPECT_FLOAT_EQ ((float) knob.getValue(), (float) doubleClickValue) << name << ": double-click";
    };

    for (const auto& c : cases)
        check ((*panel).*(c.knob), c.name, c.kind, c.bipolarLook, c.doubleClick);

    // Pan is the only knob here that uses the bipolar look.
    check (panel->panKnob, "Pan", 6, true, 0.5);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModePanelBase, ToggleButtonsAndOnlySyncReportsToThePanel)
{
    // For each toggle button: its text and whether a click should reach the panel's buttonClicked.
    struct Case { juce::TextButton TestModePanel::*button; const char* text; bool reports; };
    const Case cases[] = {
        { &TestModePanel::syncButton, "Sync", true },
        { &TestModePanel::pingPongButton, "PPong", false },
        { &TestModePanel::xfbButton, "XFB", false },
    };

    Rig rig;
    auto panel = build<TestModePanel> (600, 250, rig.state());

    for (const auto& c : cases)
    {
        auto& button = (*panel).*(c.button);
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (&button.getLookAndFeel(), &panel->delayPanelButtonLook) << c.text;
        EXPECT_TRUE (button.getClickingTogglesState()) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u) << c.text;
        EXPECT_TRUE (isChildOf (button, *panel)) << c.text;

        panel->clicked.clear();
        click (button);
        // Only sync reports its click to the panel.
        EXPECT_EQ (panel->clicked.contains (c.text), c.reports) << c.text;
    }

    // XFB is bound to its parameter; sync to an ID the state does not hold, so it only toggles.
    EXPECT_EQ (rig.plainValue ("delayshared_xfeedback"), 1.0f);
    EXPECT_TRUE (panel->syncButton.getToggleState());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModePanelBase, PingPongTextFollowsTheCompactFlag)
{
    for (const auto compact : { true, false })
    {
        BareModePanel panel;
        panel.setupPingPongButton (compact);
        EXPECT_EQ (panel.pingPongButton.getButtonText(), compact ? "PPong" : "PingPong");
    }
}

TEST (DelayModePanelBase, ModulationKnobsAreSetUpUpToTheirNumber)
{
    struct Case { int count; int expected; };
    // The count is clamped to 0 through 14. Zero and negative counts set up no knobs, and 20 sets
    // up only 14.
    const Case cases[] = { { 0, 0 }, { -3, 0 }, { 8, 8 }, { 10, 10 }, { 12, 12 }, { 14, 14 }, { 20, 14 } };

    for (const auto& c : cases)
    {
        BareModePanel panel;
        panel.setupModKnobs (c.count);

        for (int i = 0; i < Tavrel_DelayModePanelBase::numModKnobs; ++i)
        {
            auto& knob = panel.modKnobs[(size_t) i];

            // Knobs beyond the count are never added to the panel.
            if (i >= c.expected)
            {
                EXPECT_EQ (knob.getParentComponent(), nullptr) << c.count << ": knob " << i;
                continue;
            }

            EXPECT_TRUE (isChildOf (knob, panel)) << c.count << ": knob " << i;
            // Names alternate "1" and "2" by index parity, pairing the knobs per control.
            EXPECT_EQ (knob.getName(), i % 2 == 0 ? "1" : "2") << i;
            EXPECT_EQ (knob.displayKind, 0) << i;
            EXPECT_EQ (&knob.getLookAndFeel(), &panel.modKnobBiLook) << i;
            EXPECT_EQ (knob.getRotaryParameters().startAngleRadians, 3.2986722f) << i;
            EXPECT_EQ (knob.getRotaryParameters().endAngleRadians, 9.2676983f) << i;
            EXPECT_EQ (knob.getDoubleClickReturnValue(), 0.5) << i;
            EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x1B35E3C1u) << i;
            EXPECT_EQ (knob.findColour (juce::Slider::trackColourId).getARGB(), 0xFF35E3C1u) << i;
            EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xC035E3C1u) << i;
            EXPECT_EQ (knob.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0x4835E3C1u) << i;
        }
    }
}

TEST (DelayModePanelBase, ASecondOutputSectionReplacesTheSwitch)
{
    Rig rig;
    BareModePanel panel;
    panel.setupOutputSection (rig.state());
    // A SafePointer to the first switch becomes null once the second setup call deletes that
    // switch.
    const juce::Component::SafePointer<juce::Component> first (panel.panPrePostSwitch.get());
    panel.setupOutputSection (rig.state());

    EXPECT_EQ (first.getComponent(), nullptr);
    // Exactly one switch child remains after the second setup.
    EXPECT_EQ (countChildren (panel, [] (juce::Component& c) { return dynamic_cast<SimpleDelayPanPrePostButton*> (&c) != nullptr; }), 1);
    EXPECT_TRUE (isChildOf (*panel.panPrePostSwitch, panel));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModePanelBase, KnobsShowTheirValueInThePanelWhileDraggedOnly)
{
    Rig rig;
    auto panel = build<TestModePanel> (600, 250, rig.state());

    // Hovering alone shows no popup; only a drag does.
    hover (panel->feedbackKnob);
    EXPECT_FALSE (hasPopup (*panel)) << "hover";

    {
        SliderGesture drag (panel->feedbackKnob);
        drag.moveBy (10.0f, 0.0f);
        EXPECT_TRUE (hasPopup (*panel)) << "drag";
    }

    // Before the next check, the test waits for the popup left by the finished drag to disappear.
    MessageLoop::pumpUntil ([&] { return ! hasPopup (*panel); });

    {
        SliderGesture drag (panel->modKnobs[2]);
        drag.moveBy (10.0f, 0.0f);
        // Modulation knobs show no popup, even while dragged.
        EXPECT_FALSE (hasPopup (*panel)) << "modulation knob";
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModePanelBase, PanAndModulationKnobsCatchTheCentreOnlyWhenDragged)
{
    // A drag of d pixels from 0 asks for d / 250 (the framework's full drag extent).
    struct Case { const char* name; float pixels; float expected; };
    // Worked values: 121.25 / 250 = 0.485 and 128.75 / 250 = 0.515 both catch at 0.5. 130 / 250 =
    // 0.52 and 100 / 250 = 0.4 stay where dragged. So the catch reaches 0.015 from the centre but
    // not 0.02.
    const Case cases[] = {
        { "0.485", 121.25f, 0.5f }, { "0.515", 128.75f, 0.5f }, { "0.52", 130.0f, 0.52f }, { "0.4", 100.0f, 0.4f },
    };

    Rig rig;
    auto panel = build<TestModePanel> (600, 250, rig.state());

    for (const auto& c : cases)
    {
        // Before each drag, a host write resets pan to 0.
        rig.setFromHost ("delaymain_pan", 0.0f);
        // The temporary gesture ends at the end of the statement, completing the drag.
        SliderGesture (panel->panKnob).moveBy (c.pixels, 0.0f);
        EXPECT_FLOAT_EQ ((float) panel->panKnob.getValue(), c.expected) << c.name;
        EXPECT_FLOAT_EQ (rig.normalisedValue ("delaymain_pan"), c.expected) << c.name;

        auto& mod = panel->modKnobs[4];
        mod.setValue (0.0);
        // Modulation knobs are dragged upward, hence the negative y, by the same distance.
        SliderGesture (mod).moveBy (0.0f, -c.pixels);
        EXPECT_FLOAT_EQ ((float) mod.getValue(), c.expected) << c.name << ": modulation knob";
    }

    // From the host and from a double-click no value is caught.
    rig.setFromHost ("delaymain_pan", 0.49f);
    EXPECT_FLOAT_EQ ((float) panel->panKnob.getValue(), 0.49f);

    Tavrel_GuiCommon::CenterSnapSlider knob;
    knob.setRange (0.0, 1.0);
    // A standalone CenterSnapSlider also keeps a double-click value of 0.49.
    knob.setDoubleClickReturnValue (true, 0.49);
    doubleClick (knob);
    EXPECT_EQ (knob.getValue(), 0.49);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModePanelBase, BoundControlsFollowTheirParametersAndInertOnesNothing)
{
    Rig rig;
    auto panel = build<TestModePanel> (600, 250, rig.state());

    rig.setFromHost ("delayshared_feedback", 0.3f);
    rig.setFromHost ("delaymain_gain", 0.6f);
    rig.setFromHost ("delaymain_panlocation", 0.0f);

    // Bound knobs take the host values at once, while the switch needs pumping before it follows.
    EXPECT_FLOAT_EQ ((float) panel->feedbackKnob.getValue(), 0.3f);
    EXPECT_FLOAT_EQ ((float) panel->gainKnob.getValue(), 0.6f);
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return panel->panPrePostSwitch->getCurrentIndex() == 0; }));

    // Knobs 2 to 5 are bound to IDs the state does not hold, so each has range 0 to 1 and value 0.
    for (size_t i = 2; i < 6; ++i)
    {
        EXPECT_EQ (panel->modKnobs[i].getMaximum(), 1.0) << i;
        EXPECT_EQ (panel->modKnobs[i].getValue(), 0.0) << i;
    }

    // Unbound and never set up knobs keep the framework's range.
    EXPECT_EQ (panel->modKnobs[0].getMaximum(), 10.0);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModePanelBase, SharedFeedbackAndOutputColumnsAtExampleSizes)
{
    using R = juce::Rectangle<int>;
    struct Case { int w, h; R feedback, fbMod0, fbMod1, xfb, loCut, hiCut, pan, panMod0, panMod1, panSwitch, level, levelMod0, levelMod1, gain; };
    // At 600 × 250, each pair of modulation knobs is 26 wide with a 5-pixel gap: 258 and 289. A
    // zero size gives empty rectangles throughout.
    const Case cases[] = {
        { 600, 250, { 258, 42, 57, 74 }, { 258, 122, 26, 26 }, { 289, 122, 26, 26 }, { 345, 72, 57, 34 },
          { 258, 159, 57, 74 }, { 345, 159, 57, 74 }, { 438, 42, 57, 74 }, { 438, 122, 26, 26 }, { 469, 122, 26, 26 },
          { 438, 156, 57, 76 }, { 525, 42, 57, 74 }, { 525, 122, 26, 26 }, { 556, 122, 26, 26 }, { 525, 160, 57, 74 } },
        { 1000, 400, { 430, 68, 96, 124 }, { 430, 201, 44, 44 }, { 482, 201, 44, 44 }, { 574, 116, 96, 57 },
          { 430, 263, 96, 124 }, { 574, 263, 96, 124 }, { 730, 68, 96, 124 }, { 730, 201, 44, 44 }, { 782, 201, 44, 44 },
          { 730, 257, 96, 115 }, { 874, 68, 96, 124 }, { 874, 201, 44, 44 }, { 926, 201, 44, 44 }, { 874, 256, 96, 124 } },
        { 333, 141, { 143, 23, 32, 41 }, { 143, 67, 14, 14 }, { 161, 67, 14, 14 }, { 191, 41, 32, 18 },
          { 143, 87, 32, 41 }, { 191, 87, 32, 41 }, { 243, 23, 32, 41 }, { 243, 67, 14, 14 }, { 261, 67, 14, 14 },
          { 243, 85, 32, 46 }, { 291, 23, 32, 41 }, { 291, 67, 14, 14 }, { 309, 67, 14, 14 }, { 291, 90, 32, 41 } },
        { 0, 0, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {} },
    };

    Rig rig;
    // One panel is resized through every case, so each layout must depend only on the current
    // size.
    TestModePanel panel (rig.state());

    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (panel.feedbackKnob.getBounds(), c.feedback) << size;
        EXPECT_EQ (panel.modKnobs[2].getBounds(), c.fbMod0) << size;
        EXPECT_EQ (panel.modKnobs[3].getBounds(), c.fbMod1) << size;
        EXPECT_EQ (panel.xfbButton.getBounds(), c.xfb) << size;
        EXPECT_EQ (panel.loCutKnob.getBounds(), c.loCut) << size;
        EXPECT_EQ (panel.hiCutKnob.getBounds(), c.hiCut) << size;
        EXPECT_EQ (panel.panKnob.getBounds(), c.pan) << size;
        EXPECT_EQ (panel.modKnobs[4].getBounds(), c.panMod0) << size;
        EXPECT_EQ (panel.modKnobs[5].getBounds(), c.panMod1) << size;
        EXPECT_EQ (panel.panPrePostSwitch->getBounds(), c.panSwitch) << size;
        EXPECT_EQ (panel.outputLevelKnob.getBounds(), c.level) << size;
        EXPECT_EQ (panel.modKnobs[6].getBounds(), c.levelMod0) << size;
        EXPECT_EQ (panel.modKnobs[7].getBounds(), c.levelMod1) << size;
        EXPECT_EQ (panel.gainKnob.getBounds(), c.gain) << size;
    }
}

TEST (DelayModePanelBase, TitleChipsAtExampleSizes)
{
    // The cases fit a chip 80% of the section's width, inset by 10%. For example, width 250 gives
    // x 25 and width 200, and width 188 gives 269 = 250 + round(18.8) and width 150. Height
    // follows the panel height: 257 and 250 give y 10 and height 18, 141 gives 6 and 10, and 3
    // gives zero.
    struct Case { const char* name; int left, width, panelHeight; juce::Rectangle<int> chip; };
    const Case cases[] = {
        { "simple DELAY", 0, 250, 257, { 25, 10, 200, 18 } },
        { "simple FEEDBACK", 250, 188, 257, { 269, 10, 150, 18 } },
        { "simple OUTPUT", 438, 188, 257, { 457, 10, 150, 18 } },
        { "dual DELAY1", 0, 120, 250, { 12, 10, 96, 18 } },
        { "dual DELAY2", 120, 120, 250, { 132, 10, 96, 18 } },
        { "dual FEEDBACK", 240, 180, 250, { 258, 10, 144, 18 } },
        { "dual OUTPUT", 420, 180, 250, { 438, 10, 144, 18 } },
        { "multi-tap DELAY", 0, 240, 250, { 24, 10, 192, 18 } },
        { "odd sizes", 0, 333, 141, { 33, 6, 266, 10 } },
        { "tiny", 10, 1, 3, { 10, 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PanelLayout::titleChip (c.left, c.width, c.panelHeight), c.chip) << c.name;
}

TEST (DelayModePanelBase, DrawsTitleChipsAndDividers)
{
    Rig rig;
    BareModePanel panel;
    panel.setSize (600, 250);
    const auto background = juce::Colour (0xFF0F0F0F);

    // Renders the background, then the title chip for the section from x 0 to 120, whose chip is
    // (12, 10, 96, 18).
    auto draw = [&] (const juce::String& title) {
        return DrawingTest::render (600, 250, [&] (juce::Graphics& g) {
            g.fillAll (background);
            panel.drawSectionTitle (g, 0, 120, title);
        });
    };

    const auto titled = draw ("DELAY1");
    const auto chip = juce::Rectangle<int> (12, 10, 96, 18);
    // Four pixels inside the chip, the section colour shows over the background. Two pixels left
    // of the chip, the background is untouched.
    EXPECT_TRUE (DrawingTest::pixelIs (titled, chip.getX() + 4, chip.getCentreY(), background.overlaidWith (panel.sectionColour), 1));
    EXPECT_TRUE (DrawingTest::pixelIs (titled, chip.getX() - 2, chip.getCentreY(), background));
    // More than 20 differing pixels inside the chip, compared with an empty title, show the text
    // is drawn there.
    EXPECT_GT (DrawingTest::countDifferences (titled, draw ({}), chip), 20) << "the title is drawn inside the chip";

    // The dividers at x 120 and 420 show as painted pixels at y 100. The pixel at (300, 249) shows
    // a painted line along the bottom row. The region from x 200 to 300, above y 240, must stay
    // unpainted.
    const auto lines = DrawingTest::render (600, 250, [&] (juce::Graphics& g) {
        panel.drawSectionDividers (g, juce::Colours::white, { 120, 420 });
    });
    EXPECT_GT (DrawingTest::countPainted (lines, { 119, 100, 2, 1 }), 0);
    EXPECT_GT (DrawingTest::countPainted (lines, { 419, 100, 2, 1 }), 0);
    EXPECT_GT (DrawingTest::countPainted (lines, { 300, 249, 1, 1 }), 0);
    EXPECT_EQ (DrawingTest::countPainted (lines, { 200, 0, 100, 240 }), 0);
}

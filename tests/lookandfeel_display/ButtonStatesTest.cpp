/*
 * Checks how the program's button looks draw while hovered, pressed, toggled or keyboard-focused,
 * using a real window and the real pointer. Each test gives a TextButton a look, places it in the
 * fixture window and moves the pointer over it, presses or releases it with hover, press, release
 * and moveAway. It then compares a snapshot either with an image drawn from a restatement of the
 * look, or with an earlier snapshot inside a given region. Each test clears the button's look
 * before it ends.
 */
#include "DisplayTestSupport.h"

#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"
#include "gui/lookandfeel/FlatButtonLooks.h"
#include "gui/lookandfeel/IconButtonLooks.h"
#include "gui/lookandfeel/SwitchButtonLooks.h"
#include "gui/lookandfeel/VectorIcons.h"

using namespace DisplayTest;

namespace
{
    using LookFactory = std::function<std::unique_ptr<juce::LookAndFeel>()>;

    // Gives a factory instead of a look, so that each case builds a fresh look inside its own loop
    // iteration.
    template <typename Look>
    LookFactory make()    { return [] { return std::make_unique<Look>(); }; }

    // The flat background as the framework hands it the button's colour.
    juce::Colour flatFill (juce::Colour background, bool over, bool down, float saturation = 0.9f)
    {
        // Saturation is multiplied by 0.9, or by 1.3 when a test stands in for keyboard focus, and
        // alpha by 0.9. Hover or press then overlays black on bright colours and white on dark
        // ones, at 0.1 alpha for hover and 0.2 when down.
        auto base = background.withMultipliedSaturation (saturation).withMultipliedAlpha (0.9f);

        if (over || down)
        {
            const auto target = base.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
            base = base.overlaidWith (target.withAlpha (down ? 0.2f : 0.1f));
        }

        return base;
    }

    void drawFlat (juce::Graphics& g, int w, int h, juce::Colour colour)
    {
        juce::Path p;
        // The rectangle is inset half a pixel on every side and all four corners are rounded with
        // radius 4.
        p.addRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 4.0f, 4.0f, true, true, true, true);
        g.setColour (colour);
        g.fillPath (p);
    }

    using ButtonStates = WithWindow;
}

TEST_F (ButtonStates, FlatButtonTextsWhileHovered)
{
    // flatBackground is false for the looks that draw no flat fill, and hoveredHeight is the text
    // height expected while the pointer is over the button.
    struct Case { const char* name; LookFactory look; const char* text; bool toggled; bool flatBackground;
                  const char* key; float hoveredHeight; juce::Colour hoveredColour; };
    constexpr int w = 70, h = 21;
    const juce::Colour offText (textOff), onText (textOn);
    // With h = 21, the factors in the case names give 25.2, 19.53 and 16.17, which are listed as
    // 25, 20 and 16. The freeze and delay panel cases pass 0.8 h and 0.7 h without rounding.
    const Case cases[] = {
        { "time mul grows to [1.2 h] and brightens", make<VekCLAF_TimeMulButton>(), "x2", false, true, "Robot Bold", 25.0f, offText.brighter (0.8f) },
        { "time mul toggled grows, keeps on colour", make<VekCLAF_TimeMulButton>(), "x2", true, true, "Robot Bold", 25.0f, onText },
        { "vowel grows to [0.93 h]",                 make<VekCLAF_VowelButton>(), "aaa", false, true, "Robot Medium", 20.0f, offText.brighter (0.7f) },
        { "tap brightens by 0.6",                    make<VekCLAF_TapOnOffButton>(), "1", false, true, "Robot Bold", 13.0f, offText.brighter (0.6f) },
        { "freeze does not change",                  make<VekCLAF_FreezeButton>(), "Rev", false, true, "Robot Bold", 0.8f * h, offText },
        { "delay panel does not change",             make<Tavrel_CLAF_DelayPanelButton>(), "Sync", false, true, "Robot Bold", 0.7f * h, offText },
        { "filter mode brightens by 0.7",            make<Tavrel_FilterModeButton>(), "M", false, true, "Robot Bold", 17.0f, offText.brighter (0.7f) },
        { "filter mode 2 grows to [0.93 h]",         make<Tavrel_CLAF_FilterModeButton2>(), "M", false, false, "Robot Bold", 20.0f, offText.brighter (0.6f) },
        { "filter mode 2 other text [0.77 h]",       make<Tavrel_CLAF_FilterModeButton2>(), "HP/LP", true, false, "Robot Bold", 16.0f, onText },
    };

    for (const auto& c : cases)
    {
        auto look = c.look();
        juce::TextButton button;
        setUpTextButton (button, *look, c.text);
        button.setClickingTogglesState (false);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        window.add (button, { 20, 20, w, h });
        window.hover (button);
        // Guards that the real pointer really reached the button, because without that the
        // comparison would test the wrong state.
        ASSERT_TRUE (button.isMouseOver()) << c.name;

        const auto expected = render (w, h, [&] (juce::Graphics& g) {
            if (c.flatBackground)
                drawFlat (g, w, h, flatFill (juce::Colour (c.toggled ? on : off), true, false));

            // The text is drawn in the button bounds inset 2 pixels across and 1 down.
            drawText (g, c.text, c.key, c.hoveredHeight, c.hoveredColour, { 2, 1, w - 4, h - 2 });
        });

        EXPECT_EQ (countDifferences (snapshot (button), expected), 0) << c.name;
        // The hover must be cleared before the next case reuses the same window and the same spot.
        window.moveAway();
        EXPECT_FALSE (button.isMouseOver()) << c.name;
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (ButtonStates, FlatButtonWhilePressed)
{
    VekCLAF_FreezeButton look;
    juce::TextButton button;
    setUpTextButton (button, look, "Rev");
    window.add (button, { 20, 20, 60, 20 });
    window.press (button);
    ASSERT_TRUE (button.isDown());

    // A click gives the button the keyboard focus, which saturates its colour more.
    ASSERT_TRUE (button.hasKeyboardFocus (false));
    const auto expected = render (60, 20, [] (juce::Graphics& g) {
        // Both over and down are passed with the focused saturation, while the text keeps its
        // unpressed height of 16 and its off colour.
        drawFlat (g, 60, 20, flatFill (juce::Colour (off), true, true, 1.3f));
        drawText (g, "Rev", "Robot Bold", 16.0f, juce::Colour (textOff), { 2, 1, 56, 18 });
    });
    EXPECT_EQ (countDifferences (snapshot (button), expected), 0);

    window.release (button);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, KeyboardFocusRaisesTheFlatBackgroundsSaturation)
{
    Tavrel_CLAF_DelayPanelButton look;
    juce::TextButton button, other;
    setUpTextButton (button, look, "");
    setUpTextButton (other, look, "");
    window.add (button, { 20, 20, 60, 20 });
    window.add (other, { 20, 60, 60, 20 });

    // A one-pixel focusable child stays hidden until its step below, so that nothing gives it the
    // focus earlier.
    juce::Component child;
    child.setWantsKeyboardFocus (true);
    button.addAndMakeVisible (child);
    child.setBounds (0, 0, 1, 1);
    child.setVisible (false);

    // Calls drawButtonBackground directly with over and down both false, so that only the focus
    // can change the result.
    auto background = [&] { return render (60, 20, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, juce::Colour (off), false, false); }); };
    auto expected = [] (float saturation) { return render (60, 20, [&] (juce::Graphics& g) { drawFlat (g, 60, 20, flatFill (juce::Colour (off), false, false, saturation)); }); };

    EXPECT_EQ (countDifferences (background(), expected (0.9f)), 0) << "without focus";

    // The button must want keyboard focus before it grabs it. Focus arrives through the window
    // system, hence the wait.
    button.setWantsKeyboardFocus (true);
    button.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([&] { return button.hasKeyboardFocus (false); })) << "the window could not take the keyboard focus";
    EXPECT_EQ (countDifferences (background(), expected (1.3f)), 0) << "button focused";

    child.setVisible (true);
    child.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([&] { return child.hasKeyboardFocus (false); }));
    // Focus held by a child of the button still gives the raised saturation.
    EXPECT_EQ (countDifferences (background(), expected (1.3f)), 0) << "a child focused";

    other.setWantsKeyboardFocus (true);
    other.grabKeyboardFocus();
    ASSERT_TRUE (waitUntil ([&] { return other.hasKeyboardFocus (false); }));
    // Once focus moves to another component, the saturation drops back to 0.9.
    EXPECT_EQ (countDifferences (background(), expected (0.9f)), 0) << "focus elsewhere";

    button.setLookAndFeel (nullptr);
    other.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, PanLocationBrightensItsUnlitWordWhileHovered)
{
    Tavrel_CLAF_PanLocationButton look;
    juce::TextButton button;
    // The text is ignored: the expected image draws only the look's own words, "Pre" and "Post".
    setUpTextButton (button, look, "ignored");
    window.add (button, { 20, 20, 40, 21 });
    window.hover (button);

    const auto expected = render (40, 21, [] (juce::Graphics& g) {
        // Each word gets a band 11 rows high. "Pre" is lit, and the unlit "Post" is brightened by
        // 0.6 while the pointer is over the button.
        drawText (g, "Pre", "Robot Medium", 8.0f, juce::Colour (textOn), { 0, 0, 40, 11 });
        drawText (g, "Post", "Robot Medium", 8.0f, juce::Colour (textOff).brighter (0.6f), { 0, 11, 40, 11 });
    });
    EXPECT_EQ (countDifferences (snapshot (button), expected), 0);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, SwitchTextsWhileHovered)
{
    struct Case { const char* name; LookFactory look; bool toggled; const char* key; float height; juce::Colour colour; };
    constexpr int w = 80, h = 21;
    // With h = 21, round(0.7 h) = round(14.7) = 15 and round(0.63 h) = round(13.23) = 13.
    const Case cases[] = {
        { "delay mode: round(0.7 h), brightened", make<Tavrel_CLAF_DelayModeButton>(), false, "Robot Bold", 15.0f, juce::Colour (textOff).brighter (0.6f) },
        { "delay mode toggled: larger, on colour", make<Tavrel_CLAF_DelayModeButton>(), true, "Robot Bold", 15.0f, juce::Colour (textOn) },
        { "lo-fi pre/post: brightened by 0.7",    make<Tavrel_CLAF_LofiPrePostButton>(), false, "Robot Bold", 14.0f, juce::Colour (textOff).brighter (0.7f) },
        { "wave selector: round(0.63 h)",         make<VekCLAF_LfoWaveButton>(), false, "Robot Medium", 13.0f, juce::Colour (textOff).brighter (0.6f) },
        { "second random button: brightened",     make<VekCLAF_RndRstButton2>(), false, "Robot Bold", 15.0f, juce::Colour (textOff).brighter (0.7f) },
    };

    for (const auto& c : cases)
    {
        auto look = c.look();
        juce::TextButton button;
        setUpTextButton (button, *look, "SIMPLE");
        button.setToggleState (c.toggled, juce::dontSendNotification);
        window.add (button, { 20, 20, w, h });
        window.hover (button);

        const auto expected = render (w, h, [&] (juce::Graphics& g) { drawText (g, "SIMPLE", c.key, c.height, c.colour, { 2, 1, w - 4, h - 2 }); });
        EXPECT_EQ (countDifferences (snapshot (button), expected), 0) << c.name;

        window.moveAway();
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (ButtonStates, HoverOutlinesOfTwoWordSwitches)
{
    for (auto factory : { make<Tavrel_DuckerSourceInOutButton>(), make<Tavrel_FxPrePostButton>() })
    {
        auto look = factory();
        juce::TextButton button;
        setUpTextButton (button, *look, {});
        window.add (button, { 20, 20, 60, 20 });

        const auto before = snapshot (button);
        window.hover (button);
        const auto hovered = snapshot (button);

        // The outline is a 1 pixel grey rounded rectangle of radius 4 along the full bounds.
        const auto outline = render (60, 20, [] (juce::Graphics& g) {
            g.setColour (juce::Colour (0xFF909090));
            g.drawRoundedRectangle (0.0f, 0.0f, 60.0f, 20.0f, 4.0f, 1.0f);
        });

        // The left edge holds the outline alone; the words stay as they were.
        EXPECT_EQ (hovered.getPixelAt (0, 10).getARGB(), outline.getPixelAt (0, 10).getARGB());
        // Before hovering, the left-edge pixel is fully transparent, so the outline appears only
        // while the pointer is over the button.
        EXPECT_EQ (before.getPixelAt (0, 10).getAlpha(), 0);
        // The region inset by 2 pixels holds the words, and it must not change between the two
        // snapshots.
        EXPECT_EQ (countDifferences (before, hovered, { 2, 2, 56, 16 }), 0);

        window.moveAway();
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (ButtonStates, HeaderButtonWhileHoveredAndPressed)
{
    Tavrel_CLAF_MenuButton look;
    juce::TextButton button;
    setUpTextButton (button, look, "Preset 1");

    window.add (button, { 20, 20, 90, 21 });

    auto expected = [] (bool down, juce::Colour text) {
        return render (90, 21, [&] (juce::Graphics& g) {
            // Only the pressed state fills the button; the 1 pixel frame in the off colour and the
            // 17 high text are drawn in both states.
            if (down)
                g.fillAll (juce::Colour (on));

            g.setColour (juce::Colour (off));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 90.0f, 21.0f), 1.0f);
            drawText (g, "Preset 1", "Robot Medium", 17.0f, text, { 2, 1, 86, 19 });
        });
    };

    window.hover (button);
    EXPECT_EQ (countDifferences (snapshot (button), expected (false, juce::Colour (textOff))), 0) << "hovered: frame and text at full alpha";

    window.press (button);
    EXPECT_EQ (countDifferences (snapshot (button), expected (true, juce::Colour (textOn))), 0) << "pressed";

    window.release (button);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, CopyButtonTextLitOnlyWhileTheMouseButtonIsHeld)
{
    VekCALF_CompareCopyButton look;
    juce::TextButton button;
    setUpTextButton (button, look, "A > B");
    window.add (button, { 20, 20, 70, 21 });

    auto expected = [] (juce::Colour fill, juce::Colour text) {
        return render (70, 21, [&] (juce::Graphics& g) {
            g.fillAll (fill);
            // With a height of 21, 0.86 times 21 gives 18.06.
            drawText (g, "A > B", "Robot Bold", 0.86f * 21.0f, text, { 2, 1, 66, 19 });
        });
    };

    window.hover (button);
    // While hovered the fill is the off colour brightened by 0.2. Once held, the fill switches to
    // the on colour and the text to textOn.
    EXPECT_EQ (countDifferences (snapshot (button), expected (juce::Colour (off).brighter (0.2f), juce::Colour (textOff))), 0) << "hovered";

    window.press (button);
    // Guards that the synthetic press is still held when the snapshot is taken.
    ASSERT_TRUE (button.isMouseButtonDown());
    EXPECT_EQ (countDifferences (snapshot (button), expected (juce::Colour (on), juce::Colour (textOn))), 0) << "held";

    window.release (button);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, LockIconOutlinedWhileHovered)
{
    VekCLAF_LockButton look;
    juce::TextButton button;
    setUpTextButton (button, look, {});
    // Toggled on, so the expected image draws the closed-lock icon in the on colour.
    button.setToggleState (true, juce::dontSendNotification);
    window.add (button, { 20, 20, 50, 24 });
    window.hover (button);

    auto icon = VectorIcons::load (VectorIcons::lockClosedPath);
    // The icon is scaled to fit a 24 by 24 square at the left, keeping its proportions and centred
    // in it.
    icon.applyTransform (icon.getTransformToScaleToFit ({ 0.0f, 0.0f, 24.0f, 24.0f }, true, juce::Justification::centred));
    const auto expected = render (50, 24, [&] (juce::Graphics& g) {
        g.setColour (juce::Colour (on));
        g.fillPath (icon);
        // While hovered, the icon also gets a half-alpha white stroke 1 pixel wide.
        g.setColour (juce::Colour (0x7FFFFFFF));
        g.strokePath (icon, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    });
    EXPECT_EQ (countDifferences (snapshot (button), expected), 0);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, UndoButtonPressedThroughTheFramework)
{
    VekCLAF_UndoRedoButton look;
    juce::TextButton button;
    setUpTextButton (button, look, "Undo");
    // The component ID is set to "undo", and the expected arrow below is the horizontally mirrored
    // one.
    button.setComponentID ("undo");
    window.add (button, { 20, 20, 40, 20 });
    window.press (button);

    auto arrow = VectorIcons::load (VectorIcons::arrowPath);
    // The mirroring comes before the fit, so the fit works on the mirrored bounds. The arrow then
    // fills (4, 2, 32, 16), inset 4 across and 2 down in the 40 by 20 button.
    arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));
    arrow.applyTransform (arrow.getTransformToScaleToFit ({ 4.0f, 2.0f, 32.0f, 16.0f }, true, juce::Justification::centred));
    const auto expected = render (40, 20, [&] (juce::Graphics& g) {
        // Pressed: the button is filled with the on colour and framed in the off colour, and the
        // arrow is stroked in the on-text colour.
        g.fillAll (juce::Colour (on));
        g.setColour (juce::Colour (off));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 20.0f), 1.0f);
        g.setColour (juce::Colour (textOn));
        g.strokePath (arrow, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    });
    EXPECT_EQ (countDifferences (snapshot (button), expected), 0);

    window.release (button);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonStates, FlatOutputButtonOutlineOnlyWhileHovered)
{
    Tavrel_CLAF_FlatButton look;
    juce::TextButton button;
    setUpTextButton (button, look, "Limit");
    window.add (button, { 20, 20, 70, 24 });

    const auto before = snapshot (button);
    window.hover (button);
    const auto hovered = snapshot (button);
    // Hovering must change some pixels, yet none inside the 3 pixel inset, so only the edge
    // outline differs.
    EXPECT_NE (countDifferences (before, hovered), 0);
    EXPECT_EQ (countDifferences (before, hovered, { 3, 3, 64, 18 }), 0) << "only the outline along the edge changes";

    window.moveAway();
    // After the pointer leaves, the button must look exactly as it did before the hover.
    EXPECT_EQ (countDifferences (before, snapshot (button)), 0);
    button.setLookAndFeel (nullptr);
}

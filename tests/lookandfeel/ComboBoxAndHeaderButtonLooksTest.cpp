/*
 * Checks the combo box looks VekCLAF_FlatMenu and VekCLAF_FlatMenu2 and the button looks
 * Tavrel_CLAF_MenuButton and Tavrel_CLAF_FlatButton. Each control is painted through its look and
 * compared pixel by pixel with an image drawn by hand from the expected shapes, colours and fonts.
 * TestBox gives a combo box its look and colours for its lifetime, and each fixture keeps one look
 * and a paint helper. TestButton, drawText and the button colour constants come from the shared
 * support header. Several cases use heights where a rounded and an unrounded font size give
 * different images.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"

using namespace LookTest;

namespace
{
    struct TestBox
    {
        // These two colours are the ones fillBox and the expected arrows rely on. The arrow
        // colour's own alpha is replaced by the look, as the expected images show.
        TestBox (juce::LookAndFeel& look, int w, int h)
        {
            box.setLookAndFeel (&look);
            box.setSize (w, h);
            box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF9F9F9F));
            box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0x40454545));
        }

        // Clears the look from the box, so the box holds no pointer to it after this helper ends.
        ~TestBox()    { box.setLookAndFeel (nullptr); }

        juce::Image paint (juce::LookAndFeel& look)
        {
            return render (box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) {
                // The button-down flag and button area passed here appear nowhere in the expected
                // images, so the look's output must not depend on them.
                look.drawComboBox (g, box.getWidth(), box.getHeight(), true, 1, 2, 3, 4, box);
            });
        }

        juce::ComboBox box;
    };

    void fillBox (juce::Graphics& g, int w, int h)
    {
        g.setColour (juce::Colour (0xFF9F9F9F));
        // The box background as a rounded rectangle with corner size 1.
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 1.0f);
    }
}

struct ComboBoxLooks : public WithDefaultLook {};

TEST_F (ComboBoxLooks, FontAndTextLabelPlacement)
{
    VekCLAF_FlatMenu menu;
    VekCLAF_FlatMenu2 menu2;

    for (auto* look : std::initializer_list<juce::LookAndFeel*> { &menu, &menu2 })
    {
        TestBox t (*look, 100, 20);
        juce::Label label;
        // The same label is reused, so each call must set its bounds and font again.
        look->positionComboBoxText (t.box, label);

        // For 100 by 20: width 100 - 0.28 × 100 = 72, height 20 - round(0.6) = 19, font 0.8 × 20 =
        // 16.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 72, 19));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 16.0f);
        EXPECT_EQ (label.getFont().getTypefaceName(), "Robot Bold");
        EXPECT_TRUE (label.getFont().isBold());
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));

        TestBox odd (*look, 75, 21);   // 0.28 x 75 = 21 rounds to 21; 0.8 x 21 = 16.8 rounds to 17
        look->positionComboBoxText (odd.box, label);
        // For 75 by 21 the height is 21 - round(0.63) = 20.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 75 - roundEven (0.28f * 75.0f), 21 - roundEven (0.03f * 21.0f)));
        EXPECT_FLOAT_EQ (look->getComboBoxFont (odd.box).getHeight(), 17.0f);
    }
}

TEST_F (ComboBoxLooks, VArrowAtItsPlaceForA100By20Box)
{
    VekCLAF_FlatMenu look;
    TestBox t (look, 100, 20);

    for (auto enabled : { true, false })
    {
        t.box.setEnabled (enabled);
        // A V from (83, 8) down to (87, 13) and up to (91, 8), stroked 2 wide; enabled and
        // disabled differ only in alpha.
        const auto expected = render (100, 20, [&] (juce::Graphics& g) {
            fillBox (g, 100, 20);
            juce::Path arrow;
            arrow.startNewSubPath (83.0f, 8.0f);
            arrow.lineTo (87.0f, 13.0f);
            arrow.lineTo (91.0f, 8.0f);
            g.setColour (juce::Colour (enabled ? 0xE6454545 : 0x33454545));
            g.strokePath (arrow, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        });

        EXPECT_EQ (countDifferences (t.paint (look), expected), 0) << (enabled ? "enabled" : "disabled: alpha 0x33 whatever the colour's own");
    }
}

TEST_F (ComboBoxLooks, TriangleArrowAtItsPlaceForA100By20Box)
{
    VekCLAF_FlatMenu2 look;
    TestBox t (look, 100, 20);

    const auto expected = render (100, 20, [&] (juce::Graphics& g) {
        fillBox (g, 100, 20);
        juce::Path arrow;
        // Filled and pointing down: apex at (87, 16), base along y = 9 from x = 82 to 93, in the
        // colour the V arrow uses when enabled.
        arrow.addTriangle (87.0f, 16.0f, 82.0f, 9.0f, 93.0f, 9.0f);
        g.setColour (juce::Colour (0xE6454545));
        g.fillPath (arrow);
    });

    EXPECT_EQ (countDifferences (t.paint (look), expected), 0);
}

//==============================================================================
struct HeaderButtonLooks : public WithDefaultLook
{
    Tavrel_CLAF_MenuButton look;

    // The background colour passed is red, which no expected image uses, so the look must ignore
    // it.
    juce::Image paint (juce::TextButton& b, bool over, bool down)
    {
        return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, b, juce::Colours::red, over, down);
            look.drawButtonText (g, b, over, down);
        });
    }
};

TEST_F (HeaderButtonLooks, ArrowTextsBecomeOutlinedTriangles)
{
    struct Case { const char* name; const char* text; bool over, down; juce::Colour arrow; };
    const Case cases[] = {
        { "left arrow",             "<", false, false, juce::Colour (TestButton::textOff).withAlpha ((juce::uint8) 0xE6) },
        { "right arrow, hovered",   ">", true, false,  juce::Colour (TestButton::textOff) },
        { "pressed: on-text colour", "<", false, true, juce::Colour (TestButton::textOn) },
    };

    for (const auto& c : cases)
    {
        TestButton t (look, 40, 20, c.text);
        const auto expected = render (40, 20, [&] (juce::Graphics& g) {
            if (c.down)
                g.fillAll (juce::Colour (TestButton::on));

            // The frame is at full alpha on hover and at 0xCC otherwise.
            g.setColour (juce::Colour (TestButton::off).withAlpha ((juce::uint8) (c.over ? 0xFF : 0xCC)));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 20.0f), 1.0f);
            juce::Path triangle;

            // '<' points left, with its tip at x = 12 and its base at x = 28 from y = 5 to 15; '>'
            // is the mirror image.
            if (juce::String (c.text) == "<")
                triangle.addTriangle (12.0f, 10.0f, 28.0f, 5.0f, 28.0f, 15.0f);
            else
                triangle.addTriangle (28.0f, 10.0f, 12.0f, 5.0f, 12.0f, 15.0f);

            g.setColour (c.arrow);
            g.strokePath (triangle, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        });

        EXPECT_EQ (countDifferences (paint (t.button, c.over, c.down), expected), 0) << c.name;
    }
}

TEST_F (HeaderButtonLooks, OtherTextsShowTheFrameAndTheText)
{
    struct Case { const char* name; int w, h; bool buttonDown; juce::Colour text; float fontHeight; };
    const Case cases[] = {
        { "20 high: font 16",                   90, 20, false, juce::Colour (TestButton::textOff).withAlpha ((juce::uint8) 0xF3), 16.0f },
        { "21 high: 16.59 rounds to 17",        90, 21, false, juce::Colour (TestButton::textOff).withAlpha ((juce::uint8) 0xF3), 17.0f },
        { "held down: on-text at its own alpha", 90, 21, true, juce::Colour (TestButton::textOn), 17.0f },
    };

    for (const auto& c : cases)
    {
        TestButton t (look, c.w, c.h, "Preset 1");

        if (c.buttonDown)
            t.button.setState (juce::Button::buttonDown);

        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            if (c.buttonDown)
                g.fillAll (juce::Colour (TestButton::on));

            g.setColour (juce::Colour (TestButton::off).withAlpha ((juce::uint8) 0xCC));
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) c.w, (float) c.h), 1.0f);
            // The text sits inside the button, inset by 2 on the sides and 1 at top and bottom.
            drawText (g, "Preset 1", "Robot Medium", c.fontHeight, c.text, { 2, 1, c.w - 4, c.h - 2 });
        });

        EXPECT_EQ (countDifferences (paint (t.button, false, c.buttonDown), expected), 0) << c.name;
    }
}

//==============================================================================
struct FlatButtonLook : public WithDefaultLook
{
    Tavrel_CLAF_FlatButton look;

    juce::Image paint (juce::TextButton& b, bool over)
    {
        return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, b, juce::Colours::red, over, false);
            look.drawButtonText (g, b, over, false);
        });
    }

    // The expected flat button. The background is filled with the off colour first, so the corners
    // outside the rounded rectangle keep it. The body follows in the on colour with corner 4, then
    // a grey 1-pixel outline only on hover, then the text in the toggled or untoggled text colour.
    static juce::Image expected (int w, int h, bool over, bool toggled, float fontHeight)
    {
        return render (w, h, [&] (juce::Graphics& g) {
            const juce::Rectangle<float> r (0.0f, 0.0f, (float) w, (float) h);
            g.fillAll (juce::Colour (TestButton::off));
            g.setColour (juce::Colour (TestButton::on));
            g.fillRoundedRectangle (r, 4.0f);

            if (over)
            {
                g.setColour (juce::Colour (0xFF909090));
                g.drawRoundedRectangle (r, 4.0f, 1.0f);
            }

            drawText (g, "Limit", "Robot Medium", fontHeight, juce::Colour (toggled ? TestButton::textOn : TestButton::textOff),
                      { 2, 1, w - 4, h - 2 });
        });
    }
};

TEST_F (FlatButtonLook, RoundedFillWithCornersInTheOffColourAndHoverOutline)
{
    struct Case { const char* name; int h; bool over, toggled; };
    const Case cases[] = {
        { "24 high: font 16.8, unrounded", 24, false, false },
        { "hovered: grey outline",          24, true,  false },
        { "toggled: only the text colour",  23, false, true },
    };

    for (const auto& c : cases)
    {
        TestButton t (look, 70, c.h, "Limit");
        t.button.setToggleState (c.toggled, juce::dontSendNotification);
        const auto image = paint (t.button, c.over);
        // The unrounded font height 0.7 × h must match and the rounded one must not: for h = 24
        // that is 16.8 against 17, for h = 23 it is 16.1 against 16.
        EXPECT_EQ (countDifferences (image, expected (70, c.h, c.over, c.toggled, 0.7f * (float) c.h)), 0) << c.name;
        EXPECT_NE (countDifferences (image, expected (70, c.h, c.over, c.toggled, (float) roundEven (0.7f * (float) c.h))), 0) << c.name;
        if (! c.over)
        {
            // Without hover there is no outline, so the corner pixel shows only the off colour.
            EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colour (TestButton::off))) << c.name << ": corner";
        }
    }
}

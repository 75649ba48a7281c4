/*
 * Checks the alert windows that Tavrel_CLAF_Main creates, on a real window supplied by the
 * WithWindow fixture. The first test builds alerts with zero to three buttons and reads back each
 * button's command ID, its keyboard shortcuts and the alert's button colours. The second test
 * draws alert boxes with the fixture's default look and compares them, pixel for pixel, with an
 * image painted by expectedAlertBox from a restatement of the drawing.
 */
#include "DisplayTestSupport.h"

#include "gui/lookandfeel/Tavrel_CLAF_Main.h"

using namespace DisplayTest;

namespace
{
    // The dynamic_cast skips the alert's other children, so only its TextButtons remain, in child
    // order; the tests read that order as button order. The vector is empty when the alert has no
    // buttons.
    std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& alert)
    {
        std::vector<juce::TextButton*> buttons;

        for (auto* child : alert.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (b);

        return buttons;
    }

    // A character key with no modifiers and no text character, to match the single-letter
    // shortcuts tested below.
    juce::KeyPress key (char c)    { return juce::KeyPress ((int) c, 0, 0); }

    using AlertWindows = WithWindow;
}

TEST_F (AlertWindows, ButtonsReturnValuesAndShortcuts)
{
    Tavrel_CLAF_Main look;
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);

    {
        // With one button, that button gets command ID 0 and answers both Escape and Return. The
        // alert's button colours are expected to be fully transparent.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "OK", {}, {},
                                                                          juce::MessageBoxIconType::NoIcon, 1, nullptr));
        const auto buttons = buttonsOf (*alert);
        ASSERT_EQ (buttons.size(), 1u);
        EXPECT_EQ (buttons[0]->getCommandID(), 0);
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (escape));
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (enter));
        EXPECT_EQ (alert->findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
        EXPECT_EQ (alert->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x00000000));
    }
    {
        // With two buttons, the first gets ID 1, Return and its first letter, and the second gets
        // ID 0 and Escape. "skip" starts with the same letter as "Save", so the second button is
        // expected to get no letter shortcut.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "Save", "skip", {},
                                                                          juce::MessageBoxIconType::WarningIcon, 2, nullptr));
        const auto buttons = buttonsOf (*alert);
        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_EQ (buttons[0]->getCommandID(), 1);
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (enter));
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (key ('s')));
        EXPECT_EQ (buttons[1]->getCommandID(), 0);
        EXPECT_TRUE (buttons[1]->isRegisteredForShortcut (escape));
        EXPECT_FALSE (buttons[1]->isRegisteredForShortcut (key ('s'))) << "the same letter as the first button: no shortcut";
    }
    {
        // With three buttons the IDs run 1, 2 and then 0 for the last one, which also takes
        // Escape.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "Yes", "No", "Cancel",
                                                                          juce::MessageBoxIconType::QuestionIcon, 3, nullptr));
        const auto buttons = buttonsOf (*alert);
        ASSERT_EQ (buttons.size(), 3u);
        EXPECT_EQ (buttons[0]->getCommandID(), 1);
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (key ('y')));
        EXPECT_EQ (buttons[1]->getCommandID(), 2);
        EXPECT_TRUE (buttons[1]->isRegisteredForShortcut (key ('n')));
        EXPECT_EQ (buttons[2]->getCommandID(), 0);
        EXPECT_TRUE (buttons[2]->isRegisteredForShortcut (escape));
    }
    {
        // A button count of 0 gives no buttons, even though three button texts are passed.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Title", "Message", "A", "B", "C",
                                                                          juce::MessageBoxIconType::NoIcon, 0, nullptr));
        EXPECT_TRUE (buttonsOf (*alert).empty());
    }
}

namespace
{
    // The alert box drawn from its definition.
    juce::Image expectedAlertBox (juce::AlertWindow& alert, juce::Rectangle<int> textArea, juce::TextLayout& layout, int iconSize)
    {
        // The size is read from the alert, so the caller has to size the alert before calling
        // this.
        const auto w = alert.getWidth(), h = alert.getHeight();

        return render (w, h, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colour (0xC5062D26));
            // The icon square is shifted up and left by a tenth of its size, using integer
            // division; iconSize 130 gives a 130 by 130 square at (-13, -13).
            const juce::Rectangle<float> icon ((float) (iconSize / -10), (float) (iconSize / -10), (float) iconSize, (float) iconSize);
            auto iconSpace = 0;

            // With no icon nothing is drawn for it, and iconSpace stays 0, so the text keeps the
            // whole area.
            if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
            {
                juce::Path shape;
                char character = '?';
                // '?' and this colour are the defaults, kept for every type other than Warning and
                // Info.
                juce::uint32 colour = 0x40B69900;

                if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
                {
                    // The triangle has its apex at the top centre and its base along the bottom
                    // edge of the square.
                    shape.addTriangle (icon.getX() + 0.5f * icon.getWidth(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(), icon.getBottom());
                    shape = shape.createPathWithRoundedCorners (5.0f);
                    character = '!';
                    colour = 0x55FF5555;
                }
                else
                {
                    // Every non-warning type gets a circle, and only Info then changes the
                    // character and the colour.
                    shape.addEllipse (icon);

                    if (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon)
                    {
                        character = 'i';
                        colour = 0x605555FF;
                    }
                }

                juce::GlyphArrangement glyphs;
                glyphs.addFittedText ({ 0.9f * (float) iconSize, juce::Font::bold }, juce::String::charToString (character),
                                      icon.getX(), icon.getY(), icon.getWidth(), icon.getHeight(), juce::Justification::centred, 0);
                glyphs.createPath (shape);
                // With the non-zero winding rule off, the glyph outline added by createPath cuts a
                // hole where it lies over the shape.
                shape.setUsingNonZeroWinding (false);
                g.setColour (juce::Colour (colour));
                g.fillPath (shape);
                // After an icon the text starts 80 pixels further right and is 80 narrower; for
                // example, a text area of (20, 30, 320, 60) becomes (100, 30, 240, 60).
                iconSpace = 80;
            }

            g.setColour (juce::Colour (0x6FE9FCF8));
            layout.draw (g, juce::Rectangle<int> (textArea.getX() + iconSpace, textArea.getY(), textArea.getWidth() - iconSpace,
                                                  textArea.getHeight()).toFloat());

            juce::Path sheen;
            // The sheen runs across the top to 55 percent of the width and back to 10 percent at
            // the bottom. trunc drops the fractions, so a width of 360 gives corners at x 198 and
            // 36.
            sheen.addQuadrilateral (0.0f, 0.0f, (float) trunc (0.55f * (float) w), 0.0f, (float) trunc (0.1f * (float) w), (float) h, 0.0f, (float) h);
            g.setColour (juce::Colour (0x11FFFFFF));
            g.fillPath (sheen);
        });
    }
}

TEST_F (AlertWindows, AlertBoxBackgroundIconTextAndSheen)
{
    // iconSize is the icon size the look is expected to choose for that case, listed by hand
    // rather than computed.
    struct Case { const char* name; juce::MessageBoxIconType icon; int buttons; int height; int textHeight; int iconSize; };
    const Case cases[] = {
        { "no icon: text over the full area",   juce::MessageBoxIconType::NoIcon,       1, 200, 60, 130 },
        { "warning, 200 high, one button",      juce::MessageBoxIconType::WarningIcon,  1, 200, 60, 130 },
        { "info, 90 high: icon 110",            juce::MessageBoxIconType::InfoIcon,     2, 90, 30, 110 },
        { "question, three buttons, text 40",   juce::MessageBoxIconType::QuestionIcon, 3, 150, 40, 90 },
    };

    auto& look = defaultLook->getLookAndFeel();

    for (const auto& c : cases)
    {
        // All three button texts are always passed, and c.buttons decides how many buttons get
        // made.
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow ("Preset", "The preset folder was not found.", "OK", "Cancel", "Help",
                                                                          c.icon, c.buttons, nullptr));
        alert->setSize (360, c.height);
        const juce::Rectangle<int> textArea (20, 30, 320, c.textHeight);

        juce::AttributedString s;
        // The same layout goes to drawAlertBox and to the expected image, so both draw exactly the
        // same text.
        s.append ("The preset folder was not found.", juce::Font ("Robot Medium", 19.6f, juce::Font::bold), juce::Colours::white);
        juce::TextLayout layout;
        layout.createLayout (s, 320.0f);

        const auto image = render (360, c.height, [&] (juce::Graphics& g) { look.drawAlertBox (g, *alert, textArea, layout); });
        EXPECT_EQ (countDifferences (image, expectedAlertBox (*alert, textArea, layout, c.iconSize)), 0) << c.name;
        // The bottom-right pixel must still show the background, so no outline is drawn along the
        // edge.
        EXPECT_TRUE (pixelIs (image, 359, c.height - 1, juce::Colour (0xC5062D26), 1)) << c.name << ": no outline";
    }
}

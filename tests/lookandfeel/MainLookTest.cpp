/*
 * Tests Tavrel_CLAF_Main: flat, square button backgrounds in the toggle colour, and button
 * captions placed and coloured from the look's own table. It also checks that buttons outside the
 * editor in a document window keep the framework's look while those inside the editor get this
 * one, and covers alert window metrics, tooltip placement and tooltip drawing. paintButton draws
 * through the look directly, and paintButtonIn snapshots a real button inside a parent.
 * drawExpectedCaption repeats the caption layout, indents and all, so reference images can be
 * built without the look.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/Tavrel_CLAF_Main.h"

#include "common/SilentProcessor.h"

using namespace LookTest;

namespace
{
    // The fixture sets the look's own on and off text colours, distinct from the colours
    // TestButton gives the button, so a caption in the look's colour shows the button's colours
    // were ignored.
    struct MainLookTest : public WithDefaultLook
    {
        MainLookTest()
        {
            look.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF90A0B0));
            look.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFF0C020));
        }

        Tavrel_CLAF_Main look;
    };

    // A caption laid out as the looks lay it out: indents from the corner size and the font height.
    void drawExpectedCaption (juce::Graphics& g, const juce::String& text, int w, int h, bool connectedLeft,
                              bool connectedRight, juce::Colour colour, const juce::Font& font, int maximumLines)
    {
        // Worked example, 80 by 10 with an 8-point font: yIndent = min(4, 3) = 3, corner = 5,
        // shortHeight = roundEven(4.8) = 5. The left and right indents are min(5, 2 + 5/2) = 4, so
        // the text fills (4, 3, 72, 4).
        const auto yIndent = std::min (4, roundEven (0.3f * (float) h));
        const auto corner = std::min (w, h) / 2;
        const auto shortHeight = roundEven (0.6f * font.getHeight());
        // A connected edge divides the corner by 4 instead of 2. For 60 by 25 with a 20-point
        // font, corner 12 gives 5 instead of 8, below shortHeight 12.
        const auto left = std::min (shortHeight, 2 + corner / (connectedLeft ? 4 : 2));
        const auto right = std::min (shortHeight, 2 + corner / (connectedRight ? 4 : 2));
        const auto textWidth = w - left - right;

        // For 8 by 30 the font is 24, so shortHeight is 14, corner is 4 and both indents are 4.
        // The text width is 0, so nothing is drawn.
        if (textWidth < 1)
            return;

        g.setFont (font);
        g.setColour (colour);
        g.drawFittedText (text, left, yIndent, textWidth, h - 2 * yIndent, juce::Justification::centred, maximumLines, 0.0f);
    }

    // The program's caption: bold "Robot Medium" of 0.8 of the height, on one line.
    void drawExpectedButtonText (juce::Graphics& g, const juce::String& text, int w, int h, bool connectedLeft,
                                 bool connectedRight, juce::Colour colour)
    {
        drawExpectedCaption (g, text, w, h, connectedLeft, connectedRight, colour,
                             juce::Font ("Robot Medium", (float) roundEven (0.8f * (float) h), juce::Font::bold), 1);
    }

    juce::Image paintButton (juce::LookAndFeel& look, juce::TextButton& b, bool over, bool down)
    {
        return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) {
            // The colour argument is always red, so a background in the toggle colour shows the
            // look takes its fill from elsewhere.
            look.drawButtonBackground (g, b, juce::Colours::red, over, down);
            look.drawButtonText (g, b, over, down);
        });
    }
}

TEST_F (MainLookTest, ButtonBackgroundIsAFlatFillOfTheToggleColour)
{
    TestButton t (look, 60, 24, {});

    for (auto toggled : { false, true })
    {
        t.button.setToggleState (toggled, juce::dontSendNotification);
        const auto expected = juce::Colour (toggled ? TestButton::on : TestButton::off);

        for (auto over : { false, true })
            for (auto down : { false, true })
            {
                const auto image = paintButton (look, t.button, over, down);
                // The same toggle colour must appear at opposite corners whatever the over and
                // down flags, so neither hover nor press changes the fill.
                EXPECT_TRUE (pixelIs (image, 0, 0, expected)) << "toggled " << toggled << " over " << over << " down " << down;
                EXPECT_TRUE (pixelIs (image, 59, 23, expected)) << "square corners";
            }
    }
}

TEST_F (MainLookTest, ButtonTextTakesTheLooksColoursNotTheButtons)
{
    struct Case { const char* name; int w, h; bool toggled, enabled; int connected; };
    const Case cases[] = {
        { "off, 10 high: font 8, indent 3",       80, 10, false, true, 0 },
        { "on: the look's on colour",             80, 21, true, true, 0 },
        { "disabled: not dimmed",                 80, 21, false, false, 0 },
        { "connected left and right",             60, 25, false, true, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { "too narrow: no text",                   8, 30, false, true, 0 },
    };

    for (const auto& c : cases)
    {
        TestButton t (look, c.w, c.h, "Save");
        t.button.setToggleState (c.toggled, juce::dontSendNotification);
        t.button.setEnabled (c.enabled);
        t.button.setConnectedEdges (c.connected);

        const auto background = juce::Colour (c.toggled ? TestButton::on : TestButton::off);
        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            g.fillAll (background);
            // The caption colour comes from the look's findColour, never from the button. The
            // disabled case expects the same undimmed colour.
            drawExpectedButtonText (g, "Save", c.w, c.h, c.connected & juce::Button::ConnectedOnLeft,
                                    c.connected & juce::Button::ConnectedOnRight,
                                    look.findColour (c.toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
        });

        EXPECT_EQ (countDifferences (paintButton (look, t.button, false, false), expected), 0) << c.name;
    }
}

TEST_F (MainLookTest, TooNarrowButtonStillGetsItsBackground)
{
    // At 8 wide the caption is dropped but the off-colour fill still covers every pixel.
    TestButton t (look, 8, 30, "Save");
    const auto image = paintButton (look, t.button, false, false);
    EXPECT_EQ (countDifferences (image, render (8, 30, [] (juce::Graphics& g) { g.fillAll (juce::Colour (TestButton::off)); })), 0);
}

namespace
{
    struct EmptyEditor : public juce::AudioProcessorEditor
    {
        explicit EmptyEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    };

    // A "Settings..." button drawn inside the parent (or alone), with its own look if one is given.
    juce::Image paintButtonIn (juce::Component* parent, juce::LookAndFeel* ownLook, bool toggled, bool enabled)
    {
        // The button is 70 by 20 and lives only inside this call. It is removed from the parent
        // and its look detached before it is destroyed.
        juce::TextButton button ("Settings...");
        button.setBounds (0, 0, 70, 20);
        button.setLookAndFeel (ownLook);
        button.setToggleState (toggled, juce::dontSendNotification);
        button.setEnabled (enabled);

        if (parent != nullptr)
            parent->addAndMakeVisible (button);

        auto image = snapshot (button);

        if (parent != nullptr)
            parent->removeChildComponent (&button);

        button.setLookAndFeel (nullptr);
        return image;
    }
}

TEST_F (MainLookTest, TextButtonsOfTheFrameworksOwnWindowsKeepTheFrameworksLook)
{
    // The framework's own look, with its own colours.
    juce::LookAndFeel_V4 framework;

    // The Standalone program's window: a document window around the plug-in's editor, with
    // buttons of its own beside the editor.
    SilentProcessor processor;
    // The window is not put on the desktop. Content holds the editor and also takes the test
    // buttons directly, beside the editor rather than in it.
    EmptyEditor editor (processor);
    juce::Component content;
    juce::DocumentWindow window ("Tavrel_free", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    window.setContentNonOwned (&content, false);
    content.addAndMakeVisible (editor);

    for (auto toggled : { false, true })
    {
        const auto state = toggled ? "toggled" : "not toggled";

        // The default look draws every button without a look of its own.
        EXPECT_EQ (countDifferences (paintButtonIn (&content, nullptr, toggled, true), paintButtonIn (nullptr, &framework, toggled, true)), 0)
            << "in the document window, " << state;

        // Off, the framework's background, and its caption at 0.6 of its colour (the framework
        // halves it), as the framework's lists show what is off.
        juce::TextButton off ("Settings...");
        off.setBounds (0, 0, 70, 20);
        off.setToggleState (toggled, juce::dontSendNotification);
        off.setEnabled (false);
        off.setLookAndFeel (&framework);

        const auto expectedOff = render (70, 20, [&] (juce::Graphics& g) {
            framework.drawButtonBackground (g, off, framework.findColour (toggled ? juce::TextButton::buttonOnColourId
                                                                                   : juce::TextButton::buttonColourId), false, false);
            const auto text = framework.getCurrentColourScheme().getUIColour (toggled ? juce::LookAndFeel_V4::ColourScheme::highlightedText
                                                                                      : juce::LookAndFeel_V4::ColourScheme::defaultText);
            drawExpectedCaption (g, "Settings...", 70, 20, false, false, text.withMultipliedAlpha (0.6f), juce::Font (12.0f), 2);
        });
        off.setLookAndFeel (nullptr);

        EXPECT_EQ (countDifferences (paintButtonIn (&content, nullptr, toggled, false), expectedOff), 0)
            << "off, in the document window, " << state;

        // Inside the editor, the program's own look, as anywhere else.
        for (auto enabled : { true, false })
            EXPECT_EQ (countDifferences (paintButtonIn (&editor, nullptr, toggled, enabled), paintButtonIn (nullptr, nullptr, toggled, enabled)), 0)
                << "in the editor inside the document window, " << state << ", enabled " << enabled;
    }

    // More than 100 differing pixels between the two looks show that the equal comparisons above
    // can tell them apart.
    EXPECT_GT (countDifferences (paintButtonIn (nullptr, &framework, false, true), paintButtonIn (nullptr, nullptr, false, true)), 100)
        << "the program's own button differs from the framework's";
}

TEST_F (MainLookTest, AlertWindowMetrics)
{
    EXPECT_EQ (look.getAlertBoxWindowFlags(), 0x101);
    // The three fonts below are 0.4, 0.7 and 0.5 of this 28-pixel button height: 11.2, 19.6 and
    // 14.
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 28);

    struct Case { const char* name; juce::Font font; float height; };
    const Case cases[] = {
        { "title", look.getAlertWindowTitleFont(), 11.2f },
        { "message", look.getAlertWindowMessageFont(), 19.6f },
        { "other", look.getAlertWindowFont(), 14.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.font.getHeight(), c.height, 1.0e-5f) << c.name;
        EXPECT_EQ (c.font.getTypefaceName(), "Robot Medium") << c.name;
        EXPECT_TRUE (c.font.isBold()) << c.name;
    }
}

TEST_F (MainLookTest, AlertFontsFollowAnOverriddenButtonHeight)
{
    struct TallerButtons : public Tavrel_CLAF_Main
    {
        // Overriding only the button height moves all three fonts: 0.4, 0.7 and 0.5 of 40 give 16,
        // 28 and 20.
        int getAlertWindowButtonHeight() override    { return 40; }
    } taller;

    EXPECT_NEAR (taller.getAlertWindowTitleFont().getHeight(), 16.0f, 1.0e-5f);
    EXPECT_NEAR (taller.getAlertWindowMessageFont().getHeight(), 28.0f, 1.0e-5f);
    EXPECT_NEAR (taller.getAlertWindowFont().getHeight(), 20.0f, 1.0e-5f);
}

namespace
{
    juce::TextLayout expectedTooltipLayout (const juce::String& text, juce::Colour colour)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, juce::Font (13.0f, juce::Font::bold), colour);
        juce::TextLayout layout;
        // The layout uses a bold 13-point font, centred, with balanced lines no wider than 400.
        layout.createLayoutWithBalancedLineLengths (s, 400.0f);
        return layout;
    }
}

TEST_F (MainLookTest, TooltipBoundsSitBesideThePointerAwayFromTheCentre)
{
    const juce::String tip = "Feedback high cut";
    const auto layout = expectedTooltipLayout (tip, juce::Colours::black);
    // The tooltip is the layout plus 14 across and 6 down, truncated to whole pixels.
    const auto w = (int) (layout.getWidth() + 14.0f), h = (int) (layout.getHeight() + 6.0f);
    const juce::Rectangle<int> parent (0, 0, 1000, 800);

    struct Case { const char* name; juce::Point<int> pos; juce::Rectangle<int> expected; };
    // Left of and above the centre the tip starts at the pointer plus (24, 6); right of and below
    // it, it ends at the pointer minus (12, 6). At (990, 10) that gives x = 990 - (w + 12) and y =
    // 10 + 6 = 16. Every result is then constrained within the parent.
    const Case cases[] = {
        { "upper left",  { 100, 100 }, { 124, 106, w, h } },
        { "lower right", { 900, 700 }, { 900 - (w + 12), 700 - (h + 6), w, h } },
        { "at the centre counts as left and above", { 500, 400 }, { 524, 406, w, h } },
        { "pushed inside the parent", { 990, 10 }, { 990 - (w + 12), 16, w, h } },
        { "lower right corner", { 995, 795 }, { 995 - (w + 12), 795 - (h + 6), w, h } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (look.getTooltipBounds (tip, c.pos, parent), c.expected.constrainedWithin (parent)) << c.name;

    // In a 20 by 10 area the width cannot exceed 20.
    EXPECT_EQ (look.getTooltipBounds (tip, { 5, 5 }, { 0, 0, 20, 10 }).getWidth(), 20) << "capped at the area's width";
}

TEST_F (MainLookTest, TooltipIsFilledAndLaidOutFromTheOwnTable)
{
    look.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xFF102030));
    look.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFFE0F0A0));

    const auto image = render (150, 30, [&] (juce::Graphics& g) { look.drawTooltip (g, "Delay time", 150, 30); });
    const auto expected = render (150, 30, [&] (juce::Graphics& g) {
        g.fillAll (juce::Colour (0xFF102030));
        // The reference is the background fill plus the same layout drawn over the whole 150 by 30
        // area in the tooltip text colour.
        expectedTooltipLayout ("Delay time", juce::Colour (0xFFE0F0A0)).draw (g, { 0.0f, 0.0f, 150.0f, 30.0f });
    });

    EXPECT_EQ (countDifferences (image, expected), 0);
    // The corner pixel still has the background colour, so no border is drawn over the fill.
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colour (0xFF102030))) << "no outline";
}

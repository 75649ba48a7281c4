/*
 * Checks the switch-button looks by painting their background or caption into an image and
 * comparing it with an image drawn by hand from the expected shapes, colours, font key and height.
 * Each test builds a table of cases and makes a fresh look for each one through a LookFactory. It
 * wraps the look in a TestButton of a fixed size and state, then renders through background or
 * caption, which call the look's drawButtonBackground and drawButtonText directly. The cases cover
 * four background forms, the height rules of single-caption buttons, the copy button's fixed text
 * colour, and two-word switches that split the width into halves.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/SwitchButtonLooks.h"

using namespace LookTest;

namespace
{
    using LookFactory = std::function<std::unique_ptr<juce::LookAndFeel>()>;

    // A factory rather than an instance, so every case and every hover/pressed combination renders
    // with a newly made look and no state can carry over between renders.
    template <typename Look>
    LookFactory make()    { return [] { return std::make_unique<Look>(); }; }

    // Paints only the look's background at the button's full size, passing red as the colour
    // argument and the given hover and pressed flags.
    juce::Image background (juce::LookAndFeel& look, juce::TextButton& b, bool over, bool down)
    {
        return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { look.drawButtonBackground (g, b, juce::Colours::red, over, down); });
    }

    // Both highlight flags are passed as true, so the caption tests vary only the button's own
    // toggle state and, for the copy button, its button state.
    juce::Image caption (juce::LookAndFeel& look, juce::TextButton& b)
    {
        return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { look.drawButtonText (g, b, true, true); });
    }

    // The 1-pixel grey rounded outline, corner 4, that the outlined forms add along the full
    // bounds while hovered; the expected images reuse it so both forms stay identical.
    void hoverOutline (juce::Graphics& g, int w, int h)
    {
        g.setColour (juce::Colour (0xFF909090));
        g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f, 1.0f);
    }

    // The fixture takes all of its setup from WithDefaultLook; the empty struct only gives the
    // suite its name.
    struct SwitchButtonLooks : public WithDefaultLook {};
}

TEST_F (SwitchButtonLooks, BackgroundForms)
{
    // none draws nothing in any state; outlineOnHover draws the outline only while hovered;
    // roundedPlate fills with the off colour, lays a 0.06-brighter rounded plate over it, then
    // adds the outline when hovered; plainFill depends on the flags alone.
    enum Form { none, outlineOnHover, roundedPlate, plainFill };
    struct Case { const char* name; LookFactory make; Form form; };
    const Case cases[] = {
        { "delay mode",     make<Tavrel_CLAF_DelayModeButton>(),    none },
        { "lo-fi pre/post", make<Tavrel_CLAF_LofiPrePostButton>(),  none },
        { "ducker source",  make<Tavrel_DuckerSourceInOutButton>(), outlineOnHover },
        { "fx pre/post",    make<Tavrel_FxPrePostButton>(),         outlineOnHover },
        { "fx on/off",      make<Tavrel_CLAF_FxFuncOnOffButton>(),  roundedPlate },
        { "plus/minus",     make<Tavrel_CLAF_PlusMinusButton>(),    roundedPlate },
        { "compare copy",   make<VekCALF_CompareCopyButton>(),      plainFill },
    };

    for (const auto& c : cases)
        for (const auto& states : { std::pair<bool, bool> { false, false }, { true, false }, { false, true }, { true, true } })
        {
            const auto over = states.first, down = states.second;
            auto look = c.make();
            // The button size matches the 45 x 18 expected image; the text does not matter because
            // only the background is painted.
            TestButton t (*look, 45, 18, "A > B");
            const auto off = juce::Colour (TestButton::off);

            const auto expected = render (45, 18, [&] (juce::Graphics& g) {
                switch (c.form)
                {
                    case none: break;
                    case outlineOnHover:
                        if (over) hoverOutline (g, 45, 18);
                        break;
                    case roundedPlate:
                        g.fillAll (off);
                        g.setColour (off.brighter (0.06f));
                        g.fillRoundedRectangle (0.0f, 0.0f, 45.0f, 18.0f, 4.0f);
                        if (over) hoverOutline (g, 45, 18);
                        break;
                    case plainFill:
                        // Pressed wins over hover: with both flags true the fill is the on colour;
                        // hover alone gives the off colour brightened by 0.2.
                        g.fillAll (down ? juce::Colour (TestButton::on) : (over ? off.brighter (0.2f) : off));
                        break;
                }
            });

            EXPECT_EQ (countDifferences (background (*look, t.button, over, down), expected), 0) << c.name << " over " << over << " down " << down;
        }
}

TEST_F (SwitchButtonLooks, SingleAreaTexts)
{
    // shown is the text expected on screen, which can differ from buttonText (the on/off look
    // shows OFF or ON); lit picks textOn over textOff; height is the font height the look must
    // use, and otherRule a nearby height from a competing rule.
    struct Case { const char* name; LookFactory make; const char* buttonText; bool toggled; const char* shown; bool lit;
                  const char* key; float height; float otherRule; };
    // 21 keeps the rules apart: round(0.62 × 21) = round(13.02) = 13, round(0.65 × 21) =
    // round(13.65) = 14, 0.7 × 21 = 14.7 and 0.86 × 21 = 18.06, each next to the rival height in
    // its row.
    constexpr float h = 21.0f;
    const Case cases[] = {
        { "delay mode, round(0.62 h) = 13", make<Tavrel_CLAF_DelayModeButton>(),   "SIMPLE", false, "SIMPLE", false, "Robot Bold", 13.0f, 13.02f },
        { "delay mode toggled",             make<Tavrel_CLAF_DelayModeButton>(),   "SIMPLE", true,  "SIMPLE", true,  "Robot Bold", 13.0f, 14.0f },
        { "lo-fi, round(0.65 h) = 14",      make<Tavrel_CLAF_LofiPrePostButton>(), "Pre",    false, "Pre",    false, "Robot Bold", 14.0f, 13.0f },
        { "fx on/off shows OFF",            make<Tavrel_CLAF_FxFuncOnOffButton>(), "Delay",  false, "OFF",    false, "Robot Medium", 0.7f * h, 15.0f },
        { "fx on/off shows ON",             make<Tavrel_CLAF_FxFuncOnOffButton>(), "Delay",  true,  "ON",     true,  "Robot Medium", 0.7f * h, 14.0f },
        // The copy button lights its text only while a mouse button is held on it.
        { "copy button, 0.86 h",            make<VekCALF_CompareCopyButton>(),     "A > B",  true,  "A > B",  false, "Robot Bold", 0.86f * h, 18.0f },
    };

    for (const auto& c : cases)
    {
        auto look = c.make();
        // The expected text box { 2, 1, 66, 19 } is this 70 x 21 box inset by 2 pixels at the
        // sides and 1 at the top and bottom.
        TestButton t (*look, 70, (int) h, c.buttonText);
        t.button.setToggleState (c.toggled, juce::dontSendNotification);

        // Takes the height as an argument so the same case can render both the correct height and
        // the rival one.
        auto expected = [&] (float height) {
            return render (70, 21, [&] (juce::Graphics& g) {
                drawText (g, c.shown, c.key, height, juce::Colour (c.lit ? TestButton::textOn : TestButton::textOff), { 2, 1, 66, 19 });
            });
        };

        const auto image = caption (*look, t.button);
        EXPECT_EQ (countDifferences (image, expected (c.height)), 0) << c.name;
        // Guards the first check: if the correct and rival heights rendered the same image, the
        // case could not tell the two rules apart.
        EXPECT_NE (countDifferences (image, expected (c.otherRule)), 0) << c.name << ": the test must tell the rules apart";
    }
}

TEST_F (SwitchButtonLooks, CopyButtonTextIgnoresToggleAndPressedState)
{
    VekCALF_CompareCopyButton look;
    TestButton t (look, 70, 21, "A > B");
    t.button.setToggleState (true, juce::dontSendNotification);
    t.button.setState (juce::Button::buttonDown);

    const auto expected = render (70, 21, [] (juce::Graphics& g) {
        drawText (g, "A > B", "Robot Bold", 0.86f * 21.0f, juce::Colour (TestButton::textOff), { 2, 1, 66, 19 });
    });
    EXPECT_EQ (countDifferences (caption (look, t.button), expected), 0);
}

TEST_F (SwitchButtonLooks, TwoWordSwitchesLightTheCurrentWordInItsHalf)
{
    // left and right are the two words the look draws in the left and right halves; factor times
    // the height gives the font height, here 0.85 × 20 = 17 or 0.88 × 20 = 17.6.
    struct Case { const char* name; LookFactory make; const char* left; const char* right; const char* key; float factor; };
    const Case cases[] = {
        { "plus/minus",    make<Tavrel_CLAF_PlusMinusButton>(),    "+",   "-",    "Robot Medium", 0.85f },
        { "ducker source", make<Tavrel_DuckerSourceInOutButton>(), "In",  "Out",  "Robot Bold",   0.88f },
        { "fx pre/post",   make<Tavrel_FxPrePostButton>(),         "Pre", "Post", "Robot Bold",   0.88f },
    };

    for (const auto& c : cases)
        for (auto toggled : { false, true })
        {
            auto look = c.make();
            // The button's own text is never drawn; the look supplies both words itself.
            TestButton t (*look, 41, 20, "ignored");
            t.button.setToggleState (toggled, juce::dontSendNotification);

            // 41 wide: both halves 21 wide, the right one from 21.
            const auto on = juce::Colour (TestButton::textOn), off = juce::Colour (TestButton::textOff);
            const auto expected = render (41, 20, [&] (juce::Graphics& g) {
                // Untoggled lights the left word and toggled the right one; the other word always
                // gets the off colour.
                drawText (g, c.left, c.key, c.factor * 20.0f, toggled ? off : on, { 0, 0, 21, 20 });
                drawText (g, c.right, c.key, c.factor * 20.0f, toggled ? on : off, { 21, 0, 21, 20 });
            });

            EXPECT_EQ (countDifferences (caption (*look, t.button), expected), 0) << c.name << (toggled ? ", toggled" : "");
        }
}

/*
 * Checks the flat button looks by rendering each one into an image and comparing it, pixel by
 * pixel, with an image drawn by hand from the expected rules. flatButtonColour and
 * drawFlatButtonBackground are tested against expectedFill, which rebuilds the fill colour from
 * the background, the enabled flag and the hover and pressed flags. The remaining tests cover
 * rounded corners on connected edges, which looks share the flat background, size limits below
 * which nothing is drawn, and how the text height depends on each look and on the button's text.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/FlatButtonLooks.h"

using namespace LookTest;

namespace
{
    // The contrast rule: black over bright colours, white over dark ones, at the given alpha.
    juce::Colour contrasted (juce::Colour base, float amount)
    {
        // Weighted root of the squared channels, from 0 to 1; at 0.5 or above the colour counts as
        // bright and gets a black overlay, otherwise a white one.
        const auto brightness = std::sqrt (0.241f * base.getFloatRed() * base.getFloatRed()
                                           + 0.691f * base.getFloatGreen() * base.getFloatGreen()
                                           + 0.068f * base.getFloatBlue() * base.getFloatBlue());
        return base.overlaidWith ((brightness >= 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (amount));
    }

    juce::Colour expectedFill (juce::Colour background, bool enabled, bool over, bool down)
    {
        // Saturation drops to 0.9 first, then alpha is scaled by 0.9 when enabled and 0.5 when
        // disabled: an opaque 255 gives 229.5 or 127.5 before roundEven, and 0x80 (128) gives
        // 115.2. The min keeps the result within a byte.
        auto base = background.withMultipliedSaturation (0.9f);
        base = base.withAlpha ((juce::uint8) std::min (255, roundEven ((float) base.getAlpha() * (enabled ? 0.9f : 0.5f))));

        // Pressed wins over hover: down gives a 0.2 overlay whether or not the pointer is over,
        // hover alone gives 0.1, neither leaves the colour untouched.
        if (down || over)
            base = contrasted (base, down ? 0.2f : 0.1f);

        return base;
    }

    struct FlatButtonLooks : public WithDefaultLook {};
}

// Each case compares the whole ARGB value, so a one-step alpha difference from rounding fails the
// case.
TEST_F (FlatButtonLooks, FillColourFollowsEnabledHoverAndPressed)
{
    struct Case { const char* name; juce::uint32 background; bool enabled, over, down; };
    const Case cases[] = {
        { "plain",                    0xFF40A0E0, true,  false, false },
        { "disabled: alpha x 0.5",    0xFF40A0E0, false, false, false },
        { "hovered: contrast 0.1",    0xFF40A0E0, true,  true,  false },
        { "down and hovered: 0.2",    0xFF40A0E0, true,  true,  true },
        { "down over a dark colour",  0xFF202030, true,  false, true },
        { "translucent colour",       0x80E0C040, true,  true,  false },
    };

    for (const auto& c : cases)
    {
        // A fresh button per case, so the enabled flag is the only state flatButtonColour can read
        // from it.
        juce::TextButton button;
        button.setEnabled (c.enabled);
        const auto actual = flatButtonColour (juce::Colour (c.background), button, c.over, c.down);
        EXPECT_EQ (actual.getARGB(), expectedFill (juce::Colour (c.background), c.enabled, c.over, c.down).getARGB()) << c.name;
    }
}

TEST_F (FlatButtonLooks, CornersAreSquaredOnConnectedEdges)
{
    // Each flag says whether that corner stays rounded; a connected edge squares the two corners
    // that touch it, so ConnectedOnTop keeps only the bottom pair.
    struct Case { const char* name; int connected; bool topLeft, topRight, bottomLeft, bottomRight; };
    const Case cases[] = {
        { "free: all rounded",         0, true, true, true, true },
        { "connected left and right",  juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, false, false, false, false },
        { "connected on top only",     juce::Button::ConnectedOnTop, false, false, true, true },
        { "connected on the left",     juce::Button::ConnectedOnLeft, false, true, false, true },
        { "connected on the bottom",   juce::Button::ConnectedOnBottom, true, true, false, false },
    };

    Tavrel_CLAF_DelayPanelButton look;

    for (const auto& c : cases)
    {
        TestButton t (look, 50, 20, {});
        t.button.setConnectedEdges (c.connected);
        const auto colour = juce::Colour (0xFF40A0E0);

        const auto image = render (50, 20, [&] (juce::Graphics& g) { look.drawButtonBackground (g, t.button, colour, false, false); });
        const auto expected = render (50, 20, [&] (juce::Graphics& g) {
            juce::Path p;
            // The half-pixel offset and 49 by 19 size keep the shape inside the 50 by 20 image,
            // with corner size 4; hover and pressed are off, so the plain enabled fill is
            // expected.
            p.addRoundedRectangle (0.5f, 0.5f, 49.0f, 19.0f, 4.0f, 4.0f, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
            g.setColour (expectedFill (colour, true, false, false));
            g.fillPath (p);
        });

        EXPECT_EQ (countDifferences (image, expected), 0) << c.name;
    }
}

TEST_F (FlatButtonLooks, SixLooksShareTheFlatBackgroundTwoDrawNone)
{
    // flat says whether the look is expected to draw exactly what drawFlatButtonBackground draws;
    // when false, the expected image stays empty.
    struct Case { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; bool flat; };
    const Case cases[] = {
        { "freeze",       [] { return std::make_unique<VekCLAF_FreezeButton>(); }, true },
        { "tap",          [] { return std::make_unique<VekCLAF_TapOnOffButton>(); }, true },
        { "time mul",     [] { return std::make_unique<VekCLAF_TimeMulButton>(); }, true },
        { "vowel",        [] { return std::make_unique<VekCLAF_VowelButton>(); }, true },
        { "delay panel",  [] { return std::make_unique<Tavrel_CLAF_DelayPanelButton>(); }, true },
        { "filter mode",  [] { return std::make_unique<Tavrel_FilterModeButton>(); }, true },
        { "filter mode 2", [] { return std::make_unique<Tavrel_CLAF_FilterModeButton2>(); }, false },
        { "pan location", [] { return std::make_unique<Tavrel_CLAF_PanLocationButton>(); }, false },
    };

    for (const auto& c : cases)
    {
        auto look = c.make();
        TestButton t (*look, 40, 16, {});

        // Three state pairs: idle, hovered, and hovered while pressed.
        for (const auto& states : { std::pair<bool, bool> { false, false }, { true, false }, { true, true } })
        {
            const auto over = states.first, down = states.second;
            const auto colour = juce::Colour (0xFF40A0E0);
            const auto image = render (40, 16, [&] (juce::Graphics& g) { look->drawButtonBackground (g, t.button, colour, over, down); });
            const auto expected = render (40, 16, [&] (juce::Graphics& g) {
                if (c.flat)
                    drawFlatButtonBackground (g, t.button, colour, over, down);
            });

            EXPECT_EQ (countDifferences (image, expected), 0) << c.name << " over " << over << " down " << down;
        }
    }
}

TEST_F (FlatButtonLooks, OnePixelWideOrHighGetsNoBackground)
{
    Tavrel_CLAF_DelayPanelButton look;

    // The 32 by 22 canvas is larger than each button, so anything drawn outside the button's own
    // bounds is also counted; white, hovered and pressed gives the most visible fill possible.
    for (auto [w, h] : { std::pair<int, int> { 1, 20 }, { 30, 1 }, { 0, 0 } })
    {
        TestButton t (look, w, h, {});
        EXPECT_EQ (countPainted (render (32, 22, [&] (juce::Graphics& g) { look.drawButtonBackground (g, t.button, juce::Colours::white, true, true); })), 0)
            << w << " x " << h;
    }
}

TEST_F (FlatButtonLooks, TextSizeByClassAndText)
{
    // height is what the look must use; otherRule is a nearby height that must give a different
    // image, so a case cannot pass by accident.
    struct Case { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; const char* key; const char* text;
                  float height; float otherRule; };
    constexpr float h = 21.0f;
    // Bracketed values are rounded: 0.6 × 21 = 12.6 gives 13, 0.78 × 21 = 16.38 gives 16.
    // Tavrel_FilterModeButton picks its factor from the text, and lower-case "pre" gets 14 rather
    // than the 16 of "Pre", so the match is case-sensitive.
    const Case cases[] = {
        { "freeze: 0.8 h unrounded",   [] { return std::make_unique<VekCLAF_FreezeButton>(); },   "Robot Bold", "Rev", 0.8f * h, 17.0f },
        { "tap: [0.6 h] = 13",         [] { return std::make_unique<VekCLAF_TapOnOffButton>(); }, "Robot Bold", "1", 13.0f, 12.6f },
        { "time mul: [0.9 h] = 19",    [] { return std::make_unique<VekCLAF_TimeMulButton>(); },  "Robot Bold", "x2", 19.0f, 18.9f },
        { "vowel: [0.78 h] = 16",      [] { return std::make_unique<VekCLAF_VowelButton>(); },    "Robot Medium", "aaa", 16.0f, 16.38f },
        { "delay panel: 0.7 h",        [] { return std::make_unique<Tavrel_CLAF_DelayPanelButton>(); }, "Robot Bold", "Sync", 0.7f * h, 15.0f },
        { "filter mode S: [0.8 h]",    [] { return std::make_unique<Tavrel_FilterModeButton>(); }, "Robot Bold", "S", 17.0f, 16.0f },
        { "filter mode Pre: [0.765 h]", [] { return std::make_unique<Tavrel_FilterModeButton>(); }, "Robot Bold", "Pre", 16.0f, 17.0f },
        { "filter mode Medium: [0.67 h]", [] { return std::make_unique<Tavrel_FilterModeButton>(); }, "Robot Bold", "Medium", 14.0f, 17.0f },
        { "filter mode pre, lower case", [] { return std::make_unique<Tavrel_FilterModeButton>(); }, "Robot Bold", "pre", 14.0f, 16.0f },
        { "filter mode 2 HP/LP: [0.67 h]", [] { return std::make_unique<Tavrel_CLAF_FilterModeButton2>(); }, "Robot Bold", "HP/LP", 14.0f, 16.0f },
        { "filter mode 2 M: [0.8 h]",  [] { return std::make_unique<Tavrel_CLAF_FilterModeButton2>(); }, "Robot Bold", "M", 17.0f, 19.0f },
    };

    for (const auto& c : cases)
        for (auto toggled : { false, true })
        {
            auto look = c.make();
            TestButton t (*look, 60, (int) h, c.text);
            t.button.setToggleState (toggled, juce::dontSendNotification);

            // The text area expected below is the button inset by 2 pixels on the sides and 1 on
            // top and bottom: 60 − 4 = 56 and 21 − 2 = 19.
            const auto image = render (60, 21, [&] (juce::Graphics& g) { look->drawButtonText (g, t.button, true, true); });
            auto expected = [&] (float height) {
                return render (60, 21, [&] (juce::Graphics& g) {
                    drawText (g, c.text, c.key, height, juce::Colour (toggled ? TestButton::textOn : TestButton::textOff), { 2, 1, 56, 19 });
                });
            };

            EXPECT_EQ (countDifferences (image, expected (c.height)), 0) << c.name << (toggled ? ", toggled" : "");
            // If both heights rendered the same pixels, the first check could not tell the rule
            // apart from its neighbour.
            EXPECT_NE (countDifferences (image, expected (c.otherRule)), 0) << c.name << ": the test must tell the rules apart";
        }
}

TEST_F (FlatButtonLooks, NoTextBelowFiveWideOrThreeHigh)
{
    VekCLAF_FreezeButton look;

    // A 4-pixel width or a 2-pixel height, each just under the limit in the test name, must leave
    // the image blank.
    for (auto [w, h] : { std::pair<int, int> { 4, 20 }, { 40, 2 } })
    {
        TestButton t (look, w, h, "Rev");
        EXPECT_EQ (countPainted (render (w, h, [&] (juce::Graphics& g) { look.drawButtonText (g, t.button, false, false); })), 0)
            << w << " x " << h;
    }
}

TEST_F (FlatButtonLooks, PanLocationAlwaysShowsPreAbovePost)
{
    Tavrel_CLAF_PanLocationButton look;

    for (auto toggled : { false, true })
    {
        // The button's own text is ignored: the look always writes "Pre" and "Post".
        TestButton t (look, 40, 21, "ignored");
        t.button.setToggleState (toggled, juce::dontSendNotification);

        // Height 21: both areas 11 high, at 0 and 11; font [0.37 x 21] = 8.
        const auto lit = juce::Colour (TestButton::textOn), unlit = juce::Colour (TestButton::textOff);
        const auto expected = render (40, 21, [&] (juce::Graphics& g) {
            // The lit word swaps with the toggle: "Pre" is lit when off, "Post" when toggled.
            drawText (g, "Pre", "Robot Medium", 8.0f, toggled ? unlit : lit, { 0, 0, 40, 11 });
            drawText (g, "Post", "Robot Medium", 8.0f, toggled ? lit : unlit, { 0, 11, 40, 11 });
        });

        EXPECT_EQ (countDifferences (render (40, 21, [&] (juce::Graphics& g) { look.drawButtonText (g, t.button, false, false); }), expected), 0)
            << (toggled ? "toggled: Post lit" : "off: Pre lit");
    }
}

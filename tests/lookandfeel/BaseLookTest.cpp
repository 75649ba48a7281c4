/*
 * Checks drawing by Tavrel_CLAF_Base against an independently drawn image or against single
 * pixels, through the render, countDifferences and pixelIs helpers. The bubble test rebuilds the
 * bubble path with Path::addBubble from the body and tip, and draws it in fixed colours whatever
 * colours the component carries. The other tests set colours and check the pixels where fills and
 * outlines must land.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

using namespace LookTest;

namespace
{
    struct TestBubble : public juce::BubbleComponent
    {
        TestBubble()
        {
            // Never consulted: every bubble looks the same.
            setColour (backgroundColourId, juce::Colours::red);
            setColour (outlineColourId, juce::Colours::green);
        }

        // A fixed content size, so the bubble's geometry depends only on the body and tip the test
        // passes.
        void getContentSize (int& w, int& h) override    { w = h = 10; }
        void paintContent (juce::Graphics&, int, int) override {}
    };

    // The bubble as drawn from its definition: shrunk body, maximum area from body and tip.
    void drawExpectedBubble (juce::Graphics& g, juce::Rectangle<float> body, juce::Point<float> tip)
    {
        // Inset by half a pixel on each side so the 1-pixel stroke stays inside the body. Width
        // and height are clamped at 0, so an empty body gives an empty rectangle rather than a
        // negative one.
        const juce::Rectangle<float> shrunk (body.getX() + 0.5f, body.getY() + 0.5f,
                                             std::max (body.getWidth() - 1.0f, 0.0f), std::max (body.getHeight() - 1.0f, 0.0f));
        // With an empty body the allowed area is just the 1 by 1 square at the tip; otherwise it
        // spans the body and that square.
        auto maxArea = juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f);

        if (! body.isEmpty())
            maxArea = juce::Rectangle<float>::leftTopRightBottom (std::min (body.getX(), tip.x), std::min (body.getY(), tip.y),
                                                                  std::max (body.getRight(), tip.x + 1.0f),
                                                                  std::max (body.getBottom(), tip.y + 1.0f));

        // For a 100 by 40 body this is min(15, 20, 8) = 8; for 200 by 100 it is min(15, 40, 20) =
        // 15; an empty body gives 0.
        const auto arrowBase = std::min ({ 15.0f, 0.2f * body.getWidth(), 0.2f * body.getHeight() });
        juce::Path p;
        p.addBubble (shrunk, maxArea, tip, 1.0f, arrowBase);
        g.setColour (juce::Colour (0xC5000000));
        g.fillPath (p);
        g.setColour (juce::Colour (0xFFAAAAAA));
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

TEST (BaseLook, BubbleIsTranslucentBlackWithAGreyRimWhateverItsColours)
{
    struct Case { const char* name; juce::Rectangle<float> body; juce::Point<float> tip; };
    const Case cases[] = {
        { "tip below a small body",           { 10.0f, 10.0f, 100.0f, 40.0f }, { 60.0f, 70.0f } },
        { "arrow base capped at 15",          { 10.0f, 10.0f, 200.0f, 100.0f }, { 100.0f, 150.0f } },
        { "tip beside the body",              { 40.0f, 20.0f, 80.0f, 60.0f }, { 10.0f, 50.0f } },
        { "empty body leaves the tip's area", { 30.0f, 30.0f, 0.0f, 0.0f }, { 50.0f, 60.0f } },
    };

    Tavrel_CLAF_Base look;
    TestBubble bubble;

    for (const auto& c : cases)
    {
        // Drawn twice through one look: the scratch path must start empty each time.
        auto paint = [&] (juce::Graphics& g) { look.drawBubble (g, bubble, c.tip, c.body); };
        const auto once = render (240, 180, paint);
        const auto twice = render (240, 180, [&] (juce::Graphics& g) { paint (g); look.drawBubble (g, bubble, c.tip, c.body); });
        const auto expected = render (240, 180, [&] (juce::Graphics& g) { drawExpectedBubble (g, c.body, c.tip); });

        EXPECT_EQ (countDifferences (once, expected), 0) << c.name;
        EXPECT_EQ (countDifferences (twice, render (240, 180, [&] (juce::Graphics& g) {
                                                          drawExpectedBubble (g, c.body, c.tip);
                                                          drawExpectedBubble (g, c.body, c.tip); })), 0) << c.name;
    }

    // (50, 30) lies inside the 100 by 40 body, well away from its edges and the tip, so it shows
    // the bare fill colour.
    const auto image = render (240, 180, [&] (juce::Graphics& g) { look.drawBubble (g, bubble, { 60.0f, 70.0f }, { 10.0f, 10.0f, 100.0f, 40.0f }); });
    EXPECT_TRUE (pixelIs (image, 50, 30, juce::Colour (0xC5000000), 1));
}

TEST (BaseLook, PopupMenuBackgroundComesFromTheLooksOwnTable)
{
    Tavrel_CLAF_Base look;
    // Set on the look rather than on a component, since drawPopupMenuBackground gets no component
    // to read from.
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xD0123456));

    const auto image = render (30, 20, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 5, 5); });
    EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colour (0xD0123456), 1));
    EXPECT_TRUE (pixelIs (image, 29, 19, juce::Colour (0xD0123456), 1)) << "the whole area, whatever width and height say";
}

TEST (BaseLook, LassoIsFilledAndOutlinedInItsOwnColours)
{
    Tavrel_CLAF_Base look;
    juce::Component lasso;
    lasso.setSize (40, 30);
    // The lasso is a plain Component carrying colours under these two ids, so the look must read
    // them from the component passed in.
    lasso.setColour (0x1000440, juce::Colour (0xFF102030));
    lasso.setColour (0x1000441, juce::Colour (0xFFF0E0D0));

    const auto image = render (40, 30, [&] (juce::Graphics& g) { look.drawLasso (g, lasso); });
    // The centre must carry the first colour, and pixels on the left and bottom-right edges the
    // second.
    EXPECT_TRUE (pixelIs (image, 20, 15, juce::Colour (0xFF102030)));
    EXPECT_TRUE (pixelIs (image, 0, 15, juce::Colour (0xFFF0E0D0)));
    EXPECT_TRUE (pixelIs (image, 39, 29, juce::Colour (0xFFF0E0D0)));
}

TEST (BaseLook, SliderPopupFontIsBoldDefaultAtRoundedShareOfTheHeight)
{
    struct Case { int sliderHeight; float expected; };
    const Case cases[] = {
        { 2, 0.1f },                         // 0.36 rounds to 0, raised to the smallest height
        { 100, 18.0f },
        { 25, (float) roundEven (0.18f * 25.0f) },
        { 47, (float) roundEven (0.18f * 47.0f) },   // 8.46: 8, where truncation would agree and ceil not
        { 53, (float) roundEven (0.18f * 53.0f) },   // 9.54: 10, where truncation gives 9
    };

    Tavrel_CLAF_Base look;

    for (const auto& c : cases)
    {
        // A fresh 50-wide slider per case, so only its height changes the font.
        juce::Slider slider;
        slider.setSize (50, c.sliderHeight);
        const auto font = look.getSliderPopupFont (slider);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expected) << "slider height " << c.sliderHeight;
        EXPECT_TRUE (font.isBold());
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

/*
 * Tests the label looks by giving a juce::Label fixed text, colours, border, justification and
 * font, drawing it through one look, and comparing the result pixel by pixel with a reference
 * drawn by drawText. Text cases carry both the height a look must use and the height another
 * rounding rule would give. checkText demands a match with the first and a mismatch with the
 * second. The time display tests also check that a look keeps the frame it built for one width
 * when it later paints other labels of that width.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/LabelLooks.h"

using namespace LookTest;

namespace
{
    constexpr juce::uint32 labelText = 0xFFE8D070;

    // Attaches the look so that calls made through the label reach it. The destructor detaches it
    // again, which is why each test declares its look before the TestLabel that uses it.
    struct TestLabel
    {
        TestLabel (juce::LookAndFeel& look, int w, int h, const juce::String& text)
        {
            label.setLookAndFeel (&look);
            label.setText (text, juce::dontSendNotification);
            label.setSize (w, h);
            label.setColour (juce::Label::textColourId, juce::Colour (labelText));
            label.setColour (juce::Label::backgroundColourId, juce::Colour (0xFF306090));
            // juce::BorderSize takes top, left, bottom, right, so the border is 2 on top, 3 on the
            // left, 1 below and 4 on the right. lessBorder rebuilds the same inner area by hand.
            label.setBorderSize ({ 2, 3, 1, 4 });
            // The left justification and the 5-point font both differ from what the expected text
            // uses, so a match shows the look chose its own layout and size.
            label.setJustificationType (juce::Justification::centredLeft);
            label.setFont (juce::Font (5.0f));
        }

        ~TestLabel()    { label.setLookAndFeel (nullptr); }

        juce::Image paint (juce::LookAndFeel& look)
        {
            // Calls drawLabel on the look passed in, which may differ from the one attached in the
            // constructor. The frame tests rely on this to draw one label with a second look.
            return render (label.getWidth(), label.getHeight(), [&] (juce::Graphics& g) { look.drawLabel (g, label); });
        }

        juce::Label label;
    };

    // For 120 by 23 this gives (3, 2, 113, 20).
    juce::Rectangle<int> lessBorder (int w, int h)    { return { 3, 2, w - 3 - 4, h - 2 - 1 }; }

    struct TextCase
    {
        const char* name;
        int w, h;
        float height;   // the font height the look must use
        float wrong;    // a height another rounding rule would give, which must look different
    };

    // Draws the label with the look and checks it against the text drawn directly.
    void checkText (juce::LookAndFeel& look, const TextCase& c, const char* key, juce::Colour colour,
                    juce::Rectangle<int> area, float minimumScale)
    {
        // The text is always "1.25 s". The reference is drawn centred in the given area with the
        // given colour, font key and minimum scale, first at the height the case expects and then
        // at the wrong height.
        TestLabel t (look, c.w, c.h, "1.25 s");
        auto expected = [&] (float height) {
            return render (c.w, c.h, [&] (juce::Graphics& g) { drawText (g, "1.25 s", key, height, colour, area, juce::Justification::centred, minimumScale); });
        };

        const auto image = t.paint (look);
        EXPECT_EQ (countDifferences (image, expected (c.height)), 0) << c.name;
        EXPECT_NE (countDifferences (image, expected (c.wrong)), 0) << c.name << ": the test must tell the rules apart";
    }
}

struct LabelLooks : public WithDefaultLook {};

TEST_F (LabelLooks, PlainCaptionTruncatesItsFontHeight)
{
    VekCLAF_NormalLabel look;
    // These heights fit 0.8 of the label height truncated: 19 gives 15.2, then 15. 21 gives 16.8,
    // then 16 where rounding would give 17. 20 gives exactly 16, checked against 17.
    const TextCase cases[] = {
        { "19 high: 15.2 gives 15", 90, 19, 15.0f, 15.2f },
        { "21 high: 16.8 gives 16, not 17", 90, 21, 16.0f, 17.0f },
        { "20 high: 16", 90, 20, 16.0f, 17.0f },
    };

    for (const auto& c : cases)
        checkText (look, c, "Robot Medium", juce::Colour (labelText), { 0, 0, c.w, c.h }, 0.3f);
}

TEST_F (LabelLooks, SectionAndTabCaptionsUseUnroundedHeightsInsideTheBorder)
{
    Tavrel_PanelSectionLabel section;
    Tavrel_CLAF_DelayModeTabLabel tab;

    // The section title uses 0.9 x 23 = 20.7 unrounded, checked against 21. The tab caption uses
    // 0.61 x 22 = 13.42, checked against 13. Both are laid out inside the label's border.
    const TextCase sectionCase { "section title 23 high: 20.7", 120, 23, 0.9f * 23.0f, 21.0f };
    const TextCase tabCase { "tab caption 22 high: 13.42", 120, 22, 0.61f * 22.0f, 13.0f };

    checkText (section, sectionCase, "Robot Bold", juce::Colour (labelText), lessBorder (120, 23), 0.5f);
    checkText (tab, tabCase, "Robot Bold", juce::Colour (labelText), lessBorder (120, 22), 0.3f);
}

TEST_F (LabelLooks, SevenSegmentTextIsDrawnOverThreeUnlitEights)
{
    VekCLAF_PMDelay_TimeDispLabel look;

    struct Case { const char* name; int w, h; const char* text; };
    const Case cases[] = {
        { "23 high: 14.95 rounds to 15", 80, 23, "123" },
        { "five characters over three eights", 80, 22, "12345" },
    };

    for (const auto& c : cases)
    {
        TestLabel t (look, c.w, c.h, c.text);
        const juce::Rectangle<int> area (1, 1, c.w - 2, c.h - 2);
        // The font height is roundEven of 0.65 of the label height: 23 gives 14.95, then 15. The
        // text sits one pixel in from each edge, over "888" drawn in the same colour with a lower
        // alpha. A five-character text still sits over only three eights.
        const auto height = (float) roundEven (0.65f * (float) c.h);

        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            drawText (g, "888", "DSEG7ClassicMini Regular", height, juce::Colour (0x5462EACE), area);
            drawText (g, c.text, "DSEG7ClassicMini Regular", height, juce::Colour (0xFF62EACE), area);
        });

        EXPECT_EQ (countDifferences (t.paint (look), expected), 0) << c.name;
    }
}

TEST_F (LabelLooks, TimeDisplayDrawsItsTextAndCornerBrackets)
{
    VekCLAF_TimeDispLabel look;

    struct Case { const char* name; int w, h; int bracket; float thickness; };
    // Each case gives the label height with the bracket length and stroke thickness the look must
    // produce. The 22-high case also puts the text height 0.72 x 22 = 15.84 through roundEven.
    const Case cases[] = {
        { "30 high: brackets 9 long, 4.5 thick", 100, 30, 9, 4.5f },
        { "5 high: brackets 1 long, 1 thick", 60, 5, 1, 1.0f },
        { "22 high: text height 15.84 rounds to 16", 90, 22, 6, 3.3f },
    };

    for (const auto& c : cases)
    {
        // A fresh look per case, so no frame built for an earlier case can carry over.
        VekCLAF_TimeDispLabel fresh;
        TestLabel t (fresh, c.w, c.h, "250 ms");

        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            drawText (g, "250 ms", "Robot Bold", (float) roundEven (0.72f * (float) c.h), juce::Colour (0x9962EACE), lessBorder (c.w, c.h));
            juce::Path frame;
            const auto w = (float) c.w, h = (float) c.h, b = (float) c.bracket;
            // Each subpath is one corner bracket: along one edge to the corner, then along the
            // other. The strokes are centred on the label's edges.
            frame.startNewSubPath (0, b);     frame.lineTo (0, 0); frame.lineTo (b, 0);
            frame.startNewSubPath (0, h - b); frame.lineTo (0, h); frame.lineTo (b, h);
            frame.startNewSubPath (w, b);     frame.lineTo (w, 0); frame.lineTo (w - b, 0);
            frame.startNewSubPath (w, h - b); frame.lineTo (w, h); frame.lineTo (w - b, h);
            g.setColour (juce::Colour (0x4C62EACE));
            g.strokePath (frame, juce::PathStrokeType (c.thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        });

        EXPECT_EQ (countDifferences (t.paint (fresh), expected), 0) << c.name;
    }
}

TEST_F (LabelLooks, TimeDisplayKeepsItsFrameWhileTheWidthStaysTheSame)
{
    VekCLAF_TimeDispLabel look;
    TestLabel tall (look, 100, 30, {});
    TestLabel shorter (look, 100, 10, {});

    const auto first = tall.paint (look);
    const auto kept = shorter.paint (look);           // same width: the 30-pixel frame stays

    VekCLAF_TimeDispLabel fresh;
    const auto own = shorter.paint (fresh);          // its own frame: brackets 3 long, 1.5 thick
    EXPECT_NE (countDifferences (kept, own), 0);

    // The kept frame: 9-pixel brackets 4.5 thick, reaching row 8 and column 1 at the left edge;
    // its own would be 3 long and 1.5 thick.
    EXPECT_GT (kept.getPixelAt (1, 8).getAlpha(), 0);
    EXPECT_EQ (own.getPixelAt (1, 8).getAlpha(), 0);
    // Over the 10 rows they share, the shorter label's image equals the tall one's, so it really
    // is the same frame and not merely a different one.
    EXPECT_EQ (countDifferences (kept, first, { 0, 0, 100, 10 }), 0);
}

TEST_F (LabelLooks, TimeDisplayFirstPaintedAtWidthZeroHasNoFrameUntilAnotherWidth)
{
    VekCLAF_TimeDispLabel look;
    // The first paint at width 0 builds no visible frame. The next label, 100 wide, then has to
    // build its own.
    TestLabel empty (look, 0, 30, {});
    empty.paint (look);

    TestLabel wide (look, 100, 30, {});
    EXPECT_GT (countPainted (wide.paint (look)), 0) << "a new width builds the frame";
}

TEST_F (LabelLooks, StepCellShowsOnlyItsBackground)
{
    VekCLAF_StepLedLabel look;
    TestLabel t (look, 20, 12, "8");
    const auto image = t.paint (look);
    // Only the background colour set in TestLabel appears; the text "8" adds no pixels.
    EXPECT_EQ (countDifferences (image, render (20, 12, [] (juce::Graphics& g) { g.fillAll (juce::Colour (0xFF306090)); })), 0);
}

TEST_F (LabelLooks, JustificationAndDisabledStateAreIgnored)
{
    VekCLAF_NormalLabel look;
    TestLabel left (look, 90, 20, "Source");
    TestLabel disabled (look, 90, 20, "Source");
    disabled.label.setEnabled (false);
    disabled.label.setJustificationType (juce::Justification::bottomRight);

    // The disabled, bottom-right-justified label must match the enabled, left-justified one pixel
    // for pixel.
    EXPECT_EQ (countDifferences (left.paint (look), disabled.paint (look)), 0);
}

TEST_F (LabelLooks, LabelFontIsTheLabelsOwn)
{
    VekCLAF_TimeDispLabel timeDisplay;
    VekCLAF_PMDelay_TimeDispLabel sevenSegment;
    Tavrel_CLAF_DelayModeTabLabel tab;
    Tavrel_PanelSectionLabel section;

    // Even a regular italic font of 9.5 set on the label comes back unchanged from each of these
    // four looks.
    for (auto* look : std::initializer_list<juce::LookAndFeel*> { &timeDisplay, &sevenSegment, &tab, &section })
    {
        TestLabel t (*look, 50, 20, "x");
        t.label.setFont (juce::Font ("Robot Regular", 9.5f, juce::Font::italic));
        EXPECT_EQ (look->getLabelFont (t.label), t.label.getFont());
    }
}

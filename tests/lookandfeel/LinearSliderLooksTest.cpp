/*
 * Tests the linear slider looks by drawing a horizontal slider straight through each look's
 * drawLinearSlider. The result is compared pixel by pixel with a reference built from drawText
 * captions plus drawExpectedTrack, which restates the track, value line and thumb geometry from a
 * TrackCase. The cases cover captions and legends, the cap on track thickness, and how y moves the
 * thumb but not the track. They also show that a look keeps geometry computed for one width until
 * the width changes, and that the control and flat sliders behave as specified.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/LinearSliderLooks.h"

using namespace LookTest;

namespace
{
    const juce::Colour trackBg (0xFF303840), valueLine (0xFF40D0B0), thumb (0xFFF0F0F0), textColour (0xFFC0C8D0);

    // A horizontal slider without a text box, with its four colours set. The look is passed in at
    // paint time and never attached to it.
    struct Linear
    {
        Linear (int w, int h, const juce::String& name)
        {
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            slider.setName (name);
            slider.setSize (w, h);
            slider.setColour (juce::Slider::backgroundColourId, trackBg);
            slider.setColour (juce::Slider::trackColourId, valueLine);
            slider.setColour (juce::Slider::thumbColourId, thumb);
            slider.setColour (juce::Slider::textBoxTextColourId, textColour);
        }

        juce::Image paint (juce::LookAndFeel& look, int x, int y, int width, int height, float sliderPos)
        {
            // The image is 10 rows taller than the slider, so anything drawn below the slider's
            // own height is still caught and compared.
            return render (slider.getWidth(), slider.getHeight() + 10, [&] (juce::Graphics& g) {
                look.drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f, slider.getSliderStyle(), slider);
            });
        }

        juce::Slider slider;
    };

    // kTrack places the track at that fraction of the drawing height, kThick gives the stroke
    // thickness as a fraction of the height, and maxThick caps it.
    struct TrackCase
    {
        float kTrack, kThick, maxThick;
    };

    // Track, value line and thumb as defined, over whatever texts the reference already holds.
    void drawExpectedTrack (juce::Graphics& g, const TrackCase& t, int x, int y, int width, int height, float sliderPos)
    {
        // For kThick 0.23 and a cap of 5, a height of 40 gives 9.2, capped to 5, while a height of
        // 13 gives 2.99.
        const auto thickness = std::min (t.kThick * (float) height, t.maxThick);
        const auto trackY = t.kTrack * (float) height;
        const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        juce::Path track;
        // The background track sits at trackY without y, while the value line ends and the thumb
        // sits at y + trackY. The thumb is drawn last, over both lines, as a circle whose radius
        // is the thickness.
        track.startNewSubPath ((float) x, trackY);
        track.lineTo ((float) (x + width), trackY);
        g.setColour (trackBg);
        g.strokePath (track, stroke);

        juce::Path value;
        value.startNewSubPath ((float) x, trackY);
        value.lineTo (sliderPos, (float) y + trackY);
        g.setColour (valueLine);
        g.strokePath (value, stroke);

        g.setColour (thumb);
        g.fillEllipse (sliderPos - thickness, (float) y + trackY - thickness, 2.0f * thickness, 2.0f * thickness);
    }

    struct LinearSliderLooks : public WithDefaultLook {};
}

TEST_F (LinearSliderLooks, ControlSliderDrawsNothing)
{
    VekCLAF_CtrlSlider look;
    Linear s (120, 30, "hidden");
    // Attached here, and detached before the slider goes out of scope, so that snapshot paints the
    // component through this look.
    s.slider.setLookAndFeel (&look);
    s.slider.setVisible (true);

    EXPECT_EQ (countPainted (s.paint (look, 0, 0, 120, 30, 60.0f)), 0);
    EXPECT_EQ (countPainted (snapshot (s.slider)), 0) << "the whole slider, background and thumb included";
    s.slider.setLookAndFeel (nullptr);
}

TEST_F (LinearSliderLooks, PanSliderTrackNameAndLegend)
{
    VekCLAF_PanSlider look;
    Linear s (150, 40, "Pan A");

    // Lower strip from trunc(0.65 x 40) = 26: 14 high, font trunc(0.93 x 14) = 13.
    const auto expected = render (150, 50, [&] (juce::Graphics& g) {
        const juce::Rectangle<int> lower (0, 26, 150, 14);
        drawText (g, "Pan A", "Robot Bold", 13.0f, textColour, lower, juce::Justification::centredTop);
        drawText (g, "L" + juce::String::repeatedString (" ", 23) + "R", "Robot Bold", 13.0f, textColour, lower);
        // kThick 0.25 x 24 = 6 meets the cap of 6 exactly. The track runs at 0.3 x 24 = 7.2 from x
        // 5 to 145.
        drawExpectedTrack (g, { 0.3f, 0.25f, 6.0f }, 5, 0, 140, 24, 100.0f);
    });

    EXPECT_EQ (countDifferences (s.paint (look, 5, 0, 140, 24, 100.0f), expected), 0);
}

TEST_F (LinearSliderLooks, MorphSliderNameAboveLegendBelowInGrey)
{
    VekCLAF_SvfMorphSlider look;
    Linear s (160, 41, "Morph");

    // cut = trunc(0.75 x 41) = 30: upper strip (0, 0, 160, 11), lower strip (0, trunc(30.34) = 30, 160, 11).
    const auto expected = render (160, 51, [&] (juce::Graphics& g) {
        drawText (g, "Morph", "Robot Bold", 11.0f, juce::Colour (0xFFA5A5A5), { 0, 0, 160, 11 });
        // The name and the LP/BP/HP legend share one grey and an 11-point font. The track case
        // gives thickness 0.25 x 18 = 4.5, under the cap, and a track at row 9 while the value
        // line and thumb sit at 11 + 9 = 20.
        drawText (g, "LP" + juce::String::repeatedString (" ", 16) + "BP" + juce::String::repeatedString (" ", 16) + "HP",
                  "Robot Bold", 11.0f, juce::Colour (0xFFA5A5A5), { 0, 30, 160, 11 });
        drawExpectedTrack (g, { 0.5f, 0.25f, 6.0f }, 4, 11, 150, 18, 40.0f);
    });

    EXPECT_EQ (countDifferences (s.paint (look, 4, 11, 150, 18, 40.0f), expected), 0);
}

TEST_F (LinearSliderLooks, SmoothSliderNameBelowAndThicknessCap)
{
    struct Case { const char* name; int height; };
    const Case cases[] = {
        { "track area 40 high: thickness capped at 5, not 9.2", 40 },
        { "track area 13 high: 2.99 thick", 13 },
    };

    for (const auto& c : cases)
    {
        // A fresh look for each case, because both sliders are 120 wide and a shared look would
        // keep the first case's geometry.
        Tavrel_CLAF_SmoothSlider look;
        Linear s (120, 2 * c.height, "Smooth");
        // The slider is twice the track height. The name strip starts at half of it: for 40 that
        // is 40, giving a 40-high strip and a font of trunc(0.93 x 40) = 37.
        const auto lowerTop = std::min (trunc (0.5f * (float) (2 * c.height)), 2 * c.height);
        const juce::Rectangle<int> lower (0, lowerTop, 120, 2 * c.height - lowerTop);

        const auto expected = render (120, 2 * c.height + 10, [&] (juce::Graphics& g) {
            drawText (g, "Smooth", "Robot Bold", (float) trunc (0.93f * (float) lower.getHeight()), textColour, lower, juce::Justification::centredTop);
            drawExpectedTrack (g, { 0.25f, 0.23f, 5.0f }, 0, 0, 120, c.height, 70.0f);
        });

        EXPECT_EQ (countDifferences (s.paint (look, 0, 0, 120, c.height, 70.0f), expected), 0) << c.name;
    }
}

TEST_F (LinearSliderLooks, TrackHeightIgnoresYWhileTheThumbFollowsIt)
{
    Tavrel_CLAF_SmoothSlider look;
    Linear s (120, 40, "");

    // drawExpectedTrack already splits the track at row 5 from the value line and thumb at row 8,
    // so this match covers both.
    const auto expected = render (120, 50, [&] (juce::Graphics& g) { drawExpectedTrack (g, { 0.25f, 0.23f, 5.0f }, 0, 3, 120, 20, 90.0f); });
    EXPECT_EQ (countDifferences (s.paint (look, 0, 3, 120, 20, 90.0f), expected), 0);

    // The thumb sits 3 pixels below the track's 0.25 x 20 = 5.
    EXPECT_TRUE (pixelIs (s.paint (look, 0, 3, 120, 20, 90.0f), 90, 8, thumb));
}

TEST_F (LinearSliderLooks, GeometryIsKeptUntilTheWidthChanges)
{
    Tavrel_CLAF_SmoothSlider shared;
    Linear tall (120, 60, "Smooth");
    Linear low (120, 20, "Smooth");

    // Painting the 30-high track first fixes the geometry for width 120. Painting the 10-high one
    // through the same look then reuses it.
    tall.paint (shared, 0, 0, 120, 30, 60.0f);
    const auto kept = low.paint (shared, 0, 0, 120, 10, 60.0f);

    Tavrel_CLAF_SmoothSlider fresh;
    tall.paint (fresh, 0, 0, 120, 30, 60.0f);
    // A second look given the same two paints gives the same image, so the kept result does not
    // depend on which look object was used.
    const auto sameAsTall = low.paint (fresh, 0, 0, 120, 10, 60.0f);
    EXPECT_EQ (countDifferences (kept, sameAsTall), 0);

    Tavrel_CLAF_SmoothSlider own;
    // A look that never saw the 30-high paint draws the 10-high track differently, which shows the
    // kept geometry changes the image.
    EXPECT_NE (countDifferences (kept, low.paint (own, 0, 0, 120, 10, 60.0f)), 0);
}

TEST_F (LinearSliderLooks, FirstPaintAtWidthZeroDrawsNothingVisible)
{
    VekCLAF_PanSlider look;
    Linear s (0, 30, "Pan A");
    // The slider and the drawing area are 0 wide. A 10 by 40 canvas still shows nothing.
    EXPECT_EQ (countPainted (render (10, 40, [&] (juce::Graphics& g) {
        look.drawLinearSlider (g, 0, 0, 0, 30, 0.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, s.slider);
    })), 0);
}

TEST_F (LinearSliderLooks, FlatSliderBarAndZeroLine)
{
    struct Case { const char* name; double value; float sliderPos; bool zeroLine; };
    const Case cases[] = {
        { "value 0: line across the bar's top", 0.0, 60.0f, true },
        { "small value: no line",               0.001, 60.0f, false },
        { "thumb below the track: height 0",    0.5, 95.0f, false },
    };

    for (const auto& c : cases)
    {
        // A fresh look and slider per case, with range 0 to 1 so the values decide whether the
        // zero line appears.
        VekCLAF_FlatSlider look;
        Linear s (30, 100, "");
        s.slider.setRange (0.0, 1.0);
        s.slider.setValue (c.value, juce::dontSendNotification);

        const auto expected = render (30, 110, [&] (juce::Graphics& g) {
            // The bar starts at 5 + 0.5 + 1.9 = 7.4 and is 19 - 3.8 = 15.2 wide. It runs from the
            // thumb position down to y + height = 10 + 80 = 90. A thumb at 60 gives 30 rows; a
            // thumb at 95 gives max(0, -5) = 0.
            const auto inset = 0.1f * 19.0f;
            const juce::Rectangle<float> bar (5.0f + 0.5f + inset, c.sliderPos, 19.0f - 2.0f * inset,
                                              std::max (0.0f, 10.0f + 80.0f - c.sliderPos));
            g.setColour (valueLine.withAlpha ((juce::uint8) 12));
            g.fillRect (bar);
            g.setColour (valueLine);
            g.drawRect (bar, 1.0f);

            // Only a value of exactly 0 draws the line; 0.001 already draws none.
            if (c.zeroLine)
                g.drawLine (bar.getX(), c.sliderPos, bar.getRight(), c.sliderPos);
        });

        EXPECT_EQ (countDifferences (s.paint (look, 5, 10, 20, 80, c.sliderPos), expected), 0) << c.name;
    }
}

/*
 * Tests the small knob looks: a flat unipolar knob, a bipolar modulation knob and a number box
 * drawn through drawRotarySlider. Each test either samples pixels at polar points or compares
 * against images rendered with the same text helpers. The modulation helpers pass the knob's own
 * start and end angles. numberBox calls drawRotarySlider directly, with a fixed, arbitrary
 * position and area.
 */
#include "KnobTestSupport.h"

#include "gui/lookandfeel/SmallKnobLooks.h"

using namespace LookTest;
using namespace KnobTest;

struct SmallKnobLooks : public WithDefaultLook {};

TEST_F (SmallKnobLooks, FlatKnobDrawsRangeAndValueSegmentsAndTitle)
{
    // 60 x 80: ring radius 0.37 x 80 = 29.6 about (30, 49.6), inner 0.76 of it.
    Tavrel_CLAF_FlatKnob_Uni look;
    Knob k (60, 80, "Rate");
    const auto image = k.paint (look, 0.5f);
    // mid is 0.88 of the radius, midway between the inner 0.76 and the outer edge.
    const float x0 = 30.0f, y0 = 49.6f, mid = 0.88f * 29.6f;

    EXPECT_TRUE (pixelIs (image, pixelAt (x0, y0, mid, 1.6f * pi), track)) << "value segment";
    EXPECT_TRUE (pixelIs (image, pixelAt (x0, y0, mid, 2.3f * pi), outline)) << "range segment past the value";

    // Title strip 80 - 64 = 16 high, font 0.92 x 16 = 14.72 truncated to 14.
    const auto titleOnly = render (60, 80, [] (juce::Graphics& g) { drawText (g, "Rate", "Robot Bold", 14.0f, text, { 0, 0, 60, 16 }); });
    EXPECT_EQ (countDifferences (image, titleOnly, { 0, 0, 60, 16 }), 0);
    const auto rounded = render (60, 80, [] (juce::Graphics& g) { drawText (g, "Rate", "Robot Bold", 15.0f, text, { 0, 0, 60, 16 }); });
    // A font one pixel taller must differ, which shows the height is truncated rather than
    // rounded.
    EXPECT_NE (countDifferences (image, rounded, { 0, 0, 60, 16 }), 0);
}

TEST_F (SmallKnobLooks, FlatKnobIgnoresTheEnabledState)
{
    Tavrel_CLAF_FlatKnob_Uni look;
    Knob enabled (60, 80, "Rate"), disabled (60, 80, "Rate");
    disabled.slider.setEnabled (false);
    // The flat knob must give identical images whether the slider is enabled or not.
    EXPECT_EQ (countDifferences (enabled.paint (look, 0.3f), disabled.paint (look, 0.3f)), 0);
}

namespace
{
    // A 40 x 40 modulation knob: radius 18 about (20, 20), ring from 0.74 of it.
    const float modStart = 1.05f * pi, modEnd = 2.95f * pi, modMid = 0.87f * 18.0f;

    juce::Image modKnob (juce::LookAndFeel& look, Knob& k, float pos)
    {
        return k.paint (look, pos, modStart, modEnd);
    }
}

TEST_F (SmallKnobLooks, ModulationKnobValueSegmentStartsBesideTwelve)
{
    struct Case { const char* name; float position; float checkAngle; bool painted; };
    const Case cases[] = {
        { "right, over the ring",  0.75f,  0.25f * pi, true },
        { "left, over the ring",   0.25f, -0.25f * pi, true },
        { "middle: nothing",       0.5f,   0.25f * pi, false },
    };

    for (const auto& c : cases)
    {
        Tavrel_CLAF_ModKnob_Bi look;
        Knob k (40, 40, "1");
        const auto image = modKnob (look, k, c.position);
        // The value segment is translucent, so it is expected as a blend over the ring colour.
        const auto expected = c.painted ? outline.overlaidWith (track.withAlpha ((juce::uint8) 0xC5)) : outline;
        EXPECT_TRUE (pixelIs (image, pixelAt (20.0f, 20.0f, modMid, c.checkAngle), expected, 2)) << c.name;
    }
}

TEST_F (SmallKnobLooks, ModulationKnobJustOffTheMiddleDrawsAThinSegmentOnItsSide)
{
    // Position 0.49 gives an offset of about -0.06 rad. The check expects only the matching half
    // of the image to change.
    for (auto [pos, leftSide] : { std::pair<float, bool> { 0.49f, true }, std::pair<float, bool> { 0.51f, false } })
    {
        Tavrel_CLAF_ModKnob_Bi look;
        Knob k (40, 40, "");
        const auto image = modKnob (look, k, pos);

        Knob middle (40, 40, "");
        const auto atMiddle = modKnob (look, middle, 0.5f);

        // Only the thin segment between 0.1 rad and the offset differs from the middle position.
        const auto left = countDifferences (image, atMiddle, { 0, 0, 20, 40 });
        const auto right = countDifferences (image, atMiddle, { 20, 0, 20, 40 });
        EXPECT_EQ (left > 0, leftSide) << "position " << pos;
        EXPECT_EQ (right > 0, ! leftSide) << "position " << pos;
    }
}

TEST_F (SmallKnobLooks, ModulationKnobRingAndTitleInside)
{
    Tavrel_CLAF_ModKnob_Bi look;
    Knob k (40, 40, "1");
    const auto image = modKnob (look, k, 0.5f);

    EXPECT_TRUE (pixelIs (image, pixelAt (20.0f, 20.0f, modMid, 1.5f * pi), outline)) << "left half of the ring";
    EXPECT_TRUE (pixelIs (image, pixelAt (20.0f, 20.0f, modMid, 0.5f * pi), outline)) << "right half of the ring";
    // (20, 37) is 17 px below the centre, within the ring's radial band but inside the six o'clock
    // gap.
    EXPECT_EQ (image.getPixelAt (20, 37).getAlpha(), 0) << "gap at 6 o'clock";

    // Text area (12, 12, 16, 16): font 0.95 x 16 = 15.2 truncated to 15, text colour darkened.
    Knob empty (40, 40, "");
    auto expected = modKnob (look, empty, 0.5f);
    {
        juce::Graphics g (expected);
        drawText (g, "1", "Robot Bold", 15.0f, text.darker (0.6f), { 12, 12, 16, 16 });
    }
    EXPECT_EQ (countDifferences (image, expected), 0);
}

TEST_F (SmallKnobLooks, ModulationKnobTinyRadiusDrawsNoMirroredRing)
{
    Tavrel_CLAF_ModKnob_Bi look;
    Knob k (2, 2, "");
    // A 2 x 2 knob drawn at (9, 9) in a 20 x 20 image must leave every pixel unpainted.
    const auto image = render (20, 20, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 9, 9, 2, 2, 0.8f, modStart, modEnd, k.slider); });
    EXPECT_EQ (countPainted (image), 0);
}

//==============================================================================
namespace
{
    juce::Image numberBox (juce::LookAndFeel& look, Knob& k, double value)
    {
        k.slider.setValue (value, juce::dontSendNotification);
        // The position and area arguments play no part.
        return render (k.slider.getWidth(), k.slider.getHeight(), [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, 7, 3, 11, 5, 0.9f, 0.0f, 1.0f, k.slider);
        });
    }

    juce::Image expectedNumberBox (int w, int h, int barRight, const juce::String& label)
    {
        return render (w, h, [&] (juce::Graphics& g) {
            // The expected box is a background fill, then a bar from the left edge to barRight,
            // then the centred label.
            g.fillAll (juce::Colour (0xFF101418));

            if (barRight > 0)
            {
                g.setColour (outline.brighter (0.3f).withAlpha ((juce::uint8) 0x3F));
                g.fillRect (0, 0, barRight, h);
            }

            // The font is trunc(0.75 x 21) = 15.
            g.setFont (juce::Font ("Robot Medium", (float) trunc (0.75f * (float) h), juce::Font::bold));
            g.setColour (text);
            g.drawFittedText (label, 0, 0, w, h, juce::Justification::centred, 1, 0.3f);
        });
    }
}

TEST_F (SmallKnobLooks, NumberBoxShowsNameValueAndBar)
{
    struct Case { const char* name; double value; int barRight; const char* label; };
    // The bar's right edge is trunc(value x 80). The label is the name followed by a whole number.
    // In these cases only "Smth " adds "%", and a value of 1.0 shows 99.
    const Case cases[] = {
        { "Smth ", 1.0,   80, "Smth 99%" },
        { "Mix",   0.5,   40, "Mix50" },
        { "Mix",   0.0,    0, "Mix0" },
        { "Smth ", 0.333, 26, "Smth 33%" },   // 32.97 rounds to 33; the bar truncates 26.64
        { "Smth",  0.505, 40, "Smth50" },     // 50.5 rounds to the even 50
    };

    VekCLAF_NumbBoxSlider look;

    for (const auto& c : cases)
    {
        Knob k (80, 21, c.name);
        // A range of 0..1 makes the value the fraction shown by the bar.
        k.slider.setRange (0.0, 1.0);
        EXPECT_EQ (countDifferences (numberBox (look, k, c.value), expectedNumberBox (80, 21, c.barRight, c.label)), 0)
            << "\"" << c.name << "\" at " << c.value;
    }
}

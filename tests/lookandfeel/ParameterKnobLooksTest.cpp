/*
 * Tests the parameter knob looks by painting a slider through each look and then checking the
 * result. Some checks sample single pixels at polar points around the knob centre. Others count
 * differing pixels against images drawn separately with the same text and colour helpers. The
 * constants below give the layout of a 100 x 130 knob, with angles measured clockwise from twelve
 * o'clock as JUCE's arc functions use them. Later tests cover the vowel knob. The final test
 * compares every look with referenceKnob, which redraws the whole knob from w and h alone for
 * several sizes, positions, names and enabled states.
 */
#include "KnobTestSupport.h"

#include "gui/lookandfeel/ParameterKnobLooks.h"

using namespace LookTest;
using namespace KnobTest;

namespace
{
    // A 100 x 130 knob: radius 46 about (50, 80.6); the arcs run at 0.9 of the radius.
    constexpr int knobW = 100, knobH = 130;
    constexpr float cx = 50.0f, cy = 0.62f * 130.0f, radius = 0.46f * 100.0f, arcRadius = 0.9f * radius;
    // The sweep is 1.4π wide and passes twelve o'clock (2π) at position 0.5, which is where the
    // bipolar looks put their centre.
    const float startAngle = 1.3f * pi, endAngle = 2.7f * pi;

    // Maps a 0..1 position linearly onto the sweep. For example, angleAt(0.4) = 1.3π + 0.4 x 1.4π
    // = 1.86π.
    float angleAt (float position)    { return startAngle + position * (endAngle - startAngle); }

    // The title strip and the legend strip of a 100 x 130 slider.
    const juce::Rectangle<int> nameStrip (0, 0, 100, 24);          // name area (0, 1, 100, 23)
    // The strip starts at trunc(0.85 x 130) = 110. Its area is inset trunc(0.05 x 100) = 5 on each
    // side and is one row shorter than the strip.
    const juce::Rectangle<int> legendStrip (0, 110, 100, 20);      // legend area (5, 110, 90, 19)

    // Renders only the title, placed as the looks place it, so a comparison limited to nameStrip
    // checks the title alone.
    juce::Image title (const juce::String& name, float height, juce::Colour colour)
    {
        return render (knobW, knobH, [&] (juce::Graphics& g) { drawText (g, name, "Robot Bold", height, colour, { 0, 1, 100, 23 }); });
    }

    struct ParameterKnobLooks : public WithDefaultLook {};
}

TEST_F (ParameterKnobLooks, UnipolarValueArcBackgroundAndDisc)
{
    // Points on the upper half: the disc's shadow falls down and to the right.
    Tavrel_CLAF_DelayPanelParamKnob_UniType look;
    Knob k (knobW, knobH, "Level");
    const auto image = k.paint (look, 0.4f);

    const auto valueAngle = angleAt (0.4f);
    // Halfway between the start and the value angle lies inside the value arc, which is drawn in
    // the track colour brightened by 0.15.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, (startAngle + valueAngle) / 2.0f), track.brighter (0.15f))) << "value arc";
    // 0.3π is the same direction as 2.3π. That is past the value at 1.86π but before the end at
    // 2.7π, so only the background arc shows there.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, 0.3f * pi), outline)) << "background arc past the value";
    // A point 20 px out, at a right angle to the pointer, lands on the innermost disc fill clear
    // of the pointer.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 20.0f, valueAngle - 0.5f * pi), juce::Colour (0xFF373737))) << "disc beside the pointer";
    // The pointer is translucent, so the expected colour is its blend over the disc. Before
    // rotation it spans 0.33r = 15.18 px towards the value and 0.32r = 14.72 px back, so 8 px lies
    // on it in both directions.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 8.0f, valueAngle), juce::Colour (0xFF373737).overlaidWith (juce::Colour (0x73000000)), 2))
        << "pointer towards the value";
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 8.0f, valueAngle + pi), juce::Colour (0xFF373737).overlaidWith (juce::Colour (0x73000000)), 2))
        << "pointer on the other side";
    // At 22 px, beyond the pointer's 15.18 px reach, only the disc shows.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 22.0f, valueAngle), juce::Colour (0xFF373737))) << "pointer ends at 0.33 of the radius";
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "no corner marks without hover";
}

TEST_F (ParameterKnobLooks, UnipolarPointerOnlyWhileEnabled)
{
    Tavrel_CLAF_DelayPanelParamKnob_UniType look;
    Knob k (knobW, knobH, "Level");
    // Disabling the slider must remove the unipolar pointer but leave the title in the text
    // colour.
    k.slider.setEnabled (false);

    const auto image = k.paint (look, 0.4f);
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 8.0f, angleAt (0.4f)), juce::Colour (0xFF373737))) << "no pointer";
    EXPECT_EQ (countDifferences (image, title ("Level", 22.0f, text), nameStrip), 0) << "title in the text colour";
}

TEST_F (ParameterKnobLooks, TitleTruncatesItsHeightInTheTopStrip)
{
    // Each look is created with new and taken by a unique_ptr at the top of the loop body, so it
    // is destroyed at the end of its iteration.
    for (auto* look : std::initializer_list<juce::LookAndFeel*> { new Tavrel_CLAF_DelayPanelParamKnob_UniType(),
                                                                  new Tavrel_CLAF_DelayPanelParamKnob_BiType() })
    {
        std::unique_ptr<juce::LookAndFeel> owner (look);
        Knob k (knobW, knobH, "Feedback");
        const auto image = k.paint (*look, 0.3f);

        // The strip is 23 high: 0.999 x 23 = 22.98 truncates to 22.
        EXPECT_EQ (countDifferences (image, title ("Feedback", 22.0f, text), nameStrip), 0);
        // A font one pixel taller must give a different strip, which shows the height is truncated
        // rather than rounded up to 23.
        EXPECT_NE (countDifferences (image, title ("Feedback", 23.0f, text), nameStrip), 0);
    }
}

TEST_F (ParameterKnobLooks, BipolarArcGrowsFromTheTopOutsideTheDeadZone)
{
    // arcFrom and arcTo are the expected arc ends, measured from twelve o'clock. Equal ends mean
    // no value arc is expected. markerFull expects the marker in the plain track colour.
    struct Case { const char* name; float position; float arcFrom, arcTo; bool markerFull; };
    const Case cases[] = {
        { "left of centre",            0.25f, -0.08f * pi, -0.35f * pi, false },
        { "right of centre",           0.75f,  0.08f * pi,  0.35f * pi, false },
        { "just past the dead zone",   0.6f,   0.08f * pi,  0.14f * pi, false },
        { "exact centre",              0.5f,   0.0f, 0.0f, true },
        { "inside the dead zone",      0.52f,  0.0f, 0.0f, false },
    };

    for (auto* look : std::initializer_list<juce::LookAndFeel*> { new Tavrel_CLAF_DelayPanelParamKnob_BiType(),
                                                                  new Tavrel_DelayPanelFlatKnobBi() })
    {
        std::unique_ptr<juce::LookAndFeel> owner (look);

        for (const auto& c : cases)
        {
            Knob k (knobW, knobH, "Width");
            const auto image = k.paint (*look, c.position);
            // Twelve o'clock on the arc circle sits in the background gap. With no value arc there
            // it must stay fully transparent.
            const auto top = pixelAt (cx, cy, arcRadius, 0.0f);

            if (c.arcFrom != c.arcTo)
                EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, (c.arcFrom + c.arcTo) / 2.0f), track)) << c.name;
            else
                EXPECT_EQ (image.getPixelAt (top.x, top.y).getAlpha(), 0) << c.name << ": no value arc";

            // The marker triangle spans rows 29 to 37 under the gap.
            EXPECT_TRUE (pixelIs (image, 50, 31, c.markerFull ? track : track.darker (0.6f))) << c.name << ": marker";
        }
    }
}

TEST_F (ParameterKnobLooks, BipolarBackgroundLeavesAGapAtTwelve)
{
    Tavrel_CLAF_DelayPanelParamKnob_BiType look;
    Knob k (knobW, knobH, "Width");
    // At 0.5 no value arc is drawn, so both sample points show the background only.
    const auto image = k.paint (look, 0.5f);

    // ±0.3π lie inside the two background spans, on either side of the gap from 1.92π to 2.08π.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, -0.3f * pi), outline)) << "left half";
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, 0.3f * pi), outline)) << "right half";
}

TEST_F (ParameterKnobLooks, BipolarPointerShowsEvenWhileDisabled)
{
    Tavrel_CLAF_DelayPanelParamKnob_BiType look;
    Knob k (knobW, knobH, "Width");
    k.slider.setEnabled (false);
    const auto image = k.paint (look, 0.4f);
    // Unlike the unipolar look, the bipolar look still draws its pointer over the disc when the
    // slider is disabled.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 8.0f, angleAt (0.4f)), juce::Colour (0xFF373737).overlaidWith (juce::Colour (0x73000000)), 2));
}

TEST_F (ParameterKnobLooks, LegendsByTheSlidersName)
{
    // A null left or right means no legend is expected. height is the expected font size, taken
    // from the legend area's 19 rows.
    struct Case { const char* name; const char* left; const char* right; float height; };
    const Case cases[] = {
        { "Pan",   "L", "R", 17.0f },   // 0.92 x 19 = 17.48
        { "Width", "-", "+", 20.0f },   // 1.1 x 19 = 20.9
        { "Low",   "-", "+", 20.0f },
        { "Mid",   "-", "+", 20.0f },
        { "High",  "-", "+", 20.0f },
        { "Gain",  "-", "+", 20.0f },
        { "Tilt",  nullptr, nullptr, 0.0f },
        { "pan",   nullptr, nullptr, 0.0f },
        { "Gain ", nullptr, nullptr, 0.0f },
    };

    struct LookCase { const char* name; juce::LookAndFeel* look; juce::Colour titleColour; };
    Tavrel_CLAF_DelayPanelParamKnob_BiType parameter;
    Tavrel_DelayPanelFlatKnobBi flat;
    const LookCase looks[] = {
        { "parameter knob", &parameter, text },
        { "flat knob", &flat, track.withAlpha ((juce::uint8) 0x7F) },
    };

    for (const auto& l : looks)
        for (const auto& c : cases)
        {
            Knob k (knobW, knobH, c.name);
            // "Xyz" gets no legend, so its image with the letters added on top gives the expected
            // strip. Only legendStrip is compared, so the differing titles play no part.
            Knob plain (knobW, knobH, "Xyz");
            const auto image = k.paint (*l.look, 0.3f);

            auto expected = plain.paint (*l.look, 0.3f);

            if (c.left != nullptr)
            {
                juce::Graphics g (expected);
                const juce::Rectangle<int> area (5, 110, 90, 19);
                // The legend colour is the look's title colour darkened by 0.4. That is the text
                // colour for the parameter knob and the track colour at alpha 0x7F for the flat
                // knob.
                const auto colour = l.titleColour.darker (0.4f);
                drawText (g, c.left, "Robot Bold", c.height, colour, area, juce::Justification::bottomLeft);
                drawText (g, c.right, "Robot Bold", c.height, colour, area, juce::Justification::bottomRight);
            }

            EXPECT_EQ (countDifferences (image, expected, legendStrip), 0) << l.name << ", slider \"" << c.name << "\"";
        }
}

TEST_F (ParameterKnobLooks, FlatUnipolarKnobInShadesOfTheTrackColour)
{
    Tavrel_DelayPanelFlatKnobUni look;
    Knob k (knobW, knobH, "Time");
    const juce::Colour black (0xFF000000);
    // Painted over black, so each translucent layer is expected as its blend onto black.
    const auto image = k.paint (look, 0.75f, startAngle, endAngle, black);
    const auto valueAngle = angleAt (0.75f);

    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, (startAngle + valueAngle) / 2.0f), track.brighter (0.15f))) << "value arc";
    // Position 0.92 lies past the 0.75 value, on the background arc only.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, arcRadius, angleAt (0.92f)),
                          black.overlaidWith (track.darker (0.6f).withAlpha ((juce::uint8) 0x59)), 2)) << "background arc";
    // The foot is a pie segment between 0.95 and 1 of the radius, around six o'clock. 0.975r at
    // angle π is its middle.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 0.975f * radius, pi),
                          black.overlaidWith (track.darker (0.8f).withAlpha ((juce::uint8) 0x7F)), 2)) << "foot ring";
    // 5 px from the centre lies inside the inner circle, which has a radius of 0.26 of the disc
    // diameter. Flat looks draw no pointer over it.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 5.0f, 1.0f),
                          black.overlaidWith (track.darker (0.5f).withAlpha ((juce::uint8) 0x3A)), 2)) << "inner circle, no pointer";
    // Flat looks draw no disc, so the band between the inner circle and the arc stays black.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 28.0f, 2.0f), black)) << "no disc between the inner circle and the arc";

    const auto titleImage = render (knobW, knobH, [&] (juce::Graphics& g) {
        g.fillAll (black);
        drawText (g, "Time", "Robot Bold", 22.0f, track.withAlpha ((juce::uint8) 0x7F), { 0, 1, 100, 23 });
    });
    EXPECT_EQ (countDifferences (image, titleImage, nameStrip), 0) << "title in the track colour at alpha 0x7F";
}

TEST_F (ParameterKnobLooks, OneWidthKeepsTheGeometryOfTheFirstKnob)
{
    // One look instance paints two knobs of different heights in turn.
    Tavrel_CLAF_DelayPanelParamKnob_UniType shared;
    Knob tall (knobW, knobH, "Level");
    Knob shorter (knobW, 100, "Level");

    // The first paint, at 100 x 130, sets the geometry the shared look keeps for later paints.
    tall.paint (shared, 0.4f);
    // The 100-high knob is drawn with the centre y of the 130-high one, 80.6.
    const auto kept = shorter.paint (shared, 0.4f);

    Tavrel_CLAF_DelayPanelParamKnob_UniType fresh;
    const auto own = shorter.paint (fresh, 0.4f);

    // The background arc where the 130-high knob has it, not where a 100-high one would.
    EXPECT_TRUE (pixelIs (kept, pixelAt (cx, cy, arcRadius, 0.3f * pi), outline));
    EXPECT_FALSE (pixelIs (own, pixelAt (cx, cy, arcRadius, 0.3f * pi), outline));
    // A fresh look places the centre at 0.62 x 100 = 62.
    EXPECT_TRUE (pixelIs (own, pixelAt (cx, 62.0f, arcRadius, 0.3f * pi), outline));
}

TEST_F (ParameterKnobLooks, WidthZeroFirstLeavesTheCacheEmpty)
{
    Tavrel_CLAF_DelayPanelParamKnob_UniType look;
    Knob k (knobW, knobH, "Level");

    // A zero-width draw paints nothing. The test then expects the next full-size paint to match a
    // fresh look, meaning that draw stored no geometry.
    EXPECT_EQ (countPainted (k.paintAt (look, 0, 0, 0, knobH, 0.75f)), 0);

    Tavrel_CLAF_DelayPanelParamKnob_UniType fresh;
    EXPECT_EQ (countDifferences (k.paint (look, 0.75f), k.paint (fresh, 0.75f)), 0);
}

TEST_F (ParameterKnobLooks, DrawAreaOffsetMovesTheKnobNotTheTitle)
{
    Tavrel_CLAF_DelayPanelParamKnob_UniType look;
    Knob k (120, 150, "Level");
    const auto image = k.paintAt (look, 10, 12, 100, 130, 0.4f);

    // Centre (10 + 50, 12 + 80.6); title strip from the slider's own 150 pixels: 150 - 123 = 27 high.
    EXPECT_TRUE (pixelIs (image, pixelAt (60.0f, 12.0f + cy, arcRadius, 0.3f * pi), outline));
    const auto expectedTitle = render (120, 150, [] (juce::Graphics& g) {
        // The title area here is 26 rows, so the font is trunc(0.999 x 26) = 25.
        drawText (g, "Level", "Robot Bold", (float) trunc (0.999f * 26.0f), text, { 0, 1, 120, 26 });
    });
    // Only the 27-row strip is compared, because the knob itself is drawn at the offset.
    EXPECT_EQ (countDifferences (image, expectedTitle, { 0, 0, 120, 27 }), 0);
}

//==============================================================================
namespace
{
    // The vowel knob's disc and text area, from the ring segment's bounds as the look builds them.
    juce::Rectangle<int> vowelArea (int w, int h)
    {
        // These use the same factors as the knob: radius 0.46 w, and centre at 0.5 w and 0.62 h.
        const auto r = 0.46f * (float) w, x0 = 0.5f * (float) w, y0 = 0.62f * (float) h;
        juce::Path ring;
        // Only this ring's bounds are used. The disc diameter is their height less two margins of
        // roundEven(2r x 0.008). For w = 100 that is 0.736, which rounds to 1.
        ring.addPieSegment ({ x0 - r, y0 - r, 2.0f * r, 2.0f * r }, 1.3f * pi, 2.7f * pi, 0.87f);
        ring.closeSubPath();

        const auto d = std::max (0.0f, ring.getBounds().getHeight() - 2.0f * (float) roundEven (2.0f * r * 0.008f));
        // The side is the diameter less the 1.96 and 1.82 insets of the two inner fills, with each
        // step clamped at zero as in referenceKnob.
        const auto side = std::max (0.0f, std::max (0.0f, d - 1.96f) - 1.82f);
        const auto s = roundEven (side);
        // The square is centred on trunc(x0). Its top is trunc(0.346 h), which is 44 for h = 130.
        return { trunc (x0) - s / 2, trunc (0.346f * (float) h), s, s };
    }
}

TEST_F (ParameterKnobLooks, VowelKnobShowsTheVowelOfTheRoundedValue)
{
    struct Case { double value; const char* vowel; };
    // The expected vowels show halves rounding away from zero: 1.5 gives the third vowel and 2.5
    // the fourth. -0.5 and 4.5 round outside 0..4 and show nothing, as does 7.
    const Case cases[] = {
        { 0.0, "aaa" }, { 1.0, "eee" }, { 2.0, "ooo" }, { 3.0, "iii" }, { 4.0, "uuu" },
        { 1.5, "ooo" }, { 2.5, "iii" }, { -0.4, "aaa" }, { 4.49, "uuu" },
        { 4.5, nullptr }, { -0.5, nullptr }, { 7.0, nullptr },
    };

    Tavrel_CLAF_VowelKnob look;
    const auto area = vowelArea (knobW, knobH);

    for (const auto& c : cases)
    {
        Knob k (knobW, knobH, "Vowel");
        // A -10..10 range allows values below 0 and above 4.
        k.slider.setRange (-10.0, 10.0);
        k.slider.setValue (c.value, juce::dontSendNotification);
        const auto image = k.paint (look, 0.3f);

        Knob none (knobW, knobH, "Vowel");
        none.slider.setRange (-10.0, 10.0);
        // Value 9 shows no vowel, so this is the knob without text.
        none.slider.setValue (9.0, juce::dontSendNotification);
        auto expected = none.paint (look, 0.3f);

        if (c.vowel != nullptr)
        {
            juce::Graphics g (expected);
            // The font is trunc(0.49 x the text area's height).
            drawText (g, c.vowel, "Robot Bold", (float) trunc (0.49f * (float) area.getHeight()), juce::Colour (0x988FF0DC), area);
        }

        EXPECT_EQ (countDifferences (image, expected), 0) << "value " << c.value;
    }
}

TEST_F (ParameterKnobLooks, VowelKnobRingsAndDisc)
{
    Tavrel_CLAF_VowelKnob look;
    Knob k (knobW, knobH, "Vowel");
    k.slider.setRange (-10.0, 10.0);
    k.slider.setValue (9.0, juce::dontSendNotification);
    const auto image = k.paint (look, 0.4f);

    // Ring segments between 0.87 and 1 of the radius, no pointer.
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 0.935f * radius, (startAngle + angleAt (0.4f)) / 2.0f), track)) << "value segment";
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 0.935f * radius, 0.3f * pi), outline)) << "background segment";
    EXPECT_TRUE (pixelIs (image, pixelAt (cx, cy, 8.0f, angleAt (0.4f)), juce::Colour (0xFF303030))) << "disc, no pointer";
    // The vowel look's title font is trunc(0.995 x 23) = 22, not the parameter knobs' 0.999
    // factor.
    EXPECT_EQ (countDifferences (image, title ("Vowel", (float) trunc (0.995f * 23.0f), text), nameStrip), 0) << "title";
}

//==============================================================================
namespace
{
    // Holds the settings in which the four looks differ for the reference drawing.
    struct ReferenceStyle
    {
        // When set, the reference draws the split background, the dead-zone value arc, the marker
        // and the "Pan"/"Gain" legends.
        bool bipolar;
        // When set, the reference draws no disc and no pointer, adds an inner circle, and uses
        // track shades for the foot, background and title.
        bool flat;
        float arcThickness;   // share of the width
    };

    void fillStroked (juce::Graphics& g, juce::Path arc, float thickness, juce::Colour colour)
    {
        // Replaces the arc with its stroked outline, with rounded caps, in place, then fills it.
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (arc, arc);
        g.setColour (colour);
        g.fillPath (arc);
    }

    // Each pair is a start and end angle, clockwise from twelve o'clock. Each span starts a new
    // sub-path, so separate spans are not joined.
    juce::Path centredArc (float x0, float y0, float r, std::initializer_list<std::pair<float, float>> spans)
    {
        juce::Path p;

        for (auto span : spans)
            p.addCentredArc (x0, y0, r, r, 0.0f, span.first, span.second, true);

        return p;
    }

    // The knob drawn step by step from its definition, at (0, 0, w, h) and not hovered.
    juce::Image referenceKnob (int w, int h, const juce::String& name, float pos, bool enabled, const ReferenceStyle& s)
    {
        return render (w, h, [&] (juce::Graphics& g) {
            const auto fw = (float) w, fh = (float) h;
            const auto r = 0.46f * fw, x0 = 0.5f * fw, y0 = 0.62f * fh;
            const juce::Rectangle<float> box (x0 - r, y0 - r, 2.0f * r, 2.0f * r);
            const auto angle = startAngle + pos * (endAngle - startAngle);
            // The offset is measured from twelve o'clock and runs from -0.7π to 0.7π. The bipolar
            // arc ends there, while angle is absolute.
            const auto offset = (pos - 0.5f) * (endAngle - startAngle);
            const auto thickness = s.arcThickness * fw;
            const auto titleColour = s.flat ? track.withAlpha ((juce::uint8) 0x7F) : text;

            juce::Path foot;
            // The foot surrounds six o'clock. The flat foot is narrower and thinner (-0.825π to
            // -1.175π at 0.95) than the other (-0.8π to -1.2π at 0.87).
            foot.addPieSegment (box, s.flat ? -0.825f * pi : -0.8f * pi, s.flat ? -1.175f * pi : -1.2f * pi, s.flat ? 0.95f : 0.87f);
            foot.closeSubPath();
            g.setColour (s.flat ? track.darker (0.8f).withAlpha ((juce::uint8) 0x7F) : outline.brighter (0.3f));
            g.fillPath (foot);

            // The bipolar background leaves a ±0.08π gap at twelve, the same width as the dead
            // zone.
            auto background = s.bipolar ? centredArc (x0, y0, 0.9f * r, { { 1.3f * pi, 1.92f * pi }, { 2.08f * pi, 2.7f * pi } })
                                        : centredArc (x0, y0, 0.9f * r, { { 1.3f * pi, 2.7f * pi } });
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (background, background);
            g.setColour (s.flat ? track.darker (0.6f).withAlpha ((juce::uint8) 0x59) : outline);
            g.fillPath (background);

            // The disc diameter follows from the stroked background's height, so it depends on the
            // arc thickness too.
            const auto d = std::max (0.0f, background.getBounds().getHeight() - 2.0f * (float) roundEven (2.0f * r * 0.008f));
            const juce::Rectangle<float> disc (x0 - d / 2.0f, y0 - d / 2.0f, d, d);

            if (s.bipolar)
            {
                // Draws only past the dead zone, from its edge out to the offset. Positions 0.5
                // and 0.53 (offset 0.042π) draw no arc.
                if (pos < 0.5f && offset < -0.08f * pi)
                    fillStroked (g, centredArc (x0, y0, 0.9f * r, { { -0.08f * pi, offset } }), thickness, track);
                else if (pos > 0.5f && offset > 0.08f * pi)
                    fillStroked (g, centredArc (x0, y0, 0.9f * r, { { 0.08f * pi, offset } }), thickness, track);

                juce::Path marker;
                // For 100 x 130 the corners are (43, 29), (57, 29) and the apex (50, 37).
                marker.addTriangle ((float) trunc (0.43f * fw), (float) trunc (0.23f * fh), (float) trunc (0.57f * fw),
                                    (float) trunc (0.23f * fh), x0, (float) trunc (0.29f * fh));
                // Exact float equality: only position 0.5 itself lights the marker.
                g.setColour (pos == 0.5f ? track : track.darker (0.6f));
                g.fillPath (marker);
            }
            else
            {
                fillStroked (g, centredArc (x0, y0, 0.9f * r, { { startAngle, angle } }), thickness, track.brighter (0.15f));
            }

            if (! s.flat)
            {
                juce::Path discPath;
                discPath.addEllipse (disc);
                // The shadow offset scales with the diameter, to the right and downwards.
                juce::DropShadow (juce::Colour (0x90000000), 4, { trunc (0.08f * d), trunc (0.17f * d) }).drawForPath (g, discPath);
                g.setColour (juce::Colour (0xFF303030));
                g.fillPath (discPath);
                // Each fill insets by 0.98 and then 0.91 per side, and its size is clamped at zero
                // for very small knobs.
                const auto s1 = std::max (0.0f, d - 1.96f), s2 = std::max (0.0f, s1 - 1.82f);
                g.setColour (juce::Colour (0xCC000000));
                g.fillEllipse (disc.getX() + 0.98f, disc.getY() + 0.98f, s1, s1);
                g.setColour (juce::Colour (0xFF373737));
                g.fillEllipse (disc.getX() + 0.98f + 0.91f, disc.getY() + 0.98f + 0.91f, s2, s2);
            }

            if (s.bipolar && (name == "Pan" || name == "Gain"))
            {
                const auto inset = trunc (0.05f * fw);
                const auto top = std::min (h, trunc (0.85f * fh));
                const auto strip = h - top;
                // For 41 x 57: inset trunc(2.05) = 2, top trunc(48.45) = 48 and strip 9, giving
                // the area (2, 48, 37, 8).
                const juce::Rectangle<int> area (inset, top, std::max (0, w - 2 * inset), strip - std::min (1, strip));
                // "Pan" uses 0.92 of the area height and "Gain" 1.1, truncated.
                const auto height = (float) trunc ((name == "Pan" ? 0.92f : 1.1f) * (float) area.getHeight());
                drawText (g, name == "Pan" ? "L" : "-", "Robot Bold", height, titleColour.darker (0.4f), area, juce::Justification::bottomLeft);
                drawText (g, name == "Pan" ? "R" : "+", "Robot Bold", height, titleColour.darker (0.4f), area, juce::Justification::bottomRight);
            }

            if (s.flat)
            {
                // The inner circle is inset 0.24 d on each side, leaving a 0.52 d circle.
                const juce::Rectangle<float> inner (disc.getX() + 0.24f * d, disc.getY() + 0.24f * d, d - 0.48f * d, d - 0.48f * d);
                g.setColour (track.darker (0.5f).withAlpha ((juce::uint8) 0x3A));
                g.fillEllipse (inner);
                g.setColour (track.withAlpha ((juce::uint8) 0x73));
                g.drawEllipse (inner, 1.0f);
            }
            else if (enabled || s.bipolar)
            {
                const auto pw = 0.21f * r;
                juce::Path pointer;
                // Before rotation the shape runs from 0.33r above the centre to 0.32r below, so
                // after rotating by angle its longer end points at the value.
                pointer.addRoundedRectangle (-pw / 2.0f, -0.33f * r, pw, 0.65f * r, 4.0f, 4.0f, true, true, true, true);
                pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (x0, y0));
                g.setColour (juce::Colour (0x73000000));
                g.fillPath (pointer);
                g.setColour (track.withAlpha ((juce::uint8) 0x19));
                g.strokePath (pointer, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }

            // For h = 95: 95 - trunc(77.9) = 18 rows, a 17-row name area, and a font of
            // trunc(16.98) = 16.
            const auto nameHeight = h - std::min (h, trunc (0.82f * fh));
            const juce::Rectangle<int> nameArea (0, std::min (1, nameHeight), w, nameHeight - std::min (1, nameHeight));
            drawText (g, name, "Robot Bold", (float) trunc (0.999f * (float) nameArea.getHeight()), titleColour, nameArea);
        });
    }
}

TEST_F (ParameterKnobLooks, WholeKnobMatchesItsStepByStepDrawing)
{
    // make builds a new look for each case, so no geometry is carried over from a previous size.
    struct LookCase { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; ReferenceStyle style; };
    const LookCase looks[] = {
        { "parameter, unipolar", [] { return std::make_unique<Tavrel_CLAF_DelayPanelParamKnob_UniType>(); }, { false, false, 0.065f } },
        { "parameter, bipolar",  [] { return std::make_unique<Tavrel_CLAF_DelayPanelParamKnob_BiType>(); },  { true, false, 0.088f } },
        { "flat, unipolar",      [] { return std::make_unique<Tavrel_DelayPanelFlatKnobUni>(); },            { false, true, 0.088f } },
        { "flat, bipolar",       [] { return std::make_unique<Tavrel_DelayPanelFlatKnobBi>(); },             { true, true, 0.088f } },
    };

    struct SizeCase { int w, h; };
    const SizeCase sizes[] = { { 100, 130 }, { 73, 95 }, { 41, 57 } };
    // 0.5 and 0.53 both fall in the bipolar dead zone, but only 0.5 fills the marker.
    const float positions[] = { 0.0f, 0.3f, 0.5f, 0.53f, 0.75f, 1.0f };
    const char* names[] = { "Pan", "Gain", "Level" };

    for (const auto& l : looks)
        for (const auto& size : sizes)
            for (auto pos : positions)
                for (auto* name : names)
                    for (auto enabled : { true, false })
                    {
                        auto look = l.make();
                        Knob k (size.w, size.h, name);
                        k.slider.setEnabled (enabled);
                        EXPECT_EQ (countDifferences (k.paint (*look, pos), referenceKnob (size.w, size.h, name, pos, enabled, l.style)), 0)
                            << l.name << ", " << size.w << " x " << size.h << ", position " << pos << ", \"" << name << "\""
                            << (enabled ? "" : ", disabled");
                    }
}

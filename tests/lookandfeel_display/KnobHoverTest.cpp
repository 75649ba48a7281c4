/*
 * Checks how several knob look-and-feels draw when the mouse is over them: corner marks, or a
 * frame, plus the slider's name drawn as a title in the track colour. Each test prepares a slider
 * with setUpKnob, adds it to the window fixture and hovers it. It then checks single pixels of a
 * snapshot against expected colours, or compares a region with an image that titleOnly draws with
 * nothing but the title. Each test finishes by clearing the slider's look-and-feel.
 */
#include "DisplayTestSupport.h"

#include "gui/lookandfeel/ParameterKnobLooks.h"
#include "gui/lookandfeel/SmallKnobLooks.h"

using namespace DisplayTest;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    // Four clearly different colours, so each pixel check shows which colour role drew it.
    const juce::Colour outline (0xFF2060A0), track (0xFF30C0A0), text (0xFFE0E0E0), highlight (0xFFFF8000);

    // Gives the slider rotary drag with no text box and an arc from start to end that stops at the
    // ends. The name is what the looks draw as the title. The value is set to 0.3 without
    // notifying listeners. The default arc runs from 1.3π to 2.7π.
    void setUpKnob (juce::Slider& slider, juce::LookAndFeel& look, const juce::String& name, float start = 1.3f * pi, float end = 2.7f * pi)
    {
        slider.setLookAndFeel (&look);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRotaryParameters (start, end, true);
        slider.setName (name);
        slider.setColour (juce::Slider::textBoxOutlineColourId, outline);
        slider.setColour (juce::Slider::trackColourId, track);
        slider.setColour (juce::Slider::textBoxTextColourId, text);
        slider.setColour (juce::Slider::textBoxHighlightColourId, highlight);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFF101418));
        slider.setValue (0.3, juce::dontSendNotification);
    }

    // Reference image the same size as the knob, holding only the name in "Robot Bold" at the
    // given height and colour inside area. Comparing against it checks the title alone.
    juce::Image titleOnly (int w, int h, const juce::String& name, juce::Rectangle<int> area, float height, juce::Colour colour)
    {
        return render (w, h, [&] (juce::Graphics& g) { drawText (g, name, "Robot Bold", height, colour, area); });
    }

    using KnobHover = WithWindow;
}

TEST_F (KnobHover, ParameterAndFlatKnobsShowCornerMarksAndTrackTitle)
{
    // A factory per case, so each pass gets a fresh look-and-feel of that type.
    struct Case { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; juce::Colour marks; };
    const Case cases[] = {
        { "parameter uni", [] { return std::make_unique<Tavrel_CLAF_DelayPanelParamKnob_UniType>(); }, highlight },
        { "parameter bi",  [] { return std::make_unique<Tavrel_CLAF_DelayPanelParamKnob_BiType>(); },  highlight },
        { "flat uni",      [] { return std::make_unique<Tavrel_DelayPanelFlatKnobUni>(); },            track.withAlpha ((juce::uint8) 0x3A) },
        { "flat bi",       [] { return std::make_unique<Tavrel_DelayPanelFlatKnobBi>(); },             track.withAlpha ((juce::uint8) 0x3A) },
    };

    for (const auto& c : cases)
    {
        auto look = c.make();
        juce::Slider knob;
        setUpKnob (knob, *look, "Level");
        // The snapshot coordinates below are local to this 100 × 130 knob.
        window.add (knob, { 20, 20, 100, 130 });

        const auto before = snapshot (knob);
        // A transparent corner before hovering shows the marks appear only on hover.
        EXPECT_EQ (before.getPixelAt (0, 0).getAlpha(), 0) << c.name;

        window.hover (knob);
        // Asserted so a hover that did not register stops the case rather than checking an
        // unhovered image.
        ASSERT_TRUE (knob.isMouseOverOrDragging()) << c.name;
        const auto hovered = snapshot (knob);

        // Marks 13 long and 5 thick on the corners; the title (strip 23 high, font 22) in the track colour.
        // Translucent marks read back with a few steps of rounding.
        EXPECT_TRUE (pixelIs (hovered, 1, 1, c.marks, 4)) << c.name << ": top-left mark";
        // (98, 128) lies inside the bottom-right mark, which is 5 thick, of the 100 × 130 knob.
        EXPECT_TRUE (pixelIs (hovered, 98, 128, c.marks, 4)) << c.name << ": bottom-right mark";
        EXPECT_TRUE (pixelIs (hovered, 10, 1, c.marks, 4)) << c.name << ": along the top";
        // x = 20 lies past the 13-pixel mark along the top edge.
        EXPECT_EQ (hovered.getPixelAt (20, 1).getAlpha(), 0) << c.name << ": the mark ends at 13";
        // Only the middle of the title strip is compared, x 20 to 80, so the corner marks at both
        // ends of the strip do not count as differences.
        EXPECT_EQ (countDifferences (hovered, titleOnly (100, 130, "Level", { 0, 1, 100, 23 }, 22.0f, track), { 20, 3, 60, 20 }), 0)
            << c.name << ": title";

        knob.setEnabled (false);
        // Lets the repaint caused by disabling happen before the next snapshot.
        settle();
        EXPECT_EQ (snapshot (knob).getPixelAt (1, 1).getAlpha(), 0) << c.name << ": a disabled knob shows no marks";

        // Leaves the knob unhovered, so the next case starts with no marks.
        window.moveAway();
        knob.setLookAndFeel (nullptr);
    }
}

TEST_F (KnobHover, ModulationKnobMarksAndTitle)
{
    Tavrel_CLAF_ModKnob_Bi look;
    juce::Slider knob;
    setUpKnob (knob, look, "1", 1.05f * pi, 2.95f * pi);
    window.add (knob, { 20, 20, 40, 40 });
    window.hover (knob);

    // Marks trunc(0.18 x 40) = 7 long, 2.8 thick; the title inside the ring in the track colour.
    const auto hovered = snapshot (knob);
    // The modulation look draws its marks in a brightened highlight colour rather than the plain
    // highlight.
    EXPECT_TRUE (pixelIs (hovered, 0, 0, highlight.brighter (0.3f), 1));
    // x = 9 is past the 7-pixel mark.
    EXPECT_EQ (hovered.getPixelAt (9, 0).getAlpha(), 0);
    // The title sits in a 16 × 16 square centred in the 40 × 40 ring; only its central 12 × 12 is
    // compared.
    EXPECT_EQ (countDifferences (hovered, titleOnly (40, 40, "1", { 12, 12, 16, 16 }, 15.0f, track), { 14, 14, 12, 12 }), 0);
    knob.setLookAndFeel (nullptr);
}

TEST_F (KnobHover, VowelKnobFramesTheWholeSlider)
{
    Tavrel_CLAF_VowelKnob look;
    juce::Slider knob;
    setUpKnob (knob, look, "Vowel");
    knob.setRange (0.0, 4.0);
    window.add (knob, { 20, 20, 100, 130 });
    window.hover (knob);

    const auto hovered = snapshot (knob);
    // (50, 0) is on the top edge midway across, where only a frame, and no corner mark, would
    // draw.
    EXPECT_TRUE (pixelIs (hovered, 50, 0, highlight)) << "a 1-pixel frame inside the bounds";
    EXPECT_EQ (countDifferences (hovered, titleOnly (100, 130, "Vowel", { 0, 1, 100, 23 }, 22.0f, track), { 20, 3, 60, 20 }), 0);
    knob.setLookAndFeel (nullptr);
}

TEST_F (KnobHover, NumberBoxOutlineEvenWhileDisabled)
{
    VekCLAF_NumbBoxSlider look;
    juce::Slider box;
    setUpKnob (box, look, "Mix");
    box.setRange (0.0, 1.0);
    // Disabled before hovering: unlike the knobs above, this look still outlines a disabled box.
    box.setEnabled (false);
    window.add (box, { 20, 20, 80, 20 });
    window.hover (box);

    const auto hovered = snapshot (box);
    // x = 79 is the last column of the 80-wide box.
    EXPECT_TRUE (pixelIs (hovered, 79, 10, outline)) << "frame on the right edge";
    box.setLookAndFeel (nullptr);
}

/*
 * Checks the three post-filter sub-panels (three-band EQ, state-variable and tilt) and the tilt
 * legend as components on their own. For each knob it checks the look, the text at 0 and at 0.5,
 * the value after a double-click and the popup shown while dragging, all driven by `KnobCase` rows
 * through `checkKnob`. No knob is attached to a host parameter, so `checkChangesNothing` moves
 * every slider and compares the rig's normalised values before and after. Layout is checked by
 * resizing a panel to four sizes and comparing child bounds through `checkBounds`, and drawing is
 * checked against pixel probes and reference renders.
 */
#include "common/DrawingTestSupport.h"
#include "common/PanelTestSupport.h"
#include "gui/panels/Tavrel_3BandEqPanel.h"
#include "gui/panels/Tavrel_SvfPanel.h"
#include "gui/panels/Tavrel_TiltPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace PanelTest;

namespace
{
    using R = juce::Rectangle<int>;

    // One row per rotary knob of a sub-panel, read by `checkKnob`.
    struct KnobCase
    {
        const char* name;
        // Points into the panel under test, so a row is valid only while that panel lives.
        Tavrel_PopupSlider* knob;
        // Compared with the knob's `displayKind`.
        int kind;
        // Picks the bipolar or the unipolar knob look the knob must carry.
        bool bipolar;
        // The value expected after a double-click from 0.25; empty means the knob has no
        // double-click value and stays at 0.25.
        std::optional<double> doubleClick;
        // Used only to label failure messages.
        const char* id;
        juce::StringArray textsAtZero; // the exponentials may land a hair low
        // The accepted texts at 0.5, where the exponential frequency scales give the mid value,
        // e.g. 109.54 Hz for the low band.
        juce::StringArray textsAtHalf;
    };

    // The set-up every sub-panel knob gets, its start at 0 and its double-click.
    void checkKnob (PostFilterSubPanel& panel, Tavrel_GuiCommon& looks, const KnobCase& c)
    {
        // `panel` is the expected parent and `looks` the owner of the two knob looks; the
        // sub-panel tests pass the same panel for both.
        auto& knob = *c.knob;
        // Casting one branch gives the conditional operator a common pointer type.
        const juce::LookAndFeel* look = c.bipolar ? static_cast<juce::LookAndFeel*> (&looks.delayPanelParamKnobBiTypeLook)
                                                  : &looks.delayPanelParamKnobUniTypeLook;
        EXPECT_EQ (knob.getName(), c.name);
        EXPECT_EQ (knob.displayKind, c.kind) << c.id;
        EXPECT_EQ (&knob.getLookAndFeel(), look) << c.id;
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << c.id;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << c.id;
        EXPECT_EQ (knob.getRotaryParameters().startAngleRadians, 4.0840702f) << c.id;
        EXPECT_EQ (knob.getRotaryParameters().endAngleRadians, 8.4823008f) << c.id;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF434343u) << c.id;
        EXPECT_EQ (knob.findColour (juce::Slider::trackColourId).getARGB(), 0xFF62EACEu) << c.id;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFCFCFCFu) << c.id;
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF565656u) << c.id;
        EXPECT_EQ (knob.getParentComponent(), &panel) << c.id;

        // Inert: the range 0 to 1, starting at 0.
        EXPECT_EQ (knob.getMinimum(), 0.0) << c.id;
        // Minimum 0, maximum 1 and interval 0 make a continuous 0 to 1 range with no snapping to
        // steps.
        EXPECT_EQ (knob.getMaximum(), 1.0) << c.id;
        EXPECT_EQ (knob.getInterval(), 0.0) << c.id;
        EXPECT_EQ (knob.getValue(), 0.0) << c.id;
        // The text at 0 must match one of the accepted spellings exactly.
        EXPECT_TRUE (c.textsAtZero.contains (knob.getTextFromValue (knob.getValue())))
            << c.id << ": " << knob.getTextFromValue (knob.getValue());

        // Starts away from both 0 and the double-click value, so a missing double-click value
        // leaves 0.25 in place and a present one visibly moves the knob.
        knob.setValue (0.25);
        doubleClick (knob);
        EXPECT_EQ (knob.getValue(), c.doubleClick.value_or (0.25)) << c.id << ": double-click";

        // Set directly, without a gesture, so the text reflects exactly 0.5.
        knob.setValue (0.5);
        EXPECT_TRUE (c.textsAtHalf.contains (knob.getTextFromValue (knob.getValue())))
            << c.id << ": " << knob.getTextFromValue (knob.getValue());
        EXPECT_TRUE (showsPopupWhileDragged (knob)) << c.id;
    }

    // Moving every slider of the panel changes no host parameter.
    void checkChangesNothing (Rig& rig, juce::Component& panel)
    {
        // Runs pending asynchronous work first, so updates left over from construction do not
        // count as changes made by the sliders.
        MessageLoop::drain();
        const auto before = rig.allNormalisedValues();

        // Only direct children that are sliders are moved; legends and other children are skipped.
        for (auto* child : panel.getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                slider->setValue (0.8, juce::sendNotificationSync);

        // Lets any asynchronous parameter write that a slider might trigger land before comparing.
        MessageLoop::drain();
        EXPECT_EQ (rig.allNormalisedValues(), before);
    }

    // Each entry pairs a child with its expected bounds after the panel is set to `w` by `h`.
    void checkBounds (juce::Component& panel, int w, int h, std::initializer_list<std::pair<juce::Component*, R>> expected)
    {
        // JUCE lays out only when the size actually changes, so consecutive calls on one panel
        // must use different sizes for the check to see a fresh layout.
        panel.setSize (w, h);
        int i = 0;

        // The entry index and the child's name locate a failing entry, since several children
        // share names such as "Freq".
        for (const auto& [component, bounds] : expected)
            EXPECT_EQ (component->getBounds(), bounds) << w << " x " << h << ", entry " << i++ << " (" << component->getName() << ")";
    }
}

TEST (ThreeBandEqPanel, KnobsAreInertAndShowTheirUnits)
{
    Rig rig;
    // Built at the sub-panel's design size, 178 by 186.
    auto panel = build<Tavrel_3BandEqPanel> (178, 186, rig.state());

    // Gains are bipolar and double-click to 0.5 (0.00 dB); frequencies also accept a text one
    // hundredth below the range start, because the exponential mapping can land just under it.
    const KnobCase cases[] = {
        { "Low", &panel->lowGainKnob, 13, true, 0.5, "postfilter_threeband_lowgain", { "-24.00 dB" }, { "0.00 dB" } },
        { "Mid", &panel->midGainKnob, 15, true, 0.5, "postfilter_threeband_midgain", { "-24.00 dB" }, { "0.00 dB" } },
        { "High", &panel->highGainKnob, 17, true, 0.5, "postfilter_threeband_highgain", { "-24.00 dB" }, { "0.00 dB" } },
        { "Freq", &panel->lowFreqKnob, 14, false, 0.5, "postfilter_threeband_lowfreq", { "30 Hz", "29.99 Hz" }, { "109.54 Hz" } },
        { "Freq", &panel->midFreqKnob, 16, false, 0.5, "postfilter_threeband_midfreq", { "200 Hz", "199.99 Hz" }, { "1000 Hz", "999.99 Hz" } },
        { "Freq", &panel->highFreqKnob, 18, false, 0.5, "postfilter_threeband_highfreq", { "2500 Hz", "2499.99 Hz" }, { "5477.22 Hz" } },
    };

    // The panel serves both as parent and as the owner of the looks.
    for (const auto& c : cases)
        checkKnob (*panel, *panel, c);

    // Six slots, one per knob, all empty: no knob is bound to a host parameter.
    EXPECT_EQ (panel->attachments.size(), 6u);

    for (const auto& attachment : panel->attachments)
        EXPECT_EQ (attachment, nullptr);

    // Only works because the attachments above are empty; any bound slider would move a host
    // value.
    checkChangesNothing (rig, *panel);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (ThreeBandEqPanel, GainsCatchTheCentreWhenDragged)
{
    Rig rig;
    auto panel = build<Tavrel_3BandEqPanel> (178, 186, rig.state());

    // A vertical drag of d pixels from 0 asks for d / 250.
    for (auto* gain : { &panel->lowGainKnob, &panel->midGainKnob, &panel->highGainKnob })
    {
        gain->setValue (0.0);
        // 123 pixels up asks for 123 / 250 = 0.492, which must land on the centre 0.5 for a gain.
        SliderGesture (*gain).moveBy (0.0f, -123.0f);
        EXPECT_EQ (gain->getValue(), 0.5) << gain->getName();
        EXPECT_EQ (gain->getTextFromValue (gain->getValue()), "0.00 dB");
    }

    // The frequency knob gets the same drag as a control case.
    panel->lowFreqKnob.setValue (0.0);
    SliderGesture (panel->lowFreqKnob).moveBy (0.0f, -123.0f);
    // Here 0.492 stays as asked, so the catch at the centre applies only to the gains.
    EXPECT_NE (panel->lowFreqKnob.getValue(), 0.5);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (ThreeBandEqPanel, BoundsAtExampleSizes)
{
    Rig rig;
    // Constructed directly rather than through `build`, so it starts at size 0 and the first
    // `expect` call performs a real resize.
    Tavrel_3BandEqPanel p (rig.state());
    auto expect = [&] (int w, int h, R lowGain, R lowFreq, R midGain, R midFreq, R highGain, R highFreq) {
        checkBounds (p, w, h, { { &p.lowGainKnob, lowGain }, { &p.lowFreqKnob, lowFreq }, { &p.midGainKnob, midGain },
                                { &p.midFreqKnob, midFreq }, { &p.highGainKnob, highGain }, { &p.highFreqKnob, highFreq } });
    };

    // The sub-panel at the editor's design size.
    expect (178, 186, { 6, 14, 48, 62 }, { 6, 98, 48, 62 }, { 65, 14, 48, 62 }, { 65, 98, 48, 62 }, { 124, 14, 48, 62 }, { 124, 98, 48, 62 });
    // Twice the design size, to check that positions and sizes scale.
    expect (356, 372, { 13, 27, 96, 124 }, { 13, 196, 96, 124 }, { 130, 27, 96, 124 }, { 130, 196, 96, 124 },
            { 247, 27, 96, 124 }, { 247, 196, 96, 124 });
    // Well under half size, where rounding dominates the small bounds.
    expect (71, 74, { 3, 6, 19, 24 }, { 3, 39, 19, 24 }, { 27, 6, 19, 24 }, { 27, 39, 19, 24 }, { 50, 6, 19, 24 }, { 50, 39, 19, 24 });
    // A size slightly above the design size that is not a simple multiple of it.
    expect (203, 211, { 8, 16, 55, 71 }, { 8, 112, 55, 71 }, { 75, 16, 55, 71 }, { 75, 112, 55, 71 }, { 141, 16, 55, 71 },
            { 141, 112, 55, 71 });
}

TEST (SvfPanel, KnobsMorphAndModulationAmountsAreInert)
{
    Rig rig;
    auto panel = build<Tavrel_SvfPanel> (178, 186, rig.state());

    // Cutoff and Reso are unipolar and double-click to 0.5.
    const KnobCase cases[] = {
        { "Cutoff", &panel->cutoffKnob, 19, false, 0.5, "postfilter_svf_cf", { "50 Hz", "49.99 Hz" }, { "948.68 Hz" } },
        { "Reso", &panel->resoKnob, 20, false, 0.5, "postfilter_svf_reso", { "0" }, { "50" } },
    };

    for (const auto& c : cases)
        checkKnob (*panel, *panel, c);

    // The morph control is a linear slider with its own look, no popup, and a double-click back to
    // 0.5.
    auto& morph = panel->morphSlider;
    EXPECT_EQ (morph.getName(), "Morph");
    EXPECT_EQ (&morph.getLookAndFeel(), &panel->svfMorphSliderLook);
    EXPECT_EQ (morph.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (morph.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (morph.findColour (juce::Slider::backgroundColourId).getARGB(), 0xFF161616u);
    EXPECT_EQ (morph.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF434343u);
    EXPECT_EQ (morph.findColour (juce::Slider::trackColourId).getARGB(), 0xFF161616u);
    EXPECT_EQ (morph.findColour (juce::Slider::thumbColourId).getARGB(), 0xFF1CCAA7u);
    EXPECT_EQ (morph.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFCFCFCFu);
    EXPECT_EQ (morph.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF565656u);
    EXPECT_EQ (morph.getMaximum(), 1.0);
    EXPECT_FALSE (showsPopupWhileDragged (morph));
    // Set away from 0.5 so the double-click has something to undo.
    morph.setValue (0.9);
    doubleClick (morph);
    EXPECT_EQ (morph.getValue(), 0.5);

    // The two cutoff modulation knobs share the bipolar modulation look and double-click to 0.5
    // from 0.1.
    for (int i = 0; i < 2; ++i)
    {
        auto& mod = panel->cutoffModKnobs[(size_t) i];
        EXPECT_EQ (mod.getName(), i == 0 ? "1" : "2");
        EXPECT_EQ (mod.displayKind, 0);
        EXPECT_EQ (&mod.getLookAndFeel(), &panel->modKnobBiLook);
        EXPECT_EQ (mod.getRotaryParameters().startAngleRadians, 3.2986722f);
        EXPECT_EQ (mod.getRotaryParameters().endAngleRadians, 9.2676983f);
        EXPECT_EQ (mod.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xFF434343u);
        EXPECT_EQ (mod.findColour (juce::Slider::trackColourId).getARGB(), 0xFFE5E5E5u);
        EXPECT_EQ (mod.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xFFDDDDDDu);
        EXPECT_EQ (mod.findColour (juce::Slider::textBoxHighlightColourId).getARGB(), 0xFF535353u);
        EXPECT_EQ (mod.getMaximum(), 1.0);
        EXPECT_FALSE (showsPopupWhileDragged (mod)) << i;
        mod.setValue (0.1);
        doubleClick (mod);
        EXPECT_EQ (mod.getValue(), 0.5);
    }

    // The attachment count is not checked here, only that every slot is empty.
    for (const auto& attachment : panel->attachments)
        EXPECT_EQ (attachment, nullptr);

    checkChangesNothing (rig, *panel);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SvfPanel, BoundsAtExampleSizes)
{
    Rig rig;
    Tavrel_SvfPanel p (rig.state());
    auto expect = [&] (int w, int h, R cutoff, R reso, R mod1, R mod2, R morph) {
        checkBounds (p, w, h, { { &p.cutoffKnob, cutoff }, { &p.resoKnob, reso }, { &p.cutoffModKnobs[0], mod1 },
                                { &p.cutoffModKnobs[1], mod2 }, { &p.morphSlider, morph } });
    };

    // At 178 wide the knob centres fall on halves (44.5 and 133.5), which go to the even 44 and 134.
    expect (178, 186, { 13, 6, 62, 80 }, { 103, 6, 62, 80 }, { 13, 92, 27, 27 }, { 48, 92, 27, 27 }, { 18, 132, 142, 50 });
    // Twice the design size; the morph slider doubles from 142 by 50 to 284 by 100.
    expect (356, 372, { 27, 11, 125, 162 }, { 205, 11, 125, 162 }, { 27, 184, 55, 55 }, { 97, 184, 55, 55 }, { 36, 264, 284, 100 });
    // At 71 by 74 the modulation knobs shrink to 11 by 11.
    expect (71, 74, { 6, 2, 25, 32 }, { 41, 2, 25, 32 }, { 6, 36, 11, 11 }, { 20, 36, 11, 11 }, { 7, 53, 57, 20 });
    expect (203, 211, { 16, 6, 71, 92 }, { 117, 6, 71, 92 }, { 16, 104, 31, 31 }, { 56, 104, 31, 31 }, { 20, 150, 163, 57 });
}

TEST (TiltPanel, KnobsAreInertWithoutDoubleClickValues)
{
    Rig rig;
    auto panel = build<Tavrel_TiltPanel> (178, 186, rig.state());

    // Neither knob has a double-click value, so `checkKnob` expects 0.25 to remain after the
    // double-click.
    const KnobCase cases[] = {
        { "Tilt", &panel->tiltKnob, 21, true, std::nullopt, "postfilter_tilt_tilt", { "+6.0 : -6.0" }, { "0 : 0" } },
        { "Freq", &panel->freqKnob, 22, false, std::nullopt, "postfilter_tilt_crossfreq", { "100 Hz", "99.99 Hz" }, { "1095.44 Hz" } },
    };

    for (const auto& c : cases)
        checkKnob (*panel, *panel, c);

    // The low legend draws the falling slope and the high legend the rising one.
    EXPECT_TRUE (panel->lowLegend.showsLow);
    EXPECT_FALSE (panel->highLegend.showsLow);
    // As the first two children, the legends are painted before and beneath the knobs.
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->lowLegend), 0);
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->highLegend), 1);

    panel->tiltKnob.setValue (0.0);
    // 124 pixels asks for 124 / 250 = 0.496, which the tilt knob also catches at its centre 0.5.
    SliderGesture (panel->tiltKnob).moveBy (0.0f, -124.0f);
    EXPECT_EQ (panel->tiltKnob.getValue(), 0.5);

    checkChangesNothing (rig, *panel);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (TiltPanel, BoundsAtExampleSizes)
{
    Rig rig;
    Tavrel_TiltPanel p (rig.state());
    auto expect = [&] (int w, int h, R tilt, R freq, R low, R high) {
        checkBounds (p, w, h, { { &p.tiltKnob, tilt }, { &p.freqKnob, freq }, { &p.lowLegend, low }, { &p.highLegend, high } });
    };

    // The two legends sit at the same height on either side of the knobs, which share one column.
    expect (178, 186, { 58, 2, 62, 80 }, { 58, 97, 62, 80 }, { 10, 55, 40, 48 }, { 127, 55, 40, 48 });
    expect (356, 372, { 116, 4, 125, 162 }, { 116, 197, 125, 162 }, { 21, 111, 81, 97 }, { 253, 111, 81, 97 });
    expect (71, 74, { 24, 1, 25, 32 }, { 24, 39, 25, 32 }, { 4, 22, 16, 19 }, { 50, 22, 16, 19 });
    expect (203, 211, { 67, 2, 71, 92 }, { 67, 111, 71, 92 }, { 12, 63, 46, 55 }, { 144, 63, 46, 55 });
}

TEST (TiltLegend, GeometryAtExampleSizes)
{
    // Expected label area, slope area and slope line thickness for a legend of size `w` by `h`.
    struct Case { int w, h; R label, slope; float thickness; };
    // The line is never thinner than 1 here, not even at 8 by 10 or with an empty 0 by 0 legend.
    const Case cases[] = {
        { 40, 48, { 0, 0, 40, 20 }, { 0, 20, 40, 28 }, 2.0f },
        { 81, 97, { 0, 0, 81, 39 }, { 0, 41, 81, 56 }, 5.0f },
        { 8, 10, { 0, 0, 8, 4 }, { 0, 4, 8, 6 }, 1.0f },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 1.0f },
    };

    // One legend is reused; each size differs from the one before, so every `setSize` recomputes
    // the areas.
    TiltLoHiDisp legend;

    for (const auto& c : cases)
    {
        legend.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (legend.labelArea, c.label) << size;
        EXPECT_EQ (legend.slopeArea, c.slope) << size;
        EXPECT_EQ (legend.lineThickness, c.thickness) << size;
    }
}

TEST (TiltLegend, TheLowLegendFallsAndTheHighLegendRises)
{
    Rig rig;
    // The colour of the level line and of the word.
    const auto grey = juce::Colour (0xFF6D6D6D);
    const auto ground = juce::Colour (0xFF323232);
    // What the translucent slope colour becomes once composited over the ground.
    const auto slope = ground.overlaidWith (juce::Colour (0xBB1FE0BA));

    // Points on the falling line (0, 20)-(40, 48) and on the rising line (0, 48)-(40, 20), away
    // from where they cross the level line.
    using Points = std::array<juce::Point<int>, 2>;
    // On the line from (0, 20) to (40, 48): at x 10 the line is at 20 + 28 × 10 / 40 = 27, and at
    // x 30 it is at 41.
    const Points falling { { { 10, 27 }, { 30, 41 } } };
    const Points rising { { { 10, 40 }, { 30, 26 } } };

    for (const auto low : { true, false })
    {
        TiltLoHiDisp legend;
        // Set before the resize, so the first layout and paint already use the chosen direction.
        legend.showsLow = low;
        legend.setSize (40, 48);
        const auto image = DrawingTest::snapshot (legend);
        const auto name = low ? "lo" : "hi";

        // On its own slope the pixel must match the composited slope colour within 3.
        for (const auto& p : low ? falling : rising)
            EXPECT_TRUE (DrawingTest::pixelIs (image, p.x, p.y, slope, 3)) << name << " on its slope " << p.toString();

        // On the other legend's slope the pixel must be pure ground, with no tolerance.
        for (const auto& p : low ? rising : falling)
            EXPECT_TRUE (DrawingTest::pixelIs (image, p.x, p.y, ground, 0)) << name << " off its slope " << p.toString();

        // The level line at the slope area's middle (y 34), away from the crossing.
        EXPECT_TRUE (DrawingTest::pixelIs (image, 3, 34, grey, 3)) << name;
        // Both probes lie on the level line but far from the centre, where the slopes cross it.
        EXPECT_TRUE (DrawingTest::pixelIs (image, 36, 34, grey, 3)) << name;

        // The word, drawn in the label area as the section titles are drawn (the 2-pixel slope
        // starts on the area's lower edge, so leave its last row out).
        const auto expected = DrawingTest::render (40, 48, [&] (juce::Graphics& g) {
            // The reference draws only the word on the ground, in the label area used by the
            // legend.
            g.fillAll (ground);
            DrawingTest::drawText (g, name, "Robot Bold", 18.0f, grey, { 0, 0, 40, 20 });
        });
        // Rows 0 to 18 of the label area must match the reference exactly.
        EXPECT_EQ (DrawingTest::countDifferences (image, expected, { 0, 0, 40, 19 }), 0) << name;
        // More than 20 pixels must differ from a bare ground, so a reference that drew nothing
        // cannot pass the exact match by accident.
        EXPECT_GT (DrawingTest::countDifferences (image, DrawingTest::render (40, 48, [&] (juce::Graphics& g) { g.fillAll (ground); }),
                                                  { 0, 0, 40, 19 }), 20) << name << ": the word is drawn";
    }
}

TEST (PostFilterSubPanels, FillTheirGround)
{
    // The panels are constructed directly and painted without any parent.
    Rig rig;
    Tavrel_3BandEqPanel threeBand (rig.state());
    Tavrel_SvfPanel svf (rig.state());
    Tavrel_TiltPanel tilt (rig.state());

    // The casts give the initializer list one element type, the common base.
    for (PostFilterSubPanel* panel : { (PostFilterSubPanel*) &threeBand, (PostFilterSubPanel*) &svf, (PostFilterSubPanel*) &tilt })
    {
        // Design size, so the probes at (1, 185) and (177, 1) lie near the opposite corners.
        panel->setSize (178, 186);
        const auto image = DrawingTest::snapshot (*panel);
        // The name of the dynamic type tells which panel failed.
        EXPECT_TRUE (DrawingTest::pixelIs (image, 1, 185, juce::Colour (0xFF323232))) << typeid (*panel).name();
        EXPECT_TRUE (DrawingTest::pixelIs (image, 177, 1, juce::Colour (0xFF323232))) << typeid (*panel).name();
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

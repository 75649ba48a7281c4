/*
 * Works out the expected bounds of every control in the lo-fi, ducker and output panels from the
 * share rules of each layout, in single precision. The tests compare them with the panels at five
 * sizes. The helpers r and t turn a share of a size into pixels by rounding or truncating, and
 * square, sectionKnob and header build the rectangles that recur. expectHeader checks
 * SectionHeader::geometry against those figures. The design-size tests state the resulting numbers
 * outright, and the every-size tests recompute them, so a change to one rule shows up at every
 * size.
 */
#include "common/PanelTestSupport.h"
#include "gui/panels/Tavrel_DuckerPanelMain.h"
#include "gui/panels/Tavrel_LofiFxPanel.h"
#include "gui/panels/Tavrel_OutputPanel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PanelTest;

// Every bound of the three bottom-row sections, from their layout rules, at the sizes the main
// view gives them: the design size (whose worked figures are written out), the default window
// size, the smallest window, twice the design size, and a size whose products land on halves.
namespace
{
    using Rect = juce::Rectangle<int>;

    // Single-precision products, rounded half to even or truncated.
    int r (float share, int size)  { return (int) std::nearbyint (share * (float) size); }
    // For example, t(0.11, 340) = (int) 37.4 = 37, where r would give the same; t(0.45, 140) = 63
    // exactly.
    int t (float share, int size)  { return (int) (share * (float) size); }

    struct Size { int w, h; };

    // The sizes are the design size, the default window, the smallest window, twice the design
    // size, and 350 x 150.
    const Size lofiAndDuckerSizes[] = { { 340, 140 }, { 271, 113 }, { 135, 53 }, { 679, 278 }, { 350, 150 } };
    const Size outputSizes[] = { { 316, 121 }, { 253, 98 }, { 125, 45 }, { 632, 240 }, { 350, 150 } };

    // At 340 x 140, the on/off button's side is r(0.123, 140) = 17, at x = r(0.021, 340) = 7 and y
    // = r(0.029, 140) = 4.
    Rect square (float xShare, float yShare, float sideShare, Size s)
    {
        const auto side = r (sideShare, s.h);
        return { r (xShare, s.w), r (yShare, s.h), side, side };
    }

    // At 340 x 140 with a centre share of 0.48: kw = r(0.18, 340) = 61, x = 163 - 30 = 133, y =
    // 42, and the height is (int)(61 x 1.3) = 79.
    Rect sectionKnob (float centreShare, Size s)
    {
        const auto kw = r (0.18f, s.w);
        return { r (centreShare, s.w) - kw / 2, r (0.3f, s.h), kw, (int) ((float) kw * 1.3f) };
    }

    struct Header { int band; Rect title; int font; };

    // At 340 x 140 with the lo-fi shares: the band is 25 high and the padding is max(1, 2) = 2.
    // Then a = 37, b = (int)(0.6 x 303) = 181, the title box is (37, 1, 122, 23), and the font is
    // (int)(0.7 x 23) = 16.
    Header header (Size s, float band, float left, float rightShare, float fontShare)
    {
        const auto bandH = (int) std::nearbyint ((float) s.h * band);
        // The padding is at least 2 pixels but never more than the band itself.
        const auto pad = std::min (std::max ((int) (0.05f * (float) bandH), 2), bandH);
        const auto a = std::min (t (left, s.w), s.w);
        // b is a share of the width left after a, capped so that the title width s.w - a - b never
        // goes below zero.
        const auto b = std::min ((int) (rightShare * (float) (s.w - a)), s.w - a);
        return { bandH, { a, r (0.0076f, s.h), s.w - a - b, bandH - pad }, (int) (fontShare * (float) (bandH - pad)) };
    }

    // Each control's bounds in its parent; `where` names the size in a failure.
    void expectBounds (std::initializer_list<std::pair<juce::Component*, Rect>> cases, const juce::String& where)
    {
        // Each failure names the size and the component's name and ID, since several components
        // share one size.
        for (const auto& [component, expected] : cases)
            EXPECT_EQ (component->getBounds(), expected) << where << " " << component->getName() << component->getComponentID();
    }

    juce::String sizeText (Size s)  { return juce::String (s.w) + "x" + juce::String (s.h); }

    void expectHeader (const SectionHeader::Style& style, Size s, const Header& expected, const char* what)
    {
        // Tests the header's geometry on its own, from the panel's style and size, without
        // painting.
        const auto g = SectionHeader::geometry (s.w, s.h, style);
        EXPECT_EQ (g.bandHeight, expected.band) << what << " " << s.w << "x" << s.h;
        EXPECT_EQ (g.titleBox, expected.title) << what << " " << s.w << "x" << s.h;
        EXPECT_EQ (g.fontHeight, expected.font) << what << " " << s.w << "x" << s.h;
    }
}

TEST (SectionLayout, LofiFxAtTheDesignSize)
{
    Rig rig;
    auto panel = build<Tavrel_LofiFxPanel> (340, 140, rig.state());
    auto& tab = *panel->prePostTab;

    expectBounds ({
        { &panel->onOffButton, { 7, 4, 17, 17 } },
        { &tab, { 34, 52, 61, 63 } },
        { tab.tabButtons[0], { 1, 3, 59, 28 } },
        { tab.tabButtons[1], { 1, 31, 59, 28 } },
        { &panel->bitReduceKnob, { 133, 42, 61, 79 } },
        { &panel->downSampKnob, { 235, 42, 61, 79 } },
    }, "design size");

    // The ducker's font share of 0.75 gives (int) 17.25 = 17 on the same 23-pixel box.
    expectHeader (panel->headerStyle(), { 340, 140 }, { 25, { 37, 1, 122, 23 }, 16 }, "LOFI FX");
}

TEST (SectionLayout, LofiFxAtEverySize)
{
    Rig rig;
    auto panel = build<Tavrel_LofiFxPanel> (10, 10, rig.state());

    for (const auto s : lofiAndDuckerSizes)
    {
        panel->setSize (s.w, s.h);
        auto& tab = *panel->prePostTab;
        // At 340 x 140 this is (34, 52, 61, 63). A margin of r(0.05, 63) = 3 leaves two buttons of
        // (int)(0.5 x 57) = 28 at x = 1 with width 59.
        const Rect tabBounds { r (0.1f, s.w), r (0.37f, s.h), t (0.18f, s.w), t (0.45f, s.h) };
        // The margin is never less than 1, so at the smallest size the buttons do not touch the
        // plate's edge.
        const auto margin = std::max (r (0.05f, tabBounds.getHeight()), 1);
        const auto buttonHeight = (int) (0.5f * (float) std::max (tabBounds.getHeight() - 2 * margin, 0));
        const auto buttonWidth = std::max (tabBounds.getWidth() - 2, 0);

        expectBounds ({
            { &panel->onOffButton, square (0.021f, 0.029f, 0.123f, s) },
            { &tab, tabBounds },
            { tab.tabButtons[0], { 1, margin, buttonWidth, buttonHeight } },
            { tab.tabButtons[1], { 1, margin + buttonHeight, buttonWidth, buttonHeight } },
            { &panel->bitReduceKnob, sectionKnob (0.48f, s) },
            { &panel->downSampKnob, sectionKnob (0.78f, s) },
        }, sizeText (s));

        expectHeader (panel->headerStyle(), s, header (s, 0.18f, 0.11f, 0.6f, 0.7f), "LOFI FX");
    }
}

TEST (SectionLayout, DuckerAtTheDesignSize)
{
    Rig rig;
    auto panel = build<Tavrel_DuckerPanelMain> (340, 140, rig.state());

    expectBounds ({
        { &panel->onOffButton, { 7, 4, 17, 17 } },
        { &panel->sourceLabel, { 170, 4, 88, 17 } },
        { &panel->sourceButton, { 265, 4, 68, 17 } },
        { &panel->sensKnob, { 38, 42, 61, 79 } },
        { &panel->attackKnob, { 140, 42, 61, 79 } },
        { &panel->releaseKnob, { 242, 42, 61, 79 } },
    }, "design size");

    expectHeader (panel->headerStyle(), { 340, 140 }, { 25, { 37, 1, 122, 23 }, 17 }, "DUCKER");
}

TEST (SectionLayout, DuckerAtEverySize)
{
    Rig rig;
    auto panel = build<Tavrel_DuckerPanelMain> (10, 10, rig.state());

    for (const auto s : lofiAndDuckerSizes)
    {
        panel->setSize (s.w, s.h);
        const auto top = square (0.021f, 0.029f, 0.123f, s);
        // At 340 x 140: sw = 68 and sx = 340 - 68 - 7 = 265. The label is r(0.26, 340) = 88 wide
        // and ends a 7-pixel gap before the switch, at x = 170.
        const auto sw = r (0.2f, s.w);
        const auto sx = s.w - sw - r (0.02f, s.w);
        const auto lw = r (0.26f, s.w);

        expectBounds ({
            { &panel->onOffButton, top },
            { &panel->sourceButton, { sx, top.getY(), sw, top.getHeight() } },
            { &panel->sourceLabel, { sx - lw - std::max (r (0.02f, s.w), 1), top.getY(), lw, top.getHeight() } },
            { &panel->sensKnob, sectionKnob (0.2f, s) },
            { &panel->attackKnob, sectionKnob (0.5f, s) },
            { &panel->releaseKnob, sectionKnob (0.8f, s) },
        }, sizeText (s));

        expectHeader (panel->headerStyle(), s, header (s, 0.18f, 0.11f, 0.6f, 0.75f), "DUCKER");
    }
}

TEST (SectionLayout, OutputAtTheDesignSize)
{
    Rig rig;
    // The output panel is built with no lock listener and with empty meter Values.
    auto panel = build<Tavrel_OutputPanel> (316, 121, rig.state(), nullptr, juce::Value(), juce::Value(), false);

    expectBounds ({
        { &panel->lockButton, { 74, 5, 12, 12 } },
        { &panel->dryKnob, { 22, 39, 63, 81 } },
        { &panel->wetKnob, { 231, 39, 63, 81 } },
        { &panel->limitButton, { 111, 40, 95, 21 } },
        { &panel->bypassButton, { 111, 67, 95, 21 } },
        { &panel->levelMeter, { 111, 96, 95, 25 } },
    }, "design size");

    expectHeader (panel->headerStyle(), { 316, 121 }, { 25, { 9, 1, 102, 23 }, 16 }, "OUTPUT");

    // At 25 pixels of meter height, cut = 25 x 0.59 = 14.75, so each bar is 10.25 high and the
    // lower one starts at 14.75.
    EXPECT_EQ (panel->levelMeter.barLeft, juce::Rectangle<float> (0.0f, 0.0f, 95.0f, 10.25f));
    EXPECT_EQ (panel->levelMeter.barRight, juce::Rectangle<float> (0.0f, 14.75f, 95.0f, 10.25f));
}

TEST (SectionLayout, OutputAtEverySize)
{
    Rig rig;
    auto panel = build<Tavrel_OutputPanel> (10, 10, rig.state(), nullptr, juce::Value(), juce::Value(), false);

    for (const auto s : outputSizes)
    {
        panel->setSize (s.w, s.h);

        // At 316 x 121: hh = 22, side = 22 - 2 x 5 = 12, and the lock is placed at (74, 11 - 6 =
        // 5).
        const auto hh = r (0.18f, s.h);
        const auto side = std::max (hh - 2 * r (0.038f, s.h), 0);
        const auto kw = t (0.2f, s.w);
        const auto kh = (int) ((float) kw * 1.3f);
        const auto ky = std::min (r (0.32f, s.h), s.h);
        const auto bw = r (0.3f, s.w), bh = r (0.175f, s.h);
        // At 316 x 121: bw = 95, bh = 21, and bx = 158 - 47 = 111. Limit sits at 50 - 10 = 40, and
        // Bypass at 40 + 21 + 6 = 67.
        const auto bx = r (0.5f, s.w) - bw / 2;
        const auto limitY = r (0.41f, s.h) - bh / 2;
        const auto bypassY = limitY + bh + r (0.05f, s.h);
        // At 121 rows, bottom = r(0.999, 121) = 121; the meter then starts at min(67 + 21 + 8,
        // 121) = 96 and fills the remaining 25 rows.
        const auto bottom = r (0.999f, s.h);
        // The gap is at least 1 pixel, and the meter's top never goes below the bottom.
        const auto meterY = std::min (bypassY + bh + std::max (r (0.07f, s.h), 1), bottom);

        expectBounds ({
            { &panel->lockButton, { r (0.235f, s.w), hh / 2 - side / 2, side, side } },
            { &panel->dryKnob, { r (0.07f, s.w), ky, kw, kh } },
            { &panel->wetKnob, { r (0.93f, s.w) - kw, ky, kw, kh } },
            { &panel->limitButton, { bx, limitY, bw, bh } },
            { &panel->bypassButton, { bx, bypassY, bw, bh } },
            { &panel->levelMeter, { bx, meterY, bw, bottom - meterY } },
            { &panel->dryModKnob1, {} }, { &panel->dryModKnob2, {} }, { &panel->wetModKnob1, {} }, { &panel->wetModKnob2, {} },
        }, sizeText (s));

        // The painted band uses the ratio 0.18 x 1.137, taken in single precision first.
        expectHeader (panel->headerStyle(), s, header (s, 0.18f * 1.137f, 0.03f, 0.67f, 0.7f), "OUTPUT");

        const auto mh = (float) (bottom - meterY);
        // The cut is taken in double precision and capped at the meter's height, so neither bar's
        // height goes below zero.
        const auto cut = std::min (mh, (float) ((double) mh * 0.59));
        EXPECT_EQ (panel->levelMeter.barLeft, juce::Rectangle<float> (0.0f, 0.0f, (float) bw, mh - cut)) << s.w;
        EXPECT_EQ (panel->levelMeter.barRight, juce::Rectangle<float> (0.0f, cut, (float) bw, mh - cut)) << s.w;
    }
}

/*
 * Checks that every look draws sensibly at degenerate sizes. allLooks lists each look once with
 * the kind of control it paints, whether it fills the whole clip region, and a Reach giving where
 * its formulas still place shapes when the bounds are empty. drawnAt runs drawAll, which makes
 * every drawing call of that kind, into a 32 x 32 image with the origin moved to (12, 12). Shapes
 * falling left of or above the control therefore still land in the image and can be counted. The
 * tests count painted pixels outside an allowed rectangle; the last one paints small flat buttons
 * through the framework and compares them with images built by hand.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"
#include "gui/lookandfeel/FlatButtonLooks.h"
#include "gui/lookandfeel/IconButtonLooks.h"
#include "gui/lookandfeel/LabelLooks.h"
#include "gui/lookandfeel/LinearSliderLooks.h"
#include "gui/lookandfeel/ParameterKnobLooks.h"
#include "gui/lookandfeel/SmallKnobLooks.h"
#include "gui/lookandfeel/SwitchButtonLooks.h"
#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

#include <set>
#include <string>
#include <typeinfo>

using namespace LookTest;

namespace
{
    // Chooses which drawing calls drawAll makes and which control it builds for them.
    enum class Kind { button, label, rotary, linear, comboBox };

    // Where a look's formulas place shapes for a control of the given size, though its bounds
    // are empty; an empty rectangle where they place nothing. Relative to the control's origin.
    using Reach = std::function<juce::Rectangle<float> (int w, int h)>;

    // The default Reach: with an empty rectangle, every pixel painted at an empty size counts as
    // outside.
    juce::Rectangle<float> nowhere (int, int) { return {}; }

    // The smallest rectangle holding the points, widened by what a stroke reaches past them and a
    // pixel of smoothing.
    juce::Rectangle<float> around (std::initializer_list<juce::Point<float>> points, float strokeReach)
    {
        // The list must hold at least one point, since its first element is read before the loop;
        // every caller passes two or three.
        auto topLeft = *points.begin(), bottomRight = topLeft;

        for (const auto& p : points)
        {
            topLeft = { std::min (topLeft.x, p.x), std::min (topLeft.y, p.y) };
            bottomRight = { std::max (bottomRight.x, p.x), std::max (bottomRight.y, p.y) };
        }

        return juce::Rectangle<float> (topLeft, bottomRight).expanded (strokeReach + 1.0f);
    }

    // The knobs of width w draw around their ring box even at height 0; the disc's shadow falls
    // up to 4 pixels of blur and trunc(0.17 d) <= 0.34 radius beyond it.
    juce::Rectangle<float> knobReach (int w, int h, float radiusFactor, float centreFactor)
    {
        // Zero width yields no reach whatever the height, because the radius scales with the width
        // alone. Example parameterKnob at 20 x 0: radius 9.2 about (10, 0), a box from 0.8 to 19.2
        // across, widened by 5 + 3.128 to about -7.3 .. 27.3 across and -17.3 .. 17.3 down.
        if (w == 0)
            return {};

        const auto radius = radiusFactor * (float) w;
        const juce::Point<float> centre (0.5f * (float) w, centreFactor * (float) h);
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre).expanded (5.0f + 0.34f * radius);
    }

    struct LookCase
    {
        const char* name;
        Kind kind;
        // Each call makes a new look, so no test run shares look state with another.
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
        bool fillsClipRegion = false;   // paints the whole clip region, as the framework clips it
        // Only the empty-bounds test reads it; the tiny-size test uses fillsClipRegion instead.
        Reach reach = nowhere;
    };

    template <typename Look>
    LookCase look (const char* name, Kind kind, bool fillsClip = false, Reach reach = nowhere)
    {
        // Fills the LookCase fields in declaration order, with a lambda that makes a
        // default-constructed Look.
        return { name, kind, [] { return std::make_unique<Look>(); }, fillsClip, reach };
    }

    // The V of the flat menu: ax = w - trunc(0.2 w), aw = trunc(0.14 w), cy = h / 2, 2 thick with
    // mitered joints, whose points reach up to three stroke widths past the corner.
    juce::Rectangle<float> flatMenuArrow (int w, int h)
    {
        // Example at 20 x 0: ax = 20 - 4 = 16, aw = trunc(2.8) = 2, cy = 0, giving points (19,
        // -2), (17, 3) and (15, -2), which widen by 7 to 8 .. 26 across and -9 .. 10 down.
        const auto ax = (float) (w - (int) (0.2f * (float) w)), aw = (float) (int) (0.14f * (float) w);
        const auto cy = (float) (h / 2);
        return around ({ { ax + 3.0f, cy - 2.0f }, { ax + std::floor (aw / 2.0f), cy + 3.0f }, { ax + aw - 3.0f, cy - 2.0f } }, 6.0f);
    }

    // The filled triangle of the second flat menu.
    juce::Rectangle<float> flatMenu2Arrow (int w, int h)
    {
        // The max keeps inner from going below zero. Example at 20 x 0: pad 1, inner 18, textPart
        // 15, a 3, top -1, base 0, giving points (17, 2), (16, 0) and (19, 0), which widen by 1 to
        // 15 .. 20 across and -1 .. 3 down.
        const auto pad = (int) (0.07f * (float) w), inner = std::max (w - 2 * pad, 0);
        const auto textPart = std::min (inner, (int) (0.88f * (float) inner)), a = inner - textPart;
        const auto top = h / 2 - a / 2, base = top + std::min (a, (int) (0.4f * (float) a));
        return around ({ { (float) (pad + textPart + a / 2), (float) (top + a) }, { (float) (pad + textPart), (float) base },
                         { (float) (pad + inner), (float) base } }, 0.0f);
    }

    // The hover outline of (0, 0, w, h), 1 thick.
    juce::Rectangle<float> outlineOfBounds (int w, int h)  { return juce::Rectangle<float> ((float) w, (float) h).expanded (1.5f); }

    // Radius 0.46 w about (0.5 w, 0.62 h); four knob looks and the vowel knob share it.
    juce::Rectangle<float> parameterKnob (int w, int h)    { return knobReach (w, h, 0.46f, 0.62f); }

    // The plain flat knob takes its radius from the height: 0.37 h about (0.5 w, 0.62 h).
    juce::Rectangle<float> plainFlatKnob (int w, int h)
    {
        // At 20 x 0 the radius is 0, leaving only the point (10, 0) widened by 1; at 0 x 20 it is
        // a 7.4 radius about (0, 12.4).
        const auto radius = 0.37f * (float) h;
        return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ 0.5f * (float) w, 0.62f * (float) h }).expanded (1.0f);
    }

    // The vertical bar's zero line at value 0: from 0.5 + 0.1 (w - 1) to w - 0.5 - 0.1 (w - 1), at y 0.
    juce::Rectangle<float> flatSliderZeroLine (int w, int)
    {
        // Example at 20 x 0: inset 1.9, so the line runs from (2.4, 0) to (17.6, 0), widened by
        // 1.5 to 0.9 .. 19.1 across and -1.5 .. 1.5 down.
        const auto inset = 0.1f * (float) (w - 1);
        return around ({ { 0.5f + inset, 0.0f }, { (float) w - 0.5f - inset, 0.0f } }, 0.5f);
    }

    // After the shift to (12, 12) this square covers the whole 32 x 32 image, so the look using it
    // is exempt from the empty-bounds count.
    juce::Rectangle<float> everywhere (int, int)    { return juce::Rectangle<float> (-100.0f, -100.0f, 200.0f, 200.0f); }

    const std::vector<LookCase>& allLooks()
    {
        // Built once on the first call and shared by every test; the first test checks that it
        // names 49 distinct classes.
        static const std::vector<LookCase> looks {
            look<Tavrel_CLAF_Main> ("main", Kind::button),
            look<VekCLAF_NormalLabel> ("normal label", Kind::label),
            look<VekCLAF_PMDelay_TimeDispLabel> ("seven-segment label", Kind::label),
            look<VekCLAF_StepLedLabel> ("step cell", Kind::label, true),
            look<VekCLAF_TimeDispLabel> ("time display", Kind::label),
            look<Tavrel_CLAF_DelayModeTabLabel> ("tab label", Kind::label),
            look<Tavrel_PanelSectionLabel> ("section label", Kind::label),
            look<VekCLAF_FlatMenu> ("flat menu", Kind::comboBox, false, flatMenuArrow),
            look<VekCLAF_FlatMenu2> ("flat menu 2", Kind::comboBox, false, flatMenu2Arrow),
            look<Tavrel_CLAF_MenuButton> ("menu button", Kind::button),
            look<Tavrel_CLAF_FlatButton> ("flat button", Kind::button, false, outlineOfBounds),
            look<Tavrel_CLAF_DelayPanelParamKnob_UniType> ("parameter knob uni", Kind::rotary, false, parameterKnob),
            look<Tavrel_CLAF_DelayPanelParamKnob_BiType> ("parameter knob bi", Kind::rotary, false, parameterKnob),
            look<Tavrel_DelayPanelFlatKnobUni> ("flat knob uni", Kind::rotary, false, parameterKnob),
            look<Tavrel_DelayPanelFlatKnobBi> ("flat knob bi", Kind::rotary, false, parameterKnob),
            look<Tavrel_CLAF_FlatKnob_Uni> ("plain flat knob", Kind::rotary, false, plainFlatKnob),
            look<Tavrel_CLAF_ModKnob_Bi> ("modulation knob", Kind::rotary),
            look<Tavrel_CLAF_VowelKnob> ("vowel knob", Kind::rotary, false, parameterKnob),
            look<VekCLAF_NumbBoxSlider> ("number box", Kind::rotary, true, everywhere),
            look<VekCLAF_CtrlSlider> ("control slider", Kind::linear),
            look<VekCLAF_FlatSlider> ("flat slider", Kind::linear, false, flatSliderZeroLine),
            look<VekCLAF_PanSlider> ("pan slider", Kind::linear),
            look<VekCLAF_SvfMorphSlider> ("morph slider", Kind::linear),
            look<Tavrel_CLAF_SmoothSlider> ("smooth slider", Kind::linear),
            look<VekCLAF_FreezeButton> ("freeze button", Kind::button),
            look<VekCLAF_TapOnOffButton> ("tap button", Kind::button),
            look<VekCLAF_TimeMulButton> ("time mul button", Kind::button),
            look<VekCLAF_VowelButton> ("vowel button", Kind::button),
            look<Tavrel_CLAF_DelayPanelButton> ("delay panel button", Kind::button),
            look<Tavrel_FilterModeButton> ("filter mode button", Kind::button),
            look<Tavrel_CLAF_FilterModeButton2> ("filter mode button 2", Kind::button),
            look<Tavrel_CLAF_PanLocationButton> ("pan location button", Kind::button),
            look<Tavrel_CLAF_DelayModeButton> ("delay mode button", Kind::button),
            look<Tavrel_CLAF_LofiPrePostButton> ("lo-fi pre/post", Kind::button),
            look<Tavrel_DuckerSourceInOutButton> ("ducker source", Kind::button),
            look<Tavrel_CLAF_FxFuncOnOffButton> ("fx on/off", Kind::button),
            look<Tavrel_CLAF_PlusMinusButton> ("plus/minus", Kind::button),
            look<Tavrel_FxPrePostButton> ("fx pre/post", Kind::button),
            look<VekCALF_CompareCopyButton> ("copy button", Kind::button),
            look<VekCLAF_ArrowButton> ("arrow button", Kind::button),
            look<VekCLAF_CompareButton> ("compare button", Kind::button),
            look<VekCLAF_FreezeRevButton> ("reverse button", Kind::button),
            look<VekCLAF_GridButton> ("grid button", Kind::button),
            look<VekCLAF_LfoWaveButton> ("wave button", Kind::button),
            look<VekCLAF_LockButton> ("lock button", Kind::button),
            look<VekCLAF_OnOffButton> ("on/off button", Kind::button),
            look<VekCLAF_RndRstButton> ("random button", Kind::button),
            look<VekCLAF_RndRstButton2> ("random button 2", Kind::button),
            look<VekCLAF_UndoRedoButton> ("undo/redo button", Kind::button),
        };
        return looks;
    }

    // Every drawing operation of the kind, called directly at the component's size, untouched by
    // any clip but the image's.
    void drawAll (juce::Graphics& g, juce::LookAndFeel& look, Kind kind, int w, int h)
    {
        constexpr auto pi = juce::MathConstants<float>::pi;

        switch (kind)
        {
            case Kind::button:
            {
                // The same fixed text and component ID for every button look, so each look gets
                // identical input.
                juce::TextButton b ("<");
                b.setComponentID ("undo");
                b.setSize (w, h);

                // Both toggle states are drawn with the hover and pressed flags set, overlaid in
                // one image, so parts drawn in only one state are counted as well.
                for (auto toggled : { false, true })
                {
                    b.setToggleState (toggled, juce::dontSendNotification);
                    look.drawButtonBackground (g, b, juce::Colours::white, true, true);
                    look.drawButtonText (g, b, true, true);
                }

                break;
            }
            case Kind::label:
            {
                juce::Label label ({}, "12.5");
                // A zero border so the label's text area is its whole bounds.
                label.setBorderSize ({});
                label.setSize (w, h);
                look.drawLabel (g, label);
                break;
            }
            case Kind::rotary:
            {
                juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                slider.setName ("Pan");
                slider.setSize (w, h);

                // Three slider positions across the angle range 1.3 pi .. 2.7 pi, so the start,
                // middle and end of any arc or pointer are all drawn.
                for (auto pos : { 0.0f, 0.5f, 1.0f })
                    look.drawRotarySlider (g, 0, 0, w, h, pos, 1.3f * pi, 2.7f * pi, slider);

                break;
            }
            case Kind::linear:
            {
                juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                slider.setName ("Pan A");
                slider.setSize (w, h);
                // Slider position 0 with minimum 0 and maximum w, the value whose zero line
                // flatSliderZeroLine describes.
                look.drawLinearSlider (g, 0, 0, w, h, 0.0f, 0.0f, (float) w, juce::Slider::LinearHorizontal, slider);
                break;
            }
            case Kind::comboBox:
            {
                juce::ComboBox box;
                box.setSize (w, h);
                // The button area is the whole box and the button is drawn as pressed.
                look.drawComboBox (g, w, h, true, 0, 0, w, h, box);
                break;
            }
        }
    }

    juce::Image drawnAt (juce::LookAndFeel& look, Kind kind, int w, int h)
    {
        // Moving the origin to (12, 12) leaves 12 pixels of room to the left and above, and 20
        // minus the size to the right and below.
        return render (32, 32, [&] (juce::Graphics& g) {
            g.setOrigin (12, 12);
            drawAll (g, look, kind, w, h);
        });
    }
}

TEST (TinyBounds, TheTableHoldsEachOfTheFortyNineLooksOnce)
{
    std::set<std::string> classes;

    for (const auto& c : allLooks())
    {
        const auto made = c.make();
        // Every listed look must derive from Tavrel_CLAF_Base.
        EXPECT_NE (dynamic_cast<Tavrel_CLAF_Base*> (made.get()), nullptr) << c.name;
        // typeid of the dereferenced object names its dynamic class, so two rows that make the
        // same class collide in the set even if their names differ.
        EXPECT_TRUE (classes.insert (typeid (*made).name()).second) << c.name << " is listed twice";
    }

    EXPECT_EQ (classes.size(), 49u);
}

TEST (TinyBounds, AtEmptyBoundsALookDrawsOnlyWhatItsFormulasPlace)
{
    // Drawn directly, outside any clip, at (12, 12) of a 32 x 32 image: most looks draw nothing
    // visible at an empty size; a few place shapes around the empty box by their formulas.
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    for (const auto& c : allLooks())
        for (auto [w, h] : { std::pair<int, int> { 0, 0 }, { 0, 20 }, { 20, 0 } })
        {
            auto look = c.make();
            const auto image = drawnAt (*look, c.kind, w, h);
            // The reach moves by the same (12, 12) as the origin and is rounded outward to whole
            // pixels.
            const auto reach = c.reach (w, h).translated (12.0f, 12.0f).getSmallestIntegerContainer();
            // Clipping the reach to the image before counting keeps the part that lies off the
            // image out of the subtraction.
            const auto outside = countPainted (image) - countPainted (image, reach.getIntersection (image.getBounds()));

            EXPECT_EQ (outside, 0) << c.name << " at " << w << " x " << h;
        }
}

TEST (TinyBounds, TinySizesDrawWithoutFailingAndStayNearTheirBounds)
{
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    for (const auto& c : allLooks())
        for (auto size : { 1, 2, 3 })
        {
            auto look = c.make();
            const auto image = drawnAt (*look, c.kind, size, size);

            // Strokes centred on an edge, the knob's shadow and the overhanging text strips reach
            // a few pixels out; nothing is drawn mirrored far away.
            const auto near = juce::Rectangle<int> (12, 12, size, size).expanded (c.fillsClipRegion ? 32 : 7);
            EXPECT_EQ (countPainted (image) - countPainted (image, near), 0) << c.name << " at " << size << " x " << size;
        }
}

TEST (TinyBounds, FlatButtonsTooSmallForTheirPartsLeaveThemOut)
{
    // Painted through the framework: a button 1 pixel wide or high gets no background, one
    // narrower than 5 or lower than 3 pixels no text; the text would show in its colour.
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;

    struct LookRow
    {
        const char* name;
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
        // Whether the look paints the flat rounded background at all; the last row paints none at
        // these sizes.
        bool flatBackground;
    };

    const LookRow looks[] = {
        { "freeze", [] { return std::make_unique<VekCLAF_FreezeButton>(); }, true },
        { "tap", [] { return std::make_unique<VekCLAF_TapOnOffButton>(); }, true },
        { "time mul", [] { return std::make_unique<VekCLAF_TimeMulButton>(); }, true },
        { "vowel", [] { return std::make_unique<VekCLAF_VowelButton>(); }, true },
        { "delay panel", [] { return std::make_unique<Tavrel_CLAF_DelayPanelButton>(); }, true },
        { "filter mode", [] { return std::make_unique<Tavrel_FilterModeButton>(); }, true },
        { "filter mode 2", [] { return std::make_unique<Tavrel_CLAF_FilterModeButton2>(); }, false },
    };

    struct Size { int w, h; bool background; };
    // background is true only where both sides exceed 1 pixel; every size here is narrower than 5
    // or lower than 3, so no expected image contains text.
    const Size sizes[] = { { 1, 1, false }, { 1, 12, false }, { 30, 1, false }, { 4, 12, true }, { 30, 2, true }, { 2, 2, true } };

    // Not toggled, not hovered, no focus: the off colour at 0.9 saturation and 0.9 alpha.
    const auto fill = juce::Colour (ButtonColours::off).withMultipliedSaturation (0.9f).withMultipliedAlpha (0.9f);

    for (const auto& l : looks)
        for (const auto& size : sizes)
        {
            auto look = l.make();
            juce::TextButton button;
            setUpTextButton (button, *look, "M");
            button.setSize (size.w, size.h);

            const auto expected = render (size.w, size.h, [&] (juce::Graphics& g) {
                if (l.flatBackground && size.background)
                {
                    juce::Path p;
                    // Rounded rectangle of corner 4, inset half a pixel on each side, filled in
                    // the unfocused, unhovered off colour computed above.
                    p.addRoundedRectangle (0.5f, 0.5f, (float) size.w - 1.0f, (float) size.h - 1.0f, 4.0f, 4.0f, true, true, true, true);
                    g.setColour (fill);
                    g.fillPath (p);
                }
            });

            EXPECT_EQ (countDifferences (snapshot (button), expected), 0) << l.name << " at " << size.w << " x " << size.h;
            // Clears the button's look reference before the button and the look leave scope.
            button.setLookAndFeel (nullptr);
        }
}

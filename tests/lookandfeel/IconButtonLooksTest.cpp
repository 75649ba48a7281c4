/*
 * Checks the icon-style button looks by painting each one, background then text, and comparing the
 * result with an image drawn by hand from shared helpers. paint always passes red as the
 * background colour, and no expected image uses red, so each look draws from the fixed on, off and
 * caption colours instead of that argument. Some tests depend on the button's text, toggle state,
 * held-down state or component ID, and others on the button's proportions, such as an icon held in
 * an h by h square or a ring that gets cut when the button is wider than tall.
 */
#include "LookTestSupport.h"

#include "gui/lookandfeel/IconButtonLooks.h"
#include "gui/lookandfeel/VectorIcons.h"

using namespace LookTest;

namespace
{
    // Colours taken from TestButton's constants, shared by every expected image in this file.
    const juce::Colour off (TestButton::off), on (TestButton::on), captionOff (TestButton::textOff), captionOn (TestButton::textOn);

    juce::Image paint (juce::LookAndFeel& look, juce::TextButton& b, bool over, bool down)
    {
        return render (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, b, juce::Colours::red, over, down);
            look.drawButtonText (g, b, over, down);
        });
    }

    void frame (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour)
    {
        g.setColour (colour);
        // A one-pixel outline drawn just inside the rectangle's float bounds.
        g.drawRect (r.toFloat(), 1.0f);
    }

    void strokeThin (juce::Graphics& g, const juce::Path& p, juce::Colour colour)
    {
        g.setColour (colour);
        // One-pixel stroke with mitered joins and butt ends.
        g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    juce::Path fitted (juce::Path p, juce::Rectangle<float> area)
    {
        // Scales the path to fit the area, keeping its proportions and centring it on both axes.
        p.applyTransform (p.getTransformToScaleToFit (area, true, juce::Justification::centred));
        return p;
    }

    struct IconButtonLooks : public WithDefaultLook {};
}

TEST_F (IconButtonLooks, ArrowButtonFillTriangleAndHoverFrame)
{
    struct Case { const char* name; const char* text; bool over, down; };
    const Case cases[] = {
        { "left",                 "<", false, false },
        { "right, hovered",       ">", true,  false },
        { "left, pressed",        "<", false, true },
        { "other text: fill only", "<<", true, false },
    };

    VekCLAF_ArrowButton look;

    for (const auto& c : cases)
    {
        TestButton t (look, 30, 22, c.text);
        const auto expected = render (30, 22, [&] (juce::Graphics& g) {
            // Pressed fills with the on colour, otherwise off; the triangle's colour follows the
            // same flag.
            g.fillAll (c.down ? on : off);
            juce::Path triangle;

            // Only the exact texts "<" and ">" get a triangle, so "<<" leaves the path empty and
            // only the fill and frame remain.
            if (juce::String (c.text) == "<")
                triangle.addTriangle (7.5f, 11.0f, 22.5f, 5.5f, 22.5f, 16.5f);
            else if (juce::String (c.text) == ">")
                triangle.addTriangle (22.5f, 11.0f, 7.5f, 5.5f, 7.5f, 16.5f);

            g.setColour (c.down ? captionOn : captionOff);
            g.fillPath (triangle);

            if (c.over)
                frame (g, { 0, 0, 30, 22 }, juce::Colour (0xFF808080));
        });

        EXPECT_EQ (countDifferences (paint (look, t.button, c.over, c.down), expected), 0) << c.name;
    }
}

TEST_F (IconButtonLooks, CompareButtonFramesTheCurrentSnapshotsHalf)
{
    VekCLAF_CompareButton look;

    for (const auto& states : { std::pair<bool, bool> { false, false }, { true, false }, { true, true } })
    {
        // Pairs are off, toggled, and toggled while hovered.
        const auto toggled = states.first, over = states.second;
        TestButton t (look, 41, 20, "ignored");
        t.button.setToggleState (toggled, juce::dontSendNotification);

        // 41 wide: the left part is 21; toggled, the framed right part is (21, 0, 19, h).
        const auto frameColour = off.withAlpha ((juce::uint8) (over ? 0xFF : 0xCC));
        // The letter that is not current is drawn in the caption-on colour at alpha 0xFD; the
        // current letter uses caption-off.
        const auto other = captionOn.withAlpha ((juce::uint8) 0xFD);
        // 0.86 × 20 = 17.2, used unrounded.
        const auto font = 0.86f * 20.0f;
        const auto expected = render (41, 20, [&] (juce::Graphics& g) {
            if (! toggled)
            {
                frame (g, { 0, 0, 21, 20 }, frameColour);
                drawText (g, "A", "Robot Bold", font, captionOff, { 0, 0, 21, 20 });
                // Untoggled, the "B" area is 21 wide from x = 21, reaching one column past the
                // 41-pixel image; toggled, the same letter uses the 19-wide framed area.
                drawText (g, "B", "Robot Bold", font, other, { 21, 0, 21, 20 });
            }
            else
            {
                drawText (g, "A", "Robot Bold", font, other, { 0, 0, 21, 20 });
                frame (g, { 21, 0, 19, 20 }, frameColour);
                drawText (g, "B", "Robot Bold", font, captionOff, { 21, 0, 19, 20 });
            }
        });

        EXPECT_EQ (countDifferences (paint (look, t.button, over, false), expected), 0) << "toggled " << toggled << " over " << over;
    }
}

TEST_F (IconButtonLooks, ReverseButtonHeadSideAndFixedText)
{
    struct Case { const char* name; const char* text; bool toggled, over; };
    const Case cases[] = {
        { "left: head on the right",   "left", false, false },
        { "Left: head on the left",    "Left", true, true },
        { "right: head on the left",   "right", false, true },
    };

    VekCLAF_FreezeRevButton look;

    for (const auto& c : cases)
    {
        TestButton t (look, 50, 21, c.text);
        t.button.setToggleState (c.toggled, juce::dontSendNotification);

        // Head 12 wide (trunc 12.5), the rest 38.
        const auto pointsRight = juce::String (c.text) == "left";
        const auto expected = render (50, 21, [&] (juce::Graphics& g) {
            juce::Path shape;

            if (pointsRight)
            {
                shape.addRoundedRectangle (0.0f, 0.0f, 38.0f, 21.0f, 4.0f);
                // Pointing right, the head is 12 wide at x 38 to 50 and runs from y 3 to 17.
                shape.addTriangle (38.0f, 3.0f, 50.0f, 10.0f, 38.0f, 17.0f);
            }
            else
            {
                shape.addRoundedRectangle (12.0f, 0.0f, 38.0f, 21.0f, 4.0f);
                // Pointing left, the head runs from y 5 to 15 and the body starts at x 12.
                shape.addTriangle (12.0f, 5.0f, 0.0f, 10.0f, 12.0f, 15.0f);
            }

            g.setColour (off.brighter (0.06f));
            g.fillPath (shape);

            if (c.over)
                strokeThin (g, shape, juce::Colour (0xFF909090));

            // The caption is always "Rev" whatever the button's text, centred over the body rather
            // than the whole button, and its colour follows the toggle.
            drawText (g, "Rev", "Robot Medium", 0.8f * 21.0f, c.toggled ? captionOn : captionOff,
                      pointsRight ? juce::Rectangle<int> (0, 0, 38, 21) : juce::Rectangle<int> (12, 0, 38, 21));
        });

        // Drawn with down set, yet the expected fill does not change, so this look ignores the
        // pressed flag.
        EXPECT_EQ (countDifferences (paint (look, t.button, c.over, true), expected), 0) << c.name;
    }
}

TEST_F (IconButtonLooks, GridButtonCellAndCaption)
{
    struct Case { const char* name; int w, h; bool toggled; int inset; };
    const Case cases[] = {
        { "20 wide: inset 1 (0.6 rounds up)", 20, 30, false, 1 },
        { "100 wide: inset 3, toggled",       100, 30, true, 3 },
        { "50 wide: 1.5 rounds to 2",         50, 41, false, 2 },
    };

    VekCLAF_GridButton look;

    for (const auto& c : cases)
    {
        TestButton t (look, c.w, c.h, "7");
        t.button.setToggleState (c.toggled, juce::dontSendNotification);

        // The cell starts at trunc(0.43 h): 12 for h 30 (12.9), 17 for h 41 (17.63), and runs to
        // the bottom edge.
        const auto top = trunc (0.43f * (float) c.h);
        const auto cell = juce::Rectangle<int> (c.inset, top, c.w - 2 * c.inset, c.h - top).toFloat();
        const auto inner = c.h - 2;
        // The caption takes the rows left after trunc(0.7 × inner): for h 30, inner 28 gives 28 −
        // 19 = 9 rows and a font of trunc(7.2) = 7; for h 41, 39 − 27 = 12 rows and a font of 9.
        const auto captionHeight = inner - trunc (0.7f * (float) inner);
        const juce::Rectangle<int> captionArea (1, 1, c.w - 2, captionHeight);

        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            g.setColour (off);
            g.fillRoundedRectangle (cell, 2.0f);

            if (c.toggled)
            {
                // Toggled adds a translucent on-coloured fill at alpha 0x66 over the cell, then a
                // one-pixel outline in the full on colour.
                g.setColour (on.withAlpha ((juce::uint8) 0x66));
                g.fillRoundedRectangle (cell, 2.0f);
                g.setColour (on);
                g.drawRoundedRectangle (cell, 2.0f, 1.0f);
            }

            // The caption text is always caption-on and its frame caption-off, toggled or not.
            drawText (g, "7", "Robot Bold", (float) trunc (0.8f * (float) captionHeight), captionOn, captionArea);
            frame (g, captionArea, captionOff);
        });

        EXPECT_EQ (countDifferences (paint (look, t.button, true, true), expected), 0) << c.name;
    }
}

TEST_F (IconButtonLooks, WaveAndSecondRandomButtonTexts)
{
    {
        VekCLAF_LfoWaveButton look;
        TestButton t (look, 60, 21, "Sine");
        // Hovered and pressed, yet only the text is expected, so this look draws no background.
        const auto expected = render (60, 21, [] (juce::Graphics& g) {   // round(0.51 x 21 = 10.71) = 11
            drawText (g, "Sine", "Robot Medium", 11.0f, captionOff, { 2, 1, 56, 19 });
        });
        EXPECT_EQ (countDifferences (paint (look, t.button, true, true), expected), 0) << "wave button, nothing behind";
    }
    {
        VekCLAF_RndRstButton2 look;
        TestButton t (look, 60, 21, "Rnd");
        t.button.setToggleState (true, juce::dontSendNotification);
        // Both toggled and held down; the expected caption-on colour does not say which of the two
        // selects it.
        t.button.setState (juce::Button::buttonDown);
        const auto expected = render (60, 21, [] (juce::Graphics& g) {   // round(0.7 x 21 = 14.7) = 15
            drawText (g, "Rnd", "Robot Bold", 15.0f, captionOn, { 2, 1, 56, 19 });
        });
        EXPECT_EQ (countDifferences (paint (look, t.button, true, true), expected), 0) << "second random button, held down";
    }
}

TEST_F (IconButtonLooks, RandomButtonFillFrameAndText)
{
    VekCLAF_RndRstButton look;

    for (const auto& states : { std::pair<bool, bool> { false, false }, { true, true } })
    {
        const auto over = states.first, down = states.second;
        TestButton t (look, 60, 21, "Rst");

        // The held-down state is set on the button as well as passed as the down flag, so either
        // source may drive the look.
        if (down)
            t.button.setState (juce::Button::buttonDown);

        const auto expected = render (60, 21, [&] (juce::Graphics& g) {
            // Down fills with on and uses the caption-on text; hover adds a grey frame around the
            // whole button.
            g.fillAll (down ? on : off);

            if (over)
                frame (g, { 0, 0, 60, 21 }, juce::Colour (0xFF808080));

            drawText (g, "Rst", "Robot Medium", 0.81f * 21.0f, down ? captionOn : captionOff, { 2, 1, 56, 19 });
        });

        EXPECT_EQ (countDifferences (paint (look, t.button, over, down), expected), 0) << "over " << over << " down " << down;
    }
}

TEST_F (IconButtonLooks, LockIconFillsTheSquareAtTheLeftEnd)
{
    VekCLAF_LockButton look;

    for (auto locked : { false, true })
    {
        TestButton t (look, 70, 24, "");
        t.button.setToggleState (locked, juce::dontSendNotification);

        // The icon is fitted into the 24 by 24 square at the left end, and the toggle picks the
        // closed or open shape and the on or off colour.
        const auto icon = fitted (VectorIcons::load (locked ? VectorIcons::lockClosedPath : VectorIcons::lockOpenPath), { 0.0f, 0.0f, 24.0f, 24.0f });
        const auto expected = render (70, 24, [&] (juce::Graphics& g) {
            g.setColour (locked ? on : off);
            g.fillPath (icon);
        });

        const auto image = paint (look, t.button, true, true);
        EXPECT_EQ (countDifferences (image, expected), 0) << (locked ? "locked" : "open");
        // Columns 24 to 69 must stay blank, so the width beyond the square is never used.
        EXPECT_EQ (countPainted (image, { 24, 0, 46, 24 }), 0) << "nothing right of the h by h square";
    }
}

TEST_F (IconButtonLooks, LockIconNarrowerThanTallIsCutOff)
{
    VekCLAF_LockButton look;
    // 40 by 30 leaves room for the full 30 by 30 square; 12 by 30 does not.
    TestButton wide (look, 40, 30, ""), narrow (look, 12, 30, "");
    const auto wideImage = paint (look, wide.button, false, false);
    const auto narrowImage = paint (look, narrow.button, false, false);
    // The renderer blends the clipped last column slightly differently, so it is left out.
    EXPECT_EQ (countDifferences (wideImage, narrowImage, { 0, 0, 11, 30 }), 0);
    EXPECT_GT (countPainted (narrowImage), 0);
}

TEST_F (IconButtonLooks, PowerSymbolRingAndBar)
{
    struct Case { const char* name; int w, h; bool toggled, over; };
    const Case cases[] = {
        { "off",                         30, 30, false, false },
        { "on, hovered",                 30, 30, true, true },
        { "wider than tall: ring cut",   40, 24, false, false },
    };

    VekCLAF_OnOffButton look;

    for (const auto& c : cases)
    {
        TestButton t (look, c.w, c.h, "On");
        t.button.setToggleState (c.toggled, juce::dontSendNotification);

        // The ring radius is taken from the width alone: 0.45 × 40 = 18 gives a 36-pixel ring,
        // taller than a 24-pixel button, so it is cut.
        const auto w = (float) c.w, h = (float) c.h, r = 0.45f * w;
        // Bar at x = trunc(0.447 w): 13 for w 30 with bw = 17 − 13 = 4 and bh = 30 − 13 = 17; 17
        // for w 40 with bw 6 and bh = 24 − 10 = 14. The min calls keep the sizes from going
        // negative.
        const auto x = std::min (c.w, trunc (0.447f * w));
        const auto bw = (c.w - x) - std::min (c.w - x, trunc (0.447f * w));
        const auto bh = c.h - std::min (c.h, trunc (0.45f * h));
        const auto pi = juce::MathConstants<float>::pi;

        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            juce::Path ring;
            // The ring runs from 0.2 π to 1.8 π with an inner proportion of 0.69, leaving a gap
            // where the bar sits.
            ring.addPieSegment (0.5f * w - r, 0.5f * h - r, 2.0f * r, 2.0f * r, 0.2f * pi, 1.8f * pi, 0.69f);
            ring.closeSubPath();
            g.setColour (c.toggled ? on : off);
            g.fillPath (ring);
            g.fillRoundedRectangle ((float) x, 0.0f, (float) bw, (float) bh, 3.0f);

            // Hover adds a frame in a slightly darker off colour.
            if (c.over)
                frame (g, { 0, 0, c.w, c.h }, off.darker (0.1f));
        });

        EXPECT_EQ (countDifferences (paint (look, t.button, c.over, false), expected), 0) << c.name;
    }
}

TEST_F (IconButtonLooks, UndoRedoArrowPlacementAndMirror)
{
    struct Case { const char* name; int w, h; const char* id; bool mirrored; juce::Rectangle<float> area; bool over, down; };
    // The area is the button inset by a fifth on each side for 10 by 10 and by a tenth for 40 by
    // 20; only the component ID "undo" gets the mirrored arrow, and "Undo" is drawn as stored.
    const Case cases[] = {
        { "10 x 10 undo in (2, 2, 6, 6)",   10, 10, "undo", true,  { 2.0f, 2.0f, 6.0f, 6.0f }, false, false },
        { "40 x 20 redo in (4, 2, 32, 16)", 40, 20, "redo", false, { 4.0f, 2.0f, 32.0f, 16.0f }, true, false },
        { "ID Undo is drawn as stored",     40, 20, "Undo", false, { 4.0f, 2.0f, 32.0f, 16.0f }, false, true },
        { "undo, held down",                40, 20, "undo", true,  { 4.0f, 2.0f, 32.0f, 16.0f }, true, true },
    };

    VekCLAF_UndoRedoButton look;

    for (const auto& c : cases)
    {
        // The text "Redo" is the same in every case, so the arrow's direction can only come from
        // the component ID.
        TestButton t (look, c.w, c.h, "Redo");
        t.button.setComponentID (c.id);

        if (c.down)
            t.button.setState (juce::Button::buttonDown);

        auto arrow = VectorIcons::load (VectorIcons::arrowPath);

        if (c.mirrored)
            arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

        const auto expected = render (c.w, c.h, [&] (juce::Graphics& g) {
            // Down fills the whole button with on and turns the stroke caption-on; the frame is
            // always drawn, opaque only when hovered.
            if (c.down)
                g.fillAll (on);

            frame (g, { 0, 0, c.w, c.h }, off.withAlpha ((juce::uint8) (c.over ? 0xFF : 0xCC)));
            strokeThin (g, fitted (arrow, c.area), c.down ? captionOn : captionOff);
        });

        EXPECT_EQ (countDifferences (paint (look, t.button, c.over, c.down), expected), 0) << c.name;
    }
}

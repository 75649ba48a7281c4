/*
 * Paints buttons as figures and icons. Each background method draws its figure from the button's
 * current width and height, and each text method draws a caption or icon over it. The helpers in
 * the anonymous namespace look up the button's text-button colours, fill the button, frame it on
 * hover and fit icons into an area. No method here uses the passed background colour. The
 * freeze-reverse look is the one with state: its background works out the text rectangle and its
 * text method reads it, so for each button the background must be painted just before the text,
 * which is the order TextButton's own paint follows.
 */
#include "gui/lookandfeel/IconButtonLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"
#include "gui/lookandfeel/VectorIcons.h"

namespace
{
    using ClafDrawing::floatBounds;
    using ClafDrawing::truncated;

    juce::Colour colourOf (const juce::Button& button, int colourId)
    {
        return button.findColour (colourId);
    }


    // Fills the whole local bounds with square corners, using the on colour while down and the
    // normal button colour otherwise.
    void fillButton (juce::Graphics& g, juce::Button& button, bool down)
    {
        g.setColour (colourOf (button, down ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
        g.fillRect (button.getLocalBounds());
    }

    // Draws nothing unless the pointer is over the button; the frame takes the full float bounds.
    void drawGreyFrame (juce::Graphics& g, const juce::Button& button, bool over)
    {
        if (! over)
            return;

        g.setColour (juce::Colour (0xFF808080));
        ClafDrawing::drawFrame (g, floatBounds (button));
    }

    juce::Colour frameColour (const juce::Button& button, bool over)
    {
        // Fully opaque while hovered and 0xCC, about 80% alpha, otherwise, so the frame fades back
        // when the pointer leaves.
        return colourOf (button, juce::TextButton::buttonColourId).withAlpha ((juce::uint8) (over ? 0xFF : 0xCC));
    }

    bool isInDownState (const juce::Button& button)
    {
        // Asks the button for its own state instead of taking the framework's down flag; only the
        // pressed state counts, and a toggled-on button that is not held reads as not down.
        return button.getState() == juce::Button::buttonDown;
    }

    juce::Colour downStateTextColour (const juce::Button& button)
    {
        return colourOf (button, isInDownState (button) ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    }

    void drawStandardText (juce::Graphics& g, juce::TextButton& button, const char* typefaceKey, float height, juce::Colour colour)
    {
        g.setFont (ClafDrawing::font (typefaceKey, height));
        g.setColour (colour);
        ClafDrawing::drawLine (g, button.getButtonText(), ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()));
    }

    // The icon scaled into the area, proportions kept, centred.
    juce::Path placedIcon (juce::Path icon, juce::Rectangle<float> area)
    {
        // The transform comes from the icon's own bounds, so an icon at negative coordinates, such
        // as a mirrored one, is still moved into the area.
        icon.applyTransform (icon.getTransformToScaleToFit (area, true, juce::Justification::centred));
        return icon;
    }
}

//==============================================================================
void VekCLAF_ArrowButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    fillButton (g, button, down);

    // For a 20 by 16 button with "<", the tip is at (5, 8) and the base runs from (15, 4) to (15,
    // 12); ">" is its mirror. Any other text leaves the path empty, so only the fill and the frame
    // show.
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto text = button.getButtonText();
    juce::Path triangle;

    if (text == "<")
        triangle.addTriangle (0.25f * w, 0.5f * h, 0.75f * w, 0.25f * h, 0.75f * w, 0.75f * h);
    else if (text == ">")
        triangle.addTriangle (0.75f * w, 0.5f * h, 0.25f * w, 0.25f * h, 0.25f * w, 0.75f * h);

    // This colour follows the framework's down argument, as the fill does, so the triangle and the
    // fill switch together.
    g.setColour (colourOf (button, down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.fillPath (triangle);
    drawGreyFrame (g, button, over);
}

void VekCLAF_ArrowButton::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

//==============================================================================
void VekCLAF_CompareButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // Left is half the width rounded up. For w = 41, truncated(20.5) is 20, so left is 21 and the
    // A half gets the odd pixel.
    const auto left = w - juce::jmin (w, truncated (0.5f * (float) w));
    const auto frame = frameColour (button, over);
    const auto offText = colourOf (button, juce::TextButton::textColourOffId);
    const auto otherLetter = colourOf (button, juce::TextButton::textColourOnId).withAlpha ((juce::uint8) 0xFD);

    g.setFont (ClafDrawing::font ("Robot Bold", 0.86f * (float) h));

    // While off, the A half is framed and lettered in the off text colour, and B is painted in the
    // on colour at alpha 0xFD.
    if (! button.getToggleState())
    {
        g.setColour (frame);
        ClafDrawing::drawFrame (g, juce::Rectangle<int> (0, 0, left, h).toFloat());
        g.setColour (offText);
        ClafDrawing::drawLine (g, "A", { 0, 0, left, h });
        g.setColour (otherLetter);
        ClafDrawing::drawLine (g, "B", { left, 0, left, h });
        return;
    }

    g.setColour (otherLetter);
    ClafDrawing::drawLine (g, "A", { 0, 0, left, h });

    // Clamping x to w - 1 keeps the width w - 1 - x from going negative. For w = 41, x is 21 and
    // the frame is 19 wide.
    const auto x = juce::jmin (left, w - 1);
    const juce::Rectangle<int> rightPart (x, 0, w - 1 - x, h);
    g.setColour (frame);
    ClafDrawing::drawFrame (g, rightPart.toFloat());
    g.setColour (offText);
    ClafDrawing::drawLine (g, "B", rightPart);
}

void VekCLAF_CompareButton::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

//==============================================================================
void VekCLAF_FreezeRevButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // For w = 40, the head is 10 and the body is 30. With "left" the body covers x 0 to 30 and the
    // head points right from x 30 to 40, spanning 0.15h to 0.85h. Otherwise the body starts at 10
    // and the head points left to x 0, spanning 0.25h to 0.75h.
    const auto head = juce::jmin (truncated (0.25f * (float) w), w);
    const auto rest = w - head;
    juce::Path shape;

    if (button.getButtonText() == "left")
    {
        shape.addRoundedRectangle (0.0f, 0.0f, (float) rest, (float) h, 4.0f);
        shape.addTriangle ((float) rest, (float) truncated (0.15f * (float) h), (float) w, (float) (h / 2),
                           (float) rest, (float) truncated (0.85f * (float) h));
        // The head is left out of this rectangle so the caption stays on the rounded body.
        textArea = { 0, 0, rest, h };
    }
    else
    {
        shape.addRoundedRectangle ((float) head, 0.0f, (float) rest, (float) h, 4.0f);
        shape.addTriangle ((float) head, (float) truncated (0.25f * (float) h), 0.0f, (float) (h / 2),
                           (float) head, (float) truncated (0.75f * (float) h));
        textArea = { head, 0, rest, h };
    }

    // The fill does not change with the toggle; only the text colour shows the state.
    g.setColour (colourOf (button, juce::TextButton::buttonColourId).brighter (0.06f));
    g.fillPath (shape);

    // A button without area shows nothing, not even the outline's stroke.
    if (over && ! button.getLocalBounds().isEmpty())
    {
        g.setColour (juce::Colour (0xFF909090));
        ClafDrawing::strokeOutline (g, shape, 1.0f);
    }
}

void VekCLAF_FreezeRevButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (ClafDrawing::font ("Robot Medium", 0.8f * (float) button.getHeight()));
    g.setColour (colourOf (button, button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    // The text is "Rev" whatever the button text is. The area is the one the most recent
    // background call on this object computed, which is why that call must come first for the same
    // button.
    ClafDrawing::drawLine (g, "Rev", textArea);
}

//==============================================================================
void VekCLAF_GridButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = button.getWidth(), h = juce::jmax (button.getHeight(), 0);
    // For w = 50 and h = 40, the inset is roundToInt(1.5) = 2 and the top is truncated(17.2) = 17,
    // giving the cell (2, 17, 46, 23). The inset never drops below one pixel.
    const auto inset = juce::jmax (juce::roundToInt (0.03f * (float) w), 1);
    const auto top = juce::jmin (h, truncated (0.43f * (float) h));
    const auto cell = juce::Rectangle<int> (inset, top, juce::jmax (w - 2 * inset, 0), h - top).toFloat();

    g.setColour (colourOf (button, juce::TextButton::buttonColourId));
    g.fillRoundedRectangle (cell, 2.0f);

    // While toggled, the on colour is laid over the base at 0x66 alpha, about 40%, and then
    // outlines the cell at full strength.
    if (button.getToggleState())
    {
        const auto on = colourOf (button, juce::TextButton::buttonOnColourId);
        g.setColour (on.withAlpha ((juce::uint8) 0x66));
        g.fillRoundedRectangle (cell, 2.0f);
        g.setColour (on);
        g.drawRoundedRectangle (cell, 2.0f, 1.0f);
    }
}

void VekCLAF_GridButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto innerHeight = juce::jmax (button.getHeight() - 2, 0);
    // The caption is the top 30% of the height less 2. For h = 40, the inner height is 38 and
    // truncated(26.6) is 26, so the caption is 12 high, ending at y 13, above the cell's top at
    // 17.
    const auto captionHeight = innerHeight - juce::jmin (innerHeight, truncated (0.7f * (float) innerHeight));
    const juce::Rectangle<int> caption (1, 1, juce::jmax (button.getWidth() - 2, 0), captionHeight);

    // The font is truncated too: 0.8 of 12 gives 9.
    g.setFont (ClafDrawing::font ("Robot Bold", (float) truncated (0.8f * (float) captionHeight)));
    g.setColour (colourOf (button, juce::TextButton::textColourOnId));
    ClafDrawing::drawLine (g, button.getButtonText(), caption);
    g.setColour (colourOf (button, juce::TextButton::textColourOffId));
    ClafDrawing::drawFrame (g, caption.toFloat());
}

//==============================================================================
void VekCLAF_LfoWaveButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void VekCLAF_LfoWaveButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Size, hover and colour are all left to drawCaption with these settings; the empty background
    // lets the component behind show through.
    ClafDrawing::drawCaption (g, button, button.getButtonText(),
                              ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()),
                              { "Robot Medium", 0.51f, 0.63f, true, 0.6f });
}

//==============================================================================
void VekCLAF_LockButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void VekCLAF_LockButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto locked = button.getToggleState();
    // The icon is fitted into an h by h square at the left, so on a wide button the right part
    // stays empty.
    const auto side = (float) button.getHeight();
    const auto icon = placedIcon (VectorIcons::load (locked ? VectorIcons::lockClosedPath : VectorIcons::lockOpenPath),
                                  { 0.0f, 0.0f, side, side });

    g.setColour (colourOf (button, locked ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillPath (icon);

    // Hover comes from the button itself, because the text method's flag is not used. The outline
    // is white at 0x7F alpha, about half.
    if (button.isMouseOver())
    {
        g.setColour (juce::Colour (0x7FFFFFFF));
        ClafDrawing::strokeOutline (g, icon, 1.0f);
    }
}

//==============================================================================
void VekCLAF_OnOffButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const auto w = button.getWidth(), h = button.getHeight();
    // The radius comes from the width alone and is centred at half width and half height.
    const auto r = 0.45f * (float) w;

    juce::Path ring;
    // Angles run clockwise from 12 o'clock, so 0.2 pi to 1.8 pi leaves a 0.4 pi gap at the top,
    // where the bar goes. The 0.69 is the inner radius as a share of the outer one.
    ring.addPieSegment (0.5f * (float) w - r, 0.5f * (float) h - r, 2.0f * r, 2.0f * r, 0.2f * pi, 1.8f * pi, 0.69f);
    ring.closeSubPath();

    const auto barX = juce::jmin (w, truncated (0.447f * (float) w));
    // For w = 40, barX is truncated(17.88) = 17, and the bar is 23 - 17 = 6 wide. For h = 40, it
    // is 40 - 18 = 22 high, starting at the top edge.
    const auto barWidth = (w - barX) - juce::jmin (w - barX, truncated (0.447f * (float) w));
    const auto barHeight = h - juce::jmin (h, truncated (0.45f * (float) h));

    // The ring and the bar share this colour, the on colour while toggled.
    g.setColour (colourOf (button, button.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillPath (ring);
    g.fillRoundedRectangle ((float) barX, 0.0f, (float) barWidth, (float) barHeight, 3.0f);

    if (over)
    {
        g.setColour (colourOf (button, juce::TextButton::buttonColourId).darker (0.1f));
        ClafDrawing::drawFrame (g, floatBounds (button));
    }
}

void VekCLAF_OnOffButton::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool)
{
}

//==============================================================================
void VekCLAF_RndRstButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    fillButton (g, button, down);
    drawGreyFrame (g, button, over);
}

void VekCLAF_RndRstButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The text colour follows the button's pressed state, not its toggle.
    drawStandardText (g, button, "Robot Medium", 0.81f * (float) button.getHeight(), downStateTextColour (button));
}

void VekCLAF_RndRstButton2::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void VekCLAF_RndRstButton2::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    ClafDrawing::drawCaption (g, button, button.getButtonText(),
                              ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()),
                              ClafDrawing::steadyCaption ("Robot Bold", 0.7f, true, 0.7f, ClafDrawing::LitWhen::buttonDown));
}

//==============================================================================
void VekCLAF_UndoRedoButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    // The fill appears only while down, and the frame is always drawn, stronger while hovered.
    if (down)
        fillButton (g, button, true);

    g.setColour (frameColour (button, over));
    ClafDrawing::drawFrame (g, floatBounds (button));
}

void VekCLAF_UndoRedoButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // The margins are 10% of the width and 12% of the height, at least 2 pixels each. For 30 by 24
    // that gives (3, 2, 24, 20).
    const auto mx = juce::jmax (truncated (0.1f * (float) w), 2);
    const auto my = juce::jmax (truncated (0.12f * (float) h), 2);

    auto arrow = VectorIcons::load (VectorIcons::arrowPath);

    // The choice is made by the component ID, not the button text. Mirroring makes the x values
    // negative, and placedIcon then moves the path back into the area.
    if (button.getComponentID() == "undo")
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    const auto area = juce::Rectangle<int> (mx, my, juce::jmax (w - 2 * mx, 0), juce::jmax (h - 2 * my, 0)).toFloat();
    g.setColour (downStateTextColour (button));
    ClafDrawing::strokeOutline (g, placedIcon (arrow, area), 1.0f);
}

/*
 * Supplies four looks: two flat combo boxes, a header button and a flat rounded button. The two
 * combo boxes share body fill, font and label placement and differ only in their arrow path.
 * drawComboBoxBody fills the box and then leaves the arrow colour set, so each drawComboBox draws
 * its arrow straight after it. In the header button, the background draws a triangle for the texts
 * "<" and ">" and drawButtonText skips those same texts, so a button shows either a triangle or
 * its text.
 */
#include "gui/lookandfeel/ComboBoxAndHeaderButtonLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::truncated;

    juce::Font comboBoxFont (juce::ComboBox& box)
    {
        // Example: a 24-pixel box gives 19.2, rounded to a 19-pixel font.
        return ClafDrawing::font ("Robot Bold", (float) juce::roundToInt (0.8f * (float) box.getHeight()));
    }

    void placeComboBoxText (juce::LookAndFeel& look, juce::ComboBox& box, juce::Label& label)
    {
        const auto w = box.getWidth(), h = box.getHeight();
        // The label sits 1 pixel in and leaves about 28 % of the width on the right for the arrow.
        // Example: 100 × 24 gives bounds (1, 1, 72, 23), as 0.03 × 24 = 0.72 rounds to 1.
        label.setBounds (1, 1, w - juce::roundToInt (0.28f * (float) w), h - juce::roundToInt (0.03f * (float) h));
        // Taken through the look's own getComboBoxFont, so an override of that font also reaches
        // the label.
        label.setFont (look.getComboBoxFont (box));
        label.setJustificationType (juce::Justification::centredLeft);
    }

    // Fills the box and sets the arrow colour: strong while enabled, faint while not.
    void drawComboBoxBody (juce::Graphics& g, int width, int height, juce::ComboBox& box)
    {
        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 1.0f);
        // Set last because the caller draws its arrow in whatever colour is current. Alpha is 0xE6
        // while enabled and 0x33 when disabled.
        g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha ((juce::uint8) (box.isEnabled() ? 0xE6 : 0x33)));
    }

    juce::Path vArrow (int w, int h)
    {
        // Example for 100 × 24: ax = 80, aw = 14 and cy = 12, so the V runs (83, 10) → (87, 15) →
        // (91, 10). Integer division keeps every point on whole pixels.
        const auto ax = w - truncated (0.2f * (float) w);
        const auto aw = truncated (0.14f * (float) w);
        const auto cy = h / 2;

        juce::Path arrow;
        arrow.startNewSubPath ((float) (ax + 3), (float) (cy - 2));
        arrow.lineTo ((float) (ax + aw / 2), (float) (cy + 3));
        arrow.lineTo ((float) (ax + aw - 3), (float) (cy - 2));
        return arrow;
    }

    juce::Path triangleArrow (int w, int h)
    {
        // Example for 100 × 24: pad = 7, inner = 86, textPart = 75, a = 11, top = 7 and base = 11.
        // This gives a downward triangle with its tip at (87, 18) and its flat edge from (82, 11)
        // to (93, 11). The jmax holds inner at zero when the padding exceeds a tiny width.
        const auto pad = truncated (0.07f * (float) w);
        const auto inner = juce::jmax (w - 2 * pad, 0);
        const auto textPart = juce::jmin (inner, truncated (0.88f * (float) inner));
        const auto a = inner - textPart;
        const auto top = h / 2 - a / 2;
        const auto base = top + juce::jmin (a, truncated (0.4f * (float) a));

        juce::Path arrow;
        arrow.addTriangle ((float) (pad + textPart + a / 2), (float) (top + a),
                           (float) (pad + textPart), (float) base,
                           (float) (pad + inner), (float) base);
        return arrow;
    }

    // A triangle for the texts "<" and ">", pointing the way the text does; empty otherwise.
    juce::Path headerArrow (const juce::String& text, int w, int h)
    {
        // Example for 20 × 20: left 6, right 14, top 5, bottom 15 and middle 10. For "<" the tip
        // is at (6, 10) and the base runs along x = 14.
        const auto left = (float) truncated (0.3f * (float) w), right = (float) truncated (0.7f * (float) w);
        const auto top = (float) truncated (0.25f * (float) h), bottom = (float) truncated (0.75f * (float) h);
        const auto middle = (float) truncated (0.5f * (float) h);

        juce::Path arrow;

        if (text == "<")
            arrow.addTriangle (left, middle, right, top, right, bottom);
        else if (text == ">")
            arrow.addTriangle (right, middle, left, top, left, bottom);

        return arrow;
    }

    bool isArrowText (const juce::String& text)
    {
        // Must match the cases headerArrow draws; otherwise a button would show both a triangle
        // and its text, or neither.
        return text == "<" || text == ">";
    }
}

//==============================================================================
void VekCLAF_FlatMenu::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    drawComboBoxBody (g, width, height, box);
    // Strokes in the arrow colour left by drawComboBoxBody. The unnamed position parameters go
    // unused, and the arrow is placed from the width and height alone.
    g.strokePath (vArrow (width, height), juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font VekCLAF_FlatMenu::getComboBoxFont (juce::ComboBox& box)
{
    return comboBoxFont (box);
}

void VekCLAF_FlatMenu::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    placeComboBoxText (*this, box, label);
}

void VekCLAF_FlatMenu2::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    drawComboBoxBody (g, width, height, box);
    // Filled rather than stroked, in the arrow colour left by drawComboBoxBody.
    g.fillPath (triangleArrow (width, height));
}

juce::Font VekCLAF_FlatMenu2::getComboBoxFont (juce::ComboBox& box)
{
    return comboBoxFont (box);
}

void VekCLAF_FlatMenu2::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    placeComboBoxText (*this, box, label);
}

//==============================================================================
void Tavrel_CLAF_MenuButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isMouseOverButton, bool isButtonDown)
{
    const auto w = button.getWidth(), h = button.getHeight();

    // The on colour fills the whole button only while it is held down.
    if (isButtonDown)
    {
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
        g.fillRect (button.getLocalBounds());
    }

    // The frame is fully opaque under the pointer and at alpha 0xCC otherwise.
    g.setColour (button.findColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) (isMouseOverButton ? 0xFF : 0xCC)));
    ClafDrawing::drawFrame (g, { 0.0f, 0.0f, (float) w, (float) h });

    const auto arrow = headerArrow (button.getButtonText(), w, h);

    if (arrow.isEmpty())
        return;

    // The alpha applies only to the off colour; a held-down arrow takes the on colour as it is.
    g.setColour (isButtonDown ? button.findColour (juce::TextButton::textColourOnId)
                              : button.findColour (juce::TextButton::textColourOffId)
                                      .withAlpha ((juce::uint8) (isMouseOverButton ? 0xFF : 0xE6)));
    ClafDrawing::strokeOutline (g, arrow, 1.0f);
}

void Tavrel_CLAF_MenuButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto text = button.getButtonText();

    // drawButtonBackground already draws these texts as triangles.
    if (isArrowText (text))
        return;

    // The pressed state here comes from getState(), not from the ignored isButtonDown argument.
    g.setColour (button.getState() == juce::Button::buttonDown
                     ? button.findColour (juce::TextButton::textColourOnId)
                     : button.findColour (juce::TextButton::textColourOffId)
                           .withAlpha ((juce::uint8) (button.isMouseOver() ? 0xFF : 0xF3)));
    // Example: a 24-pixel button gives 18.96, rounded to 19.
    g.setFont (ClafDrawing::font ("Robot Medium", (float) juce::roundToInt (0.79f * (float) button.getHeight())));
    ClafDrawing::drawLine (g, text, ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()));
}

//==============================================================================
void Tavrel_CLAF_FlatButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isMouseOverButton, bool)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight());

    // The off colour shows only in the four corners.
    g.setColour (button.findColour (juce::TextButton::buttonColourId));
    g.fillRect (button.getLocalBounds());
    g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
    g.fillRoundedRectangle (bounds, 4.0f);

    if (isMouseOverButton)
    {
        g.setColour (juce::Colour (0xFF909090));
        // The grey hover outline is 1 pixel thick and follows the same radius-4 shape as the fill.
        g.drawRoundedRectangle (bounds, 4.0f, 1.0f);
    }
}

void Tavrel_CLAF_FlatButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Size stays at 0.7 of the height, unrounded. The on-text colour shows while toggled, the
    // default LitWhen.
    ClafDrawing::drawCaption (g, button, button.getButtonText(),
                              ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()),
                              ClafDrawing::steadyCaption ("Robot Medium", 0.7f, false));
}

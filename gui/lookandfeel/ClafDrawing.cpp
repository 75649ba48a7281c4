/*
 * Implements the shared drawing helpers. All text goes through drawLine, so every caption is one
 * fitted line. drawCaption chains captionHeight and captionColour, which read the same hover flag
 * and CaptionLook, so size and colour change together. isLit picks the lit state by the look's
 * LitWhen. The other helpers build geometry (corner marks, text insets, switch halves) that
 * callers stroke, fill or draw into.
 */
#include "gui/lookandfeel/ClafDrawing.h"

namespace ClafDrawing
{
    juce::Font font (const char* typefaceKey, float height)
    {
        return { typefaceKey, height, juce::Font::bold };
    }

    void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                   juce::Justification justification, float minimumHorizontalScale)
    {
        g.drawFittedText (text, area, justification, 1, minimumHorizontalScale);
    }

    juce::Rectangle<int> standardTextArea (int width, int height) noexcept
    {
        // Example: 40 × 20 gives (2, 1, 36, 18), and a 3-pixel-wide button gives width 0 rather
        // than -1.
        return { 2, 1, juce::jmax (0, width - 4), juce::jmax (0, height - 2) };
    }

    juce::Path cornerMarks (int width, int height, int armLength)
    {
        const auto w = (float) width, h = (float) height, arm = (float) armLength;
        juce::Path marks;

        // Each mark starts at the tip of its vertical arm, runs to the corner, then runs along the
        // horizontal arm. The signs of dx and dy turn both arms inward. For width 10 and arm 3,
        // the top-right mark runs (10, 3) → (10, 0) → (7, 0).
        auto addMark = [&marks] (float x, float y, float dx, float dy)
        {
            marks.startNewSubPath (x, y + dy);
            marks.lineTo (x, y);
            marks.lineTo (x + dx, y);
        };

        addMark (0.0f, 0.0f, arm, arm);
        addMark (0.0f, h, arm, -arm);
        addMark (w, 0.0f, -arm, arm);
        addMark (w, h, -arm, -arm);
        return marks;
    }

    void strokeOutline (juce::Graphics& g, const juce::Path& path, float thickness)
    {
        // Mitered joints keep the corner of each L and each triangle tip sharp, and butt ends stop
        // the stroke exactly at the end points.
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    void drawFrame (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.drawRect (area, 1.0f);
    }

    juce::Rectangle<float> floatBounds (const juce::Button& button) noexcept
    {
        return { 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight() };
    }

    void drawTitle (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> area, float heightFactor,
                    juce::Colour colour)
    {
        g.setColour (colour);
        // Example: heightFactor 0.5 on a 25-pixel area gives 12.5, truncated to a 12-pixel font.
        g.setFont (font ("Robot Bold", (float) truncated (heightFactor * (float) area.getHeight())));
        drawLine (g, name, area);
    }

    //==============================================================================
    static float captionHeight (const CaptionLook& look, int buttonHeight, bool hovered) noexcept
    {
        // The product stays fractional unless the look asks for rounding. For instance, 0.7 of a
        // 23-pixel button is 16.1, drawn at 16 when roundedHeight is set.
        const auto height = (hovered ? look.hoveredHeight : look.height) * (float) buttonHeight;
        return look.roundedHeight ? (float) juce::roundToInt (height) : height;
    }

    static bool isLit (juce::Button& button, LitWhen litWhen)
    {
        switch (litWhen)
        {
            case LitWhen::toggled:         return button.getToggleState();
            case LitWhen::buttonDown:      return button.getState() == juce::Button::buttonDown;
            case LitWhen::mouseButtonDown: return button.isMouseButtonDown();
        }

        // Reached only for a value outside the three enumerators.
        return false;
    }

    // On-text when lit, else off-text, brightened on hover.
    static juce::Colour captionColour (juce::Button& button, const CaptionLook& look, bool hovered)
    {
        if (isLit (button, look.litWhen))
            return button.findColour (juce::TextButton::textColourOnId);

        const auto off = button.findColour (juce::TextButton::textColourOffId);
        // The lit colour is never brightened; the off colour is brightened only when hovered and
        // the look's factor is positive.
        return hovered && look.hoverBrightening > 0.0f ? off.brighter (look.hoverBrightening) : off;
    }

    void drawCaption (juce::Graphics& g, juce::Button& button, const juce::String& text,
                      juce::Rectangle<int> area, const CaptionLook& look)
    {
        // One hover reading feeds both size and colour, so they cannot disagree within a paint.
        const auto hovered = button.isMouseOver();
        g.setFont (font (look.typefaceKey, captionHeight (look, button.getHeight(), hovered)));
        g.setColour (captionColour (button, look, hovered));
        drawLine (g, text, area);
    }

    //==============================================================================
    void drawWordPair (juce::Graphics& g, juce::Button& button, juce::Font wordFont,
                       const juce::String& first, juce::Rectangle<int> firstArea,
                       const juce::String& second, juce::Rectangle<int> secondArea,
                       juce::Colour unlitColour)
    {
        // Only the toggle state decides which word is lit, whatever LitWhen a caption would use.
        // The font is set once for both words.
        const auto lit = button.findColour (juce::TextButton::textColourOnId);
        const auto secondLit = button.getToggleState();

        g.setFont (wordFont);
        g.setColour (secondLit ? unlitColour : lit);
        drawLine (g, first, firstArea);
        g.setColour (secondLit ? lit : unlitColour);
        drawLine (g, second, secondArea);
    }

    static int halfWidth (int width) noexcept
    {
        // Example: width 7 gives 7 − 3 = 4, so both halves are 4 wide and the right one starts at
        // x = 4. Width 8 gives 4 and 4.
        return width - juce::jmin (width, truncated (0.5f * (float) width));
    }

    juce::Rectangle<int> leftHalf (int width, int height) noexcept
    {
        return { 0, 0, halfWidth (width), height };
    }

    juce::Rectangle<int> rightHalf (int width, int height) noexcept
    {
        const auto half = halfWidth (width);
        return { half, 0, half, height };
    }
}

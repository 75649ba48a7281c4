#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing routines that many look-and-feel classes share: fonts by typeface key, one-line fitted
    text, corner marks, outlines and the captions of text buttons.

    Sizes follow two rules: a truncated product drops its fraction, a rounded one goes to the
    nearest whole number with halves to the even neighbour (juce::roundToInt). Products are taken
    in single precision.
*/
namespace ClafDrawing
{
    inline int truncated (float value) noexcept     { return (int) value; }

    constexpr float pi = juce::MathConstants<float>::pi;

    /** The button's own bounds, from (0, 0). */
    juce::Rectangle<float> floatBounds (const juce::Button& button) noexcept;

    /** A bold font of the given typeface key, resolved by the default look-and-feel. */
    juce::Font font (const char* typefaceKey, float height);

    /** Text fitted into the area on one line. */
    void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                   juce::Justification justification = juce::Justification::centred,
                   float minimumHorizontalScale = 0.3f);

    /** The bounds less 2 pixels left and right and 1 pixel top and bottom, never negative. */
    juce::Rectangle<int> standardTextArea (int width, int height) noexcept;

    /** Four L-shaped marks, armLength long, on the corners of (0, 0, width, height). */
    juce::Path cornerMarks (int width, int height, int armLength);

    /** Strokes with mitered joints and butt ends. */
    void strokeOutline (juce::Graphics& g, const juce::Path& path, float thickness);

    /** A rectangle outline 1 pixel thick. */
    void drawFrame (juce::Graphics& g, juce::Rectangle<float> area);

    /** A knob's name in "Robot Bold", heightFactor of the area's height (truncated), fitted on one line. */
    void drawTitle (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> area, float heightFactor,
                    juce::Colour colour);

    //==============================================================================
    /** When a caption takes the on-text colour. */
    enum class LitWhen
    {
        toggled,           // the toggle state is on
        buttonDown,        // the button's state is buttonDown
        mouseButtonDown    // a mouse button is held on the button
    };

    /** How a text button draws its caption: font, size (a share of the button height, larger
        while the pointer is over the button), and the off colour brightened on hover.
    */
    struct CaptionLook
    {
        const char* typefaceKey;
        float height;
        float hoveredHeight;
        bool roundedHeight;
        float hoverBrightening = 0.0f;
        LitWhen litWhen = LitWhen::toggled;
    };

    /** A look whose size does not change on hover. */
    inline CaptionLook steadyCaption (const char* typefaceKey, float height, bool rounded,
                                      float hoverBrightening = 0.0f, LitWhen litWhen = LitWhen::toggled)
    {
        return { typefaceKey, height, height, rounded, hoverBrightening, litWhen };
    }

    /** Draws the text in the area by the look; hover is the pointer over the button itself. */
    void drawCaption (juce::Graphics& g, juce::Button& button, const juce::String& text,
                      juce::Rectangle<int> area, const CaptionLook& look);

    //==============================================================================
    /** Two words in two areas, the second lit when the button is toggled, the first otherwise. */
    void drawWordPair (juce::Graphics& g, juce::Button& button, juce::Font wordFont,
                       const juce::String& first, juce::Rectangle<int> firstArea,
                       const juce::String& second, juce::Rectangle<int> secondArea,
                       juce::Colour unlitColour);

    /** Left and right halves of a two-word switch: both are w - trunc(w / 2) wide. */
    juce::Rectangle<int> leftHalf (int width, int height) noexcept;
    juce::Rectangle<int> rightHalf (int width, int height) noexcept;
}

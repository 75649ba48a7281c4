#pragma once

#include "gui/lookandfeel/SharedDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// Offscreen drawing helpers shared by the look-and-feel suites: paint into images, compare
// pixels and regions, and draw the expected text the way the looks draw it.
namespace DrawingTest
{
    using Painter = std::function<void (juce::Graphics&)>;

    // A transparent (or filled) ARGB image of the given size with the painter's drawing.
    juce::Image render (int width, int height, const Painter& painter, juce::Colour background = {});

    // A component's own painting, including its look-and-feel, into an image of its size.
    juce::Image snapshot (juce::Component& component);

    // The number of pixels that differ between two images within the area; -1 for images of
    // different sizes when no area is given.
    int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
    int countDifferences (const juce::Image& a, const juce::Image& b);

    // The number of pixels within the area that are not fully transparent.
    int countPainted (const juce::Image& image, juce::Rectangle<int> area);
    int countPainted (const juce::Image& image);

    // Whether every channel of the pixel is within tolerance of the expected colour.
    ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

    // The contrast ratio of two colours as WCAG defines it, from their relative luminance (sRGB):
    // from 1 (the same luminance) to 21 (black and white). Alpha is ignored.
    double contrastRatio (juce::Colour a, juce::Colour b);

    // Text against what lies behind it, read from an opaque picture: within the box that holds
    // the text, the most frequent colour is the background and the pixel of the highest contrast
    // to it gives the text's colour (a glyph's fully covered pixels; a box without text gives the
    // background twice, a ratio of 1).
    struct TextContrast
    {
        juce::Colour text, background;
        double ratio = 1.0;
    };

    TextContrast measureTextContrast (const juce::Image& image, juce::Rectangle<int> box);

    // Text drawn the way every look draws it: fitted, one line, at the given justification and scale.
    void drawText (juce::Graphics& g, const juce::String& text, const char* typefaceKey, float height,
                   juce::Colour colour, juce::Rectangle<int> area,
                   juce::Justification justification = juce::Justification::centred, float minimumScale = 0.3f);

    // Round half to even, as the looks round sizes; the product is taken in single precision.
    inline int roundEven (float value)    { return (int) std::nearbyint (value); }
    inline int trunc (float value)        { return (int) value; }

    // The four text-button colours the button tests set, and a button given them, a look and a text.
    struct ButtonColours
    {
        static constexpr juce::uint32 off = 0xFF203040, on = 0xFF40A0E0, textOff = 0xFFD0C080, textOn = 0xFF20F060;
    };

    void setUpTextButton (juce::TextButton& button, juce::LookAndFeel& look, const juce::String& text);

    // Holds the program's default look-and-feel for the length of a test, so that fonts resolve
    // to the embedded typefaces as they do in the editor.
    class WithDefaultLook : public ::testing::Test
    {
    protected:
        juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;
    };
}

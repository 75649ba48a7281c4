/*
 * Paints into offscreen ARGB images and reads them back pixel by pixel for the look-and-feel
 * tests. The counting functions clip their area to the images first, so areas outside count
 * nothing. contrastRatio feeds measureTextContrast, which takes the box's most frequent colour as
 * the background. drawText and setUpTextButton apply a fixed bold font and the header's button
 * colours.
 */
#include "DrawingTestSupport.h"

#include <algorithm>
#include <map>

namespace DrawingTest
{
    juce::Image render (int width, int height, const Painter& painter, juce::Colour background)
    {
        // jmax (1, ...) keeps zero or negative sizes from making an invalid image: they give a
        // 1-pixel side. The final true clears the image to transparent.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (image);

        // With a transparent background, fillAll is skipped so the cleared pixels stay at alpha 0.
        if (! background.isTransparent())
            g.fillAll (background);

        painter (g);
        return image;
    }

    juce::Image snapshot (juce::Component& component)
    {
        // The true argument ignores the component's own alpha level.
        return render (component.getWidth(), component.getHeight(),
                       [&component] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
    }

    int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        // For example, an area of 0, 0, 100, 100 over a 50x50 and a 40x60 image is cut to 40x50.
        area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    ++count;

        return count;
    }

    int countDifferences (const juce::Image& a, const juce::Image& b)
    {
        // -1 keeps a size mismatch apart from a result of zero differences.
        return a.getBounds() == b.getBounds() ? countDifferences (a, b, a.getBounds()) : -1;
    }

    int countPainted (const juce::Image& image, juce::Rectangle<int> area)
    {
        area = area.getIntersection (image.getBounds());
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    ++count;

        return count;
    }

    int countPainted (const juce::Image& image)
    {
        return countPainted (image, image.getBounds());
    }

    ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
    {
        const auto actual = image.getPixelAt (x, y);
        // Each channel is checked on its own: a tolerance of 2 accepts a red of 202 against 200
        // but not 203.
        auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    namespace
    {
        double linearChannel (juce::uint8 value)
        {
            // The sRGB transfer curve: a linear segment up to 0.04045, then the power curve; 255
            // gives 1.0 and 0 gives 0.
            const auto c = value / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        }

        double relativeLuminance (juce::Colour colour)
        {
            return 0.2126 * linearChannel (colour.getRed()) + 0.7152 * linearChannel (colour.getGreen())
                 + 0.0722 * linearChannel (colour.getBlue());
        }
    }

    double contrastRatio (juce::Colour a, juce::Colour b)
    {
        const auto la = relativeLuminance (a), lb = relativeLuminance (b);
        // White against black gives (1 + 0.05) / (0 + 0.05) = 21; the order of a and b does not
        // matter.
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    TextContrast measureTextContrast (const juce::Image& image, juce::Rectangle<int> box)
    {
        box = box.getIntersection (image.getBounds());
        // Keyed by ARGB in ascending order, so when counts tie, max_element keeps the first,
        // lowest ARGB colour as the background.
        std::map<juce::uint32, int> counts;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        // An empty box, after clipping, gives default colours and a ratio of 1.
        if (counts.empty())
            return {};

        const auto mostFrequent = std::max_element (counts.begin(), counts.end(),
                                                    [] (const auto& a, const auto& b) { return a.second < b.second; });
        // Text starts equal to the background at ratio 1, so a box of a single colour reports
        // ratio 1.
        TextContrast result { juce::Colour (mostFrequent->first), juce::Colour (mostFrequent->first), 1.0 };

        for (const auto& [argb, count] : counts)
        {
            const auto ratio = contrastRatio (juce::Colour (argb), result.background);

            // The strict comparison keeps the lowest ARGB among equal ratios; the background
            // itself, at ratio 1, never replaces the result.
            if (ratio > result.ratio)
                result = { juce::Colour (argb), result.background, ratio };
        }

        return result;
    }

    void drawText (juce::Graphics& g, const juce::String& text, const char* typefaceKey, float height,
                   juce::Colour colour, juce::Rectangle<int> area, juce::Justification justification, float minimumScale)
    {
        // Always bold, whatever typeface key is given.
        g.setFont (juce::Font (typefaceKey, height, juce::Font::bold));
        g.setColour (colour);
        g.drawFittedText (text, area, justification, 1, minimumScale);
    }

    void setUpTextButton (juce::TextButton& button, juce::LookAndFeel& look, const juce::String& text)
    {
        button.setLookAndFeel (&look);
        button.setButtonText (text);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (ButtonColours::off));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (ButtonColours::on));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (ButtonColours::textOff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (ButtonColours::textOn));
    }
}

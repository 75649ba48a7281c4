#pragma once

#include "gui/lookandfeel/SharedDefaultLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

// A real window on the test display, with the pointer and keyboard driven through its peer.
namespace DisplayTest
{
    // Runs the message loop for the given time.
    void pump (int milliseconds = 60);

    class Window
    {
    public:
        Window();
        ~Window();

        // Adds the control at the given bounds inside the window and shows it.
        void add (juce::Component& control, juce::Rectangle<int> bounds);

        // The pointer over the middle of the control, away from everything, pressed or released.
        void hover (juce::Component& control);
        void moveAway();
        void press (juce::Component& control);
        void release (juce::Component& control);

        juce::Component content;

    private:
        void sendMouse (juce::Point<float> positionInWindow, juce::ModifierKeys mods);
        juce::Point<float> centreOf (juce::Component& control);
    };

    // The control's own painting into an image of its size.
    juce::Image snapshot (juce::Component& control);

    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& painter);
    int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);
    int countDifferences (const juce::Image& a, const juce::Image& b);
    ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

    void drawText (juce::Graphics& g, const juce::String& text, const char* typefaceKey, float height, juce::Colour colour,
                   juce::Rectangle<int> area, juce::Justification justification = juce::Justification::centred);

    inline int roundEven (float value)    { return (int) std::nearbyint (value); }
    inline int trunc (float value)        { return (int) value; }

    // Holds the program's default look-and-feel, so fonts resolve to the embedded faces.
    class WithWindow : public ::testing::Test
    {
    protected:
        juce::SharedResourcePointer<SharedDefaultLookAndFeel> defaultLook;
        Window window;
    };

    constexpr juce::uint32 off = 0xFF203040, on = 0xFF40A0E0, textOff = 0xFFD0C080, textOn = 0xFF20F060;

    // Sets the four text-button colours and the look on a button.
    void setUp (juce::TextButton& button, juce::LookAndFeel& look, const juce::String& text);
}

#pragma once

#include "common/DrawingTestSupport.h"

// Offscreen drawing helpers (shared with the display suite) and a text button to draw through a look.
namespace LookTest
{
    using namespace DrawingTest;

    // A text button with the given look, size, text and the four text-button colours set.
    struct TestButton : public ButtonColours
    {
        TestButton (juce::LookAndFeel& look, int width, int height, const juce::String& text = {});
        ~TestButton();

        juce::TextButton button;
    };
}

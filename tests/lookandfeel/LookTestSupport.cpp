/*
 * TestButton sets its button up with the given look and text, sizes it, and detaches the look on
 * destruction.
 */
#include "LookTestSupport.h"

namespace LookTest
{
    TestButton::TestButton (juce::LookAndFeel& look, int width, int height, const juce::String& text)
    {
        setUpTextButton (button, look, text);
        button.setSize (width, height);
    }

    TestButton::~TestButton()
    {
        button.setLookAndFeel (nullptr);
    }
}

#pragma once

#include "common/DrawingTestSupport.h"
#include "common/MessageLoop.h"

// A real window on the test display, with the pointer and keyboard driven through its peer; the
// offscreen drawing helpers are shared with the offscreen suite.
namespace DisplayTest
{
    using namespace DrawingTest;

    // Runs the message loop until no message waits.
    void settle();

    // Runs the message loop until the condition holds, then until no message waits; false if the
    // condition still does not hold after the time limit.
    bool waitUntil (const std::function<bool()>& condition, int timeLimitMilliseconds = MessageLoop::patienceMilliseconds);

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
        void parkPointer();
        juce::Point<float> centreOf (juce::Component& control);
    };

    // A window on the display, with the program's default look-and-feel held so that fonts
    // resolve to the embedded faces.
    class WithWindow : public WithDefaultLook
    {
    protected:
        Window window;
    };

    constexpr auto off = ButtonColours::off, on = ButtonColours::on, textOff = ButtonColours::textOff, textOn = ButtonColours::textOn;
}

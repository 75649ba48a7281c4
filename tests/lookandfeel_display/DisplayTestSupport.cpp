#include "DisplayTestSupport.h"

namespace juce
{
    // The framework's own message dispatch, used here because modal loops are compiled out.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace DisplayTest
{
    void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    // Display tests share one X server, its pointer and its keyboard focus: one program at a time.
    static void holdTheDisplay()
    {
        static juce::InterProcessLock lock ("tavrel-display-tests");
        static const bool held = lock.enter (-1);
        juce::ignoreUnused (held);
    }

    // Parks the real pointer in the far corner of the screen, away from every test window.
    static void parkPointer()
    {
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 1900.0f, 1060.0f });
        pump (120);
    }

    Window::Window()
    {
        holdTheDisplay();
        parkPointer();
        content.setBounds (40, 40, 400, 300);
        content.setOpaque (false);
        content.addToDesktop (0);
        content.setVisible (true);
        pump (150);
    }

    Window::~Window()
    {
        content.removeFromDesktop();
    }

    void Window::add (juce::Component& control, juce::Rectangle<int> bounds)
    {
        control.setBounds (bounds);
        content.addAndMakeVisible (control);
        pump();
    }

    juce::Point<float> Window::centreOf (juce::Component& control)
    {
        return content.getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat();
    }

    void Window::sendMouse (juce::Point<float> positionInWindow, juce::ModifierKeys mods)
    {
        // The real pointer goes there first, and its own events are handled before the synthetic
        // one, so that they cannot undo a synthetic press.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (content.localPointToGlobal (positionInWindow));
        pump (120);

        // As the window system's own button events do, so that its crossing events agree.
        juce::ModifierKeys::currentModifiers = mods;
        content.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow, mods,
                                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis());
        pump();
    }

    void Window::hover (juce::Component& control)
    {
        sendMouse (centreOf (control), {});
    }

    void Window::moveAway()
    {
        sendMouse ({ 395.0f, 295.0f }, {});
        parkPointer();
    }

    void Window::press (juce::Component& control)
    {
        sendMouse (centreOf (control), juce::ModifierKeys::leftButtonModifier);
    }

    void Window::release (juce::Component& control)
    {
        sendMouse (centreOf (control), {});
    }
}

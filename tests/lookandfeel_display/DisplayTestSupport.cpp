#include "DisplayTestSupport.h"

#include <X11/Xlib.h>

namespace juce
{
    // The framework's own message dispatch, used here because modal loops are compiled out.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace DisplayTest
{
    void settle()
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    bool waitUntil (const std::function<bool()>& condition, int timeLimitMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        settle();
        return true;
    }

    // Display tests share one X server, its pointer and its keyboard focus: one program at a time.
    static void holdTheDisplay()
    {
        static juce::InterProcessLock lock ("tavrel-display-tests");
        static const bool held = lock.enter (-1);
        juce::ignoreUnused (held);
    }

    // Whether the X server shows the window: asked on a connection of our own.
    static bool isViewable (juce::Component& component)
    {
        static Display* const display = XOpenDisplay (nullptr);
        auto* peer = component.getPeer();
        XWindowAttributes attributes {};

        return display != nullptr && peer != nullptr
            && XGetWindowAttributes (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(), &attributes) != 0
            && attributes.map_state == IsViewable;
    }

    // Moves the real pointer, waits until the framework reports it there, then handles every
    // message the move left waiting.
    static bool movePointerTo (juce::Point<float> screenPosition)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        source.setScreenPosition (screenPosition);
        return waitUntil ([&] { return source.getScreenPosition().roundToInt() == screenPosition.roundToInt(); });
    }

    Window::Window()
    {
        holdTheDisplay();
        parkPointer();
        content.setBounds (40, 40, 400, 300);
        content.setOpaque (false);
        content.addToDesktop (0);
        content.setVisible (true);
        EXPECT_TRUE (waitUntil ([this] { return isViewable (content); })) << "the test window did not show";
    }

    Window::~Window()
    {
        content.removeFromDesktop();
    }

    // Parks the real pointer in the far corner of the screen, away from every test window, and
    // waits until the framework has seen it leave.
    void Window::parkPointer()
    {
        EXPECT_TRUE (movePointerTo ({ 1900.0f, 1060.0f })) << "the pointer did not arrive in the corner";
    }

    void Window::add (juce::Component& control, juce::Rectangle<int> bounds)
    {
        control.setBounds (bounds);
        content.addAndMakeVisible (control);
        settle();
    }

    juce::Point<float> Window::centreOf (juce::Component& control)
    {
        return content.getLocalPoint (&control, control.getLocalBounds().getCentre()).toFloat();
    }

    void Window::sendMouse (juce::Point<float> positionInWindow, juce::ModifierKeys mods)
    {
        // The real pointer goes there first, and its own events are handled before the synthetic
        // one, so that they cannot undo a synthetic press.
        EXPECT_TRUE (movePointerTo (content.localPointToGlobal (positionInWindow))) << "the pointer did not arrive";

        // As the window system's own button events do, so that its crossing events agree.
        juce::ModifierKeys::currentModifiers = mods;
        content.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow, mods,
                                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                             juce::Time::currentTimeMillis());
        settle();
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

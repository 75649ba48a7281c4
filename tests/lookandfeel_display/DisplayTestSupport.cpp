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

    //==============================================================================
    juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& painter)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (image);
        painter (g);
        return image;
    }

    juce::Image snapshot (juce::Component& control)
    {
        return render (control.getWidth(), control.getHeight(), [&control] (juce::Graphics& g) { control.paintEntireComponent (g, true); });
    }

    int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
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
        return a.getBounds() == b.getBounds() ? countDifferences (a, b, a.getBounds()) : -1;
    }

    ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
    {
        const auto actual = image.getPixelAt (x, y);
        auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
            && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    void drawText (juce::Graphics& g, const juce::String& text, const char* typefaceKey, float height, juce::Colour colour,
                   juce::Rectangle<int> area, juce::Justification justification)
    {
        g.setFont (juce::Font (typefaceKey, height, juce::Font::bold));
        g.setColour (colour);
        g.drawFittedText (text, area, justification, 1, 0.3f);
    }

    void setUp (juce::TextButton& button, juce::LookAndFeel& look, const juce::String& text)
    {
        button.setLookAndFeel (&look);
        button.setButtonText (text);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (off));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (on));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (textOff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (textOn));
    }
}

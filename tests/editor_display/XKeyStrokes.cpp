#include "XKeyStrokes.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace XKeyStrokes
{
    namespace
    {
        // Each stroke gets a later time, so no release is taken for a key's automatic repeat.
        Time nextTime()
        {
            static Time time = 1000;
            return time += 10;
        }

        bool sendEvent (Display* display, ::Window window, int type, unsigned int keyCode)
        {
            XEvent event {};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow (display);
            event.xkey.time = nextTime();
            event.xkey.keycode = keyCode;
            event.xkey.same_screen = True;

            // An empty mask sends the event to the program that made the window.
            return XSendEvent (display, window, False, 0, &event) != 0;
        }
    }

    bool send (void* nativeWindow, std::initializer_list<const char*> keySymbolNames)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        const auto window = (::Window) nativeWindow;
        bool sent = true;

        for (const auto* name : keySymbolNames)
        {
            const auto keyCode = XKeysymToKeycode (display, XStringToKeysym (name));
            sent = sent && keyCode != 0 && sendEvent (display, window, KeyPress, keyCode)
                   && sendEvent (display, window, KeyRelease, keyCode);
        }

        XSync (display, False);
        XCloseDisplay (display);
        return sent;
    }
}

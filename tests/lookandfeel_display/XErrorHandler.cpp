#include <X11/Xlib.h>

// A virtual X server answers some of the framework's start-up requests with errors (BadAtom);
// Xlib's default handler would end the program, so this one ignores them. Installed before the
// framework opens its display.
namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    const bool installed = [] { XSetErrorHandler (ignoreXError); return true; }();
}

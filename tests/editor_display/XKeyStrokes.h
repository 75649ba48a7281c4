#pragma once

#include <initializer_list>

// Key strokes sent through the X server to one window, as a keyboard would send them: a press and
// a release of each key, named as X names its key symbols ("Return", "KP_Enter", "space"). The
// window's program reads them from its own connection, in order. Returns whether the server took
// them all.
namespace XKeyStrokes
{
    bool send (void* nativeWindow, std::initializer_list<const char*> keySymbolNames);
}

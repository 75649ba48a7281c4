#pragma once

#include <juce_graphics/juce_graphics.h>

/** The three vector icons: a closed padlock, an open padlock and a curved arrow.

    Each is a block in the framework's binary path format (juce::Path::loadPathFromData),
    non-zero winding, drawn in a 512 by 512 design square with y pointing down; where and how
    large an icon appears is decided when it is drawn.
*/
namespace VectorIcons
{
    struct Icon
    {
        const unsigned char* data;
        size_t size;
    };

    /** Body from (41.8, 212.7) to (470.2, 512), shackle over it, keyhole cut out. */
    extern const Icon lockClosedPath;

    /** Body from (62.8, 242.1) to (449.2, 512), shackle open on the right, keyhole cut out. */
    extern const Icon lockOpenPath;

    /** A thick band rising from a square tail at the lower left and curving clockwise into an
        arrow head at the lower right: the redo direction; mirrored, undo. */
    extern const Icon arrowPath;

    /** A new path holding the icon. */
    juce::Path load (const Icon& icon);
}

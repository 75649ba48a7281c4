#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Reading and replacing small files in the user's folders (settings, presets) safely.

    Reads take only a regular file (a symbolic link to one counts) of bounded size: a FIFO, a
    device, a folder or anything larger is refused at once, without opening or blocking on it.
    Replacing follows symbolic links to the file they name, so the link stays, writes a new file
    beside that one and renames it over it; it never replaces a folder or anything else that is
    not a regular file. Nothing retries or waits, so a folder that cannot be written costs no
    time.
*/
struct FileAccess
{
    // The whole file, or nothing when it is missing, unreadable, not a regular file or larger
    // than maxBytes.
    static std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);

    // Replaces the regular file at the path (or at the end of its symbolic links; a missing one is
    // created) with the bytes, keeping its permissions. False, with nothing changed, when the path
    // leads to something other than a regular file or the folder cannot be written.
    static bool replaceRegularFile (const juce::File& file, const void* data, size_t numBytes);
};

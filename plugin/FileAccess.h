#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/** Reading and replacing files in the user's folders (settings, presets, the renderer's outputs)
    safely.

    Reads take only a regular file (a symbolic link to one counts) of bounded size: a FIFO, a
    device, a folder or anything larger is refused at once, without opening or blocking on it.
    Replacing follows symbolic links to the file they name, so the link stays, writes a new file
    beside that one and renames it over it; it never replaces a folder or anything else that is
    not a regular file. Nothing retries or waits, so a folder that cannot be written costs no
    time.
*/
struct FileAccess
{
    // The system's reason for an errno value, starting in lower case ("permission denied").
    static juce::String describeError (int errorNumber);

    // The whole file, or nothing when it is missing, unreadable, not a regular file or larger
    // than maxBytes; `failure` then says why ("it is not a regular file", "permission denied").
    static std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);
    static std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes, juce::String& failure);

    // Replaces the regular file at the path (or at the end of its symbolic links; a missing one is
    // created) with the bytes, keeping its permissions. False, with nothing changed, when the path
    // leads to something other than a regular file or the folder cannot be written.
    static bool replaceRegularFile (const juce::File& file, const void* data, size_t numBytes);

    // The path a chain of symbolic links ends at (which need not exist), or nothing, with errno
    // set, when the chain is too long or a link cannot be read. Relative links are joined to
    // their folder as text, so ".." in them means what it means to the system.
    static std::optional<std::string> followLinks (std::string path);

    // A new, empty file in the target's folder, opened for writing, for writing a replacement
    // that is then renamed over the target; -1 with errno set on failure. Its name is hidden,
    // unique and short whatever the length of the target's name, which may itself be as long as
    // the system allows.
    static int createTemporaryBeside (const std::string& targetPath, std::string& temporaryPath);

    // Writes every byte, carrying on after interruptions; false with errno set on failure.
    static bool writeAll (int fd, const void* data, size_t numBytes);
};

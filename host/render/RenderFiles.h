#pragma once

#include "plugin/FileAccess.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>

/** The renderer's own file access, so that nothing it reads or writes is trusted by its name.

    An input is read only when it is a regular file (a device, a pipe or a folder is refused
    before anything is read), and its size is the one the system reports, never one a header
    claims. An output is written through symbolic links; a regular file (or a new one) is written
    to a temporary file beside it and put in place only when complete, keeping the old file's
    permissions, owner and group, while a device or a pipe is written into directly. A read-only
    file is refused. A name for one of the descriptors the program was given (/dev/stdout,
    /dev/fd/N, /proc/self/fd/N, or a link to one) is written into that descriptor as it is,
    whatever it leads to: a pipe, a socket, or a file, at its end when opened for appending. The
    temporary files are removed when the renderer is interrupted. Every message names the file
    the user gave.

    Paths are kept as text for the system to resolve, never as juce::File, which strikes out
    "name/.." where ".." after a link "name" goes up from the link's target.
*/
namespace RenderFiles
{
    // Call first in main, before anything is opened: notes the descriptors the program was given,
    // the only ones an output may name.
    void noteGivenDescriptors();

    // Whether two outputs would end in one file, however they name it (through links, ".." or
    // other spellings): one entry of one folder replaced twice, one pipe, device or descriptor
    // written into twice, or a file written into that the other output replaces. Other hard
    // links to one file are replaced as new files each, so they do not count. False when
    // either cannot be told yet; creating it then says why.
    bool nameOneFile (const juce::String& first, const juce::String& second);

    // Whether an output would end in the file an input is read from, under any of its names (hard
    // links too) or through a descriptor that writes into it. False when the input is not there.
    bool writesOver (const juce::String& output, const juce::String& input);

    // Whether an output would end in the file that a descriptor the program was given writes to,
    // as one written into or one that replaces that file.
    bool writesInto (const juce::String& output, int descriptor);

    // A path as messages name it: '<path>'.
    juce::String quoted (const juce::String& path);

    class InputFile
    {
    public:
        // The opened file, or nothing with `error` set ("cannot read '<file>': <reason>").
        static std::unique_ptr<InputFile> open (const juce::String& named, juce::String& error);
        ~InputFile();

        juce::int64 getSize() const noexcept { return size; }

        // Reads up to `numBytes` from `position`; the number read, or -1 on a read error.
        juce::int64 readAt (juce::int64 position, void* destination, juce::int64 numBytes);

        // The whole file, or nothing with `error` set; refused when larger than `largestSize`.
        std::optional<juce::MemoryBlock> readAll (juce::int64 largestSize, const juce::String& what, juce::String& error);

        juce::String failure (const juce::String& reason) const;

    private:
        InputFile (const juce::String& named, int descriptor, juce::int64 size);

        juce::String named; // as the user gave it, for messages
        int descriptor;
        juce::int64 size;

        JUCE_DECLARE_NON_COPYABLE (InputFile)
    };

    class OutputFile
    {
    public:
        // Ready for writing, or nothing with `error` set ("cannot write '<file>': <reason>").
        static std::unique_ptr<OutputFile> create (const juce::String& named, juce::String& error);

        // Removes the temporary file unless committed.
        ~OutputFile();

        bool write (const void* data, size_t numBytes, juce::String& error);

        // Puts a regular file's data safely on disk and checks that the file it replaces may
        // still be replaced; commit() does it too when not done.
        bool finishWriting (juce::String& error);

        // Puts a regular file in place or closes what is written into.
        bool commit (juce::String& error);

    private:
        // Written into a copy of one of the descriptors the program was given.
        static std::unique_ptr<OutputFile> intoGivenDescriptor (const juce::String& named, int number, juce::String& error);

        OutputFile (const juce::String& named, int descriptor);
        OutputFile (const juce::String& named, std::unique_ptr<FileAccess::Replacement> replacement);

        juce::String named;                                   // as the user gave it, for messages
        int descriptor = -1;                                  // a device, a pipe or a descriptor, written into
        std::unique_ptr<FileAccess::Replacement> replacement; // a regular file, replaced when complete
        int interruptionNumber = -1;                          // as RenderInterruption knows it

        JUCE_DECLARE_NON_COPYABLE (OutputFile)
    };
}

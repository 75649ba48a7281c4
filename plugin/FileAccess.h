#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/** Reading and replacing files in the user's folders (settings, presets, the renderer's outputs)
    safely.

    Reads take only a regular file (a symbolic link to one counts) of bounded size: a FIFO, a
    device, a folder or anything larger is refused at once, without opening or blocking on it.
    Replacing follows symbolic links to the file they name, so the link stays, writes a new file
    beside that one and renames it over it; it never replaces a folder, anything else that is not
    a regular file, or a read-only file. Nothing retries or waits, so a folder that cannot be
    written costs no time.
*/
struct FileAccess
{
    // The system's reason for an errno value, starting in lower case ("permission denied").
    static juce::String describeError (int errorNumber);

    // The whole file, or nothing when it is missing, unreadable, not a regular file or larger
    // than maxBytes; `failure` then says why ("it is not a regular file", "permission denied").
    static std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);
    static std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes, juce::String& failure);

    // What kept a read from giving the file.
    enum class ReadFailure
    {
        none,
        missing,          // nothing at the path
        notARegularFile,  // a folder, a FIFO, a device, a socket
        tooLarge,
        passing,          // may pass by itself: an I/O error, a stale network handle, too many
                          // open files, a file that changed while it was read
        lasting           // stays until someone acts: a permission, a path that cannot lead to a file
    };

    struct Reading
    {
        std::optional<juce::MemoryBlock> contents;
        ReadFailure failure = ReadFailure::none;
        juce::String reason; // why there are no contents, in lower case
    };

    // The same read, telling what kind of failure kept the contents away.
    static Reading readRegular (const juce::File& file, size_t maxBytes);

    // Makes the folder at the path when it is missing (its parent must exist), giving it the
    // owner and group of the folder it is made in when this process runs as another user (root
    // with a user's home), by descriptor, never through a link; an existing folder, or a link
    // to one, is left as it is. False, with errno set, when it cannot be made or something else
    // stands there (ENOTDIR for a dangling link, which stays until someone acts).
    static bool makeFolder (const std::string& path);

    // The same for the folder and each missing folder above it.
    static bool makeFolders (const std::string& path);

    // Replaces the regular file at the path (or at the end of its symbolic links; a missing one is
    // created) with the bytes, as a Replacement does. False, with nothing changed and `failure`
    // saying why, when the path leads to something other than a regular file, the file is
    // read-only or its folder cannot be written.
    static bool replaceRegularFile (const juce::File& file, const void* data, size_t numBytes);
    static bool replaceRegularFile (const juce::File& file, const void* data, size_t numBytes, juce::String& failure);

    // Whether a failure with this errno value stays until someone acts (a permission, a
    // read-only file system, a path that cannot lead to a file), rather than passing by itself
    // (an I/O error, too many open files, a full disk).
    static bool waitsForTheUser (int errorNumber) noexcept;

    // Why replacing the file cannot succeed until someone acts: what is at its path is not a
    // regular file or is read-only, its folder is missing or cannot be written, its file system
    // is read-only. Nothing when it may be replaced, or may be later without that.
    static std::optional<juce::String> whyReplacingWaitsForTheUser (const juce::File& file);

    // The path a chain of symbolic links ends at (which need not exist), or nothing, with errno
    // set, when the chain is too long or a link cannot be read. Relative links are joined to
    // their folder as text, so ".." in them means what it means to the system. The chain ends
    // early at a path for which `stopAt` is true.
    static std::optional<std::string> followLinks (std::string path, const std::function<bool (const std::string&)>& stopAt = {});

    // Writes every byte, carrying on after interruptions; false with errno set on failure.
    static bool writeAll (int fd, const void* data, size_t numBytes);

    // Removes the temporary files that replacements of the file (at the end of its symbolic
    // links) left behind, known by the names a Replacement gives them: those of this user that
    // have not changed for the given time. A replacement writes its temporary file in one go and
    // renames it at once, so one left unchanged that long belongs to a writer that died.
    static void removeLeftTemporaries (const juce::File& file, std::chrono::seconds unchangedFor);

    /** A regular file being replaced, or created: the bytes go to a temporary file beside it,
        which is renamed over it once complete, so the old file stays whole until then.

        The new file keeps the old one's permission bits, and its owner and group as far as the
        system lets this user set them (both as root, the group when the user belongs to it). It
        is a new file: other hard links to the old one keep the old contents. A file that this
        user has no permission to write is not replaced, and neither is one that no one may write
        (0444), even by root, whom the system would let. Both are checked again, as the file is
        then, when the new one is put in place.

        The folder is held open from the start, so the temporary file is renamed or removed in it
        wherever it moves meanwhile.
    */
    class Replacement
    {
    public:
        // Who owns a file made where none was: this process's user, or the owner of the folder
        // it is made in (for files a process of another user makes in a user's home).
        enum class NewFileOwner
        {
            thisUser,
            folderOwner
        };

        // Ready for writing, or nothing with `failure` set ("it is read-only", "it is a folder",
        // "its folder does not exist", or the system's reason), having changed nothing. The path
        // is followed through its symbolic links, which stay as they are.
        static std::unique_ptr<Replacement> begin (const std::string& path, juce::String& failure,
                                                   NewFileOwner newFileOwner = NewFileOwner::thisUser);

        // Removes the temporary file unless committed.
        ~Replacement();

        bool write (const void* data, size_t numBytes, juce::String& failure);

        // Puts the new file's data safely on disk, with the old file's owner and mode as they are
        // now; false, with `failure` set, when the old file may no longer be replaced.
        bool finishWriting (juce::String& failure);

        // Puts the new file in place, finishing its writing first if that is not done.
        bool commit (juce::String& failure);

        // Whether a file was there to be replaced when this began.
        bool replacesAFile() const noexcept { return replacing; }

        // The temporary file, by its name in the folder opened at the start.
        int getFolder() const noexcept { return folder; }
        const std::string& getTemporaryName() const noexcept { return temporaryName; }

    private:
        Replacement (int folder, std::string targetName, std::string temporaryName, int descriptor, bool replacing);

        int folder;
        std::string targetName;
        std::string temporaryName;
        int descriptor;
        bool replacing;
        bool finished = false;
        bool committed = false;

        JUCE_DECLARE_NON_COPYABLE (Replacement)
    };
};

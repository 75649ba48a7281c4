#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

/** Reading and replacing files in the user's folders (settings, presets, the renderer's outputs)
    safely.

    Reads take only a regular file (a symbolic link to one counts) of bounded size: a FIFO, a
    device, a folder or anything larger is refused at once, without opening or blocking on it.
    Replacing follows symbolic links to the file they name, so the link stays, writes a new file
    beside that one and renames it over it; it never replaces a folder, anything else that is not
    a regular file, or a read-only file. Nothing retries or waits, so a folder that cannot be
    written costs no time.

    Files in a home folder (the settings, the default preset folder) are reached from the home
    down by descriptor, one name at a time, following only the links that Home allows, so that a
    folder swapped for a link meanwhile leads nowhere else; what is made there gets the owner
    and group of the folder it is made in.
*/
struct FileAccess
{
    // An open file descriptor, closed with the object.
    class Descriptor
    {
    public:
        explicit Descriptor (int fdIn = -1) noexcept : fd (fdIn) {}
        Descriptor (Descriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
        Descriptor& operator= (Descriptor&& other) noexcept;
        ~Descriptor();

        int get() const noexcept { return fd; }
        bool isOpen() const noexcept { return fd >= 0; }

        // Another descriptor of the open file fd, or an invalid one with errno set.
        static Descriptor duplicateOf (int fd);

        // The descriptor, which the caller closes from now on.
        int release() noexcept { return std::exchange (fd, -1); }

        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;

    private:
        int fd;
    };

    // Which symbolic links a walk down from a folder follows.
    enum class Links
    {
        all,     // every one, as the system does
        unplaced // only those no other user can have put or moved where they stand: the link is
                 // root's or this process's user's, in a folder of root's or of that user's that
                 // no one else may write. Any other is where the walk ends, left as it is like
                 // anything else that is not a regular file
    };

    // Where a name in a folder leads once the links allowed are followed: the folder that holds
    // the last name, and that name. A link not followed is itself the last name.
    struct Place
    {
        Descriptor folder;
        std::string name;
    };

    /** A home folder, opened by its path (HOME, whose own links are the system's to follow), and
        the links a process may follow below it: every one for a process of the home's owner that
        is not root, the unplaced ones alone for any other (root in any home, as under a sudo that
        keeps HOME; a user in another's home). So no link another user made, or moved where it
        stands, leads such a process to what that user could not touch: it reads, makes, writes
        and removes nothing through one. A link's text is walked by the same rule.

        A folder that a group or others may write holds no link to follow, even a sticky one: the
        sticky bit keeps others from moving a link out of it, not from moving one in.
    */
    class Home
    {
    public:
        // Nothing, with errno set (ENOTDIR for a home that is missing or not a folder), when the
        // home cannot be opened.
        static std::optional<Home> open (const juce::File& path);

        // The folder at the path below the home, opened one name at a time with O_NOFOLLOW and
        // O_DIRECTORY, through the links allowed. With `make`, a folder of the path that is
        // missing is made (one a link's text names is not: only the link's owner can mend that)
        // and, where this process runs as another user than that folder's owner, given the owner
        // and group of the folder it is made in. An invalid descriptor, with errno set, when it
        // cannot be opened: ELOOP at a link not followed, ENOTDIR at a link to nothing or at
        // something other than a folder, ENOENT at a missing folder not made.
        Descriptor openFolder (const std::string& relativePath, bool make) const;

        // Where the name in that folder leads, through the links allowed; nothing, with errno
        // set as above, when a folder on the way cannot be opened.
        std::optional<Place> follow (int folder, const std::string& name) const;

    private:
        Home (Descriptor folder, Links followed);

        Descriptor folder;
        Links followed;
    };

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

    // The same read of the name in the folder, which is read only when it is itself a regular
    // file: a symbolic link there is not followed.
    static Reading readRegular (int folder, const std::string& name, size_t maxBytes);

    // The kind of failure an errno value stands for, in a read.
    static ReadFailure readFailureOf (int errorNumber) noexcept;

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

    // Why replacing the name in the folder cannot succeed until someone acts: what is there is
    // not a regular file (a link included) or is read-only, the folder cannot be written, its
    // file system is read-only. Nothing when it may be replaced, or may be later without that.
    static std::optional<juce::String> whyReplacingWaitsForTheUser (int folder, const std::string& name);

    // The path a chain of symbolic links ends at (which need not exist), or nothing, with errno
    // set, when the chain is too long or a link cannot be read. Relative links are joined to
    // their folder as text, so ".." in them means what it means to the system. The chain ends
    // early at a path for which `stopAt` is true.
    static std::optional<std::string> followLinks (std::string path, const std::function<bool (const std::string&)>& stopAt = {});

    // Writes every byte, carrying on after interruptions; false with errno set on failure.
    static bool writeAll (int fd, const void* data, size_t numBytes);

    // Removes the temporary files that replacements of the name in the folder left behind there,
    // known by the names a Replacement gives them: those of this user that have not changed for
    // the given time. A replacement writes its temporary file in one go and renames it at once,
    // so one left unchanged that long belongs to a writer that died.
    static void removeLeftTemporaries (int folder, const std::string& name, std::chrono::seconds unchangedFor);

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
        // Ready for writing, or nothing with `failure` set ("it is read-only", "it is a folder",
        // "its folder does not exist", or the system's reason), having changed nothing. The path
        // is followed through its symbolic links, which stay as they are. A file made where none
        // was is this user's.
        static std::unique_ptr<Replacement> begin (const std::string& path, juce::String& failure);

        // The same for the name in the folder, which is replaced only when it is itself a regular
        // file (or missing): a link there is not followed. A file made where none was gets the
        // owner and group of the folder, as a process of another user (root with a user's home)
        // makes files in a user's folders.
        static std::unique_ptr<Replacement> beginIn (int folder, const std::string& name, juce::String& failure);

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

        static std::unique_ptr<Replacement> beginInOpenFolder (Descriptor folder, const std::string& name, bool madeForFolderOwner,
                                                               juce::String& failure);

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

/*
 * Opens the renderer's input and output files with POSIX calls and tells whether two paths end in
 * one file. An output path that leads to /proc/<pid>/fd/N is written through a duplicate of
 * descriptor N, and only if noteGivenDescriptors recorded N beforehand. A device or pipe is opened
 * and written as it is. Anything else goes to a temporary replacement that commit puts in place.
 * Each output is registered with RenderInterruption under its hold and later marked completed or
 * abandoned.
 */
#include "RenderFiles.h"

#include "RenderInterruption.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace RenderFiles
{
    namespace
    {
        juce::String writeFailure (const juce::String& path, const juce::String& reason)
        {
            return "cannot write " + quoted (path) + ": " + reason;
        }

        // A function-local static, so the set exists on first use. noteGivenDescriptors fills it;
        // everything else only reads it.
        std::set<int>& givenDescriptors()
        {
            static std::set<int> numbers;
            return numbers;
        }

        // The number N of a path that names one of this program's descriptors as
        // /proc/self/fd/N does (where /dev/fd/N and /dev/stdout lead), or nothing.
        std::optional<int> descriptorNamedBy (const std::string& path)
        {
            const auto slash = path.find_last_of ('/');
            const auto name = path.substr (slash + 1);

            // The last part must be 1 to 9 digits, so stoi below cannot fail or overflow. A path
            // with no slash is turned down.
            if (slash == std::string::npos || name.empty() || name.size() > 9 || name.find_first_not_of ("0123456789") != std::string::npos)
                return std::nullopt;

            char folder[PATH_MAX];

            // Only the folder is resolved, because the last part is a link to the open file and
            // realpath would follow it.
            if (realpath (path.substr (0, slash).c_str(), folder) == nullptr)
                return std::nullopt;

            const auto own = "/proc/" + std::to_string (getpid());
            const std::string resolved (folder);

            // Both the process's fd folder and its own thread's fd folder are accepted as the
            // descriptor folder.
            if (resolved != own + "/fd" && resolved != own + "/task/" + std::to_string (gettid()) + "/fd")
                return std::nullopt;

            return std::stoi (name);
        }

        using FileId = std::pair<dev_t, ino_t>;

        FileId idOf (const struct stat& info) { return { info.st_dev, info.st_ino }; }

        // Where an output's bytes end: the file written into or replaced, and for a file replaced
        // or created, the folder entry it is put in (none for one written into).
        struct Destination
        {
            // Device and inode of the file written into or replaced; empty for a file not yet
            // there.
            std::optional<FileId> file;
            // The folder's device and inode with the name inside it, for a file created or
            // replaced.
            std::optional<std::pair<FileId, std::string>> entry;
        };

        // A file read or written where it is, never replaced.
        Destination inPlace (const struct stat& info) { return { idOf (info), std::nullopt }; }

        // Decided as OutputFile::create decides, without opening anything.
        std::optional<Destination> destinationOf (const juce::String& output)
        {
            const auto path = output.toStdString();
            // Uses the same link test as OutputFile::create, so both reach the same end for a
            // given path.
            const auto end = FileAccess::followLinks (path, [] (const std::string& link) { return descriptorNamedBy (link).has_value(); });
            struct stat info {};

            if (! end.has_value())
                return std::nullopt;

            if (const auto number = descriptorNamedBy (*end))
            {
                // A descriptor not recorded as given, or no longer open, has no destination, so it
                // matches nothing.
                if (givenDescriptors().count (*number) == 0 || fstat (*number, &info) != 0)
                    return std::nullopt;

                return inPlace (info);
            }

            // stat follows links to the file finally named, while end supplies the folder entry.
            const auto exists = stat (path.c_str(), &info) == 0;

            if (exists && S_ISDIR (info.st_mode))
                return std::nullopt;

            // A device or pipe is written where it is, just as a descriptor is.
            if (exists && ! S_ISREG (info.st_mode))
                return inPlace (info);

            const auto slash = end->find_last_of ('/');
            struct stat folder {};

            // A slash at position 0 means the root folder; an end with no slash gets no
            // destination.
            if (slash == std::string::npos || stat (slash == 0 ? "/" : end->substr (0, slash).c_str(), &folder) != 0)
                return std::nullopt;

            // For example, an existing regular file a/x gets its own id and the entry (id of a,
            // "x"), while a new file gets the entry alone.
            return Destination { exists ? std::optional<FileId> (idOf (info)) : std::nullopt,
                                 std::pair { idOf (folder), end->substr (slash + 1) } };
        }

        // An input, as the system resolves its path: a file read where it is, never replaced.
        std::optional<Destination> sourceOf (const juce::String& input)
        {
            struct stat info {};

            if (stat (input.toRawUTF8(), &info) != 0)
                return std::nullopt;

            return inPlace (info);
        }

        bool oneFile (const std::optional<Destination>& a, const std::optional<Destination>& b)
        {
            if (! a.has_value() || ! b.has_value())
                return false;

            // Two paths that would create or replace the same name in the same folder are one
            // output, as out.wav and ./out.wav are.
            if (a->entry.has_value() && a->entry == b->entry)
                return true;

            // Two files replaced may be hard links to one: each name gets a new file of its own.
            return a->file.has_value() && a->file == b->file && ! (a->entry.has_value() && b->entry.has_value());
        }
    }

    juce::String quoted (const juce::String& path) { return "'" + path + "'"; }

    bool nameOneFile (const juce::String& first, const juce::String& second)
    {
        return oneFile (destinationOf (first), destinationOf (second));
    }

    bool writesOver (const juce::String& output, const juce::String& input)
    {
        // The input carries only its file id, so an output that replaces the input's file, or
        // writes into it in place, counts as writing over it.
        return oneFile (destinationOf (output), sourceOf (input));
    }

    bool writesInto (const juce::String& output, int descriptor)
    {
        struct stat info {};
        // The descriptor must have been given to the program, and its open file is compared as one
        // written in place.
        return givenDescriptors().count (descriptor) != 0 && fstat (descriptor, &info) == 0
               && oneFile (destinationOf (output), inPlace (info));
    }

    void noteGivenDescriptors()
    {
        // Records the descriptors open when this runs. The listing's own descriptor shows up in it
        // and is left out by number.
        auto* listing = opendir ("/proc/self/fd");

        if (listing == nullptr)
            return;

        // "." and ".." fail the digit test and are skipped.
        while (const auto* entry = readdir (listing))
            if (std::isdigit ((unsigned char) entry->d_name[0]) && std::atoi (entry->d_name) != dirfd (listing))
                givenDescriptors().insert (std::atoi (entry->d_name));

        closedir (listing);
    }

    //==============================================================================
    InputFile::InputFile (const juce::String& namedIn, int descriptorIn, juce::int64 sizeIn)
        : named (namedIn), descriptor (descriptorIn), size (sizeIn)
    {
    }

    InputFile::~InputFile()
    {
        // The descriptor belongs to this object: open hands it over and nothing else closes it.
        close (descriptor);
    }

    juce::String InputFile::failure (const juce::String& reason) const
    {
        return "cannot read " + quoted (named) + ": " + reason;
    }

    std::unique_ptr<InputFile> InputFile::open (const juce::String& named, juce::String& error)
    {
        const auto path = named.toStdString();
        const auto fail = [&] (const juce::String& reason)
        {
            error = "cannot read " + quoted (named) + ": " + reason;
            return nullptr;
        };

        // Looked at before opening, so that opening a device never happens; checked again on the
        // opened file, which is what is read.
        struct stat info {};

        if (stat (path.c_str(), &info) != 0)
            return fail (errno == ENOENT ? juce::String ("no such file") : FileAccess::describeError (errno));

        if (S_ISDIR (info.st_mode))
            return fail ("it is a folder");

        if (! S_ISREG (info.st_mode))
            return fail ("it is not a regular file");

        // O_NONBLOCK keeps open from waiting if the path has become a FIFO since stat. O_NOCTTY
        // keeps a terminal from becoming the controlling one.
        const auto descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

        if (descriptor < 0)
            return fail (FileAccess::describeError (errno));

        // The path may have changed between stat and open. The size kept is that of the file
        // actually opened.
        if (fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            close (descriptor);
            return fail ("it is not a regular file");
        }

        return std::unique_ptr<InputFile> (new InputFile (named, descriptor, (juce::int64) info.st_size));
    }

    juce::int64 InputFile::readAt (juce::int64 position, void* destination, juce::int64 numBytes)
    {
        juce::int64 done = 0;

        while (done < numBytes)
        {
            // pread reads at an absolute offset without moving the file position, and a short read
            // is resumed where it stopped.
            const auto got = pread (descriptor, static_cast<char*> (destination) + done, (size_t) (numBytes - done),
                                    (off_t) (position + done));

            // A read cut off by a signal is retried.
            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return -1;

            // At end of file the count read so far is returned, which may be less than asked.
            if (got == 0)
                break;

            done += got;
        }

        return done;
    }

    std::optional<juce::MemoryBlock> InputFile::readAll (juce::int64 largestSize, const juce::String& what, juce::String& error)
    {
        // Compared with the size recorded at open, so a 2 GB file against a 1 GB limit fails
        // before any read.
        if (size > largestSize)
        {
            error = failure ("it is too large to be " + what);
            return std::nullopt;
        }

        juce::MemoryBlock contents ((size_t) size);
        const auto got = readAt (0, contents.getData(), size);

        // A file that shrank gives fewer bytes, while one that grew is read only up to the
        // recorded size.
        if (got != size)
        {
            error = failure (got < 0 ? FileAccess::describeError (errno) : juce::String ("it changed while it was read"));
            return std::nullopt;
        }

        return contents;
    }

    //==============================================================================
    OutputFile::OutputFile (const juce::String& namedIn, int descriptorIn)
        : named (namedIn), descriptor (descriptorIn)
    {
        // Registered under the hold so an interruption never sees the stream half-listed. The
        // number is kept for completed or abandoned.
        const auto held = RenderInterruption::hold();
        interruptionNumber = RenderInterruption::addStream (named);
    }

    OutputFile::OutputFile (const juce::String& namedIn, std::unique_ptr<FileAccess::Replacement> replacementIn)
        : named (namedIn), replacement (std::move (replacementIn))
    {
        const auto held = RenderInterruption::hold();
        interruptionNumber = RenderInterruption::addReplacement (named, replacement->getFolder(),
                                                                 replacement->getTemporaryName(), replacement->replacesAFile());
    }

    OutputFile::~OutputFile()
    {
        if (descriptor >= 0)
            close (descriptor);

        // A committed replacement is already null here, so only an uncommitted one is discarded
        // and reported abandoned.
        if (replacement != nullptr)
        {
            const auto held = RenderInterruption::hold();
            replacement.reset();
            RenderInterruption::abandoned (interruptionNumber);
        }
    }

    std::unique_ptr<OutputFile> OutputFile::create (const juce::String& named, juce::String& error)
    {
        const auto fail = [&] (const juce::String& reason)
        {
            error = writeFailure (named, reason);
            return nullptr;
        };

        const auto path = named.toStdString();
        const auto end = FileAccess::followLinks (path, [] (const std::string& link) { return descriptorNamedBy (link).has_value(); });

        if (! end.has_value())
            return fail (FileAccess::describeError (errno));

        // A path leading to a given descriptor writes into that descriptor and never into a file.
        if (const auto number = descriptorNamedBy (*end))
            return intoGivenDescriptor (named, *number, error);

        // A device or a pipe is written into as it is; it cannot be replaced.
        struct stat info {};

        // Regular files, folders and paths that do not stat all fall through to the replacement
        // below.
        if (stat (path.c_str(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode))
        {
            const auto descriptor = ::open (path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);

            if (descriptor < 0)
                return fail (FileAccess::describeError (errno));

            return std::unique_ptr<OutputFile> (new OutputFile (named, descriptor));
        }

        // Held until the temporary file is listed, so an interruption never misses it.
        const auto held = RenderInterruption::hold();
        juce::String reason;
        auto replacement = FileAccess::Replacement::begin (path, reason);

        if (replacement == nullptr)
            return fail (reason);

        return std::unique_ptr<OutputFile> (new OutputFile (named, std::move (replacement)));
    }

    std::unique_ptr<OutputFile> OutputFile::intoGivenDescriptor (const juce::String& named, int number, juce::String& error)
    {
        // flags is -1 for a number never given or no longer open.
        const auto flags = givenDescriptors().count (number) != 0 ? fcntl (number, F_GETFL) : -1;
        // A duplicate lets this OutputFile close its own copy, leaving descriptor N (for example 1
        // through /dev/stdout) open.
        const auto copy = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY ? fcntl (number, F_DUPFD_CLOEXEC, 0) : -1;

        if (copy >= 0)
            return std::unique_ptr<OutputFile> (new OutputFile (named, copy));

        const auto numberText = "descriptor " + juce::String (number);
        // The message separates the ways to fail: not open or not given, open read-only, or the
        // duplicate failing with errno.
        error = writeFailure (named, flags < 0 ? numberText + " is not open"
                                    : (flags & O_ACCMODE) == O_RDONLY ? numberText + " is open for reading only"
                                                                      : FileAccess::describeError (errno));
        return nullptr;
    }

    bool OutputFile::write (const void* data, size_t numBytes, juce::String& error)
    {
        juce::String reason;
        // A replacement reports its own reason; a plain descriptor leaves errno to describe the
        // failure.
        const auto written = replacement != nullptr ? replacement->write (data, numBytes, reason)
                                                    : FileAccess::writeAll (descriptor, data, numBytes);

        if (! written)
            error = writeFailure (named, replacement != nullptr ? reason : FileAccess::describeError (errno));

        return written;
    }

    bool OutputFile::finishWriting (juce::String& error)
    {
        juce::String reason;

        // Only a replacement has a finishing step; descriptor outputs succeed at once.
        if (replacement == nullptr || replacement->finishWriting (reason))
            return true;

        error = writeFailure (named, reason);
        return false;
    }

    bool OutputFile::commit (juce::String& error)
    {
        // Held so an interruption sees the output either still pending or completed, never in
        // between.
        const auto held = RenderInterruption::hold();

        if (replacement == nullptr)
        {
            const auto closed = close (descriptor) == 0;
            // Set to -1 even when close fails, so the destructor never closes it a second time.
            descriptor = -1;

            if (! closed)
            {
                error = writeFailure (named, FileAccess::describeError (errno));
                return false;
            }
        }
        else
        {
            juce::String reason;

            if (! replacement->commit (reason))
            {
                error = writeFailure (named, reason);
                return false;
            }

            // Reset after a successful commit so the destructor does not abandon it.
            replacement.reset();
        }

        // Reached only on success; a replacement whose commit failed is left for the destructor to
        // abandon.
        RenderInterruption::completed (interruptionNumber);
        return true;
    }
}

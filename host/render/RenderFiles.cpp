#include "RenderFiles.h"

#include "RenderInterruption.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace RenderFiles
{
    namespace
    {
        juce::String quoted (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

        juce::String writeFailure (const juce::File& file, const juce::String& reason)
        {
            return "cannot write " + quoted (file) + ": " + reason;
        }
    }

    //==============================================================================
    InputFile::InputFile (const juce::File& fileIn, int descriptorIn, juce::int64 sizeIn)
        : file (fileIn), descriptor (descriptorIn), size (sizeIn)
    {
    }

    InputFile::~InputFile()
    {
        close (descriptor);
    }

    juce::String InputFile::failure (const juce::String& reason) const
    {
        return "cannot read " + quoted (file) + ": " + reason;
    }

    std::unique_ptr<InputFile> InputFile::open (const juce::File& file, juce::String& error)
    {
        const auto path = file.getFullPathName().toStdString();
        const auto fail = [&] (const juce::String& reason)
        {
            error = "cannot read " + quoted (file) + ": " + reason;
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

        const auto descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);

        if (descriptor < 0)
            return fail (FileAccess::describeError (errno));

        if (fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
        {
            close (descriptor);
            return fail ("it is not a regular file");
        }

        return std::unique_ptr<InputFile> (new InputFile (file, descriptor, (juce::int64) info.st_size));
    }

    juce::int64 InputFile::readAt (juce::int64 position, void* destination, juce::int64 numBytes)
    {
        juce::int64 done = 0;

        while (done < numBytes)
        {
            const auto got = pread (descriptor, static_cast<char*> (destination) + done, (size_t) (numBytes - done),
                                    (off_t) (position + done));

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                return -1;

            if (got == 0)
                break;

            done += got;
        }

        return done;
    }

    std::optional<juce::MemoryBlock> InputFile::readAll (juce::int64 largestSize, const juce::String& what, juce::String& error)
    {
        if (size > largestSize)
        {
            error = failure ("it is too large to be " + what);
            return std::nullopt;
        }

        juce::MemoryBlock contents ((size_t) size);
        const auto got = readAt (0, contents.getData(), size);

        if (got != size)
        {
            error = failure (got < 0 ? FileAccess::describeError (errno) : juce::String ("it changed while it was read"));
            return std::nullopt;
        }

        return contents;
    }

    //==============================================================================
    OutputFile::OutputFile (const juce::File& namedIn, int descriptorIn)
        : named (namedIn), descriptor (descriptorIn)
    {
    }

    OutputFile::OutputFile (const juce::File& namedIn, std::unique_ptr<FileAccess::Replacement> replacementIn)
        : named (namedIn), replacement (std::move (replacementIn))
    {
    }

    OutputFile::~OutputFile()
    {
        if (descriptor >= 0)
            close (descriptor);

        if (replacement != nullptr)
        {
            const auto held = RenderInterruption::hold();
            RenderInterruption::removeTemporary (replacement->getTemporaryPath());
            replacement.reset();
        }
    }

    std::unique_ptr<OutputFile> OutputFile::create (const juce::File& file, juce::String& error)
    {
        const auto fail = [&] (const juce::String& reason)
        {
            error = writeFailure (file, reason);
            return nullptr;
        };

        const auto target = FileAccess::followLinks (file.getFullPathName().toStdString());

        if (! target.has_value())
            return fail (FileAccess::describeError (errno));

        // A device or a pipe is written into as it is; it cannot be replaced.
        struct stat info {};

        if (stat (target->c_str(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode))
        {
            const auto descriptor = ::open (target->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);

            if (descriptor < 0)
                return fail (FileAccess::describeError (errno));

            return std::unique_ptr<OutputFile> (new OutputFile (file, descriptor));
        }

        const auto held = RenderInterruption::hold();
        juce::String reason;
        auto replacement = FileAccess::Replacement::begin (*target, reason);

        if (replacement == nullptr)
            return fail (reason);

        RenderInterruption::addTemporary (replacement->getTemporaryPath());
        return std::unique_ptr<OutputFile> (new OutputFile (file, std::move (replacement)));
    }

    bool OutputFile::write (const void* data, size_t numBytes, juce::String& error)
    {
        juce::String reason;
        const auto written = replacement != nullptr ? replacement->write (data, numBytes, reason)
                                                    : FileAccess::writeAll (descriptor, data, numBytes);

        if (! written)
            error = writeFailure (named, replacement != nullptr ? reason : FileAccess::describeError (errno));

        return written;
    }

    bool OutputFile::commit (juce::String& error)
    {
        if (replacement == nullptr)
        {
            const auto closed = close (descriptor) == 0;
            descriptor = -1;

            if (! closed)
                error = writeFailure (named, FileAccess::describeError (errno));

            return closed;
        }

        const auto held = RenderInterruption::hold();
        juce::String reason;

        if (! replacement->commit (reason))
        {
            error = writeFailure (named, reason);
            return false;
        }

        RenderInterruption::removeTemporary (replacement->getTemporaryPath());
        return true;
    }
}

#include "plugin/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Longer chains of symbolic links are refused, as the system itself does.
    constexpr int maxLinksFollowed = 40;

    struct FileDescriptor
    {
        explicit FileDescriptor (int fdIn) : fd (fdIn) {}
        ~FileDescriptor() { if (fd >= 0) ::close (fd); }
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;

        int fd;
    };

    bool writeAll (int fd, const char* data, size_t numBytes)
    {
        while (numBytes > 0)
        {
            const auto written = ::write (fd, data, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            data += written;
            numBytes -= (size_t) written;
        }

        return true;
    }

    // The path a chain of symbolic links ends at (which need not exist), or an empty path when
    // the chain is too long or a link cannot be read.
    juce::String followLinks (juce::String path)
    {
        for (int i = 0; i < maxLinksFollowed; ++i)
        {
            struct stat info {};

            if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
                return path;

            char target[4096];
            const auto length = ::readlink (path.toRawUTF8(), target, sizeof (target));

            if (length <= 0 || (size_t) length >= sizeof (target))
                return {};

            const juce::String linked (juce::CharPointer_UTF8 (target), (size_t) length);
            path = linked.startsWithChar ('/') ? linked
                                                : juce::File (path).getParentDirectory().getChildFile (linked).getFullPathName();
        }

        return {};
    }

    // A new file beside the target, created exclusively so nothing there is overwritten.
    int createTemporaryBeside (const juce::File& target, juce::File& temporary)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            temporary = target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            const auto fd = ::open (temporary.getFullPathName().toRawUTF8(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);

            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
    }
}

std::optional<juce::MemoryBlock> FileAccess::readRegularFile (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    // Looked at before opening, since opening a FIFO or some devices blocks or has effects.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;

    const FileDescriptor input (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (input.fd < 0 || ::fstat (input.fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::uint64) info.st_size > maxBytes)
        return std::nullopt;

    // A file that grows while it is read is refused as well.
    const auto expected = (size_t) info.st_size;
    juce::MemoryBlock contents (expected + 1);
    size_t total = 0;

    while (total <= expected)
    {
        const auto count = ::read (input.fd, static_cast<char*> (contents.getData()) + total, expected + 1 - total);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return std::nullopt;

        if (count == 0)
            break;

        total += (size_t) count;
    }

    if (total > expected)
        return std::nullopt;

    contents.setSize (total);
    return contents;
}

bool FileAccess::replaceRegularFile (const juce::File& file, const void* data, size_t numBytes)
{
    const auto targetPath = followLinks (file.getFullPathName());

    if (targetPath.isEmpty())
        return false;

    const juce::File target (targetPath);
    struct stat info {};
    const auto exists = ::stat (targetPath.toRawUTF8(), &info) == 0;

    if (exists && ! S_ISREG (info.st_mode))
        return false;

    juce::File temporary;
    const FileDescriptor output (createTemporaryBeside (target, temporary));

    if (output.fd < 0)
        return false;

    const auto written = writeAll (output.fd, static_cast<const char*> (data), numBytes)
                         && (! exists || ::fchmod (output.fd, info.st_mode & 07777) == 0);

    if (! written || ::rename (temporary.getFullPathName().toRawUTF8(), targetPath.toRawUTF8()) != 0)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }

    return true;
}

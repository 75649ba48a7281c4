#include "plugin/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
    // Longer chains of symbolic links are refused, as the system itself does.
    constexpr int maxLinksFollowed = 40;

    // Bytes of the target's name kept in a temporary file's name: enough to tell whose it is,
    // few enough that the name stays far below the system's 255-byte limit.
    constexpr size_t temporaryNamePrefixBytes = 32;

    struct FileDescriptor
    {
        explicit FileDescriptor (int fdIn) : fd (fdIn) {}
        ~FileDescriptor() { if (fd >= 0) ::close (fd); }
        FileDescriptor (const FileDescriptor&) = delete;
        FileDescriptor& operator= (const FileDescriptor&) = delete;

        int fd;
    };

    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    std::string nameOf (const std::string& path)
    {
        return path.substr (path.find_last_of ('/') + 1);
    }

    // The start of a file name, cut where a character begins so the result stays valid UTF-8.
    std::string prefixOf (const std::string& name, size_t maxBytes)
    {
        auto length = std::min (name.size(), maxBytes);

        while (length > 0 && length < name.size() && (static_cast<unsigned char> (name[length]) & 0xC0) == 0x80)
            --length;

        return name.substr (0, length);
    }

    // "1 MB" rather than JUCE's "1.0 MB".
    juce::String describeSize (size_t numBytes)
    {
        return juce::File::descriptionOfSizeInBytes ((juce::int64) numBytes).replace (".0 ", " ");
    }

    // The kind of failure an errno value stands for, in a read.
    FileAccess::ReadFailure readFailureOf (int errorNumber) noexcept
    {
        if (errorNumber == ENOENT)
            return FileAccess::ReadFailure::missing;

        return FileAccess::waitsForTheUser (errorNumber) ? FileAccess::ReadFailure::lasting : FileAccess::ReadFailure::passing;
    }

    FileAccess::Reading failedRead (FileAccess::ReadFailure failure, const juce::String& reason)
    {
        return { std::nullopt, failure, reason };
    }

    FileAccess::Reading failedRead (int errorNumber)
    {
        return failedRead (readFailureOf (errorNumber), FileAccess::describeError (errorNumber));
    }

    FileAccess::Reading readOpenFile (int fd, size_t expected)
    {
        // A file that grows while it is read is refused as well.
        juce::MemoryBlock contents (expected + 1);
        size_t total = 0;

        while (total <= expected)
        {
            const auto count = ::read (fd, static_cast<char*> (contents.getData()) + total, expected + 1 - total);

            if (count < 0 && errno == EINTR)
                continue;

            if (count < 0)
                return failedRead (errno);

            if (count == 0)
                break;

            total += (size_t) count;
        }

        if (total > expected)
            return failedRead (FileAccess::ReadFailure::passing, "it changed while it was read");

        contents.setSize (total);
        return { std::move (contents), FileAccess::ReadFailure::none, {} };
    }

    // A temporary file's name: this, then 16 hexadecimal digits.
    std::string temporaryNamePrefix (const std::string& targetName)
    {
        return "." + prefixOf (targetName, temporaryNamePrefixBytes) + ".tmp-";
    }

    constexpr size_t temporaryNameDigits = 16;

    bool isTemporaryName (const std::string& name, const std::string& prefix)
    {
        return name.size() == prefix.size() + temporaryNameDigits && name.compare (0, prefix.size(), prefix) == 0
               && name.find_first_not_of ("0123456789abcdef", prefix.size()) == std::string::npos;
    }

    // A new, empty file in the target's folder, opened for writing, to be renamed over it; -1
    // with errno set on failure. Created exclusively, so nothing already there is overwritten or
    // written through. Its name is hidden, unique and short whatever the length of the target's
    // name, which may itself be as long as the system allows.
    int createTemporaryBeside (int folder, const std::string& targetName, mode_t mode, std::string& temporaryName)
    {
        juce::Random random;

        for (int attempt = 0; attempt < 8; ++attempt)
        {
            temporaryName = temporaryNamePrefix (targetName)
                            + juce::String::toHexString (random.nextInt64()).paddedLeft ('0', (int) temporaryNameDigits).toStdString();
            const auto fd = ::openat (folder, temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);

            if (fd >= 0 || errno != EEXIST)
                return fd;
        }

        return -1;
    }

    // Why the file of that name in the folder may not be replaced, or nothing when it may or is
    // missing; `found` then holds what it is, if it exists, and `lasting` whether the reason stays
    // until someone acts. The system lets root write anything; a file that no one may write is
    // left alone all the same.
    std::optional<juce::String> whyNotReplaceable (int folder, const std::string& name, std::optional<struct stat>& found, bool& lasting)
    {
        struct stat info {};
        found.reset();
        lasting = true;

        if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            lasting = FileAccess::waitsForTheUser (errno);
            return errno == ENOENT ? std::nullopt : std::optional<juce::String> (FileAccess::describeError (errno));
        }

        found = info;

        if (S_ISDIR (info.st_mode))
            return juce::String ("it is a folder");

        if (! S_ISREG (info.st_mode))
            return juce::String ("it is not a regular file");

        if ((info.st_mode & 0222) == 0)
            return juce::String ("it is read-only");

        if (::faccessat (folder, name.c_str(), W_OK, AT_EACCESS) == 0)
            return std::nullopt;

        lasting = FileAccess::waitsForTheUser (errno);
        return errno == EACCES ? juce::String ("it is read-only") : FileAccess::describeError (errno);
    }

    std::optional<juce::String> whyNotReplaceable (int folder, const std::string& name, std::optional<struct stat>& found)
    {
        bool lasting = false;
        return whyNotReplaceable (folder, name, found, lasting);
    }

    // A file or folder this process made in the folder gets the folder's owner and group, where
    // this process runs as another user (root with a user's home) and the system lets it.
    void giveToFolderOwner (int fd, int folder)
    {
        struct stat owner {};

        if (::fstat (folder, &owner) == 0 && owner.st_uid != ::geteuid())
            ::fchown (fd, owner.st_uid, owner.st_gid);
    }

    // The old file's owner and group where the system allows (the owner only for root, the group
    // for its members), then its permission bits, which a change of owner may have cleared.
    bool takeOwnershipAndMode (int fd, const struct stat& old)
    {
        if (::fchown (fd, old.st_uid, old.st_gid) != 0)
            ::fchown (fd, (uid_t) -1, old.st_gid);

        return ::fchmod (fd, old.st_mode & 07777) == 0;
    }
}

juce::String FileAccess::describeError (int errorNumber)
{
    const juce::String text (std::strerror (errorNumber));
    return text.substring (0, 1).toLowerCase() + text.substring (1);
}

std::optional<juce::MemoryBlock> FileAccess::readRegularFile (const juce::File& file, size_t maxBytes)
{
    return readRegular (file, maxBytes).contents;
}

std::optional<juce::MemoryBlock> FileAccess::readRegularFile (const juce::File& file, size_t maxBytes, juce::String& failure)
{
    auto reading = readRegular (file, maxBytes);
    failure = reading.reason;
    return std::move (reading.contents);
}

FileAccess::Reading FileAccess::readRegular (const juce::File& file, size_t maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (path.isEmpty())
        return failedRead (ReadFailure::missing, "it does not exist");

    // Looked at before opening, since opening a FIFO or some devices blocks or has effects.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT ? failedRead (ReadFailure::missing, "it does not exist") : failedRead (errno);

    if (S_ISDIR (info.st_mode))
        return failedRead (ReadFailure::notARegularFile, "it is a folder");

    if (! S_ISREG (info.st_mode))
        return failedRead (ReadFailure::notARegularFile, "it is not a regular file");

    const FileDescriptor input (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (input.fd < 0 || ::fstat (input.fd, &info) != 0)
        return failedRead (errno);

    if (! S_ISREG (info.st_mode))
        return failedRead (ReadFailure::notARegularFile, "it is not a regular file");

    if ((juce::uint64) info.st_size > maxBytes)
        return failedRead (ReadFailure::tooLarge, "it is larger than " + describeSize (maxBytes));

    return readOpenFile (input.fd, (size_t) info.st_size);
}

std::optional<std::string> FileAccess::followLinks (std::string path, const std::function<bool (const std::string&)>& stopAt)
{
    for (int i = 0; i < maxLinksFollowed; ++i)
    {
        struct stat info {};

        if ((stopAt && stopAt (path)) || ::lstat (path.c_str(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        char target[4096];
        const auto length = ::readlink (path.c_str(), target, sizeof (target));

        if (length < 0)
            return std::nullopt;

        if (length == 0 || (size_t) length >= sizeof (target))
        {
            errno = length == 0 ? ENOENT : ENAMETOOLONG;
            return std::nullopt;
        }

        const std::string linked (target, (size_t) length);
        path = linked.front() == '/' ? linked : folderOf (path) + "/" + linked;
    }

    errno = ELOOP;
    return std::nullopt;
}

bool FileAccess::makeFolder (const std::string& path)
{
    const FileDescriptor parent (::open (folderOf (path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto name = nameOf (path);

    if (parent.fd < 0)
        return false;

    if (::mkdirat (parent.fd, name.c_str(), 0777) != 0)
    {
        if (errno != EEXIST)
            return false;

        struct stat info {};

        if (::fstatat (parent.fd, name.c_str(), &info, 0) != 0)
        {
            // A link to nothing: only its owner can mend it.
            if (errno == ENOENT)
                errno = ENOTDIR;

            return false;
        }

        errno = ENOTDIR;
        return S_ISDIR (info.st_mode);
    }

    // Opened without following a link, so whatever replaced it since is never what is given away.
    const FileDescriptor made (::openat (parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};

    if (made.fd >= 0 && ::fstat (made.fd, &info) == 0 && info.st_uid == ::geteuid())
        giveToFolderOwner (made.fd, parent.fd);

    return true;
}

bool FileAccess::makeFolders (const std::string& path)
{
    struct stat info {};

    if (::stat (path.c_str(), &info) == 0)
    {
        errno = ENOTDIR;
        return S_ISDIR (info.st_mode);
    }

    const auto parent = folderOf (path);
    return (parent == path || makeFolders (parent)) && makeFolder (path);
}

bool FileAccess::waitsForTheUser (int errorNumber) noexcept
{
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS || errorNumber == ENOTDIR
           || errorNumber == ELOOP || errorNumber == ENAMETOOLONG;
}

std::optional<juce::String> FileAccess::whyReplacingWaitsForTheUser (const juce::File& file)
{
    const auto lasting = [] (int errorNumber) -> std::optional<juce::String>
    {
        if (waitsForTheUser (errorNumber))
            return describeError (errorNumber);

        return std::nullopt;
    };

    const auto target = followLinks (file.getFullPathName().toStdString());

    if (! target.has_value())
        return lasting (errno);

    const FileDescriptor folder (::open (folderOf (*target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

    if (folder.fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? juce::String ("its folder does not exist") : lasting (errno);

    struct statvfs fileSystem {};

    if (::fstatvfs (folder.fd, &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0)
        return juce::String ("its file system is read-only");

    if (::faccessat (folder.fd, ".", W_OK, AT_EACCESS) != 0)
        return errno == EACCES ? juce::String ("its folder cannot be written") : lasting (errno);

    std::optional<struct stat> old;
    bool isLasting = false;
    const auto reason = whyNotReplaceable (folder.fd, nameOf (*target), old, isLasting);
    return isLasting ? reason : std::nullopt;
}

bool FileAccess::writeAll (int fd, const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return false;

        if (written == 0)
        {
            errno = ENOSPC;
            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}

void FileAccess::removeLeftTemporaries (const juce::File& file, std::chrono::seconds unchangedFor)
{
    const auto target = followLinks (file.getFullPathName().toStdString());

    if (! target.has_value())
        return;

    auto* folder = ::opendir (folderOf (*target).c_str());

    if (folder == nullptr)
        return;

    const auto prefix = temporaryNamePrefix (nameOf (*target));
    const auto now = std::time (nullptr);

    while (const auto* entry = ::readdir (folder))
    {
        struct stat info {};

        if (isTemporaryName (entry->d_name, prefix)
            && ::fstatat (::dirfd (folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG (info.st_mode) && info.st_uid == ::geteuid() && now - info.st_mtime >= unchangedFor.count())
            ::unlinkat (::dirfd (folder), entry->d_name, 0);
    }

    ::closedir (folder);
}

bool FileAccess::replaceRegularFile (const juce::File& file, const void* data, size_t numBytes)
{
    juce::String failure;
    return replaceRegularFile (file, data, numBytes, failure);
}

bool FileAccess::replaceRegularFile (const juce::File& file, const void* data, size_t numBytes, juce::String& failure)
{
    if (file == juce::File())
    {
        failure = "it has no name";
        return false;
    }

    const auto replacement = Replacement::begin (file.getFullPathName().toStdString(), failure);
    return replacement != nullptr && replacement->write (data, numBytes, failure) && replacement->commit (failure);
}

//==============================================================================
FileAccess::Replacement::Replacement (int folderIn, std::string targetNameIn, std::string temporaryNameIn, int descriptorIn, bool replacingIn)
    : folder (folderIn), targetName (std::move (targetNameIn)), temporaryName (std::move (temporaryNameIn)),
      descriptor (descriptorIn), replacing (replacingIn)
{
}

FileAccess::Replacement::~Replacement()
{
    if (descriptor >= 0)
        ::close (descriptor);

    if (! committed)
        ::unlinkat (folder, temporaryName.c_str(), 0);

    ::close (folder);
}

std::unique_ptr<FileAccess::Replacement> FileAccess::Replacement::begin (const std::string& path, juce::String& failure,
                                                                       NewFileOwner newFileOwner)
{
    const auto fail = [&failure] (const juce::String& reason)
    {
        failure = reason;
        return nullptr;
    };

    const auto target = followLinks (path);

    if (! target.has_value())
        return fail (describeError (errno));

    // Names that stand for a folder itself.
    const auto name = nameOf (*target);

    if (name.empty() || name == "." || name == "..")
        return fail ("it is a folder");

    FileDescriptor folder (::open (folderOf (*target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

    if (folder.fd < 0)
        return fail (errno == ENOENT || errno == ENOTDIR ? juce::String ("its folder does not exist") : describeError (errno));

    std::optional<struct stat> old;

    if (const auto reason = whyNotReplaceable (folder.fd, name, old))
        return fail (*reason);

    // Private until it has the old file's owner and mode, so no one else can open it meanwhile.
    std::string temporaryName;
    const auto fd = createTemporaryBeside (folder.fd, name, old.has_value() ? 0600 : 0666, temporaryName);

    if (fd < 0)
        return fail (describeError (errno));

    std::unique_ptr<Replacement> replacement (new Replacement (folder.fd, name, temporaryName, fd, old.has_value()));
    folder.fd = -1;

    if (old.has_value() && ! takeOwnershipAndMode (fd, *old))
        return fail (describeError (errno));

    if (! old.has_value() && newFileOwner == NewFileOwner::folderOwner)
        giveToFolderOwner (fd, replacement->folder);

    return replacement;
}

bool FileAccess::Replacement::write (const void* data, size_t numBytes, juce::String& failure)
{
    if (writeAll (descriptor, data, numBytes))
        return true;

    failure = describeError (errno);
    return false;
}

bool FileAccess::Replacement::finishWriting (juce::String& failure)
{
    if (finished)
        return true;

    // The old file as it is now: made read-only, or given another mode, while this was written.
    std::optional<struct stat> old;

    if (const auto reason = whyNotReplaceable (folder, targetName, old))
    {
        failure = *reason;
        return false;
    }

    if (old.has_value() && ! takeOwnershipAndMode (descriptor, *old))
    {
        failure = describeError (errno);
        return false;
    }

    // On disk before the rename, so a crash leaves the old file or the whole new one.
    const auto synced = ::fsync (descriptor) == 0;
    const auto syncError = errno;
    const auto closed = ::close (descriptor) == 0;
    const auto closeError = errno;
    descriptor = -1;

    if (! synced || ! closed)
    {
        failure = describeError (synced ? closeError : syncError);
        return false;
    }

    finished = true;
    return true;
}

bool FileAccess::Replacement::commit (juce::String& failure)
{
    if (! finishWriting (failure))
        return false;

    // Checked once more, since the data may have taken long to reach the disk.
    std::optional<struct stat> old;

    if (const auto reason = whyNotReplaceable (folder, targetName, old))
    {
        failure = *reason;
        return false;
    }

    if (::renameat (folder, temporaryName.c_str(), folder, targetName.c_str()) != 0)
    {
        failure = describeError (errno);
        return false;
    }

    committed = true;
    return true;
}

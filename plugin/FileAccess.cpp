#include "plugin/FileAccess.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{
    // Longer chains of symbolic links are refused, as the system itself does.
    constexpr int maxLinksFollowed = 40;

    // Bytes of the target's name kept in a temporary file's name: enough to tell whose it is,
    // few enough that the name stays far below the system's 255-byte limit.
    constexpr size_t temporaryNamePrefixBytes = 32;

    using Descriptor = FileAccess::Descriptor;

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

    FileAccess::Reading failedRead (FileAccess::ReadFailure failure, const juce::String& reason)
    {
        return { std::nullopt, failure, reason };
    }

    FileAccess::Reading failedRead (int errorNumber)
    {
        return failedRead (FileAccess::readFailureOf (errorNumber), FileAccess::describeError (errorNumber));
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

    // The same read of a name in a folder (AT_FDCWD and a path for a path), following a link
    // there or not.
    FileAccess::Reading readRegularAt (int folder, const char* name, size_t maxBytes, bool followLink)
    {
        struct stat info {};

        // Looked at before opening, since opening a FIFO or some devices blocks or has effects.
        if (::fstatat (folder, name, &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? failedRead (FileAccess::ReadFailure::missing, "it does not exist") : failedRead (errno);

        if (S_ISDIR (info.st_mode))
            return failedRead (FileAccess::ReadFailure::notARegularFile, "it is a folder");

        if (! S_ISREG (info.st_mode))
            return failedRead (FileAccess::ReadFailure::notARegularFile, "it is not a regular file");

        const Descriptor input (::openat (folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));

        if (! input.isOpen() || ::fstat (input.get(), &info) != 0)
            return failedRead (errno);

        if (! S_ISREG (info.st_mode))
            return failedRead (FileAccess::ReadFailure::notARegularFile, "it is not a regular file");

        if ((juce::uint64) info.st_size > maxBytes)
            return failedRead (FileAccess::ReadFailure::tooLarge, "it is larger than " + describeSize (maxBytes));

        return readOpenFile (input.get(), (size_t) info.st_size);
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

    // Whether a name stands for a folder itself rather than for something in it.
    bool namesAFolder (const std::string& name)
    {
        return name.empty() || name == "." || name == "..";
    }

    // Whether the folder open at fd is one this process has just made: its own, empty, and (where
    // the file system tells when a file was made) made no earlier than `before`. A folder renamed
    // into place between the making and the opening (even root's, which is owned by root too) is
    // older, or holds something.
    bool isFolderJustMade (int fd, const struct timespec& before)
    {
        struct statx info {};

        if (::statx (fd, "", AT_EMPTY_PATH, STATX_UID | STATX_BTIME, &info) != 0 || info.stx_uid != ::geteuid())
            return false;

        // File systems keep times in their own steps: whole seconds are what every one tells.
        if ((info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec < before.tv_sec)
            return false;

        auto* entries = ::fdopendir (Descriptor::duplicateOf (fd).release());

        if (entries == nullptr)
            return false;

        auto empty = true;

        while (const auto* entry = ::readdir (entries))
            empty = empty && (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0);

        ::closedir (entries);
        return empty;
    }

    bool isRootsOrOwn (uid_t owner) noexcept
    {
        return owner == 0 || owner == ::geteuid();
    }

    // Whether a walk that follows these links may follow the link looked at, in the folder open
    // at `holder`.
    bool mayFollow (const struct stat& link, int holder, FileAccess::Links links) noexcept
    {
        if (links == FileAccess::Links::all)
            return true;

        struct stat folder {};
        return isRootsOrOwn (link.st_uid) && ::fstat (holder, &folder) == 0 && isRootsOrOwn (folder.st_uid)
               && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    }

    /** A walk down from a folder, one name at a time by descriptor: each folder is opened from the
        last with O_NOFOLLOW, so that a folder swapped for a link meanwhile leads nowhere else, and
        a link is followed, where the walk allows it, by walking its text the same way.
    */
    class FolderWalk
    {
    public:
        FolderWalk (Descriptor start, FileAccess::Links linksIn) : folder (std::move (start)), links (linksIn) {}

        // Goes down the folders of the path; 0, or the errno value of the step that failed.
        int enter (const std::string& path, bool fromLink, bool make)
        {
            prepend (path, fromLink);

            while (! names.empty())
                if (const auto error = step (make); error != 0)
                    return error;

            return 0;
        }

        // Where the name in the folder reached leads through the links allowed, or nothing with
        // errno set.
        std::optional<FileAccess::Place> follow (std::string name)
        {
            for (;;)
            {
                struct stat info {};

                if (::fstatat (folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISLNK (info.st_mode)
                    || ! mayFollow (info, folder.get(), links))
                    return FileAccess::Place { std::move (folder), name };

                std::string text;

                if (! readLink (name, text))
                    return std::nullopt;

                const auto slash = text.find_last_of ('/');
                name = slash == std::string::npos ? text : text.substr (slash + 1);

                if (name.empty())
                    name = ".";

                if (slash != std::string::npos)
                {
                    if (const auto error = enter (text.substr (0, slash + 1), true, false); error != 0)
                    {
                        errno = error;
                        return std::nullopt;
                    }
                }
            }
        }

        Descriptor takeFolder() { return std::move (folder); }

    private:
        // A name still to be walked, and whether a link's text gave it: only the names of the
        // path itself are made where missing.
        struct Name
        {
            std::string text;
            bool fromLink;
        };

        void prepend (const std::string& path, bool fromLink)
        {
            if (! path.empty() && path.front() == '/')
                folder = Descriptor (::open ("/", O_PATH | O_DIRECTORY | O_CLOEXEC));

            std::vector<Name> split;

            for (size_t start = 0; start < path.size();)
            {
                const auto end = std::min (path.find ('/', start), path.size());
                const auto name = path.substr (start, end - start);

                if (! name.empty() && name != ".")
                    split.push_back ({ name, fromLink });

                start = end + 1;
            }

            names.insert (names.begin(), split.begin(), split.end());
        }

        int step (bool make)
        {
            const auto name = names.front();
            names.pop_front();
            struct stat info {};

            if (::fstatat (folder.get(), name.text.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            {
                if (errno != ENOENT)
                    return errno;

                // A link to nothing: only its owner can mend it.
                if (name.fromLink)
                    return ENOTDIR;

                return make ? makeAndEnter (name.text) : ENOENT;
            }

            if (S_ISLNK (info.st_mode))
                return enterLink (name.text, info);

            if (! S_ISDIR (info.st_mode))
                return ENOTDIR;

            Descriptor next (::openat (folder.get(), name.text.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! next.isOpen())
                return errno;

            folder = std::move (next);
            return 0;
        }

        int enterLink (const std::string& name, const struct stat& info)
        {
            if (! mayFollow (info, folder.get(), links))
                return ELOOP;

            std::string text;

            if (! readLink (name, text))
                return errno;

            prepend (text, true);
            return 0;
        }

        // The folder made, and given to the owner of the folder it is made in, but only when what
        // is opened at its name is the folder made.
        int makeAndEnter (const std::string& name)
        {
            struct timespec before {};
            ::clock_gettime (CLOCK_REALTIME_COARSE, &before);

            if (::mkdirat (folder.get(), name.c_str(), 0777) != 0)
            {
                if (errno != EEXIST)
                    return errno;

                // Made by another meanwhile: looked at again.
                names.push_front ({ name, false });
                return ++looks > maxLooks ? ELOOP : 0;
            }

            Descriptor made (::openat (folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

            if (! made.isOpen())
                return errno;

            if (isFolderJustMade (made.get(), before))
                giveToFolderOwner (made.get(), folder.get());

            folder = std::move (made);
            return 0;
        }

        bool readLink (const std::string& name, std::string& text)
        {
            if (++looks > maxLooks)
            {
                errno = ELOOP;
                return false;
            }

            char target[4096];
            const auto length = ::readlinkat (folder.get(), name.c_str(), target, sizeof (target));

            if (length < 0)
                return false;

            if (length == 0 || (size_t) length >= sizeof (target))
            {
                errno = length == 0 ? ENOENT : ENAMETOOLONG;
                return false;
            }

            text.assign (target, (size_t) length);
            return true;
        }

        // Links followed and names looked at again, as the system bounds its own.
        static constexpr int maxLooks = maxLinksFollowed;

        Descriptor folder;
        FileAccess::Links links;
        std::deque<Name> names;
        int looks = 0;
    };
}

FileAccess::Descriptor& FileAccess::Descriptor::operator= (Descriptor&& other) noexcept
{
    if (this != &other)
    {
        if (fd >= 0)
            ::close (fd);

        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

FileAccess::Descriptor::~Descriptor()
{
    if (fd >= 0)
        ::close (fd);
}

FileAccess::Descriptor FileAccess::Descriptor::duplicateOf (int fd)
{
    return Descriptor (::fcntl (fd, F_DUPFD_CLOEXEC, 0));
}

//==============================================================================
FileAccess::Home::Home (Descriptor folderIn, Links followedIn)
    : folder (std::move (folderIn)), followed (followedIn)
{
}

std::optional<FileAccess::Home> FileAccess::Home::open (const juce::File& path)
{
    const auto text = path.getFullPathName();
    Descriptor folder (text.isEmpty() ? -1 : ::open (text.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};

    if (! folder.isOpen() || ::fstat (folder.get(), &info) != 0)
    {
        // A missing home stays until someone acts.
        if (text.isEmpty() || errno == ENOENT)
            errno = ENOTDIR;

        return std::nullopt;
    }

    const auto ownHome = info.st_uid == ::geteuid() && ::geteuid() != 0;
    return Home (std::move (folder), ownHome ? Links::all : Links::unplaced);
}

FileAccess::Descriptor FileAccess::Home::openFolder (const std::string& relativePath, bool make) const
{
    FolderWalk walk (Descriptor::duplicateOf (folder.get()), followed);

    if (const auto error = walk.enter (relativePath, false, make); error != 0)
    {
        errno = error;
        return Descriptor();
    }

    return walk.takeFolder();
}

std::optional<FileAccess::Place> FileAccess::Home::follow (int start, const std::string& name) const
{
    auto opened = Descriptor::duplicateOf (start);

    if (! opened.isOpen())
        return std::nullopt;

    return FolderWalk (std::move (opened), followed).follow (name);
}

//==============================================================================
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

    if (path.isEmpty())
        return failedRead (ReadFailure::missing, "it does not exist");

    return readRegularAt (AT_FDCWD, path.toRawUTF8(), maxBytes, true);
}

FileAccess::Reading FileAccess::readRegular (int folder, const std::string& name, size_t maxBytes)
{
    return readRegularAt (folder, name.c_str(), maxBytes, false);
}

FileAccess::ReadFailure FileAccess::readFailureOf (int errorNumber) noexcept
{
    if (errorNumber == ENOENT)
        return ReadFailure::missing;

    return waitsForTheUser (errorNumber) ? ReadFailure::lasting : ReadFailure::passing;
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

bool FileAccess::waitsForTheUser (int errorNumber) noexcept
{
    return errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS || errorNumber == ENOTDIR
           || errorNumber == ELOOP || errorNumber == ENAMETOOLONG;
}

std::optional<juce::String> FileAccess::whyReplacingWaitsForTheUser (int folder, const std::string& name)
{
    struct statvfs fileSystem {};

    if (::fstatvfs (folder, &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0)
        return juce::String ("its file system is read-only");

    if (::faccessat (folder, ".", W_OK, AT_EACCESS) != 0)
    {
        if (errno == EACCES)
            return juce::String ("its folder cannot be written");

        return waitsForTheUser (errno) ? std::optional<juce::String> (describeError (errno)) : std::nullopt;
    }

    std::optional<struct stat> old;
    bool isLasting = false;
    const auto reason = whyNotReplaceable (folder, name, old, isLasting);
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

void FileAccess::removeLeftTemporaries (int folder, const std::string& name, std::chrono::seconds unchangedFor)
{
    auto* entries = ::fdopendir (::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (entries == nullptr)
        return;

    const auto prefix = temporaryNamePrefix (name);
    const auto now = std::time (nullptr);

    while (const auto* entry = ::readdir (entries))
    {
        struct stat info {};

        if (isTemporaryName (entry->d_name, prefix)
            && ::fstatat (::dirfd (entries), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG (info.st_mode) && info.st_uid == ::geteuid() && now - info.st_mtime >= unchangedFor.count())
            ::unlinkat (::dirfd (entries), entry->d_name, 0);
    }

    ::closedir (entries);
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

std::unique_ptr<FileAccess::Replacement> FileAccess::Replacement::begin (const std::string& path, juce::String& failure)
{
    const auto target = followLinks (path);

    if (! target.has_value())
    {
        failure = describeError (errno);
        return nullptr;
    }

    const auto name = nameOf (*target);
    Descriptor folder;

    // A name that stands for a folder is refused as such, whatever its folder.
    if (! namesAFolder (name))
    {
        folder = Descriptor (::open (folderOf (*target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

        if (! folder.isOpen())
        {
            failure = errno == ENOENT || errno == ENOTDIR ? juce::String ("its folder does not exist") : describeError (errno);
            return nullptr;
        }
    }

    return beginInOpenFolder (std::move (folder), name, false, failure);
}

std::unique_ptr<FileAccess::Replacement> FileAccess::Replacement::beginIn (int folder, const std::string& name, juce::String& failure)
{
    auto opened = Descriptor::duplicateOf (folder);

    if (! opened.isOpen())
    {
        failure = describeError (errno);
        return nullptr;
    }

    return beginInOpenFolder (std::move (opened), name, true, failure);
}

std::unique_ptr<FileAccess::Replacement> FileAccess::Replacement::beginInOpenFolder (Descriptor folder, const std::string& name,
                                                                                   bool madeForFolderOwner, juce::String& failure)
{
    const auto fail = [&failure] (const juce::String& reason)
    {
        failure = reason;
        return nullptr;
    };

    if (namesAFolder (name))
        return fail ("it is a folder");

    std::optional<struct stat> old;

    if (const auto reason = whyNotReplaceable (folder.get(), name, old))
        return fail (*reason);

    // Private until it has the old file's owner and mode, so no one else can open it meanwhile.
    std::string temporaryName;
    const auto fd = createTemporaryBeside (folder.get(), name, old.has_value() ? 0600 : 0666, temporaryName);

    if (fd < 0)
        return fail (describeError (errno));

    std::unique_ptr<Replacement> replacement (new Replacement (folder.release(), name, temporaryName, fd, old.has_value()));

    if (old.has_value() && ! takeOwnershipAndMode (fd, *old))
        return fail (describeError (errno));

    if (! old.has_value() && madeForFolderOwner)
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

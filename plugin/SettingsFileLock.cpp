#include "plugin/SettingsFileLock.h"

#include "plugin/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr std::chrono::milliseconds lockRetryInterval { 5 };
    constexpr mode_t lockFileMode = 0644;

    std::mutex& instancesOfThisProcess()
    {
        static std::mutex mutex;
        return mutex;
    }

    bool isSameFile (const struct stat& a, const struct stat& b) noexcept
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    // Whether what stands at a path is no lock file of a folder of that owner: anything but a
    // regular file of the owner. Nothing there is a lock file to be, as the next process makes it.
    bool isUnusable (const struct stat& atPath, uid_t folderOwner) noexcept
    {
        return ! S_ISREG (atPath.st_mode) || atPath.st_uid != folderOwner;
    }

    // Tried again and again rather than waited for with a time-out, as the lock file is: a timed
    // wait is one that the thread sanitizer does not follow.
    bool lockBefore (std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline,
                     const std::function<bool()>& giveUp)
    {
        while (! lock.try_lock())
        {
            if (std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp()))
                return false;

            std::this_thread::sleep_for (lockRetryInterval);
        }

        return true;
    }

    // A new, empty lock file at the path, readable by everyone, given to the owner of its folder.
    // 0 when made or when something is there already, else the error.
    int createLockFile (const std::string& path, uid_t owner)
    {
        const auto fd = ::open (path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, lockFileMode);

        if (fd < 0)
            return errno == EEXIST ? 0 : errno;

        if (::geteuid() != owner)
            ::fchown (fd, owner, (gid_t) -1);

        ::fchmod (fd, lockFileMode);
        ::close (fd);
        return 0;
    }

    // The same, made unnamed and given its name once it has its owner, so that no process ever
    // sees it with another. False where the file system cannot do so.
    bool linkLockFileOwnedBy (const std::string& folder, const std::string& path, uid_t owner)
    {
        const auto fd = ::open (folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, lockFileMode);

        if (fd < 0)
            return false;

        ::fchown (fd, owner, (gid_t) -1);
        ::fchmod (fd, lockFileMode);
        const auto linked = ::linkat (AT_FDCWD, ("/proc/self/fd/" + std::to_string (fd)).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        const auto error = errno;
        ::close (fd);
        return linked == 0 || error == EEXIST;
    }

    // A lock file made by a process of another user than the folder's owner (root, with this
    // user's home) gets the owner before its name.
    int makeLockFileOwnedBy (const std::string& folder, const std::string& path, uid_t owner)
    {
        if (::geteuid() != owner && linkLockFileOwnedBy (folder, path, owner))
            return 0;

        return createLockFile (path, owner);
    }
}

SettingsFileLock::SettingsFileLock (const juce::File& lockFile, const std::function<bool()>& giveUp)
    : inProcess (instancesOfThisProcess(), std::defer_lock),
      shouldGiveUp (giveUp),
      deadline (std::chrono::steady_clock::now() + maximumWait)
{
    if (! lockBefore (inProcess, deadline, shouldGiveUp))
        return;

    const auto path = lockFile.getFullPathName().toStdString();
    folderPath = lockFile.getParentDirectory().getFullPathName().toStdString();
    struct stat folder {};
    const auto looked = ::stat (folderPath.c_str(), &folder) == 0;

    if (! looked || ! S_ISDIR (folder.st_mode))
    {
        result = looked || FileAccess::waitsForTheUser (errno) ? Outcome::needsTheUser : Outcome::busy;
        inProcess.unlock();
        return;
    }

    folderOwner = folder.st_uid;

    for (const auto& candidate : { path, path + "2" })
    {
        auto unusable = false;
        auto step = Step::again;

        while (step == Step::again)
            step = lockFileAt (candidate, unusable);

        if (step == Step::stop)
        {
            inProcess.unlock();
            return;
        }

        if (! unusable)
            return;

        passedOver.push_back (candidate);
    }

    result = Outcome::held;
}

SettingsFileLock::~SettingsFileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool SettingsFileLock::isStillTheLock() const
{
    // A lock file passed over that has become usable is the one the next process locks.
    for (const auto& path : passedOver)
    {
        struct stat atPath {};

        if (::lstat (path.c_str(), &atPath) != 0 || ! isUnusable (atPath, folderOwner))
            return false;
    }

    struct stat atPath {}, locked {};
    return descriptor < 0
           || (::lstat (lockedPath.c_str(), &atPath) == 0 && ::fstat (descriptor, &locked) == 0 && isSameFile (atPath, locked));
}

// One look at the path and one try to lock what is there. `unusable` is set, and the step done,
// when what stands there is not this folder's lock file.
SettingsFileLock::Step SettingsFileLock::lockFileAt (const std::string& path, bool& unusable)
{
    const auto passingFailure = []
    {
        std::this_thread::sleep_for (lockRetryInterval);
        return Step::again;
    };

    const auto stopWith = [this] (Outcome outcome)
    {
        result = outcome;
        return Step::stop;
    };

    if (std::chrono::steady_clock::now() >= deadline || (shouldGiveUp && shouldGiveUp()))
        return stopWith (Outcome::busy);

    struct stat atPath {};

    if (::lstat (path.c_str(), &atPath) != 0)
    {
        const auto error = errno == ENOENT ? makeLockFileOwnedBy (folderPath, path, folderOwner) : errno;

        if (error == 0)
            return Step::again;

        return FileAccess::waitsForTheUser (error) ? stopWith (Outcome::needsTheUser) : passingFailure();
    }

    if (isUnusable (atPath, folderOwner))
    {
        unusable = true;
        return Step::done;
    }

    // Read-only is all flock needs; O_NOFOLLOW and O_NONBLOCK, so that whatever replaced the file
    // since it was looked at neither leads elsewhere nor blocks.
    const auto fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
    {
        if (errno == ENOENT || errno == ELOOP)
            return Step::again;

        return FileAccess::waitsForTheUser (errno) ? stopWith (Outcome::needsTheUser) : passingFailure();
    }

    struct stat opened {};

    if (::fstat (fd, &opened) != 0 || ! isSameFile (opened, atPath))
    {
        ::close (fd);
        return Step::again;
    }

    const auto flocked = flockUntilDeadline (fd);

    if (flocked != Flock::held)
    {
        ::close (fd);

        if (flocked == Flock::busy)
            return stopWith (Outcome::busy);

        result = Outcome::held;
        return Step::done;
    }

    descriptor = fd;
    lockedPath = path;
    result = Outcome::held;

    if (isStillTheLock())
        return Step::done;

    // Replaced or removed while this waited for it: whoever comes next locks what is there now.
    ::close (descriptor);
    descriptor = -1;
    result = Outcome::busy;
    return Step::again;
}

SettingsFileLock::Flock SettingsFileLock::flockUntilDeadline (int fd) const
{
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == ENOLCK || errno == ENOTSUP || errno == EOPNOTSUPP)
            return Flock::impossible;

        if (std::chrono::steady_clock::now() >= deadline || (shouldGiveUp && shouldGiveUp()))
            return Flock::busy;

        std::this_thread::sleep_for (lockRetryInterval);
    }

    return Flock::held;
}

#include "plugin/SettingsFileLock.h"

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

    // A lock file that a process of another user than the folder's owner (root, with this user's
    // home) makes gets the folder's owner and group; every lock file gets its mode whatever the
    // process's umask.
    void giveLockFileTo (int fd, uid_t owner, gid_t group)
    {
        if (::geteuid() != owner)
            ::fchown (fd, owner, group);

        ::fchmod (fd, lockFileMode);
    }

    // A new, empty lock file of that name in the folder, readable by everyone. 0 when made or when
    // something is there already, else the error.
    int createLockFile (int folder, const std::string& name, uid_t owner, gid_t group)
    {
        const FileAccess::Descriptor made (::openat (folder, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, lockFileMode));

        if (! made.isOpen())
            return errno == EEXIST ? 0 : errno;

        giveLockFileTo (made.get(), owner, group);
        return 0;
    }

    // The same, made unnamed and given its name once it has its owner, so that no process ever
    // sees it with another. False where the file system cannot do so.
    bool linkLockFileOwnedBy (int folder, const std::string& name, uid_t owner, gid_t group)
    {
        const FileAccess::Descriptor made (::openat (folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, lockFileMode));

        if (! made.isOpen())
            return false;

        giveLockFileTo (made.get(), owner, group);
        const auto unnamed = "/proc/self/fd/" + std::to_string (made.get());
        return ::linkat (AT_FDCWD, unnamed.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 || errno == EEXIST;
    }

    int makeLockFileOwnedBy (int folder, const std::string& name, uid_t owner, gid_t group)
    {
        if (::geteuid() != owner && linkLockFileOwnedBy (folder, name, owner, group))
            return 0;

        return createLockFile (folder, name, owner, group);
    }
}

SettingsFileLock::SettingsFileLock (int folderIn, const std::string& name, const std::function<bool()>& giveUp)
    : inProcess (instancesOfThisProcess(), std::defer_lock),
      shouldGiveUp (giveUp),
      deadline (std::chrono::steady_clock::now() + maximumWait),
      folder (FileAccess::Descriptor::duplicateOf (folderIn)),
      firstName (name)
{
    if (! lockBefore (inProcess, deadline, shouldGiveUp))
        return;

    struct stat info {};

    if (! folder.isOpen() || ::fstat (folder.get(), &info) != 0)
    {
        result = FileAccess::waitsForTheUser (errno) ? Outcome::needsTheUser : Outcome::busy;
        inProcess.unlock();
        return;
    }

    folderOwner = info.st_uid;
    folderGroup = info.st_gid;
    auto step = lockFirstUsable();

    // Never again at once: what changed may go on changing.
    while (step == Step::again)
    {
        std::this_thread::sleep_for (lockRetryInterval);
        step = lockFirstUsable();
    }

    if (step == Step::stop)
        inProcess.unlock();
}

bool SettingsFileLock::isStillTheLock() const
{
    struct stat atName {}, held {};
    return passedOverAreUnusable()
           && (! locked.isOpen()
               || (::fstatat (folder.get(), lockedName.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0
                   && ::fstat (locked.get(), &held) == 0 && isSameFile (atName, held)));
}

// A lock file passed over that has become usable is the one the next process locks.
bool SettingsFileLock::passedOverAreUnusable() const
{
    for (const auto& name : passedOver)
    {
        struct stat atName {};

        if (::fstatat (folder.get(), name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0 || ! isUnusable (atName, folderOwner))
            return false;
    }

    return true;
}

bool SettingsFileLock::isTimeToStop() const
{
    return std::chrono::steady_clock::now() >= deadline || (shouldGiveUp && shouldGiveUp());
}

// The lock files judged in their order: the first usable one is locked, and where none is, the
// mutex alone is the lock.
SettingsFileLock::Step SettingsFileLock::lockFirstUsable()
{
    passedOver.clear();

    for (const auto& candidate : { firstName, firstName + "2" })
    {
        auto unusable = false;
        const auto step = lockFileAt (candidate, unusable);

        if (step != Step::done || ! unusable)
            return step;

        passedOver.push_back (candidate);
    }

    result = Outcome::held;
    return Step::done;
}

// One look at the name and one try to lock what is there. `unusable` is set, and the step done,
// when what stands there is not this folder's lock file.
SettingsFileLock::Step SettingsFileLock::lockFileAt (const std::string& candidate, bool& unusable)
{
    const auto stopWith = [this] (Outcome outcome)
    {
        result = outcome;
        return Step::stop;
    };

    if (isTimeToStop())
        return stopWith (Outcome::busy);

    struct stat atName {};

    if (::fstatat (folder.get(), candidate.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0)
    {
        const auto error = errno == ENOENT ? makeLockFileOwnedBy (folder.get(), candidate, folderOwner, folderGroup) : errno;
        return error != 0 && FileAccess::waitsForTheUser (error) ? stopWith (Outcome::needsTheUser) : Step::again;
    }

    if (isUnusable (atName, folderOwner))
    {
        unusable = true;
        return Step::done;
    }

    // Read-only is all flock needs; O_NOFOLLOW and O_NONBLOCK, so that whatever replaced the file
    // since it was looked at neither leads elsewhere nor blocks.
    FileAccess::Descriptor opened (::openat (folder.get(), candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (! opened.isOpen())
    {
        const auto changed = errno == ENOENT || errno == ELOOP;
        return ! changed && FileAccess::waitsForTheUser (errno) ? stopWith (Outcome::needsTheUser) : Step::again;
    }

    struct stat info {};

    if (::fstat (opened.get(), &info) != 0 || ! isSameFile (info, atName))
        return Step::again;

    switch (flockUntilDeadline (opened.get()))
    {
        case Flock::busy: return stopWith (Outcome::busy);
        case Flock::changed: return Step::again;
        case Flock::impossible: result = Outcome::held; return Step::done;
        case Flock::held: break;
    }

    locked = std::move (opened);
    lockedName = candidate;
    result = Outcome::held;

    if (isStillTheLock())
        return Step::done;

    // Replaced or removed while this waited for it, or a file passed over became usable: whoever
    // comes next locks another.
    locked = FileAccess::Descriptor();
    result = Outcome::busy;
    return Step::again;
}

SettingsFileLock::Flock SettingsFileLock::flockUntilDeadline (int fd) const
{
    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == ENOLCK || errno == ENOTSUP || errno == EOPNOTSUPP)
            return Flock::impossible;

        if (isTimeToStop())
            return Flock::busy;

        if (! passedOverAreUnusable())
            return Flock::changed;

        std::this_thread::sleep_for (lockRetryInterval);
    }

    return Flock::held;
}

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

    std::mutex& instancesOfThisProcess()
    {
        static std::mutex mutex;
        return mutex;
    }

    // Tried again and again rather than waited for with a time-out, as the lock file is: a timed
    // wait is one that the thread sanitizer does not follow.
    bool lockBefore (std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline)
    {
        while (! lock.try_lock())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (lockRetryInterval);
        }

        return true;
    }

    // Opened for reading only, which is all flock needs, and made readable by everyone when it is
    // created: a lock file that a host run as root with this user's home left behind still serves.
    // Only a regular file is taken, and a FIFO or link there neither blocks nor leads elsewhere:
    // -1 for anything else, or for a file this user may not open.
    int openLockFile (const juce::File& file)
    {
        const auto* path = file.getFullPathName().toRawUTF8();
        const auto flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        auto fd = ::open (path, flags | O_CREAT | O_EXCL, 0644);

        if (fd >= 0)
            ::fchmod (fd, 0644);
        else if (errno == EEXIST)
            fd = ::open (path, flags);

        struct stat info {};

        if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    enum class FlockOutcome
    {
        held,
        busy,      // someone else held it until the deadline
        impossible // the file system keeps no such locks
    };

    FlockOutcome flockBefore (int fd, std::chrono::steady_clock::time_point deadline)
    {
        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return FlockOutcome::impossible;

            if (std::chrono::steady_clock::now() >= deadline)
                return FlockOutcome::busy;

            std::this_thread::sleep_for (lockRetryInterval);
        }

        return FlockOutcome::held;
    }
}

SettingsFileLock::SettingsFileLock (const juce::File& lockFile)
    : inProcess (instancesOfThisProcess(), std::defer_lock)
{
    const auto deadline = std::chrono::steady_clock::now() + maximumWait;

    if (! lockBefore (inProcess, deadline))
        return;

    const auto alternative = lockFile.getSiblingFile (lockFile.getFileName() + "2");

    for (const auto& file : { lockFile, alternative })
    {
        const auto fd = openLockFile (file);

        if (fd < 0)
            continue;

        const auto outcome = flockBefore (fd, deadline);

        if (outcome == FlockOutcome::held)
        {
            descriptor = fd;
            return;
        }

        ::close (fd);

        if (outcome == FlockOutcome::busy)
            inProcess.unlock();

        return;
    }
}

SettingsFileLock::~SettingsFileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

#include "plugin/SettingsFileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr std::chrono::milliseconds maximumWait { 2000 };
    constexpr std::chrono::milliseconds retryInterval { 5 };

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

            std::this_thread::sleep_for (retryInterval);
        }

        return true;
    }

    // Opened for reading only, which is all flock needs, and made readable by everyone when it is
    // created: a lock file that a host run as root with this user's home left behind still serves.
    // Only a regular file is taken, and a FIFO or link there neither blocks nor leads elsewhere.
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

    // The open lock file, locked, or -1 when the deadline passed first or it cannot be opened.
    int lockBefore (const juce::File& file, std::chrono::steady_clock::time_point deadline)
    {
        const auto fd = openLockFile (file);

        if (fd < 0)
            return -1;

        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            {
                ::close (fd);
                return -1;
            }

            std::this_thread::sleep_for (retryInterval);
        }

        return fd;
    }
}

SettingsFileLock::SettingsFileLock (const juce::File& lockFile)
    : inProcess (instancesOfThisProcess(), std::defer_lock)
{
    const auto deadline = std::chrono::steady_clock::now() + maximumWait;

    if (! lockBefore (inProcess, deadline))
        return;

    descriptor = lockBefore (lockFile, deadline);

    if (descriptor < 0)
        inProcess.unlock();
}

SettingsFileLock::~SettingsFileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

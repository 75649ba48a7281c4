// A plug-in's settings in a process of their own, for the tests of the settings file that every
// instance shares: it reads the settings (HOME from its environment) when it starts, answers
// "ready", then takes one command a line from standard input and answers each with one line.
//
//   folder PATH        the user chooses the preset folder PATH ("ok"), as the editor does: the
//                      choice is handed to the writer, which may write it later
//   size W H           the editor was resized to W x H and saves it ("ok"), likewise
//   wait               until everything chosen or saved is in the file ("written"), or for at
//                      most 20 s ("not written")
//   sizes N W H        N saves of sizes in turn, 1030 x 490 and 2060 x 980, the last one W x H,
//                      each written before the next ("ok")
//   hold PATH          takes the settings file's lock as another program would and rewrites
//                      the file with the preset folder PATH, holding the lock on ("held")
//   release            lets the lock go ("released")
//   slow saves N MS W H
//                      as another program saving back to back: N times takes the lock, rewrites
//                      the file with a size (1030 x 490 and 2060 x 980 in turn, the last one
//                      W x H), holds the lock MS milliseconds more and lets it go; answers
//                      "saving" once the first save holds the lock, and "saved" at the end
//   attempt            until the writer has tried to write everything chosen or saved, at most
//                      20 s: "written" when it is in the file, else "not written"
//   threads            how many threads named "Tavrel settings" run (a number)
//   pause saves        the next save stops just before its new file is put on disk, answering
//                      "paused" (a line of its own, after this command's "ok") once it does
//   pause looks        the same, but once a save that failed has looked at the file system
//                      (fstatvfs) to tell whether it waits for the user
//   resume             lets a paused save go on ("resumed")
//   fail opens N NAME  the next N opens of the settings file for reading fail with the error
//                      NAME, EIO or ESTALE, as on a network home ("ok")
//   fail reads N NAME  the same for the next N reads (read(2)) of the settings file once opened
//   cpu                the processor time this process has taken so far, user and system, in
//                      milliseconds (a number)
//   threads fail       no thread can be started from now on, as at the user's limit ("ok")
//   threads start      threads can be started again ("ok")
//   threads unlimited  lifts the limit of threads it was started with to its hard limit ("ok")
//   values             the preset folder and the window size this instance shows, as
//                      "folder, W x H"
//   exit               ends the process at once, whatever is still to be written
//
// It ends at the end of its input, once everything chosen or saved is written (or 20 s have
// passed). It takes these arguments before it reads the settings:
//   flock-fails=ENOLCK or flock-fails=EOPNOTSUPP: it runs as on a file system that cannot lock,
//     every flock failing so;
//   lock-opens-fail=NAME/K (NAME one of EMFILE, ENFILE, EIO, EINTR): the first open of a settings
//     lock file and every K-th after it fail with that error, as they do for passing reasons;
//   opens-fail=NAME/N: the first N opens of the settings file for reading fail with that error;
//   reads-fail=NAME/N: the first N reads of the settings file, once opened, fail with that error;
//   threads-fail: no thread can be started until "threads start";
//   swap-made-folders: right after each folder the process makes, a folder of the same name with
//     ".waiting" appended, where there is one, takes its place (the one made moving to the name
//     with ".made" appended), as another process may do between the making and the opening.

#include "common/ThreadNames.h"
#include "common/ThreadStarts.h"
#include "plugin/PluginSettingState.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <iostream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
    constexpr int writeTimeoutMilliseconds = 20000;

    // The error every flock fails with, or 0 for the system's own flock.
    int flockError = 0;

    // The error of the lock file opens that fail, 0 for none, and every how many opens one does.
    int lockOpenError = 0;
    int lockOpenPeriod = 1;
    std::atomic<int> lockOpens { 0 };

    // Calls on the settings file that fail: with which error, and how many more do.
    struct FailingCalls
    {
        int error = 0;
        std::atomic<int> toFail { 0 };

        bool isArmed() const { return toFail.load() > 0; }

        // Whether this call fails, with errno set.
        bool take()
        {
            if (toFail.fetch_sub (1) <= 0)
                return false;

            errno = error;
            return true;
        }
    };

    FailingCalls settingsOpens; // for reading
    FailingCalls settingsReads; // read(2) once opened

    bool swapMadeFolders = false;

    // Puts the folder named with ".waiting" in the place of the one just made, where there is one.
    void swapInWaitingFolder (int folder, const std::string& name)
    {
        struct stat waiting {};

        if (::fstatat (folder, (name + ".waiting").c_str(), &waiting, AT_SYMLINK_NOFOLLOW) == 0)
        {
            ::renameat (folder, name.c_str(), folder, (name + ".made").c_str());
            ::renameat (folder, (name + ".waiting").c_str(), folder, name.c_str());
        }
    }


    // Where a save stops until the test lets it go on: before its new file is put on disk, or
    // once it has looked at the file system after a failure.
    enum class PausePoint
    {
        none,
        fsync,
        fstatvfs
    };

    // Never destroyed: a save paused when the process exits still waits on them.
    struct Pause
    {
        std::mutex lock;
        std::condition_variable changed;
        PausePoint armed = PausePoint::none;
        bool released = false;
    };

    Pause& pause()
    {
        static auto& shared = *new Pause();
        return shared;
    }

    int errorNamed (const std::string& name)
    {
        const std::pair<const char*, int> errors[] = {
            { "ENOLCK", ENOLCK }, { "EOPNOTSUPP", EOPNOTSUPP }, { "EMFILE", EMFILE }, { "ENFILE", ENFILE },
            { "EIO", EIO },       { "EINTR", EINTR },           { "ESTALE", ESTALE },
        };

        for (const auto& [errorName, number] : errors)
            if (name == errorName)
                return number;

        return 0;
    }

    juce::String fileNameOf (const char* path)
    {
        return juce::File (juce::String::fromUTF8 (path)).getFileName();
    }

    bool isLockFile (const char* path)
    {
        const auto name = fileNameOf (path);
        return name == "Tavrel_free.settings.lock" || name == "Tavrel_free.settings.lock2";
    }

    bool isSettingsRead (const char* path, int flags)
    {
        return (flags & O_ACCMODE) == O_RDONLY && fileNameOf (path) == "Tavrel_free.settings";
    }

    void failCalls (FailingCalls& calls, const std::string& errorName, int count)
    {
        calls.error = errorNamed (errorName);
        calls.toFail = count;
    }

    // Whether the descriptor is open on the settings file, wherever it was opened from.
    bool isSettingsFile (int fd)
    {
        char path[4096];
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
        return length > 0 && fileNameOf (std::string (path, (size_t) length).c_str()) == "Tavrel_free.settings";
    }

    // The system's openat, but for the opens the test makes fail.
    int openUnlessFailing (int folder, const char* path, int flags, mode_t mode)
    {
        if (lockOpenError != 0 && isLockFile (path) && lockOpens++ % lockOpenPeriod == 0)
        {
            errno = lockOpenError;
            return -1;
        }

        if (isSettingsRead (path, flags) && settingsOpens.take())
            return -1;

        return (int) ::syscall (SYS_openat, folder, path, flags, mode);
    }

    mode_t modeOf (int flags, va_list arguments)
    {
        return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t) va_arg (arguments, int) : 0;
    }

    // "NAME/N", for the arguments that take an error and a number.
    std::pair<std::string, int> errorAndNumber (const std::string& rule)
    {
        return { rule.substr (0, rule.find ('/')), std::max (1, std::atoi (rule.substr (rule.find ('/') + 1).c_str())) };
    }

    void readArgument (const std::string& argument)
    {
        if (argument.rfind ("flock-fails=", 0) == 0)
        {
            flockError = errorNamed (argument.substr (12));
        }
        else if (argument.rfind ("lock-opens-fail=", 0) == 0)
        {
            const auto [name, period] = errorAndNumber (argument.substr (16));
            lockOpenError = errorNamed (name);
            lockOpenPeriod = period;
        }
        else if (argument.rfind ("opens-fail=", 0) == 0)
        {
            const auto [name, count] = errorAndNumber (argument.substr (11));
            failCalls (settingsOpens, name, count);
        }
        else if (argument.rfind ("reads-fail=", 0) == 0)
        {
            const auto [name, count] = errorAndNumber (argument.substr (11));
            failCalls (settingsReads, name, count);
        }
        else if (argument == "threads-fail")
        {
            ThreadStarts::setFailing (true);
        }
        else if (argument == "swap-made-folders")
        {
            swapMadeFolders = true;
        }
    }

    void waitWhilePausedAt (PausePoint point)
    {
        auto& p = pause();
        std::unique_lock<std::mutex> locked (p.lock);

        if (p.armed != point)
            return;

        p.armed = PausePoint::none;
        const auto written = ::write (STDOUT_FILENO, "paused\n", 7);
        (void) written;
        p.changed.wait (locked, [&p] { return p.released; });
    }

    std::string armPause (PausePoint point)
    {
        auto& p = pause();
        const std::lock_guard<std::mutex> locked (p.lock);
        p.armed = point;
        p.released = false;
        return "ok";
    }

    std::string releasePause()
    {
        auto& p = pause();
        const std::lock_guard<std::mutex> locked (p.lock);
        p.released = true;
        p.changed.notify_all();
        return "resumed";
    }

    std::string liftThreadLimit()
    {
        rlimit limit {};

        if (getrlimit (RLIMIT_NPROC, &limit) != 0)
            return "not lifted";

        limit.rlim_cur = limit.rlim_max;
        return setrlimit (RLIMIT_NPROC, &limit) == 0 ? "ok" : "not lifted";
    }

    long processorMilliseconds()
    {
        rusage usage {};
        ::getrusage (RUSAGE_SELF, &usage);
        const auto milliseconds = [] (const timeval& time) { return (long) time.tv_sec * 1000 + (long) time.tv_usec / 1000; };
        return milliseconds (usage.ru_utime) + milliseconds (usage.ru_stime);
    }

    juce::String restOf (const std::string& line, size_t start)
    {
        return juce::String::fromUTF8 (line.c_str() + std::min (start, line.size()));
    }

    std::pair<int, int> sizeOfSave (int index, int count, int lastWidth, int lastHeight)
    {
        if (index == count - 1)
            return { lastWidth, lastHeight };

        return index % 2 == 0 ? std::make_pair (1030, 490) : std::make_pair (2060, 980);
    }

    // As the editor saves a new size.
    void resize (PluginSettingState& settings, int width, int height)
    {
        settings.windowWidth = width;
        settings.windowHeight = height;
        settings.saveSettings();
    }

    std::string waitForWrites (PluginSettingState& settings)
    {
        return settings.waitUntilSettingsWritten (writeTimeoutMilliseconds) ? "written" : "not written";
    }

    // Takes the lock as another program would, waiting as long as it takes: -1 when it cannot.
    int takeLock()
    {
        const auto lock = ::open (PluginSettingState::getSettingsLockFile().getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);

        if (lock >= 0 && ::flock (lock, LOCK_EX) != 0)
        {
            ::close (lock);
            return -1;
        }

        return lock;
    }

    bool rewriteSettings (const char* key, const juce::String& value, const char* otherKey = nullptr, const juce::String& otherValue = {})
    {
        auto settings = juce::parseXML (PluginSettingState::getSettingsFile());

        if (settings == nullptr)
            return false;

        settings->setAttribute (key, value);

        if (otherKey != nullptr)
            settings->setAttribute (otherKey, otherValue);

        return settings->writeTo (PluginSettingState::getSettingsFile());
    }

    std::string hold (int& lock, const juce::String& folder)
    {
        lock = takeLock();

        if (lock < 0)
            return "no lock";

        return rewriteSettings ("presetLocation", folder) ? "held" : "not written";
    }

    std::string release (int& lock)
    {
        if (lock < 0)
            return "not held";

        ::close (lock);
        lock = -1;
        return "released";
    }

    std::string slowSaves (const juce::StringArray& numbers)
    {
        const auto count = numbers[0].getIntValue();

        for (int i = 0; i < count; ++i)
        {
            const auto lock = takeLock();
            const auto [width, height] = sizeOfSave (i, count, numbers[2].getIntValue(), numbers[3].getIntValue());

            if (lock < 0 || ! rewriteSettings ("window_width", juce::String (width), "window_height", juce::String (height)))
                return "not saved";

            if (i == 0)
                std::cout << "saving" << std::endl;

            std::this_thread::sleep_for (std::chrono::milliseconds (numbers[1].getIntValue()));
            ::close (lock);
        }

        return "saved";
    }
}

// The system's flock, or the failure of a file system that cannot lock where the test asks for it.
extern "C" int flock (int fd, int operation) noexcept
{
    if (flockError != 0)
    {
        errno = flockError;
        return -1;
    }

    return (int) ::syscall (SYS_flock, fd, operation);
}

// The system's open and openat, but for the opens the test makes fail.
extern "C" int open (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeOf (flags, arguments);
    va_end (arguments);
    return openUnlessFailing (AT_FDCWD, path, flags, mode);
}

extern "C" int openat (int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto mode = modeOf (flags, arguments);
    va_end (arguments);
    return openUnlessFailing (folder, path, flags, mode);
}

// The system's read, but for the reads of the settings file the test makes fail.
extern "C" ssize_t read (int fd, void* buffer, size_t count)
{
    if (settingsReads.isArmed() && isSettingsFile (fd) && settingsReads.take())
        return -1;

    return (ssize_t) ::syscall (SYS_read, fd, buffer, count);
}

// The system's mkdirat, with another folder put in place of the one made where the test asks.
extern "C" int mkdirat (int folder, const char* path, mode_t mode) noexcept
{
    const auto made = (int) ::syscall (SYS_mkdirat, folder, path, mode);
    const auto error = errno;

    if (made == 0 && swapMadeFolders)
        swapInWaitingFolder (folder, path);

    errno = error;
    return made;
}

// The system's fsync, after a pause where the test asks for one.
extern "C" int fsync (int fd)
{
    waitWhilePausedAt (PausePoint::fsync);
    return (int) ::syscall (SYS_fsync, fd);
}

// The system's fstatvfs, with a pause after it where the test asks for one.
extern "C" int fstatvfs (int fd, struct statvfs* info) noexcept
{
    using Look = int (*) (int, struct statvfs*);
    static const auto systemLook = reinterpret_cast<Look> (dlsym (RTLD_NEXT, "fstatvfs"));
    const auto result = systemLook (fd, info);
    const auto error = errno;
    waitWhilePausedAt (PausePoint::fstatvfs);
    errno = error;
    return result;
}

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        readArgument (argv[i]);

    PluginSettingState settings;
    settings.loadSettings();
    int lock = -1;
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline (std::cin, line);)
    {
        std::string answer = "unknown command";

        if (line.rfind ("folder ", 0) == 0)
        {
            settings.choosePresetLocation (restOf (line, 7));
            answer = "ok";
        }
        else if (line.rfind ("size ", 0) == 0)
        {
            const auto numbers = juce::StringArray::fromTokens (restOf (line, 5), false);
            resize (settings, numbers[0].getIntValue(), numbers[1].getIntValue());
            answer = "ok";
        }
        else if (line == "wait")
        {
            answer = waitForWrites (settings);
        }
        else if (line.rfind ("sizes ", 0) == 0)
        {
            const auto numbers = juce::StringArray::fromTokens (restOf (line, 6), false);
            const auto count = numbers[0].getIntValue();
            answer = "ok";

            for (int i = 0; i < count; ++i)
            {
                const auto [width, height] = sizeOfSave (i, count, numbers[1].getIntValue(), numbers[2].getIntValue());
                resize (settings, width, height);

                if (waitForWrites (settings) != "written")
                    answer = "not written";
            }
        }
        else if (line.rfind ("hold ", 0) == 0)
        {
            answer = hold (lock, restOf (line, 5));
        }
        else if (line == "release")
        {
            answer = release (lock);
        }
        else if (line.rfind ("slow saves ", 0) == 0)
        {
            answer = slowSaves (juce::StringArray::fromTokens (restOf (line, 11), false));
        }
        else if (line == "attempt")
        {
            answer = settings.waitForSettingsAttempt (writeTimeoutMilliseconds) ? "written" : "not written";
        }
        else if (line == "threads")
        {
            answer = std::to_string (countThreadsNamed ("Tavrel settings"));
        }
        else if (line == "pause saves")
        {
            answer = armPause (PausePoint::fsync);
        }
        else if (line == "pause looks")
        {
            answer = armPause (PausePoint::fstatvfs);
        }
        else if (line.rfind ("fail opens ", 0) == 0 || line.rfind ("fail reads ", 0) == 0)
        {
            const auto words = juce::StringArray::fromTokens (restOf (line, 11), false);
            failCalls (line.rfind ("fail opens ", 0) == 0 ? settingsOpens : settingsReads, words[1].toStdString(), words[0].getIntValue());
            answer = "ok";
        }
        else if (line == "cpu")
        {
            answer = std::to_string (processorMilliseconds());
        }
        else if (line == "threads fail" || line == "threads start")
        {
            ThreadStarts::setFailing (line == "threads fail");
            answer = "ok";
        }
        else if (line == "threads unlimited")
        {
            answer = liftThreadLimit();
        }
        else if (line == "values")
        {
            answer = (settings.presetLocation.toString() + ", " + juce::String (settings.windowWidth) + " x "
                      + juce::String (settings.windowHeight)).toStdString();
        }
        else if (line == "resume")
        {
            answer = releasePause();
        }
        else if (line == "exit")
        {
            std::exit (0);
        }

        std::cout << answer << std::endl;
    }

    return waitForWrites (settings) == "written" ? 0 : 1;
}

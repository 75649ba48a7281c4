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
//   resume             lets a paused save go on ("resumed")
//   exit               ends the process at once, whatever is still to be written
//
// It ends at the end of its input, once everything chosen or saved is written (or 20 s have
// passed). Started with the argument "flock-fails=ENOLCK" or "flock-fails=EOPNOTSUPP", it runs as
// on a file system that cannot lock: every flock fails so. With "lock-opens-fail=NAME/K" (NAME one
// of EMFILE, ENFILE, EIO, EINTR), the first open of a settings lock file and every K-th after it
// fail with that error, as they do for passing reasons.

#include "common/ThreadNames.h"
#include "plugin/PluginSettingState.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <iostream>
#include <string>
#include <sys/file.h>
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

    // A save to stop before its new file is put on disk, until the test lets it go on.
    std::mutex pauseLock;
    std::condition_variable pauseChanged;
    bool pauseArmed = false;
    bool pauseReleased = false;

    int errorNamed (const std::string& name)
    {
        const std::pair<const char*, int> errors[] = {
            { "ENOLCK", ENOLCK }, { "EOPNOTSUPP", EOPNOTSUPP }, { "EMFILE", EMFILE }, { "ENFILE", ENFILE }, { "EIO", EIO }, { "EINTR", EINTR },
        };

        for (const auto& [errorName, number] : errors)
            if (name == errorName)
                return number;

        return 0;
    }

    bool isLockFile (const char* path)
    {
        const juce::String name (juce::File (juce::String::fromUTF8 (path)).getFileName());
        return name == "Tavrel_free.settings.lock" || name == "Tavrel_free.settings.lock2";
    }

    void readArgument (const std::string& argument)
    {
        if (argument.rfind ("flock-fails=", 0) == 0)
        {
            flockError = errorNamed (argument.substr (12));
        }
        else if (argument.rfind ("lock-opens-fail=", 0) == 0)
        {
            const auto rule = argument.substr (16);
            lockOpenError = errorNamed (rule.substr (0, rule.find ('/')));
            lockOpenPeriod = std::max (1, std::atoi (rule.substr (rule.find ('/') + 1).c_str()));
        }
    }

    void waitWhilePaused()
    {
        std::unique_lock<std::mutex> locked (pauseLock);

        if (! pauseArmed)
            return;

        pauseArmed = false;
        const auto written = ::write (STDOUT_FILENO, "paused\n", 7);
        (void) written;
        pauseChanged.wait (locked, [] { return pauseReleased; });
    }

    std::string armPause()
    {
        const std::lock_guard<std::mutex> locked (pauseLock);
        pauseArmed = true;
        pauseReleased = false;
        return "ok";
    }

    std::string releasePause()
    {
        const std::lock_guard<std::mutex> locked (pauseLock);
        pauseReleased = true;
        pauseChanged.notify_all();
        return "resumed";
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

// The system's open, but for the lock file opens the test makes fail.
extern "C" int open (const char* path, int flags, ...)
{
    mode_t mode = 0;

    if ((flags & (O_CREAT | O_TMPFILE)) != 0)
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = (mode_t) va_arg (arguments, int);
        va_end (arguments);
    }

    if (lockOpenError != 0 && isLockFile (path) && lockOpens++ % lockOpenPeriod == 0)
    {
        errno = lockOpenError;
        return -1;
    }

    return (int) ::syscall (SYS_openat, AT_FDCWD, path, flags, mode);
}

// The system's fsync, after a pause where the test asks for one.
extern "C" int fsync (int fd)
{
    waitWhilePaused();
    return (int) ::syscall (SYS_fsync, fd);
}

int main (int argc, char* argv[])
{
    if (argc > 1)
        readArgument (argv[1]);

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
            answer = armPause();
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

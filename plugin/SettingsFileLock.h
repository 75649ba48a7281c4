#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <mutex>

/** The exclusive right to read and rewrite the settings file, which every instance shares, in
    this process and in others.

    Held through an advisory lock (flock) on a lock file beside the settings file, since the
    settings file itself is replaced by a rename, and through a mutex for the instances of this
    process, which flock does not keep apart on every file system. Whoever waits, waits at most
    two seconds: a holder stalled by its file system, or stopped, holds up no one for longer.
    Saves hold it only while they read and rewrite the file.

    A lock file that is not a plain file this user can open (a symbolic link, a folder, a pipe, a
    socket, another user's private file) is left as it is, and the fixed alternative beside it
    (the name with "2" appended) is locked instead. Where neither can be had, or the file system
    cannot lock at all (ENOLCK, ENOTSUP), the right is held through the mutex alone, as the only
    lock there is.
*/
class SettingsFileLock
{
public:
    static constexpr std::chrono::milliseconds maximumWait { 2000 };

    // Waits for the lock; the lock file is created when missing.
    explicit SettingsFileLock (const juce::File& lockFile);
    ~SettingsFileLock();

    // False when the wait ran out: someone else holds it.
    bool isHeld() const noexcept { return inProcess.owns_lock(); }

private:
    std::unique_lock<std::mutex> inProcess;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

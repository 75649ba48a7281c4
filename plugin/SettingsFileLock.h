#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** The exclusive right to read and rewrite the settings file, which every instance shares, in
    this process and in others.

    Held through an advisory lock (flock) on a lock file beside the settings file, since the
    settings file itself is replaced by a rename, and through a mutex for the instances of this
    process, which flock does not keep apart on every file system. Whoever waits, waits at most
    two seconds: a holder stalled by its file system, or stopped, holds up no one for longer.
    Saves hold it only while they read and rewrite the file.
*/
class SettingsFileLock
{
public:
    // Waits for the lock; the lock file is created when missing.
    explicit SettingsFileLock (const juce::File& lockFile);
    ~SettingsFileLock();

    // False when the wait ran out or the lock file could not be opened.
    bool isHeld() const noexcept { return descriptor >= 0; }

private:
    std::unique_lock<std::mutex> inProcess;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

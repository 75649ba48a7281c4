#pragma once

#include "plugin/FileAccess.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <sys/types.h>

/** The exclusive right to read and rewrite the settings file, which every instance shares, in
    this process and in others.

    Held through an advisory lock (flock) on a lock file beside the settings file, since the
    settings file itself is replaced by a rename, and through a mutex for the instances of this
    process, which flock does not keep apart on every file system. Whoever waits, waits at most
    two seconds: a holder stalled by its file system, or stopped, holds up no one for longer.
    Saves hold it only while they read and rewrite the file.

    Every process must lock the same file, so which one is locked depends only on what stands at
    the lock file's name in the settings folder, as lstat shows it: a regular file owned by the
    owner of its folder (or nothing, and one is made so, with the folder's owner and group) is the
    lock file. Anything else (a symbolic link, a folder, a pipe, a socket, a file another user left
    there) is left as it is, and the fixed alternative beside it (the name with "2" appended) is
    judged the same way. Where neither serves, or the file system cannot lock at all (ENOLCK,
    ENOTSUP), the right is held through the mutex alone, as the only lock there is. An open or a
    look that fails for a passing reason (too many open files, an I/O error) is tried again until
    the wait runs out: it never leads to the other file.

    Everything happens in the settings folder as opened by descriptor, wherever it moves, so no
    link swapped in for it meanwhile leads a lock file elsewhere. The lock file is locked, then
    looked at again: one replaced or removed meanwhile is no lock, so the files are judged anew,
    from the first, after a pause; so is a wait for the second that finds the first usable again.
*/
class SettingsFileLock
{
public:
    static constexpr std::chrono::milliseconds maximumWait { 2000 };

    enum class Outcome
    {
        held,
        busy,        // held by someone else, or failing for a passing reason, until the wait ran
                     // out or giveUp said to stop
        needsTheUser // the lock file cannot be looked at, made or opened until someone acts
    };

    // Waits for the lock on the file of that name in the folder, asking giveUp (when given)
    // every few milliseconds whether to stop waiting; the lock file is made when missing.
    SettingsFileLock (int folder, const std::string& name, const std::function<bool()>& giveUp = {});

    Outcome outcome() const noexcept { return result; }
    bool isHeld() const noexcept { return result == Outcome::held; }

    // Whether the file locked is still the one at its name (always, when only the mutex is held),
    // and each lock file passed over is still unusable: one replaced or removed while held, or
    // one passed over that can now be locked, is no lock against the processes that came after.
    bool isStillTheLock() const;

private:
    enum class Step
    {
        done,
        again, // something changed meanwhile: judge the files anew
        stop
    };

    enum class Flock
    {
        held,
        busy,
        impossible, // the file system keeps no such locks
        changed     // a lock file passed over became usable while this waited
    };

    Step lockFirstUsable();
    Step lockFileAt (const std::string& candidate, bool& unusable);
    Flock flockUntilDeadline (int fd) const;
    bool isTimeToStop() const;
    bool passedOverAreUnusable() const;

    std::unique_lock<std::mutex> inProcess;
    std::function<bool()> shouldGiveUp;
    std::chrono::steady_clock::time_point deadline;
    Outcome result = Outcome::busy;
    FileAccess::Descriptor folder;
    std::string firstName;
    uid_t folderOwner = 0;
    gid_t folderGroup = 0;
    std::vector<std::string> passedOver; // lock files found unusable, in the order judged
    std::string lockedName;
    FileAccess::Descriptor locked;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
};

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

/** A thread for work that waits on the file system, which may take as long as a stalled network
    share takes, so that nobody ever waits for it.

    Destroying it, or starting the next work, joins a thread that is done and leaves one still
    under way to end on its own. The library holding this code then stays loaded for the rest of
    the process, so that a host unloading the plug-in meanwhile cannot pull the code from under
    that thread. The work must therefore touch nothing but what it owns or shares through
    reference counts.
*/
class DiskThread
{
public:
    DiskThread() = default;
    ~DiskThread();

    // Runs the work on a new thread of the given name (at most 15 characters); false, with the
    // work not run, when no thread can be started (the user's limit of threads is reached).
    bool start (const char* name, std::function<void()> work);

    // Keeps the library holding this code loaded for the rest of the process, for a thread that
    // may outlive everything a host can close.
    static void keepCodeLoaded();

    DiskThread (const DiskThread&) = delete;
    DiskThread& operator= (const DiskThread&) = delete;

private:
    void leave();

    std::shared_ptr<std::atomic<bool>> done; // set by the thread as its last step
    std::thread thread;
};

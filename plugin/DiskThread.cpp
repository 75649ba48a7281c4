/*
 * Runs each piece of work on a thread of its own. Leaving, on destruction or on the next start,
 * joins a finished thread, but detaches a running one after pinning this library in memory. The
 * done flag is shared through a shared_ptr, so it outlives this object.
 */
#include "plugin/DiskThread.h"

#include <dlfcn.h>
#include <pthread.h>

#include <system_error>
#include <utility>

DiskThread::~DiskThread()
{
    leave();
}

bool DiskThread::start (const char* name, std::function<void()> work)
{
    leave();
    // A new flag for each start, so a detached earlier thread goes on setting only its own flag.
    done = std::make_shared<std::atomic<bool>> (false);

    try
    {
        thread = std::thread ([name, work = std::move (work), finished = done] {
            pthread_setname_np (pthread_self(), name);
            work();
            finished->store (true);
        });
    }
    catch (const std::system_error&)
    {
        return false;
    }

    return true;
}

void DiskThread::leave()
{
    if (! thread.joinable())
        return;

    if (done->load())
    {
        thread.join();
        return;
    }

    keepCodeLoaded();
    thread.detach();
}

// A program that holds this code itself has nothing to keep; a plug-in's library is marked never
// to be unloaded.
void DiskThread::keepCodeLoaded()
{
    Dl_info info;

    if (dladdr (reinterpret_cast<void*> (&DiskThread::keepCodeLoaded), &info) == 0 || info.dli_fname == nullptr)
        return;

    // RTLD_NOLOAD loads nothing new and only marks the loaded library NODELETE; dlclose drops the
    // reference this call added.
    if (auto* library = dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose (library);
}

#pragma once

// Thread starts that fail while a test says so, as they do at the user's limit of threads
// (`ulimit -u`, a service's TasksMax): the program's own pthread_create then answers EAGAIN, and
// otherwise passes the call on to the system's (through the sanitizer's, where the program has
// one, so that it still sees every thread). Any thread.
namespace ThreadStarts
{
    void setFailing (bool failing);

    // No thread can be started while one of these lives.
    struct FailingWhileInScope
    {
        FailingWhileInScope() { setFailing (true); }
        ~FailingWhileInScope() { setFailing (false); }

        FailingWhileInScope (const FailingWhileInScope&) = delete;
        FailingWhileInScope& operator= (const FailingWhileInScope&) = delete;
    };
}

#pragma once

#include <functional>

// Runs the message loop on this thread (the message thread of every test program), so timers,
// asynchronous updates, value notifications and triggered clicks are delivered.
namespace MessageLoop
{
    // How long a wait for something to happen goes on before it gives up: it guards against a
    // hang, not against a slow machine, so it is far longer than anything takes on a machine busy
    // with other work under a sanitizer. Tests check what happened, never how soon.
    constexpr int patienceMilliseconds = 30000;

    // For the given time.
    void pumpFor (int milliseconds);

    // Until the condition holds, or at most the given time; returns whether it holds.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = patienceMilliseconds);

    // Until no message is waiting, or at most the given time: what is already queued, and what
    // it queues in turn, has been delivered.
    void drain (int timeoutMilliseconds = patienceMilliseconds);
}

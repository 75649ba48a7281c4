#pragma once

#include <functional>

// Runs the message loop on this thread (the message thread of every test program), so timers,
// asynchronous updates, value notifications and triggered clicks are delivered.
namespace MessageLoop
{
    // For the given time.
    void pumpFor (int milliseconds);

    // Until the condition holds, or at most the given time; returns whether it holds.
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);

    // Until no message is waiting, or at most the given time: what is already queued, and what
    // it queues in turn, has been delivered.
    void drain (int timeoutMilliseconds = 1000);
}

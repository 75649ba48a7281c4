#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs work on this thread. If it has not finished after the given time, onTimeout runs on
// another thread, where it should release whatever the work blocks on (or end the program when
// nothing can). True when the work finished in time.
inline bool finishesWithin (std::chrono::milliseconds limit, const std::function<void()>& work,
                            const std::function<void()>& onTimeout)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool timedOut = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! finished.wait_for (lock, limit, [&] { return done; }))
        {
            timedOut = true;
            lock.unlock();
            onTimeout();
        }
    });

    work();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    finished.notify_one();
    watchdog.join();
    return ! timedOut;
}

#include "plugin/SettingsFileWriter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
    constexpr std::chrono::milliseconds firstRetryPause { 500 };
    constexpr std::chrono::milliseconds longestRetryPause { 30000 };
}

// What remains to be written. Written by the instance's thread as it hands changes over and by
// the writing thread after each attempt, both under `lock`; shared with the writing thread, which
// may outlive the writer.
struct SettingsFileWriter::Pending
{
    std::mutex lock;
    std::condition_variable changed;
    juce::File home;
    SettingsFile::Change change;
    bool attemptWanted = false; // a change came since the last attempt began
    bool running = false;       // the writing thread runs
    std::chrono::milliseconds retryPause = firstRetryPause;
    juce::uint64 handedOver = 0; // changes handed over so far
    juce::uint64 tried = 0;      // of those, the ones an attempt has ended with

    // The writing thread: attempts until nothing remains to be written, pausing after a failure
    // unless a new change comes.
    void writeUntilDone()
    {
        std::unique_lock<std::mutex> locked (lock);

        for (;;)
        {
            if (! attemptWanted)
            {
                if (! change.changesAnything())
                {
                    running = false;
                    changed.notify_all();
                    return;
                }

                if (! changed.wait_for (locked, retryPause, [this] { return attemptWanted; }))
                    retryPause = std::min (retryPause * 2, longestRetryPause);
            }

            attemptWanted = false;
            const auto where = home;
            const auto taken = change;
            const auto takenCount = handedOver;
            locked.unlock();
            const auto written = SettingsFile::save (where, taken);
            locked.lock();

            if (written)
                forget (taken);

            tried = takenCount;
            changed.notify_all();
        }
    }

    // The settings the file now holds, unless they were changed again meanwhile.
    void forget (const SettingsFile::Change& written)
    {
        if (change.presetLocationStamp == written.presetLocationStamp)
            change.presetLocationStamp = 0;

        if (change.windowSizeStamp == written.windowSizeStamp)
            change.windowSizeStamp = 0;

        retryPause = firstRetryPause;
    }
};

SettingsFileWriter::SettingsFileWriter() : pending (std::make_shared<Pending>())
{
}

SettingsFileWriter::~SettingsFileWriter() = default;

void SettingsFileWriter::write (const juce::File& home, const SettingsFile::Change& change)
{
    {
        const std::lock_guard<std::mutex> locked (pending->lock);
        pending->home = home;
        pending->change.values = change.values;

        if (change.presetLocationStamp != 0)
            pending->change.presetLocationStamp = change.presetLocationStamp;

        if (change.windowSizeStamp != 0)
            pending->change.windowSizeStamp = change.windowSizeStamp;

        pending->attemptWanted = true;
        ++pending->handedOver;
        pending->changed.notify_all();

        if (pending->running)
            return;

        pending->running = true;
    }

    thread.start ("Tavrel settings", [shared = pending] { shared->writeUntilDone(); });
}

bool SettingsFileWriter::waitUntilWritten (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> locked (pending->lock);
    return pending->changed.wait_for (locked, std::chrono::milliseconds (timeoutMilliseconds), [this] { return ! pending->running; });
}

bool SettingsFileWriter::waitUntilTried (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> locked (pending->lock);
    const auto handedOver = pending->handedOver;
    pending->changed.wait_for (locked, std::chrono::milliseconds (timeoutMilliseconds),
                               [this, handedOver] { return pending->tried >= handedOver || ! pending->running; });
    return ! pending->change.changesAnything();
}

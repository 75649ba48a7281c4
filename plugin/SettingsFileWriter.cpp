#include "plugin/SettingsFileWriter.h"

#include "plugin/DiskThread.h"
#include "plugin/SettingsFileLock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr std::chrono::milliseconds firstRetryPause { 500 };
    constexpr std::chrono::milliseconds longestRetryPause { 30000 };

    // What remains to be written into one home folder's settings file.
    struct Pending
    {
        juce::File home;                         // set once
        SettingsFile::Change change;
        Clock::time_point due;                   // of the next attempt
        std::chrono::milliseconds retryPause = firstRetryPause;
        bool waitsForTheUser = false;            // not tried again until the next change
        juce::uint64 handedOver = 0;             // changes handed over so far
        juce::uint64 tried = 0;                  // of those, the ones an attempt has ended with
        std::optional<SettingsFile::Values> repairWith; // the defaults, while the file needs repair
        bool repairWaitsForTheUser = false;      // not tried again until the next change or read

        bool isChangeToBeTried() const noexcept { return change.changesAnything() && ! waitsForTheUser; }
        bool isToBeTried() const noexcept { return isChangeToBeTried() || (repairWith.has_value() && ! repairWaitsForTheUser); }

        // Every change handed over is in the file, and so is the repair the file needed.
        bool isWritten() const noexcept { return ! change.changesAnything() && ! repairWith.has_value(); }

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

    // A start-up read, shared by the instances that asked for it before it began.
    struct Read
    {
        juce::File home;
        SettingsFile::Values defaults;
        std::optional<SettingsFile::Values> values; // once read
    };

    // A read that fails for a passing reason is tried this many times in all, this far apart,
    // before the instance starts on the defaults.
    constexpr int readAttempts = 3;
    constexpr std::chrono::milliseconds readRetryPause { 50 };

    /** The thread and what it works on, guarded by `lock`: written by the threads that hand
        changes over or ask for reads, and by the thread itself as it takes them on. Never
        destroyed, so that neither the thread nor an instance closing late finds it gone.
    */
    class Worker
    {
    public:
        static Worker& get()
        {
            static auto& worker = *new Worker();
            return worker;
        }

        void write (const juce::File& home, const SettingsFile::Change& change)
        {
            const std::lock_guard<std::mutex> locked (lock);

            if (exiting)
                return;

            auto& pending = pendingFor (home);
            auto merged = change;
            merged.add (pending.change);
            pending.change = merged;
            pending.waitsForTheUser = false;
            pending.repairWaitsForTheUser = false;
            pending.due = Clock::now();
            pending.retryPause = firstRetryPause;
            ++pending.handedOver;
            changed.notify_all();
            run();
        }

        std::optional<SettingsFile::Values> read (const juce::File& home, const SettingsFile::Values& defaults, Clock::time_point deadline)
        {
            std::unique_lock<std::mutex> locked (lock);

            if (exiting)
                return std::nullopt;

            const auto read = readFor (home, defaults);
            changed.notify_all();

            // Without a thread, the instance starts at once with what this process knows.
            if (! run())
            {
                reads.erase (std::remove (reads.begin(), reads.end(), read), reads.end());
                readsWaiting = ! reads.empty();
                return withChangesToCome (home, SettingsFile::Change { defaults }).values;
            }

            changed.wait_until (locked, deadline, [&] { return read->values.has_value() || exiting; });
            return read->values;
        }

        // A read still to come may find a repair to be done.
        bool waitUntilWritten (const juce::File& home, std::chrono::milliseconds timeout)
        {
            std::unique_lock<std::mutex> locked (lock);
            const auto& pending = pendingFor (home);
            changed.wait_for (locked, timeout, [&] { return ! pending.isToBeTried() && ! isToBeRead (home); });
            return pending.isWritten() && ! isToBeRead (home);
        }

        bool waitUntilTried (const juce::File& home, std::chrono::milliseconds timeout)
        {
            std::unique_lock<std::mutex> locked (lock);
            const auto& pending = pendingFor (home);
            const auto handedOver = pending.handedOver;
            changed.wait_for (locked, timeout, [&] { return pending.tried >= handedOver || ! pending.isToBeTried(); });
            return ! pending.change.changesAnything();
        }

    private:
        Worker() = default;

        // Entries are never removed, so a reference stays valid while the lock is let go.
        Pending& pendingFor (const juce::File& home)
        {
            const auto [entry, added] = pendingByHome.try_emplace (home.getFullPathName());

            if (added)
                entry->second.home = home;

            return entry->second;
        }

        // Whether a read of that home folder's file waits or is under way.
        bool isToBeRead (const juce::File& home) const
        {
            return (readUnderWay != nullptr && readUnderWay->home == home)
                   || std::any_of (reads.begin(), reads.end(), [&home] (const auto& read) { return read->home == home; });
        }

        // A read not yet begun for the same home folder and defaults serves this caller too.
        std::shared_ptr<Read> readFor (const juce::File& home, const SettingsFile::Values& defaults)
        {
            for (const auto& queued : reads)
                if (queued->home == home && queued->defaults == defaults)
                    return queued;

            reads.push_back (std::make_shared<Read> (Read { home, defaults, std::nullopt }));
            readsWaiting = true;
            return reads.back();
        }

        // Starts the thread unless it runs; whether it runs. With the lock held. Where no thread
        // can be started (the user's limit of threads is reached), what was handed over waits
        // for the next change or read to start one.
        bool run()
        {
            if (running)
                return true;

            if (! started)
            {
                // The thread may outlive every instance: the code it runs stays for the process.
                DiskThread::keepCodeLoaded();
                static ExitGuard guard;
                started = true;
            }

            // The last thread has nothing left but to end: it is joined, so that two never run.
            if (thread.joinable())
                thread.join();

            try
            {
                thread = std::thread ([this]
                {
                    pthread_setname_np (pthread_self(), "Tavrel settings");
                    work();
                });
            }
            catch (const std::system_error&)
            {
                return false;
            }

            running = true;
            return true;
        }

        void work()
        {
            std::unique_lock<std::mutex> locked (lock);

            while (! exiting)
            {
                if (! reads.empty())
                {
                    readFirst (locked);
                    continue;
                }

                auto* next = nextToTry();

                if (next == nullptr)
                    break;

                if (next->due > Clock::now())
                    changed.wait_until (locked, next->due);
                else
                    attempt (*next, locked);
            }

            running = false;
            changed.notify_all();
        }

        Pending* nextToTry()
        {
            Pending* next = nullptr;

            for (auto& [path, pending] : pendingByHome)
                if (pending.isToBeTried() && (next == nullptr || pending.due < next->due))
                    next = &pending;

            return next;
        }

        // The change handed over, with this process's changes still to be written that are later,
        // whether they wait to be tried again or for the user.
        SettingsFile::Change withChangesToCome (const juce::File& home, SettingsFile::Change change)
        {
            change.add (pendingFor (home).change);
            return change;
        }

        // The values go to the instances as soon as they are read; a repair the file needs is
        // left for later, so that no instance waits for the lock.
        void readFirst (std::unique_lock<std::mutex>& locked)
        {
            const auto read = reads.front();
            reads.erase (reads.begin());
            readsWaiting = ! reads.empty();
            readUnderWay = read;
            locked.unlock();
            auto reading = SettingsFile::read (read->home, read->defaults);

            for (int attempt = 1; reading.failed && attempt < readAttempts && ! exiting; ++attempt)
            {
                std::this_thread::sleep_for (readRetryPause);
                reading = SettingsFile::read (read->home, read->defaults);
            }

            locked.lock();
            readUnderWay = nullptr;
            read->values = withChangesToCome (read->home, reading.stored).values;
            auto& pending = pendingFor (read->home);

            // What this read found replaces what an earlier one did, unless it could not look.
            if (reading.needsRepair)
            {
                pending.repairWith = read->defaults;
                pending.repairWaitsForTheUser = false;
                pending.due = Clock::now();
            }
            else if (! reading.failed)
            {
                pending.repairWith.reset();
            }

            changed.notify_all();
        }

        void attempt (Pending& pending, std::unique_lock<std::mutex>& locked)
        {
            if (pending.isChangeToBeTried())
                attemptSave (pending, locked);
            else
                attemptRepair (pending, locked);
        }

        // The work on the file, with the lock let go meanwhile; nothing when it stopped waiting for
        // the file's lock to let a read or the end of the process go first.
        template <typename Work>
        std::optional<SettingsFile::Outcome> unlocked (std::unique_lock<std::mutex>& locked, Work&& work)
        {
            locked.unlock();
            const auto outcome = work ([this] { return shouldStopWaiting(); });
            locked.lock();

            if (outcome == SettingsFile::Outcome::failed && shouldStopWaiting())
                return std::nullopt;

            return outcome;
        }

        void attemptSave (Pending& pending, std::unique_lock<std::mutex>& locked)
        {
            const auto taken = pending.change;
            const auto handedOver = pending.handedOver;
            const auto outcome = unlocked (locked, [&] (const auto& giveUp) { return SettingsFile::save (pending.home, taken, giveUp); });

            if (! outcome.has_value())
                return;

            // A change handed over meanwhile is tried at once, whatever became of this one.
            if (*outcome == SettingsFile::Outcome::written)
                pending.forget (taken);
            else if (pending.handedOver == handedOver && *outcome == SettingsFile::Outcome::needsTheUser)
                pending.waitsForTheUser = true;
            else if (pending.handedOver == handedOver)
                scheduleRetry (pending);

            pending.tried = handedOver;
            changed.notify_all();
        }

        // A repair that cannot be written until the user acts waits, as a change does, for the
        // next change or start-up to try it again.
        void attemptRepair (Pending& pending, std::unique_lock<std::mutex>& locked)
        {
            const auto defaults = *pending.repairWith;
            const auto outcome = unlocked (locked, [&] (const auto& giveUp) { return SettingsFile::repair (pending.home, defaults, giveUp); });

            if (! outcome.has_value())
                return;

            if (*outcome == SettingsFile::Outcome::failed)
                scheduleRetry (pending);
            else if (*outcome == SettingsFile::Outcome::needsTheUser)
                pending.repairWaitsForTheUser = true;
            else
                pending.repairWith.reset();

            changed.notify_all();
        }

        static void scheduleRetry (Pending& pending)
        {
            pending.due = Clock::now() + pending.retryPause;
            pending.retryPause = std::min (pending.retryPause * 2, longestRetryPause);
        }

        bool shouldStopWaiting() const noexcept
        {
            return readsWaiting || exiting;
        }

        // Stops the thread at its next step when the process ends, waiting for it a bounded time;
        // one stalled in the file system longer is left to end by itself.
        void endForExit()
        {
            std::unique_lock<std::mutex> locked (lock);
            exiting = true;
            changed.notify_all();
            const auto ended = changed.wait_for (locked, SettingsFileLock::maximumWait, [this] { return ! running; });
            locked.unlock();

            if (! thread.joinable())
                return;

            if (ended)
                thread.join();
            else
                thread.detach();
        }

        struct ExitGuard
        {
            ~ExitGuard() { Worker::get().endForExit(); }
        };

        std::mutex lock;
        std::condition_variable changed;
        std::map<juce::String, Pending> pendingByHome;
        std::vector<std::shared_ptr<Read>> reads; // asked for, not yet begun
        std::shared_ptr<Read> readUnderWay;
        std::atomic<bool> readsWaiting { false }; // read by a save waiting for the lock
        std::atomic<bool> exiting { false };
        bool running = false;
        bool started = false;
        std::thread thread;
    };
}

void SettingsFileWriter::write (const juce::File& home, const SettingsFile::Change& change)
{
    Worker::get().write (home, change);
}

std::optional<SettingsFile::Values> SettingsFileWriter::read (const juce::File& home, const SettingsFile::Values& defaults,
                                                              std::chrono::steady_clock::time_point deadline)
{
    return Worker::get().read (home, defaults, deadline);
}

bool SettingsFileWriter::waitUntilWritten (const juce::File& home, int timeoutMilliseconds)
{
    return Worker::get().waitUntilWritten (home, std::chrono::milliseconds (timeoutMilliseconds));
}

bool SettingsFileWriter::waitUntilTried (const juce::File& home, int timeoutMilliseconds)
{
    return Worker::get().waitUntilTried (home, std::chrono::milliseconds (timeoutMilliseconds));
}

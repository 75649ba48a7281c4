/*
 * Keeps a list of outputs under one shared mutex and handles SIGINT, SIGTERM and SIGHUP on a
 * detached thread, so the clean-up runs as ordinary code rather than in a handler. install blocks
 * the signals that are not ignored and starts that thread. The render registers each output with
 * addReplacement or addStream while holding the mutex, then marks it completed or abandoned. When
 * a signal comes, the thread sets interrupted and takes the mutex. It then removes the temporary
 * files of outputs still being written, reports what became of each output, and ends the process
 * by that same signal.
 */
#include "RenderInterruption.h"

#include "RenderMessages.h"

#include "plugin/FileAccess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace RenderInterruption
{
    namespace
    {
        struct Signal
        {
            int number;
            const char* name;
        };

        // The signals handled, with the names the message gives them.
        constexpr Signal signals[] = { { SIGINT, "SIGINT" }, { SIGTERM, "SIGTERM" }, { SIGHUP, "SIGHUP" } };

        // An output still being put in place after this long is announced as waited for.
        constexpr auto noticeAfter = std::chrono::seconds (1);

        enum class State
        {
            writing,
            completed,
            abandoned
        };

        struct Output
        {
            juce::String named;
            // A stream is written into directly and has no temporary file.
            bool stream;
            bool replacing;
            // The folder's descriptor and the temporary file's name within it, so unlinkat finds
            // the file even if the folder has moved.
            int folder;
            std::string temporaryName;
            State state;
        };

        // Never destroyed: the signal thread may use them while the program exits.
        std::recursive_timed_mutex& mutex()
        {
            // Allocated and never deleted, so no static destructor at exit can destroy them while
            // the signal thread uses them.
            static auto* instance = new std::recursive_timed_mutex();
            return *instance;
        }

        std::vector<Output>& outputs()
        {
            static auto* instance = new std::vector<Output>();
            return *instance;
        }

        // Set by the signal thread as soon as a signal comes.
        std::atomic<bool> interrupted { false };

        // What became of an output, its temporary file removed first if it is still there.
        juce::String fateOf (const Output& output)
        {
            if (output.stream)
                return output.state == State::completed ? "written" : "cut short";

            if (output.state == State::completed)
                return output.replacing ? "replaced" : "written";

            const juce::String fate (output.replacing ? "left as it was" : "removed");

            // Only an output still being written has its file removed here; ENOENT counts as
            // success, since the file is already gone.
            if (output.state == State::abandoned || unlinkat (output.folder, output.temporaryName.c_str(), 0) == 0 || errno == ENOENT)
                return fate;

            return fate + ", but its unfinished copy '" + juce::String (output.temporaryName)
                   + "' could not be removed: " + FileAccess::describeError (errno);
        }

        juce::String describeOutputs()
        {
            juce::StringArray fates;

            for (const auto& output : outputs())
                fates.add ("'" + output.named + "' " + fateOf (output));

            // Gives "; no output was opened" for an empty list, otherwise ": 'a.wav' replaced,
            // 'b.state' removed".
            return fates.isEmpty() ? juce::String ("; no output was opened") : ": " + fates.joinIntoString (", ");
        }

        [[noreturn]] void endBy (const Signal& signal)
        {
            Hold held (mutex(), std::defer_lock);

            // Waits quietly for up to a second; an output still being put in place after that is
            // announced, and then it is waited for without limit.
            if (! held.try_lock_for (noticeAfter))
            {
                RenderMessages::errors() << "tavrel-render: interrupted by " << signal.name
                                         << "; waiting for the file system to finish putting the outputs in place" << std::endl;
                held.lock();
            }

            RenderMessages::errors() << "tavrel-render: interrupted by " << signal.name << describeOutputs() << std::endl;

            // Ended by the signal itself, as the shell that sent it expects.
            std::signal (signal.number, SIG_DFL);
            // The signal is unblocked only in this thread, so raise delivers it here and ends the
            // process by it.
            sigset_t only;
            sigemptyset (&only);
            sigaddset (&only, signal.number);
            pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
            raise (signal.number);
            // Reached only if raise returns; _Exit skips atexit handlers and static destructors.
            std::_Exit (128 + signal.number);
        }

        void waitForSignal (sigset_t awaited)
        {
            int number = 0;

            // sigwait returns an error number instead of setting errno, so it is simply retried.
            while (sigwait (&awaited, &number) != 0)
                continue;

            // Set before endBy, so a main thread that reaches waitIfInterrupted pauses instead of
            // returning while the message is written.
            interrupted = true;

            for (const auto& signal : signals)
                if (signal.number == number)
                    endBy (signal);
        }

        int add (Output output)
        {
            outputs().push_back (std::move (output));
            // Entries are never removed, so this index stays valid for completed and abandoned.
            return (int) outputs().size() - 1;
        }
    }

    bool install (juce::String& error)
    {
        sigset_t awaited;
        sigemptyset (&awaited);

        for (const auto& signal : signals)
        {
            struct sigaction current {};

            // A signal whose handler is SIG_IGN at start is left out of the set, so it stays
            // ignored.
            if (sigaction (signal.number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset (&awaited, signal.number);
        }

        // Blocked before the thread starts, so the new thread inherits the mask, and so do any
        // threads started later from main.
        pthread_sigmask (SIG_BLOCK, &awaited, nullptr);

        try
        {
            std::thread (waitForSignal, awaited).detach();
            return true;
        }
        catch (const std::system_error& failure)
        {
            // Restores the mask, leaving the signals as they were.
            pthread_sigmask (SIG_UNBLOCK, &awaited, nullptr);
            error = "cannot start the thread that handles interruptions: " + FileAccess::describeError (failure.code().value());
            return false;
        }
    }

    void waitIfInterrupted()
    {
        // The signals are blocked here, so this waits until the signal thread ends the program.
        while (interrupted)
            pause();
    }

    Hold hold()
    {
        return Hold (mutex());
    }

    int addReplacement (const juce::String& named, int folder, const std::string& temporaryName, bool replacing)
    {
        return add ({ named, false, replacing, folder, temporaryName, State::writing });
    }

    int addStream (const juce::String& named)
    {
        return add ({ named, true, false, -1, {}, State::writing });
    }

    void completed (int output)
    {
        // The number must be one that addReplacement or addStream returned.
        outputs()[(size_t) output].state = State::completed;
    }

    void abandoned (int output)
    {
        outputs()[(size_t) output].state = State::abandoned;
    }
}

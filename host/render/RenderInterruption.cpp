#include "RenderInterruption.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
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

        constexpr Signal signals[] = { { SIGINT, "SIGINT" }, { SIGTERM, "SIGTERM" }, { SIGHUP, "SIGHUP" } };

        // A file system that stalls while the render holds the lock must not keep the program
        // from ending: the clean-up then goes ahead without it.
        constexpr auto longestWait = std::chrono::seconds (1);

        // Never destroyed: the signal thread may use them while the program exits.
        std::recursive_timed_mutex& mutex()
        {
            static auto* instance = new std::recursive_timed_mutex();
            return *instance;
        }

        std::vector<std::string>& temporaries()
        {
            static auto* instance = new std::vector<std::string>();
            return *instance;
        }

        [[noreturn]] void endBy (const Signal& signal)
        {
            Hold held (mutex(), std::defer_lock);
            held.try_lock_for (longestWait);

            for (const auto& path : temporaries())
                unlink (path.c_str());

            std::cerr << "tavrel-render: interrupted by " << signal.name << "; unfinished outputs removed" << std::endl;

            // Ended by the signal itself, as the shell that sent it expects.
            std::signal (signal.number, SIG_DFL);
            sigset_t only;
            sigemptyset (&only);
            sigaddset (&only, signal.number);
            pthread_sigmask (SIG_UNBLOCK, &only, nullptr);
            raise (signal.number);
            std::_Exit (128 + signal.number);
        }

        void waitForSignal (sigset_t awaited)
        {
            int number = 0;

            while (sigwait (&awaited, &number) != 0)
                continue;

            for (const auto& signal : signals)
                if (signal.number == number)
                    endBy (signal);
        }
    }

    void install()
    {
        sigset_t awaited;
        sigemptyset (&awaited);

        for (const auto& signal : signals)
        {
            struct sigaction current {};

            if (sigaction (signal.number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
                sigaddset (&awaited, signal.number);
        }

        pthread_sigmask (SIG_BLOCK, &awaited, nullptr);
        std::thread (waitForSignal, awaited).detach();
    }

    Hold hold()
    {
        return Hold (mutex());
    }

    void addTemporary (const std::string& path)
    {
        temporaries().push_back (path);
    }

    void removeTemporary (const std::string& path)
    {
        auto& paths = temporaries();
        paths.erase (std::remove (paths.begin(), paths.end(), path), paths.end());
    }
}

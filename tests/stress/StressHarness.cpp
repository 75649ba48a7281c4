#include "StressHarness.h"

#include "common/MessageLoop.h"
#include "common/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace juce
{
    // JUCE's own message pump; public builds without modal loops declare it only internally.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace StressHarness
{
    namespace
    {
        constexpr int largestBlock = 8192;
        constexpr int numParameters = 35;
        constexpr double rates[] = { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0,
                                     88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

        void sleepMilliseconds (int milliseconds)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
        }

        // What the threads share; each counter is written by one thread only.
        struct Shared
        {
            std::atomic<bool> stop { false };
            std::atomic<int> threadsRunning { 0 };

            // Counts the audio, automation and state threads once each has done the least the
            // report asks of it, so that a slow machine runs longer instead of doing less.
            std::atomic<int> threadsDoneWithTheirPart { 0 };
            static constexpr int workerThreads = 3;

            Report report;
        };

        // The highest rate first, then the lowest, then mostly the usual rates and sometimes any
        // rate in the range.
        double rateForRun (juce::int64 run, juce::Random& random)
        {
            if (run < 2)
                return run == 0 ? 384000.0 : 8000.0;

            return random.nextInt (4) == 0 ? 8000.0 + 376000.0 * random.nextDouble()
                                           : rates[random.nextInt ((int) std::size (rates))];
        }

        // As JUCE's own audio player does, the audio thread prepares the plug-in before each run.
        void audioThread (Host& host, Shared& shared)
        {
            juce::Random random (1);
            std::vector<float> left ((size_t) largestBlock), right ((size_t) largestBlock);

            while (! shared.stop)
            {
                host.prepare (rateForRun (shared.report.runs, random), largestBlock);
                const auto blocksInRun = 10 + random.nextInt (50);

                for (int b = 0; b < blocksInRun && ! shared.stop; ++b)
                {
                    // Spread evenly over the octaves from 1 to 8192, so short blocks come often.
                    const auto n = juce::jlimit (1, largestBlock, (int) std::exp2 (random.nextDouble() * 13.0 + 0.5));

                    for (int i = 0; i < n; ++i)
                    {
                        left[(size_t) i] = random.nextFloat() - 0.5f;
                        right[(size_t) i] = random.nextFloat() - 0.5f;
                    }

                    host.process (left.data(), right.data(), n);

                    for (int i = 0; i < n; ++i)
                        if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                        {
                            ++shared.report.nonFiniteBlocks;
                            break;
                        }

                    ++shared.report.blocks;
                }

                if (++shared.report.runs == 2)
                    ++shared.threadsDoneWithTheirPart;
            }
        }

        void automationThread (Host& host, Shared& shared)
        {
            juce::Random random (2);

            while (! shared.stop)
            {
                // Bursts, as a host sends the automation of one block, for a while; then a pause
                // longer than the plug-in's undo grouping, so that its undo steps end now and then.
                for (int burst = 0; burst < 50 && ! shared.stop; ++burst)
                {
                    for (int i = 0; i < numParameters; ++i)
                    {
                        const auto pick = random.nextInt (4);
                        const auto value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
                        host.automate (random.nextInt (numParameters), value);

                        if (++shared.report.automations == 1)
                            ++shared.threadsDoneWithTheirPart;
                    }

                    sleepMilliseconds (2);
                }

                sleepMilliseconds (80);
            }
        }

        void stateThread (Host& host, Shared& shared)
        {
            juce::Random random (3);
            std::array<juce::MemoryBlock, 4> saved;

            while (! shared.stop)
            {
                // A burst without pause, so that loads meet the other threads' work, then a
                // pause that lets the message thread take the state lock too.
                for (int i = 0; i < 20 && ! shared.stop; ++i)
                {
                    auto& slot = saved[(size_t) random.nextInt ((int) saved.size())];

                    if (slot.isEmpty() || random.nextBool())
                    {
                        slot = host.saveState();
                        ++shared.report.stateSaves;
                    }
                    else
                    {
                        const auto varied = host.variedState (random);
                        host.loadState (varied.isEmpty() || random.nextBool() ? slot : varied);

                        // A slot is loaded only once it holds a saved state: both have been done.
                        if (++shared.report.stateLoads == 1)
                            ++shared.threadsDoneWithTheirPart;
                    }
                }

                sleepMilliseconds (10);
            }
        }

        template <typename Function>
        std::thread start (Shared& shared, Function function)
        {
            ++shared.threadsRunning;
            return std::thread ([&shared, function]
            {
                function();
                --shared.threadsRunning;
            });
        }

        // A last block once every other thread has stopped: the plug-in still gives finite sound.
        bool finiteAfterwards (Host& host)
        {
            host.prepare (48000.0, 512);
            std::vector<float> left (512, 0.25f), right (512, -0.25f);
            host.process (left.data(), right.data(), 512);

            for (size_t i = 0; i < left.size(); ++i)
                if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                    return false;

            return true;
        }
    }

    void expectEverythingDoneAndSoundFinite (const Report& report, const char* hostName)
    {
        std::cout << hostName << ": " << report.runs << " runs of " << report.blocks << " blocks, " << report.automations
                  << " parameter changes, " << report.stateSaves << " state saves, " << report.stateLoads << " state loads, "
                  << report.messageActions << " message-thread actions" << std::endl;

        EXPECT_GT (report.runs, 1) << hostName;
        EXPECT_GT (report.automations, 0) << hostName;
        EXPECT_GT (report.stateSaves, 0) << hostName;
        EXPECT_GT (report.stateLoads, 0) << hostName;
        EXPECT_GT (report.messageActions, 0) << hostName;
        EXPECT_EQ (report.nonFiniteBlocks, 0) << hostName << ": of " << report.blocks << " blocks";
        EXPECT_TRUE (report.finiteAfterwards) << hostName;
    }

    double durationSeconds (double byDefault)
    {
        const auto* text = std::getenv ("TAVREL_STRESS_SECONDS");
        const auto seconds = text != nullptr ? std::atof (text) : 0.0;
        return seconds > 0.0 ? seconds : byDefault;
    }

    void pumpMessagesFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                sleepMilliseconds (1);
    }

    Report run (Host& host, double seconds)
    {
        Shared shared;
        juce::Random random (4);

        std::thread threads[] = { start (shared, [&] { audioThread (host, shared); }),
                                  start (shared, [&] { automationThread (host, shared); }),
                                  start (shared, [&] { stateThread (host, shared); }) };

        // The given time, and on until every thread has done its part, for a while more at most.
        const auto began = juce::Time::getMillisecondCounter();
        const auto duration = (juce::uint32) (seconds * 1000.0);
        const auto goOn = [&]
        {
            const auto elapsed = juce::Time::getMillisecondCounter() - began;
            return elapsed < duration
                || (shared.threadsDoneWithTheirPart < Shared::workerThreads
                    && elapsed < duration + (juce::uint32) MessageLoop::patienceMilliseconds);
        };

        while (goOn())
        {
            pumpMessagesFor (2);
            host.messageThreadAction (random);
            ++shared.report.messageActions;
        }

        // A thread may be waiting for the message thread (a host's state call can lock it), so
        // messages keep running until every thread has ended.
        shared.stop = true;

        while (shared.threadsRunning > 0)
            pumpMessagesFor (1);

        for (auto& thread : threads)
            thread.join();

        pumpMessagesFor (100);
        shared.report.finiteAfterwards = finiteAfterwards (host);
        return shared.report;
    }

    ScopedTemporaryHome::ScopedTemporaryHome()
        : previous (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
          folder (createUniqueTemporaryFolder ("tavrel-stress-home"))
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ScopedTemporaryHome::~ScopedTemporaryHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
}

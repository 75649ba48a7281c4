#include "PluginTestSupport.h"

#include "common/TestSignals.h"
#include "plugin/LatencyReport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace PluginTestSupport;

namespace
{
    constexpr int blockSize = 256;
    constexpr double rates[] = { 44100.0, 48000.0, 96000.0 };

    // The limiter's look-ahead: 5 ms at the current rate, the product taken in single precision
    // and truncated.
    int lookAheadAt (double rate)
    {
        return (int) ((float) rate * 0.0050000004f);
    }

    bool reportsSoon (Tavrel_freeAudioProcessor& processor, int figure)
    {
        return pumpMessagesUntil ([&] { return processor.getLatencySamples() == figure; }, 1000);
    }

    // Every latency change that reaches a host's listener, and whether it came on the message
    // thread.
    struct LatencyListener : juce::AudioProcessorListener
    {
        explicit LatencyListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~LatencyListener() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;

            const juce::ScopedLock lock (changesLock);
            figures.push_back (processor.getLatencySamples());
            onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
        }

        juce::AudioProcessor& processor;
        juce::CriticalSection changesLock;
        std::vector<int> figures;
        std::vector<bool> onMessageThread;
    };

    // A state or preset element holding the limiter switch, from a processor set that way.
    juce::MemoryBlock stateWithLimiter (bool on)
    {
        Tavrel_freeAudioProcessor source;
        setFromHost (source, "output_limit", on ? 1.0f : 0.0f);
        return stateOf (source);
    }

    juce::File presetWithLimiter (bool on)
    {
        Tavrel_freeAudioProcessor source;
        setFromHost (source, "output_limit", on ? 1.0f : 0.0f);
        const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile (on ? "limiter-on.vekpreset" : "limiter-off.vekpreset");
        EXPECT_TRUE (source.createStateXml().writeTo (file));
        return file;
    }

    juce::AudioBuffer<float> silence (int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        return audio;
    }

    juce::AudioBuffer<float> runBlocks (Tavrel_freeAudioProcessor& processor, juce::AudioBuffer<float> audio)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (blockSize, audio.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        return audio;
    }
}

TEST (Latency, IsTheLookAheadWhileTheLimiterIsOnAndZeroWhileOff)
{
    for (const auto rate : rates)
    {
        Tavrel_freeAudioProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        EXPECT_EQ (processor.getLatencySamples(), 0) << rate;

        setFromHost (processor, "output_limit", 1.0f);
        EXPECT_TRUE (reportsSoon (processor, lookAheadAt (rate))) << rate << ": " << processor.getLatencySamples();

        setFromHost (processor, "output_limit", 0.0f);
        EXPECT_TRUE (reportsSoon (processor, 0)) << rate << ": " << processor.getLatencySamples();
    }
}

TEST (Latency, EveryPreparationReportsTheLookAheadOfItsRateAtOnce)
{
    Tavrel_freeAudioProcessor processor;
    setFromHost (processor, "output_limit", 1.0f);
    const LatencyListener listener (processor);

    for (const auto rate : { 96000.0, 44100.0, 48000.0 })
    {
        processor.prepareToPlay (rate, blockSize);
        EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (rate)) << rate;
    }

    // An unusable rate is ignored by the engine, so its look-ahead stays.
    processor.prepareToPlay (0.0, blockSize);
    EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (48000.0));
    EXPECT_EQ (listener.figures, (std::vector<int> { lookAheadAt (96000.0), lookAheadAt (44100.0), lookAheadAt (48000.0) }));
}

TEST (Latency, FollowsEveryWayTheLimiterIsSwitched)
{
    struct Case
    {
        const char* how;
        std::function<void (Tavrel_freeAudioProcessor&, bool)> switchLimiter;
        bool atOnce; // reported before the call returns, with no message delivered
    };

    const Case cases[] = {
        { "host, message thread", [] (auto& p, bool on) { setFromHost (p, "output_limit", on ? 1.0f : 0.0f); }, false },
        { "host, audio thread",
          [] (auto& p, bool on) { std::thread ([&] { setFromHost (p, "output_limit", on ? 1.0f : 0.0f); }).join(); },
          false },
        { "state load, message thread",
          [] (auto& p, bool on)
          {
              const auto state = stateWithLimiter (on);
              p.setStateInformation (state.getData(), (int) state.getSize());
          },
          true },
        { "state load, another thread",
          [] (auto& p, bool on)
          {
              const auto state = stateWithLimiter (on);
              std::thread ([&] { p.setStateInformation (state.getData(), (int) state.getSize()); }).join();
          },
          true },
        { "preset load", [] (auto& p, bool on) { EXPECT_TRUE (p.loadPresetFile (presetWithLimiter (on)).accepted); }, false },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        processor.prepareToPlay (48000.0, blockSize);

        for (const auto on : { true, false, true })
        {
            const auto expected = on ? lookAheadAt (48000.0) : 0;
            c.switchLimiter (processor, on);

            if (c.atOnce)
                EXPECT_EQ (processor.getLatencySamples(), expected) << c.how << ", on " << on;
            else
                EXPECT_TRUE (reportsSoon (processor, expected)) << c.how << ", on " << on << ": " << processor.getLatencySamples();
        }
    }
}

TEST (Latency, ASwitchOnTheAudioThreadReachesTheHostOnTheMessageThread)
{
    Tavrel_freeAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    LatencyListener listener (processor);

    // As a VST3 or LV2 wrapper does: parameter changes between the blocks of the audio thread.
    std::thread audio ([&]
    {
        for (const auto on : { true, false, true })
        {
            setFromHost (processor, "output_limit", on ? 1.0f : 0.0f);
            runBlocks (processor, silence (4 * blockSize));
        }
    });
    audio.join();

    EXPECT_TRUE (reportsSoon (processor, lookAheadAt (48000.0)));

    const juce::ScopedLock lock (listener.changesLock);
    EXPECT_FALSE (listener.figures.empty());

    for (size_t i = 0; i < listener.onMessageThread.size(); ++i)
        EXPECT_TRUE (listener.onMessageThread[i]) << "change " << i << " to " << listener.figures[i];
}

TEST (Latency, NeitherBypassChangesTheFigure)
{
    Tavrel_freeAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    setFromHost (processor, "output_limit", 1.0f);
    ASSERT_TRUE (reportsSoon (processor, lookAheadAt (48000.0)));

    setFromHost (processor, "output_bypass", 1.0f);
    runBlocks (processor, silence (64 * blockSize));
    pumpMessagesFor (3 * LatencyReport::timerIntervalMs);
    EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (48000.0));

    setFromHost (processor, "output_bypass", 0.0f);
    pumpMessagesFor (3 * LatencyReport::timerIntervalMs);
    EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (48000.0));
}

TEST (Latency, TheOutputComesExactlyTheReportedFigureLate)
{
    constexpr int impulseAt = 100;

    for (const auto rate : rates)
    {
        for (const auto on : { false, true })
        {
            Tavrel_freeAudioProcessor processor;
            setFromHost (processor, "output_wet", 0.0f);
            setFromHost (processor, "output_limit", on ? 1.0f : 0.0f);
            processor.prepareToPlay (rate, blockSize);

            // Long enough for the wet level's glide to reach silence.
            runBlocks (processor, silence (64 * blockSize));
            ASSERT_TRUE (reportsSoon (processor, on ? lookAheadAt (rate) : 0)) << rate;

            const auto out = runBlocks (processor, TestSignals::impulse (8 * blockSize, impulseAt, 0.5f));

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (TestSignals::peakIndex (out.getReadPointer (channel), 0, out.getNumSamples()) - impulseAt,
                           processor.getLatencySamples())
                    << rate << ", limiter " << on << ", channel " << channel;
        }
    }
}

#include "PluginTestSupport.h"

#include "common/TestSignals.h"
#include "plugin/LatencyReport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace PluginTestSupport;

namespace
{
    constexpr int latencyBlockSize = 256;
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

    // A plug-in state, as a host's block and as a preset file, with the limiter on and off.
    struct LimiterStates
    {
        LimiterStates()
        {
            Tavrel_freeAudioProcessor source;

            for (const auto on : { false, true })
            {
                setFromHost (source, "output_limit", on ? 1.0f : 0.0f);
                blocks[on] = stateOf (source);
                presets[on] = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                  .getChildFile (on ? "limiter-on.vekpreset" : "limiter-off.vekpreset");
                EXPECT_TRUE (source.createStateXml().writeTo (presets[on]));
            }
        }

        juce::MemoryBlock blocks[2];
        juce::File presets[2];
    };

    juce::AudioBuffer<float> silence (int numSamples)
    {
        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();
        return audio;
    }

    juce::AudioBuffer<float> runBlocks (Tavrel_freeAudioProcessor& processor, juce::AudioBuffer<float> audio)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += latencyBlockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (latencyBlockSize, audio.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        return audio;
    }
}

TEST (Latency, IsTheLookAheadAtTheCurrentRateWhileTheLimiterIsOnAndZeroWhileOff)
{
    Tavrel_freeAudioProcessor processor;
    EXPECT_EQ (processor.getLatencySamples(), 0);
    setFromHost (processor, "output_limit", 1.0f);
    const LatencyListener listener (processor);
    std::vector<int> heard;

    for (const auto rate : rates)
    {
        // A preparation reports the look-ahead of its rate before it returns.
        processor.prepareToPlay (rate, latencyBlockSize);
        EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (rate)) << rate;

        setFromHost (processor, "output_limit", 0.0f);
        EXPECT_TRUE (reportsSoon (processor, 0)) << rate << ": " << processor.getLatencySamples();
        setFromHost (processor, "output_limit", 1.0f);
        EXPECT_TRUE (reportsSoon (processor, lookAheadAt (rate))) << rate << ": " << processor.getLatencySamples();

        for (const auto figure : { lookAheadAt (rate), 0, lookAheadAt (rate) })
            if (heard.empty() || heard.back() != figure)
                heard.push_back (figure);
    }

    // An unusable rate is ignored by the engine, so its look-ahead stays.
    processor.prepareToPlay (0.0, latencyBlockSize);
    EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (rates[std::size (rates) - 1]));
    EXPECT_EQ (listener.figures, heard) << "the host hears of every change once";
}

TEST (Latency, FollowsEveryWayTheLimiterIsSwitched)
{
    struct Case
    {
        const char* how;
        std::function<void (Tavrel_freeAudioProcessor&, bool)> switchLimiter;
        bool atOnce; // reported before the call returns, with no message delivered
    };

    const LimiterStates states;
    const auto loadState = [&states] (Tavrel_freeAudioProcessor& p, bool on)
    {
        p.setStateInformation (states.blocks[on].getData(), (int) states.blocks[on].getSize());
    };

    const Case cases[] = {
        { "host, message thread", [] (auto& p, bool on) { setFromHost (p, "output_limit", on ? 1.0f : 0.0f); }, false },
        { "host, audio thread",
          [] (auto& p, bool on) { std::thread ([&] { setFromHost (p, "output_limit", on ? 1.0f : 0.0f); }).join(); },
          false },
        { "state load, message thread", loadState, true },
        { "state load, another thread", [&] (auto& p, bool on) { std::thread ([&] { loadState (p, on); }).join(); }, true },
        { "preset load", [&] (auto& p, bool on) { EXPECT_TRUE (p.loadPresetFile (states.presets[on]).accepted); }, false },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        processor.prepareToPlay (48000.0, latencyBlockSize);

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
    processor.prepareToPlay (48000.0, latencyBlockSize);
    LatencyListener listener (processor);

    // As a VST3 or LV2 wrapper does: parameter changes between the blocks of the audio thread.
    std::thread audio ([&]
    {
        for (const auto on : { true, false, true })
        {
            setFromHost (processor, "output_limit", on ? 1.0f : 0.0f);
            runBlocks (processor, silence (4 * latencyBlockSize));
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
    processor.prepareToPlay (48000.0, latencyBlockSize);
    setFromHost (processor, "output_limit", 1.0f);
    ASSERT_TRUE (reportsSoon (processor, lookAheadAt (48000.0)));

    setFromHost (processor, "output_bypass", 1.0f);
    runBlocks (processor, silence (64 * latencyBlockSize));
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
            processor.prepareToPlay (rate, latencyBlockSize);

            // Long enough for the wet level's glide to reach silence.
            runBlocks (processor, silence (64 * latencyBlockSize));
            ASSERT_TRUE (reportsSoon (processor, on ? lookAheadAt (rate) : 0)) << rate;

            const auto out = runBlocks (processor, TestSignals::impulse (8 * latencyBlockSize, impulseAt, 0.5f));

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (TestSignals::peakIndex (out.getReadPointer (channel), 0, out.getNumSamples()) - impulseAt,
                           processor.getLatencySamples())
                    << rate << ", limiter " << on << ", channel " << channel;
        }
    }
}

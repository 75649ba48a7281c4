#include "PluginTestSupport.h"

#include "common/EngineHarness.h"
#include "common/TestSignals.h"
#include "engine_main/ReferenceLimiter.h"
#include "plugin/LatencyReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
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

    // Whether the processor comes to report the figure to the host.
    bool reports (Tavrel_freeAudioProcessor& processor, int figure)
    {
        return pumpMessagesUntil ([&] { return processor.getLatencySamples() == figure; });
    }

    // Runs the message loop until a timer of the latency report's interval, started now, has
    // fired the given number of times: the report's own timer, which fires in the same turns, has
    // then had its chances to report, however late the turns come.
    void pumpTimerTurns (int turns)
    {
        struct Counting : juce::Timer
        {
            void timerCallback() override    { ++fired; }
            int fired = 0;
        } timer;

        timer.startTimer (LatencyReport::timerIntervalMs);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return timer.fired >= turns; }));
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

    enum class BypassKind { parameter, host };

    const char* nameOfBypass (BypassKind kind) { return kind == BypassKind::parameter ? "output_bypass" : "host bypass"; }

    // The bypass parameter's fade, in blocks: floor (0.0005 x rate) times 512 samples.
    int bypassFadeBlocks (double rate) { return (int) std::floor (0.0005 * rate) * 512 / latencyBlockSize; }

    // Blocks [from, to) of a run are bypassed: the parameter is switched on before block `from`
    // and off before block `to` (its fades follow), or the host bypasses exactly those blocks.
    struct BypassSpan
    {
        BypassKind kind;
        int from, to;

        // The first sample that passes the input alone, and the first processed at full level
        // again. The parameter's fades take their length; while the limiter is on they leave
        // `delay` (the look-ahead) late, as the sound does: 0 for the input's own samples.
        int fullyBypassedFrom (double rate, int delay) const { return fadeEnd (from, rate, delay); }
        int unscaledFrom (double rate, int delay) const { return fadeEnd (to, rate, delay); }

        int fadeEnd (int block, double rate, int delay) const
        {
            const bool fades = kind == BypassKind::parameter;
            return (block + (fades ? bypassFadeBlocks (rate) : 0)) * latencyBlockSize + (fades ? delay : 0);
        }
    };

    // Runs the audio in blocks around a bypass; beforeBlock, if given, may change settings before
    // each block.
    juce::AudioBuffer<float> runAroundBypass (Tavrel_freeAudioProcessor& processor, juce::AudioBuffer<float> audio,
                                              const BypassSpan& span, const std::function<void (int)>& beforeBlock = {})
    {
        juce::MidiBuffer midi;

        for (int index = 0; index * latencyBlockSize < audio.getNumSamples(); ++index)
        {
            if (span.kind == BypassKind::parameter && (index == span.from || index == span.to))
                setFromHost (processor, "output_bypass", index == span.from ? 1.0f : 0.0f);

            if (beforeBlock)
                beforeBlock (index);

            const auto start = index * latencyBlockSize;
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (latencyBlockSize, audio.getNumSamples() - start));

            if (span.kind == BypassKind::host && index >= span.from && index < span.to)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }

        return audio;
    }

    // The first sample of [from, to) where out is not `in` delayed by `delay` samples, or -1.
    int firstNotDelayed (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int delay, int from, int to)
    {
        for (int i = from; i < to; ++i)
            for (int channel = 0; channel < 2; ++channel)
                if (! TestSignals::sameBits (out.getSample (channel, i), i >= delay ? in.getSample (channel, i - delay) : 0.0f))
                    return i;

        return -1;
    }

    // A settled processor at the rate, its wet level at 0: processing passes the input, limited
    // while the limiter is on.
    std::unique_ptr<Tavrel_freeAudioProcessor> dryProcessor (double rate, bool limiterOn)
    {
        auto processor = std::make_unique<Tavrel_freeAudioProcessor>();
        setFromHost (*processor, "output_wet", 0.0f);
        setFromHost (*processor, "output_limit", limiterOn ? 1.0f : 0.0f);
        processor->prepareToPlay (rate, latencyBlockSize);
        runBlocks (*processor, silence (64 * latencyBlockSize));
        return processor;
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
        EXPECT_TRUE (reports (processor, 0)) << rate << ": " << processor.getLatencySamples();
        setFromHost (processor, "output_limit", 1.0f);
        EXPECT_TRUE (reports (processor, lookAheadAt (rate))) << rate << ": " << processor.getLatencySamples();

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
                EXPECT_TRUE (reports (processor, expected)) << c.how << ", on " << on << ": " << processor.getLatencySamples();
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

    EXPECT_TRUE (reports (processor, lookAheadAt (48000.0)));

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
    ASSERT_TRUE (reports (processor, lookAheadAt (48000.0)));

    setFromHost (processor, "output_bypass", 1.0f);
    runBlocks (processor, silence (64 * latencyBlockSize));
    pumpTimerTurns (3);
    EXPECT_EQ (processor.getLatencySamples(), lookAheadAt (48000.0));

    setFromHost (processor, "output_bypass", 0.0f);
    pumpTimerTurns (3);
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
            ASSERT_TRUE (reports (processor, on ? lookAheadAt (rate) : 0)) << rate;

            const auto out = runBlocks (processor, TestSignals::impulse (8 * latencyBlockSize, impulseAt, 0.5f));

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (TestSignals::peakIndex (out.getReadPointer (channel), 0, out.getNumSamples()) - impulseAt,
                           processor.getLatencySamples())
                    << rate << ", limiter " << on << ", channel " << channel;
        }
    }
}

// Bypassed either way, the input passes as it came, exactly as late as the processed sound.
TEST (Latency, EitherBypassPassesTheInputExactlyTheReportedFigureLate)
{
    for (const auto rate : rates)
    {
        for (const auto on : { false, true })
        {
            for (const auto kind : { BypassKind::parameter, BypassKind::host })
            {
                const auto processor = dryProcessor (rate, on);
                ASSERT_TRUE (reports (*processor, on ? lookAheadAt (rate) : 0)) << rate;
                const auto figure = processor->getLatencySamples();

                // The default wet level makes every processed sample differ from the input.
                setFromHost (*processor, "output_wet", 0.8f);
                const BypassSpan span { kind, 4, 4 + bypassFadeBlocks (rate) + 8 };
                const auto bypassedFrom = span.fullyBypassedFrom (rate, figure);
                const auto impulseAt = bypassedFrom + 3 * latencyBlockSize + 17;
                auto input = EngineHarness::noise ((span.to + 2) * latencyBlockSize, 0.1f, 21);
                input.setSample (0, impulseAt, 0.9f);
                input.setSample (1, impulseAt, -0.9f);
                const auto out = runAroundBypass (*processor, input, span);
                const auto bypassedTo = span.to * latencyBlockSize;

                EXPECT_EQ (firstNotDelayed (out, input, figure, bypassedFrom, bypassedTo), -1)
                    << rate << ", limiter " << on << ", " << nameOfBypass (kind);

                for (int channel = 0; channel < 2; ++channel)
                    EXPECT_EQ (TestSignals::peakIndex (out.getReadPointer (channel), bypassedFrom, bypassedTo) - impulseAt, figure)
                        << rate << ", limiter " << on << ", " << nameOfBypass (kind) << ", channel " << channel;
            }
        }
    }
}

// A loud burst up to the bypass, silence and then a tone while bypassed: once processing resumes,
// the tone goes on where it was, and nothing of the burst comes back.
TEST (Latency, LeavingEitherBypassPlaysNoAudioFromBeforeIt)
{
    constexpr double rate = 48000.0;
    const auto lookAhead = lookAheadAt (rate);

    for (const auto kind : { BypassKind::parameter, BypassKind::host })
    {
        const auto processor = dryProcessor (rate, true);
        const BypassSpan span { kind, 8, 8 + bypassFadeBlocks (rate) + 8 };
        const auto burstEnd = span.fullyBypassedFrom (rate, 0);
        const auto toneFrom = burstEnd + 2 * latencyBlockSize;
        const auto total = span.unscaledFrom (rate, 0) + 4 * latencyBlockSize;

        auto input = TestSignals::sine (total, 440.0, rate, 0.25f);
        input.clear (burstEnd, toneFrom - burstEnd);
        const auto burst = EngineHarness::noise (burstEnd, 0.9f, 22);

        for (int channel = 0; channel < 2; ++channel)
            input.copyFrom (channel, 0, burst, channel, 0, burstEnd);

        const auto out = runAroundBypass (*processor, input, span);

        // The tone is far below the limiter's ceiling, so it leaves at full level (within the
        // limiter's last steps of release from its start); the bypass parameter crosses back over
        // from the input, as late, to it.
        const auto resumedAt = span.to * latencyBlockSize;

        for (int i = resumedAt; i < resumedAt + lookAhead + latencyBlockSize; ++i)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_NEAR (out.getSample (channel, i), input.getSample (channel, i - lookAhead), 1.0e-3)
                    << nameOfBypass (kind) << ", " << i - resumedAt << " samples after the bypass, channel " << channel;
    }
}

// Outside the bypass and its fades the sound is bit for bit the limited input, as if the limiter
// had kept running on the input through the bypass; inside, the input passes one look-ahead late.
TEST (Latency, TheLimiterResumesAsIfItHadRunOnTheInputThroughTheBypass)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto kind : { BypassKind::parameter, BypassKind::host })
        {
            const auto processor = dryProcessor (rate, true);
            ReferenceLimiter reference (rate);
            const auto settled = 64 * latencyBlockSize;

            for (int i = 0; i < settled; ++i)
                reference.next (0.0f, 0.0f);

            // A quiet tone, a loud stretch (a steady magnitude of 2 with one spike) in which the
            // bypass begins and ends, then the tone again.
            const auto fade = bypassFadeBlocks (rate);
            const BypassSpan span { kind, 12, 12 + fade + 12 };
            const auto total = span.unscaledFrom (rate, 0) + 24 * latencyBlockSize;
            auto input = TestSignals::sine (total, 440.0, rate, 0.3f);
            const auto loudFrom = 8 * latencyBlockSize, loudTo = (span.to + 4) * latencyBlockSize;

            for (int i = loudFrom; i < loudTo; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    input.setSample (channel, i, (i % 2 == 0 ? 2.0f : -2.0f) * (channel == 0 ? 1.0f : -1.0f));

            input.setSample (0, (span.to - 2) * latencyBlockSize, 7.0f);
            const auto out = runAroundBypass (*processor, input, span);
            const auto figure = lookAheadAt (rate);

            for (int i = 0; i < total; ++i)
            {
                const auto limited = reference.next (input.getSample (0, i), input.getSample (1, i));
                const bool bypassed = i >= span.fullyBypassedFrom (rate, figure) && i < span.to * latencyBlockSize;
                const bool processed = i < span.from * latencyBlockSize || i >= span.unscaledFrom (rate, figure);

                for (int channel = 0; channel < 2; ++channel)
                {
                    if (bypassed)
                    {
                        ASSERT_EQ (out.getSample (channel, i), i >= figure ? input.getSample (channel, i - figure) : 0.0f)
                            << rate << ", " << nameOfBypass (kind) << ", bypassed, sample " << i << ", channel " << channel;
                    }

                    if (processed)
                    {
                        ASSERT_EQ (out.getSample (channel, i), limited[(size_t) channel])
                            << rate << ", " << nameOfBypass (kind) << ", processed, sample " << i << ", channel " << channel;
                    }
                }
            }
        }
    }
}

// Switched while bypassed, the limiter moves the bypassed input as it moves the processed sound:
// off, the input passes undelayed at once; on, the look-ahead starts empty.
TEST (Latency, SwitchingTheLimiterWhileBypassedMovesTheInputAsProcessingWould)
{
    constexpr double rate = 48000.0;
    const auto lookAhead = lookAheadAt (rate);

    for (const auto kind : { BypassKind::parameter, BypassKind::host })
    {
        const auto processor = dryProcessor (rate, true);
        const auto bypassed = bypassFadeBlocks (rate) + 1;
        const BypassSpan span { kind, 0, bypassed + 12 };
        const int offAt = bypassed + 4, onAt = bypassed + 8;
        const auto input = EngineHarness::noise (span.to * latencyBlockSize, 0.5f, 23);

        const auto out = runAroundBypass (*processor, input, span, [&] (int block)
        {
            if (block == offAt || block == onAt)
                setFromHost (*processor, "output_limit", block == onAt ? 1.0f : 0.0f);
        });

        const auto samplesAt = [] (int block) { return block * latencyBlockSize; };
        EXPECT_EQ (firstNotDelayed (out, input, lookAhead, samplesAt (bypassed), samplesAt (offAt)), -1) << nameOfBypass (kind);
        EXPECT_EQ (firstNotDelayed (out, input, 0, samplesAt (offAt), samplesAt (onAt)), -1) << nameOfBypass (kind);

        for (int i = samplesAt (onAt); i < samplesAt (onAt) + lookAhead; ++i)
            ASSERT_EQ (out.getSample (0, i), 0.0f) << nameOfBypass (kind) << ", " << i - samplesAt (onAt) << " samples after on";

        EXPECT_EQ (firstNotDelayed (out, input, lookAhead, samplesAt (onAt) + lookAhead, samplesAt (span.to)), -1) << nameOfBypass (kind);
    }
}

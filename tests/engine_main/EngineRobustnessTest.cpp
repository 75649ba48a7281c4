#include "common/AllocationCounter.h"
#include "common/EngineHarness.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace EngineHarness;

namespace
{
    // Runs the buffer through the engine in blocks of random sizes from 1 to 8192.
    void runInRandomBlocks (Tavrel_MainEngine& engine, juce::AudioBuffer<float>& buffer, juce::Random& random)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples();)
        {
            const int n = juce::jmin (1 + random.nextInt (8192), buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, n);
            engine.processEngine (block, midi, n);
            start += n;
        }
    }

    void sprinkleNonFinite (juce::AudioBuffer<float>& buffer, int from, int to, juce::Random& random)
    {
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 3.0e38f };
        for (int i = from; i < to; i += 1 + random.nextInt (200))
            buffer.setSample (random.nextInt (2), i, bad[random.nextInt (4)]);
    }
}

TEST (MainEngineRobustness, FiniteAgainWithinOneDelayTimeAtAnyRateAndBlockSize)
{
    struct Case { const char* name; std::initializer_list<Setting> settings; double longestDelay; };
    const Case cases[] = {
        { "longest ping-pong, full feedback, every stage",
          { { "simple_timerange", 2.0f }, { "simple_delaytime", 1.0f }, { "simple_timepingpong", 1.0f },
            { "delayshared_feedback", 1.0f }, { "delayshared_xfeedback", 1.0f }, { "lofi_onoff", 1.0f },
            { "lofi_prepost", 0.0f }, { "lofi_bitreduce", 1.0f }, { "lofi_downsamp", 1.0f }, { "ducker_onoff", 1.0f },
            { "ducker_source", 0.0f }, { "postfilter_onoff", 1.0f }, { "output_limit", 1.0f } },
          8.0 },
        { "shortest synced time, offset, full gain and drive",
          { { "simple_timerange", 0.0f }, { "simple_delaytime", 0.0f }, { "simple_timesync", 1.0f },
            { "simple_timeoffset", 1.0f }, { "delaymain_gain", 1.0f }, { "input_drive", 1.0f },
            { "delayshared_feedback", 1.0f }, { "lofi_onoff", 1.0f }, { "ducker_onoff", 1.0f } },
          0.1 },
    };
    for (double rate : { 8000.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto& c : cases)
        {
            juce::Random random (42);
            auto engine = make (rate, 512, c.settings);
            const int badFrom = (int) (rate * 0.2), badTo = (int) (rate * 0.4);
            const int recovered = badTo + (int) (rate * (c.longestDelay + 0.2));
            auto buffer = noise (recovered + (int) (rate * 0.2), 0.5f, 13);
            sprinkleNonFinite (buffer, badFrom, badTo, random);
            runInRandomBlocks (*engine, buffer, random);
            EXPECT_TRUE (TestSignals::allFinite (buffer, recovered)) << c.name << " at " << rate;
        }
    }
}

TEST (MainEngineRobustness, ProcessingNeverAllocates)
{
    auto engine = make (48000.0, 512, { { "simple_timepingpong", 1.0f }, { "simple_timesync", 1.0f } });
    apply (*engine, everyStageOn);
    const juce::String ids[] = { "output_wet", "simple_delaytime", "lofi_bitreduce", "ducker_attack", "output_limit" };
    auto buffer = noise (200000, 0.5f, 14);
    juce::Random random (15);
    juce::MidiBuffer midi;

    int seenByCounter = 0;
    {
        AllocationCounter counter;
        ::operator delete (::operator new (16));
        seenByCounter = counter.allocations();
    }
    ASSERT_EQ (seenByCounter, 1);

    int allocations = 0;
    {
        AllocationCounter counter;
        runInRandomBlocks (*engine, buffer, random);
        for (int i = 0; i < 50; ++i)
        {
            for (const auto& id : ids)
                engine->parameterChanged (id, random.nextFloat());

            const int n = i == 25 ? 20000 : 1 + random.nextInt (4096);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
            engine->processEngine (block, midi, n);
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (MainEngineRobustness, BlockLongerThanAnyPreparedIsProcessedInPieces)
{
    auto pieces = make (48000.0, 512);
    auto whole = make (48000.0, 512);
    settle (*pieces, 48000.0, 512, 4.0);
    settle (*whole, 48000.0, 512, 4.0);

    auto impulse = TestSignals::impulse (30000, 100, 0.5f);
    auto inPieces = impulse;
    juce::MidiBuffer midi;
    whole->processEngine (impulse, midi, impulse.getNumSamples());
    run (*pieces, inPieces, 8192);

    const int echo = 100 + (int) (std::exp (2.3025851f * 0.5f - 2.3025851f) * 48000.0f);
    EXPECT_LE (std::abs (TestSignals::peakIndex (impulse.getReadPointer (0), 1000, 30000) - echo), 2);
    for (int i = 0; i < impulse.getNumSamples(); ++i)
        ASSERT_EQ (impulse.getSample (0, i), inPieces.getSample (0, i)) << "sample " << i;
}

TEST (MainEngineRobustness, InvalidRatesAreIgnored)
{
    for (double bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        auto engine = make (48000.0, 512);
        engine->prepareToPlay (bad, 512);
        EXPECT_EQ (engine->getSampleRate(), 48000.0) << bad;
        settle (*engine, 48000.0, 512, 4.0);
        auto impulse = TestSignals::impulse (20000, 0, 0.5f);
        run (*engine, impulse, 512);
        const int echo = (int) (std::exp (2.3025851f * 0.5f - 2.3025851f) * 48000.0f);
        EXPECT_LE (std::abs (TestSignals::peakIndex (impulse.getReadPointer (0), 1000, 20000) - echo), 2) << bad;
    }
}

TEST (MainEngineRobustness, ParameterChangesFromAnotherThreadWhileProcessing)
{
    auto engine = make (44100.0, 256);
    std::atomic<bool> done { false };
    std::thread automation ([&] {
        juce::Random random (16);
        const char* ids[] = { "output_wet", "output_dry", "simple_delaytime", "lofi_onoff", "lofi_bitreduce",
                              "ducker_onoff", "output_limit", "delayshared_feedback", "postfilter_onoff" };
        while (! done)
            engine->parameterChanged (ids[random.nextInt (9)], random.nextFloat());
        engine->parameterChanged ("output_wet", 0.0f);
        engine->parameterChanged ("output_dry", 1.0f);
        engine->parameterChanged ("output_limit", 0.0f);
        engine->parameterChanged ("lofi_onoff", 0.0f);
        engine->parameterChanged ("ducker_onoff", 0.0f);
    });

    auto buffer = noise (44100 * 2, 0.5f, 17);
    run (*engine, buffer, 256);
    done = true;
    automation.join();
    EXPECT_TRUE (TestSignals::allFinite (buffer));

    // The last values win: the wet path is silenced and the input passes.
    settle (*engine, 44100.0, 256, 0.5);
    const auto input = noise (4096, 0.5f, 18);
    auto output = input;
    run (*engine, output, 256);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << "sample " << i;
}

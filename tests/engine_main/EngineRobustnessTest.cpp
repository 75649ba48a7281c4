#include "common/AllocationCounter.h"
#include "common/EngineHarness.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace EngineHarness;

namespace
{
    // Samples here and there in [from, to) replaced by the given values.
    void sprinkle (juce::AudioBuffer<float>& buffer, int from, int to, std::initializer_list<float> values, juce::Random& random)
    {
        for (int i = from; i < to; i += 1 + random.nextInt (200))
            buffer.setSample (random.nextInt (2), i, values.begin()[random.nextInt ((int) values.size())]);
    }
}

namespace
{
    class EngineRecovery : public ::testing::TestWithParam<double> {};
}

// Non-finite and huge samples in the input, at any rate and block size: the output is finite
// again within one delay time of the last of them, and the sound is back, as loud as in a run
// without them (with the dry level at 0 only the wet path is heard). A huge finite sample leaves
// tails of its own for a while (its echo through the 20 Hz low cut, the ducker's and the
// limiter's release from it): where the limiter is off, such samples are in the input too, and
// the sound is checked once their tails are gone.
TEST_P (EngineRecovery, FiniteAndSoundingAgainWithinOneDelayTime)
{
    struct Case { const char* name; std::initializer_list<Setting> settings; double longestDelay; bool hugeSamples; double soundBack; };
    const Case cases[] = {
        { "longest ping-pong, full feedback, every stage",
          { { "output_dry", 0.0f }, { "simple_timerange", 2.0f }, { "simple_delaytime", 1.0f }, { "simple_timepingpong", 1.0f },
            { "delayshared_feedback", 1.0f }, { "delayshared_xfeedback", 1.0f }, { "lofi_onoff", 1.0f },
            { "lofi_prepost", 0.0f }, { "lofi_bitreduce", 1.0f }, { "lofi_downsamp", 1.0f }, { "ducker_onoff", 1.0f },
            { "ducker_source", 0.0f }, { "postfilter_onoff", 1.0f }, { "output_limit", 1.0f } },
          8.0, false, 8.2 },
        { "shortest synced time, offset, full gain and drive",
          { { "output_dry", 0.0f }, { "simple_timerange", 0.0f }, { "simple_delaytime", 0.0f }, { "simple_timesync", 1.0f },
            { "simple_timeoffset", 1.0f }, { "delaymain_gain", 1.0f }, { "input_drive", 1.0f },
            { "delayshared_feedback", 1.0f }, { "lofi_onoff", 1.0f }, { "ducker_onoff", 1.0f }, { "ducker_source", 0.0f } },
          0.1, true, 1.5 },
    };

    const double rate = GetParam();
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    for (const auto& c : cases)
    {
        const int badFrom = (int) (rate * 0.2), badTo = (int) (rate * 0.4);
        const int recovered = badTo + (int) (rate * (c.longestDelay + 0.2));
        const int soundBack = badTo + (int) (rate * c.soundBack);
        const int total = soundBack + (int) (rate * 0.2);

        const auto outputOf = [&] (bool poisoned)
        {
            juce::Random random (42);
            auto engine = make (rate, 512, c.settings);
            auto buffer = noise (total, 0.5f, 13);
            if (poisoned)
                sprinkle (buffer, badFrom, badTo, { notANumber, infinity, -infinity, c.hugeSamples ? 3.0e38f : notANumber }, random);
            runInRandomBlocks (*engine, buffer, random);
            return buffer;
        };

        const auto output = outputOf (true);
        const auto clean = outputOf (false);
        EXPECT_TRUE (TestSignals::allFinite (output, recovered)) << c.name << " at " << rate;

        for (int ch = 0; ch < 2; ++ch)
        {
            const double level = TestSignals::rms (output.getReadPointer (ch), soundBack, total);
            const double cleanLevel = TestSignals::rms (clean.getReadPointer (ch), soundBack, total);
            EXPECT_GT (cleanLevel, 1.0e-3) << c.name << " at " << rate << ", channel " << ch;
            EXPECT_GE (level, 0.5 * cleanLevel) << c.name << " at " << rate << ", channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, EngineRecovery, ::testing::Values (8000.0, 44100.0, 96000.0, 192000.0, 384000.0, 768000.0),
                          [] (const ::testing::TestParamInfo<double>& info) { return std::to_string ((int) info.param); });

// At the highest rate too, where the limiter's look-ahead is longest.
TEST (MainEngineRobustness, ProcessingNeverAllocates)
{
    int seenByCounter = 0;
    {
        AllocationCounter counter;
        ::operator delete (::operator new (16));
        seenByCounter = counter.allocations();
    }
    ASSERT_EQ (seenByCounter, 1);

    for (const double rate : { 48000.0, 768000.0 })
    {
        auto engine = make (rate, 512, { { "simple_timepingpong", 1.0f }, { "simple_timesync", 1.0f } });
        apply (*engine, everyStageOn);
        engine->parameterChanged ("output_limit", 0.0f);
        const juce::String ids[] = { "output_wet", "simple_delaytime", "lofi_bitreduce", "ducker_attack", "output_limit" };
        auto buffer = noise (200000, 0.5f, 14);
        juce::Random random (15);
        juce::MidiBuffer midi;

        int allocations = 0;
        {
            AllocationCounter counter;
            runInRandomBlocks (*engine, buffer, random);
            for (int i = 0; i < 50; ++i)
            {
                for (const auto& id : ids)
                    engine->parameterChanged (id, random.nextFloat());

                // Every third block is bypassed, a long one among them.
                const int n = i == 25 || i == 26 ? 20000 : 1 + random.nextInt (4096);
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);

                if (i % 3 == 2)
                    engine->processBypassed (block, n);
                else
                    engine->processEngine (block, midi, n);
            }
            allocations = counter.allocations();
        }
        EXPECT_EQ (allocations, 0) << "at " << rate << " Hz";
    }
}

// A block longer than the work buffers runs in pieces, but every glide steps once for the whole
// block and the input stage's silence test looks at the whole block: the output is bit for bit
// that of an engine prepared for blocks that long, while glides move and blocks start silent.
TEST (MainEngineRobustness, LongBlocksRunAsIfPreparedForThem)
{
    struct Case { const char* name; std::initializer_list<Setting> settings; };
    const Case cases[] = {
        { "defaults", {} },
        { "every stage", { { "lofi_onoff", 1.0f }, { "lofi_prepost", 0.0f }, { "lofi_bitreduce", 0.3f }, { "postfilter_onoff", 1.0f },
                           { "ducker_onoff", 1.0f }, { "output_limit", 1.0f }, { "simple_timepingpong", 1.0f } } },
        { "lo-fi after the delay, ducker keyed from the input", { { "lofi_onoff", 1.0f }, { "ducker_onoff", 1.0f },
                                                                 { "ducker_source", 0.0f }, { "postfilter_onoff", 1.0f } } },
    };
    const char* const moving[] = { "output_dry", "output_wet", "input_level", "input_drive", "delaymain_gain", "delaymain_pan",
                                   "delaymain_out", "delayshared_feedback", "delayshared_xfeedback", "delayshared_fblp",
                                   "simple_delaytime", "simple_timeoffset", "postfilter_hplp_hicut", "postfilter_hplp_locut" };
    constexpr int blockSize = 20000;

    for (const auto& c : cases)
    {
        auto inPieces = make (48000.0, 512, c.settings);
        auto prepared = make (48000.0, blockSize, c.settings);
        ASSERT_LT (inPieces->workBufferLength(), blockSize);
        ASSERT_GE (prepared->workBufferLength(), blockSize);

        juce::Random random (3);
        for (int block = 0; block < 12; ++block)
        {
            for (const char* id : moving)
            {
                const float value = random.nextFloat();
                inPieces->parameterChanged (id, value);
                prepared->parameterChanged (id, value);
            }

            // Every other block is near-silent in its first half, which is more than one piece.
            auto input = noise (blockSize, 0.5f, 100 + block);
            if (block % 2 == 1)
                input.applyGain (0, blockSize / 2, 1.0e-6f);
            auto viaPieces = input, whole = input;
            run (*inPieces, viaPieces, blockSize);
            run (*prepared, whole, blockSize);
            ASSERT_TRUE (TestSignals::sameBits (viaPieces, whole)) << c.name << ", block " << block;
        }
    }
}

// Only preparation changes what is prepared: the audio thread never grows the work buffers, a
// later preparation for longer blocks does, whatever blocks came before it, and they never shrink.
TEST (MainEngineRobustness, PreparationGrowsTheWorkBuffersAfterLongBlocks)
{
    auto engine = make (48000.0, 512);
    const int atStart = engine->workBufferLength();
    ASSERT_LT (atStart, 20000);

    juce::AudioBuffer<float> longBlock (2, 20000);
    longBlock.clear();
    run (*engine, longBlock, 20000);
    EXPECT_EQ (engine->workBufferLength(), atStart);

    engine->prepareToPlay (48000.0, 20000);
    EXPECT_EQ (engine->workBufferLength(), 20000);

    engine->prepareToPlay (48000.0, 512);
    EXPECT_EQ (engine->workBufferLength(), 20000);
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

#include "EngineTestSupport.h"
#include "common/TestSignals.h"
#include "engine/Tavrel_InProc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
    std::unique_ptr<Tavrel_InProc> makeInputStage (double rate, int blockSize = 256)
    {
        auto stage = std::make_unique<Tavrel_InProc>();
        stage->syncSampleRate();
        stage->initialise();
        stage->prepareToPlay (rate, blockSize);
        return stage;
    }

    using EngineTest::Setting;

    // Gain of the stage for a sine of the given frequency once everything has settled, with the
    // settings made after the preparation or before it.
    double measuredGain (const std::vector<Setting>& settings, double frequency, double rate, bool beforePreparation = false)
    {
        auto stage = std::make_unique<Tavrel_InProc>();
        stage->syncSampleRate();
        stage->initialise();
        if (! beforePreparation)
            stage->prepareToPlay (rate, 256);
        for (const auto& s : settings)
            stage->parameterChanged (s.id, s.value);
        if (beforePreparation)
            stage->prepareToPlay (rate, 256);

        const int length = (int) rate;
        auto buffer = EngineTest::sineBurst (length, frequency, rate, 0.5f, 0, length);
        EngineTest::processInBlocks (*stage, buffer, 256);
        return EngineTest::sineAmplitude (buffer, 0, length / 2, length, frequency, rate) / 0.5;
    }
}

TEST (InputStage, MappingsFollowTheirCurves)
{
    struct Case { const char* id; float value; double expected; };
    const Case cases[] = {
        { "level", 1.0f, 1.0 },
        { "level", 0.5f, std::pow (10.0, (60.0 * 0.75 - 60.0) / 20.0) },
        { "level", 0.25f, std::pow (10.0, (60.0 * 0.5 - 60.0) / 20.0) },
        { "level", 0.75f, std::pow (10.0, (60.0 * 0.875 - 60.0) / 20.0) },
        { "level", 0.1f, std::pow (10.0, (60.0 * 0.325 - 60.0) / 20.0) },
        { "level", 0.0f, 0.001 },
        { "drive", 0.0f, 1.0 },
        { "drive", 0.5f, std::pow (10.0, 6.0 / 20.0) },
        { "drive", 1.0f, std::pow (10.0, 12.0 / 20.0) },
        { "low cut", 0.0f, 20.0 },
        { "low cut", 0.5f, 20.0 * std::sqrt (150.0) },
        { "low cut", 1.0f, 3000.0 },
        { "high cut", 0.0f, 100.0 },
        { "high cut", 0.5f, 100.0 * std::sqrt (180.0) },
        { "high cut", 1.0f, 18000.0 },
    };

    for (const auto& c : cases)
    {
        const std::string id = c.id;
        const float actual = id == "level" ? Tavrel_InProc::levelGain (c.value)
                           : id == "drive" ? Tavrel_InProc::driveGain (c.value)
                           : id == "low cut" ? Tavrel_InProc::lowCutFrequency (c.value)
                                             : Tavrel_InProc::highCutFrequency (c.value);
        EXPECT_NEAR (actual, c.expected, c.expected * 2.0e-4) << c.id << " " << c.value;
    }
}

TEST (InputStage, GainAndCutoffsShapeASine)
{
    struct Case { const char* name; std::vector<Setting> settings; double frequency; double gain; double lowCut; double highCut; };
    const Case cases[] = {
        { "defaults", {}, 1000.0, 1.0, 20.0, 18000.0 },
        { "level 0.5", { { "input_level", 0.5f } }, 1000.0, 0.177827941, 20.0, 18000.0 },
        { "drive 1", { { "input_drive", 1.0f } }, 1000.0, 3.98107171, 20.0, 18000.0 },
        { "drive and level", { { "input_drive", 0.5f }, { "input_level", 0.25f } }, 1000.0, 1.99526231 * 0.0316227766, 20.0, 18000.0 },
        { "low cut 0.5 at its corner", { { "input_hp", 0.5f } }, 244.948974, 1.0, 244.948974, 18000.0 },
        { "low cut 1 at its corner", { { "input_hp", 1.0f } }, 3000.0, 1.0, 3000.0, 18000.0 },
        { "high cut 0 at its corner", { { "input_lp", 0.0f } }, 100.0, 1.0, 20.0, 100.0 },
        { "high cut 0.5 at its corner", { { "input_lp", 0.5f } }, 1341.64079, 1.0, 20.0, 1341.64079 },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const bool beforePreparation : { false, true })
            for (const auto& c : cases)
            {
                const double expected = c.gain * EngineTest::highPassMagnitude (c.lowCut, c.frequency, rate)
                                        * EngineTest::lowPassMagnitude (c.highCut, c.frequency, rate);
                EXPECT_NEAR (measuredGain (c.settings, c.frequency, rate, beforePreparation), expected, expected * 1.0e-3)
                    << c.name << " at " << rate << (beforePreparation ? ", set before preparation" : "");
            }
}

TEST (InputStage, SilentBlocksPassBitForBit)
{
    struct Case { const char* name; float peak; int position; int length; bool untouched; };
    const Case cases[] = {
        { "positive at the threshold", 1.8e-6f, 10, 256, true },
        { "negative at the threshold", -1.8e-6f, 255, 256, true },
        { "tiny everywhere", 1.0e-7f, -1, 64, true },
        { "single sample", 1.0e-6f, 0, 1, true },
        { "empty block", 0.0f, -1, 0, true },
        { "just above", 2.0e-6f, 100, 256, false },
    };

    for (const auto& c : cases)
    {
        auto stage = makeInputStage (48000.0);
        stage->parameterChanged ("input_level", 0.5f);
        stage->parameterChanged ("input_drive", 1.0f);
        // Half a second of sound, then half a second of silence in which its tails die away.
        auto settle = EngineTest::sineBurst (48000, 440.0, 48000.0, 0.5f, 0, 24000);
        EngineTest::processInBlocks (*stage, settle, 256);

        juce::AudioBuffer<float> block (2, juce::jmax (1, c.length));
        block.clear();
        for (int i = 0; i < c.length; ++i)
            if (c.position < 0 || i == c.position)
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, c.position < 0 ? c.peak * (i % 2 == 0 ? 1.0f : -1.0f) : c.peak);

        juce::AudioBuffer<float> original (block);
        EngineTest::processBlock (*stage, block, c.length);

        bool same = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < c.length; ++i)
                same = same && std::memcmp (block.getReadPointer (ch) + i, original.getReadPointer (ch) + i, sizeof (float)) == 0;

        EXPECT_EQ (same, c.untouched) << c.name;
    }
}

// Through a silent block the level and drive glides move on twice as fast, so a run of silence
// reaches a new target in half the time a run of sound takes (17 steps of 512 samples at
// 44100 Hz), at any block size.
TEST (InputStage, SilenceMovesTheGainGlidesTwiceAsFast)
{
    const auto outputAfter = [] (int silentSamples, int blockSize)
    {
        auto stage = makeInputStage (44100.0, blockSize);
        stage->parameterChanged ("input_level", 0.5f);
        juce::AudioBuffer<float> silence (2, silentSamples);
        silence.clear();
        EngineTest::processInBlocks (*stage, silence, blockSize);
        auto sound = EngineTest::sineBurst (64, 1000.0, 44100.0, 0.5f, 0, 64);
        EngineTest::processBlock (*stage, sound, 64);
        return sound;
    };

    const auto settled = outputAfter (100 * 512, 512);
    const int glideSamples = 17 * 512;

    for (const int blockSize : { 1, 64, 512 })
    {
        // Silence for 18 steps' worth of glide: the sound comes at the target itself.
        const auto afterNine = outputAfter (9 * 512, blockSize);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (afterNine.getSample (0, i), settled.getSample (0, i)) << "blocks of " << blockSize << ", sample " << i;

        // Level and drive both start their first glides from 0 when the stage is built; sample
        // 10 of the sound is 11 samples further on.
        const auto afterSeven = outputAfter (7 * 512, blockSize);
        const double fraction = (2.0 * 7 * 512 + 11) / glideSamples;
        EXPECT_NEAR (afterSeven.getSample (0, 10) / settled.getSample (0, 10), fraction * fraction, 1.0e-4) << "blocks of " << blockSize;
    }
}

// A step of a gain's glide counts twice when all its samples are silent and it starts with the
// filters at rest, however the host's blocks cut it: a glide of the level that starts in silence
// and runs into a sine, or that runs through a silence after a sound (whose tails the filters
// carry for about 100 ms first), gives the output of 512-sample blocks at every block size,
// fixed or changing.
TEST (InputStage, AGlideThroughSilenceSoundsTheSameAtEveryBlockSize)
{
    constexpr double rate = 44100.0;
    constexpr int length = 16384;
    constexpr int randomSizes = 0;

    struct Case
    {
        const char* name;
        int silenceFrom, silenceTo; // the rest is a 1 kHz sine at 0.5
    };

    const Case cases[] = {
        { "starts 50 ms before a sine", 0, 2205 },
        { "runs through 125 ms of silence after a sine", 1500, 7000 },
    };

    const auto render = [&] (const Case& c, int blockSize)
    {
        auto stage = makeInputStage (rate, 8192);
        juce::AudioBuffer<float> settle (2, 100 * 512);
        settle.clear();
        EngineTest::processInBlocks (*stage, settle, 512);
        stage->parameterChanged ("input_level", 0.3f);

        auto audio = EngineTest::sineBurst (length, 1000.0, rate, 0.5f, 0, length);
        audio.clear (c.silenceFrom, c.silenceTo - c.silenceFrom);
        juce::Random random (5);

        for (int start = 0; start < length;)
        {
            const int size = blockSize != randomSizes ? blockSize : (int) std::exp2 (random.nextDouble() * 13.0);
            const int n = juce::jmin (size, length - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
            EngineTest::processBlock (*stage, block, n);
            start += n;
        }

        return audio;
    };

    for (const auto& c : cases)
    {
        const auto reference = render (c, 512);

        for (const int blockSize : { 1, 3, 64, 700, 4096, 8192, randomSizes })
        {
            const auto other = render (c, blockSize);
            float largest = 0.0f;

            for (int i = 0; i < length; ++i)
                largest = juce::jmax (largest, std::abs (other.getSample (0, i) - reference.getSample (0, i)));

            EXPECT_LT (largest, 1.0e-6f) << c.name << ", blocks of " << (blockSize == randomSizes ? juce::String ("random sizes") : juce::String (blockSize));
        }
    }
}

// While the filters still carry a sound's tail, silence is filtered like any sound, and a glide of
// the level keeps its pace of one step per 512 samples: only a step that starts with the filters
// at rest counts twice. The output is the held level's output times the glide's value, which runs
// on one straight line from the step the glide starts with through the next two.
TEST (InputStage, AGlideKeepsItsPaceThroughTheFiltersTail)
{
    constexpr double rate = 44100.0;
    constexpr int tail = 3 * 512;

    for (const int blockSize : { 64, 512, 4096 })
    {
        auto held = makeInputStage (rate, blockSize);
        auto gliding = makeInputStage (rate, blockSize);
        std::array<juce::AudioBuffer<float>, 2> outputs;

        for (auto* stage : { held.get(), gliding.get() })
        {
            juce::AudioBuffer<float> settle (2, 100 * 512);
            settle.clear();
            EngineTest::processInBlocks (*stage, settle, 512);
            auto sound = EngineTest::sineBurst (2048, 1000.0, rate, 0.5f, 0, 2048);
            EngineTest::processInBlocks (*stage, sound, 512);
        }

        gliding->parameterChanged ("input_level", 0.3f);

        for (size_t k = 0; k < 2; ++k)
        {
            outputs[k].setSize (2, tail);
            outputs[k].clear();
            EngineTest::processInBlocks (k == 0 ? *held : *gliding, outputs[k], blockSize);
        }

        const auto ratio = [&] (int i) { return (double) outputs[1].getSample (0, i) / outputs[0].getSample (0, i); };
        ASSERT_GT (std::abs (outputs[0].getSample (0, tail - 1)), 1.0e-5f) << "blocks of " << blockSize;

        // The glide's change per sample, from its first step.
        const double perSample = (ratio (511) - ratio (0)) / 511.0;
        ASSERT_LT (perSample, -1.0e-5) << "blocks of " << blockSize;

        for (int i = 512; i < tail; ++i)
            ASSERT_NEAR (ratio (i), ratio (0) + perSample * i, 1.0e-4) << "blocks of " << blockSize << ", sample " << i;
    }
}

// Silent blocks after a sound are filtered until the filters' tails have died away to the
// silence threshold; from then on a long silence passes untouched, bit for bit.
TEST (InputStage, SilenceCarriesTheTailsThenPassesUntouched)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int soundLength = 75 * blockSize;
    constexpr float threshold = Tavrel_InProc::silenceThreshold;
    auto stage = makeInputStage (rate, blockSize);
    stage->parameterChanged ("input_drive", 1.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    // True when the block passed untouched.
    const auto runSilentBlock = [&] (float peak)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, i % 7 == 3 ? peak : 0.0f);

        const juce::AudioBuffer<float> input (block);
        EngineTest::processBlock (*stage, block, blockSize);
        return TestSignals::sameBits (block, input);
    };

    // The gains settle on silence; then a sound that stops dead.
    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE (runSilentBlock (0.0f)) << "block " << k << " before the sound";

    const auto sound = EngineTest::sineBurst (soundLength, 1000.0, rate, 0.5f, 0, soundLength);
    auto processed = sound;
    EngineTest::processInBlocks (*stage, processed, blockSize);

    // The same sound through the default filters in double, then silence until both states are
    // at or below the threshold: the block in which that happens is the last one filtered.
    EngineTest::OnePoleInDouble lowCut { EngineTest::onePoleCoefficient (20.0, rate) };
    EngineTest::OnePoleInDouble highCut { EngineTest::onePoleCoefficient (18000.0, rate) };
    for (int i = 0; i < soundLength; ++i)
        highCut.lowPass (lowCut.highPass (sound.getSample (0, i)));
    int tailSamples = 0;
    for (; std::abs (lowCut.state) > threshold || std::abs (highCut.state) > threshold; ++tailSamples)
        highCut.lowPass (lowCut.highPass (0.0));
    const int tailBlocks = (tailSamples + blockSize - 1) / blockSize;
    ASSERT_GT (tailBlocks, 10);

    // The tail is heard right after the sound, and as long as the filters carry it.
    ASSERT_FALSE (runSilentBlock (0.0f));
    EXPECT_GT (block.getMagnitude (0, 0, blockSize), 1.0e-3f);

    int filtered = 1;
    while (! runSilentBlock (0.0f) && filtered <= tailBlocks + 1)
        ++filtered;

    EXPECT_NEAR (filtered, tailBlocks, 1);

    // Ten seconds of silence, some of it at the threshold, pass bit for bit.
    for (int k = 0; k < (int) (10.0 * rate) / blockSize; ++k)
        ASSERT_TRUE (runSilentBlock (k % 3 == 0 ? threshold : 0.0f)) << "silent block " << k;
}

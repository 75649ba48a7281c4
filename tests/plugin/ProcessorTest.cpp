#include "PluginTestSupport.h"

#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

using namespace PluginTestSupport;

namespace
{
    constexpr int testBlockSize = 128;

    juce::AudioBuffer<float> testBlock (int index)
    {
        juce::AudioBuffer<float> block (2, testBlockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < testBlockSize; ++i)
                block.setSample (channel, i, 0.5f * std::sin (0.031f * (float) (i + index * testBlockSize) + (float) channel));

        return block;
    }

    // Runs one block through a processor and returns its output.
    juce::AudioBuffer<float> run (Tavrel_freeAudioProcessor& processor, int index)
    {
        auto block = testBlock (index);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        return block;
    }

    // The gain between a faded output and the same output unfaded (least squares).
    double gainBetween (const juce::AudioBuffer<float>& faded, const juce::AudioBuffer<float>& reference)
    {
        double product = 0.0, energy = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < testBlockSize; ++i)
            {
                product += (double) faded.getSample (channel, i) * reference.getSample (channel, i);
                energy += (double) reference.getSample (channel, i) * reference.getSample (channel, i);
            }

        return product / energy;
    }

    bool equalBitForBit (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < 2; ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) testBlockSize) != 0)
                return false;

        return true;
    }

    // Two processors fed the same blocks; `faded` has its bypass switched, `reference` not.
    struct FadePair
    {
        // A dry level below 1 makes every processed block differ from its input.
        explicit FadePair (double sampleRate)
        {
            for (auto* processor : { &faded, &reference })
            {
                processor->setParameterValue (31, 0.9f);
                processor->prepareToPlay (sampleRate, testBlockSize);
            }
        }

        // Whether the next block passed the input untouched, and otherwise its gain. The
        // reference skips the blocks that the faded engine skipped, so both engines stay alike.
        std::pair<double, bool> next()
        {
            const auto out = run (faded, index);

            if (equalBitForBit (out, testBlock (index++)))
                return { 0.0, true };

            return { gainBetween (out, run (reference, index - 1)), false };
        }

        Tavrel_freeAudioProcessor faded, reference;
        int index = 0;
    };
}

TEST (BypassFade, FadesOutOverTheLengthInBlocksThenPassesTheInputBitForBit)
{
    struct Case
    {
        double sampleRate;
        int lengthInBlocks; // floor (0.0005 * rate)
    };

    const Case cases[] = { { 44100.0, 22 }, { 48000.0, 24 }, { 96000.0, 48 }, { 22050.0, 11 } };

    for (const auto& c : cases)
    {
        FadePair pair (c.sampleRate);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (pair.next().first, 1.0) << c.sampleRate;

        pair.faded.setParameterValue (34, 1.0f);

        for (int block = 1; block < c.lengthInBlocks; ++block)
        {
            const auto [gain, passed] = pair.next();
            EXPECT_NEAR (gain, 1.0 - (double) block / c.lengthInBlocks, 1.0e-5) << c.sampleRate << " block " << block;
            EXPECT_FALSE (passed);
        }

        // The last step lands on 0 within rounding; from the first exact 0 the input passes.
        const auto last = pair.next();

        if (! last.second)
        {
            EXPECT_NEAR (last.first, 0.0, 1.0e-5) << c.sampleRate;
        }

        const auto settled = last.second ? last : pair.next();
        EXPECT_TRUE (settled.second) << c.sampleRate;

        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE (pair.next().second) << c.sampleRate;
    }
}

TEST (BypassFade, FadesBackInFromBypassedAndEndsUnscaled)
{
    FadePair pair (44100.0);
    pair.faded.setParameterValue (34, 1.0f);

    for (int i = 0; i < 30; ++i)
        pair.next();

    ASSERT_TRUE (pair.next().second);
    pair.faded.setParameterValue (34, 0.0f);

    for (int block = 1; block < 22; ++block)
        EXPECT_NEAR (pair.next().first, (double) block / 22.0, 1.0e-5) << block;

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (pair.next().first, 1.0, 1.0e-6);
}

TEST (BypassFade, AChangeHalfWayContinuesFromTheGainReached)
{
    FadePair pair (44100.0);
    pair.faded.setParameterValue (34, 1.0f);

    for (int block = 1; block <= 11; ++block)
        pair.next();

    pair.faded.setParameterValue (34, 0.0f);

    // From 11/22 back up to 1 over 22 blocks.
    for (int block = 1; block <= 21; ++block)
        EXPECT_NEAR (pair.next().first, 0.5 + 0.5 * block / 22.0, 1.0e-5) << block;
}

TEST (BypassFade, BelowTwoKilohertzTheBypassActsAtTheNextBlock)
{
    FadePair pair (1000.0);
    pair.faded.setParameterValue (34, 1.0f);
    EXPECT_TRUE (pair.next().second);
}

TEST (BypassFade, ABypassedStateLoadedBeforePreparationStartsBypassedWithoutAFade)
{
    Tavrel_freeAudioProcessor processor;
    const auto element = juce::parseXML ("<TAVRELFREE pluginVersion=\"112\" output_bypass=\"1\"/>");
    processor.readStateXml (element.get());
    processor.prepareToPlay (48000.0, testBlockSize);

    const auto out = run (processor, 0);
    EXPECT_TRUE (equalBitForBit (out, testBlock (0)));
}

TEST (Processor, EmptyBlocksAndExtraOutputChannelsAreHandled)
{
    Tavrel_freeAudioProcessor processor;
    processor.prepareToPlay (48000.0, testBlockSize);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    juce::AudioBuffer<float> wide (4, testBlockSize);
    wide.clear();
    for (int channel = 0; channel < 4; ++channel)
        juce::FloatVectorOperations::fill (wide.getWritePointer (channel), 0.25f, testBlockSize);

    processor.processBlock (wide, midi);

    for (int channel = 2; channel < 4; ++channel)
        EXPECT_EQ (wide.getMagnitude (channel, 0, testBlockSize), 0.0f) << channel;
}

TEST (Processor, BlocksOfAnyLengthUpToTheLargestHostBlocksRunWithoutFaults)
{
    Tavrel_freeAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    for (const int length : { 1, 7, 512, 4096, 8192, 3, 9000 })
    {
        auto block = TestSignals::sine (length, 440.0, 48000.0, 0.5f);
        processor.processBlock (block, midi);
        EXPECT_TRUE (TestSignals::allFinite (block)) << length;
    }
}

TEST (Processor, ConstructionGivesTheEngineEveryDefaultAndClosesItsUndoStep)
{
    Tavrel_freeAudioProcessor processor;
    SteppedClock clock (processor);

    EXPECT_TRUE (processor.isUndoStepOpen());
    clock.advance (50);
    EXPECT_FALSE (processor.isUndoStepOpen());
    EXPECT_TRUE (processor.isTimerRunning (VekParamBase::undoGroupTimer)) << "it watches for the next change";

    // The engine refreshes the meters every 70 ms.
    EXPECT_TRUE (processor.engine->isTimerRunning());
    EXPECT_EQ (processor.engine->getTimerInterval(), 70);

    // With every default in place the dry signal passes at unit gain until the first echo.
    processor.prepareToPlay (48000.0, 512);
    auto block = TestSignals::impulse (512, 0, 1.0f);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_FLOAT_EQ (block.getSample (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (block.getSample (1, 0), 1.0f);
}

TEST (Processor, TheSoundComesBackAfterNonFiniteInput)
{
    // One processor hears a burst of non-finite samples, the other silence in its place; once
    // the input is finite again, both sound the same.
    constexpr double rate = 48000.0;
    const auto lead = TestSignals::sine (96 * testBlockSize, 330.0, rate, 0.5f);
    const auto rest = TestSignals::sine ((int) rate * 3, 330.0, rate, 0.5f);

    juce::AudioBuffer<float> burst (2, 4 * testBlockSize), silence (2, 4 * testBlockSize);
    silence.clear();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 0.25f };

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < burst.getNumSamples(); ++i)
            burst.setSample (channel, i, bad[(i + channel) % 4]);

    auto runThrough = [] (Tavrel_freeAudioProcessor& processor, juce::AudioBuffer<float> buffer)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += testBlockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, testBlockSize);
            processor.processBlock (block, midi);
        }

        return buffer;
    };

    Tavrel_freeAudioProcessor hit, reference;
    juce::AudioBuffer<float> outputs[2];

    for (auto [processor, disturbance, output] : { std::tuple { &hit, &burst, &outputs[0] }, std::tuple { &reference, &silence, &outputs[1] } })
    {
        processor->prepareToPlay (rate, testBlockSize);
        runThrough (*processor, lead);
        runThrough (*processor, *disturbance);
        *output = runThrough (*processor, rest);
    }

    // The longest default delay is one second: after two, everything is finite and as loud.
    const auto from = (int) rate * 2, to = rest.getNumSamples();
    EXPECT_TRUE (TestSignals::allFinite (outputs[0], from));

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto level = TestSignals::rms (outputs[0].getReadPointer (channel), from, to);
        const auto expected = TestSignals::rms (outputs[1].getReadPointer (channel), from, to);
        EXPECT_GT (expected, 0.1) << channel;
        EXPECT_NEAR (level, expected, 0.01 * expected) << channel;
    }
}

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

    bool equalBitForBit (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < 2; ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) testBlockSize) != 0)
                return false;

        return true;
    }

    // The share of processed sound at the j-th sample after a switch, over a fade of `steps` x 512
    // samples from `from` to `to` (steps 0: no fade, the share stays at `to`).
    struct Fade
    {
        double from, to;
        int steps;

        bool hasArrived (int j) const { return j + 1 > steps * 512; }
        double share (int j) const { return hasArrived (j) ? to : from + (to - from) * (j + 1) / (steps * 512.0); }
    };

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

        // Runs the next `blocks` blocks and checks each sample against the crossover: the
        // processed sound times its share plus the input times the rest. Once the fade has
        // arrived, the output is the input or the processed sound, bit for bit. The reference
        // runs the blocks the faded engine ran (the crossed-over ones), so both engines stay alike.
        void expectCrossover (int blocks, const Fade& fade, const juce::String& what)
        {
            for (int block = 0; block < blocks; ++block, ++index)
            {
                const auto input = testBlock (index);
                const auto out = run (faded, index);
                const auto processed = equalBitForBit (out, input) ? input : run (reference, index);

                for (int channel = 0; channel < 2; ++channel)
                {
                    for (int i = 0; i < testBlockSize; ++i)
                    {
                        const int j = block * testBlockSize + i;
                        const double s = fade.share (j);
                        const float o = out.getSample (channel, i), p = processed.getSample (channel, i), x = input.getSample (channel, i);

                        if (fade.hasArrived (j))
                            ASSERT_TRUE (TestSignals::sameBits (o, s == 0.0 ? x : p)) << what << ", sample " << j << ", share " << s;
                        else
                            ASSERT_NEAR (o, s * p + (1.0 - s) * x, 1.0e-6) << what << ", sample " << j << ", share " << s;
                    }
                }
            }
        }

        Tavrel_freeAudioProcessor faded, reference;
        int index = 0;
    };

    // Blocks of the test's size that cover a fade of `steps` x 512 samples and `after` more.
    int blocksFor (int steps, int after = 5) { return steps * 512 / testBlockSize + after; }
}

// Switched on, the bypass crosses over sample by sample from the processed sound to the input
// over floor (0.0005 x rate) steps of 512 samples, the time it takes at 512-sample blocks; then
// the input passes bit for bit.
TEST (BypassFade, CrossesOverToTheInputOverItsTimeThenPassesItBitForBit)
{
    struct Case
    {
        double sampleRate;
        int steps; // floor (0.0005 * rate)
    };

    const Case cases[] = { { 44100.0, 22 }, { 48000.0, 24 }, { 96000.0, 48 }, { 22050.0, 11 } };

    for (const auto& c : cases)
    {
        FadePair pair (c.sampleRate);
        const auto what = juce::String (c.sampleRate) + " Hz";
        pair.expectCrossover (4, { 1.0, 1.0, 0 }, what + ", before");

        pair.faded.setParameterValue (34, 1.0f);
        pair.expectCrossover (blocksFor (c.steps), { 1.0, 0.0, c.steps }, what);
    }
}

TEST (BypassFade, CrossesBackFromBypassedAndEndsWithTheProcessedSoundAlone)
{
    FadePair pair (44100.0);
    pair.faded.setParameterValue (34, 1.0f);
    pair.expectCrossover (blocksFor (22), { 1.0, 0.0, 22 }, "out");

    pair.faded.setParameterValue (34, 0.0f);
    pair.expectCrossover (blocksFor (22), { 0.0, 1.0, 22 }, "back in");
}

TEST (BypassFade, AChangeHalfWayContinuesFromTheShareReached)
{
    FadePair pair (44100.0);
    pair.faded.setParameterValue (34, 1.0f);
    pair.expectCrossover (11 * 512 / testBlockSize, { 1.0, 0.0, 22 }, "out");

    // From 11/22 back up to 1 over 22 steps.
    pair.faded.setParameterValue (34, 0.0f);
    pair.expectCrossover (blocksFor (22), { 0.5, 1.0, 22 }, "back in");
}

TEST (BypassFade, BelowTwoKilohertzTheBypassActsAtTheNextBlock)
{
    FadePair pair (1000.0);
    pair.faded.setParameterValue (34, 1.0f);
    pair.expectCrossover (2, { 0.0, 0.0, 0 }, "1000 Hz");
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

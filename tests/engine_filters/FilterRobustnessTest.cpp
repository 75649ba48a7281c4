/*
 * Checks that the three post-filter units stay finite, bounded and consistent under awkward
 * conditions: block sizes from one sample to well past 8192, rates from 8000 to 384000 Hz,
 * non-finite audio or modulation samples, a modulation buffer shorter than the block, and rate
 * changes including ones that make no sense. A table of cases pairs a factory for each unit with a
 * flag for whether both modulation sources are switched on. runBlock feeds a unit a sine whose
 * phase is carried in a position counter, so blocks of changing size join into one continuous
 * signal. Steady-state gains are measured through UnitDriver and compared either across runs or
 * with the formulas in Expected.
 */
#include "FilterResponse.h"
#include "common/TestSignals.h"

#include "engine/PostFilter3BandEq.h"
#include "engine/PostFilterSvf.h"
#include "engine/PostFilterTilt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // One row of the unit table: a label for failure messages, a factory returning a fresh unit
    // with fixed settings, and whether the unit is told both modulation sources are on.
    struct UnitCase
    {
        const char* name;
        std::function<std::unique_ptr<PostFilterProcBase>()> create;
        bool modulated;
    };

    // Every setting index 0..5 is set; the gains at indices 0, 2 and 4 (0.9, 0.1, 0.8) are all
    // away from the centred 0.5 at which the EQ is flat, so each band shapes the signal.
    std::unique_ptr<PostFilterProcBase> makeEq()
    {
        auto eq = std::make_unique<PostFilter3BandEq>();
        const float values[] = { 0.9f, 0.3f, 0.1f, 0.5f, 0.8f, 0.4f };
        for (int index = 0; index < 6; ++index)
            eq->setParameter (index, values[index]);
        return eq;
    }

    // Indices 0..4 are cutoff, depth one, depth two, resonance and morph; resonance 0.95 gives a
    // damping of 1 - sqrt(0.95), about 0.025, close to the 0.005 floor, so the filter rings hard.
    std::unique_ptr<PostFilterProcBase> makeSvf()
    {
        auto svf = std::make_unique<PostFilterSvf>();
        const float values[] = { 0.6f, 0.9f, 0.2f, 0.95f, 0.4f };
        for (int index = 0; index < 5; ++index)
            svf->setParameter (index, values[index]);
        return svf;
    }

    // Index 0 is the tilt and index 1 the crossover, in the order Expected::tiltGain takes them.
    std::unique_ptr<PostFilterProcBase> makeTilt()
    {
        auto tilt = std::make_unique<PostFilterTilt>();
        tilt->setParameter (0, 0.9f);
        tilt->setParameter (1, 0.2f);
        return tilt;
    }

    // The state-variable filter appears twice so its modulated path is covered; every other row
    // runs with both sources off.
    const UnitCase units[] = {
        { "three-band EQ", makeEq, false },
        { "state-variable filter", makeSvf, false },
        { "state-variable filter, both sources", makeSvf, true },
        { "tilt", makeTilt, false },
    };

    // Runs one block of the given size: a sine on both channels, and for modulated cases a
    // slow sweep on both modulation sources.
    void runBlock (PostFilterProcBase& unit, bool modulated, juce::AudioBuffer<float>& audio,
                   juce::AudioBuffer<float>& modulation, int numSamples, int& position)
    {
        // With avoidReallocating set, shrinking the block keeps the existing memory; the old
        // contents don't matter because every sample is rewritten below.
        audio.setSize (2, numSamples, false, false, true);
        modulation.setSize (2, numSamples, false, false, true);

        for (int i = 0; i < numSamples; ++i, ++position)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                // Amplitude 0.5 at 0.031 rad per sample (about 218 Hz at 44100 Hz), the right
                // channel one radian ahead; position counts samples across calls, so the sine
                // continues from block to block.
                audio.setSample (ch, i, 0.5f * std::sin (0.031f * (float) position + (float) ch));
                // A slow sweep in -1 ... 1: channel 0 at 0.0007 rad per sample (about 4.9 Hz at
                // 44100 Hz), channel 1 twice as fast.
                modulation.setSample (ch, i, std::sin (0.0007f * (float) position * (float) (ch + 1)));
            }
        }

        // The single modulated flag is passed for both sources.
        unit.process (audio.getWritePointer (0), audio.getWritePointer (1), modulation, modulated, modulated, numSamples);
    }
}

// One unit per rate and case runs every size in order, so its state carries across block-size
// changes; the input peaks at 0.5, so a peak of 100 allows a gain of 200 before failing.
TEST (FilterUnits, AnyBlockSizeFrom1To8192AndBeyond)
{
    // Sizes sit on and around powers of two; the 1 after 8192 and the later 20000 exercise a tiny
    // block straight after a large one and growth well past 8192.
    const int sizes[] = { 1, 2, 3, 16, 17, 100, 511, 512, 513, 4095, 4096, 4097, 8191, 8192, 1, 8192, 8193, 20000, 5 };

    for (const double rate : { 8000.0, 44100.0, 384000.0 })
        for (const auto& u : units)
        {
            auto unit = u.create();
            unit->setSampleRate ((float) rate);
            juce::AudioBuffer<float> audio, modulation;
            int position = 0;

            for (const int size : sizes)
            {
                runBlock (*unit, u.modulated, audio, modulation, size, position);
                EXPECT_TRUE (TestSignals::allFinite (audio)) << u.name << ", " << rate << " Hz, block of " << size;
                EXPECT_LT (TestSignals::peak (audio), 100.0f) << u.name << ", " << rate << " Hz, block of " << size;
            }
        }
}

// A unit run in 512-sample blocks sets the reference gain at 1000 Hz; fresh units in blocks of 1
// up to 12000 must match it within one part in 10000.
TEST (FilterUnits, SteadyResponseDoesNotDependOnBlockSize)
{
    const double rate = 44100.0;

    for (const auto& u : units)
    {
        auto reference = u.create();
        reference->setSampleRate ((float) rate);
        UnitDriver referenceDriver (*reference, 512);
        referenceDriver.setModulation (0.3f, -0.1f, u.modulated, u.modulated);
        // The modulation values 0.3 and -0.1 only reach the unit in the modulated case, where both
        // flags are true.
        const double expected = referenceDriver.gainAt (1000.0, rate);

        for (const int blockSize : { 1, 7, 64, 8192, 12000 })
        {
            auto unit = u.create();
            unit->setSampleRate ((float) rate);
            UnitDriver driver (*unit, blockSize);
            driver.setModulation (0.3f, -0.1f, u.modulated, u.modulated);
            EXPECT_NEAR (driver.gainAt (1000.0, rate), expected, 1.0e-4 * expected) << u.name << ", blocks of " << blockSize;
        }
    }
}

// After a block with a non-finite sample the output is finite again, and the sound is back: by
// the end of the blocks that follow it is what a unit that never saw the bad block gives.
TEST (FilterUnits, OutputIsFiniteAndSoundingAgainOnceTheInputIs)
{
    // Each of the three non-finite values is injected into its own fresh pair of units.
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (const auto& u : units)
        for (const float bad : poison)
        {
            // The poisoned unit and its untouched twin get the same settings, rate and 256-sample
            // warm-up, and keep separate position counters that advance in step, so both see the
            // same signal throughout.
            auto unit = u.create();
            auto untouched = u.create();
            unit->setSampleRate (48000.0f);
            untouched->setSampleRate (48000.0f);
            juce::AudioBuffer<float> audio, modulation, reference, referenceModulation;
            int position = 0, referencePosition = 0;
            runBlock (*unit, u.modulated, audio, modulation, 256, position);
            runBlock (*untouched, u.modulated, reference, referenceModulation, 256, referencePosition);

            // A poisoned sample in the middle of a silent block; the other unit gets the block
            // without it.
            for (auto* block : { &audio, &reference })
            {
                // Resized without reallocating and cleared, so both blocks are silent; the poison
                // goes only into the first.
                block->setSize (2, 256, false, false, true);
                block->clear();
            }
            // The left channel is poisoned at sample 100 and the right at sample 101; the
            // modulation buffers still hold the warm-up block, the same for both units.
            audio.setSample (0, 100, bad);
            audio.setSample (1, 101, bad);
            unit->process (audio.getWritePointer (0), audio.getWritePointer (1), modulation, u.modulated, u.modulated, 256);
            untouched->process (reference.getWritePointer (0), reference.getWritePointer (1), referenceModulation,
                                u.modulated, u.modulated, 256);

            // Blocks of 1, 300 and 4096 samples follow, 4397 in all, so the unit must recover
            // across a one-sample block as well as long ones.
            for (const int size : { 1, 300, 4096 })
            {
                runBlock (*unit, u.modulated, audio, modulation, size, position);
                runBlock (*untouched, u.modulated, reference, referenceModulation, size, referencePosition);
                EXPECT_TRUE (TestSignals::allFinite (audio)) << u.name << " after " << bad << ", block of " << size;
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                // Levels are compared over the late part of the final 4096-sample block, with 1%
                // tolerance against the twin that never saw the bad value.
                const double level = TestSignals::rms (audio.getReadPointer (ch), 3072, 4096);
                const double expected = TestSignals::rms (reference.getReadPointer (ch), 3072, 4096);
                EXPECT_NEAR (level, expected, 0.01 * expected) << u.name << " after " << bad << ", channel " << ch;
            }
        }
}

// Indices 1 and 2 at 1.0 and 0.0 give the two sources depths of +1 and -1 (the pairing
// ModulationMovesTheCutoff uses), so both poisoned sources act on the cutoff at full depth.
TEST (StateVariableFilter, PoisonedModulationLeavesTheOutputFinite)
{
    PostFilterSvf svf;
    svf.setParameter (1, 1.0f);
    svf.setParameter (2, 0.0f);
    svf.setSampleRate (44100.0f);

    juce::AudioBuffer<float> audio (2, 512), modulation (2, 512);
    for (int block = 0; block < 50; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            audio.setSample (0, i, std::sin (0.02f * (float) i));
            audio.setSample (1, i, std::cos (0.02f * (float) i));
            // Source one alternates NaN and 1e30, source two has minus infinity every third sample
            // and -1e30 otherwise.
            modulation.setSample (0, i, i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1.0e30f);
            modulation.setSample (1, i, i % 3 == 0 ? -std::numeric_limits<float>::infinity() : -1.0e30f);
        }

        svf.process (audio.getWritePointer (0), audio.getWritePointer (1), modulation, true, true, 512);
        ASSERT_TRUE (TestSignals::allFinite (audio)) << "block " << block;
        // Over the second half of each block the output must still exceed 0.01, so passing the
        // test by going silent fails; ASSERT stops at the first bad block.
        ASSERT_GT (audio.getMagnitude (0, 256, 256), 0.01f) << "block " << block << ": the signal still passes";
    }
}

// A 16-sample modulation buffer with a 1024-sample block: the unit told both sources are on must
// give exactly what an identical unit told they are off gives, sample for sample; neither has a
// rate set, so both run at their default.
TEST (StateVariableFilter, SourceWhoseBufferIsTooShortIsNotUsed)
{
    PostFilterSvf shortSources, noSources;
    for (auto* svf : { &shortSources, &noSources })
    {
        svf->setParameter (1, 1.0f);
        svf->setParameter (2, 1.0f);
    }

    juce::AudioBuffer<float> audio (2, 1024), modulation (2, 16);
    modulation.clear();
    for (int i = 0; i < 1024; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, std::sin (0.03f * (float) i));
    auto reference = audio;

    shortSources.process (audio.getWritePointer (0), audio.getWritePointer (1), modulation, true, true, 1024);
    noSources.process (reference.getWritePointer (0), reference.getWritePointer (1), modulation, false, false, 1024);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (audio.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

// One unit has its work buffers grown to 30000 samples beforehand and the other does not; each
// then takes a single 30000-sample modulated block, and both outputs must stay finite.
TEST (StateVariableFilter, ModulatedBlocksLongerThanTheWorkBufferStayInBounds)
{
    PostFilterSvf grown, pieces;
    for (auto* svf : { &grown, &pieces })
    {
        svf->setParameter (1, 1.0f);
        svf->setParameter (2, 0.0f);
        svf->setSampleRate (44100.0f);
    }
    grown.growWorkBuffers (30000);

    juce::AudioBuffer<float> audio (2, 30000), modulation (2, 30000);
    for (int i = 0; i < 30000; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            audio.setSample (ch, i, std::sin (0.05f * (float) i));
            modulation.setSample (ch, i, std::sin (0.001f * (float) (i * (ch + 1))));
        }
    auto copy = audio;

    grown.process (audio.getWritePointer (0), audio.getWritePointer (1), modulation, true, true, 30000);
    pieces.process (copy.getWritePointer (0), copy.getWritePointer (1), modulation, true, true, 30000);

    EXPECT_TRUE (TestSignals::allFinite (audio));
    EXPECT_TRUE (TestSignals::allFinite (copy));
}

// Each unit keeps its settings through rate changes, its response following the new rate, and
// ignores a rate of 0, below 0 or not finite: it goes on at the rate it had.
TEST (FilterUnits, RateChangesKeepTheSettingsAndRatesThatMakeNoSenseAreIgnored)
{
    // Captured by reference in the EQ case's lambdas, so the factory and the expected gain use the
    // same six values.
    const Expected::EqSettings eqSettings { 0.2f, 0.6f, 0.9f, 0.4f, 0.7f, 0.3f };

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<PostFilterProcBase>()> create;
        std::function<double (double hz, double rate)> expected;
        std::vector<double> rates;
        std::vector<double> probes;
    };

    // Each case gives a factory, its expected gain as a function of frequency and rate, a sequence
    // of rates to switch through, and probe frequencies; each last rate differs from the first
    // two.
    const Case cases[] = {
        { "three-band EQ",
          [&] { auto eq = std::make_unique<PostFilter3BandEq>();
                for (int index = 0; index < 6; ++index)
                    eq->setParameter (index, eqSettings[(size_t) index]);
                return std::unique_ptr<PostFilterProcBase> (std::move (eq)); },
          [&] (double hz, double rate) { return Expected::threeBandGain (eqSettings, hz, rate); },
          { 44100.0, 96000.0, 48000.0 }, { 60.0, 1000.0, 8000.0 } },
        { "state-variable filter",
          [] { auto svf = std::make_unique<PostFilterSvf>();
               svf->setParameter (0, 0.7f);
               svf->setParameter (3, 0.6f);
               svf->setParameter (4, 0.3f);
               return std::unique_ptr<PostFilterProcBase> (std::move (svf)); },
          [] (double hz, double rate) { return Expected::svfGain (Expected::svfCutoffHz (0.7), Expected::svfDamping (0.6),
                                                                  Expected::svfMix (0.3f), hz, rate); },
          { 44100.0, 96000.0, 32000.0 }, { 200.0, 2000.0, 9000.0 } },
        { "tilt",
          [] { auto tilt = std::make_unique<PostFilterTilt>();
               tilt->setParameter (0, 0.85f);
               tilt->setParameter (1, 0.3f);
               return std::unique_ptr<PostFilterProcBase> (std::move (tilt)); },
          [] (double hz, double rate) { return Expected::tiltGain (0.85, 0.3, hz, rate); },
          { 44100.0, 96000.0, 22050.0 }, { 50.0, 800.0, 8000.0 } },
    };

    for (const auto& c : cases)
    {
        auto unit = c.create();
        // One unit and driver serve every rate: setSampleRate is called on the same instance, so
        // the settings made by the factory have to survive each change.
        UnitDriver driver (*unit);

        for (const double rate : c.rates)
        {
            unit->setSampleRate ((float) rate);

            for (const double hz : c.probes)
            {
                const double expected = c.expected (hz, rate);
                const double measured = driver.gainAt (hz, rate);
                EXPECT_TRUE (Expected::close (measured, expected))
                    << c.name << ", " << rate << " Hz rate, at " << hz << " Hz: " << measured << " against " << expected;
            }
        }

        // Zero, a negative rate, NaN and infinity in turn; afterwards the gain at the middle probe
        // must still match the last valid rate.
        for (const float bad : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
            unit->setSampleRate (bad);

        // The middle probe is 1000, 2000 or 800 Hz for the EQ, state-variable filter and tilt.
        const double lastRate = c.rates.back(), probe = c.probes[1];
        EXPECT_TRUE (Expected::close (driver.gainAt (probe, lastRate), c.expected (probe, lastRate)))
            << c.name << " after rates that make no sense";
    }
}

/*
 * Tests Tavrel_PostFilterProc. With the filter off, the output must be bit-identical to the input.
 * With it on, a measured sine gain must match the product of two one-pole magnitudes. The first
 * switch-on must sweep both cutoffs up from zero. The filter type, a host reset and other units'
 * parameters must leave the high/low-pass output untouched. makePostFilter follows the stage's
 * setup order and applies settings either before or after prepareToPlay, so that both orders can
 * be compared. Comparisons are bit for bit with TestSignals::sameBits, or against double-precision
 * one-pole references.
 */
#include "EngineTestSupport.h"
#include "common/TestSignals.h"
#include "engine/Tavrel_PostFilterProc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using EngineTest::Setting;

    // beforePreparation is applied between initialise and prepareToPlay, and afterPreparation once
    // the stage is prepared.
    std::unique_ptr<Tavrel_PostFilterProc> makePostFilter (double rate, const std::vector<Setting>& beforePreparation,
                                                           const std::vector<Setting>& afterPreparation = {})
    {
        auto stage = std::make_unique<Tavrel_PostFilterProc>();
        stage->syncSampleRate();
        stage->initialise();
        for (const auto& s : beforePreparation)
            stage->parameterChanged (s.id, s.value);
        stage->prepareToPlay (rate, 256);
        for (const auto& s : afterPreparation)
            stage->parameterChanged (s.id, s.value);
        return stage;
    }

    // A seeded juce::Random makes equal seeds give identical buffers. Each sample lies in [-1, 1).
    juce::AudioBuffer<float> noise (int length, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }
}

TEST (PostFilter, OffLeavesTheBlockBitIdentical)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        // postfilter_onoff is never set here, so the stage is off. The most extreme cutoffs would
        // make any filtering visible.
        auto stage = makePostFilter (rate, { { "postfilter_hplp_locut", 1.0f }, { "postfilter_hplp_hicut", 0.0f } });
        const auto input = noise (5000, 1);
        auto output = input;
        // Blocks of 333 do not divide 5000 evenly, so the run ends with a 5-sample block.
        EngineTest::processInBlocks (*stage, output, 333);
        EXPECT_TRUE (TestSignals::sameBits (input, output)) << rate;
    }
}

// Each case measures a sine through the switched-on filter, with the cutoffs set before the
// first preparation (at a rate other than 44100 Hz too) or after it.
TEST (PostFilter, CutoffsFollowTheirMappings)
{
    // For the corner cases, each test frequency sits exactly on the cutoff that the same mapping
    // gives.
    struct Case { const char* name; float lowCut; float highCut; double frequency; };
    const Case cases[] = {
        { "open, 1 kHz", 0.0f, 1.0f, 1000.0 },
        { "low cut 0.5 at its corner", 0.5f, 1.0f, 20.0 + 3780.0 * EngineTest::levelCurve (0.5) },
        { "high cut 0.5 at its corner", 0.0f, 0.5f, 300.0 + 16700.0 * EngineTest::levelCurve (0.5) },
        { "crossed corners, 1 kHz", 1.0f, 0.0f, 1000.0 },
        { "crossed corners, 300 Hz", 1.0f, 0.0f, 300.0 },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const bool setBeforePreparation : { true, false })
            for (const auto& c : cases)
            {
                const std::vector<Setting> settings { { "postfilter_onoff", 1.0f }, { "postfilter_hplp_locut", c.lowCut },
                                                      { "postfilter_hplp_hicut", c.highCut } };
                // The settings go in either before the first preparation or after it. Both orders
                // must give the same measured gain at every rate.
                auto stage = setBeforePreparation ? makePostFilter (rate, settings) : makePostFilter (rate, {}, settings);

                const int length = (int) rate;
                auto buffer = EngineTest::sineBurst (length, c.frequency, rate, 0.5f, 0, length);
                EngineTest::processInBlocks (*stage, buffer, 256);

                // Going by the switch-on test below, a setting of 0 maps to 20 Hz and a high cut
                // of 1 maps to 300 + 16700 = 17000 Hz.
                const double lowCut = 20.0 + 3780.0 * EngineTest::levelCurve (c.lowCut);
                const double highCut = 300.0 + 16700.0 * EngineTest::levelCurve (c.highCut);
                const double expected = EngineTest::highPassMagnitude (lowCut, c.frequency, rate)
                                        * EngineTest::lowPassMagnitude (highCut, c.frequency, rate);
                // The amplitude is measured over the second half, after the glides have settled,
                // and divided by the input amplitude of 0.5. The tolerance is 0.1 % of the
                // expected gain.
                const double measured = EngineTest::sineAmplitude (buffer, 0, length / 2, length, c.frequency, rate) / 0.5;
                EXPECT_NEAR (measured, expected, expected * 1.0e-3)
                    << c.name << " at " << rate << (setBeforePreparation ? ", set before preparation" : ", set after preparation");
            }
}

// Switched on for the first time after start-up at 44100 Hz, both cutoffs glide up from 0 over
// 22 steps of 512 samples, keeping through each step the cutoffs it ends on, as 512-sample blocks
// do: 20/22 Hz and 17000/22 Hz through the first 512 samples, whatever the block size.
TEST (PostFilter, FirstSwitchOnSweepsUpFromZero)
{
    for (const int blockSize : { 64, 512 })
    {
        auto stage = makePostFilter (44100.0, { { "postfilter_hplp_locut", 0.0f }, { "postfilter_hplp_hicut", 1.0f } },
                                     { { "postfilter_onoff", 1.0f } });
        // After the first of 22 steps, each cutoff is 1/22 of its target: about 0.909 Hz and 772.7
        // Hz.
        const float reached = 1.0f / 22.0f;
        EngineTest::OnePoleInDouble lowCut, highCut;
        lowCut.g = EngineTest::onePoleCoefficientInFloat (20.0f * reached, 44100.0f);
        highCut.g = EngineTest::onePoleCoefficientInFloat (17000.0f * reached, 44100.0f);

        // The reference holds the first step's coefficients for all 512 samples. Blocks of 64 must
        // therefore match blocks of 512 sample for sample.
        constexpr int firstStep = 512;
        auto block = EngineTest::sineBurst (firstStep, 3000.0, 44100.0, 0.5f, 0, firstStep);
        std::vector<double> expected;
        for (int i = 0; i < firstStep; ++i)
            expected.push_back (highCut.lowPass (lowCut.highPass (block.getSample (0, i))));

        EngineTest::processInBlocks (*stage, block, blockSize);

        // Only the left channel is compared.
        for (int i = 0; i < firstStep; ++i)
            ASSERT_NEAR (block.getSample (0, i), expected[(size_t) i], 1.0e-6) << "blocks of " << blockSize << ", sample " << i;
    }
}

TEST (PostFilter, FilterTypeAndHostResetLeaveTheHpLpUnitRunning)
{
    const std::vector<Setting> on { { "postfilter_onoff", 1.0f }, { "postfilter_hplp_locut", 0.3f }, { "postfilter_hplp_hicut", 0.6f } };
    auto reference = makePostFilter (48000.0, on);
    // The filter type is set after preparation, on a stage that is already switched on.
    auto typed = makePostFilter (48000.0, on, { { "postfilter_filtertype", 3.0f } });
    auto reset = makePostFilter (48000.0, on);

    auto a = noise (4096, 2), b = a, c = a;
    EngineTest::processInBlocks (*reference, a, 256);
    EngineTest::processInBlocks (*typed, b, 256);
    // Blocks of 2048 followed by reset() must leave this stage exactly where the reference is
    // after the same noise in blocks of 256. So neither the block size nor the reset may change
    // the filter state or the glides.
    EngineTest::processInBlocks (*reset, c, 2048);
    reset->reset();
    auto more = noise (4096, 3), moreReference = more;
    EngineTest::processInBlocks (*reset, more, 256);
    EngineTest::processInBlocks (*reference, moreReference, 256);

    EXPECT_TRUE (TestSignals::sameBits (a, b));
    EXPECT_TRUE (TestSignals::sameBits (more, moreReference));
}

TEST (PostFilter, OtherUnitsTakeTheirSettingsWithoutTouchingTheSound)
{
    auto reference = makePostFilter (48000.0, { { "postfilter_onoff", 1.0f } });
    auto probed = makePostFilter (48000.0, { { "postfilter_onoff", 1.0f } });
    // The list includes an id the stage does not know, which must be taken without effect, like
    // the other units' settings.
    for (const char* id : { "postfilter_threeband_lowgain", "postfilter_threeband_midfreq", "postfilter_svf_cf",
                            "postfilter_svf_cfmod1", "postfilter_svf_reso", "postfilter_tilt_tilt", "postfilter_tilt_crossfreq",
                            "postfilter_unknown" })
        probed->parameterChanged (id, 0.8f);

    auto a = noise (4096, 4), b = a;
    EngineTest::processInBlocks (*reference, a, 256);
    EngineTest::processInBlocks (*probed, b, 256);
    EXPECT_TRUE (TestSignals::sameBits (a, b));
}

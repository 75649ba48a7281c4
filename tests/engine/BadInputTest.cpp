#include "EngineTestSupport.h"
#include "common/AllocationCounter.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
    using EngineTest::Setting;
    using Settings = std::vector<Setting>;

    // The three stages in the order of the wet path, run as the engine runs them, with the
    // engine's halving and doubling around the delay.
    struct WetPath
    {
        explicit WetPath (double rate)
        {
            input.syncSampleRate();
            input.initialise();
            postFilter.syncSampleRate();
            postFilter.initialise();
            postFilter.parameterChanged ("postfilter_onoff", 1.0f);
            for (auto* stage : stages)
                stage->prepareToPlay (rate, 512);
            delay.setPlayHead (&playHead);
        }

        // The IDs are made once, as the engine does, so that applying them allocates nothing.
        void prepareSettings (const Settings& settings)
        {
            for (const auto& s : settings)
                pending.push_back ({ juce::String (s.id), s.value });
        }

        // What the audio thread does: parameter changes, then the block.
        void applySettings()
        {
            for (const auto& [id, value] : pending)
                for (auto* stage : stages)
                    stage->parameterChanged (id, value);
        }

        void process (juce::AudioBuffer<float>& block, int numSamples)
        {
            EngineTest::processBlock (input, block, numSamples);
            delay.startBlock();

            for (int offset = 0, length = 0; offset < numSamples; offset += length)
            {
                length = juce::jmin (numSamples - offset, delay.samplesToStepEnd());
                delay.startPiece (length, 0.5f, 2.0f);
                delay.processPiece (block.getWritePointer (0, offset), block.getWritePointer (1, offset), length);
            }
            EngineTest::processBlock (postFilter, block, numSamples);
        }

        Tavrel_InProc input;
        Tavrel_DelayModeMainProc delay;
        Tavrel_PostFilterProc postFilter;
        const std::array<VekFxProcessorBase*, 3> stages { &input, &delay, &postFilter };
        EngineTest::TestPlayHead playHead;
        std::vector<std::pair<juce::String, float>> pending;
    };

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // longestDelay: the longest time in seconds after which an input is heard.
    struct Scenario { const char* name; Settings settings; double bpm; double longestDelay; };

    const Scenario scenarios[] = {
        { "shortest time, full feedback", { { "simple_timerange", 0.0f }, { "simple_delaytime", 0.0f }, { "delayshared_feedback", 1.0f },
                                            { "delayshared_xfeedback", 1.0f }, { "simple_timeoffset", 1.0f }, { "delayshared_fbhp", 1.0f },
                                            { "delayshared_fblp", 0.0f }, { "delaymain_gain", 1.0f } }, 120.0, 0.04 },
        { "longest time, ping-pong", { { "simple_timerange", 2.0f }, { "simple_delaytime", 1.0f }, { "simple_timepingpong", 1.0f },
                                       { "simple_timeoffset", 1.0f }, { "delayshared_feedback", 1.0f } }, 120.0, 6.4 },
        { "fastest sync", { { "simple_timesync", 1.0f }, { "simple_delaytime", 0.0f }, { "delayshared_feedback", 1.0f } }, 999.0, 0.03 },
        { "slowest sync, ping-pong", { { "simple_timesync", 1.0f }, { "simple_delaytime", 1.0f }, { "simple_timepingpong", 1.0f } }, 30.0, 8.0 },
        { "values outside their ranges", { { "simple_delaytime", 1.0e30f }, { "delayshared_feedback", -5.0f }, { "delayshared_xfeedback", 7.0f },
                                           { "delayshared_fbhp", 1.0e9f }, { "delayshared_fblp", -1.0e9f }, { "delaymain_gain", 50.0f },
                                           { "delaymain_pan", 3.0f }, { "delaymain_out", -2.0f }, { "simple_timerange", 1.0e12f },
                                           { "simple_timeoffset", 400.0f }, { "input_level", 1.0e6f }, { "input_hp", 1.0e30f },
                                           { "input_drive", -1.0e30f }, { "postfilter_hplp_locut", 1.0e30f } }, 1.0e-30, 4.0 },
        { "non-finite values", { { "simple_delaytime", notANumber }, { "delayshared_feedback", infinity }, { "delayshared_fbhp", -infinity },
                                 { "delaymain_gain", notANumber }, { "input_level", notANumber }, { "input_lp", infinity },
                                 { "postfilter_hplp_hicut", notANumber }, { "simple_timerange", notANumber } }, notANumber, 0.32 },
    };

    class BadInputAtRate : public ::testing::TestWithParam<double> {};

    float steadyInput (int at) { return 0.8f * std::sin (0.05f * (float) at); }

    // Scenarios whose delays are short enough to hear the sound come back soon; the long ones'
    // recovery is checked through the engine (EngineRecovery).
    bool soundBackIsChecked (const Scenario& scenario) { return scenario.longestDelay < 1.0; }

    // The run of one scenario: blocks of random lengths from 1 to 20000 with a burst of NaN and
    // infinity in the input (unless clean), then, where the sound is checked, blocks of 512 for
    // long enough that every read reaches past the last of those blocks. (A block that took a NaN
    // fills the lines with silence to its end: the filter states it poisoned are put back to
    // rest at the next block.)
    struct Run
    {
        juce::AudioBuffer<float> output;
        int burstTo = 0, allocations = 0;
        bool finiteAfterBurst = true;
    };

    Run runScenario (const Scenario& scenario, double rate, bool clean)
    {
        WetPath path (rate);
        path.playHead.bpm = scenario.bpm;
        path.prepareSettings (scenario.settings);
        juce::Random random (7);
        juce::AudioBuffer<float> block (2, 20000);

        const int randomBlocks = (int) (0.6 * rate);
        const int total = randomBlocks + (soundBackIsChecked (scenario) ? (int) ((std::max (scenario.longestDelay, 0.32) + 0.3) * rate) : 0);
        const int burstFrom = randomBlocks / 3;
        Run run;
        run.burstTo = burstFrom + (int) (0.01 * rate);
        run.output.setSize (2, total);

        for (int start = 0; start < total;)
        {
            const int pick = random.nextInt (10);
            const int n = start >= randomBlocks ? juce::jmin (total - start, 512)
                        : juce::jmin (randomBlocks - start, pick == 0 ? 10000 + random.nextInt (10000) : 1 + random.nextInt (8192));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const int at = start + i;
                    const bool bad = ! clean && at >= burstFrom && at < run.burstTo;
                    block.setSample (ch, i, bad ? ((at & 1) != 0 ? notANumber : (ch == 0 ? infinity : -infinity)) : steadyInput (at));
                }

            {
                const AllocationCounter counter;
                path.applySettings();
                path.process (block, n);
                run.allocations += counter.allocations();
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                run.output.copyFrom (ch, start, block, ch, 0, n);
                for (int i = 0; i < n; ++i)
                    if (start + i >= run.burstTo && ! std::isfinite (block.getSample (ch, i)))
                        run.finiteAfterBurst = false;
            }

            start += n;
        }

        return run;
    }
}

// Any block length from 1 to past the prepared size, extreme settings, NaN and infinity in the
// input: no access outside a buffer (the sanitizer build checks that), no allocation while
// processing, finite output once the input is finite again, and (where the delays are short)
// the sound back: once blocks of finite input have followed for one longest delay, the wet path
// is as loud as in a run without the burst.
TEST_P (BadInputAtRate, WetPathSurvivesEverything)
{
    const double rate = GetParam();

    for (const auto& scenario : scenarios)
    {
        const auto poisoned = runScenario (scenario, rate, false);
        EXPECT_EQ (poisoned.allocations, 0) << scenario.name << " at " << rate;
        EXPECT_TRUE (poisoned.finiteAfterBurst) << scenario.name << " at " << rate;

        if (! soundBackIsChecked (scenario))
            continue;

        const auto clean = runScenario (scenario, rate, true);

        const int total = poisoned.output.getNumSamples(), window = (int) (0.1 * rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const double level = TestSignals::rms (poisoned.output.getReadPointer (ch), total - window, total);
            const double cleanLevel = TestSignals::rms (clean.output.getReadPointer (ch), total - window, total);
            EXPECT_GE (level, 0.5 * cleanLevel) << scenario.name << " at " << rate << ", channel " << ch;
            EXPECT_GT (cleanLevel, 1.0e-3) << scenario.name << " at " << rate << ", channel " << ch;
        }
    }
}

// The 44.1 kHz multiples above 44.1 kHz would add nothing to their 48 kHz neighbours.
INSTANTIATE_TEST_SUITE_P (Rates, BadInputAtRate,
                          ::testing::Values (8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0),
                          [] (const ::testing::TestParamInfo<double>& info) { return std::to_string ((int) info.param); });

// The delay echoes finite input again once a NaN burst has passed through its lines.
TEST (BadInput, DelayRecoversFromNonFiniteInput)
{
    const double rate = 48000.0;
    auto stage = std::make_unique<Tavrel_DelayModeMainProc>();
    stage->parameterChanged ("delayshared_feedback", 0.9f);
    stage->prepareToPlay (rate, 256);

    auto buffer = EngineTest::sineBurst ((int) (3.0 * rate), 440.0, rate, 0.5f, 0, (int) (3.0 * rate));
    for (int i = (int) rate; i < (int) rate + 300; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, (i & 1) != 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity());

    EngineTest::processInBlocks (*stage, buffer, 256);

    EXPECT_TRUE (TestSignals::allFinite (buffer));
    EXPECT_GT (buffer.getMagnitude ((int) (2.5 * rate), (int) (0.5 * rate)), 0.1f);
}

TEST (BadInput, AllocationCounterSeesAnAllocation)
{
    const AllocationCounter counter;
    auto* probe = new std::vector<float> (16);
    delete probe;
    EXPECT_EQ (counter.allocations(), 2);
}

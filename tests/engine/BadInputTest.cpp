#include "EngineTestSupport.h"
#include "common/AllocationCounter.h"
#include "common/TestSignals.h"
#include "engine/Tavrel_DelayModeMainProc.h"
#include "engine/Tavrel_InProc.h"
#include "engine/Tavrel_PostFilterProc.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
    struct Setting { const char* id; float value; };
    using Settings = std::vector<Setting>;

    // The three stages in the order of the wet path, with the engine's halving and doubling
    // around the delay.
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
            modulation.clear();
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
            bool sourceOneOn = false, sourceTwoOn = false;
            input.processStage (block, midi, modulation, &sourceOneOn, &sourceTwoOn, numSamples);
            block.applyGain (0, numSamples, 0.5f);
            delay.processStage (block, midi, modulation, &sourceOneOn, &sourceTwoOn, numSamples);
            block.applyGain (0, numSamples, 2.0f);
            postFilter.processStage (block, midi, modulation, &sourceOneOn, &sourceTwoOn, numSamples);
        }

        Tavrel_InProc input;
        Tavrel_DelayModeMainProc delay;
        Tavrel_PostFilterProc postFilter;
        const std::array<VekFxProcessorBase*, 3> stages { &input, &delay, &postFilter };
        EngineTest::TestPlayHead playHead;
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> modulation { 2, 512 };
        std::vector<std::pair<juce::String, float>> pending;
    };

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    struct Scenario { const char* name; Settings settings; double bpm; };

    const Scenario scenarios[] = {
        { "shortest time, full feedback", { { "simple_timerange", 0.0f }, { "simple_delaytime", 0.0f }, { "delayshared_feedback", 1.0f },
                                            { "delayshared_xfeedback", 1.0f }, { "simple_timeoffset", 1.0f }, { "delayshared_fbhp", 1.0f },
                                            { "delayshared_fblp", 0.0f }, { "delaymain_gain", 1.0f } }, 120.0 },
        { "longest time, ping-pong", { { "simple_timerange", 2.0f }, { "simple_delaytime", 1.0f }, { "simple_timepingpong", 1.0f },
                                       { "simple_timeoffset", 1.0f }, { "delayshared_feedback", 1.0f } }, 120.0 },
        { "fastest sync", { { "simple_timesync", 1.0f }, { "simple_delaytime", 0.0f }, { "delayshared_feedback", 1.0f } }, 999.0 },
        { "slowest sync, ping-pong", { { "simple_timesync", 1.0f }, { "simple_delaytime", 1.0f }, { "simple_timepingpong", 1.0f } }, 30.0 },
        { "values outside their ranges", { { "simple_delaytime", 1.0e30f }, { "delayshared_feedback", -5.0f }, { "delayshared_xfeedback", 7.0f },
                                           { "delayshared_fbhp", 1.0e9f }, { "delayshared_fblp", -1.0e9f }, { "delaymain_gain", 50.0f },
                                           { "delaymain_pan", 3.0f }, { "delaymain_out", -2.0f }, { "simple_timerange", 1.0e12f },
                                           { "simple_timeoffset", 400.0f }, { "input_level", 1.0e6f }, { "input_hp", 1.0e30f },
                                           { "input_drive", -1.0e30f }, { "postfilter_hplp_locut", 1.0e30f } }, 1.0e-30 },
        { "non-finite values", { { "simple_delaytime", notANumber }, { "delayshared_feedback", infinity }, { "delayshared_fbhp", -infinity },
                                 { "delaymain_gain", notANumber }, { "input_level", notANumber }, { "input_lp", infinity },
                                 { "postfilter_hplp_hicut", notANumber }, { "simple_timerange", notANumber } }, notANumber },
    };

    const double badRates[] = { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                                176400.0, 192000.0, 352800.0, 384000.0 };
}

// Any rate, any block length from 1 to past the prepared size, extreme settings, NaN and
// infinity in the input: no access outside a buffer (the sanitizer build checks that), no
// allocation while processing, and finite output once the input is finite again.
TEST (BadInput, WetPathSurvivesEverything)
{
    for (const double rate : badRates)
        for (const auto& scenario : scenarios)
        {
            WetPath path (rate);
            path.playHead.bpm = scenario.bpm;
            path.prepareSettings (scenario.settings);
            juce::Random random (7);
            juce::AudioBuffer<float> block (2, 20000);

            const int total = (int) (0.6 * rate);
            const int burstFrom = total / 3, burstTo = burstFrom + (int) (0.01 * rate);
            int allocations = 0;
            bool finiteAfterBurst = true;

            for (int start = 0; start < total;)
            {
                const int pick = random.nextInt (10);
                const int n = juce::jmin (total - start, pick == 0 ? 10000 + random.nextInt (10000) : 1 + random.nextInt (8192));

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const int at = start + i;
                        const bool bad = at >= burstFrom && at < burstTo;
                        block.setSample (ch, i, bad ? ((at & 1) != 0 ? notANumber : (ch == 0 ? infinity : -infinity))
                                                    : 0.8f * std::sin (0.05f * (float) at));
                    }

                {
                    const AllocationCounter counter;
                    path.applySettings();
                    path.process (block, n);
                    allocations += counter.allocations();
                }

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        if (start + i >= burstTo && ! std::isfinite (block.getSample (ch, i)))
                            finiteAfterBurst = false;

                start += n;
            }

            EXPECT_EQ (allocations, 0) << scenario.name << " at " << rate;
            EXPECT_TRUE (finiteAfterBurst) << scenario.name << " at " << rate;
        }
}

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

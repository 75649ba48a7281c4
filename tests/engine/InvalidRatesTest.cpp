/*
 * Checks that preparing each audio stage, and the whole engine, a second time at a rate of zero, a
 * negative rate, NaN or infinity leaves its output unchanged bit for bit. makeStage builds a
 * stage, applies its settings and prepares it at 48 kHz. outputAfter may then prepare it once more
 * at the bad rate, checks that the reported rate is still 48 kHz, and runs one second of noise
 * through it. Each case's run without a bad rate serves as the reference for its four bad-rate
 * runs.
 */
#include "EngineTestSupport.h"
#include "common/EngineHarness.h"
#include "common/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace
{
    // Every stage and the engine are prepared at this rate and block size, so a bad preparation
    // always has a known rate to fall back on.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    // The calls go in a fixed order: sync the rate, initialise, apply the settings, then prepare.
    // The settings are therefore in place before the first preparation at 48 kHz.
    template <typename Stage>
    std::unique_ptr<Stage> makeStage (std::initializer_list<std::pair<const char*, float>> settings)
    {
        auto stage = std::make_unique<Stage>();
        stage->syncSampleRate();
        stage->initialise();
        for (const auto& [id, value] : settings)
            stage->parameterChanged (id, value);
        stage->prepareToPlay (rate, blockSize);
        return stage;
    }

    // Noise through a unit prepared at 48 kHz and then, if given, once more at a rate that makes
    // no sense.
    template <typename Unit, typename Make, typename Run>
    juce::AudioBuffer<float> outputAfter (std::optional<double> badRate, Make make, Run run)
    {
        std::unique_ptr<Unit> unit = make();
        if (badRate.has_value())
            unit->prepareToPlay (*badRate, blockSize);
        // This checks both paths: after a plain preparation, and after one at a bad rate, the unit
        // must still report 48000.
        EXPECT_EQ (unit->getSampleRate(), rate);

        // Casting rate to int gives 48000 samples, which is one second at 48 kHz.
        auto buffer = EngineHarness::noise ((int) rate, 0.5f, 3);
        run (*unit, buffer);
        return buffer;
    }

    template <typename Stage>
    juce::AudioBuffer<float> stageOutputAfter (std::optional<double> badRate, std::initializer_list<std::pair<const char*, float>> settings)
    {
        // The make lambda captures settings by reference. This holds because outputAfter calls it
        // at once, while the caller's braced list is still alive.
        return outputAfter<Stage> (badRate, [&] { return makeStage<Stage> (settings); },
                                   [] (Stage& stage, juce::AudioBuffer<float>& buffer) { EngineTest::processInBlocks (stage, buffer, blockSize); });
    }

    juce::AudioBuffer<float> engineOutputAfter (std::optional<double> badRate)
    {
        // Feedback at 0.8, the post-filter on and the output limiter on put the delays, the
        // filters and the limiter all in the signal path, so any effect of a bad rate on them
        // would show up in the output.
        return outputAfter<Tavrel_MainEngine> (badRate,
                                               [] { return EngineHarness::make (rate, blockSize, { { "delayshared_feedback", 0.8f },
                                                                                                   { "postfilter_onoff", 1.0f },
                                                                                                   { "output_limit", 1.0f } }); },
                                               [] (Tavrel_MainEngine& engine, juce::AudioBuffer<float>& buffer) { EngineHarness::run (engine, buffer, blockSize); });
    }
}

// A preparation at a rate of 0, below 0 or not finite is ignored: the stages and the engine go on
// exactly as at the rate they had, their filters, delays, glides and limiter included.
TEST (InvalidRates, AreIgnoredByEveryStageAndTheEngine)
{
    struct Case { const char* name; std::function<juce::AudioBuffer<float> (std::optional<double>)> output; };
    const Case cases[] = {
        { "input stage", [] (std::optional<double> bad) {
              return stageOutputAfter<Tavrel_InProc> (bad, { { "input_lp", 0.3f }, { "input_hp", 0.4f }, { "input_drive", 0.5f } }); } },
        { "delay stage", [] (std::optional<double> bad) {
              return stageOutputAfter<Tavrel_DelayModeMainProc> (bad, { { "delayshared_feedback", 0.6f }, { "simple_timerange", 0.0f },
                                                                        { "simple_timeoffset", 0.5f } }); } },
        { "post-filter stage", [] (std::optional<double> bad) {
              return stageOutputAfter<Tavrel_PostFilterProc> (bad, { { "postfilter_onoff", 1.0f }, { "postfilter_hplp_locut", 0.4f },
                                                                     { "postfilter_hplp_hicut", 0.3f } }); } },
        { "engine", engineOutputAfter },
    };

    for (const auto& c : cases)
    {
        // With std::nullopt the unit is never prepared a second time, so this output is the
        // reference.
        const auto reference = c.output (std::nullopt);

        // The four bad rates are 0, -48000, NaN and +infinity. Each call builds a fresh unit, so
        // the runs do not affect one another.
        for (const double bad : { 0.0, -rate, std::nan (""), std::numeric_limits<double>::infinity() })
            EXPECT_TRUE (TestSignals::sameBits (c.output (bad), reference)) << c.name << " after " << bad;
    }
}

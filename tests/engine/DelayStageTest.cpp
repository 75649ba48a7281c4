#include "EngineTestSupport.h"
#include "engine/Tavrel_DelayModeMainProc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct Setting { const char* id; float value; };

    // Lets the time glide and the ramps arrive before a measurement.
    constexpr double settleSeconds = 4.0;

    std::unique_ptr<Tavrel_DelayModeMainProc> makeDelayStage (double rate, const std::vector<Setting>& settings,
                                                              juce::AudioPlayHead* playHead = nullptr)
    {
        auto stage = std::make_unique<Tavrel_DelayModeMainProc>();
        for (const auto& s : settings)
            stage->parameterChanged (s.id, s.value);
        stage->prepareToPlay (rate, 256);
        stage->setPlayHead (playHead);
        return stage;
    }

    // The stage's output for an input that starts after the settling time.
    juce::AudioBuffer<float> responseTo (Tavrel_DelayModeMainProc& stage, const juce::AudioBuffer<float>& input, double rate)
    {
        const int settle = (int) (settleSeconds * rate);
        juce::AudioBuffer<float> buffer (2, settle + input.getNumSamples());
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, settle, input, ch, 0, input.getNumSamples());

        EngineTest::processInBlocks (stage, buffer, 256);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, 0, buffer, ch, settle, input.getNumSamples());
        return output;
    }

    juce::AudioBuffer<float> impulseAt (int length, int position)
    {
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.setSample (0, position, 1.0f);
        buffer.setSample (1, position, 1.0f);
        return buffer;
    }

    // The sync value that selects a note index: 21 - 21 v lands in the middle of the index.
    float syncValueFor (int noteIndex) { return (21.0f - (float) noteIndex - 0.5f) / 21.0f; }

    int echoPosition (Tavrel_DelayModeMainProc& stage, double rate, double expectedSeconds)
    {
        const int position = 100;
        const auto output = responseTo (stage, impulseAt (position + (int) (expectedSeconds * rate) + 400, position), rate);
        return EngineTest::peakIndex (output, 0, position + 1, output.getNumSamples()) - position;
    }
}

TEST (DelayStage, SyncFollowsTheHostTempoWithinThirtyMillisecondsToFourSeconds)
{
    struct Case { int noteIndex; double bpm; double beats; };
    const Case cases[] = {
        { 0, 120.0, 4.0 }, { 6, 120.0, 1.0 }, { 10, 120.0, 0.375 }, { 11, 90.0, 0.333 }, { 3, 45.0, 2.0 },
        { 21, 120.0, 1.0 / 32.0 }, { 0, 30.0, 4.0 }, { 8, 174.0, 0.666 },
    };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            EngineTest::TestPlayHead playHead;
            playHead.bpm = c.bpm;
            auto stage = makeDelayStage (rate, { { "delayshared_feedback", 0.0f }, { "simple_timesync", 1.0f },
                                                 { "simple_delaytime", syncValueFor (c.noteIndex) } }, &playHead);
            const double seconds = juce::jlimit (0.03, 4.0, c.beats * 60.0 / c.bpm);
            EXPECT_NEAR (echoPosition (*stage, rate, seconds), seconds * rate, 1.0)
                << "note " << c.noteIndex << " at " << c.bpm << " bpm, " << rate << " Hz";
        }
}

TEST (DelayStage, TempoIsReadOnEveryBlock)
{
    const double rate = 48000.0;
    EngineTest::TestPlayHead playHead;
    auto stage = makeDelayStage (rate, { { "delayshared_feedback", 0.0f }, { "simple_timesync", 1.0f },
                                         { "simple_delaytime", syncValueFor (6) } }, &playHead);
    EXPECT_NEAR (echoPosition (*stage, rate, 0.5), 0.5 * rate, 1.0);

    playHead.bpm = 60.0;
    EXPECT_NEAR (echoPosition (*stage, rate, 1.0), 1.0 * rate, 1.0);
}

TEST (DelayStage, MissingTempoKeepsTheLastOne)
{
    struct Case { const char* name; bool playHead; bool position; bool tempo; double bpm; };
    const Case cases[] = {
        { "no play head", false, true, true, 60.0 },
        { "no position", true, false, true, 60.0 },
        { "no tempo", true, true, false, 60.0 },
        { "tempo 0", true, true, true, 0.0 },
        { "negative tempo", true, true, true, -90.0 },
    };

    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        EngineTest::TestPlayHead playHead;
        playHead.hasPosition = c.position;
        playHead.hasTempo = c.tempo;
        playHead.bpm = c.bpm;
        auto stage = makeDelayStage (rate, { { "delayshared_feedback", 0.0f }, { "simple_timesync", 1.0f },
                                             { "simple_delaytime", syncValueFor (6) } }, c.playHead ? &playHead : nullptr);
        EXPECT_NEAR (echoPosition (*stage, rate, 0.5), 0.5 * rate, 1.0) << c.name;
    }
}

// The first echo of a sine burst, per channel, relative to the input: pan (linear balance) before
// or after the delay, gain 1 to 10 and the output level, times the fixed 1.1.
TEST (DelayStage, PanGainAndLevelScaleTheWetSignal)
{
    const double gainHalf = std::pow (10.0, EngineTest::levelCurve (0.5));
    const double levelHalf = EngineTest::levelCurve (0.5);
    const double mono = 0.707;

    struct Case { const char* name; std::vector<Setting> settings; bool leftIn; bool rightIn; double left; double right; };
    const Case cases[] = {
        { "defaults", {}, true, true, 0.55, 0.55 },
        { "pan left after", { { "delaymain_pan", 0.0f } }, true, true, 1.1, 0.0 },
        { "pan right after", { { "delaymain_pan", 1.0f } }, true, true, 0.0, 1.1 },
        { "pan 0.25 before", { { "delaymain_pan", 0.25f }, { "delaymain_panlocation", 0.0f } }, true, true, 0.75 * 1.1, 0.25 * 1.1 },
        { "gain 1", { { "delaymain_gain", 1.0f } }, true, true, 5.5, 5.5 },
        { "gain 0.5", { { "delaymain_gain", 0.5f } }, true, true, 0.55 * gainHalf, 0.55 * gainHalf },
        { "output 0.5", { { "delaymain_out", 0.5f } }, true, true, 0.55 * levelHalf, 0.55 * levelHalf },
        { "output 0", { { "delaymain_out", 0.0f } }, true, true, 0.0, 0.0 },
        { "ping-pong, pan left after, right input", { { "simple_timepingpong", 1.0f }, { "delaymain_pan", 0.0f } }, false, true, mono * 1.1, 0.0 },
        { "ping-pong, pan left before, right input", { { "simple_timepingpong", 1.0f }, { "delaymain_pan", 0.0f }, { "delaymain_panlocation", 0.0f } }, false, true, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        const double rate = 48000.0, frequency = 1000.0;
        const float amplitude = 0.1f;
        auto settings = c.settings;
        settings.push_back ({ "delayshared_feedback", 0.0f });
        auto stage = makeDelayStage (rate, settings);

        const int start = 1000, length = (int) (0.1 * rate);
        const double t = 0.316227766 * rate;
        const auto input = EngineTest::sineBurst (start + (int) (2.5 * t) + length, frequency, rate, amplitude,
                                                  start, start + length, c.leftIn, c.rightIn);
        const auto output = responseTo (*stage, input, rate);
        const int from = start + (int) t + length / 4;
        const int to = from + length / 2;

        EXPECT_NEAR (EngineTest::sineAmplitude (output, 0, from, to, frequency, rate) / amplitude, c.left, 1.0e-3 + c.left * 1.0e-3) << c.name;
        EXPECT_NEAR (EngineTest::sineAmplitude (output, 1, from, to, frequency, rate) / amplitude, c.right, 1.0e-3 + c.right * 1.0e-3) << c.name;
    }
}

TEST (DelayStage, GainMappingRunsFromOneToTen)
{
    struct Case { float value; double expected; };
    const Case cases[] = { { 0.0f, 1.0 }, { 0.5f, std::pow (10.0, EngineTest::levelCurve (0.5)) }, { 1.0f, 10.0 } };

    for (const auto& c : cases)
        EXPECT_NEAR (Tavrel_DelayModeMainProc::gainFor (c.value), c.expected, c.expected * 1.0e-5) << c.value;
}

TEST (DelayStage, ResetSilencesTheLines)
{
    const double rate = 44100.0;
    auto stage = makeDelayStage (rate, { { "delayshared_feedback", 0.8f } });
    auto sound = EngineTest::sineBurst ((int) rate, 440.0, rate, 0.5f, 0, (int) rate);
    EngineTest::processInBlocks (*stage, sound, 256);

    stage->reset();
    juce::AudioBuffer<float> silence (2, (int) (2.0 * rate));
    silence.clear();
    EngineTest::processInBlocks (*stage, silence, 256);
    EXPECT_LT (silence.getMagnitude (0, silence.getNumSamples()), 1.0e-20f);
}

TEST (DelayStage, InvalidRatesAreIgnored)
{
    for (const double rate : { 0.0, -48000.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        auto stage = makeDelayStage (48000.0, { { "delayshared_feedback", 0.0f } });
        stage->prepareToPlay (rate, 256);
        EXPECT_NEAR (echoPosition (*stage, 48000.0, 0.316227766), 0.316227766 * 48000.0, 1.0) << rate;
    }
}

// Halving the block before the stage and doubling it after (as the engine does) can be folded
// into the stage's own gains: powers of two change no bit of the result.
TEST (DelayStage, ScalingAroundTheStageChangesNoBit)
{
    struct Case { const char* name; std::vector<Setting> settings; };
    const Case cases[] = {
        { "pan after the delay", { { "delaymain_pan", 0.3f } } },
        { "pan before the delay", { { "delaymain_pan", 0.7f }, { "delaymain_panlocation", 0.0f } } },
        { "ping-pong, gain and level", { { "simple_timepingpong", 1.0f }, { "delaymain_gain", 0.6f }, { "delaymain_out", 0.4f },
                                         { "simple_delaytime", 0.1f }, { "delayshared_xfeedback", 0.5f } } },
        { "moving right offset", { { "simple_timeoffset", 0.8f }, { "simple_timerange", 0.0f } } },
    };

    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        auto plain = makeDelayStage (rate, c.settings);
        auto scaled = makeDelayStage (rate, c.settings);
        const auto input = EngineTest::sineBurst ((int) rate, 440.0, rate, 0.9f, 0, (int) rate);

        for (int start = 0; start + 300 <= input.getNumSamples(); start += 300)
        {
            juce::AudioBuffer<float> viaScaling (2, 300), viaPlainStage (2, 300);
            for (int ch = 0; ch < 2; ++ch)
            {
                viaScaling.copyFrom (ch, 0, input, ch, start, 300);
                viaPlainStage.copyFrom (ch, 0, input, ch, start, 300);
            }

            viaPlainStage.applyGain (0.5f);
            EngineTest::processBlock (*plain, viaPlainStage, 300);
            viaPlainStage.applyGain (2.0f);
            scaled->processStageScaled (viaScaling, 300, 0.5f, 2.0f);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 300; ++i)
                    ASSERT_EQ (viaScaling.getSample (ch, i), viaPlainStage.getSample (ch, i))
                        << c.name << ", channel " << ch << ", sample " << start + i;
        }
    }
}

/*
 * Checks the delay stage from outside: each test builds a stage by passing parameter IDs to
 * parameterChanged, prepares it, runs audio through it in blocks of 256, and measures where an
 * impulse's echo begins or how loud a sine burst's first echo is. The sync tests compare the echo
 * with a note's length at a tempo served by a TestPlayHead, including what happens when that tempo
 * is absent or invalid. The last test rebuilds the stage's gain chain around a bare
 * VekSimpleDelayUnit and demands identical samples.
 */
#include "EngineTestSupport.h"
#include "engine/Tavrel_DelayModeMainProc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using EngineTest::Setting;

    using EngineTest::settleSeconds;

    // Settings are passed in before prepareToPlay, so the stage is prepared with them already set;
    // with no play head the stage has no host tempo to read.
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
        // The buffer is settle samples of silence followed by the input, and only the part after
        // settle is copied out, so index 0 of the output lines up with index 0 of the input.
        const int settle = (int) (settleSeconds * rate);
        juce::AudioBuffer<float> buffer (2, settle + input.getNumSamples());
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, settle, input, ch, 0, input.getNumSamples());

        // The block size matches the 256 given to prepareToPlay in makeDelayStage.
        EngineTest::processInBlocks (stage, buffer, 256);

        juce::AudioBuffer<float> output (2, input.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, 0, buffer, ch, settle, input.getNumSamples());
        return output;
    }

    using EngineTest::impulseAt;

    // The sync value that selects a note index: 21 - 21 v lands in the middle of the index.
    float syncValueFor (int noteIndex) { return (21.0f - (float) noteIndex - 0.5f) / 21.0f; }

    // Where the echo of an impulse begins, in samples after it.
    int echoDelay (Tavrel_DelayModeMainProc& stage, double rate, double longestSeconds)
    {
        // The impulse sits at sample 100, and the input runs 400 samples past the longest expected
        // echo (for 0.5 s at 48 kHz, 100 + 24000 + 400 = 24500). The search starts one sample
        // after the impulse so that the impulse itself is not found, and subtracting its position
        // gives the delay.
        const int position = 100;
        const auto output = responseTo (stage, impulseAt (position + (int) (longestSeconds * rate) + 400, position), rate);
        return EngineTest::echoStart (output, 0, position + 1) - position;
    }

    // The delay of a note index at a tempo as the delay reads it: the note's length in beats
    // (dotted 1.5 times, triplets 0.666 times the plain note) times 60, divided by the tempo in
    // float, limited to 30 ms .. 4 s, in whole samples.
    struct Note { const char* name; double beats; };
    // Listed in the order of the sync index, in groups of plain note, dotted next shorter note and
    // triplet: index 0 is a whole note of 4 beats, and index 6 is a quarter of 1 beat, which is
    // 0.5 s at 120 bpm.
    const Note notes[] = {
        { "1/1", 4.0 }, { "1/2 dotted", 2.0 * 1.5 }, { "1/1 triplet", 4.0 * 0.666 },
        { "1/2", 2.0 }, { "1/4 dotted", 1.0 * 1.5 }, { "1/2 triplet", 2.0 * 0.666 },
        { "1/4", 1.0 }, { "1/8 dotted", 0.5 * 1.5 }, { "1/4 triplet", 1.0 * 0.666 },
        { "1/8", 0.5 }, { "1/16 dotted", 0.25 * 1.5 }, { "1/8 triplet", 0.5 * 0.666 },
        { "1/16", 0.25 }, { "1/32 dotted", 0.125 * 1.5 }, { "1/16 triplet", 0.25 * 0.666 },
        { "1/32", 0.125 }, { "1/64 dotted", 0.0625 * 1.5 }, { "1/32 triplet", 0.125 * 0.666 },
        { "1/64", 0.0625 }, { "1/128 dotted", 0.03125 * 1.5 }, { "1/64 triplet", 0.0625 * 0.666 },
        { "1/128", 0.03125 },
    };

    // Worked in float as the comment above says, then clamped: index 21 at 120 bpm gives 60 ×
    // 0.03125 / 120 = 15.6 ms, raised to 30 ms; index 0 at 30 bpm gives 8 s, lowered to 4 s.
    float syncSeconds (int noteIndex, float bpm)
    {
        const float t = (float) (60.0 * notes[noteIndex].beats) / bpm;
        return juce::jlimit (0.03f, 4.0f, t);
    }

    // Feedback 0 leaves a single echo, so the first onset after the impulse is the delay itself.
    std::unique_ptr<Tavrel_DelayModeMainProc> makeSyncedStage (double rate, int noteIndex, juce::AudioPlayHead& playHead)
    {
        return makeDelayStage (rate, { { "delayshared_feedback", 0.0f }, { "simple_timesync", 1.0f },
                                       { "simple_delaytime", syncValueFor (noteIndex) } }, &playHead);
    }
}

// At 61 bpm every one of the 22 note values lies between 30 ms and 4 s.
TEST (DelayStage, EveryNoteValueOfTheSyncTable)
{
    const double rate = 48000.0;
    EngineTest::TestPlayHead playHead;
    playHead.bpm = 61.0;

    // At 61 bpm the longest note is 240 / 61 ≈ 3.93 s and the shortest 1.875 / 61 ≈ 30.7 ms, so
    // the clamp changes no entry and each index is checked on its own length.
    for (int index = 0; index < (int) std::size (notes); ++index)
    {
        auto stage = makeSyncedStage (rate, index, playHead);
        const float seconds = syncSeconds (index, 61.0f);
        EXPECT_GT (seconds, 0.03f);
        EXPECT_LT (seconds, 4.0f);
        EXPECT_EQ (echoDelay (*stage, rate, seconds), EngineTest::wholeDelay (seconds, rate)) << notes[index].name;
    }
}

TEST (DelayStage, SyncFollowsTheHostTempoWithinThirtyMillisecondsToFourSeconds)
{
    struct Case { int noteIndex; float bpm; };
    // Index 21 at 120 bpm and index 0 at 30 bpm fall outside the range and test the clamp at 30 ms
    // and 4 s; the others lie inside it, such as index 8 at 174 bpm, 0.666 × 60 / 174 ≈ 0.23 s.
    const Case cases[] = { { 0, 120.0f }, { 6, 120.0f }, { 10, 120.0f }, { 11, 90.0f }, { 3, 45.0f },
                           { 21, 120.0f }, { 0, 30.0f }, { 8, 174.0f } };

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            EngineTest::TestPlayHead playHead;
            playHead.bpm = c.bpm;
            auto stage = makeSyncedStage (rate, c.noteIndex, playHead);
            const float seconds = syncSeconds (c.noteIndex, c.bpm);
            EXPECT_EQ (echoDelay (*stage, rate, seconds), EngineTest::wholeDelay (seconds, rate))
                << notes[c.noteIndex].name << " at " << c.bpm << " bpm, " << rate << " Hz";
        }
}

TEST (DelayStage, TempoIsReadOnEveryBlock)
{
    const double rate = 48000.0;
    EngineTest::TestPlayHead playHead;
    auto stage = makeSyncedStage (rate, 6, playHead);
    // One beat taking 0.5 s is a tempo of 120 bpm, so this first echo follows the TestPlayHead's
    // tempo before it is changed.
    EXPECT_EQ (echoDelay (*stage, rate, 0.5), 24000);

    // The same stage is reused, so only a tempo read at a later block can move the echo to one
    // second.
    playHead.bpm = 60.0;
    EXPECT_EQ (echoDelay (*stage, rate, 1.0), 48000);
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

    // Every case expects 24000 samples, the quarter at 120 bpm, and not the one second that 60 bpm
    // would give, so a tempo that is missing, zero or negative is never taken.
    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        EngineTest::TestPlayHead playHead;
        playHead.hasPosition = c.position;
        playHead.hasTempo = c.tempo;
        playHead.bpm = c.bpm;
        auto stage = makeDelayStage (rate, { { "delayshared_feedback", 0.0f }, { "simple_timesync", 1.0f },
                                             { "simple_delaytime", syncValueFor (6) } }, c.playHead ? &playHead : nullptr);
        EXPECT_EQ (echoDelay (*stage, rate, 0.5), 24000) << c.name;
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
    // Centre pan gives each side half, so the defaults expect 0.5 × 1.1 = 0.55. Gain 1 multiplies
    // by 10, giving 5.5. In ping-pong a right-only input reaches the left output at mono times
    // 1.1, and a pan fully left before the delay removes that right input entirely, so nothing
    // comes out.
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
        // t is taken as the echo's delay in samples. The window starts a quarter of the burst into
        // the echo and spans half of the burst, so both edges of the echo lie outside it: at 48
        // kHz it runs from 17378 to 19778.
        const double t = 0.316227766 * rate;
        const auto input = EngineTest::sineBurst (start + (int) (2.5 * t) + length, frequency, rate, amplitude,
                                                  start, start + length, c.leftIn, c.rightIn);
        const auto output = responseTo (*stage, input, rate);
        const int from = start + (int) t + length / 4;
        const int to = from + length / 2;

        // The tolerance is 1e-3 plus 0.1 % of the expected value, so the cases that expect 0 still
        // get 1e-3 of slack.
        EXPECT_NEAR (EngineTest::sineAmplitude (output, 0, from, to, frequency, rate) / amplitude, c.left, 1.0e-3 + c.left * 1.0e-3) << c.name;
        EXPECT_NEAR (EngineTest::sineAmplitude (output, 1, from, to, frequency, rate) / amplitude, c.right, 1.0e-3 + c.right * 1.0e-3) << c.name;
    }
}

TEST (DelayStage, GainMappingRunsFromOneToTen)
{
    struct Case { float value; double expected; };
    // Value 0 maps to unity, value 1 to ten times, and the middle follows the same curve used for
    // gainHalf.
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

    // The stage has fed back a second of sine at 0.8. After reset, two seconds of silence must
    // stay below 1e-20, so nothing of that sound may be left in the lines.
    stage->reset();
    juce::AudioBuffer<float> silence (2, (int) (2.0 * rate));
    silence.clear();
    EngineTest::processInBlocks (*stage, silence, 256);
    EXPECT_LT (silence.getMagnitude (0, silence.getNumSamples()), 1.0e-20f);
}

namespace
{
    // The stage's gains written out in the order of the chain: the engine halves the block, the
    // pan before the delay scales the unit's input, and after the unit come the gain (only above
    // 0 dB), the pan after the delay, the output level times 1.1, and the engine's doubling.
    struct GainsInChainOrder
    {
        float pan = 0.5f, gain = 1.0f, level = 1.0f;
        bool panBefore = false;

        // The order of the steps matters because the result is compared bit for bit: float
        // products rounded in another order would differ in their last bits.
        void apply (juce::AudioBuffer<float>& block, int n, VekSimpleDelayUnit& unit, juce::AudioBuffer<float>& modulation) const
        {
            const float panLeft = 1.0f - pan, panRight = pan;
            block.applyGain (0, n, 0.5f);
            if (panBefore)
            {
                block.applyGain (0, 0, n, panLeft);
                block.applyGain (1, 0, n, panRight);
            }
            unit.process (block.getWritePointer (0), block.getWritePointer (1), modulation, false, false, n);
            // Gain value 0 maps to exactly 1, which this test never multiplies by.
            if (gain > 1.0f)
                block.applyGain (0, n, gain);
            if (! panBefore)
            {
                block.applyGain (0, 0, n, panLeft);
                block.applyGain (1, 0, n, panRight);
            }
            block.applyGain (0, n, level * 1.1f);
            block.applyGain (0, n, 2.0f);
        }
    };

    // Worked entirely in float; the gain below mixes float and double, and each is meant to match
    // the stage's own arithmetic exactly.
    float levelCurveInFloat (float v) { return (std::exp (2.9957323f * v) - 1.0f) / 19.0f; }

    // 10^(dB / 20) with dB = 20 (20^v - 1) / 19: 20^v in float, the rest in double.
    float gainInChainOrder (float v)
    {
        // Value 1: exp in float gives about 20, so dB = 20 × 19 / 19 = 20 and the gain is 10.
        const double dB = 20.0 * ((double) std::exp (2.9957323f * v) - 1.0) / 19.0;
        return (float) std::pow (10.0, dB / 20.0);
    }
}

// The stage applies its gains and the engine's halving and doubling in its own passes; the result
// is bit for bit that of applying them one after another in the order of the chain.
TEST (DelayStage, GainsActAsInTheOrderOfTheChain)
{
    struct UnitSetting { int index; float value; };
    struct Case { const char* name; float pan; bool panBefore; float gain; float level; std::vector<UnitSetting> unit; };
    const Case cases[] = {
        { "pan after the delay", 0.3f, false, 0.0f, 1.0f, {} },
        { "pan before the delay", 0.7f, true, 0.0f, 1.0f, {} },
        { "gain and level", 0.5f, false, 0.6f, 0.4f, {} },
        { "ping-pong, pan, gain and level", 0.2f, false, 0.6f, 0.4f,
          { { VekSimpleDelayUnit::pingPongSetting, 1.0f }, { VekSimpleDelayUnit::delayTimeSetting, 0.1f },
            { VekSimpleDelayUnit::crossFeedbackSetting, 0.5f } } },
        { "moving right offset, pan before", 0.9f, true, 0.3f, 0.8f,
          { { VekSimpleDelayUnit::offsetSetting, 0.8f }, { VekSimpleDelayUnit::timeRangeSetting, 0.0f } } },
    };

    // Maps each unit setting index to the stage's parameter ID, so a case's unit settings reach
    // both the bare unit and the stage.
    const std::pair<const char*, int> ids[] = {
        { "simple_timepingpong", VekSimpleDelayUnit::pingPongSetting }, { "simple_delaytime", VekSimpleDelayUnit::delayTimeSetting },
        { "delayshared_xfeedback", VekSimpleDelayUnit::crossFeedbackSetting }, { "simple_timeoffset", VekSimpleDelayUnit::offsetSetting },
        { "simple_timerange", VekSimpleDelayUnit::timeRangeSetting },
    };

    for (const auto& c : cases)
    {
        const double rate = 48000.0;
        std::vector<Setting> settings { { "delaymain_pan", c.pan }, { "delaymain_panlocation", c.panBefore ? 0.0f : 1.0f },
                                        { "delaymain_gain", c.gain }, { "delaymain_out", c.level } };
        VekSimpleDelayUnit unit;
        for (const auto& u : c.unit)
        {
            unit.setParameter (u.index, u.value);
            for (const auto& [id, index] : ids)
                if (index == u.index)
                    settings.push_back ({ id, u.value });
        }
        unit.setSampleRate ((float) rate);
        auto stage = makeDelayStage (rate, settings);

        // Built from the same parameter values the stage receives, passed through the model curves
        // above.
        const GainsInChainOrder gains { c.pan, gainInChainOrder (c.gain), levelCurveInFloat (c.level), c.panBefore };
        const auto input = EngineTest::sineBurst ((int) rate, 440.0, rate, 0.9f, 0, (int) rate);
        // Zero modulation, sized to the 300-sample piece that process reads.
        juce::AudioBuffer<float> modulation (2, 300);
        modulation.clear();

        // 48000 samples split into exactly 160 pieces of 300; the 0.5 and 2.0 given to startPiece
        // are the engine's halving and doubling that apply reproduces.
        for (int start = 0; start + 300 <= input.getNumSamples(); start += 300)
        {
            juce::AudioBuffer<float> viaStage (2, 300), inOrder (2, 300);
            for (int ch = 0; ch < 2; ++ch)
            {
                viaStage.copyFrom (ch, 0, input, ch, start, 300);
                inOrder.copyFrom (ch, 0, input, ch, start, 300);
            }

            stage->startBlock();
            stage->startPiece (300, 0.5f, 2.0f);
            stage->processPiece (viaStage.getWritePointer (0), viaStage.getWritePointer (1), 300);
            gains.apply (inOrder, 300, unit, modulation);

            // ASSERT_EQ compares exact float values and ends the test at the first sample that
            // differs, instead of reporting thousands.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 300; ++i)
                    ASSERT_EQ (viaStage.getSample (ch, i), inOrder.getSample (ch, i))
                        << c.name << ", channel " << ch << ", sample " << start + i;
        }
    }
}

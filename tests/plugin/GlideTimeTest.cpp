#include "PluginTestSupport.h"

#include "common/TestSignals.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <vector>

// Parameter glides as a host hears them: the plug-in through the host stand-in, in blocks of
// every size a host may use. A glide lasts as long as it does in 512-sample blocks, whatever the
// block size, and a gain glides sample by sample.
namespace
{
    constexpr double glideRate = 44100.0;
    constexpr int glideBlock = 512; // the block size whose glide times every other size keeps
    constexpr int largestHostBlock = 8192;
    constexpr int randomHostBlocks = 0; // sizes drawn anew for every block

    // Sizes a host hands over: fixed, or random from 1 to 8192, spread evenly over the octaves
    // so that short blocks come as often as long ones.
    class HostBlockSizes
    {
    public:
        explicit HostBlockSizes (int size) : fixed (size) {}

        int next()
        {
            if (fixed != randomHostBlocks)
                return fixed;

            return juce::jlimit (1, largestHostBlock, (int) std::exp2 (random.nextDouble() * 13.0 + 0.5));
        }

    private:
        int fixed;
        juce::Random random { 27 };
    };

    juce::String blockSizeName (int size)
    {
        return size == randomHostBlocks ? juce::String ("random") : juce::String (size);
    }

    // A glide's length in 512-sample blocks: floor (rate x seconds).
    int blocksFor (double seconds) { return (int) std::floor (glideRate * seconds); }

    // Dry, wet and the delay's output level: (20^v - 1) / 19, with 20^v as e^(2.9957323 v) in float.
    float levelGain (float v) { return (std::exp (2.9957323f * v) - 1.0f) / 19.0f; }

    struct GlideSetting
    {
        const char* id;
        float value;
    };

    // One plug-in instance as a host runs it, set before it is initialised.
    class GlideHost
    {
    public:
        GlideHost (std::initializer_list<GlideSetting> settings, GlideSetting parameterUnderTest)
        {
            for (const auto& s : settings)
                set (s.id, s.value);

            set (parameterUnderTest.id, parameterUnderTest.value);
            EXPECT_TRUE (instance.initialise (glideRate, largestHostBlock));
        }

        explicit GlideHost (std::initializer_list<GlideSetting> settings)
        {
            for (const auto& s : settings)
                set (s.id, s.value);

            EXPECT_TRUE (instance.initialise (glideRate, largestHostBlock));
        }

        void set (const char* id, float value)
        {
            EXPECT_TRUE (instance.setParameter (instance.getParameterIndex (id), value)) << id;
        }

        void render (juce::AudioBuffer<float>& audio, int start, int numSamples)
        {
            EXPECT_TRUE (instance.render (audio.getWritePointer (0, start), audio.getWritePointer (1, start), numSamples));
        }

        Tavrel_freeAUInstance instance;
    };

    // Renders [from, to) of every buffer through its host in blocks of the given sizes; `before`
    // runs ahead of each block with the block's start.
    template <typename BeforeBlock>
    void renderInBlocks (std::initializer_list<std::pair<GlideHost*, juce::AudioBuffer<float>*>> pairs,
                         int from, int to, HostBlockSizes sizes, BeforeBlock before)
    {
        for (int start = from; start < to;)
        {
            before (start);
            const auto n = juce::jmin (sizes.next(), to - start);

            for (auto& [host, audio] : pairs)
                host->render (*audio, start, n);

            start += n;
        }
    }

    // Largest magnitude of a signal, of its first and of its second difference over [from, to).
    struct Roughness
    {
        double peak = 0.0, slope = 0.0, bend = 0.0;
    };

    Roughness roughnessOf (const float* x, int from, int to)
    {
        Roughness r;

        for (int i = from; i < to; ++i)
        {
            r.peak = juce::jmax (r.peak, std::abs ((double) x[i]));

            if (i > from)
                r.slope = juce::jmax (r.slope, std::abs ((double) x[i] - x[i - 1]));

            if (i > from && i + 1 < to)
                r.bend = juce::jmax (r.bend, std::abs ((double) x[i + 1] - 2.0 * x[i] + x[i - 1]));
        }

        return r;
    }

    // A parameter step during a steady sound. `held` plays the same with the parameter kept at
    // `heldValue`; the stepped output is the held one times a gain that the step moves from
    // `gainFrom` to `gainTo`.
    struct StepCase
    {
        const char* name;
        std::initializer_list<GlideSetting> settings;
        const char* id;
        float from, to, heldValue;
        double gainFrom, gainTo;
        int glideBlocks;   // its length in 512-sample blocks
        bool passesInput;  // once over, the output is the input itself
    };

    // 3 s in 512-sample blocks bring every glide to rest.
    constexpr int settleLength = 16 * largestHostBlock;
    constexpr int beforeStep = largestHostBlock;
    constexpr int afterStep = 3 * largestHostBlock;
    constexpr int stepLength = settleLength + beforeStep + afterStep;

    // 220 Hz at 0.3. At 44.1 kHz its samples' phases fall on multiples of pi / 2205; shifted by
    // half of that, none comes nearer to 0 than 2e-4, so a block of one sample is never taken for
    // silence by the input stage.
    juce::AudioBuffer<float> toneWithoutZeros (int numSamples)
    {
        const auto turn = juce::MathConstants<double>::twoPi * 220.0 / glideRate;
        const auto shift = juce::MathConstants<double>::pi / 4410.0;
        juce::AudioBuffer<float> tone (2, numSamples);

        for (int i = 0; i < numSamples; ++i)
            for (int channel = 0; channel < 2; ++channel)
                tone.setSample (channel, i, (float) (0.3 * std::sin (turn * i + shift)));

        return tone;
    }

    // Samples from `start` until a value stays near its new one, given the last sample where it
    // was away; -1 if it was still away in the last 10 ms before `end`.
    int reachTime (int lastAway, int start, int end)
    {
        return lastAway >= end - (int) (0.01 * glideRate) ? -1 : lastAway + 1 - start;
    }

    juce::String reachedText (int samples, int window)
    {
        return samples < 0 ? "not reached within " + juce::String (1000.0 * window / glideRate, 1) + " ms"
                           : "reached after " + juce::String (1000.0 * samples / glideRate, 1) + " ms";
    }

    struct StepRun
    {
        juce::AudioBuffer<float> input, stepped, held;
        int stepAt = -1;
    };

    // Settles both hosts, then plays in blocks of the size under test and steps the parameter at
    // the first block edge after `beforeStep` samples.
    StepRun runStep (const StepCase& c, int blockSize)
    {
        StepRun run;
        run.input = toneWithoutZeros (stepLength);
        run.stepped = run.input;
        run.held = run.input;

        GlideHost stepped (c.settings, { c.id, c.from });
        GlideHost held (c.settings, { c.id, c.heldValue });
        const auto pairs = { std::pair { &stepped, &run.stepped }, std::pair { &held, &run.held } };

        renderInBlocks (pairs, 0, settleLength, HostBlockSizes (glideBlock), [] (int) {});
        renderInBlocks (pairs, settleLength, stepLength, HostBlockSizes (blockSize), [&] (int start)
        {
            if (run.stepAt < 0 && start >= settleLength + beforeStep)
            {
                run.stepAt = start;
                stepped.set (c.id, c.to);
            }
        });

        return run;
    }

    // Samples from the step until the gain stays within 1 % of the step from its new value, told
    // where the held output is loud enough for the ratio; -1 if it does not get there in time.
    int timeToReach (const StepCase& c, const StepRun& run)
    {
        const auto tolerance = 0.01 * std::abs (c.gainTo - c.gainFrom);
        int lastAway = run.stepAt - 1;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = run.stepped.getReadPointer (channel);
            const auto* r = run.held.getReadPointer (channel);
            const auto loud = 0.25 * roughnessOf (r, run.stepAt, stepLength).peak;

            for (int i = run.stepAt; i < stepLength; ++i)
                if (std::abs ((double) r[i]) > loud && std::abs ((double) y[i] / r[i] - c.gainTo) > tolerance)
                    lastAway = juce::jmax (lastAway, i);
        }

        return reachTime (lastAway, run.stepAt, stepLength);
    }

    // Before the step the gain is the old one (checks the set-up).
    double largestGainErrorBeforeStep (const StepCase& c, const StepRun& run)
    {
        double error = 0.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = run.stepped.getReadPointer (channel);
            const auto* r = run.held.getReadPointer (channel);
            const auto loud = 0.25 * roughnessOf (r, settleLength, run.stepAt).peak;

            for (int i = settleLength; i < run.stepAt; ++i)
                if (std::abs ((double) r[i]) > loud)
                    error = juce::jmax (error, std::abs ((double) y[i] / r[i] - c.gainFrom));
        }

        return error;
    }

    // The stepped output y = h r, with r the held output and h the gain: its second difference is
    // h r'' + (h' r) differences, at most H |r''| + 2 s (2 |r'| + |r|) when h moves at most at the
    // slope s and turns at most by s. s is twice the slope of a straight glide of the length in
    // 512-sample blocks, which leaves room for one that is not straight; a step of the gain at a
    // block edge is far above it.
    void expectNoStep (const StepCase& c, const StepRun& run, int blockSize)
    {
        const auto slope = 2.0 * std::abs (c.gainTo - c.gainFrom) / (c.glideBlocks * glideBlock);
        const auto largestGain = juce::jmax (std::abs (c.gainFrom), std::abs (c.gainTo));

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto held = roughnessOf (run.held.getReadPointer (channel), settleLength, stepLength);
            const auto stepped = roughnessOf (run.stepped.getReadPointer (channel), settleLength, stepLength);
            const auto bound = largestGain * held.bend + slope * (2.0 * held.slope + held.peak) + 1.0e-6;

            EXPECT_LE (stepped.bend, bound) << c.name << ", blocks " << blockSizeName (blockSize) << ", channel " << channel;
        }
    }

    // Once the fade is over (a block of 512 after its length), input and output are one.
    void expectInputOnceOver (const StepCase& c, const StepRun& run, int blockSize)
    {
        const auto over = run.stepAt + (c.glideBlocks + 1) * glideBlock;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = run.stepped.getReadPointer (channel);
            const auto* x = run.input.getReadPointer (channel);
            int differing = 0;

            for (int i = over; i < stepLength; ++i)
                differing += TestSignals::sameBits (y[i], x[i]) ? 0 : 1;

            EXPECT_EQ (differing, 0) << c.name << ", blocks " << blockSizeName (blockSize) << ", channel " << channel;
        }
    }
}

// Dry, Wet, the delay's output Level and the bypass, stepped during a 220 Hz sine: the new value
// is reached (within 1 % of the step) as soon as in 512-sample blocks, within one such block,
// with no step at any block edge or at either end of the glide; the bypass then passes the
// input bit for bit.
TEST (GlideTime, ASteppedParameterGlidesForTheSameTimeAtEveryBlockSize)
{
    const auto gainBlocks = blocksFor (0.0004);
    const auto bypassBlocks = blocksFor (0.0005);

    // With feedback off and the dry level at 0, the output is the delay's one echo of the sine.
    const StepCase cases[] = {
        { "Dry 1 to 0", { { "output_wet", 0.0f } }, "output_dry", 1.0f, 0.0f, 1.0f, 1.0, 0.0, gainBlocks, false },
        { "Wet 0 to 1", { { "output_dry", 0.0f }, { "delayshared_feedback", 0.0f } },
          "output_wet", 0.0f, 1.0f, 1.0f, 0.0, 1.0, gainBlocks, false },
        { "delay output Level 1 to 0.5", { { "output_dry", 0.0f }, { "delayshared_feedback", 0.0f } },
          "delaymain_out", 1.0f, 0.5f, 1.0f, 1.0, levelGain (0.5f), gainBlocks, false },
        // The processed sound is the dry signal at 0.18; the bypass crosses over to the input.
        { "bypass on", { { "output_dry", 0.5f }, { "output_wet", 0.0f } },
          "output_bypass", 0.0f, 1.0f, 0.0f, 1.0, 1.0 / levelGain (0.5f), bypassBlocks, true },
    };

    const int blockSizes[] = { glideBlock, 1, 64, 2048, largestHostBlock, randomHostBlocks };

    for (const auto& c : cases)
    {
        int at512 = -1;

        for (const auto blockSize : blockSizes)
        {
            const auto run = runStep (c, blockSize);
            const auto reached = timeToReach (c, run);
            const auto where = juce::String (c.name) + ", blocks " + blockSizeName (blockSize) + ": "
                               + reachedText (reached, afterStep) + " (512: " + reachedText (at512, afterStep) + ")";

            EXPECT_LT (largestGainErrorBeforeStep (c, run), 1.0e-4) << where;

            if (blockSize == glideBlock)
            {
                at512 = reached;
                EXPECT_GE (reached, (c.glideBlocks - 1) * glideBlock) << where;
                EXPECT_LE (reached, c.glideBlocks * glideBlock) << where;
            }
            else
            {
                EXPECT_TRUE (reached >= 0 && std::abs (reached - at512) <= glideBlock) << where;
            }

            expectNoStep (c, run, blockSize);

            if (c.passesInput)
                expectInputOnceOver (c, run, blockSize);
        }
    }
}

namespace
{
    // A sine of a whole number of samples per period (200.45 Hz at 44.1 kHz).
    constexpr int echoProbePeriod = 220;

    // The phase of the output against the sine, sample by sample: the output demodulated at the
    // sine's frequency and averaged over the period before each sample. An echo later by one
    // sample turns it by -2 pi / period; it is unwrapped, so it counts whole turns.
    std::vector<double> echoPhase (const float* output, int from, int to)
    {
        const auto w = juce::MathConstants<double>::twoPi / echoProbePeriod;
        std::vector<std::complex<double>> terms ((size_t) (to - from));

        for (int i = from; i < to; ++i)
            terms[(size_t) (i - from)] = (double) output[i] * std::polar (1.0, -w * i);

        std::vector<double> phase ((size_t) (to - from), 0.0);
        std::complex<double> sum;
        double previous = 0.0, turns = 0.0;

        for (size_t i = 0; i < terms.size(); ++i)
        {
            sum += terms[i];

            if (i >= echoProbePeriod)
                sum -= terms[i - echoProbePeriod];

            const auto wrapped = std::arg (sum);

            if (i > 0)
                turns += std::round ((previous - wrapped) / juce::MathConstants<double>::twoPi);

            previous = wrapped;
            phase[i] = wrapped + turns * juce::MathConstants<double>::twoPi;
        }

        return phase;
    }
}

// Tempo sync on, the host's tempo from 120 to 90 bpm: the echo of a 1/16 dotted (22.5 / tempo
// seconds) moves from 0.1875 s to 0.25 s and gets there (within 1 % of the move) as soon as in
// 512-sample blocks, within one such block.
TEST (GlideTime, AHostTempoChangeMovesTheSyncedEchoInTheSameTimeAtEveryBlockSize)
{
    constexpr int beforeChange = largestHostBlock;
    constexpr int total = settleLength + beforeChange + 10 * largestHostBlock;

    const auto w = juce::MathConstants<double>::twoPi / echoProbePeriod;
    const auto move = -w * (22.5f / 90.0f - 22.5f / 120.0f) * glideRate;

    // The delay-time ramp of 0.0008 s in 512-sample blocks, then the 1 Hz glide of the time:
    // after the ramp, at most 4.6 of its time constants to 1 %.
    const auto rampLength = blocksFor (0.0008) * glideBlock;
    const auto glideToOnePercent = std::log (100.0) * glideRate / juce::MathConstants<double>::twoPi;

    int at512 = -1;

    for (const auto blockSize : { glideBlock, 64, largestHostBlock })
    {
        GlideHost host ({ { "output_dry", 0.0f }, { "delayshared_feedback", 0.0f } }, { "simple_timesync", 1.0f });
        host.instance.setTempo (120.0);
        auto audio = TestSignals::sine (total, glideRate / echoProbePeriod, glideRate, 0.3f);
        int changeAt = -1;

        renderInBlocks ({ std::pair { &host, &audio } }, 0, settleLength, HostBlockSizes (glideBlock), [] (int) {});
        renderInBlocks ({ std::pair { &host, &audio } }, settleLength, total, HostBlockSizes (blockSize), [&] (int start)
        {
            if (changeAt < 0 && start >= settleLength + beforeChange)
            {
                changeAt = start;
                host.instance.setTempo (90.0);
            }
        });

        const auto phase = echoPhase (audio.getReadPointer (0), settleLength, total);
        const auto at = [&] (int sample) { return phase[(size_t) (sample - settleLength)]; };
        const auto before = at (changeAt - 1);
        int lastAway = changeAt - 1;

        for (int i = changeAt; i < total; ++i)
            if (std::abs (at (i) - before - move) > 0.01 * std::abs (move))
                lastAway = i;

        const auto window = total - changeAt;
        const auto reached = reachTime (lastAway, changeAt, total);
        const auto where = "blocks " + juce::String (blockSize) + ": the echo's time " + reachedText (reached, window)
                           + " (512: " + reachedText (at512, window) + ")";

        EXPECT_LT (std::abs (before - at (settleLength + echoProbePeriod)), 1.0e-3 * std::abs (move)) << where;

        if (blockSize == glideBlock)
        {
            at512 = reached;
            EXPECT_GE (reached, rampLength) << where;
            EXPECT_LE (reached, rampLength + glideToOnePercent) << where;
        }
        else
        {
            EXPECT_TRUE (reached >= 0 && std::abs (reached - at512) <= glideBlock) << where;
        }
    }
}

namespace
{
    // A render that starts as the command-line renderer's does: the settings made before the
    // plug-in is initialised (with the host at 120 bpm), then silence until everything has
    // settled, all in blocks of the size under test; at the first sample of the input (a block
    // edge) `change`, if it names a parameter, a new host tempo, if `newTempo` is one, and the
    // input.
    struct SettledRender
    {
        std::initializer_list<GlideSetting> settings;
        GlideSetting change;
        const juce::AudioBuffer<float>& input;
        double newTempo = 0.0;
    };

    juce::AudioBuffer<float> renderSettled (const SettledRender& r, int blockSize)
    {
        GlideHost host (r.settings);
        host.instance.setTempo (120.0);
        juce::AudioBuffer<float> audio (2, settleLength + r.input.getNumSamples());
        audio.clear();

        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, settleLength, r.input, channel, 0, r.input.getNumSamples());

        const auto pair = { std::pair { &host, &audio } };
        renderInBlocks (pair, 0, settleLength, HostBlockSizes (blockSize), [] (int) {});

        if (r.change.id != nullptr)
            host.set (r.change.id, r.change.value);

        if (r.newTempo > 0.0)
            host.instance.setTempo (r.newTempo);

        renderInBlocks (pair, settleLength, audio.getNumSamples(), HostBlockSizes (blockSize), [] (int) {});
        return audio;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from)
    {
        float largest = 0.0f;

        for (int i = from; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }
}

// Every block size, fixed or changing, gives the sound of 512-sample blocks once settled, and
// through a glide that starts in silence and runs into a sine: the right channel's time offset at
// 0.5 and 1 (its smoother settles where it does in blocks of 512); the input stage's double step
// on silence (taken per 512-sample step of its glide, so the glide meets the sine with the same
// value however the host cut the silence before it); the delay time, by a setting or by the host's
// tempo, and the cutoffs of the feedback and of the post filter, which keep the value of each
// 512-sample step of their glides through the step however the host cuts it (the delay time took
// a value per block: the echo differed by up to half its level at blocks of one sample), also
// through the lo-fi unit's quantiser.
TEST (GlideTime, EveryBlockSizeGivesTheSoundOfBlocksOf512)
{
    constexpr int length = 4 * largestHostBlock;
    const auto click = TestSignals::impulse (length, 100, 0.5f);
    auto toneAfterSilence = toneWithoutZeros (length);
    toneAfterSilence.clear (0, (int) (0.05 * glideRate));

    const struct Case
    {
        const char* name;
        SettledRender render;
    } cases[] = {
        { "offset 0.5, a click", { { { "simple_timeoffset", 0.5f } }, {}, click } },
        { "offset 1, a click", { { { "simple_timeoffset", 1.0f } }, {}, click } },
        { "input level to 0.3 from 50 ms before a sine", { {}, { "input_level", 0.3f }, toneAfterSilence } },
        { "the short range from 50 ms before a sine", { {}, { "simple_timerange", 0.0f }, toneAfterSilence } },
        { "a synced echo at 120 to 90 bpm from 50 ms before a sine", { { { "simple_timesync", 1.0f } }, {}, toneAfterSilence, 90.0 } },
        { "the feedback's high cut down from 50 ms before a sine",
          { { { "simple_timerange", 0.0f }, { "delayshared_feedback", 0.8f } }, { "delayshared_fblp", 0.2f }, toneAfterSilence } },
        { "the post filter's high cut down from 50 ms before a sine",
          { { { "simple_timerange", 0.0f }, { "postfilter_onoff", 1.0f } }, { "postfilter_hplp_hicut", 0.2f }, toneAfterSilence } },
        { "8-bit lo-fi through the short range from 50 ms before a sine",
          { { { "lofi_onoff", 1.0f }, { "lofi_bitreduce", 0.31f } }, { "simple_timerange", 0.0f }, toneAfterSilence } },
    };

    for (const auto& c : cases)
    {
        const auto reference = renderSettled (c.render, glideBlock);

        // Both channels carry sound where they are compared: the click's echoes, or the sine.
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_GT (reference.getMagnitude (channel, settleLength + largestHostBlock, length - largestHostBlock), 0.01f)
                << c.name << ", channel " << channel;

        for (const auto blockSize : { 1, 2, 3, 64, 511, 4096, largestHostBlock, randomHostBlocks })
        {
            const auto other = renderSettled (c.render, blockSize);

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_LT (largestDifference (other, reference, channel, settleLength), 1.0e-5f)
                    << c.name << ", blocks " << blockSizeName (blockSize) << ", channel " << channel;
        }
    }
}

// The bypass switched on and then off with the limiter on, Dry at 0.5 and Wet at 0 (the processed
// sound is the input at 0.18), in blocks of each size: both sounds leave one look-ahead late, and
// so does the crossover between them. The output is the limiter-off output one look-ahead late,
// sample for sample, and no fade steps at either end: its second difference stays within what
// a straight glide of the gain between 0.18 and 1 allows (see expectNoStep).
TEST (GlideTime, TheBypassCrossesOverWithTheLimitersLookAhead)
{
    const auto lookAhead = (int) ((float) glideRate * 0.0050000004f);
    const auto fade = blocksFor (0.0005) * glideBlock;
    const auto processedGain = (double) levelGain (0.5f);
    constexpr int onAfter = settleLength + largestHostBlock;
    constexpr int offAfter = onAfter + 3 * largestHostBlock;
    constexpr int total = offAfter + 4 * largestHostBlock;

    const auto input = toneWithoutZeros (total);
    const auto tone = roughnessOf (input.getReadPointer (0), 0, total);
    const auto slope = 2.0 * (1.0 - processedGain) / fade;
    const auto bound = tone.bend + slope * (2.0 * tone.slope + tone.peak) + 1.0e-6;

    for (const auto blockSize : { 1, 64, glideBlock, largestHostBlock, randomHostBlocks })
    {
        const auto settings = { GlideSetting { "output_dry", 0.5f }, GlideSetting { "output_wet", 0.0f } };
        GlideHost limited (settings, { "output_limit", 1.0f });
        GlideHost unlimited (settings, { "output_limit", 0.0f });
        auto withLimiter = input, withoutLimiter = input;
        const auto pairs = { std::pair { &limited, &withLimiter }, std::pair { &unlimited, &withoutLimiter } };
        int onAt = -1, offAt = -1;

        renderInBlocks (pairs, 0, settleLength, HostBlockSizes (glideBlock), [] (int) {});
        renderInBlocks (pairs, settleLength, total, HostBlockSizes (blockSize), [&] (int start)
        {
            const auto switchAt = [&] (int& at, int after, float value)
            {
                if (at >= 0 || start < after)
                    return;

                at = start;
                limited.set ("output_bypass", value);
                unlimited.set ("output_bypass", value);
            };

            switchAt (onAt, onAfter, 1.0f);
            switchAt (offAt, offAfter, 0.0f);
        });

        const auto where = "blocks " + blockSizeName (blockSize);
        ASSERT_LT (onAt + fade + lookAhead, offAt) << where;
        ASSERT_LT (offAt + fade + lookAhead, total) << where;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = withLimiter.getReadPointer (channel);
            const auto* late = withoutLimiter.getReadPointer (channel);
            const auto* x = input.getReadPointer (channel);
            const auto channelText = where + ", channel " + juce::String (channel);
            int notAligned = -1, notInput = -1;

            // At rest below its ceiling the limiter's gain lies within 1e-4 of 1.
            for (int i = settleLength + lookAhead; i < total && notAligned < 0; ++i)
                if (std::abs (y[i] - late[i - lookAhead]) > 1.0e-4f)
                    notAligned = i;

            // Bypassed, the input itself, one look-ahead late.
            for (int i = onAt + fade + lookAhead; i < offAt + lookAhead && notInput < 0; ++i)
                if (! TestSignals::sameBits (y[i], x[i - lookAhead]))
                    notInput = i;

            EXPECT_EQ (notAligned, -1) << channelText << ": on at " << onAt << ", off at " << offAt;
            EXPECT_EQ (notInput, -1) << channelText << ": on at " << onAt << ", off at " << offAt;
            EXPECT_LE (roughnessOf (y, settleLength, total).bend, bound) << channelText;
            EXPECT_LE (roughnessOf (late, settleLength, total).bend, bound) << channelText << ", limiter off";
        }
    }
}

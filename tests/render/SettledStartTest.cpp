#include "RenderToolSupport.h"

#include "common/TestSignals.h"

#include <cmath>

using RenderToolSupport::RenderTool;

namespace
{
    // Medium range: 10^(v - 1) seconds, as e^(2.3025851 v - 2.3025851) in float.
    float mediumRangeSeconds (float v) { return std::exp (2.3025851f * v - 2.3025851f); }

    // The right channel's time factor at an offset setting: 1 + 0.33 (20^v - 1) / 19.
    float offsetFactor (float v) { return 1.0f + 0.33f * (std::exp (2.9957323f * v) - 1.0f) / 19.0f; }

    float largestMagnitude (const juce::AudioBuffer<float>& audio, int from, int to)
    {
        float largest = 0.0f;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            largest = juce::jmax (largest, audio.getMagnitude (channel, from, to - from));

        return largest;
    }
}

// What the user asked for holds from the first sample: no glide from the start-up values.
TEST_F (RenderTool, SettingsHoldFromTheFirstSample)
{
    constexpr double rate = 48000.0;
    const auto input = TestSignals::sine ((int) rate, 440.0, rate, 0.5f);
    writeWav (file ("sine.wav"), input, rate, 32);

    const auto bypassing = file ("bypass.vekpreset");
    bypassing.replaceWithText ("<TAVRELFREE pluginVersion=\"112\" presetName=\"Off\" output_bypass=\"1\"/>");

    const juce::StringArray muted { "--set", "output_dry=0", "--set", "output_wet=0" };
    const juce::StringArray bypassed { "--preset", bypassing.getFullPathName(), "--set", "output_limit=1" };

    // The limiter's look-ahead at the rate: the bypassed input comes as late as processed sound.
    const auto lookAhead = (int) ((float) rate * 0.0050000004f);

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        bool expectInput; // otherwise silence
        int inputDelay;   // samples, silent at the start
    };

    const Case cases[] = {
        { "dry and wet at 0", muted, false, 0 },
        { "dry and wet at 0, one-sample blocks", RenderToolSupport::joined (muted, { "--block", "1" }), false, 0 },
        { "dry and wet at 0, random blocks", RenderToolSupport::joined (muted, { "--block", "random" }), false, 0 },
        { "bypassed by a preset, limiter on", bypassed, true, lookAhead },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "--in", file ("sine.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName() });
        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.output;

        const auto written = readWav (file ("out.wav")).audio;
        ASSERT_EQ (written.getNumSamples(), input.getNumSamples()) << c.name;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < written.getNumSamples(); ++i)
            {
                const auto from = i - c.inputDelay;
                const auto expected = c.expectInput && from >= 0 ? input.getSample (channel, from) : 0.0f;
                ASSERT_EQ (written.getSample (channel, i), expected) << c.name << ", channel " << channel << ", sample " << i;
            }
    }
}

// With --raw-start the plug-in is heard as a host adding it hears it: the settings arrive with
// the first block, so the dry signal glides out instead of being silent at once.
TEST_F (RenderTool, RawStartKeepsTheStartUpGlides)
{
    constexpr double rate = 48000.0;
    writeWav (file ("sine.wav"), TestSignals::sine ((int) rate, 440.0, rate, 0.5f), rate, 32);

    const auto run = render ({ "--in", file ("sine.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName(),
                               "--set", "output_dry=0", "--set", "output_wet=0", "--raw-start" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto written = readWav (file ("out.wav")).audio;
    EXPECT_GT (largestMagnitude (written, 0, 2000), 0.1f);
    EXPECT_EQ (largestMagnitude (written, (int) (0.5 * rate), written.getNumSamples()), 0.0f);
}

// An impulse at the very start echoes where the settled plug-in puts the echo, on both channels,
// and exactly like an impulse that comes later at the same place in its block: at any rate, and
// with blocks so long that the per-block glides need more than the seconds of silence to settle.
TEST_F (RenderTool, AnImpulseAtTheStartEchoesAsALaterOne)
{
    struct Case
    {
        double rate;
        int block;
        float offset; // simple_timeoffset
    };

    const Case cases[] = { { 44100.0, 512, 0.0f }, { 48000.0, 512, 0.0f }, { 8000.0, 8192, 1.0f }, { 384000.0, 4096, 1.0f } };

    const auto leftSeconds = (double) mediumRangeSeconds (0.5f);

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.rate) + " Hz, blocks of " + juce::String (c.block) + ", offset " + juce::String (c.offset);

        // The engine's input stage rests its filters on a silent block once their tails have died
        // away: the later impulse starts a block too, long after that.
        const auto later = ((int) std::ceil (c.rate / c.block) + 1) * c.block;
        auto input = TestSignals::impulse (2 * later, 0, 0.5f);
        input.setSample (0, later, 0.5f);
        input.setSample (1, later, 0.5f);
        writeWav (file ("impulses.wav"), input, c.rate, 24);

        const auto run = render ({ "--in", file ("impulses.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName(),
                                   "--block", juce::String (c.block), "--set", "output_dry=0", "--set", "output_wet=1",
                                   "--set", "delayshared_feedback=0", "--set", "simple_timerange=0.5",
                                   "--set", "simple_delaytime=0.5", "--set", "simple_timeoffset=" + juce::String (c.offset) });
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;
        const auto written = readWav (file ("out.wav")).audio;
        ASSERT_EQ (written.getNumSamples(), 2 * later) << name;

        const double delays[] = { leftSeconds * c.rate, leftSeconds * offsetFactor (c.offset) * c.rate };

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = written.getReadPointer (channel);
            const auto echo = TestSignals::peakIndex (samples, 0, later);
            EXPECT_NEAR (echo, delays[channel], 2.0) << name << ", channel " << channel;

            for (int i = 0; i < later; ++i)
                ASSERT_NEAR (samples[i], samples[later + i], 1.0e-6f) << name << ", channel " << channel << ", sample " << i;
        }
    }
}

// The settling silence lasts as long at every block size, so a sound that counts samples from the
// start (the lo-fi down-sampler's hold) comes out the same in any blocks.
TEST_F (RenderTool, RendersInOtherBlockSizesStartFromTheSameSettledPlugIn)
{
    const juce::StringArray lofi { "--set", "lofi_onoff=1", "--set", "lofi_downsamp=0.6" };

    const auto renderInBlocks = [&] (const juce::String& block)
    {
        const auto out = file ("demo-" + block + ".wav");
        const auto run = render (RenderToolSupport::joined (lofi, { "--out", out.getFullPathName(), "--block", block }));
        EXPECT_EQ (run.exitCode, 0) << block << ": " << run.output;
        return readWav (out).audio;
    };

    const auto reference = renderInBlocks ("512");

    for (const auto* block : { "4096", "random" })
    {
        const auto other = renderInBlocks (block);
        ASSERT_EQ (other.getNumSamples(), reference.getNumSamples()) << block;

        for (int channel = 0; channel < 2; ++channel)
        {
            float largest = 0.0f;

            for (int i = 0; i < other.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (other.getSample (channel, i) - reference.getSample (channel, i)));

            EXPECT_LT (largest, 1.0e-4f) << block << ", channel " << channel;
        }
    }
}

TEST_F (RenderTool, HelpSaysHowLongTheSilenceBeforeTheInputLasts)
{
    const auto run = render ({ "--help" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("--raw-start")) << run.output;
    EXPECT_TRUE (run.output.contains ("for 8 s, whatever the block size")) << run.output;
}

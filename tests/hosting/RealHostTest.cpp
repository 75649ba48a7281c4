/*
 * Loads the built plug-in through a JUCE-based host, as VST3 and as LV2, and checks its
 * parameters, its saved state, its audio, its reported latency and, for the VST3 only, how it
 * copes with NaN parameter writes while an editor exists. Hosted wraps one loaded instance, and
 * most tests follow one order: load, prepare, set parameters, run a block of silence through
 * processSilence, then read the host state. pluginStateIn digs the plug-in's own XML out of that
 * host state, so both formats can be compared attribute by attribute. The audio test runs the
 * command-line renderer as a child process on the same input and requires sample-exact equality.
 */
#include "OfflineRender.h"
#include "PluginHost.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <unistd.h>

namespace juce
{
    // JUCE's own message pump; public builds without modal loops declare it only internally.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    // Every hosted instance and the renderer use this rate; the latency test switches rates at run
    // time and comes back to this one.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    enum class Format { vst3, lv2 };

    const char* nameOf (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

    // Dispatches pending system messages until the time is up, sleeping 1 ms whenever the queue is
    // empty so the wait does not spin.
    void pumpMessagesFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // One hosted instance of the built plug-in, prepared for 48 kHz and 512-sample blocks.
    struct Hosted
    {
        // A failed load leaves plugin null and records only a non-fatal expectation with the
        // host's error text, so each test asserts on plugin before using it.
        Hosted (PluginHost& host, Format formatIn)
            : format (formatIn)
        {
            juce::String error;
            // The LV2 search path is the folder that holds the bundle, so the host can find the
            // plug-in by its URI.
            const juce::FileSearchPath lv2Folder (juce::File (TAVREL_LV2_BUNDLE).getParentDirectory().getFullPathName());

            plugin = format == Format::vst3 ? host.loadVst3 (juce::File (TAVREL_VST3_BUNDLE), sampleRate, blockSize, error)
                                            : host.loadLv2 (TAVREL_LV2_URI, lv2Folder, sampleRate, blockSize, error);
            EXPECT_NE (plugin, nullptr) << nameOf (format) << ": " << error;
        }

        // Looks the ID up through PluginHost::findParameter; a missing ID is reported as a failure
        // naming the format and the ID.
        juce::AudioProcessorParameter& parameter (const juce::String& id)
        {
            auto* found = PluginHost::findParameter (*plugin, id);
            EXPECT_NE (found, nullptr) << nameOf (format) << ": " << id;
            return *found;
        }

        // Calls prepareToPlay again at the fixed rate and block size.
        void prepare() { plugin->prepareToPlay (sampleRate, blockSize); }

        // Lets the plug-in take parameter changes that reach it only with audio (LV2).
        void processSilence()
        {
            // The buffer is exactly one block long, so renderInBlocks makes a single process call.
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            renderInBlocks (*plugin, silence, blockSize);
            // The 20 ms of message pumping lets notifications that travel through the message
            // queue arrive before the caller reads state or latency.
            pumpMessagesFor (20);
        }

        // Returns the host's serialised state, which wraps the plug-in's own state; pluginStateIn
        // unpacks it.
        juce::MemoryBlock hostState()
        {
            juce::MemoryBlock block;
            plugin->getStateInformation (block);
            return block;
        }

        Format format;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    // JUCE writes binary data as text in the form "<size>.<characters>".
    bool isJuceBase64 (const juce::String& text)
    {
        // For example, "12.abc" passes; ".abc" fails because the size is empty, and "12." fails
        // because nothing follows the dot.
        const auto size = text.upToFirstOccurrenceOf (".", false, false);
        return size.isNotEmpty() && size.containsOnly ("0123456789") && text.length() > size.length() + 1;
    }

    // The plug-in's own state element inside what a JUCE host stores: the VST3 host keeps the
    // component state as text inside its XML; the LV2 host keeps the plug-in's text as a quoted
    // literal of its Turtle document.
    std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostState)
    {
        // Returns null when no inner state is found or the decoded bytes lack the expected header.
        juce::MemoryBlock block;

        // Host state that parses as JUCE binary XML is treated as the VST3 layout; anything else
        // is read as LV2 text.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (const auto* component = xml->getChildByName ("IComponent"))
                block.fromBase64Encoding (component->getAllSubText());
        }
        else
        {
            juce::StringArray pieces;
            // Splitting on double quotes puts the contents of each quoted literal at an odd index:
            // `a "x" b "y"` gives "a ", "x", " b ", "y", so the loop visits 1, 3, and so on, and
            // stops at the first literal that decodes.
            pieces.addTokens (hostState.toString(), "\"", {});

            for (int i = 1; i < pieces.size() && block.isEmpty(); i += 2)
                if (isJuceBase64 (pieces[i]))
                    block.fromBase64Encoding (pieces[i]);
        }

        // The decoded block must start with the four bytes "VC2!", followed by a little-endian
        // length at offset 4 and UTF-8 text from offset 8; a block under 9 bytes cannot hold even
        // one byte of text.
        if (block.getSize() < 9 || std::memcmp (block.getData(), "VC2!", 4) != 0)
            return nullptr;

        const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, length));
    }

    // A parameter ID with the normalised value, from 0 to 1, that a test writes to it.
    struct Setting
    {
        const char* id;
        float normalised;
    };

    // A setting far from the defaults, with two whole-number parameters off their defaults.
    const Setting customSetting[] = {
        { "simple_timerange", 0.0f },   { "simple_delaytime", 0.3f },      { "delayshared_feedback", 0.7f },
        { "simple_timepingpong", 1.0f }, { "simple_timeoffset", 0.2f },     { "delayshared_fbhp", 0.1f },
        { "lofi_onoff", 1.0f },         { "lofi_bitreduce", 0.5f },        { "lofi_downsamp", 0.2f },
        { "postfilter_onoff", 1.0f },   { "postfilter_hplp_locut", 0.2f }, { "input_drive", 0.4f },
        { "output_limit", 1.0f },       { "output_wet", 0.9f },            { "delaymain_pan", 0.3f },
    };

    // Two seconds of stereo, 96000 samples, with a fixed seed so every run and the renderer see
    // identical input.
    juce::AudioBuffer<float> testInput()
    {
        juce::AudioBuffer<float> input (2, (int) sampleRate * 2);
        juce::Random random (17);

        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto t = (double) i / sampleRate;
            // Both channels carry a 0.3 sine at 300 Hz between 0.6 s and 1.0 s, that is samples
            // 28800 to 48000.
            const auto burst = t > 0.6 && t < 1.0 ? 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 300.0 * t) : 0.0f;
            // Left adds a 0.9 click at samples 0, 12000, 24000 and so on, right a -0.7 click at 5,
            // 16005 and so on; the noise lies in [-0.01, 0.01).
            input.setSample (0, i, burst + (i % 12000 == 0 ? 0.9f : 0.0f) + 0.02f * (random.nextFloat() - 0.5f));
            input.setSample (1, i, burst + (i % 16000 == 5 ? -0.7f : 0.0f) + 0.02f * (random.nextFloat() - 0.5f));
        }

        return input;
    }

    // Writes 32-bit stereo at the fixed rate; the writer owns the stream after release and is
    // destroyed at return, closing the file before the renderer reads it.
    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        ASSERT_TRUE (stream->openedOk());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), sampleRate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // Returns an empty buffer when the file cannot be read, so the caller's size check fails
    // instead of reading garbage.
    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }

        return audio;
    }

    // tavrel-render on the given input with the given settings.
    juce::AudioBuffer<float> renderWithTheRenderer (const juce::AudioBuffer<float>& input, const Setting* settings, size_t count)
    {
        // Both temporary files are removed when these objects go out of scope at return.
        const juce::TemporaryFile in (".wav"), out (".wav");
        writeWav (in.getFile(), input);

        // The hosted instance is prepared first and set afterwards, as the renderer's raw start does.
        juce::StringArray command { TAVREL_RENDER, "--in", in.getFile().getFullPathName(), "--out",
                                    out.getFile().getFullPathName(), "--block", juce::String (blockSize), "--raw-start" };

        // Each value is written with seven decimals, e.g. "simple_delaytime=0.3000000".
        for (size_t i = 0; i < count; ++i)
            command.addArray ({ "--set", juce::String (settings[i].id) + "=" + juce::String (settings[i].normalised, 7) });

        juce::ChildProcess renderer;
        EXPECT_TRUE (renderer.start (command));
        // The collected output is attached to the exit-code failure, and the wait is capped at 60
        // s.
        const auto output = renderer.readAllProcessOutput();
        EXPECT_TRUE (renderer.waitForProcessToFinish (60000));
        EXPECT_EQ (renderer.getExitCode(), 0u) << output;
        return readWav (out.getFile());
    }

    // Returns infinity when the shapes differ, so any comparison against a small bound fails;
    // otherwise gives the largest absolute per-sample difference over all channels.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return INFINITY;

        float largest = 0.0f;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

        return largest;
    }

    // The limiter's look-ahead: 5 ms at the rate, the product taken in single precision and
    // truncated.
    int lookAheadAt (double rate)
    {
        // Worked numbers: 48000 gives 240.00002, truncated to 240; 96000 gives 480; 44100 gives
        // 220.50002, truncated to 220.
        return (int) ((float) rate * 0.0050000004f);
    }

    // The latency changes that reach the host's own listeners of the hosted instance.
    struct LatencyListener : juce::AudioProcessorListener
    {
        // Registers on construction and unregisters on destruction, so the listener must not
        // outlive the processor it watches.
        explicit LatencyListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~LatencyListener() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Only latency changes are recorded; -1 means none has been seen yet.
            if (details.latencyChanged)
                lastFigure = processor.getLatencySamples();
        }

        juce::AudioProcessor& processor;
        std::atomic<int> lastFigure { -1 };
    };

    // Runs blocks of silence until the host shows the figure: the VST3 tells its host through a
    // message, the LV2 through its latency port after a block. Gives up after 30 s, a guard
    // against a hang: the plug-in's timer may come late on a busy machine.
    bool hostShowsLatency (Hosted& hosted, int figure)
    {
        // Each pass runs one block and pumps messages for 20 ms, so the loop ends as soon as the
        // figure matches or the deadline passes.
        const auto end = juce::Time::getMillisecondCounter() + 30000;

        while (hosted.plugin->getLatencySamples() != figure && juce::Time::getMillisecondCounter() < end)
            hosted.processSilence();

        return hosted.plugin->getLatencySamples() == figure;
    }

    // Each test gets a fresh PluginHost and runs once per format.
    class RealHosts : public testing::TestWithParam<Format>
    {
    protected:
        PluginHost host;
    };
}

TEST_P (RealHosts, LoadsAsAStereoEffectWithItsParameters)
{
    // Checks the name, the stereo layout, that MIDI is not accepted, a sample of parameter IDs,
    // the parameter count and two default values.
    Hosted hosted (host, GetParam());
    ASSERT_NE (hosted.plugin, nullptr);
    auto& plugin = *hosted.plugin;

    EXPECT_EQ (plugin.getName(), "Tavrel_free");
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin.acceptsMidi());

    const char* ids[] = { "input_level", "delay_enginetype", "simple_timerange", "ducker_sens", "postfilter_filtertype",
                          "output_wet", "output_bypass" };

    for (const auto* id : ids)
        EXPECT_NE (PluginHost::findParameter (plugin, id), nullptr) << nameOf (GetParam()) << ": " << id;

    // The host adds its own bypass to the 35 parameters.
    EXPECT_EQ (plugin.getParameters().size(), 36);
    EXPECT_FLOAT_EQ (hosted.parameter ("output_wet").getValue(), 0.8f);
    EXPECT_FLOAT_EQ (hosted.parameter ("simple_timerange").getValue(), 0.5f);
}

TEST_P (RealHosts, WholeNumberParametersHaveTheirStepsAndReachThePlugInExactly)
{
    struct Case
    {
        const char* id;
        int steps;
    };

    // Each case gives the number of steps the parameter must expose.
    const Case cases[] = { { "delay_enginetype", 6 }, { "simple_timerange", 3 }, { "postfilter_filtertype", 4 } };

    Hosted hosted (host, GetParam());
    ASSERT_NE (hosted.plugin, nullptr);
    hosted.prepare();

    for (const auto& c : cases)
    {
        auto& parameter = hosted.parameter (c.id);
        EXPECT_TRUE (parameter.isDiscrete()) << c.id;
        EXPECT_EQ (parameter.getNumSteps(), c.steps) << c.id;

        // Steps run from the highest down, so the first write already moves simple_timerange off
        // its default of 0.5: with 3 steps the values are 1.0, 0.5 and 0.0.
        for (int step = c.steps - 1; step >= 0; --step)
        {
            // For example, delay_enginetype has 6 steps, so step 3 maps to 3 / 5 = 0.6, whose text
            // must be "3".
            const auto normalised = (float) step / (float) (c.steps - 1);
            EXPECT_EQ (parameter.getText (normalised, 20), juce::String (step)) << c.id << " step " << step;
            EXPECT_FLOAT_EQ (parameter.getValueForText (juce::String (step)), normalised) << c.id << " step " << step;

            parameter.setValueNotifyingHost (normalised);
            hosted.processSilence();

            const auto state = pluginStateIn (hosted.hostState());
            ASSERT_NE (state, nullptr);
            // Exact equality with the float widened to double shows the value reached the
            // plug-in's stored state without rounding on the way.
            EXPECT_EQ (state->getDoubleAttribute (c.id), (double) normalised) << c.id << " step " << step;
        }
    }
}

TEST_P (RealHosts, TheStateRoundTripsThroughTheHost)
{
    Hosted source (host, GetParam());
    ASSERT_NE (source.plugin, nullptr);
    source.prepare();

    for (const auto& setting : customSetting)
        source.parameter (setting.id).setValueNotifyingHost (setting.normalised);

    source.processSilence();
    const auto saved = source.hostState();
    const auto expected = pluginStateIn (saved);
    ASSERT_NE (expected, nullptr);
    // The stored value must equal 0.3f widened to double, not 0.3.
    EXPECT_EQ (expected->getDoubleAttribute ("simple_delaytime"), (double) 0.3f);

    Hosted restored (host, GetParam());
    ASSERT_NE (restored.plugin, nullptr);
    restored.prepare();
    // The restored instance is prepared first and given the state afterwards, with a block of
    // silence so LV2 changes take effect.
    restored.plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    restored.processSilence();

    const auto state = pluginStateIn (restored.hostState());
    ASSERT_NE (state, nullptr);

    // Every attribute of the source state is compared as text, so any rounding difference shows
    // up.
    for (int i = 0; i < expected->getNumAttributes(); ++i)
        EXPECT_EQ (state->getStringAttribute (expected->getAttributeName (i)), expected->getAttributeValue (i))
            << expected->getAttributeName (i);

    EXPECT_TRUE (state->getFirstChildElement()->isEquivalentTo (expected->getFirstChildElement(), false));
    EXPECT_FLOAT_EQ (restored.parameter ("lofi_bitreduce").getValue(), 0.5f);
}

TEST_P (RealHosts, TheAudioMatchesTheCommandLineRenderer)
{
    Hosted hosted (host, GetParam());
    ASSERT_NE (hosted.plugin, nullptr);
    hosted.prepare();

    for (const auto& setting : customSetting)
        hosted.parameter (setting.id).setValueNotifyingHost (setting.normalised);

    const auto input = testInput();
    // The copy is processed in place and the untouched input goes to the renderer.
    auto hostedOutput = input;
    renderInBlocks (*hosted.plugin, hostedOutput, blockSize);

    const auto reference = renderWithTheRenderer (input, customSetting, std::size (customSetting));

    ASSERT_EQ (reference.getNumSamples(), input.getNumSamples());
    // The output must differ from the input by more than 0.01, so the exact match that follows is
    // meaningful.
    EXPECT_GT (largestDifference (hostedOutput, input), 0.01f) << "the setting must change the sound";
    // Zero difference means sample-exact agreement between the hosted plug-in and the renderer.
    EXPECT_EQ (largestDifference (hostedOutput, reference), 0.0f);
}

TEST_P (RealHosts, TheHostIsToldTheLimiterLookAheadAsLatency)
{
    Hosted hosted (host, GetParam());
    ASSERT_NE (hosted.plugin, nullptr);
    auto& plugin = *hosted.plugin;
    hosted.prepare();
    const LatencyListener listener (plugin);
    EXPECT_EQ (plugin.getLatencySamples(), 0);

    struct Step
    {
        double rate;
        bool limiterOn;
    };

    // Toggles the limiter and changes rates; e.g. the step at 96000 with the limiter on expects
    // 480 samples.
    const Step steps[] = { { sampleRate, true }, { sampleRate, false }, { sampleRate, true },
                           { 96000.0, true }, { 44100.0, true }, { 44100.0, false } };
    auto rate = sampleRate;

    for (const auto& step : steps)
    {
        // Re-prepares only when the rate changes and keeps the new rate for computing the expected
        // figure.
        if (step.rate != rate)
            plugin.prepareToPlay (rate = step.rate, blockSize);

        hosted.parameter ("output_limit").setValueNotifyingHost (step.limiterOn ? 1.0f : 0.0f);
        const auto expected = step.limiterOn ? lookAheadAt (rate) : 0;
        EXPECT_TRUE (hostShowsLatency (hosted, expected))
            << nameOf (GetParam()) << " at " << rate << ", limiter " << step.limiterOn << ": " << plugin.getLatencySamples();
        // The figure must also have reached the host's own listeners, not only getLatencySamples.
        EXPECT_EQ (listener.lastFigure, expected) << nameOf (GetParam()) << " at " << rate;
    }

    // The host's own bypass leaves the figure as it is.
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Back at 48 kHz with the limiter on, the figure to keep is 240.
    plugin.prepareToPlay (sampleRate, blockSize);
    hosted.parameter ("output_limit").setValueNotifyingHost (1.0f);
    ASSERT_TRUE (hostShowsLatency (hosted, lookAheadAt (sampleRate)));

    // Turns bypass on, then off, with two blocks after each change; the figure must stay 240
    // throughout.
    for (const auto bypassed : { 1.0f, 0.0f })
    {
        bypass->setValueNotifyingHost (bypassed);
        hosted.processSilence();
        hosted.processSilence();

        EXPECT_EQ (plugin.getLatencySamples(), lookAheadAt (sampleRate)) << nameOf (GetParam()) << ", bypass " << bypassed;
    }
}

TEST_P (RealHosts, TheOutputComesExactlyTheReportedLatencyLate)
{
    // With a latency of 240 the peak must land at sample 340, inside the 2048-sample test buffer.
    constexpr int impulseAt = 100;

    struct Case
    {
        bool limiterOn;
        bool hostBypass;
    };

    // Bypassed by the host, the input passes unchanged and exactly as late as the processed sound;
    // the dry level is then muted, so only the bypass can bring the impulse.
    for (const auto& c : { Case { false, false }, Case { true, false }, Case { true, true } })
    {
        const auto limiterOn = c.limiterOn;
        Hosted hosted (host, GetParam());
        ASSERT_NE (hosted.plugin, nullptr);
        hosted.prepare();
        // A wet level of zero removes the effect, so only the dry path, or the host bypass, can
        // carry the impulse.
        hosted.parameter ("output_wet").setValueNotifyingHost (0.0f);
        hosted.parameter ("output_dry").setValueNotifyingHost (c.hostBypass ? 0.0f : 1.0f);
        hosted.parameter ("output_limit").setValueNotifyingHost (limiterOn ? 1.0f : 0.0f);
        ASSERT_NE (hosted.plugin->getBypassParameter(), nullptr) << nameOf (GetParam());
        hosted.plugin->getBypassParameter()->setValueNotifyingHost (c.hostBypass ? 1.0f : 0.0f);

        // The wet level glides to silence within 20 blocks.
        juce::AudioBuffer<float> audio (2, 32 * blockSize);
        audio.clear();
        renderInBlocks (*hosted.plugin, audio, blockSize);
        ASSERT_TRUE (hostShowsLatency (hosted, limiterOn ? lookAheadAt (sampleRate) : 0)) << nameOf (GetParam());

        // Four blocks of 512 hold the impulse at 100 plus any reported latency up to 480.
        audio.setSize (2, 4 * blockSize);
        audio.clear();
        audio.setSample (0, impulseAt, 0.5f);
        audio.setSample (1, impulseAt, 0.5f);
        renderInBlocks (*hosted.plugin, audio, blockSize);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = audio.getReadPointer (channel);
            const auto peak = std::max_element (samples, samples + audio.getNumSamples(),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
            // The index of the largest absolute sample, minus 100, must equal the reported
            // latency, so the figure matches the actual delay.
            EXPECT_EQ ((int) (peak - samples) - impulseAt, hosted.plugin->getLatencySamples())
                << nameOf (GetParam()) << ", limiter " << limiterOn << ", host bypass " << c.hostBypass << ", channel " << channel;

            if (c.hostBypass)
            {
                // Through the host bypass the impulse must arrive at exactly its input level of
                // 0.5.
                EXPECT_EQ (*peak, 0.5f) << nameOf (GetParam()) << ", limiter " << limiterOn << ", channel " << channel;
            }
        }
    }
}

// Runs every RealHosts test once per format, with "VST3" or "LV2" as the instance name.
INSTANTIATE_TEST_SUITE_P (Formats, RealHosts, testing::Values (Format::vst3, Format::lv2),
                          [] (const testing::TestParamInfo<Format>& info) { return std::string (nameOf (info.param)); });

namespace
{
    // What the kernel counts for a thread: the nanoseconds it has run, the times it went to sleep.
    struct ThreadTimes
    {
        // runTime is in nanoseconds; sleeps counts voluntary context switches.
        juce::int64 runTime = 0, sleeps = 0;
    };

    // Every thread of this program but the main one, by thread ID.
    std::map<juce::String, ThreadTimes> otherThreads()
    {
        // Reads Linux procfs; the task whose ID equals the process ID is the main thread and is
        // skipped.
        std::map<juce::String, ThreadTimes> threads;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getFileName().getIntValue() == (int) getpid())
                continue;

            const auto status = task.getChildFile ("status").loadFileAsString();
            // The first field of schedstat is the thread's run time in nanoseconds; the status
            // file gives the voluntary switch count.
            threads[task.getFileName()] = { task.getChildFile ("schedstat").loadFileAsString().getLargeIntValue(),
                                            status.fromFirstOccurrenceOf ("voluntary_ctxt_switches:", false, false).getLargeIntValue() };
        }

        return threads;
    }

    // Whether, over a fifth of a second, a thread of this program other than the main one ran a
    // good part of the time without ever going to sleep. While the host idles, the VST3's own
    // message thread sleeps between looks at its queue, unless its message loop never returns.
    bool aThreadRunsWithoutSleeping()
    {
        // Threads that appear only in the second snapshot are ignored, since they have no
        // baseline.
        const auto start = juce::Time::getHighResolutionTicks();
        const auto before = otherThreads();
        juce::Thread::sleep (200);
        const auto after = otherThreads();
        const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);

        for (const auto& [task, times] : after)
        {
            const auto found = before.find (task);

            if (found == before.end())
                continue;

            // Example: a thread that ran 50 ms of a 0.2 s span has a share of 0.25; with fewer
            // than 10 voluntary sleeps it counts as never sleeping.
            const auto runShare = (double) (times.runTime - found->second.runTime) * 1.0e-9 / elapsed;
            const auto sleeps = times.sleeps - found->second.sleeps;

            if (runShare > 0.1 && sleeps < 10)
                return true;
        }

        return false;
    }

    // Writes the same value to every parameter, including the host's bypass, then runs a block so
    // the writes take effect.
    void writeToEveryParameter (Hosted& hosted, float value)
    {
        for (auto* parameter : hosted.plugin->getParameters())
            parameter->setValueNotifyingHost (value);

        hosted.processSilence();
    }

    // A message loop that never returns ends the program: such a thread cannot be stopped, so the
    // plug-in could not be unloaded either.
    void expectTheMessageLoopIdles (const char* what)
    {
        // Pumping first lets the queued reactions to the writes run before the threads are
        // sampled.
        pumpMessagesFor (100);

        if (! aThreadRunsWithoutSleeping())
            return;

        std::fprintf (stderr, "the plug-in's message loop does not return: %s\n", what);
        // _Exit skips destructors and exit handlers, so teardown never waits on the stuck thread.
        std::_Exit (1);
    }

    // Sets the custom values and gives back the plug-in's state of them.
    std::unique_ptr<juce::XmlElement> setCustomValues (Hosted& hosted)
    {
        for (const auto& setting : customSetting)
            hosted.parameter (setting.id).setValueNotifyingHost (setting.normalised);

        hosted.processSilence();
        return pluginStateIn (hosted.hostState());
    }
}

namespace
{
    // The VST3 with custom values set, and its editor made by JUCE's hosting off screen, with the
    // plug-in's messages on its own thread, as before a host embeds the view.
    class Vst3HostValues : public ::testing::Test
    {
    protected:
        // Each test starts from a prepared VST3 with the custom values set and their state
        // captured in before.
        void SetUp() override
        {
            ASSERT_NE (hosted.plugin, nullptr);
            hosted.prepare();
            before = setCustomValues (hosted);
            ASSERT_NE (before, nullptr);
        }

        // The editor is destroyed before the plug-in that made it.
        void TearDown() override { editor.reset(); }

        void openEditor()
        {
            // The unique_ptr takes ownership of the editor the plug-in returns.
            editor.reset (hosted.plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
        }

        // Compares the whole state, children included, with the one captured in SetUp.
        void expectTheValuesKept()
        {
            const auto after = pluginStateIn (hosted.hostState());
            ASSERT_NE (after, nullptr);
            EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << after->toString();
        }

        PluginHost host;
        // Declared after host, since members initialise in declaration order and the instance is
        // loaded through host.
        Hosted hosted { host, Format::vst3 };
        std::unique_ptr<juce::XmlElement> before;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}

// NaN reaches every parameter while the editor is open; the message loop must idle and every value
// must stay as set.
TEST_F (Vst3HostValues, NaNFromTheHostChangesNothingWhileTheEditorIsOpen)
{
    openEditor();
    pumpMessagesFor (50);

    writeToEveryParameter (hosted, std::numeric_limits<float>::quiet_NaN());
    expectTheMessageLoopIdles ("NaN written while the editor is open");
    expectTheValuesKept();
}

// NaN is written before any editor exists; opening one afterwards must leave the loop idle and the
// values unchanged.
TEST_F (Vst3HostValues, NaNFromTheHostLeavesAnEditorOpenedLaterUsable)
{
    writeToEveryParameter (hosted, std::numeric_limits<float>::quiet_NaN());
    openEditor();
    expectTheMessageLoopIdles ("editor opened after NaN");
    expectTheValuesKept();
}

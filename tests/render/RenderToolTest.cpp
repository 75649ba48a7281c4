#include "RenderToolSupport.h"

#include "plugin/PluginStateFormat.h"

#include <cmath>

using RenderToolSupport::RenderTool;

TEST_F (RenderTool, BadCommandLinesFailWithOneLineAndWriteNothing)
{
    writeWav (file ("in.wav"), tone (2, 1000), 44100.0, 24);
    writeWav (file ("three.wav"), tone (3, 1000), 44100.0, 16);
    file ("text.wav").replaceWithText ("not audio");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
    };

    const auto out = file ("out.wav").getFullPathName();
    const auto in = file ("in.wav").getFullPathName();

    const Case cases[] = {
        { "unknown option", { "--out", out, "--louder" } },
        { "stray argument", { "--out", out, "extra" } },
        { "no output", { "--tempo", "120" } },
        { "output twice", { "--out", out, "--out", out } },
        { "option without value", { "--out", out, "--rate" } },
        { "unknown parameter", { "--out", out, "--set", "delay_time=0.5" } },
        { "value above 1", { "--out", out, "--set", "input_level=1.5" } },
        { "value below 0", { "--out", out, "--set", "input_level=-0.1" } },
        { "value not a number", { "--out", out, "--set", "input_level=half" } },
        { "value missing", { "--out", out, "--set", "input_level" } },
        { "block of 0", { "--out", out, "--block", "0" } },
        { "block too long", { "--out", out, "--block", "9000" } },
        { "block not whole", { "--out", out, "--block", "12.5" } },
        { "rate too low", { "--out", out, "--rate", "100" } },
        { "rate too high", { "--out", out, "--rate", "768001" } },
        { "rate not whole", { "--out", out, "--rate", "44100.5" } },
        { "hexadecimal rate", { "--out", out, "--rate", "0x1p13" } },
        { "hexadecimal block", { "--out", out, "--block", "0x10" } },
        { "hexadecimal value", { "--out", out, "--set", "input_level=0x1p-1" } },
        { "rate with a file", { "--in", in, "--out", out, "--rate", "48000" } },
        { "negative tail", { "--out", out, "--tail", "-1" } },
        { "tempo of 0", { "--out", out, "--tempo", "0" } },
        { "missing input", { "--in", file ("none.wav").getFullPathName(), "--out", out } },
        { "input not a WAV", { "--in", file ("text.wav").getFullPathName(), "--out", out } },
        { "three channels", { "--in", file ("three.wav").getFullPathName(), "--out", out } },
        { "missing state", { "--out", out, "--state", file ("none.bin").getFullPathName() } },
        { "missing preset", { "--out", out, "--preset", file ("none.vekpreset").getFullPathName() } },
        { "preset is a folder", { "--out", out, "--preset", folder.getFullPathName() } },
        { "output folder missing", { "--out", file ("no/such/out.wav").getFullPathName() } },
    };

    for (const auto& c : cases)
    {
        const auto run = render (c.arguments);
        const auto lines = juce::StringArray::fromLines (run.output.trim());

        EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
        EXPECT_TRUE (lines[0].startsWith ("tavrel-render: error: ")) << c.name << ": " << run.output;
        EXPECT_FALSE (file ("out.wav").exists()) << c.name;
    }
}

TEST_F (RenderTool, ReadsEverySupportedWavFormatAndWritesFloatStereoAtTheSameRate)
{
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        double rate;
    };

    const Case cases[] = { { "16-bit stereo", 2, 16, 44100.0 }, { "24-bit mono", 1, 24, 48000.0 },
                           { "32-bit float stereo", 2, 32, 96000.0 }, { "16-bit mono", 1, 16, 22050.0 } };

    for (const auto& c : cases)
    {
        const auto input = file ("in.wav");
        writeWav (input, tone (c.channels, 3000), c.rate, c.bits);

        const auto run = render ({ "--in", input.getFullPathName(), "--out", file ("out.wav").getFullPathName(), "--host-bypass" });
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.output;

        const auto written = readWav (file ("out.wav"));
        const auto source = readWav (input);
        EXPECT_EQ (written.audio.getNumChannels(), 2) << c.name;
        EXPECT_EQ (written.audio.getNumSamples(), 3000) << c.name;
        EXPECT_EQ (written.rate, c.rate) << c.name;
        EXPECT_EQ (written.bits, 32) << c.name;
        EXPECT_TRUE (written.isFloat) << c.name;

        // Bypassed by the host, the file passes unchanged; mono is played on both channels.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 3000; i += 97)
                EXPECT_EQ (written.audio.getSample (channel, i), source.audio.getSample (juce::jmin (channel, c.channels - 1), i))
                    << c.name << " channel " << channel << " sample " << i;
    }
}

// Every rate a host can set, up to 768 kHz, renders, from a file or as the demo signal; a file
// beyond that is refused with the range.
TEST_F (RenderTool, RatesUpTo768kHzRenderAndHigherOnesAreRefused)
{
    struct Case
    {
        const char* name;
        int rate;
        bool fromFile;
    };

    const Case cases[] = {
        { "a file at 705.6 kHz", 705600, true },
        { "a file at 768 kHz", 768000, true },
        { "the demo at 768 kHz", 768000, false },
        { "a file at 800 kHz", 800000, true },
    };

    constexpr int fileFrames = 20000;
    const auto input = file ("in.wav");
    const auto output = file ("out.wav");

    for (const auto& c : cases)
    {
        output.deleteFile();
        writeWav (input, tone (2, fileFrames), c.rate, 24);
        const auto run = render (c.fromFile ? juce::StringArray { "--in", input.getFullPathName(), "--out", output.getFullPathName() }
                                            : juce::StringArray { "--rate", juce::String (c.rate), "--out", output.getFullPathName() });

        if (c.rate > 768000)
        {
            EXPECT_EQ (run.output.trim(), "tavrel-render: error: cannot read '" + input.getFullPathName() + "': its sample rate of "
                                              + juce::String (c.rate) + " Hz is out of range; the plug-in runs from 8000 to 768000 Hz")
                << c.name;
            EXPECT_FALSE (output.exists()) << c.name;
            continue;
        }

        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
        const auto written = readWav (output);
        EXPECT_EQ (written.rate, (double) c.rate) << c.name;
        EXPECT_EQ (written.audio.getNumSamples(), c.fromFile ? fileFrames : 4 * c.rate) << c.name;
        EXPECT_GT (written.audio.getMagnitude (0, written.audio.getNumSamples()), 0.01f) << c.name;
    }
}

TEST_F (RenderTool, TheDemoSignalTailAndSummaryAreAsAsked)
{
    const auto run = render ({ "--out", file ("demo.wav").getFullPathName(), "--rate", "44100", "--tail", "1.5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto written = readWav (file ("demo.wav"));
    EXPECT_EQ (written.rate, 44100.0);
    EXPECT_EQ (written.audio.getNumSamples(), (int) std::round (44100.0 * 5.5));

    // The summary gives each channel's peak and RMS of the file written.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto peak = written.audio.getMagnitude (channel, 0, written.audio.getNumSamples());
        const auto rms = written.audio.getRMSLevel (channel, 0, written.audio.getNumSamples());
        const auto line = run.output.fromFirstOccurrenceOf (channel == 0 ? "left" : "right", false, false)
                              .upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (line.contains ("peak " + juce::String (peak, 6))) << run.output;
        EXPECT_TRUE (line.contains ("RMS " + juce::String (rms, 6))) << run.output;
    }
}

TEST_F (RenderTool, SavedStatesLoadBackAndRandomBlocksRepeat)
{
    const auto out1 = file ("a.wav").getFullPathName();
    const auto out2 = file ("b.wav").getFullPathName();
    const auto state = file ("state.bin").getFullPathName();

    auto run = render ({ "--out", out1, "--block", "random", "--set", "simple_delaytime=0.2", "--set", "lofi_onoff=1",
                         "--save-state", state });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_TRUE (file ("state.bin").existsAsFile());

    run = render ({ "--out", out2, "--block", "random", "--state", state });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    juce::MemoryBlock first, second;
    file ("a.wav").loadFileAsData (first);
    file ("b.wav").loadFileAsData (second);
    EXPECT_EQ (first, second);
}

// JUCE writes each "é" as "&#233;": the state saved after the largest preset the plug-in takes
// once grew to three times that size, and the plug-in refused it.
TEST_F (RenderTool, TheStateSavedAfterTheLargestPresetLoadsBack)
{
    const auto eAcute = juce::String::fromUTF8 ("\xC3\xA9");
    const auto head = juce::String ("<TAVRELFREE pluginVersion=\"112\" simple_delaytime=\"0.123\" presetName=\"");
    const auto tail = juce::String ("\"/>");
    const auto count = ((int) PluginStateFormat::maxDocumentSize - head.length() - tail.length()) / 2;
    const auto preset = file ("largest.vekpreset");
    ASSERT_TRUE (preset.replaceWithText (head + juce::String::repeatedString (eAcute, count) + tail));
    ASSERT_GT (preset.getSize(), (juce::int64) PluginStateFormat::maxDocumentSize - 2);

    auto run = render ({ "--out", file ("a.wav").getFullPathName(), "--preset", preset.getFullPathName(),
                         "--save-state", file ("first.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    run = render ({ "--out", file ("b.wav").getFullPathName(), "--state", file ("first.state").getFullPathName(),
                    "--save-state", file ("second.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    juce::MemoryBlock first, second, saved;
    file ("a.wav").loadFileAsData (first);
    file ("b.wav").loadFileAsData (second);
    EXPECT_EQ (first, second);

    file ("second.state").loadFileAsData (saved);
    ASSERT_GT (saved.getSize(), (size_t) 9);
    const auto state = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ ((float) state->getDoubleAttribute ("simple_delaytime"), 0.123f);
}

TEST_F (RenderTool, RejectedStatesAndPresetsWarnAndRenderingGoesOn)
{
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* warning;
    };

    const juce::File fixtures (TAVREL_FIXTURES_DIR);
    const auto out = file ("out.wav").getFullPathName();

    const Case cases[] = {
        { "foreign blob", { "--state", fixtures.getChildFile ("state/wrong-magic.bin").getFullPathName() }, "was not applied" },
        { "binary preset", { "--preset", fixtures.getChildFile ("state/binary.vekpreset").getFullPathName() }, "was not applied" },
        { "empty preset", { "--preset", fixtures.getChildFile ("state/empty.vekpreset").getFullPathName() }, "was not applied" },
        { "values out of range", { "--state", fixtures.getChildFile ("state/nan-and-huge-values.bin").getFullPathName() },
          "8 values" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "--out", out });
        const auto run = render (arguments);

        EXPECT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("tavrel-render: warning: ")) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.warning)) << c.name << ": " << run.output;
        EXPECT_TRUE (file ("out.wav").existsAsFile()) << c.name;
        file ("out.wav").deleteFile();
    }
}

TEST_F (RenderTool, LaterSettingsWinOverEarlierOnes)
{
    const auto preset = file ("quiet.vekpreset");
    preset.replaceWithText ("<TAVRELFREE pluginVersion=\"112\" presetName=\"Quiet\" output_dry=\"0\" output_wet=\"0\"/>");

    // The preset mutes everything; a later --set brings the dry signal back.
    auto run = render ({ "--out", file ("muted.wav").getFullPathName(), "--preset", preset.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    run = render ({ "--out", file ("dry.wav").getFullPathName(), "--preset", preset.getFullPathName(), "--set", "output_dry=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto muted = readWav (file ("muted.wav"));
    const auto dry = readWav (file ("dry.wav"));
    const auto late = (int) (48000 * 1.0);
    EXPECT_LT (muted.audio.getMagnitude (0, late, muted.audio.getNumSamples() - late), 1.0e-6f);
    EXPECT_GT (dry.audio.getMagnitude (0, late, dry.audio.getNumSamples() - late), 0.1f);
}

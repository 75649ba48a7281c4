/*
 * Runs the tavrel-render program as a separate process through the RenderTool fixture and checks
 * its exit codes, its messages and the files it writes. Each test first writes inputs into the
 * fixture's temporary folder, either with writeWav or as plain text. It then calls render with a
 * command line and reads the outputs back with readWav or as raw bytes. Exit code 2, with a
 * message beginning "tavrel-render: error: ", marks a refused command line, and 0 marks a finished
 * render. Tests that loop over a table of cases reuse the same folder, so each case overwrites the
 * in.wav and out.wav left by the case before it.
 */
#include "RenderToolSupport.h"

#include "plugin/ParameterTable.h"
#include "plugin/PluginStateFormat.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using RenderToolSupport::RenderTool;

TEST_F (RenderTool, BadCommandLinesFailWithOneLineAndWriteNothing)
{
    // in.wav is a valid stereo input for the "rate with a file" case. three.wav is well-formed but
    // has a channel count the tool refuses, and text.wav has a .wav name without WAV contents.
    writeWav (file ("in.wav"), tone (2, 1000), 44100.0, 24);
    writeWav (file ("three.wav"), tone (3, 1000), 44100.0, 16);
    file ("text.wav").replaceWithText ("not audio");

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
    };

    // No case may write out.wav, and the check after each run relies on that: one case that wrote
    // it would make every later case fail as well.
    const auto out = file ("out.wav").getFullPathName();
    const auto in = file ("in.wav").getFullPathName();

    // The cases cover bad syntax, out-of-range numbers and unusable files. The hexadecimal forms
    // are ones C's strtod would read, so they must be refused like any other malformed number.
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
        // Trimming first makes lines[0] the first printed line even if the output starts or ends
        // with a newline.
        const auto lines = juce::StringArray::fromLines (run.output.trim());

        // Exit code 2 is expected for every refusal; 0 would mean the render went ahead, and -1
        // would mean it hung until killed.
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

    // The cases cover 16, 24 and 32-bit float samples, mono and stereo, at four different rates.
    const Case cases[] = { { "16-bit stereo", 2, 16, 44100.0 }, { "24-bit mono", 1, 24, 48000.0 },
                           { "32-bit float stereo", 2, 32, 96000.0 }, { "16-bit mono", 1, 16, 22050.0 } };

    for (const auto& c : cases)
    {
        const auto input = file ("in.wav");
        writeWav (input, tone (c.channels, 3000), c.rate, c.bits);

        // --host-bypass makes the output equal the input, so the sample values can be compared
        // exactly.
        const auto run = render ({ "--in", input.getFullPathName(), "--out", file ("out.wav").getFullPathName(), "--host-bypass" });
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.output;

        const auto written = readWav (file ("out.wav"));
        const auto source = readWav (input);
        EXPECT_EQ (written.audio.getNumChannels(), 2) << c.name;
        EXPECT_EQ (written.audio.getNumSamples(), 3000) << c.name;
        EXPECT_EQ (written.rate, c.rate) << c.name;
        // Whatever the input format, the output is 32-bit float stereo.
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

    // 705600 and 768000 lie inside the accepted range and 800000 lies above it. The demo case
    // checks the top rate without an input file.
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
        // Deleting the output first keeps the refused case's "no output" check from seeing the
        // file left by the case before it.
        output.deleteFile();
        // A 24-bit WAV at the case's rate is written for every case. The demo case does not pass
        // it to the tool.
        writeWav (input, tone (2, fileFrames), c.rate, 24);
        const auto run = render (c.fromFile ? juce::StringArray { "--in", input.getFullPathName(), "--out", output.getFullPathName() }
                                            : juce::StringArray { "--rate", juce::String (c.rate), "--out", output.getFullPathName() });

        // Only rates above 768000 take this branch, where the exact error text, which states the
        // accepted range, is compared.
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
        // The demo signal lasts 4 seconds, so at 768000 Hz it has 3,072,000 frames. A file input
        // keeps its 20000 frames.
        EXPECT_EQ (written.audio.getNumSamples(), c.fromFile ? fileFrames : 4 * c.rate) << c.name;
        // A peak above 0.01 shows that the high rate produced sound rather than silence.
        EXPECT_GT (written.audio.getMagnitude (0, written.audio.getNumSamples()), 0.01f) << c.name;
    }
}

TEST_F (RenderTool, TheDemoSignalTailAndSummaryAreAsAsked)
{
    const auto run = render ({ "--out", file ("demo.wav").getFullPathName(), "--rate", "44100", "--tail", "1.5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto written = readWav (file ("demo.wav"));
    EXPECT_EQ (written.rate, 44100.0);
    // The 4 s demo plus the 1.5 s tail gives 5.5 s, which at 44100 Hz is 242550 samples.
    EXPECT_EQ (written.audio.getNumSamples(), (int) std::round (44100.0 * 5.5));

    // The summary gives each channel's peak and RMS of the file written.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto peak = written.audio.getMagnitude (channel, 0, written.audio.getNumSamples());
        const auto rms = written.audio.getRMSLevel (channel, 0, written.audio.getNumSamples());
        // Takes the text after "left" or "right" up to the end of that line, so each channel's
        // figures are checked on their own line.
        const auto line = run.output.fromFirstOccurrenceOf (channel == 0 ? "left" : "right", false, false)
                              .upToFirstOccurrenceOf ("\n", false, false);
        // juce::String (value, 6) gives six decimal places, so the printed summary has to match to
        // that precision.
        EXPECT_TRUE (line.contains ("peak " + juce::String (peak, 6))) << run.output;
        EXPECT_TRUE (line.contains ("RMS " + juce::String (rms, 6))) << run.output;
    }
}

TEST_F (RenderTool, SavedStatesLoadBackAndRandomBlocksRepeat)
{
    const auto out1 = file ("a.wav").getFullPathName();
    const auto out2 = file ("b.wav").getFullPathName();
    const auto state = file ("state.bin").getFullPathName();

    // The first run uses random block sizes, sets two parameters and saves its state. The second
    // run loads that state, again with random blocks.
    auto run = render ({ "--out", out1, "--block", "random", "--set", "simple_delaytime=0.2", "--set", "lofi_onoff=1",
                         "--save-state", state });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    ASSERT_TRUE (file ("state.bin").existsAsFile());

    run = render ({ "--out", out2, "--block", "random", "--state", state });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // A warning would mean that some value of the saved state was not taken back.
    EXPECT_FALSE (run.output.contains ("warning")) << run.output;

    juce::MemoryBlock first, second;
    file ("a.wav").loadFileAsData (first);
    file ("b.wav").loadFileAsData (second);
    // Identical bytes show both that the state restored the settings and that the random block
    // sizes do not change the audio from run to run.
    EXPECT_EQ (first, second);
}

// JUCE writes each "é" as "&#233;": the state saved after the largest preset the plug-in takes
// once grew to three times that size, and the plug-in refused it.
TEST_F (RenderTool, TheStateSavedAfterTheLargestPresetLoadsBack)
{
    const auto eAcute = juce::String::fromUTF8 ("\xC3\xA9");
    const auto head = juce::String ("<TAVRELFREE pluginVersion=\"112\" simple_delaytime=\"0.123\" presetName=\"");
    const auto tail = juce::String ("\"/>");
    // The room left between head and tail is halved because each repeated character takes two
    // bytes in the file. The preset therefore ends up within two bytes of maxDocumentSize.
    const auto count = ((int) PluginStateFormat::maxDocumentSize - head.length() - tail.length()) / 2;
    const auto preset = file ("largest.vekpreset");
    ASSERT_TRUE (preset.replaceWithText (head + juce::String::repeatedString (eAcute, count) + tail));
    ASSERT_GT (preset.getSize(), (juce::int64) PluginStateFormat::maxDocumentSize - 2);

    // The preset is loaded and saved as first.state. Then first.state is loaded and saved as
    // second.state, so the escaped name passes through a saved state twice.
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
    // Equal audio shows that the reloaded state gave the same settings as the preset.
    EXPECT_EQ (first, second);

    file ("second.state").loadFileAsData (saved);
    ASSERT_GT (saved.getSize(), (size_t) 9);
    // The bytes between the first 8 and the last one are read as UTF-8 XML, to check the value
    // stored in the second saved state.
    const auto state = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9));
    ASSERT_NE (state, nullptr);
    // The comparison is made as float because the attribute is read back as a double from its
    // decimal text.
    EXPECT_EQ ((float) state->getDoubleAttribute ("simple_delaytime"), 0.123f);
}

// A state or preset the plug-in does not take is an error before anything is rendered, as every
// other bad argument is: no output is written or replaced, and the message says what the file is.
TEST_F (RenderTool, StatesAndPresetsThePluginDoesNotTakeAreRefusedBeforeRendering)
{
    const juce::File fixtures (TAVREL_FIXTURES_DIR);
    // Fixture files come from the folder named by TAVREL_FIXTURES_DIR, and files made by this test
    // come from the temporary folder.
    const auto fixture = [&fixtures] (const char* name) { return fixtures.getChildFile (name).getFullPathName(); };
    const auto path = [this] (const char* name) { return file (name).getFullPathName(); };

    const auto preset = juce::String ("<TAVRELFREE pluginVersion=\"112\" presetName=\"Slap\" simple_delaytime=\"0.2\"/>");
    ASSERT_TRUE (file ("slap.vekpreset").replaceWithText (preset));
    // A successful render supplies a real plug-in state, saved.state, and a real WAV file,
    // saved.wav, to be given to the wrong option below.
    ASSERT_EQ (render ({ "--rate", "8000", "--out", path ("saved.wav"), "--save-state", path ("saved.state") }).exitCode, 0);
    ASSERT_TRUE (file ("other.xml").replaceWithText ("<OTHERPLUGIN simple_delaytime=\"0.2\"/>"));
    ASSERT_TRUE (file ("empty").create());

    juce::MemoryBlock otherState;
    // A well-formed state block whose root element is another plug-in's.
    PluginStateFormat::writeBlock (juce::XmlElement ("OTHERPLUGIN"), otherState);
    ASSERT_TRUE (file ("other.state").replaceWithData (otherState.getData(), otherState.getSize()));

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        juce::String file;
        const char* reason;
    };

    // The reasons tell apart XML given as a state, a file of the wrong plug-in, a file that is no
    // state or preset at all, and an empty file. The --raw-start case checks that a preset applied
    // after preparation is still refused before rendering.
    const Case cases[] = {
        { "a preset given as a state", { "--state" }, path ("slap.vekpreset"),
          "it is an XML file, not a plug-in state; --preset reads preset files" },
        { "another plug-in's XML as a state", { "--state" }, path ("other.xml"),
          "it is an XML file, not a plug-in state; --preset reads preset files" },
        { "another plug-in's state", { "--state" }, path ("other.state"), "it is not a state of this plug-in" },
        { "a foreign blob as a state", { "--state" }, fixture ("state/wrong-magic.bin"), "it is not a plug-in state" },
        { "a WAV file as a state", { "--state" }, path ("saved.wav"), "it is not a plug-in state" },
        { "an empty state", { "--state" }, path ("empty"), "it is empty" },
        { "a state given as a preset", { "--preset" }, path ("saved.state"), "it is a plug-in state, not a preset; --state reads it" },
        { "a state given as a preset, applied after preparation", { "--raw-start", "--preset" }, path ("saved.state"),
          "it is a plug-in state, not a preset; --state reads it" },
        { "another plug-in's XML as a preset", { "--preset" }, path ("other.xml"), "it is not a preset of this plug-in" },
        { "a binary preset", { "--preset" }, fixture ("state/binary.vekpreset"), "it is not well-formed XML, so not a preset" },
        { "a preset cut short", { "--preset" }, fixture ("state/ends-inside-start-tag.vekpreset"),
          "it is not well-formed XML, so not a preset" },
        { "an empty preset", { "--preset" }, fixture ("state/empty.vekpreset"), "it is empty" },
    };

    // out.wav holds known text so that each case can prove it was neither replaced nor removed.
    ASSERT_TRUE (file ("out.wav").replaceWithText ("an earlier render"));

    for (const auto& c : cases)
    {
        // The folder listing taken before the run shows whether new.state or any temporary file
        // was left behind.
        const auto namesBefore = RenderToolSupport::namesIn (folder);
        auto arguments = c.arguments;
        arguments.addArray ({ c.file, "--rate", "8000", "--out", path ("out.wav"), "--save-state", path ("new.state") });
        const auto run = render (arguments);

        EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
        // The whole output must be exactly this one error line.
        EXPECT_EQ (run.output.trim(), "tavrel-render: error: cannot read '" + c.file + "': " + c.reason) << c.name;
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render") << c.name;
        EXPECT_EQ (RenderToolSupport::namesIn (folder), namesBefore) << c.name;
    }
}

// A state taken in part renders, with a warning that names the values left as they were.
TEST_F (RenderTool, ValuesOutOfRangeAreLeftWithAWarning)
{
    const juce::File fixtures (TAVREL_FIXTURES_DIR);
    const auto state = fixtures.getChildFile ("state/nan-and-huge-values.bin").getFullPathName();
    const auto run = render ({ "--state", state, "--rate", "8000", "--out", file ("out.wav").getFullPathName() });

    EXPECT_EQ (run.exitCode, 0) << run.output;
    // The run still succeeds, and the warning counts the values in the fixture that were left
    // unchanged.
    EXPECT_TRUE (run.output.contains ("tavrel-render: warning: 8 values of the state '" + state + "' are not numbers from 0 to 1"))
        << run.output;
    EXPECT_TRUE (file ("out.wav").existsAsFile());
}

// Samples that are NaN or infinite have no level: the summary counts them per channel and gives
// the levels of the other samples, so an output of NaN never reads as silence. A finite sample
// near the largest float has a level too: its square, which float cannot hold, counts in double.
TEST_F (RenderTool, TheSummaryCountsSamplesThatAreNotNumbers)
{
    constexpr int frames = 4800;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        std::function<float (int channel, int i)> sample;
        bool hostBypass;
        bool notAllFinite; // in the output
    };

    // The cases combine NaN and infinite inputs with processed and bypassed runs. The 1e38 case is
    // finite, but its square does not fit in a float.
    const Case cases[] = {
        { "all NaN, processed", [=] (int, int) { return nan; }, false, true },
        { "all NaN, passed through", [=] (int, int) { return nan; }, true, true },
        { "a quarter NaN and one infinity, passed through",
          [=] (int channel, int i) { return channel == 0 ? (i % 4 == 0 ? nan : 0.5f * std::sin (0.01f * (float) i))
                                                         : (i == 5 ? -infinity : 0.25f); },
          true, true },
        { "finite", [] (int channel, int i) { return 0.5f * std::sin (0.01f * (float) (i * (channel + 1))); }, false, false },
        { "one sample of 1e38, passed through", [] (int channel, int i) { return channel == 0 && i == 5 ? 1.0e38f : 0.25f; }, true, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> input (2, frames);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < frames; ++i)
                input.setSample (channel, i, c.sample (channel, i));

        // 32-bit float is used so that NaN, infinity and 1e38 reach the renderer unchanged.
        writeWav (file ("in.wav"), input, 48000.0, 32);
        auto arguments = juce::StringArray { "--in", file ("in.wav").getFullPathName(), "--out", file ("out.wav").getFullPathName() };

        if (c.hostBypass)
            arguments.add ("--host-bypass");

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
        const auto written = readWav (file ("out.wav"));
        ASSERT_EQ (written.audio.getNumSamples(), frames) << c.name;
        int notFiniteInAll = 0;

        for (int channel = 0; channel < 2; ++channel)
        {
            int notFinite = 0;
            float peak = 0.0f;
            double sum = 0.0;

            for (int i = 0; i < frames; ++i)
            {
                const auto sample = written.audio.getSample (channel, i);

                // Non-finite samples are counted and then left out of both peak and RMS, which is
                // the rule the summary is expected to follow.
                if (std::isnan (sample) || std::isinf (sample))
                {
                    ++notFinite;
                    continue;
                }

                peak = std::max (peak, std::abs (sample));
                // Squaring in double keeps 1e38 from overflowing: its square, 1e76, is beyond
                // float's range.
                sum += (double) sample * sample;
            }

            notFiniteInAll += notFinite;
            // RMS is taken over the finite samples only; a channel with none of them reports 0. In
            // the quarter-NaN case the left channel has 1200 NaN samples, so its RMS is taken over
            // 3600.
            const auto rms = notFinite < frames ? (float) std::sqrt (sum / (frames - notFinite)) : 0.0f;
            const auto line = run.output.fromFirstOccurrenceOf (channel == 0 ? "left" : "right", false, false)
                                  .upToFirstOccurrenceOf ("\n", false, false);
            const auto count = "(finite samples only: " + juce::String (notFinite) + " of " + juce::String (frames) + " are NaN or infinite)";

            EXPECT_TRUE (line.contains ("peak " + juce::String (peak, 6))) << c.name << ": " << run.output;
            EXPECT_TRUE (line.contains ("RMS " + juce::String (rms, 6))) << c.name << ": " << run.output;
            EXPECT_EQ (line.contains (count), notFinite > 0) << c.name << ": " << run.output;
            // "NaN" may appear in a channel's line only when that channel has a non-finite sample.
            EXPECT_EQ (line.contains ("NaN"), notFinite > 0) << c.name << ": " << run.output;
        }

        // Checks that each case really produced the kind of output it stands for: NaN input that
        // is processed still gives non-finite output, and the finite cases give none.
        EXPECT_EQ (notFiniteInAll > 0, c.notAllFinite) << c.name;
    }
}

// --help lists every ID --set takes, with its name, so that the "unknown parameter ID" error can
// send the user there; and it says the tail is 0 unless asked, which cuts the echoes off.
TEST_F (RenderTool, HelpListsTheParameterIdsAndTheTailsDefault)
{
    const auto help = render ({ "--help" });
    ASSERT_EQ (help.exitCode, 0) << help.output;
    const auto lines = juce::StringArray::fromLines (help.output);

    ParameterTable table;
    // The table is built the same way the plug-in builds it, so every ID --set accepts is checked
    // against the help text.
    buildParameterTable (table);

    for (int row = 0; row < ParameterTable::numParameters; ++row)
    {
        // A space on each side of the ID keeps it from matching a line of a longer ID that starts
        // the same way.
        const auto prefix = "  " + table.ids[row] + " ";
        const auto found = std::find_if (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.startsWith (prefix); });
        ASSERT_NE (found, lines.end()) << table.ids[row] << " is not listed";
        EXPECT_TRUE (found->contains (" " + table.displayNames[row] + " ")) << *found;
    }

    const auto tail = std::find_if (lines.begin(), lines.end(), [] (const juce::String& line) { return line.startsWith ("  --tail "); });
    ASSERT_NE (tail, lines.end()) << help.output;
    // The help has to show that the tail defaults to 0.
    EXPECT_TRUE (tail->contains ("(default 0")) << *tail;

    const auto unknown = render ({ "--out", file ("out.wav").getFullPathName(), "--set", "delay_time=0.5" });
    EXPECT_EQ (unknown.exitCode, 2) << unknown.output;
    // The error for an unknown ID has to point to --help.
    EXPECT_EQ (unknown.output.trim(), "tavrel-render: error: unknown parameter ID 'delay_time'; tavrel-render --help lists them");
}

TEST_F (RenderTool, LaterSettingsWinOverEarlierOnes)
{
    const auto preset = file ("quiet.vekpreset");
    preset.replaceWithText ("<TAVRELFREE pluginVersion=\"112\" presetName=\"Quiet\" output_dry=\"0\" output_wet=\"0\"/>");

    // The preset mutes everything; a later --set brings the dry signal back.
    auto run = render ({ "--out", file ("muted.wav").getFullPathName(), "--preset", preset.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // --set comes after --preset, so its output_dry=1 overrides the preset's 0.
    run = render ({ "--out", file ("dry.wav").getFullPathName(), "--preset", preset.getFullPathName(), "--set", "output_dry=1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto muted = readWav (file ("muted.wav"));
    const auto dry = readWav (file ("dry.wav"));
    // Skips the first 48000 samples, one second at 48 kHz, before the levels are compared.
    const auto late = (int) (48000 * 1.0);
    // The level limits tell a muted render (below 1e-6) from a render with the dry signal restored
    // (above 0.1).
    EXPECT_LT (muted.audio.getMagnitude (0, late, muted.audio.getNumSamples() - late), 1.0e-6f);
    EXPECT_GT (dry.audio.getMagnitude (0, late, dry.audio.getNumSamples() - late), 0.1f);
}

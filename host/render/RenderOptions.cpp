/*
 * Turns the renderer's arguments into a RenderOptions and builds the usage and help texts. parse
 * walks the arguments once through an ArgumentReader and checks each option as soon as it meets
 * it. The first problem ends the walk, with a one-line message in `error`. Checks that involve
 * more than one option come only after the walk. The help text is put together from the options'
 * own constants and from a parameter table built on the spot. settleFrames rounds the settling
 * time up to whole glide steps.
 */
#include "RenderOptions.h"

#include "plugin/ParameterTable.h"
#include "plugin/PluginStateFormat.h"

#include <climits>
#include <cmath>
#include <set>
#include <unistd.h>

namespace
{
    // Upper bounds for --tail in seconds and --tempo in BPM; the failure messages in parse spell
    // out 3600 and 999 as literals, so a change here must be made there too.
    constexpr double longestTail = 3600.0;
    constexpr double highestTempo = 999.0;

    // Walks the argument list, handing out option values.
    class ArgumentReader
    {
    public:
        explicit ArgumentReader (const juce::StringArray& argumentsIn) : arguments (argumentsIn) {}

        // next() does no bounds check of its own; callers test atEnd() first, directly or through
        // valueFor.
        bool atEnd() const { return position >= arguments.size(); }
        juce::String next() { return arguments[position++]; }

        // The next argument is taken as the value whatever it looks like, so "--out --rate" makes
        // "--rate" the output path. Only the end of the list fails, with "<option> needs a value"
        // in `error`.
        std::optional<juce::String> valueFor (const juce::String& option, juce::String& error)
        {
            if (atEnd())
            {
                error = option + " needs a value";
                return std::nullopt;
            }

            return next();
        }

    private:
        const juce::StringArray& arguments;
        int position = 0;
    };

    // A relative path joined to the current folder as text: juce::File would also strike out
    // "name/.." there, which leads elsewhere when "name" is a link. Left relative when the current
    // folder has no path (it was removed), so the system refuses it rather than "/" taking it.
    juce::String absolutePath (const juce::String& path)
    {
        // getcwd returns null when the current folder's path does not fit in PATH_MAX bytes or
        // cannot be found; the path then stays relative.
        char folder[PATH_MAX];

        if (path.startsWithChar ('/') || getcwd (folder, sizeof (folder)) == nullptr)
            return path;

        const auto folderPath = juce::String::fromUTF8 (folder);
        // The root folder is replaced by an empty text so the separator is not doubled: "a.wav" in
        // "/" becomes "/a.wav", not "//a.wav".
        return (folderPath == "/" ? juce::String() : folderPath) + "/" + path;
    }

    // "0", "0.33", "0.8", "1".
    juce::String shortNumber (double value)
    {
        // Two decimals, then trailing zeros and a bare point are trimmed: 0.5 gives "0.50", then
        // "0.5"; 1.0 gives "1.00", then "1.", then "1".
        const auto text = juce::String (value, 2);
        return text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    }

    // The normalised values a parameter takes: any from 0 to 1, or its steps.
    juce::String valuesOf (const juce::NormalisableRange<float>& range)
    {
        // A range with no positive interval is continuous, so any normalised value is listed.
        if (range.interval <= 0.0f)
            return "0 to 1";

        // The number of intervals between start and end: 0 to 3 in steps of 1 gives 3.
        const auto steps = juce::roundToInt ((range.end - range.start) / range.interval);

        // Two values only, as for a switch.
        if (steps == 1)
            return "0 or 1";

        juce::StringArray values;

        // Each step's normalised position. For 3 steps this gives "0, 0.33, 0.67, 1".
        for (int step = 0; step <= steps; ++step)
            values.add (shortNumber ((double) step / steps));

        return values.joinIntoString (", ");
    }

    // One line per parameter --set takes: its ID, name, values and default.
    juce::String parameterList()
    {
        // buildParameterTable fills ids, displayNames, ranges and defaultValues as parallel rows,
        // one per parameter; each row here is read at the same index.
        ParameterTable table;
        buildParameterTable (table);
        juce::String list;

        for (int row = 0; row < ParameterTable::numParameters; ++row)
        {
            const auto& range = table.ranges.getReference (row);
            // The ID and name are padded into fixed-width columns. The default is shown normalised
            // through convertTo0to1, so it is in the same units that --set takes.
            list << "  " << table.ids[row].paddedRight (' ', 23) << table.displayNames[row].paddedRight (' ', 20)
                 << valuesOf (range) << " (default " << shortNumber (range.convertTo0to1 (table.defaultValues[row])) << ")\n";
        }

        return list;
    }
}

juce::String RenderOptions::usage()
{
    return "usage: tavrel-render [--in IN.wav] --out OUT.wav [--rate HZ] [--block N|random] [--tail SECONDS]"
           " [--set ID=VALUE]... [--preset FILE.vekpreset] [--state FILE] [--save-state FILE] [--tempo BPM]"
           " [--host-bypass] [--raw-start]\n"
           "       tavrel-render --help";
}

juce::String RenderOptions::help()
{
    // Only settleSeconds and the state size limit are inserted from constants; the limit is
    // shifted right by 20 to turn bytes into MiB. The other numbers in the text, such as 8192,
    // 4096 and 3600, are written out and must be kept in step with the constants by hand.
    return usage() + "\n\n"
           "Renders IN.wav (16, 24 or 32-bit integer or 32-bit float, mono or stereo, at 8 to 768 kHz), or a built-in "
           "demo signal of 4 s, through the plug-in as a host would, writes OUT.wav (32-bit float stereo, at the same "
           "rate) and prints its levels.\n\n"
           "  --in IN.wav        the input; without it, the demo signal at --rate\n"
           "  --out OUT.wav      the output; a symbolic link is written through; a device, a named pipe, /dev/stdout or\n"
           "                     /dev/fd/N is written into (see below)\n"
           "  --rate HZ          sample rate of the demo signal, a whole number from 8000 to 768000 (default 48000)\n"
           "  --block N|random   block size, 1 to 8192 (default 512), or random sizes from 1 to 4096\n"
           "  --tail SECONDS     silence after the input, 0 to 3600 (default 0: the output ends with the input, and\n"
           "                     echoes still sounding then are cut off)\n"
           "  --state FILE       a plug-in state: the block a host stores in its session, as --save-state writes it\n"
           "  --preset FILE      a preset file (.vekpreset), as the plug-in's \"Save as...\" writes it\n"
           "  --set ID=VALUE     a parameter, normalised 0 to 1; may be given more than once (the IDs are listed below)\n"
           "  --save-state FILE  writes the plug-in state after rendering, for --state (not a preset); a file other\n"
           "                     than OUT.wav and the inputs\n"
           "  --tempo BPM        the host tempo for tempo sync\n"
           "  --host-bypass      the host's own bypass: the input passes unchanged (while the limiter is on, as late\n"
           "                     as its look-ahead, like the processed sound)\n"
           "  --raw-start        hear the plug-in's start-up: see below\n\n"
           "The state, the preset and then every --set are applied before the plug-in is prepared, as a host does "
           "when it opens a session. Then, before the input starts, the plug-in runs on silence until every glide "
           "has settled: for " + juce::String (settleSeconds, 0) + " s, whatever the block size, so renders in "
           "different block sizes start from the same settled plug-in. That silence is not written, so the output "
           "is the settled plug-in's from its first sample. With --raw-start the settings arrive after preparation and nothing "
           "settles first: the output starts with the plug-in's start-up glides.\n\n"
           "A --state or --preset that cannot be read, is larger than the plug-in takes (" + juce::String ((int) (PluginStateFormat::maxDocumentSize >> 20))
           + " MiB), is of the other kind or is not the plug-in's at all is an error, as is an --out and a --save-state that "
           "name one file (also through links, or both /dev/stdout), or an output that is the file of --in, --state or "
           "--preset under any name; nothing is rendered then. Values of a state or preset "
           "that are not numbers from 0 to 1 are left as they were, with a warning.\n\n"
           "The summary gives each channel's peak and RMS level. When the output holds samples that are NaN or infinite, "
           "it says how many, and the levels are those of the other samples.\n\n"
           "OUT.wav and the --save-state FILE are written to hidden temporary files beside them and put in place "
           "once the render is complete. A file they replace keeps its permissions, and its owner and group as far "
           "as the user rendering may set them; a read-only file is not replaced, also when it became read-only "
           "during the render.\n\n"
           "A device or a named pipe is written into as it is. So is the standard output (--out /dev/stdout) or "
           "another descriptor the renderer was given (/dev/fd/N), whatever it leads to: a pipe, a socket, a "
           "terminal or a file, which is written from where the descriptor stands, so `>> FILE` keeps what the "
           "file held and adds the WAV after it. The WAV's header carries its final length from the start, so a "
           "program reading a pipe gets a whole file; the summary then goes to the standard error. Into the standard error "
           "(--out /dev/stderr), the WAV is all it gets: the warnings, errors and summary go to the standard output, and "
           "nowhere when that is an output too (--out /dev/stdout 2>&1), but for an error that stops the run before any "
           "output is opened.\n\n"
           "Interrupted (Ctrl-C, SIGTERM, SIGHUP), the renderer removes its temporary files, leaves earlier outputs "
           "as they were and ends by the signal, naming each output as replaced, left as it was or removed (a new "
           "one, unfinished), or cut short (one written into). An output being put in place when the signal comes "
           "is waited for, however long the file system takes, and named as it then is.\n\n"
           "Parameters for --set ID=VALUE, with their normalised values (a switch or a choice takes the nearest of its "
           "values):\n"
           + parameterList().trimEnd();
}

juce::int64 RenderOptions::settleFrames (double sampleRate)
{
    // The seconds of settling are turned into samples, rounded up, and then up again to a whole
    // number of 512-sample steps. At 44100 Hz, 8 s is 352800 samples; 352800 / 512 is 689.06, so
    // the result is 690 steps, 353280 samples. At 48000 Hz, 384000 is already 750 whole steps.
    const auto leastFrames = (juce::int64) std::ceil (settleSeconds * sampleRate);
    return (leastFrames + settleStepSamples - 1) / settleStepSamples * settleStepSamples;
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments,
                                                   const juce::StringArray& knownParameterIds,
                                                   juce::String& error)
{
    RenderOptions options;
    ArgumentReader reader (arguments);
    // Every option met so far, for the duplicate check; --set is never added.
    std::set<juce::String> seen;
    bool rateGiven = false;
    bool outputGiven = false;

    // Stores the message and returns the empty result, so each check can end parse in one
    // statement.
    const auto fail = [&error] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    // --help anywhere wins before any other check, so "--bogus --help" shows the help instead of
    // an error.
    if (arguments.contains ("--help"))
    {
        options.showHelp = true;
        return options;
    }

    while (! reader.atEnd())
    {
        const auto option = reader.next();

        // The duplicate check comes before the option is recognised, so an unknown argument given
        // twice is reported as given more than once.
        if (option != "--set" && ! seen.insert (option).second)
            return fail (option + " is given more than once");

        if (option == "--host-bypass" || option == "--raw-start")
        {
            (option == "--host-bypass" ? options.hostBypass : options.rawStart) = true;
            continue;
        }

        static const juce::StringArray optionsWithValues { "--in", "--out", "--rate", "--block", "--tail", "--set",
                                                           "--preset", "--state", "--save-state", "--tempo" };

        // Text starting with "--" is called an unknown option; anything else is a stray argument.
        if (! optionsWithValues.contains (option))
            return fail (option.startsWith ("--") ? "unknown option " + option : "unexpected argument '" + option + "'");

        const auto value = reader.valueFor (option, error);

        // valueFor has already written the message into `error`.
        if (! value.has_value())
            return std::nullopt;

        // Each path goes through absolutePath, so a relative one is joined to the folder that is
        // current while parsing.
        if (option == "--in")
            options.input = absolutePath (*value);
        else if (option == "--out")
        {
            options.output = absolutePath (*value);
            outputGiven = true;
        }
        else if (option == "--preset")
            options.preset = absolutePath (*value);
        else if (option == "--state")
            options.state = absolutePath (*value);
        else if (option == "--save-state")
            options.saveState = absolutePath (*value);
        else if (option == "--rate")
        {
            const auto rate = PluginStateFormat::parseWholeNumber (*value);

            // An empty result means the text is not a whole number. The same message covers that
            // case and a number outside 8000 to 768000.
            if (! rate.has_value() || *rate < lowestRate || *rate > highestRate)
                return fail ("--rate must be a whole number of Hz from " + juce::String (lowestRate) + " to " + juce::String (highestRate)
                             + ", not '" + *value + "'");

            options.sampleRate = *rate;
            rateGiven = true;
        }
        else if (option == "--block")
        {
            // "random" sets only the flag and leaves blockSize at its default; largestBlockSize()
            // then gives largestRandomBlock instead.
            if (*value == "random")
            {
                options.randomBlocks = true;
                continue;
            }

            const auto size = PluginStateFormat::parseWholeNumber (*value);

            if (! size.has_value() || *size < 1 || *size > largestBlock)
                return fail ("--block must be 'random' or a whole number from 1 to 8192, not '" + *value + "'");

            options.blockSize = *size;
        }
        else if (option == "--tail")
        {
            const auto seconds = PluginStateFormat::parseNumber (*value);

            // Zero is allowed and means no tail.
            if (! seconds.has_value() || *seconds < 0.0 || *seconds > longestTail)
                return fail ("--tail must be a number of seconds from 0 to 3600, not '" + *value + "'");

            options.tailSeconds = *seconds;
        }
        else if (option == "--tempo")
        {
            const auto bpm = PluginStateFormat::parseNumber (*value);

            // Zero is excluded, unlike --tail, so a tempo is always positive.
            if (! bpm.has_value() || *bpm <= 0.0 || *bpm > highestTempo)
                return fail ("--tempo must be a tempo above 0 and up to 999 BPM, not '" + *value + "'");

            options.tempo = *bpm;
        }
        else if (option == "--set")
        {
            // Split at the first '=': "mix=0.5" gives ID "mix" and text "0.5". Any later '=' stays
            // in the text.
            const auto id = value->upToFirstOccurrenceOf ("=", false, false);
            const auto text = value->fromFirstOccurrenceOf ("=", false, false);

            // Without '=' the split above yields the whole argument as the ID, so the missing '='
            // must be reported first.
            if (! value->contains ("="))
                return fail ("--set needs ID=VALUE, not '" + *value + "'");

            // The ID must match one of the host parameter IDs exactly.
            if (! knownParameterIds.contains (id))
                return fail ("unknown parameter ID '" + id + "'; tavrel-render --help lists them");

            const auto normalised = PluginStateFormat::parseNumber (text);

            if (! normalised.has_value() || *normalised < 0.0 || *normalised > 1.0)
                return fail ("the value of " + id + " must be a number from 0 to 1, not '" + text + "'");

            // Kept in command-line order; a repeated ID is added again, not merged.
            options.parameterValues.emplace_back (id, (float) *normalised);
        }
    }

    // The checks on the options as a whole run only once every argument has been read, so the
    // order of arguments does not matter for them.
    if (! outputGiven)
        return fail ("--out is required");

    // --rate is refused together with --in whichever comes first, since both are judged only after
    // the walk.
    if (rateGiven && options.input.has_value())
        return fail ("--rate applies only to the demo signal; a file is rendered at its own rate");

    return options;
}

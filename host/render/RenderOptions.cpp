#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{
    constexpr double lowestRate = 8000.0;
    constexpr double highestRate = 384000.0;
    constexpr double longestTail = 3600.0;
    constexpr double highestTempo = 999.0;

    // A number that is the whole of the text, or nothing.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty())
            return std::nullopt;

        char* end = nullptr;
        const auto* start = trimmed.toRawUTF8();
        const auto value = std::strtod (start, &end);

        if (end == start || *end != 0 || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<int> parseWholeNumber (const juce::String& text)
    {
        const auto value = parseNumber (text);

        if (! value.has_value() || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
            return std::nullopt;

        return (int) *value;
    }

    // Walks the argument list, handing out option values.
    class ArgumentReader
    {
    public:
        explicit ArgumentReader (const juce::StringArray& argumentsIn) : arguments (argumentsIn) {}

        bool atEnd() const { return position >= arguments.size(); }
        juce::String next() { return arguments[position++]; }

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
}

juce::String RenderOptions::usage()
{
    return "usage: tavrel-render [--in IN.wav] --out OUT.wav [--rate HZ] [--block N|random] [--tail SECONDS]"
           " [--set ID=VALUE]... [--preset FILE.vekpreset] [--state FILE] [--save-state FILE] [--tempo BPM]"
           " [--host-bypass]";
}

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments,
                                                   const juce::StringArray& knownParameterIds,
                                                   juce::String& error)
{
    RenderOptions options;
    ArgumentReader reader (arguments);
    std::set<juce::String> seen;
    bool rateGiven = false;
    bool outputGiven = false;

    const auto fail = [&error] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    while (! reader.atEnd())
    {
        const auto option = reader.next();

        if (option != "--set" && ! seen.insert (option).second)
            return fail (option + " is given more than once");

        if (option == "--host-bypass")
        {
            options.hostBypass = true;
            continue;
        }

        static const juce::StringArray optionsWithValues { "--in", "--out", "--rate", "--block", "--tail", "--set",
                                                           "--preset", "--state", "--save-state", "--tempo" };

        if (! optionsWithValues.contains (option))
            return fail (option.startsWith ("--") ? "unknown option " + option : "unexpected argument '" + option + "'");

        const auto value = reader.valueFor (option, error);

        if (! value.has_value())
            return std::nullopt;

        if (option == "--in")
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        else if (option == "--out")
        {
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
            outputGiven = true;
        }
        else if (option == "--preset")
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        else if (option == "--state")
            options.state = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        else if (option == "--save-state")
            options.saveState = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        else if (option == "--rate")
        {
            const auto rate = parseNumber (*value);

            if (! rate.has_value() || *rate < lowestRate || *rate > highestRate)
                return fail ("--rate must be a sample rate from 8000 to 384000 Hz, not '" + *value + "'");

            options.sampleRate = *rate;
            rateGiven = true;
        }
        else if (option == "--block")
        {
            if (*value == "random")
            {
                options.randomBlocks = true;
                continue;
            }

            const auto size = parseWholeNumber (*value);

            if (! size.has_value() || *size < 1 || *size > largestBlock)
                return fail ("--block must be 'random' or a whole number from 1 to 8192, not '" + *value + "'");

            options.blockSize = *size;
        }
        else if (option == "--tail")
        {
            const auto seconds = parseNumber (*value);

            if (! seconds.has_value() || *seconds < 0.0 || *seconds > longestTail)
                return fail ("--tail must be a number of seconds from 0 to 3600, not '" + *value + "'");

            options.tailSeconds = *seconds;
        }
        else if (option == "--tempo")
        {
            const auto bpm = parseNumber (*value);

            if (! bpm.has_value() || *bpm <= 0.0 || *bpm > highestTempo)
                return fail ("--tempo must be a tempo above 0 and up to 999 BPM, not '" + *value + "'");

            options.tempo = *bpm;
        }
        else if (option == "--set")
        {
            const auto id = value->upToFirstOccurrenceOf ("=", false, false);
            const auto text = value->fromFirstOccurrenceOf ("=", false, false);

            if (! value->contains ("="))
                return fail ("--set needs ID=VALUE, not '" + *value + "'");

            if (! knownParameterIds.contains (id))
                return fail ("unknown parameter ID '" + id + "'");

            const auto normalised = parseNumber (text);

            if (! normalised.has_value() || *normalised < 0.0 || *normalised > 1.0)
                return fail ("the value of " + id + " must be a number from 0 to 1, not '" + text + "'");

            options.parameterValues.emplace_back (id, (float) *normalised);
        }
    }

    if (! outputGiven)
        return fail ("--out is required");

    if (rateGiven && options.input.has_value())
        return fail ("--rate applies only to the demo signal; a file is rendered at its own rate");

    return options;
}

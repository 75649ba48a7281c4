#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

/** The command line of tavrel-render, checked as a whole before anything is read or written.

    tavrel-render [--in IN.wav] --out OUT.wav [--rate HZ] [--block N|random] [--tail SECONDS]
                  [--set ID=VALUE]... [--preset FILE.vekpreset] [--state FILE]
                  [--save-state FILE] [--tempo BPM] [--host-bypass] [--raw-start]
    tavrel-render --help
*/
struct RenderOptions
{
    static constexpr double defaultRate = 48000.0;
    static constexpr int lowestRate = 8000;
    static constexpr int highestRate = 768000;
    static constexpr int defaultBlockSize = 512;
    static constexpr int largestRandomBlock = 4096;
    static constexpr int largestBlock = 8192;

    // Before the input starts, the plug-in runs on silence for at least this long, in whole glide
    // steps of 512 samples, so that every glide has settled (the delay time's 1 Hz glide needs
    // seconds) and the settled plug-in is the same whatever the block size.
    static constexpr double settleSeconds = 8.0;
    static constexpr int settleStepSamples = 512;

    // The samples of silence that settle the plug-in at this rate.
    static juce::int64 settleFrames (double sampleRate);

    // Paths as the user wrote them, joined to the current folder when relative, for the system to
    // resolve: ".." after a link goes up from the link's target, not back to where the text says.
    std::optional<juce::String> input;
    juce::String output;
    double sampleRate = defaultRate;
    int blockSize = defaultBlockSize;
    bool randomBlocks = false;
    double tailSeconds = 0.0;
    std::vector<std::pair<juce::String, float>> parameterValues; // ID, normalised value, in order
    std::optional<juce::String> preset;
    std::optional<juce::String> state;
    std::optional<juce::String> saveState;
    std::optional<double> tempo;
    bool hostBypass = false;
    bool rawStart = false; // settings after preparation and no settling, the glides heard
    bool showHelp = false;

    // The largest block the renderer will hand over.
    int largestBlockSize() const noexcept { return randomBlocks ? largestRandomBlock : blockSize; }

    // Reads the arguments (without the program name). `knownParameterIds` are the host
    // parameters --set accepts. On failure, `error` says what is wrong in one line.
    static std::optional<RenderOptions> parse (const juce::StringArray& arguments,
                                               const juce::StringArray& knownParameterIds,
                                               juce::String& error);

    static juce::String usage();
    static juce::String help();
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** Drives one plug-in instance as a busy host does, from four threads at once, for a bounded
    time, so that the sanitizers see every path that can meet another:

    - the audio thread prepares the plug-in at a rate from 8 kHz to 384 kHz, as JUCE's own audio
      player does, and processes a run of blocks of random sizes (1 to 8192), again and again;
    - an automation thread sets the plug-in's parameters to random values and their extremes;
    - a state thread saves the plug-in's state and loads saved states, as hosts do off the
      message thread;
    - the message thread runs JUCE's timers and messages and does what the user and the host do
      there (each host type names its own actions).

    Run it longer by setting TAVREL_STRESS_SECONDS.
*/
namespace StressHarness
{
    // One plug-in instance as a host drives it; each call comes from the thread it names.
    class Host
    {
    public:
        virtual ~Host() = default;

        // Audio thread, between runs of blocks: prepares for a rate and the largest block.
        virtual void prepare (double sampleRate, int largestBlock) = 0;

        // Audio thread: processes one stereo block in place.
        virtual void process (float* left, float* right, int numSamples) = 0;

        // Automation thread: sets parameter `index` (0 to 34, host order) to a normalised value.
        virtual void automate (int index, float normalisedValue) = 0;

        // State thread, and also the message thread.
        virtual juce::MemoryBlock saveState() = 0;
        virtual void loadState (const juce::MemoryBlock& state) = 0;

        // State thread: a state unlike the saved ones, in what the editor shows as well as in
        // the parameters; an empty block where the host has none to offer.
        virtual juce::MemoryBlock variedState (juce::Random&) { return {}; }

        // Message thread: one of the user's or the host's actions there, picked at random.
        virtual void messageThreadAction (juce::Random& random) = 0;
    };

    struct Report
    {
        juce::int64 runs = 0, blocks = 0, nonFiniteBlocks = 0;
        juce::int64 automations = 0, stateSaves = 0, stateLoads = 0, messageActions = 0;
        bool finiteAfterwards = false; // a last block, after every thread stopped
    };

    // Prints what a run did; every thread must have done its part and the sound stayed finite.
    void expectEverythingDoneAndSoundFinite (const Report& report, const char* hostName);

    // How long one stress run lasts: TAVREL_STRESS_SECONDS, or the default.
    double durationSeconds (double byDefault);

    // Runs the four threads against the host for the given time; call on the message thread.
    Report run (Host& host, double seconds);

    // Lets JUCE's timers and messages run on this (the message) thread for a while.
    void pumpMessagesFor (int milliseconds);

    // A new empty HOME for the plug-in's settings file, restored when this ends.
    class ScopedTemporaryHome
    {
    public:
        ScopedTemporaryHome();
        ~ScopedTemporaryHome();

        const juce::File& getFolder() const noexcept { return folder; }

    private:
        juce::String previous;
        juce::File folder;
    };
}

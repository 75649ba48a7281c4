#pragma once

#include "common/MessageLoop.h"
#include "common/TemporaryFolder.h"
#include "plugin/Tavrel_freeAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Helpers shared by the plug-in core tests.
namespace PluginTestSupport
{
    using ::ScopedTemporaryHome;

    // A file under tests/fixtures.
    juce::File fixture (const juce::String& relativePath);

    // Runs the message loop on this (the message) thread for the given time, so timers fire.
    inline void pumpMessagesFor (int milliseconds)  { MessageLoop::pumpFor (milliseconds); }

    // Runs the message loop until the condition holds; false if it still does not after the
    // time limit.
    inline bool pumpMessagesUntil (const std::function<bool()>& condition,
                                   int timeLimitMilliseconds = MessageLoop::patienceMilliseconds)
    {
        return MessageLoop::pumpUntil (condition, timeLimitMilliseconds);
    }

    // Each round of a test's looping thread ends with a short sleep, as a host's blocks come, so
    // that the thread never holds a core against the message thread and the rest of the test.
    inline void pauseBetweenRounds()    { std::this_thread::sleep_for (std::chrono::microseconds (100)); }

    // The processor's timers on a clock that stands still until the test moves it. Each step of
    // one millisecond fires every running timer of the processor, as JUCE's timer thread may do
    // at any moment, early or late; the processor acts only once a timer's time has come.
    class SteppedClock
    {
    public:
        explicit SteppedClock (Tavrel_freeAudioProcessor& processor);

        void advance (int milliseconds);

    private:
        Tavrel_freeAudioProcessor& processor;
    };

    // Saves the settings as the editor does and waits until the writer's first attempt at it has
    // ended; whether the settings file then holds every change.
    bool saveAndWaitForTheAttempt (PluginSettingState& settings);

    // Until every change the settings saved so far is in the settings file, or for at most
    // MessageLoop::patienceMilliseconds; whether it is.
    bool settingsWritten (PluginSettingState& settings);

    // Until the process's settings thread ("Tavrel settings") has ended, having nothing left to
    // try, or for at most MessageLoop::patienceMilliseconds; whether it has.
    bool writerThreadEnds();

    // As the first instance starts: the settings file is written with the defaults.
    void startFirstInstance();

    // The settings file's lock, taken by this process as another program would take it (flock on
    // the lock file, made when missing), until released.
    class SettingsLockTakenHere
    {
    public:
        SettingsLockTakenHere();
        ~SettingsLockTakenHere() { release(); }

        void release();

    private:
        int descriptor = -1;

        JUCE_DECLARE_NON_COPYABLE (SettingsLockTakenHere)
    };

    // What the next instance to start reads, as "folder, width x height".
    juce::String nextInstanceReads();

    // The host parameter of a row, as the host sees it.
    juce::RangedAudioParameter& parameter (Tavrel_freeAudioProcessor& processor, const juce::String& id);

    // Sets a parameter the way a host does: normalised, straight on the parameter.
    void setFromHost (Tavrel_freeAudioProcessor& processor, const juce::String& id, float normalised);

    float normalisedValue (Tavrel_freeAudioProcessor& processor, const juce::String& id);

    std::vector<float> allNormalisedValues (Tavrel_freeAudioProcessor& processor);

    juce::MemoryBlock stateOf (Tavrel_freeAudioProcessor& processor);

    // The text `count` times over.
    std::string repeated (const std::string& text, size_t count);
    juce::MemoryBlock fileContents (const juce::File& file);
}

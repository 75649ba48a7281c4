#pragma once

#include "plugin/Tavrel_freeAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Helpers shared by the plug-in core tests.
namespace PluginTestSupport
{
    // Points HOME at a fresh temporary folder for its lifetime, so settings files never touch
    // the user's own.
    class ScopedTemporaryHome
    {
    public:
        ScopedTemporaryHome();
        ~ScopedTemporaryHome();

        const juce::File& getFolder() const { return folder; }
        juce::File getSettingsFile() const;

    private:
        juce::String previousHome;
        juce::File folder;
    };

    // A file under tests/fixtures.
    juce::File fixture (const juce::String& relativePath);

    // Runs the message loop on this (the message) thread for the given time, so timers fire.
    void pumpMessagesFor (int milliseconds);

    // The host parameter of a row, as the host sees it.
    juce::RangedAudioParameter& parameter (Tavrel_freeAudioProcessor& processor, const juce::String& id);

    // Sets a parameter the way a host does: normalised, straight on the parameter.
    void setFromHost (Tavrel_freeAudioProcessor& processor, const juce::String& id, float normalised);

    float normalisedValue (Tavrel_freeAudioProcessor& processor, const juce::String& id);

    std::vector<float> allNormalisedValues (Tavrel_freeAudioProcessor& processor);

    juce::MemoryBlock stateOf (Tavrel_freeAudioProcessor& processor);
    juce::MemoryBlock fileContents (const juce::File& file);
}

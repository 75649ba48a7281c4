#pragma once

#include "common/MessageLoop.h"
#include "common/TemporaryFolder.h"
#include "plugin/Tavrel_freeAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// Helpers shared by the plug-in core tests.
namespace PluginTestSupport
{
    using ::ScopedTemporaryHome;

    // A file under tests/fixtures.
    juce::File fixture (const juce::String& relativePath);

    // Runs the message loop on this (the message) thread for the given time, so timers fire.
    inline void pumpMessagesFor (int milliseconds)  { MessageLoop::pumpFor (milliseconds); }

    // The host parameter of a row, as the host sees it.
    juce::RangedAudioParameter& parameter (Tavrel_freeAudioProcessor& processor, const juce::String& id);

    // Sets a parameter the way a host does: normalised, straight on the parameter.
    void setFromHost (Tavrel_freeAudioProcessor& processor, const juce::String& id, float normalised);

    float normalisedValue (Tavrel_freeAudioProcessor& processor, const juce::String& id);

    std::vector<float> allNormalisedValues (Tavrel_freeAudioProcessor& processor);

    juce::MemoryBlock stateOf (Tavrel_freeAudioProcessor& processor);
    juce::MemoryBlock fileContents (const juce::File& file);
}

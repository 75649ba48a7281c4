#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

// Moves every parameter of a processor to random values from a thread of its own, round after
// round, as a host's automation does, until it is destroyed.
class HostAutomation
{
public:
    explicit HostAutomation (juce::AudioProcessor& processor, juce::int64 seed = 11);
    ~HostAutomation();

    // Whole rounds over every parameter so far.
    int rounds() const noexcept  { return completedRounds.load(); }

private:
    std::atomic<bool> stop { false };
    std::atomic<int> completedRounds { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (HostAutomation)
};

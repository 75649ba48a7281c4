#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in's latency as the host sees it: the limiter's look-ahead while the limiter is on,
    0 while it is off.

    The limiter's look-ahead delays the whole output, dry included, so hosts that compensate need
    the figure to keep tracks aligned. Either bypass leaves it as it is: hosts expect a plug-in's
    latency to stay the same across a bypass.

    Both inputs may change on any thread (the switch with a parameter change, the look-ahead with
    a preparation at a new rate) and are kept in atomics. The host learns the figure through
    setLatencySamples, whose listeners are the format wrappers: the VST3 one restarts the host's
    component (on the message thread, posting there from any other), the LV2 one writes the figure
    into its latency port after every block. So the audio thread never reports: a preparation or
    a state load reports at once, and a 20 ms timer on the message thread reports whatever else
    changed (a parameter set on the audio, an automation or the message thread). Reports never
    overlap, and none waits for another: one that would is left to the timer.
*/
class LatencyReport : private juce::Timer
{
public:
    explicit LatencyReport (juce::AudioProcessor& processor);
    ~LatencyReport() override;

    // Any thread; lock-free.
    void setLimiterOn (bool on) noexcept;
    void setLookAhead (int samples) noexcept;

    // The figure the host should see.
    int figure() const noexcept;

    // Hands the figure to the host. Never on the audio thread.
    void report();

    static constexpr int timerIntervalMs = 20;

private:
    void timerCallback() override { report(); }

    juce::AudioProcessor& processor;
    std::atomic<bool> limiterOn { false };
    std::atomic<int> lookAhead { 0 };
    juce::CriticalSection reportLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyReport)
};

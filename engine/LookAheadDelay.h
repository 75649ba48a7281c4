#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A stereo delay of a fixed number of samples, in place on blocks of any length.

    The line is allocated once, long enough for the look-ahead at every supported rate, so
    nothing is allocated when the delay changes or a block runs; indices wrap with a mask. A new
    delay empties the line: what it held would come out at the wrong time.
*/
class LookAheadDelay
{
public:
    static constexpr int capacity = 2048;
    static constexpr int mask = capacity - 1;
    static constexpr int longestDelay = capacity - 2;

    LookAheadDelay();

    // 0 to longestDelay samples.
    void setDelay (int samples) noexcept;
    int getDelay() const noexcept { return delay; }

    // Silence, as if only silence had gone in.
    void clear() noexcept;

    // The block leaves `delay` samples late.
    void process (float* left, float* right, int numSamples) noexcept;

    // The block goes in and nothing comes out: the line keeps the latest audio for a later
    // process().
    void write (const float* left, const float* right, int numSamples) noexcept;

private:
    void delayChannel (float* samples, float* channelLine, int numSamples) const noexcept;
    static void copyIntoLine (float* channelLine, int position, const float* source, int numSamples) noexcept;
    static void copyOutOfLine (float* destination, const float* channelLine, int position, int numSamples) noexcept;

    juce::AudioBuffer<float> line;
    int delay = 0;
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAheadDelay)
};

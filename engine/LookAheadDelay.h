#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A stereo delay of a fixed number of samples, in place on blocks of any length.

    The line is sized when the delay is set, which happens in preparation, off the audio thread:
    a power of two at least two samples longer than the delay (indices wrap with a mask), never
    shorter than it was. Nothing is allocated while a block runs. A new delay empties the line:
    what it held would come out at the wrong time.
*/
class LookAheadDelay
{
public:
    LookAheadDelay();

    static constexpr int shortestLine = 2048;
    static constexpr int longestLine = 1 << 24;

    // 0 to longestLine - 2 samples; allocates when the line is too short for it.
    void setDelay (int samples);

    // Makes the line long enough for a delay of `samples`, so that setting it later allocates
    // nothing.
    void reserve (int samples);
    int getDelay() const noexcept { return delay; }

    // The line's length in samples, a power of two at least two above the delay.
    int getCapacity() const noexcept { return capacity; }

    // Silence, as if only silence had gone in.
    void clear() noexcept;

    // The block leaves `delay` samples late.
    void process (float* left, float* right, int numSamples) noexcept;

    // The block goes in and nothing comes out: the line keeps the latest audio for a later
    // process().
    void write (const float* left, const float* right, int numSamples) noexcept;

private:
    // The shortest line that holds a delay of `samples`: a power of two from shortestLine to
    // longestLine.
    static int capacityFor (int samples) noexcept;

    void delayChannel (float* samples, float* channelLine, int numSamples) const noexcept;
    void copyIntoLine (float* channelLine, int position, const float* source, int numSamples) const noexcept;
    void copyOutOfLine (float* destination, const float* channelLine, int position, int numSamples) const noexcept;

    juce::AudioBuffer<float> line;
    int capacity = 0;
    int mask = 0;
    int delay = 0;
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAheadDelay)
};

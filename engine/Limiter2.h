#pragma once

#include "engine/LookAheadDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** A time constant of the limiter's detector. */
class EnvForLimiter
{
public:
    virtual ~EnvForLimiter() = default;
    virtual void setTimeMs (float ms) = 0;
    virtual float getTimeMs() const = 0;
    virtual void setSampleRate (float rate) = 0;
    virtual float getSampleRate() const = 0;
    virtual void updateCoefficient() = 0;
};

/** Look-ahead peak limiter with one gain for both channels.

    The held peak is the largest max (|L|, |R|) of the look-ahead window (every sample still in
    the delay, and the incoming one); the envelope follows it with a 5 ms attack and a 200 ms
    release, and the gain is ceiling / envelope. The audio is delayed by the look-ahead, 5 ms at
    the current rate, so the attack has covered 99 % of the way to a peak before the peak
    leaves: the output never exceeds 0 dBFS.
    Work buffers are allocated before any audio runs; a longer block is processed in pieces.
*/
class Limiter2
{
public:
    /** coefficient = 0.01^(1000 / (timeMs * sampleRate)): a step is followed to 99 % after timeMs. */
    class FastEnvelope final : public EnvForLimiter
    {
    public:
        void setTimeMs (float ms) override;
        float getTimeMs() const override { return timeMs; }
        void setSampleRate (float rate) override;
        float getSampleRate() const override { return sampleRate; }
        void updateCoefficient() override;

        float sampleRate = 44100.0f;
        float timeMs = 1.0f;
        float coefficient = 0.0f;
    };

    Limiter2();

    // Time constants follow the rate; so does the look-ahead, which is emptied when its length
    // changes. Sizes the look-ahead for the rate: call it in preparation, off the audio thread.
    void setSampleRate (float rate);
    void setAttackMs (float ms) { attackEnvelope.setTimeMs (ms); }
    void setReleaseMs (float ms) { releaseEnvelope.setTimeMs (ms); }
    void setCeiling (float linear) noexcept { ceiling = linear; }

    // Empties the look-ahead, so nothing from an earlier run is replayed.
    void reset() noexcept;

    // Preparation-time growth; never called on the audio thread.
    void growWorkBuffers (int numSamples);

    void process (float* left, float* right, int numSamples) noexcept;

    // For audio that passes unlimited while the limiter is on (a bypass): the detector and the
    // look-ahead take it in as process() would, so limiting resumes on the latest audio with the
    // gain it would have had. The audio itself is left alone.
    void follow (const float* left, const float* right, int numSamples) noexcept;

    static constexpr float lookAheadSeconds = 0.0050000004f;

    float sampleRate = 44100.0f;
    float ceiling = 1.0f;
    int holdLength = 0;
    float heldPeak = 1.0f;
    FastEnvelope attackEnvelope;
    FastEnvelope releaseEnvelope;
    float envelope = 1.0f;
    LookAheadDelay lookAhead;
    juce::AudioBuffer<float> gainBuffer;
    juce::AudioBuffer<float> peakBuffer;

private:
    void processPiece (float* left, float* right, int numSamples) noexcept;
    void followPiece (const float* left, const float* right, int numSamples) noexcept;
    void runDetector (const float* left, const float* right, int numSamples) noexcept;
    bool detectPeaks (const float* left, const float* right, int numSamples) noexcept;
    bool windowHoldsOnlyCeiling() const noexcept;
    void followEnvelope (int numSamples) noexcept;
    void followCeiling (int numSamples) noexcept;
    void divideIntoGains (int numSamples) noexcept;
    void restoreNonFiniteState() noexcept;

    // The window's maximum as a queue of falling peaks: each entry is the largest of the window
    // from its position on. At most holdLength + 1 entries are live, fewer than the queue holds:
    // it is as long as the look-ahead's line, a power of two.
    std::vector<float> windowPeaks;
    std::vector<std::uint32_t> windowPositions;
    int queueMask = 0;
    int windowFront = 0;
    int windowBack = 0;
    std::uint32_t samplePosition = 0;

    JUCE_LEAK_DETECTOR (Limiter2)
};

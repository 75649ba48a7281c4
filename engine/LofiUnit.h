#pragma once

#include "engine/OnePoleKernel.h"
#include "engine/SimdFloat.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A phase accumulator: the phase advances by frequency / sampleRate per sample. */
struct VekPhasor
{
    float sampleRate = 44100.0f;
    float phase = 1.0f;
    float increment = 1.0f;
};

/** Sample and hold at sampleRate * (1 - 0.99 p): every sample is taken at p = 0, one in a hundred
    at p = 1. The phase starts at 1, so the first sample is always taken. A companion signal (the
    lo-fi unit's envelope) is held with the samples.
*/
struct VekSampleRateReducer : VekPhasor
{
    VekSampleRateReducer() noexcept { setAmount (amount); }
    virtual ~VekSampleRateReducer() = default;

    void setSampleRate (float newRate) noexcept;
    void setAmount (float p) noexcept;

    // Replaces the samples (and their companions) that fall between two takes by the last ones
    // taken.
    void processBlock (float* samples, float* companions, int numSamples) noexcept;

    float amount = 1.0f;
    float heldSample = 0.0f;
    float heldCompanion = 1.0f;
};

/** Bit reduction onto a grid of 1 / levels steps, with levels = 2^bits - 1. Nothing is clipped. */
struct LofiQuantiser
{
    float levels = 65535.0f;
    float inverseLevels = 1.0f / 65535.0f;

    void setBits (int bits) noexcept;
    void quantiseBlock (float* samples, int numSamples) const noexcept;
};

/** Bit-depth and sample-rate reduction of the wet signal.

    A compander: each channel is divided by a slow envelope (a 16 Hz one-pole following the
    magnitude of the divided signal, never below -48 dB), held and quantised, and multiplied back
    by the envelope it was divided by (held with it), so the grid step scales with the signal and
    a sound after silence comes out at its own level.
    Needs no work memory, so it takes blocks of any length.
*/
class LofiUnit
{
public:
    LofiUnit();

    void setSampleRate (float newRate) noexcept;
    void setBitDepth (int bits) noexcept;
    void setHoldAmount (float p) noexcept;

    // Transforms both channels in place.
    void process (float* left, float* right, int numSamples) noexcept;

    // The same after the given filters, which run in the compander's loop: their work then
    // overlaps the envelope's chain instead of adding to it.
    void process (float* left, float* right, int numSamples, LowCutThenHighCutStep filtersBefore) noexcept;

    static constexpr float envelopeFloor = 0.00398107f;
    static constexpr float envelopeCutoff = 16.0f;

    float sampleRate = 44100.0f;
    VekSampleRateReducer reducerLeft, reducerRight;
    LofiQuantiser quantiserLeft, quantiserRight;
    OnePoleFilter envelopeFilterLeft, envelopeFilterRight;
    float envelopeLeft = 1.0f;
    float envelopeRight = 1.0f;

private:
    // Both channels' running state side by side (left in lane 0, right in lane 1), kept in
    // registers while a block runs.
    struct Lanes
    {
        Float4 state, envelope, phase, held, heldEnvelope;
    };

    static constexpr int chunkLength = 16;

    // One chunk's held samples and the envelopes held with them, as left, right pairs.
    struct HeldChunk
    {
        alignas (16) float samples[2 * chunkLength];
        alignas (16) float envelopes[2 * chunkLength];
    };

    template <typename FiltersBefore>
    void processAfter (float* left, float* right, int numSamples, FiltersBefore before) noexcept;
    template <typename FiltersBefore>
    void compandAndHold (const float* left, const float* right, int numSamples, FiltersBefore& before,
                         Lanes& lanes, HeldChunk& chunk) const noexcept;
    void quantiseAndExpand (const HeldChunk& chunk, float* left, float* right, int numSamples) const noexcept;
    Lanes loadLanes() const noexcept;
    void storeLanes (const Lanes& lanes) noexcept;
    static Float4 followMagnitude (Float4 size, Float4& state, Float4 g, Float4 twoG, Float4 bias) noexcept;
    void restoreNonFiniteState() noexcept;

    JUCE_LEAK_DETECTOR (LofiUnit)
};

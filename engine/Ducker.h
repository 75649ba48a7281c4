#pragma once

#include "engine/OnePoleKernel.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Lowers the wet signal while a key signal is loud.

    A compressor of ratio 1 / duckerRatio (about 50:1) with its threshold at -40 dB of key level:
    the key's peak (the larger channel, times the sensitivity) in dB above the threshold is
    smoothed by a one-pole with separate attack and release coefficients, and every smoothed dB
    lowers the wet signal by (1 - duckerRatio) dB. Single-threaded: the engine applies settings
    on the audio thread. Needs no work memory, so any block length runs in one go.
*/
struct Ducker
{
    Ducker();

    void setSampleRate (float newRate) noexcept;
    void setSensitivity (float gain) noexcept { duckerSensitivity = gain; }
    void setAttackMs (float ms) noexcept;
    void setReleaseMs (float ms) noexcept;

    // Scales both channels in place, sample by sample, from the key's two channels.
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples) noexcept;

    // The same after the given filters, which run in the follower's loop: their work then
    // overlaps the follower's chain instead of adding to it.
    void process (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples,
                  LowCutThenHighCutStep filtersBefore) noexcept;

    // 99 % of a step is followed after the given time.
    static float coefficientFor (float ms, float sampleRate) noexcept;

    bool duckerOn = false;
    float duckerRatio = 0.02003467f;
    float duckerThresholdDb = -40.0f;
    float duckerSensitivity = 1.0f;
    float duckerSampleRate = 44100.0f;
    float duckerState = 0.0f;
    float duckerAttackCoefficient = coefficientFor (130.0f, 44100.0f);
    float duckerReleaseCoefficient = coefficientFor (3000.0f, 44100.0f);
    float duckerAttackMs = 130.0f;
    float duckerReleaseMs = 3000.0f;
    bool duckerKeyFromInput = false;

private:
    // Short enough that the vector passes over one chunk run beside the follower's chain over the
    // chunk before (a longer chunk serialises them); a multiple of four.
    static constexpr int chunkLength = 16;

    template <typename Before>
    void processAfter (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples,
                       Before before) noexcept;
    template <typename Before>
    void processChunk (float* left, float* right, const float* keyLeft, const float* keyRight, int numSamples,
                       Before& before) noexcept;
    void measureKey (const float* keyLeft, const float* keyRight, float* over, int numSamples) const noexcept;
    template <typename Before>
    void followKey (const float* over, float* state, int numSamples, float* left, float* right, Before& before) noexcept;
    void applyGain (float* left, float* right, const float* state, int numSamples) const noexcept;
};

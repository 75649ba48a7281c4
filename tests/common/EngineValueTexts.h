#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The value texts of the knobs whose parameter the engine turns into a level, a time or a bit
// depth, worked out here from the engine's mappings: what the engine applies for the value it
// receives (the parameter's value in single precision), in the knob's format. 20^v is
// e^(2.9957323 v) taken in float, as the engine takes it; the rest is exact arithmetic in double.
namespace EngineValueTexts
{
    // 12 v dB.
    juce::String inputGain (float v);
    // 60 q - 60 dB, q the engine's approximate square root (the bit pattern halved).
    juce::String inputLevel (float v);
    // 100 x 1.1 v^0.7 per cent, cut down to a whole number.
    juce::String feedbackLevel (float v);
    // 20 (20^v - 1) / 19 dB, always signed.
    juce::String delayGain (float v);
    // 20 log10 (1.1 (20^v - 1) / 19) dB.
    juce::String delayLevel (float v);
    // (int) (14 (1 - sqrt v) + 2) bits.
    juce::String bitDepth (float v);
    // 3 + 497 (20^v - 1) / 19 ms, cut down to tenths.
    juce::String duckerAttack (float v);
    // 60 + 1940 (20^v - 1) / 19 ms, cut down to tenths.
    juce::String duckerRelease (float v);
    // 100 (20^v - 1) / 19 per cent, cut down: Dry and Wet.
    juce::String mixLevel (float v);

    using Text = juce::String (*) (float);

    // The ends and thirteen values between, spread over the travel.
    const std::vector<float>& spreadValues();
}

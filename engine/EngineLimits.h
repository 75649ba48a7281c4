#pragma once

namespace EngineLimits
{
    // Work buffers are allocated for this many samples before any audio runs (more when the host
    // prepares a longer block); a longer block is processed in pieces of the capacity, so the
    // audio thread never allocates.
    constexpr int maxBlockSamples = 8192;

    // The rate units are set up for until the host gives its own.
    constexpr float defaultSampleRate = 44100.0f;

    // The highest rate a host sets. Buffers sized from the rate are sized for at most this rate,
    // so that no rate, however absurd, can overflow a length or exhaust memory.
    constexpr float highestSampleRate = 768000.0f;
}

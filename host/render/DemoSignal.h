#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The renderer's built-in input: four seconds of clicks followed by a chord, so that echoes,
    their feedback and the tone of the repeats are easy to hear and to measure.
*/
namespace DemoSignal
{
    constexpr double lengthSeconds = 4.0;

    juce::AudioBuffer<float> create (double sampleRate);
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

/** WAV files for the renderer: reading 16, 24 or 32-bit integer or 32-bit float files of one or
    two channels, and writing 32-bit float stereo.
*/
namespace AudioFileIO
{
    struct Audio
    {
        juce::AudioBuffer<float> samples; // always two channels; mono is copied to both
        double sampleRate = 0.0;
    };

    // The file's audio, or nothing with `error` saying why in one line.
    std::optional<Audio> readWav (const juce::File& file, juce::String& error);

    // Writes a 32-bit float stereo WAV file; false with `error` on failure.
    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& error);
}

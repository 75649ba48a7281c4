#pragma once

#include "RenderFiles.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Writes 32-bit float stereo WAV data to an output, front to back with no seeking, so that it
    can stream into a pipe or a device. The length is known at the start and goes into the
    header; data beyond 4 GB makes the file RF64.
*/
class WavWriter
{
public:
    WavWriter (RenderFiles::OutputFile& output, double sampleRate, juce::int64 numFrames);

    // Writes the header; false with `error` set on a write failure.
    bool start (juce::String& error);

    bool write (const float* left, const float* right, int numFrames, juce::String& error);

    // Writes what is still buffered; the frames written must be those announced.
    bool finish (juce::String& error);

private:
    bool flush (juce::String& error);

    RenderFiles::OutputFile& output;
    juce::uint32 sampleRate;
    juce::int64 numFrames;
    juce::int64 framesWritten = 0;
    std::vector<char> pending;
    size_t used = 0;

    JUCE_DECLARE_NON_COPYABLE (WavWriter)
};

#pragma once

#include "RenderFiles.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Reads a WAV (or RF64) file of one or two channels with 16, 24 or 32-bit integer or 32-bit
    float samples, a piece at a time.

    The header is checked against the file's real size before anything else: a data chunk that
    claims more bytes than follow it is refused, never padded. A mono file plays on both
    channels.
*/
class WavReader
{
public:
    // The reader, or nothing with `error` saying why in one line.
    static std::unique_ptr<WavReader> open (std::unique_ptr<RenderFiles::InputFile> file, juce::String& error);

    double getSampleRate() const noexcept { return format.sampleRate; }
    juce::int64 getLengthInFrames() const noexcept { return numFrames; }

    // The next numFrames frames as floats; false with `error` set when the file cannot be read.
    bool readNext (float* left, float* right, int numFrames, juce::String& error);

    enum class Encoding { integer, floatingPoint };

    // How the samples are stored, as the format chunk gives it.
    struct Format
    {
        Encoding encoding = Encoding::integer;
        int channels = 0;
        int bytesPerSample = 0;
        int bytesPerFrame = 0;
        double sampleRate = 0.0;
    };

private:
    WavReader (std::unique_ptr<RenderFiles::InputFile> file, const Format& format, juce::int64 dataStart, juce::int64 numFrames);

    float sampleAt (const unsigned char* bytes) const noexcept;

    std::unique_ptr<RenderFiles::InputFile> file;
    Format format;
    juce::int64 dataStart;
    juce::int64 numFrames;
    juce::int64 position = 0; // frames read so far
    std::vector<unsigned char> raw;

    JUCE_DECLARE_NON_COPYABLE (WavReader)
};

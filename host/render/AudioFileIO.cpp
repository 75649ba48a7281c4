/*
 * Reads a WAV file with JUCE's reader into a two-channel float buffer. Checks run in this order:
 * the file exists and opens, parses as WAV, has a supported sample format, has one or two
 * channels, and has an accepted length and rate. The first check that fails sets a one-line error
 * and returns nothing. Writing truncates the file, hands the stream to a 32-bit WAV writer, then
 * flushes.
 */
#include "AudioFileIO.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace AudioFileIO
{
    namespace
    {
        bool isSupportedSampleFormat (const juce::AudioFormatReader& reader)
        {
            // Float data is accepted only at 32 bits, integer data at 16, 24 or 32.
            if (reader.usesFloatingPointData)
                return reader.bitsPerSample == 32;

            return reader.bitsPerSample == 16 || reader.bitsPerSample == 24 || reader.bitsPerSample == 32;
        }

        // 2^30 samples, which still fits the int that sets the buffer size and the read length.
        constexpr juce::int64 longestInput = (juce::int64) 1 << 30;
    }

    std::optional<Audio> readWav (const juce::File& file, juce::String& error)
    {
        const auto name = file.getFullPathName();

        if (! file.existsAsFile())
        {
            error = "cannot read '" + name + "': no such file";
            return std::nullopt;
        }

        auto stream = file.createInputStream();

        if (stream == nullptr)
        {
            error = "cannot read '" + name + "'";
            return std::nullopt;
        }

        juce::WavAudioFormat wav;
        // With deleteStreamIfOpeningFails set, the format takes the stream either way, so it is
        // released from the unique_ptr here.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

        if (reader == nullptr)
        {
            error = "cannot read '" + name + "': not a WAV file";
            return std::nullopt;
        }

        if (! isSupportedSampleFormat (*reader))
        {
            error = "cannot read '" + name + "': only 16, 24 or 32-bit integer and 32-bit float samples are supported";
            return std::nullopt;
        }

        if (reader->numChannels < 1 || reader->numChannels > 2)
        {
            error = "cannot read '" + name + "': it has " + juce::String (reader->numChannels)
                  + " channels; only mono and stereo files are supported";
            return std::nullopt;
        }

        // The negated range test also turns down a NaN rate, which fails both comparisons.
        if (reader->lengthInSamples > longestInput || ! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
        {
            error = "cannot read '" + name + "': its length or sample rate is out of range";
            return std::nullopt;
        }

        Audio audio;
        audio.sampleRate = reader->sampleRate;
        const auto length = (int) reader->lengthInSamples;
        // The buffer gets two channels whatever the file holds; a mono file fills the left and is
        // copied right below.
        audio.samples.setSize (2, length);

        // The last two arguments take the reader's left channel, and its right only for stereo. A
        // false result is reported as damage.
        if (! reader->read (&audio.samples, 0, length, 0, true, reader->numChannels > 1))
        {
            error = "cannot read '" + name + "': the file is damaged";
            return std::nullopt;
        }

        if (reader->numChannels == 1)
            audio.samples.copyFrom (1, 0, audio.samples, 0, 0, length);

        return audio;
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& error)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        // Rewinding and truncating matter when an existing file is longer than the new data;
        // otherwise its old tail would remain after the new data.
        if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
        {
            error = "cannot write '" + file.getFullPathName() + "'";
            return false;
        }

        juce::WavAudioFormat wav;
        // Stereo at 32 bits with no metadata. Until a writer exists the stream stays in the
        // unique_ptr, which deletes it if creation fails.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
        {
            error = "cannot write '" + file.getFullPathName() + "' as a WAV file";
            return false;
        }

        // The stream is released only once the writer exists, since the writer now owns it.
        stream.release();

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) || ! writer->flush())
        {
            error = "cannot write '" + file.getFullPathName() + "'";
            return false;
        }

        return true;
    }
}

/*
 * Streams stereo 32-bit float samples into a WAV or RF64 file front to back. start writes the
 * whole header from the announced frame count, write packs interleaved little-endian samples into
 * a 64 KB buffer that flush hands to the output whenever it is full, and finish flushes what
 * remains. Calls must go start, then write any number of times, then finish, because the header's
 * sizes are right only when exactly the announced frames follow.
 */
#include "WavWriter.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr int channels = 2;
    // Eight bytes per frame: two channels of four-byte floats.
    constexpr int bytesPerFrame = channels * (int) sizeof (float);
    constexpr juce::uint16 ieeeFloatTag = 3;
    constexpr juce::uint32 formatChunkSize = 16;
    constexpr juce::uint32 ds64ChunkSize = 28;
    // The largest size a 32-bit RIFF field can hold; anything larger needs RF64.
    constexpr juce::uint64 largestRiffSize = 0xffffffff;
    constexpr size_t bufferBytes = 1 << 16;

    // Header fields in the little-endian order of WAV (JUCE's stream writes numbers that way).
    class HeaderBytes
    {
    public:
        void id (const char* fourCharacters) { bytes.write (fourCharacters, 4); }
        void u16 (juce::uint16 value) { bytes.writeShort ((short) value); }
        void u32 (juce::uint32 value) { bytes.writeInt ((int) value); }
        void u64 (juce::uint64 value) { bytes.writeInt64 ((juce::int64) value); }

        const void* data() const { return bytes.getData(); }
        size_t size() const { return bytes.getDataSize(); }

    private:
        juce::MemoryOutputStream bytes;
    };

    void appendFormatChunk (HeaderBytes& header, juce::uint32 sampleRate)
    {
        header.id ("fmt ");
        header.u32 (formatChunkSize);
        header.u16 (ieeeFloatTag);
        header.u16 (channels);
        header.u32 (sampleRate);
        // Byte rate, e.g. 48000 Hz times 8 bytes per frame gives 384000 bytes per second.
        header.u32 (sampleRate * bytesPerFrame);
        header.u16 (bytesPerFrame);
        header.u16 (32);
    }
}

WavWriter::WavWriter (RenderFiles::OutputFile& outputIn, double sampleRateIn, juce::int64 numFramesIn)
    : output (outputIn), sampleRate ((juce::uint32) std::lround (sampleRateIn)), numFrames (numFramesIn),
      pending (bufferBytes)
{
}

bool WavWriter::start (juce::String& error)
{
    const auto dataSize = (juce::uint64) numFrames * bytesPerFrame;
    // Counts "WAVE" (4), the format chunk with its 8-byte header, and the data chunk with its
    // header; e.g. 1000 frames give 8000 data bytes and 4 + 24 + 8008 = 8036.
    const juce::uint64 riffSize = 4 + (8 + formatChunkSize) + (8 + dataSize);
    HeaderBytes header;

    if (riffSize <= largestRiffSize)
    {
        header.id ("RIFF");
        header.u32 ((juce::uint32) riffSize);
        header.id ("WAVE");
        appendFormatChunk (header, sampleRate);
        header.id ("data");
        header.u32 ((juce::uint32) dataSize);
    }
    else
    {
        // RF64: the sizes that do not fit in 32 bits are 0xffffffff and stand in the ds64 chunk.
        header.id ("RF64");
        header.u32 (0xffffffff);
        header.id ("WAVE");
        header.id ("ds64");
        header.u32 (ds64ChunkSize);
        // The RF64 size also covers the ds64 chunk (8-byte header plus 28 bytes), which the plain
        // layout lacks.
        header.u64 (riffSize + 8 + ds64ChunkSize);
        header.u64 (dataSize);
        header.u64 ((juce::uint64) numFrames);
        // No table entries follow in the ds64 chunk.
        header.u32 (0);
        appendFormatChunk (header, sampleRate);
        header.id ("data");
        header.u32 (0xffffffff);
    }

    return output.write (header.data(), header.size(), error);
}

bool WavWriter::write (const float* left, const float* right, int count, juce::String& error)
{
    for (int i = 0; i < count; ++i)
    {
        // Flushes only when the next 8-byte frame would not fit; 65536 is a multiple of 8, so the
        // buffer fills exactly.
        if (used + bytesPerFrame > pending.size() && ! flush (error))
            return false;

        for (const auto sample : { left[i], right[i] })
        {
            juce::uint32 bits;
            std::memcpy (&bits, &sample, sizeof (bits));
            // Keeps WAV's little-endian byte order whatever the host's order.
            bits = juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (pending.data() + used, &bits, sizeof (bits));
            used += sizeof (bits);
        }
    }

    framesWritten += count;
    return true;
}

bool WavWriter::flush (juce::String& error)
{
    const auto written = output.write (pending.data(), used, error);
    // Reset even when the write fails, so the buffered bytes are dropped rather than sent again.
    used = 0;
    return written;
}

bool WavWriter::finish (juce::String& error)
{
    jassert (framesWritten == numFrames);
    return flush (error);
}

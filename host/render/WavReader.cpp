/*
 * Reads a WAV or RF64 file for rendering, handing out float samples for two channels. open walks
 * the chunks to find the format chunk and the audio data, then checks the sample format. It also
 * checks that the data fits in the file before it builds a reader with the number of whole frames.
 * readNext then converts frames in batches of up to 4096 into separate left and right buffers, and
 * moves a shared frame position forward. Every read goes through InputFile::readAt at an absolute
 * offset, and every error text is passed through the file's failure().
 */
#include "WavReader.h"

#include "RenderOptions.h"

#include <cstring>

namespace
{
    using RenderFiles::InputFile;

    // The RIFF header is "RIFF" or "RF64", a 32-bit size and "WAVE"; each chunk header is a 4-byte
    // ID and a 32-bit little-endian length.
    constexpr juce::int64 riffHeaderSize = 12;
    constexpr juce::int64 chunkHeaderSize = 8;
    constexpr juce::int64 shortestFormatChunk = 16;
    // Forty bytes are enough to reach the two-byte sample tag of an extensible format at offset
    // 24; any further bytes of a longer chunk are not read.
    constexpr juce::int64 longestFormatChunkRead = 40;
    // In an RF64 file, this 32-bit length means the real size is held in the ds64 chunk.
    constexpr juce::uint32 sizeInDs64 = 0xffffffff;
    // The raw buffer holds this many frames, and readNext reads at most this many at a time.
    constexpr int framesPerRead = 4096;

    // Integer samples are read left-justified in 32 bits and scaled by 2^-31.
    constexpr float integerScale = 1.0f / 2147483648.0f;

    enum FormatTag : juce::uint16
    {
        pcm = 1,
        ieeeFloat = 3,
        extensible = 0xfffe
    };

    // Little-endian, as all WAV fields are; the wider reads are built from two halves.
    juce::uint16 read16 (const unsigned char* p) noexcept { return (juce::uint16) (p[0] | (p[1] << 8)); }
    juce::uint32 read32 (const unsigned char* p) noexcept { return (juce::uint32) read16 (p) | ((juce::uint32) read16 (p + 2) << 16); }
    juce::uint64 read64 (const unsigned char* p) noexcept { return (juce::uint64) read32 (p) | ((juce::uint64) read32 (p + 4) << 32); }

    bool isId (const unsigned char* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

    // Where the format chunk and the audio data are, as found by walking the chunks.
    struct Layout
    {
        // An empty formatChunk and a negative dataStart each mean that chunk has not been found
        // yet.
        std::vector<unsigned char> formatChunk;
        juce::int64 dataStart = -1;
        juce::uint64 dataSize = 0;
    };

    // Walks the chunks of a RIFF or RF64 file; an empty text when both chunks were found,
    // otherwise the reason why not.
    juce::String findChunks (InputFile& file, Layout& layout)
    {
        const auto size = file.getSize();
        unsigned char riff[riffHeaderSize];

        if (file.readAt (0, riff, riffHeaderSize) != riffHeaderSize)
            return "not a WAV file";

        const auto rf64 = isId (riff, "RF64");

        if (! (rf64 || isId (riff, "RIFF")) || ! isId (riff + 8, "WAVE"))
            return "not a WAV file";

        std::optional<juce::uint64> ds64DataSize;

        // The walk stops once fewer than 8 bytes are left for another chunk header.
        for (auto at = riffHeaderSize; at + chunkHeaderSize <= size;)
        {
            unsigned char head[chunkHeaderSize];

            if (file.readAt (at, head, chunkHeaderSize) != chunkHeaderSize)
                return "the file is damaged";

            const auto start = at + chunkHeaderSize;
            const auto left = (juce::uint64) (size - start);
            juce::uint64 length = read32 (head + 4);

            // The 64-bit data size sits at offset 8 of ds64, after the RIFF size. It is only used
            // when ds64 comes before the data chunk.
            if (isId (head, "ds64") && length >= 16 && left >= 16)
            {
                unsigned char sizes[16];
                file.readAt (start, sizes, 16);
                ds64DataSize = read64 (sizes + 8);
            }
            else if (isId (head, "fmt ") && layout.formatChunk.empty())
            {
                if (length < shortestFormatChunk || length > left)
                    return "the file is damaged: its format chunk is too short";

                layout.formatChunk.resize ((size_t) juce::jmin ((juce::int64) length, longestFormatChunkRead));
                file.readAt (start, layout.formatChunk.data(), (juce::int64) layout.formatChunk.size());
            }
            else if (isId (head, "data") && layout.dataStart < 0)
            {
                if (rf64 && length == sizeInDs64)
                {
                    if (! ds64DataSize.has_value())
                        return "the file is damaged: its data size is missing";

                    length = *ds64DataSize;
                }

                layout.dataStart = start;
                layout.dataSize = length;

                // Returns at once when the format chunk came first. When the data comes first, the
                // walk goes on past it looking for the format chunk.
                if (! layout.formatChunk.empty())
                    return {};
            }

            // A chunk reaching past the end of the file ends the walk. A data chunk like that is
            // still recorded, and open reports it as cut short.
            if (length > left)
                break;

            // Chunks are padded to an even length: a 17-byte chunk puts the next header at start +
            // 18.
            at = start + (juce::int64) (length + (length & 1));
        }

        if (layout.formatChunk.empty())
            return "the file is damaged: it has no format chunk";

        if (layout.dataStart < 0)
            return "the file is damaged: it has no audio data";

        return {};
    }

    juce::String describeSampleType (WavReader::Encoding encoding, int bits)
    {
        return juce::String (bits) + "-bit " + (encoding == WavReader::Encoding::floatingPoint ? "float" : "integer");
    }

    // The sample format of a format chunk; an empty text when it is one this reader takes,
    // otherwise the reason why not.
    juce::String readFormat (const std::vector<unsigned char>& chunk, WavReader::Format& format)
    {
        auto tag = read16 (chunk.data());

        // In an extensible format the real sample type is given by the sub-format, not the main
        // tag.
        if (tag == extensible)
        {
            // The sub-format's first two bytes are the tag of the samples it holds.
            constexpr size_t subFormatAt = 24;

            if (chunk.size() < subFormatAt + 2)
                return "the file is damaged: its format chunk is too short";

            tag = read16 (chunk.data() + subFormatAt);
        }

        if (tag != pcm && tag != ieeeFloat)
            return "its sample encoding (WAV format " + juce::String (tag) + ") is not supported; only integer and float samples are";

        format.encoding = tag == ieeeFloat ? WavReader::Encoding::floatingPoint : WavReader::Encoding::integer;
        // Fixed offsets of the WAVE format chunk: channels at 2, rate at 4, block align at 12,
        // bits per sample at 14.
        format.channels = read16 (chunk.data() + 2);
        format.sampleRate = (double) read32 (chunk.data() + 4);
        format.bytesPerFrame = read16 (chunk.data() + 12);
        const int bits = read16 (chunk.data() + 14);
        format.bytesPerSample = bits / 8;

        const auto supported = format.encoding == WavReader::Encoding::floatingPoint ? bits == 32
                                                                                     : (bits == 16 || bits == 24 || bits == 32);

        if (! supported)
            return describeSampleType (format.encoding, bits)
                 + " samples are not supported; only 16, 24 or 32-bit integer and 32-bit float samples are";

        if (format.channels < 1 || format.channels > 2)
            return "it has " + juce::String (format.channels) + " channels; only mono and stereo files are supported";

        // Rejects padded layouts, for example 24-bit samples stored in 4 bytes: stereo 24-bit must
        // have 6 bytes per frame.
        if (format.bytesPerFrame != format.channels * format.bytesPerSample)
            return "the file is damaged: its frame size does not match its channels and sample size";

        if (! (format.sampleRate >= RenderOptions::lowestRate && format.sampleRate <= RenderOptions::highestRate))
            return "its sample rate of " + juce::String (format.sampleRate, 0) + " Hz is out of range; the plug-in runs from "
                 + juce::String (RenderOptions::lowestRate) + " to " + juce::String (RenderOptions::highestRate) + " Hz";

        return {};
    }
}

std::unique_ptr<WavReader> WavReader::open (std::unique_ptr<RenderFiles::InputFile> file, juce::String& error)
{
    Layout layout;
    Format format;
    auto reason = findChunks (*file, layout);

    if (reason.isEmpty())
        reason = readFormat (layout.formatChunk, format);

    // Bytes from the start of the data to the end of the file; it is only used once no earlier
    // reason was found.
    const auto following = (juce::uint64) (file->getSize() - layout.dataStart);

    if (reason.isEmpty() && layout.dataSize > following)
        reason = "the file is cut short: its audio data should take " + juce::String (layout.dataSize)
               + " bytes, but only " + juce::String (following) + " follow";

    if (reason.isNotEmpty())
    {
        error = file->failure (reason);
        return nullptr;
    }

    // A trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2
    // frames.
    const auto frames = (juce::int64) (layout.dataSize / (juce::uint64) format.bytesPerFrame);
    return std::unique_ptr<WavReader> (new WavReader (std::move (file), format, layout.dataStart, frames));
}

WavReader::WavReader (std::unique_ptr<RenderFiles::InputFile> fileIn, const Format& formatIn, juce::int64 dataStartIn,
                      juce::int64 numFramesIn)
    : file (std::move (fileIn)), format (formatIn), dataStart (dataStartIn), numFrames (numFramesIn),
      raw ((size_t) (framesPerRead * format.bytesPerFrame))
{
}

// Float samples are copied bit for bit. Integer samples are shifted to the top of 32 bits, read as
// signed and scaled to -1 up to just below 1.
float WavReader::sampleAt (const unsigned char* bytes) const noexcept
{
    if (format.encoding == Encoding::floatingPoint)
    {
        const auto bits = read32 (bytes);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    juce::uint32 leftJustified = 0;

    for (int i = 0; i < format.bytesPerSample; ++i)
        leftJustified |= (juce::uint32) bytes[i] << (8 * (4 - format.bytesPerSample + i));

    return (float) (juce::int32) leftJustified * integerScale;
}

bool WavReader::readNext (float* left, float* right, int count, juce::String& error)
{
    for (int done = 0; done < count;)
    {
        const auto n = juce::jmin (framesPerRead, count - done);
        const auto bytes = (juce::int64) n * format.bytesPerFrame;

        // Reading past numFrames fails before the file is touched. A short read fails as well, and
        // in either case position is left where it was.
        if (position + n > numFrames
            || file->readAt (dataStart + position * format.bytesPerFrame, raw.data(), bytes) != bytes)
        {
            error = file->failure ("the file could not be read to its end");
            return false;
        }

        for (int i = 0; i < n; ++i)
        {
            const auto* frame = raw.data() + (size_t) (i * format.bytesPerFrame);
            left[done + i] = sampleAt (frame);
            // For mono the offset is 0, so both buffers receive the same sample.
            right[done + i] = sampleAt (frame + (format.channels - 1) * format.bytesPerSample);
        }

        position += n;
        done += n;
    }

    return true;
}

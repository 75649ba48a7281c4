/*
 * Delays a stereo signal in place through a two-channel circular line whose length is a power of
 * two, so positions wrap with a bitwise mask. setDelay and reserve size the line, only ever
 * growing it, and empty it when its length or the delay changes. process and write share one write
 * index: both channels start from it, and it moves on only after both are done.
 */
#include "LookAheadDelay.h"

#include <algorithm>

LookAheadDelay::LookAheadDelay()
{
    setDelay (0);
}

int LookAheadDelay::capacityFor (int samples) noexcept
{
    // Doubles from shortestLine until two spare samples sit above the delay: 3000 samples give
    // 4096 (4094 is at least 3000), and 2046 give 2048.
    int length = shortestLine;

    while (length - 2 < samples && length < longestLine)
        length *= 2;

    return length;
}

void LookAheadDelay::reserve (int samples)
{
    const int needed = capacityFor (juce::jlimit (0, longestLine - 2, samples));

    // The line only grows, and a longer one starts empty with its index at 0.
    if (needed > capacity)
    {
        capacity = needed;
        mask = capacity - 1;
        line.setSize (2, capacity);
        clear();
    }
}

void LookAheadDelay::setDelay (int samples)
{
    const int newDelay = juce::jlimit (0, longestLine - 2, samples);
    reserve (newDelay);

    if (newDelay != delay)
    {
        delay = newDelay;
        clear();
    }
}

void LookAheadDelay::clear() noexcept
{
    line.clear();
    writeIndex = 0;
}

void LookAheadDelay::process (float* left, float* right, int numSamples) noexcept
{
    delayChannel (left, line.getWritePointer (0), numSamples);
    delayChannel (right, line.getWritePointer (1), numSamples);
    // Advanced once, after both channels, so each channel starts from the same position.
    writeIndex = (writeIndex + numSamples) & mask;
}

// Only the latest `capacity` samples of a longer block can still come out.
void LookAheadDelay::write (const float* left, const float* right, int numSamples) noexcept
{
    // With capacity 2048 and 5000 samples, 2952 are skipped and the last 2048 land where they
    // would have gone; the index still moves by all 5000.
    const int skipped = std::max (0, numSamples - capacity);
    const int position = (writeIndex + skipped) & mask;
    copyIntoLine (line.getWritePointer (0), position, left + skipped, numSamples - skipped);
    copyIntoLine (line.getWritePointer (1), position, right + skipped, numSamples - skipped);
    writeIndex = (writeIndex + numSamples) & mask;
}

// The block is written into the line first and then read back `delay` samples earlier, in runs
// short enough that the writes never reach a sample still to be read.
void LookAheadDelay::delayChannel (float* samples, float* channelLine, int numSamples) const noexcept
{
    // At least 2, since capacity exceeds the delay by two or more. With capacity 2048 and delay
    // 100, a 4096-sample block runs as 1948, 1948 and 200. A delay of 0 reads back each sample
    // just written.
    const int longestRun = capacity - delay;
    int write = writeIndex;

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (longestRun, numSamples - done);
        copyIntoLine (channelLine, write, samples + done, n);
        copyOutOfLine (samples + done, channelLine, (write - delay) & mask, n);
        write = (write + n) & mask;
        done += n;
    }
}

void LookAheadDelay::copyIntoLine (float* channelLine, int position, const float* source, int numSamples) const noexcept
{
    // Splits the copy at the end of the line; numSamples must not exceed capacity and position
    // must lie below it.
    const int first = std::min (numSamples, capacity - position);
    std::copy (source, source + first, channelLine + position);
    std::copy (source + first, source + numSamples, channelLine);
}

void LookAheadDelay::copyOutOfLine (float* destination, const float* channelLine, int position, int numSamples) const noexcept
{
    const int first = std::min (numSamples, capacity - position);
    std::copy (channelLine + position, channelLine + position + first, destination);
    std::copy (channelLine, channelLine + numSamples - first, destination + first);
}

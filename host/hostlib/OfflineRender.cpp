/*
 * Supplies the play head's position and the render loop. Each block is copied out of the stereo
 * buffer into a scratch buffer sized for the plug-in, processed with empty MIDI and copied back.
 * The play head then moves on by that block's length, so the next getPosition reports where the
 * following block starts.
 */
#include "OfflineRender.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (position);
    // Derived from the sample count: 96000 samples at 48000 Hz gives 2.0 s.
    info.setTimeInSeconds ((double) position / sampleRate);

    if (tempo.has_value())
        info.setBpm (*tempo);

    return info;
}

void renderInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize,
                     FixedTempoPlayHead* playHead)
{
    // The plug-in sees as many channels as it has; the first two carry the audio.
    const auto channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    plugin.setPlayHead (playHead);

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        // Resized without reallocating, so a shorter last block (say 100 of 256 samples) reuses
        // the same memory. The clear leaves silence on channels beyond the first two.
        block.setSize (channels, n, false, false, true);
        block.clear();

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, audio, channel, start, n);

        midi.clear();
        plugin.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, start, block, channel, 0, n);

        if (playHead != nullptr)
            playHead->advance (n);
    }

    plugin.setPlayHead (nullptr);
}

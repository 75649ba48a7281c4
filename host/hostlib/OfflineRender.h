#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** A play head for offline rendering: it advances with the rendered blocks and reports a fixed
    tempo, or none.
*/
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    explicit FixedTempoPlayHead (double sampleRateIn, std::optional<double> beatsPerMinute = std::nullopt)
        : sampleRate (sampleRateIn), tempo (beatsPerMinute) {}

    void advance (int numSamples) noexcept { position += numSamples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate;
    std::optional<double> tempo;
    juce::int64 position = 0;
};

/** Runs a stereo buffer through a hosted plug-in in place, in blocks of the given size (the last
    may be shorter), as the host's audio callback would. A plug-in with more channels gets
    silence on the others; a mono one uses the left channel. The plug-in must be prepared for at
    least that block size. With a play head, it is installed for the render and advanced per
    block.
*/
void renderInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio, int blockSize,
                     FixedTempoPlayHead* playHead = nullptr);

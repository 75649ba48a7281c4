#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The interface of the post-filter units: each works in place on a left and a right block.

    The modulation buffer carries two modulation-source signals (channel 0 source one, channel 1
    source two) and the two flags say which sources are active.
*/
class PostFilterProcBase
{
public:
    virtual ~PostFilterProcBase() = default;

    virtual void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                          bool sourceOneOn, bool sourceTwoOn, int numSamples) = 0;
    virtual void setSampleRate (float newRate) = 0;
    virtual void growWorkBuffers (int /*numSamples*/) {}
    virtual void clear() {}
    virtual void setParameter (int index, float value) = 0;

protected:
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    float denormalBias = 1.0e-25f;
};

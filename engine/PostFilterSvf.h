#pragma once

#include "PostFilterProcBase.h"

// Held by the post-filter stage; its processing is still to come.
class PostFilterSvf final : public PostFilterProcBase
{
public:
    void process (float*, float*, juce::AudioBuffer<float>&, bool, bool, int) override {}
    void setSampleRate (float newRate) override { sampleRate = newRate; }
    void setParameter (int, float) override {}
};

#pragma once

#include "engine/OnePoleKernel.h"

#include <vector>

// A stereo low cut and high cut (one filter record per channel), for the units that can run
// such filters inside their own loops.
struct StereoFilters
{
    StereoFilters (float rate, float lowCutHz, float highCutHz)
    {
        for (auto* filter : { &lowCutLeft, &lowCutRight, &highCutLeft, &highCutRight })
            filter->setSampleRate (rate);

        lowCutLeft.setCutoff (lowCutHz);
        lowCutRight.setCutoff (lowCutHz);
        highCutLeft.setCutoff (highCutHz);
        highCutRight.setCutoff (highCutHz);
    }

    // Steady gains: one value for every sample.
    LowCutThenHighCutStep step (float firstGain = 1.0f, float secondGain = 1.0f)
    {
        firstGains.set (firstGain);
        secondGains.set (secondGain);
        return { lowCutLeft, lowCutRight, highCutLeft, highCutRight, firstGains.samples(), secondGains.samples() };
    }

    std::vector<float> states() const
    {
        return { lowCutLeft.state[0], lowCutRight.state[0], highCutLeft.state[0], highCutRight.state[0] };
    }

    OnePoleFilter lowCutLeft { OnePoleFilter::Form::highPass };
    OnePoleFilter lowCutRight { OnePoleFilter::Form::highPass };
    OnePoleFilter highCutLeft { OnePoleFilter::Form::lowPass };
    OnePoleFilter highCutRight { OnePoleFilter::Form::lowPass };
    PieceValues firstGains, secondGains;
};

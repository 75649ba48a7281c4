#pragma once

#include "engine/OnePoleFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The interface that the delay engines share, with the members every delay mode needs: the
    rate and tempo, the stereo delay lines, the 1 Hz time glide and the feedback band limit.

    Each engine works in place on a left and a right block and leaves the wet signal in them.
*/
class Tavrel_DelayModeBase
{
public:
    Tavrel_DelayModeBase() = default;
    virtual ~Tavrel_DelayModeBase() = default;

    virtual void process (float* left, float* right, juce::AudioBuffer<float>& modulation,
                          bool sourceOneOn, bool sourceTwoOn, int numSamples) = 0;
    virtual void setSampleRate (float newRate) = 0;
    virtual void setTempo (float bpm) = 0;
    virtual void clear() = 0;
    virtual void setParameter (int index, float value) = 0;

protected:
    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    float denormalBias = 1.0e-25f;
    juce::AudioBuffer<float> delayLines;
    OnePoleFilter timeGlide { OnePoleFilter::Form::lowPass };
    OnePoleFilter feedbackLowCut { OnePoleFilter::Form::highPass };
    OnePoleFilter feedbackHighCut { OnePoleFilter::Form::lowPass };

private:
    JUCE_DECLARE_NON_COPYABLE (Tavrel_DelayModeBase)
};

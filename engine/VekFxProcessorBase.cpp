/*
 * Sets up each engine object as a stereo-in, stereo-out processor with one 0-to-1 parameter, and
 * supplies the framework's rate with 44100 in its place while none is set.
 */
#include "VekFxProcessorBase.h"

VekFxProcessorBase::VekFxProcessorBase()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), false))
{
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "test", 1 }, "test",
                                                                   juce::NormalisableRange<float> (0.0f, 1.0f), 0.1f);
    testParameter = parameter.get();
    addParameter (parameter.release());
}

float VekFxProcessorBase::frameworkSampleRateOr44100() const
{
    const auto rate = getSampleRate();
    // A rate of 0 or less counts as unset.
    return rate > 0.0 ? (float) rate : 44100.0f;
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The base of the engine and its stages.

    A juce::AudioProcessor only for the framework's rate, block-size and bus bookkeeping: none of
    these objects is ever handed to a host. The owner drives them through syncSampleRate,
    initialise, prepareToPlay, parameterChanged and, per block, processEngine (the engine) or a
    stage's own block start and samples, which the engine calls.
*/
class VekFxProcessorBase : public juce::AudioProcessor
{
public:
    VekFxProcessorBase();
    ~VekFxProcessorBase() override = default;

    const juce::String getName() const override { return "Tavrel_free"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    virtual void syncSampleRate() = 0;
    virtual void processEngine (juce::AudioBuffer<float>&, juce::MidiBuffer&, int /*numSamples*/) {}
    virtual void setTempo (float newTempo) { tempo = newTempo; }
    virtual void parameterChanged (const juce::String& /*parameterID*/, float /*value*/) {}
    virtual void initialise() {}

protected:
    // The framework's current rate when it has one, else 44100.
    float frameworkSampleRateOr44100() const;

    float sampleRate = 44100.0f;
    float tempo = 120.0f;
    int maxBlockSize = 0;
    juce::AudioParameterFloat* testParameter = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekFxProcessorBase)
};

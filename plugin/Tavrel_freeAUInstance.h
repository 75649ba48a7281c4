#pragma once

#include "plugin/Tavrel_freeAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

/** The Linux stand-in for the Audio Unit wrapper: one plug-in instance as a host drives it.

    It offers what the wrapper does for an Audio Unit host: initialise for a rate and a largest
    block, render stereo float blocks in place, parameters by index as normalised values, the
    class-info dictionary whose "jucePluginState" entry carries the processor's state block, the
    host's bypass (the processor's bypassed block: the input passes) and a play head with
    the host's tempo. The command-line renderer and the tests host the plug-in through it.
*/
class Tavrel_freeAUInstance final : private juce::AudioPlayHead
{
public:
    explicit Tavrel_freeAUInstance (Tavrel_freeAudioProcessor::Settings settings = Tavrel_freeAudioProcessor::Settings::read);
    ~Tavrel_freeAUInstance() override;

    // Prepares rendering; false for a rate that is not positive or a block size below 1.
    bool initialise (double sampleRate, int maximumBlockSize);
    bool isInitialised() const noexcept { return initialised; }

    // Processes one block of both channels in place; false when the instance is not initialised
    // or the block is longer than the largest announced.
    bool render (float* left, float* right, int numSamples);

    int getNumParameters() const;
    juce::String getParameterID (int index) const;
    int getParameterIndex (const juce::String& parameterID) const; // -1 when unknown
    float getParameter (int index) const;

    // Sets a parameter as the host does; false for an unknown index or a value that is not a
    // number from 0 to 1.
    bool setParameter (int index, float normalisedValue);

    // The class-info dictionary: identification of the component and its state block.
    juce::var getClassInfo();

    // Applies the state block of a dictionary; a dictionary without one, or of another
    // component, is not accepted.
    Tavrel_freeAudioProcessor::LoadResult setClassInfo (const juce::var& classInfo);

    void setHostBypass (bool shouldBeBypassed) noexcept { hostBypass = shouldBeBypassed; }
    bool isHostBypassed() const noexcept { return hostBypass; }

    // The tempo the play head reports; none by default.
    void setTempo (std::optional<double> beatsPerMinute) noexcept { tempo = beatsPerMinute; }

    Tavrel_freeAudioProcessor& getProcessor() noexcept { return *processor; }

    static constexpr const char* stateKey = "jucePluginState";

private:
    juce::Optional<PositionInfo> getPosition() const override;

    std::unique_ptr<Tavrel_freeAudioProcessor> processor;
    juce::MidiBuffer midi;
    bool initialised = false;
    bool hostBypass = false;
    int maximumBlock = 0;
    double rate = 0.0;
    std::optional<double> tempo;
    juce::int64 samplePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_freeAUInstance)
};

// The component factory: a new instance.
std::unique_ptr<Tavrel_freeAUInstance> Tavrel_freeAUFactory (Tavrel_freeAudioProcessor::Settings settings = Tavrel_freeAudioProcessor::Settings::read);

// The older entry point, dispatched by selector: open creates an instance into `instance`, close
// deletes it. Returns 0 on success and -1 for an unknown selector or a missing instance.
enum class Tavrel_freeAUSelector
{
    open,
    close
};

int Tavrel_freeAUEntry (Tavrel_freeAUSelector selector, Tavrel_freeAUInstance*& instance);

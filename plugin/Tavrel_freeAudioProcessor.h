#pragma once

#include "engine/LinearGlide.h"
#include "engine/Tavrel_MainEngine.h"
#include "plugin/LatencyReport.h"
#include "plugin/PluginSettingState.h"
#include "plugin/VekParamBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The plug-in as the host sees it: a stereo effect with 35 automatable parameters.

    Owns the engine and runs it in place on every block under its own lock, crosses over from
    the processed sound to the input and back when the bypass parameter changes, passes every
    parameter change to the engine, groups changes into undo steps, reports the limiter's
    look-ahead as its latency (and delays the input by it through either bypass, so the timing
    never changes), and saves and restores the plug-in state (the host's binary block and preset
    files share one XML element).
*/
class Tavrel_freeAudioProcessor : public juce::AudioProcessor,
                                  public VekParamBase,
                                  public PluginSettingState
{
public:
    // What a state or preset load did; the reader itself reports nothing to the user.
    struct LoadResult
    {
        bool accepted = false;       // the element was a plug-in state
        int rejectedValues = 0;      // parameter values skipped as non-finite or out of range
        bool snapshotsTaken = false; // the element's snapshots replaced the ones in memory
    };

    // Whether the instance reads the user's settings when it starts. One that never shows an
    // editor (the renderer) needs none: it starts with the defaults and never touches the
    // settings file or waits for its lock.
    enum class Settings
    {
        read,
        defaults
    };

    explicit Tavrel_freeAudioProcessor (Settings settings = Settings::read);
    ~Tavrel_freeAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void timerCallback (int timerID) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The plug-in state element: writing appends the attributes and the snapshot child.
    void writeStateXml (juce::XmlElement& state);
    juce::XmlElement createStateXml();
    LoadResult readStateXml (const juce::XmlElement* state);

    // Any thread; the editor learns of the new name through editorState.
    void setPresetName (const juce::String& name);

    UndoableStateChange::State readUndoableState() const override;
    void restoreUndoableState (const UndoableStateChange::Change& change) override;

    // setStateInformation with its outcome.
    LoadResult restoreState (const void* data, int sizeInBytes);

    // Loads a preset file as the editor's preset menu does.
    LoadResult loadPresetFile (const juce::File& file);

    // Loads a preset from its file's document element (nullptr: the file could not be read).
    LoadResult loadPreset (const juce::XmlElement* preset);

    std::unique_ptr<Tavrel_MainEngine> engine;

private:
    void createParameters();
    void takePendingBypassChange() noexcept;
    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer) const noexcept;

    // Written by parameterChanged on any thread, taken by the audio thread at its next block.
    std::atomic<float> pendingBypassValue { 0.0f };
    std::atomic<bool> bypassChangePending { false };

    // Only under processLock, which processBlock and prepareToPlay hold. The glide is the
    // processed sound's share of the output.
    bool bypassEngaged = false;
    LinearGlide bypassRamp;

    juce::CriticalSection processLock;

    // Last, so its timer stops before anything else of the processor goes.
    LatencyReport latencyReport { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_freeAudioProcessor)
};

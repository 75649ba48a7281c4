#include "StressHarness.h"

#include "PluginHost.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

#include <functional>

// The built VST3 hosted through JUCE's own VST3 hosting: what the plug-in's VST3 wrapper and a
// real host's threads do to it. Hosts load and save state from the message thread or under its
// lock; JUCE's hosting takes that lock for them.
namespace
{
    class Vst3Host final : public StressHarness::Host
    {
    public:
        Vst3Host()
        {
            juce::String error;
            plugin = pluginHost.loadVst3 (juce::File (TAVREL_VST3_BUNDLE), 48000.0, 512, error);

            if (plugin == nullptr)
                ADD_FAILURE() << error;
            else
                findParameters();
        }

        bool isLoaded() const noexcept { return plugin != nullptr; }

        void prepare (double sampleRate, int largestBlock) override
        {
            plugin->releaseResources();
            plugin->prepareToPlay (sampleRate, largestBlock);
        }

        void process (float* left, float* right, int numSamples) override
        {
            float* channels[] = { left, right };
            juce::AudioBuffer<float> block (channels, 2, numSamples);
            midi.clear();
            plugin->processBlock (block, midi);
        }

        void automate (int index, float normalisedValue) override
        {
            parameters[index]->setValue (normalisedValue);
        }

        juce::MemoryBlock saveState() override
        {
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            return state;
        }

        void loadState (const juce::MemoryBlock& state) override
        {
            plugin->setStateInformation (state.getData(), (int) state.getSize());
        }

        void messageThreadAction (juce::Random& random) override
        {
            // A host shows values, loads its own presets and saves its project there.
            const std::function<void()> actions[] = {
                [&] { loadState (saveState()); },
                [&] { showValues(); },
                [&] { parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat()); },
            };

            actions[random.nextInt ((int) std::size (actions))]();
        }

    private:
        // The 35 parameters by their IDs; the wrapper adds a bypass of its own, left alone.
        void findParameters()
        {
            ParameterTable table;
            buildParameterTable (table);

            for (const auto& id : table.ids)
            {
                auto* parameter = PluginHost::findParameter (*plugin, id);

                if (parameter == nullptr)
                    ADD_FAILURE() << "no parameter " << id;
                else
                    parameters.add (parameter);
            }
        }

        void showValues()
        {
            for (auto* parameter : parameters)
                parameter->getCurrentValueAsText();
        }

        PluginHost pluginHost;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::Array<juce::AudioProcessorParameter*> parameters;
        juce::MidiBuffer midi;
    };
}

TEST (Stress, Vst3FromFourThreads)
{
    const StressHarness::ScopedTemporaryHome home;
    Vst3Host host;
    ASSERT_TRUE (host.isLoaded());

    const auto report = StressHarness::run (host, StressHarness::durationSeconds (10.0));

    StressHarness::expectEverythingDoneAndSoundFinite (report, "VST3");
}

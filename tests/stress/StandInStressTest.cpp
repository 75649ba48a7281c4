#include "StressHarness.h"

#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The plug-in hosted through its host stand-in, the way the Audio Unit wrapper drives it, with
// the processor's own snapshot, undo and preset operations on the message thread.
namespace
{
    class StandInHost final : public StressHarness::Host
    {
    public:
        explicit StandInHost (const juce::File& presetFolder)
        {
            writePresets (presetFolder);
        }

        void prepare (double sampleRate, int largestBlock) override
        {
            ASSERT_TRUE (instance->initialise (sampleRate, largestBlock));
        }

        void process (float* left, float* right, int numSamples) override
        {
            instance->render (left, right, numSamples);
        }

        void automate (int index, float normalisedValue) override
        {
            instance->setParameter (index, normalisedValue);
        }

        juce::MemoryBlock saveState() override
        {
            const auto classInfo = instance->getClassInfo();
            const auto* state = classInfo[Tavrel_freeAUInstance::stateKey].getBinaryData();
            return state != nullptr ? *state : juce::MemoryBlock();
        }

        void loadState (const juce::MemoryBlock& state) override
        {
            auto* classInfo = new juce::DynamicObject();
            classInfo->setProperty (Tavrel_freeAUInstance::stateKey, state);
            instance->setClassInfo (juce::var (classInfo));
        }

        void messageThreadAction (juce::Random& random) override
        {
            // The user's and the host's actions on the message thread.
            const std::function<void()> actions[] = {
                [&] { processor().switchSnapshot (random.nextInt (2)); },
                [&] { processor().copySnapshot(); },
                [&] { processor().undo(); },
                [&] { processor().redo(); },
                [&] { processor().loadPresetFile (presets[random.nextInt (presets.size())]); },
                [&] { loadState (saveState()); },
                [&] { showValues(); },
                [&] { openAndCloseEditor(); },
            };

            actions[random.nextInt ((int) std::size (actions))]();
        }

    private:
        Tavrel_freeAudioProcessor& processor() { return instance->getProcessor(); }

        // The editor lives a few milliseconds, its timers and meters running.
        void openAndCloseEditor()
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor().createEditorIfNeeded());
            StressHarness::pumpMessagesFor (5);
        }

        // What a host's parameter list shows.
        void showValues()
        {
            for (auto* parameter : processor().getParameters())
                parameter->getText (parameter->getValue(), 32);
        }

        // Presets of the defaults, of random values, and a damaged one.
        void writePresets (const juce::File& folder)
        {
            juce::Random random (5);

            for (const auto* name : { "defaults", "random" })
            {
                const auto file = folder.getChildFile (juce::String (name) + ".vekpreset");
                processor().createStateXml().writeTo (file);
                presets.add (file);

                for (int index = 0; index < instance->getNumParameters(); ++index)
                    instance->setParameter (index, random.nextFloat());
            }

            const auto damaged = folder.getChildFile ("damaged.vekpreset");
            damaged.replaceWithText ("<TAVRELFREE pluginVersion=\"112\" output_dry=\"0.5");
            presets.add (damaged);
        }

        std::unique_ptr<Tavrel_freeAUInstance> instance = Tavrel_freeAUFactory();
        juce::Array<juce::File> presets;
    };
}

TEST (Stress, HostStandInFromFourThreads)
{
    const StressHarness::ScopedTemporaryHome home;
    StandInHost host (home.getFolder());
    const auto report = StressHarness::run (host, StressHarness::durationSeconds (10.0));

    StressHarness::expectEverythingDoneAndSoundFinite (report, "host stand-in");
}

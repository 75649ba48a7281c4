#include "StressHarness.h"

#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The plug-in hosted through its host stand-in, the way the Audio Unit wrapper drives it, with
// the processor's own snapshot, undo and preset operations on the message thread, and its editor
// open, painted and clicked there for much of the time.
namespace
{
    class StandInHost final : public StressHarness::Host
    {
    public:
        explicit StandInHost (const juce::File& presetFolder)
        {
            writePresets (presetFolder);
            makeVariedStates();
            openOrCloseEditor();
        }

        // Every third run of blocks is bypassed by the host (audio thread only).
        void prepare (double sampleRate, int largestBlock) override
        {
            ASSERT_TRUE (instance->initialise (sampleRate, largestBlock));
            instance->setHostBypass (++preparations % 3 == 0);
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

        juce::MemoryBlock variedState (juce::Random& random) override
        {
            return variedStates[(size_t) random.nextInt ((int) variedStates.size())];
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
                [&] { paintEditor(); },
                [&] { clickEditorToggle (random); },
            };

            // Opening the editor costs far more than any other action, so it comes seldom.
            if (random.nextInt (40) == 0)
                openOrCloseEditor();
            else
                actions[random.nextInt ((int) std::size (actions))]();
        }

    private:
        Tavrel_freeAudioProcessor& processor() { return instance->getProcessor(); }

        // The editor stays open across the actions that follow, its timers and meters running.
        void openOrCloseEditor()
        {
            if (editor != nullptr)
                editor.reset();
            else
                editor.reset (dynamic_cast<Tavrel_freeAudioProcessorEditor*> (processor().createEditorIfNeeded()));
        }

        // What the host's window draws of the open editor.
        void paintEditor()
        {
            if (editor == nullptr)
                return;

            editor->repaint();
            editor->createComponentSnapshot (editor->getLocalBounds());
        }

        // The user's click on the A/B compare or the output lock toggle, delivered with the
        // messages that follow.
        void clickEditorToggle (juce::Random& random)
        {
            if (editor != nullptr)
                (random.nextBool() ? editor->guiMain->compareButton : editor->guiMain->outputPanel->lockButton).triggerClick();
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

        // States that differ from one another in the preset name (the empty one among them), the
        // active snapshot, the output lock and the value of every parameter.
        void makeVariedStates()
        {
            juce::Random random (6);

            for (int i = 0; i < 8; ++i)
            {
                auto state = processor().createStateXml();
                state.setAttribute ("presetName", i == 0 ? juce::String()
                                                         : "varied " + juce::String (i) + juce::String::repeatedString ("~", random.nextInt (64)));
                state.setAttribute ("snapshot_index", i % 2);
                state.setAttribute ("outLock", (i / 2) % 2);

                for (const auto& id : processor().parameterIds)
                    state.setAttribute (id, PluginStateFormat::formatNumber (random.nextDouble()));

                juce::MemoryBlock block;
                PluginStateFormat::writeBlock (state, block);
                variedStates.push_back (block);
            }
        }

        std::unique_ptr<Tavrel_freeAUInstance> instance = Tavrel_freeAUFactory();
        juce::Array<juce::File> presets;
        std::vector<juce::MemoryBlock> variedStates;
        int preparations = 0;

        // Declared after the instance, so it is gone before the plug-in is.
        std::unique_ptr<Tavrel_freeAudioProcessorEditor> editor;
    };
}

TEST (Stress, HostStandInFromFourThreads)
{
    const StressHarness::ScopedTemporaryHome home;
    StandInHost host (home.getFolder());
    const auto report = StressHarness::run (host, StressHarness::durationSeconds (10.0));

    StressHarness::expectEverythingDoneAndSoundFinite (report, "host stand-in");
}

#include "EditorTestSupport.h"

#include "plugin/PluginStateFormat.h"

#include <thread>

using namespace EditorTest;

// What the open editor shows of the processor's preset name, active snapshot and output lock
// after every kind of load: the host's state (from its own thread), presets and undo.
namespace
{
    class LoadsInEditor : public EditorFixture
    {
    protected:
        Tavrel_OutputPanel& outputPanel()    { return *editor->guiMain->outputPanel; }
        juce::Button& lockToggle()           { return outputPanel().lockButton; }
        juce::String shownName()             { return editor->guiMain->presetButton.getButtonText(); }

        bool processorLocked()
        {
            const juce::ScopedLock lock (processor->stateLock);
            return processor->outLock.toString().getIntValue() == 1;
        }

        // A host's saved state: the processor's current one with the given name, lock, snapshot
        // index and values.
        juce::MemoryBlock hostState (const juce::String& name, bool locked, int snapshotIndex,
                                     const std::map<juce::String, double>& values = {})
        {
            auto state = processor->createStateXml();
            state.setAttribute ("presetName", name);
            state.setAttribute ("outLock", locked ? 1 : 0);
            state.setAttribute ("snapshot_index", snapshotIndex);

            for (const auto& [id, value] : values)
                state.setAttribute (id, value);

            juce::MemoryBlock block;
            PluginStateFormat::writeBlock (state, block);
            return block;
        }

        // As hosts restore a project: on a thread of their own, the editor open meanwhile; the
        // controls show the state from the binding's next frame.
        void loadFromHostThread (const juce::MemoryBlock& state)
        {
            std::thread host ([&] { processor->setStateInformation (state.getData(), (int) state.getSize()); });
            host.join();
            EXPECT_TRUE (PanelTest::untilNextFrame());
            MessageLoop::drain();
        }

        // The editor's quarter of a second between preset loads is not what these tests look at.
        void allowNextPresetLoad()    { editor->presetLoadAllowed = true; }

        juce::File outputPreset()
        {
            return writePresetFile (presetFolder().getChildFile ("Quiet.vekpreset"), "Quiet",
                                    { { "output_wet", 0.1 }, { "output_dry", 0.2 }, { "lofi_onoff", 1.0 } });
        }
    };
}

TEST_F (LoadsInEditor, HostStatesSetTheLockToggleThePresetNameAndTheCompareToggle)
{
    struct Case { const char* what; const char* name; bool locked; int snapshotIndex; };
    const Case cases[] = {
        { "locked, B active", "Dark Hall", true, 1 },
        { "unlocked, A active", "Bright Room", false, 0 },
        { "an empty name while locked", "", true, 0 },
        { "an empty name again, unlocked", "", false, 1 },
        { "a name after the empty one", "Dark Hall", true, 1 },
    };

    for (const auto& c : cases)
    {
        loadFromHostThread (hostState (c.name, c.locked, c.snapshotIndex));
        auto& view = *editor->guiMain;

        EXPECT_EQ (processorLocked(), c.locked) << c.what;
        EXPECT_EQ (lockToggle().getToggleState(), c.locked) << c.what;
        EXPECT_EQ (shownName(), c.name) << c.what;
        EXPECT_EQ (view.compareButton.getToggleState(), c.snapshotIndex == 1) << c.what;
        EXPECT_EQ (view.copyButton.getButtonText(), c.snapshotIndex == 1 ? "B > A" : "A > B") << c.what;
    }
}

// The lock a host state brings is the one the toggle shows and the next preset obeys.
TEST_F (LoadsInEditor, APresetAfterAHostStateObeysTheLockTheToggleShows)
{
    struct Case { const char* what; bool userLocks; bool stateLocked; };
    const Case cases[] = {
        { "the host state locks an open lock", false, true },
        { "the host state opens the user's lock", true, false },
        { "the host state keeps the user's lock", true, true },
    };

    for (const auto& c : cases)
    {
        // Outputs and the lo-fi switch unlike the state's and the preset's.
        setFromHost (*processor, "output_wet", 0.45f);
        setFromHost (*processor, "output_dry", 0.55f);
        setFromHost (*processor, "lofi_onoff", 0.0f);

        if (lockToggle().getToggleState() != c.userLocks)
            click (lockToggle());

        ASSERT_EQ (processorLocked(), c.userLocks) << c.what;

        loadFromHostThread (hostState ("Session", c.stateLocked, 0, { { "output_wet", 0.6 }, { "output_dry", 0.7 } }));
        ASSERT_EQ (lockToggle().getToggleState(), c.stateLocked) << c.what;

        // A state loads under the lock in force before it (the user's): its outputs are taken
        // only when that was open.
        EXPECT_FLOAT_EQ (normalisedValue (*processor, "output_wet"), c.userLocks ? 0.45f : 0.6f) << c.what;
        const auto wetBefore = normalisedValue (*processor, "output_wet");
        const auto dryBefore = normalisedValue (*processor, "output_dry");

        allowNextPresetLoad();
        loadFromMenu (outputPreset());
        MessageLoop::drain();

        EXPECT_EQ (shownName(), "Quiet") << c.what;
        EXPECT_EQ (lockToggle().getToggleState(), c.stateLocked) << c.what << ": a preset does not move the lock";
        EXPECT_FLOAT_EQ (normalisedValue (*processor, "output_wet"), c.stateLocked ? wetBefore : 0.1f) << c.what;
        EXPECT_FLOAT_EQ (normalisedValue (*processor, "output_dry"), c.stateLocked ? dryBefore : 0.2f) << c.what;
        EXPECT_FLOAT_EQ ((float) outputPanel().wetKnob.getValue(), c.stateLocked ? wetBefore : 0.1f) << c.what;
        EXPECT_EQ (normalisedValue (*processor, "lofi_onoff"), 1.0f) << c.what << ": the rest loads whatever the lock";
    }
}

TEST_F (LoadsInEditor, PresetsAndUndoShowTheNameTheyLeaveAndKeepTheLock)
{
    click (lockToggle());
    ASSERT_TRUE (processorLocked());
    endUndoStep();

    loadFromMenu (outputPreset());
    MessageLoop::drain();
    EXPECT_EQ (shownName(), "Quiet");
    EXPECT_TRUE (lockToggle().getToggleState());
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "output_wet"), 0.8f) << "locked: the default stays";
    endUndoStep();

    // Undo takes back the preset's values and its name; the lock is no part of a load.
    click (editor->guiMain->undoButton);
    MessageLoop::drain();
    EXPECT_EQ (normalisedValue (*processor, "lofi_onoff"), 0.0f);
    EXPECT_EQ (shownName(), "Preset");
    EXPECT_TRUE (lockToggle().getToggleState());
    EXPECT_TRUE (processorLocked());

    // A preset stored without a name, or under another, shows its file's name.
    for (const auto* stored : { "", "Other" })
    {
        allowNextPresetLoad();
        loadFromMenu (writePresetFile (presetFolder().getChildFile ("Unnamed.vekpreset"), stored, { { "output_wet", 0.3 } }));
        MessageLoop::drain();
        EXPECT_EQ (shownName(), "Unnamed") << "stored as \"" << stored << "\"";
    }

    EXPECT_TRUE (lockToggle().getToggleState());

    // Opened by the user, the lock lets the next preset set the outputs.
    click (lockToggle());
    EXPECT_FALSE (processorLocked());
    allowNextPresetLoad();
    loadFromMenu (outputPreset());
    MessageLoop::drain();
    EXPECT_EQ (shownName(), "Quiet");
    EXPECT_FALSE (lockToggle().getToggleState());
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "output_wet"), 0.1f);
}

/*
 * Tests snapshot A/B switching, copying and reset, the grouping of parameter changes into undo
 * steps by time, and host state calls racing edits on another thread. Small helpers read a
 * snapshot row from the snapshot tree, a parameter's plain value and every parameter's default.
 * UndoRig wraps a processor on a stepped clock with an empty history, so each test controls
 * exactly when a step opens and closes. Closing a step takes 50 ms without a change, and each test
 * advances the clock past that before undoing.
 */
#include "PluginTestSupport.h"

#include "plugin/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace PluginTestSupport;

namespace
{
    // Looks up the child of snapshotTree named by snapshot, then reads its property id as a
    // double.
    double snapshotValue (Tavrel_freeAudioProcessor& processor, const char* snapshot, const char* id)
    {
        return (double) processor.snapshotTree.getChildWithName (snapshot)[id];
    }

    // Maps the parameter's normalised value back to its own range; for a choice this gives the
    // index, e.g. 0.6 on delay_enginetype gives 3.
    float plainValue (Tavrel_freeAudioProcessor& processor, const char* id)
    {
        auto& p = parameter (processor, id);
        return p.convertFrom0to1 (p.getValue());
    }

    // One default per parameter, in getParameters order, for comparison with allNormalisedValues.
    std::vector<float> defaults (Tavrel_freeAudioProcessor& processor)
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            values.push_back (p->getDefaultValue());

        return values;
    }
}

// Switching saves the live values into the snapshot being left and recalls the chosen one; B
// starts out holding the defaults.
TEST (Snapshots, SwitchingToBRecallsTheDefaultsAndBackToARestoresTheLiveValues)
{
    Tavrel_freeAudioProcessor processor;
    setFromHost (processor, "input_drive", 0.7f);
    setFromHost (processor, "delay_enginetype", 0.6f);
    setFromHost (processor, "output_wet", 0.1f);
    // Taken before the switch, so it can be compared with what recalling A brings back.
    const auto live = allNormalisedValues (processor);

    // Stores the live values into A and recalls B, whose rows are still the defaults.
    processor.switchSnapshot (1);

    EXPECT_EQ ((int) processor.snapshot_index.getValue(), 1);
    EXPECT_EQ (allNormalisedValues (processor), defaults (processor));
    EXPECT_FLOAT_EQ ((float) snapshotValue (processor, "snap_a", "input_drive"), 0.7f);
    // A switch leaves the recall flag clear, unlike a state load, which holds it for 80 ms.
    EXPECT_FALSE ((bool) processor.recalling.getValue());

    processor.switchSnapshot (0);

    EXPECT_EQ ((int) processor.snapshot_index.getValue(), 0);
    EXPECT_EQ (allNormalisedValues (processor), live);
    // delay_enginetype is stored as a fraction of five (see the cases below), so 0.6 maps back to
    // index 3.
    EXPECT_EQ (plainValue (processor, "delay_enginetype"), 3.0f);
}

// A switch always stores into the snapshot it leaves, even when it is already on the target.
TEST (Snapshots, SwitchingToTheSameSnapshotTwiceLosesTheOther)
{
    Tavrel_freeAudioProcessor processor;
    setFromHost (processor, "input_drive", 0.7f);

    processor.switchSnapshot (1);
    // Already on B, this stores the live values (B's defaults, input_drive 0) into A, overwriting
    // the 0.7.
    processor.switchSnapshot (1);

    EXPECT_EQ (snapshotValue (processor, "snap_a", "input_drive"), 0.0);
    processor.switchSnapshot (0);
    EXPECT_EQ (normalisedValue (processor, "input_drive"), 0.0f);
}

// A choice must come back at its exact index after being stored normalised in a snapshot and
// recalled.
TEST (Snapshots, ChoicesSurviveASwitch)
{
    struct Case
    {
        const char* id;
        float plain;
        double stored;
    };

    // The stored value is the single-precision fraction widened to double, e.g. 3.0f / 5.0f rather
    // than the double 0.6, and EXPECT_EQ needs it bit for bit.
    const Case cases[] = { { "delay_enginetype", 3.0f, (double) (3.0f / 5.0f) },
                           { "postfilter_filtertype", 2.0f, (double) (2.0f / 3.0f) },
                           { "simple_timerange", 0.0f, 0.0 } };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, so no earlier switch leaks into the next one.
        Tavrel_freeAudioProcessor processor;
        setFromHost (processor, c.id, parameter (processor, c.id).convertTo0to1 (c.plain));

        processor.switchSnapshot (1);
        EXPECT_EQ (snapshotValue (processor, "snap_a", c.id), c.stored) << c.id;

        processor.switchSnapshot (0);
        EXPECT_EQ (plainValue (processor, c.id), c.plain) << c.id;
    }
}

TEST (Snapshots, DefaultsAreStoredAsDoublesOfTheSinglePrecisionValues)
{
    Tavrel_freeAudioProcessor processor;

    // output_wet's default 0.8f is kept as (double) 0.8f, not 0.8, and the children stay in the
    // order snap_a, snap_b.
    EXPECT_EQ (snapshotValue (processor, "snap_a", "output_wet"), (double) 0.8f);
    EXPECT_EQ (snapshotValue (processor, "snap_b", "simple_timerange"), 0.5);
    EXPECT_EQ (processor.snapshotTree.getChild (0).getType().toString(), "snap_a");
    EXPECT_EQ (processor.snapshotTree.getChild (1).getType().toString(), "snap_b");
}

TEST (Snapshots, CopyTakesTheLiveValuesIntoBothWithoutChangingParameters)
{
    Tavrel_freeAudioProcessor processor;
    // Sets the index without a switch, so nothing is stored or recalled; the copy below still
    // fills both snapshots.
    processor.snapshot_index = 1;
    setFromHost (processor, "input_level", 0.3f);
    const auto live = allNormalisedValues (processor);

    // Writes the live values into A and B and leaves the parameters as they are.
    processor.copySnapshot();

    EXPECT_EQ (allNormalisedValues (processor), live);
    EXPECT_FLOAT_EQ ((float) snapshotValue (processor, "snap_b", "input_level"), 0.3f);
    EXPECT_FLOAT_EQ ((float) snapshotValue (processor, "snap_a", "input_level"), 0.3f);
}

// resetSnapshots only rewrites the two snapshot rows: the live values and snapshot_index stay.
TEST (Snapshots, ResetPutsTheDefaultsInBothAndLeavesEverythingElse)
{
    Tavrel_freeAudioProcessor processor;
    setFromHost (processor, "input_level", 0.3f);
    processor.copySnapshot();
    processor.snapshot_index = 1;

    processor.resetSnapshots();

    EXPECT_EQ ((int) processor.snapshot_index.getValue(), 1);
    EXPECT_FLOAT_EQ (normalisedValue (processor, "input_level"), 0.3f);
    // input_level's default is 1, so both snapshots hold 1.0 after the reset despite the earlier
    // copy of 0.3.
    EXPECT_EQ (snapshotValue (processor, "snap_a", "input_level"), 1.0);
    EXPECT_EQ (snapshotValue (processor, "snap_b", "input_level"), 1.0);

    processor.switchSnapshot (0);
    EXPECT_EQ (normalisedValue (processor, "input_level"), 1.0f);
}

TEST (Snapshots, ARecallSetsEveryParameterEvenWhenTheParameterStateLagsBehind)
{
    Tavrel_freeAudioProcessor processor;
    processor.copySnapshot(); // both hold the defaults; input_level 1

    // The host moves the parameter; the parameter state's tree still says 1.
    setFromHost (processor, "input_level", 0.3f);
    // B holds input_level 1, and so does the lagging tree, yet the parameter at 0.3 must still be
    // set back to 1.
    processor.switchSnapshot (1);
    EXPECT_EQ (normalisedValue (processor, "input_level"), 1.0f);

    setFromHost (processor, "output_wet", 0.1f);
    // The host has moved output_wet to 0.1; the load carries 0.8f as text and must still set it.
    const auto* state = "<TAVRELFREE pluginVersion=\"112\" output_wet=\"0.80000001192092895508\"/>";
    const auto element = juce::parseXML (state);
    processor.readStateXml (element.get());
    EXPECT_EQ (normalisedValue (processor, "output_wet"), 0.8f);
}

namespace
{
    // A processor on a stepped clock whose start-up changes are already one closed undo step,
    // cleared from the history.
    struct UndoRig
    {
        // Advancing 60 ms closes the step the processor opened during construction, so clearing
        // the history leaves nothing to undo.
        UndoRig()
        {
            clock.advance (60);
            processor.undoManager->clearUndoHistory();
        }

        // Undoes until undo returns false; this empties the redo side's opposite, so only call it
        // when the history is no longer needed.
        int undoSteps()
        {
            int steps = 0;

            while (processor.undo())
                ++steps;

            return steps;
        }

        // Declared before clock, so it is constructed first and destroyed last; the clock takes a
        // reference to it.
        Tavrel_freeAudioProcessor processor;
        SteppedClock clock { processor };
    };
}

// Row 0 is input_level (default 1), rows 1 and 2 input_drive and input_hp (default 0); the gap
// decides whether row 0 joins the later step.
TEST (UndoGrouping, ChangesLessThan50msApartAreOneStepAndFurtherApartAreTwo)
{
    struct Case
    {
        int gapMs;
        int steps;
    };

    // 49 ms keeps one step and 51 ms makes two; 50 exactly is checked in
    // EveryChangeRestartsTheWindow.
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 25, 1 }, { 49, 1 }, { 51, 2 }, { 75, 2 }, { 200, 2 } };

    for (const auto& c : cases)
    {
        UndoRig rig;
        auto& processor = rig.processor;

        processor.setParameterValue (0, 0.1f);
        rig.clock.advance (c.gapMs);
        processor.setParameterValue (1, 0.2f);
        processor.setParameterValue (2, 0.3f);
        // 60 ms without a change closes the open step before the undo.
        rig.clock.advance (60);

        ASSERT_TRUE (processor.undo()) << c.gapMs;
        EXPECT_EQ (normalisedValue (processor, "input_drive"), 0.0f) << c.gapMs;
        EXPECT_EQ (normalisedValue (processor, "input_hp"), 0.0f) << c.gapMs;
        // With gap 51 the first undo reverts only rows 1 and 2, so input_level stays at 0.1; with
        // one step it goes back to 1.
        EXPECT_EQ (normalisedValue (processor, "input_level"), c.steps == 1 ? 1.0f : 0.1f) << c.gapMs;
        // Counts what remains after the first undo: none for one step, one for two.
        EXPECT_EQ (rig.undoSteps(), c.steps - 1) << c.gapMs;

        // Redo reapplies the earliest undone step, which holds row 0's 0.1 in both cases.
        ASSERT_TRUE (processor.redo()) << c.gapMs;
        EXPECT_FLOAT_EQ (normalisedValue (processor, "input_level"), 0.1f) << c.gapMs;
    }
}

// Ten changes 40 ms apart never let 50 ms pass, so they all stay in one step.
TEST (UndoGrouping, EveryChangeRestartsTheWindow)
{
    // A change 40 ms after the one before, ten times: 400 ms of changes, one step.
    UndoRig rig;

    for (int i = 1; i <= 10; ++i)
    {
        rig.processor.setParameterValue (0, (float) i / 10.0f);
        rig.clock.advance (40);
    }

    // 49 ms after the last change the step is still open; at 50 ms it is closed.
    rig.clock.advance (9);
    // Lands 49 ms after the last loop change (40 + 9), so it joins the same step.
    rig.processor.setParameterValue (1, 0.5f);
    // A full 50 ms without a change closes the step; the next change opens a second one.
    rig.clock.advance (50);
    rig.processor.setParameterValue (2, 0.5f);
    rig.clock.advance (50);

    // Two steps, and undoing both brings rows 0 and 1 back to their defaults.
    EXPECT_EQ (rig.undoSteps(), 2);
    EXPECT_EQ (normalisedValue (rig.processor, "input_level"), 1.0f);
    EXPECT_EQ (normalisedValue (rig.processor, "input_drive"), 0.0f);
}

TEST (UndoGrouping, TheHistoryKeepsAtLeast30StepsWithin30000Units)
{
    // A step that sets all 35 parameters takes far more than 1000 units, so 40 of them keep
    // only the 30 newest; 40 steps of six parameters fit within the units and are all kept.
    struct Case
    {
        const char* name;
        int rowsPerStep;
        int stepsKept;
    };

    // ParameterTable::numParameters rows per step exceed the unit budget and only 30 steps
    // survive; six rows per step keep all 40.
    const Case cases[] = { { "large steps", ParameterTable::numParameters, 30 }, { "small steps", 6, 40 } };

    for (const auto& c : cases)
    {
        UndoRig rig;

        for (int step = 0; step < 40; ++step)
        {
            for (int row = 0; row < c.rowsPerStep; ++row)
                rig.processor.setParameterValue (row, (float) ((step + row) % 20) / 20.0f + 0.01f);

            // 50 ms closes each step before the next begins.
            rig.clock.advance (50);
        }

        EXPECT_EQ (rig.undoSteps(), c.stepsKept) << c.name;
    }
}

// Host automation brackets no gesture: its changes group by time, from whatever thread they come.
TEST (UndoGrouping, HostChangesLessThan50msApartAreOneStepFromAnyThread)
{
    struct Case
    {
        int gapMs;
        int steps;
    };

    const Case cases[] = { { 0, 1 }, { 25, 1 }, { 49, 1 }, { 51, 2 }, { 200, 2 } };

    for (const bool audioThread : { false, true })
    {
        for (const auto& c : cases)
        {
            UndoRig rig;
            // Labels each failure with the gap and the thread.
            const auto where = juce::String (c.gapMs) + " ms apart" + (audioThread ? " from another thread" : "");

            // On the second pass each write runs on its own thread, joined at once, so writes stay
            // ordered with the clock advances.
            auto write = [&] (const char* id, float value)
            {
                if (audioThread)
                    std::thread ([&] { setFromHost (rig.processor, id, value); }).join();
                else
                    setFromHost (rig.processor, id, value);
            };

            write ("input_drive", 0.3f);
            rig.clock.advance (c.gapMs);
            write ("input_hp", 0.4f);
            rig.clock.advance (50);

            // Undoing every step puts both rows back to their default 0.
            EXPECT_EQ (rig.undoSteps(), c.steps) << where;
            EXPECT_EQ (normalisedValue (rig.processor, "input_drive"), 0.0f) << where;
            EXPECT_EQ (normalisedValue (rig.processor, "input_hp"), 0.0f) << where;
        }
    }
}

// The parameter state copies a host's change into its tree only on its own timer; the step
// takes the change when it closes, whether that copy has come or not.
TEST (UndoGrouping, AHostChangeIsAnUndoStepBeforeAndAfterTheParameterStateHasCaughtUp)
{
    for (const bool caughtUp : { false, true })
    {
        UndoRig rig;

        setFromHost (rig.processor, "delaymain_pan", 0.2f);

        // 250 ms of messages gives the parameter state's timer time to copy the change into its
        // tree.
        if (caughtUp)
            pumpMessagesFor (250);

        // Closes the step 50 ms after the change.
        rig.clock.advance (50);

        ASSERT_TRUE (rig.processor.undo()) << caughtUp;
        // delaymain_pan's default is 0.5; the second undo must fail, so the change made exactly
        // one step.
        EXPECT_EQ (normalisedValue (rig.processor, "delaymain_pan"), 0.5f) << caughtUp;
        EXPECT_FALSE (rig.processor.undo()) << caughtUp;
    }
}

namespace
{
    // How often each parameter is set, and from where, while it lives.
    struct SetCounter : private juce::AudioProcessorParameter::Listener
    {
        // Listens to every parameter from construction and stops in the destructor, so counts
        // cover only this object's lifetime.
        explicit SetCounter (juce::AudioProcessor& p) : parameters (p.getParameters())
        {
            for (auto* parameter : parameters)
                parameter->addListener (this);
        }

        ~SetCounter() override
        {
            for (auto* parameter : parameters)
                parameter->removeListener (this);
        }

        // Counts by the index the callback reports; the value itself is not needed.
        void parameterValueChanged (int index, float) override    { ++sets[(size_t) index]; }
        void parameterGestureChanged (int, bool) override {}

        // The highest count over all parameters; 1 means no parameter was set twice.
        int most() const    { return *std::max_element (sets.begin(), sets.end()); }

        juce::Array<juce::AudioProcessorParameter*> parameters;
        // Initialised after parameters because it is declared after it, so the vector gets one
        // zero per parameter.
        std::vector<int> sets = std::vector<int> ((size_t) parameters.size(), 0);
    };

    // A host that writes every parameter at each 5.33 ms block, each on a slow ramp of its own,
    // without a pause, for the given time on the stepped clock; the parameter state copies the
    // values into its tree ten times a second, as its own timer does.
    void automateWithoutAPause (UndoRig& rig, int seconds)
    {
        auto& processor = rig.processor;
        const auto parameters = processor.getParameters();
        // 256 samples at 48 kHz, about 5.33 ms per block.
        constexpr double blockSeconds = 256.0 / 48000.0;
        double elapsed = 0.0, copied = 0.0;

        for (int block = 0; elapsed < seconds; ++block)
        {
            for (int i = 0; i < parameters.size(); ++i)
            {
                // Each parameter is offset by its share of one cycle, and the cycle takes 7 s, so
                // values keep changing without repeating between blocks.
                const auto phase = elapsed / 7.0 + (double) i / (double) parameters.size();
                // Stays within 0.05 to 0.95, so no write hits the range ends.
                parameters[i]->setValueNotifyingHost (0.5f + 0.45f * (float) std::sin (juce::MathConstants<double>::twoPi * phase));
            }

            elapsed += blockSeconds;
            // Advances by the difference of whole-millisecond totals, e.g. 5 then 5 for the first
            // two blocks, so the clock follows total elapsed time instead of truncating each block
            // to 5 ms; no gap reaches 50 ms.
            rig.clock.advance ((int) (elapsed * 1000.0) - (int) ((elapsed - blockSeconds) * 1000.0));

            // Every 100 ms of elapsed time, the tree copy is made under the processor's stateLock,
            // as the timer would do.
            if (elapsed - copied >= 0.1)
            {
                const juce::ScopedLock lock (processor.stateLock);
                processor.valueTreeState->copyState();
                copied = elapsed;
            }
        }
    }
}

// However long a host automates without a pause, its one step keeps each parameter's value from
// before it and its latest: the history is no larger after 10 s or 40 s than a step that sets each
// parameter once, Undo puts every value back with one change each, and Redo brings back the
// values at the end.
TEST (UndoGrouping, AHostThatNeverPausesKeepsAStepOfTheSameSizeThatUndoesAtOnce)
{
    // Baseline: the units one step takes when every parameter changes once, e.g. a default of 1
    // moves to 0.5 and a default of 0.5 to 0.
    const auto everyParameterOnce = []
    {
        UndoRig rig;

        // Half the range away from the default: every parameter, whole-number ones included,
        // changes.
        for (auto* parameter : rig.processor.getParameters())
            parameter->setValueNotifyingHost (std::fmod (parameter->getDefaultValue() + 0.5f, 1.0f));

        rig.clock.advance (50);
        return rig.processor.undoManager->getNumberOfUnitsTakenUpByStoredCommands();
    }();

    // A zero baseline would only allow an empty step in the checks below.
    ASSERT_GT (everyParameterOnce, 0);

    for (const int seconds : { 10, 40 })
    {
        UndoRig rig;
        auto& processor = rig.processor;
        const auto before = allNormalisedValues (processor);

        automateWithoutAPause (rig, seconds);
        // The writes never pause for 50 ms, so the step is still open at the end.
        ASSERT_TRUE (processor.isUndoStepOpen()) << seconds << " s: the step stays open while the host writes";
        // Even open, the step holds no more than one change per parameter, whatever the length of
        // the automation.
        EXPECT_LE (processor.undoManager->getNumberOfUnitsTakenUpByStoredCommands(), everyParameterOnce) << seconds << " s, open";

        const auto atTheEnd = allNormalisedValues (processor);
        // 50 ms without a write closes the step.
        rig.clock.advance (50);
        ASSERT_FALSE (processor.isUndoStepOpen()) << seconds << " s";
        EXPECT_LE (processor.undoManager->getNumberOfUnitsTakenUpByStoredCommands(), everyParameterOnce) << seconds << " s, closed";

        // The whole automation is one step: after its undo there is nothing left to undo.
        struct Step { const char* name; bool (Tavrel_freeAudioProcessor::*take)(); const std::vector<float>& gives; bool canUndoAfter; };
        // Undo must bring back the start values and leave nothing to undo; redo the end values
        // with the step undoable again.
        const Step steps[] = { { "undo", &Tavrel_freeAudioProcessor::undo, before, false },
                               { "redo", &Tavrel_freeAudioProcessor::redo, atTheEnd, true } };

        for (const auto& step : steps)
        {
            const auto where = juce::String (seconds) + " s, " + step.name;
            // A fresh counter for each step, removed from the parameters when it goes out of
            // scope.
            SetCounter sets (processor);
            ASSERT_TRUE ((processor.*step.take)()) << where;
            // Each parameter is set once at most, not replayed through its whole history.
            EXPECT_LE (sets.most(), 1) << where << ": each parameter set once at most";
            EXPECT_EQ (processor.undoManager->canUndo(), step.canUndoAfter) << where;
            const auto values = allNormalisedValues (processor);

            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR (values[i], step.gives[i], 1.0e-6f) << where << ", parameter " << i;
        }
    }
}

TEST (UndoGrouping, ASnapshotRecallIsUndoneInOneStep)
{
    UndoRig rig;
    auto& processor = rig.processor;

    // Moves rows 0 to 9 away from B's defaults, e.g. input_level from 1 to 0, so the recall
    // visibly changes them.
    for (int row = 0; row < 10; ++row)
        processor.setParameterValue (row, 0.0f);
    rig.clock.advance (50);

    const auto before = allNormalisedValues (processor);
    // Saving into A and recalling B happen inside one step.
    processor.switchSnapshot (1);
    rig.clock.advance (50);
    EXPECT_NE (allNormalisedValues (processor), before);

    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (allNormalisedValues (processor), before);
}

TEST (UndoGrouping, AStateLoadIsUndoneInOneStepAndClearsItsFlagsOnTime)
{
    UndoRig rig;
    auto& processor = rig.processor;
    const auto before = allNormalisedValues (processor);

    const auto element = juce::parseXML ("<TAVRELFREE pluginVersion=\"112\" input_level=\"0.5\" output_dry=\"0.25\"/>");
    // Set by the test before the load; the clock checks below show when it is cleared.
    processor.recalling = true;
    processor.readStateXml (element.get());
    // The load sets the busy flag at once.
    EXPECT_TRUE (processor.busyFlag.load());

    // The recall flag clears 80 ms after the load, the busy flag 300 ms after it.
    rig.clock.advance (79);
    EXPECT_TRUE ((bool) processor.recalling.getValue());
    rig.clock.advance (1);
    EXPECT_FALSE ((bool) processor.recalling.getValue());
    EXPECT_TRUE (processor.busyFlag.load());

    // 79 + 1 + 219 = 299 ms after the load, still busy; one more millisecond clears it.
    rig.clock.advance (219);
    EXPECT_TRUE (processor.busyFlag.load());
    rig.clock.advance (1);
    EXPECT_FALSE (processor.busyFlag.load());

    // The load set every row the state lacks to zero, and one undo still brings back all values.
    ASSERT_TRUE (processor.undo());
    EXPECT_EQ (allNormalisedValues (processor), before);
}

// A host's state load, on the host's thread, is undone and redone with the name, the path, both
// snapshots and the active one it brought.
TEST (UndoGrouping, AStateLoadIsUndoneWithItsNamePathAndSnapshots)
{
    UndoRig rig;
    auto& processor = rig.processor;
    // Name, path and row 1 at 0.4 go into one step, closed after 50 ms.
    processor.setPresetName ("Mine");
    processor.currentPresetPath = "/presets/Mine.vekpreset";
    processor.setParameterValue (1, 0.4f);
    rig.clock.advance (50);
    // Stores input_drive 0.4 into A and recalls B's default 0; the 0.8 then lives only in the live
    // values.
    processor.switchSnapshot (1);
    processor.setParameterValue (1, 0.8f);
    rig.clock.advance (50);

    const auto before = processor.createStateXml();
    // The state selects A and carries snapshots that differ from the live ones, so undo and redo
    // can be told apart by every field.
    const auto* loaded = "<TAVRELFREE pluginVersion=\"112\" presetName=\"Song\" lastPresetFolder=\"/presets/Song.vekpreset\""
                         " snapshot_index=\"0\" input_drive=\"0.25\"><snapshot><snap_a input_drive=\"0.25\"/>"
                         "<snap_b input_drive=\"0.75\"/></snapshot></TAVRELFREE>";
    const auto element = juce::parseXML (loaded);
    juce::MemoryBlock block;
    // Wraps the XML in the binary block that setStateInformation reads.
    PluginStateFormat::writeBlock (*element, block);
    // The load runs on its own thread, joined before the checks.
    std::thread ([&] { processor.setStateInformation (block.getData(), (int) block.getSize()); }).join();
    const auto after = processor.createStateXml();
    // Confirms the load took effect before its step is closed and undone.
    ASSERT_EQ (after.getStringAttribute ("presetName"), "Song");
    rig.clock.advance (50);

    struct Case
    {
        const char* name;
        bool (Tavrel_freeAudioProcessor::*step)();
        const juce::XmlElement& expected;
        const char* presetName;
        float inGain, snapA, snapB;
        int selection;
    };

    // Undo restores the name, input_drive 0.8, A's 0.4, B's 0 and selection 1; redo brings back
    // what the loaded state carried.
    const Case cases[] = { { "undo", &Tavrel_freeAudioProcessor::undo, before, "Mine", 0.8f, 0.4f, 0.0f, 1 },
                           { "redo", &Tavrel_freeAudioProcessor::redo, after, "Song", 0.25f, 0.25f, 0.75f, 0 } };

    for (const auto& c : cases)
    {
        ASSERT_TRUE ((processor.*c.step)()) << c.name;
        const auto state = processor.createStateXml();
        // With false, isEquivalentTo also requires the attributes in the same order.
        EXPECT_TRUE (state.isEquivalentTo (&c.expected, false)) << c.name << ": " << state.toString().toStdString();

        EXPECT_EQ (processor.presetName.toString(), c.presetName) << c.name;
        // The editor's copy of the name and snapshot index must follow undo and redo too.
        EXPECT_EQ (processor.editorState.read().presetName, c.presetName) << c.name;
        EXPECT_EQ (processor.editorState.read().snapshotIndex, c.selection) << c.name;
        EXPECT_FLOAT_EQ (normalisedValue (processor, "input_drive"), c.inGain) << c.name;
        EXPECT_FLOAT_EQ ((float) snapshotValue (processor, "snap_a", "input_drive"), c.snapA) << c.name;
        EXPECT_FLOAT_EQ ((float) snapshotValue (processor, "snap_b", "input_drive"), c.snapB) << c.name;
    }
}

TEST (UndoGrouping, EveryLoadRestartsTheBusyTime)
{
    UndoRig rig;
    auto& processor = rig.processor;
    const auto element = juce::parseXML ("<TAVRELFREE pluginVersion=\"112\"/>");

    processor.readStateXml (element.get());
    rig.clock.advance (200);
    // A second load 200 ms after the first restarts the 300 ms busy time.
    processor.readStateXml (element.get());

    // 299 ms after the second load (499 after the first) is still busy.
    rig.clock.advance (299);
    EXPECT_TRUE (processor.busyFlag.load());
    rig.clock.advance (1);
    EXPECT_FALSE (processor.busyFlag.load());
}

TEST (StateThreads, HostStateCallsFromAnotherThreadNeverSeeAHalfWrittenState)
{
    Tavrel_freeAudioProcessor processor;
    // The block the host thread writes back on every round.
    const auto validBlock = stateOf (processor);
    std::atomic<bool> running { true };
    std::atomic<int> malformed { 0 };

    std::thread host ([&]
    {
        while (running)
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            const auto state = PluginStateFormat::readBlock (block.getData(), (int) block.getSize());

            // A whole state has 40 attributes (version, name, folder, lock, 35 parameters,
            // snapshot_index) and one snapshot child holding two.
            if (state == nullptr || state->getNumAttributes() != 40 || state->getNumChildElements() != 1
                || state->getChildElement (0)->getNumChildElements() != 2)
                ++malformed;

            // Each round also loads a state, so loads race with the edits on this thread.
            processor.setStateInformation (validBlock.getData(), (int) validBlock.getSize());
            pauseBetweenRounds();
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        processor.switchSnapshot (i % 2);
        processor.copySnapshot();
        // Sets row i % 35 to one of seven values, (i % 7) / 7.
        processor.setParameterValue (i % 35, (float) (i % 7) / 7.0f);
        // Lets queued message-thread work run between edits.
        pumpMessagesFor (1);
    }

    // Stops the host loop and joins it before reading the count.
    running = false;
    host.join();
    EXPECT_EQ (malformed.load(), 0);
}

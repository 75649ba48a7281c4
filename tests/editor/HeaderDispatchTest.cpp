/*
 * Checks how the editor, acting as a button listener, dispatches clicks by component ID: undo and
 * redo step the undo manager, the lock writes outLock, compare swaps snapshots and the copy
 * direction, and copy follows its label. A free-standing TextButton with the ID outLock and the
 * editor as its listener stands in for the lock toggle. IdsAreComparedExactly registers buttons
 * whose IDs only nearly match and expects nothing to change and no message to be shown.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
    class HeaderDispatch : public EditorFixture
    {
    protected:
        juce::TextButton lockButton;

        HeaderDispatch()
        {
            // Stands in for the output section's lock toggle.
            lockButton.setComponentID ("outLock");
            lockButton.setClickingTogglesState (true);
            // With the editor as its listener, this button's clicks reach the same dispatch as the
            // header's buttons.
            lockButton.addListener (editor.get());
        }

        // The listener is removed here, while the fixture's editor still exists, before the button
        // is destroyed.
        ~HeaderDispatch() override    { lockButton.removeListener (editor.get()); }

        float value (const char* id)    { return normalisedValue (*processor, id); }

        juce::String snapshotValue (const char* snapshot, const char* id)
        {
            return processor->snapshotTree.getChildWithName (snapshot).getProperty (id).toString();
        }
    };
}

TEST_F (HeaderDispatch, UndoAndRedoStepThroughTheUndoManager)
{
    // Each endUndoStep closes a transaction, so the two parameter writes become two separate undo
    // steps. Undo goes 0.75 to 0.25 to the default 1.0, and a third undo finds nothing left.
    endUndoStep();
    processor->setParameterValue (0, 0.25f);
    endUndoStep();
    processor->setParameterValue (0, 0.75f);
    endUndoStep();

    click (editor->guiMain->undoButton);
    EXPECT_FLOAT_EQ (value ("input_level"), 0.25f);
    click (editor->guiMain->undoButton);
    EXPECT_FLOAT_EQ (value ("input_level"), 1.0f);
    click (editor->guiMain->undoButton);
    EXPECT_FLOAT_EQ (value ("input_level"), 1.0f) << "nothing left to undo";

    click (editor->guiMain->redoButton);
    EXPECT_FLOAT_EQ (value ("input_level"), 0.25f);
    click (editor->guiMain->redoButton);
    // Two redos from 0.25 reach 0.75, and the second finds nothing more to redo.
    click (editor->guiMain->redoButton);
    EXPECT_FLOAT_EQ (value ("input_level"), 0.75f) << "nothing left to redo";
}

TEST_F (HeaderDispatch, LockButtonWritesTheOutputLockAndNothingElse)
{
    // All normalised values are captured to show that the lock touches no parameter.
    const auto before = allNormalisedValues (*processor);

    click (lockButton);
    EXPECT_TRUE (lockButton.getToggleState());
    EXPECT_EQ (processor->outLock.toString(), "1");

    click (lockButton);
    EXPECT_EQ (processor->outLock.toString(), "0");
    EXPECT_EQ (allNormalisedValues (*processor), before);
    EXPECT_EQ (processor->snapshot_index.toString(), "0");
}

TEST_F (HeaderDispatch, CompareSwitchesSnapshotsAndTurnsTheCopyDirection)
{
    auto& view = *editor->guiMain;
    processor->setParameterValue (0, 0.3f);

    click (view.compareButton);
    EXPECT_TRUE (view.compareButton.getToggleState());
    // Checked as an integer, not just as a value that converts to 1.
    EXPECT_TRUE (processor->snapshot_index.getValue().isInt()) << "stored as an integer";
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 1);
    EXPECT_EQ (view.copyButton.getButtonText(), "B > A");
    EXPECT_FLOAT_EQ (value ("input_level"), 1.0f) << "snapshot B holds the defaults";
    EXPECT_EQ (snapshotValue ("snap_a", "input_level").getFloatValue(), 0.3f) << "A kept the live value";

    processor->setParameterValue (0, 0.6f);
    // Compare clicks are refused while busyFlag is set, so the test waits for the first click's
    // busy time to end.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! processor->busyFlag; })) << "the click's busy time ends";

    click (view.compareButton);
    EXPECT_FALSE (view.compareButton.getToggleState());
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 0);
    EXPECT_EQ (view.copyButton.getButtonText(), "A > B");
    EXPECT_FLOAT_EQ (value ("input_level"), 0.3f);
    EXPECT_EQ (snapshotValue ("snap_b", "input_level").getFloatValue(), 0.6f);

    // Each handled click restarts the processor's busy time with 40 ms (a click delivered at once,
    // so the timer cannot have fired yet).
    view.compareButton.setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (processor->isTimerRunning (VekParamBase::busyTimer));
    EXPECT_EQ (processor->getTimerInterval (VekParamBase::busyTimer), VekParamBase::busyAfterCompareMs);
}

TEST_F (HeaderDispatch, CompareClickWhileALoadIsBusyChangesNothing)
{
    auto& view = *editor->guiMain;
    processor->setParameterValue (0, 0.3f);
    const auto state = processor->createStateXml();

    // Reading a state sets busyFlag, the same as a preset load.
    processor->readStateXml (&state);
    ASSERT_TRUE (processor->busyFlag);
    // The snapshot tree is copied so the test can show the refused click overwrote no snapshot.
    const auto snapshots = processor->snapshotTree.createCopy();
    const auto before = allNormalisedValues (*processor);

    // Delivered at once, well within the busy time.
    view.compareButton.setToggleState (true, juce::sendNotification);
    MessageLoop::drain();

    // The refused click leaves the toggle off, A active and the label A > B.
    EXPECT_FALSE (view.compareButton.getToggleState());
    EXPECT_TRUE (processor->snapshot_index.getValue().isInt());
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 0);
    EXPECT_EQ (view.copyButton.getButtonText(), "A > B");
    EXPECT_EQ (allNormalisedValues (*processor), before);
    EXPECT_TRUE (processor->snapshotTree.isEquivalentTo (snapshots)) << "no snapshot was overwritten";

    // Once the load has settled, a click switches.
    ASSERT_TRUE (MessageLoop::pumpUntil ([this] { return ! processor->busyFlag; }));
    click (view.compareButton);
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 1);
    EXPECT_EQ (view.copyButton.getButtonText(), "B > A");
}

TEST_F (HeaderDispatch, CopyCopiesInTheDirectionItsLabelSays)
{
    auto& view = *editor->guiMain;
    processor->setParameterValue (0, 0.3f);

    // With A active, the copy puts the live 0.3 into snap_b.
    click (view.copyButton);
    EXPECT_EQ (snapshotValue ("snap_b", "input_level").getFloatValue(), 0.3f) << "A > B";

    click (view.compareButton);
    processor->setParameterValue (0, 0.7f);
    ASSERT_EQ (view.copyButton.getButtonText(), "B > A");

    // With B active, the copy goes the other way, putting the live 0.7 into snap_a.
    click (view.copyButton);
    EXPECT_EQ (snapshotValue ("snap_a", "input_level").getFloatValue(), 0.7f) << "B > A";
}

TEST_F (HeaderDispatch, IdsAreComparedExactly)
{
    processor->setParameterValue (0, 0.3f);
    endUndoStep();
    const auto before = allNormalisedValues (*processor);

    // These differ from real IDs by case, by a trailing space, by other words, or by being empty.
    for (const auto* id : { "Undo", "undo ", "OUTLOCK", "compareButton", "copy", "" })
    {
        // Each button exists only for one pass and is unregistered before it is destroyed.
        juce::TextButton other;
        other.setComponentID (id);
        other.setClickingTogglesState (true);
        other.addListener (editor.get());
        click (other);
        other.removeListener (editor.get());
    }

    EXPECT_EQ (allNormalisedValues (*processor), before);
    EXPECT_EQ (processor->outLock.toString(), "0");
    EXPECT_EQ (processor->snapshot_index.toString(), "0");
    // No near-miss ID may produce a message on the test desktop either.
    EXPECT_TRUE (desktop->messages.isEmpty());
}

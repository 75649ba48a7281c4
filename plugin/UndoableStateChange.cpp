#include "plugin/UndoableStateChange.h"

namespace
{
    int unitsOf (const juce::ValueTree& snapshots)
    {
        int values = 0;

        for (const auto& child : snapshots)
            values += child.getNumProperties();

        return values * (int) sizeof (juce::var);
    }

    int unitsOf (const juce::String& text)
    {
        return (int) text.getNumBytesAsUTF8();
    }
}

bool UndoableStateChange::State::operator== (const State& other) const
{
    return presetName == other.presetName && presetPath == other.presetPath && failedPresetPath == other.failedPresetPath
        && snapshotIndex == other.snapshotIndex && snapshots.isEquivalentTo (other.snapshots);
}

UndoableStateChange::UndoableStateChange (Restore restoreToUse, State stateBefore, State stateAfter)
    : restore (std::move (restoreToUse)), before (std::move (stateBefore)), after (std::move (stateAfter))
{
    // Snapshots the step left alone are kept once.
    if (after.snapshots.isEquivalentTo (before.snapshots))
        after.snapshots = before.snapshots;
}

bool UndoableStateChange::perform()
{
    restore (after);
    return true;
}

bool UndoableStateChange::undo()
{
    restore (before);
    return true;
}

int UndoableStateChange::getSizeInUnits()
{
    const auto snapshotUnits = unitsOf (before.snapshots) + (after.snapshots == before.snapshots ? 0 : unitsOf (after.snapshots));

    return (int) sizeof (*this) + snapshotUnits
         + unitsOf (before.presetName) + unitsOf (before.presetPath) + unitsOf (before.failedPresetPath)
         + unitsOf (after.presetName) + unitsOf (after.presetPath) + unitsOf (after.failedPresetPath);
}

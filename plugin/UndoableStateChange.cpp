/*
 * Holds the preset and snapshot state from before and after a change, and hands one or the other
 * to the supplied restore function when the step is performed or undone; its size estimate counts
 * string bytes and var slots.
 */
#include "plugin/UndoableStateChange.h"

namespace
{
    // A text costs its UTF-8 byte count, so "abc" counts 3.
    int unitsOf (const juce::String& text)
    {
        return (int) text.getNumBytesAsUTF8();
    }

    int unitsOf (const UndoableStateChange::Change& change)
    {
        int units = 0;

        if (change.preset != nullptr)
            units += unitsOf (change.preset->name) + unitsOf (change.preset->path) + unitsOf (change.preset->failedPath);

        // Each snapshot child costs one juce::var per property: two children of 35 properties
        // count 70.
        if (change.snapshots.has_value())
            for (const auto& child : change.snapshots->tree)
                units += child.getNumProperties() * (int) sizeof (juce::var);

        return units;
    }
}

bool UndoableStateChange::Preset::operator== (const Preset& other) const
{
    return name == other.name && path == other.path && failedPath == other.failedPath;
}

bool UndoableStateChange::Snapshots::operator== (const Snapshots& other) const
{
    return index == other.index && tree.isEquivalentTo (other.tree);
}

UndoableStateChange::UndoableStateChange (Restore restoreToUse, Change changeBefore, Change changeAfter)
    : restore (std::move (restoreToUse)), before (std::move (changeBefore)), after (std::move (changeAfter))
{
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

// juce::UndoManager trims its history by this total.
int UndoableStateChange::getSizeInUnits()
{
    return (int) sizeof (*this) + unitsOf (before) + unitsOf (after);
}

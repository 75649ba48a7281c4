#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The part of an undo step that the parameter values do not hold: the preset's name and paths,
    both snapshots and the active one, as they were before the step and after it.

    Undo and redo put the whole of it back through the owner's restore function, which changes
    only what differs; so performing the change where it was made changes nothing.
*/
class UndoableStateChange : public juce::UndoableAction
{
public:
    struct State
    {
        juce::String presetName;
        juce::String presetPath;
        juce::String failedPresetPath;
        juce::ValueTree snapshots; // a copy of its own, never the live tree
        int snapshotIndex = 0;

        bool operator== (const State& other) const;
        bool operator!= (const State& other) const    { return ! operator== (other); }
    };

    using Restore = std::function<void (const State&)>;

    UndoableStateChange (Restore restore, State before, State after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    Restore restore;
    State before, after;

    JUCE_DECLARE_NON_COPYABLE (UndoableStateChange)
};

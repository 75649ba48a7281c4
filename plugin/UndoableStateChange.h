#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>

/** The part of an undo step that the parameter values do not hold, as it was before the step
    and after it: the current preset (its name and files) and the snapshots with the active one.
    A step holds, and puts back, only what it changed.

    The history shares one Preset between a step that changed the preset and the next step that
    changes it again: what one leaves is what the other starts from. A change made outside the
    history (a save) is written into that one object, so both steps agree with it and no undo or
    redo brings back what it replaced.
*/
class UndoableStateChange : public juce::UndoableAction
{
public:
    struct Preset
    {
        juce::String name, path, failedPath;

        bool operator== (const Preset& other) const;
        bool operator!= (const Preset& other) const    { return ! operator== (other); }
    };

    struct Snapshots
    {
        juce::ValueTree tree; // a copy of its own, never the live tree
        int index = 0;

        bool operator== (const Snapshots& other) const;
        bool operator!= (const Snapshots& other) const    { return ! operator== (other); }
    };

    struct State
    {
        Preset preset;
        Snapshots snapshots;
    };

    // What to put back: the preset, the snapshots, either or both.
    struct Change
    {
        std::shared_ptr<Preset> preset;
        std::optional<Snapshots> snapshots;

        bool isEmpty() const    { return preset == nullptr && ! snapshots.has_value(); }
    };

    using Restore = std::function<void (const Change&)>;

    UndoableStateChange (Restore restore, Change before, Change after);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override;

private:
    Restore restore;
    Change before, after;

    JUCE_DECLARE_NON_COPYABLE (UndoableStateChange)
};

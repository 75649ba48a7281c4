#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_map>

/** The A/B compare feature: two snapshots of every parameter value, the active one, and each
    parameter's range end for converting between normalised and plain values.
*/
class VekAB_CompareHandler
{
public:
    VekAB_CompareHandler() = default;
    virtual ~VekAB_CompareHandler() = default;

    // Makes snapshot index (0 = A, 1 = B) active, keeping the live values in the other one.
    virtual void switchSnapshot (int index) = 0;

    // Copies the live values, through the active snapshot, into the inactive one.
    virtual void copySnapshot() = 0;

    // Sets both snapshots to the parameters' defaults.
    virtual void resetSnapshots() = 0;

    // The active snapshot: 0 = A, 1 = B, held as an integer; written through the parameter
    // base's setSnapshotIndex, under its state lock.
    juce::Value snapshot_index { juce::var (0) };

    // Type "snapshot" with the children "snap_a" and "snap_b", each holding one normalised value
    // per parameter ID; invalid until the processor has its parameters.
    juce::ValueTree snapshotTree;

    // Row index to the end of that row's range (every range starts at 0).
    std::unordered_map<int, float> rangeEndMap;

private:
    JUCE_DECLARE_NON_COPYABLE (VekAB_CompareHandler)
};

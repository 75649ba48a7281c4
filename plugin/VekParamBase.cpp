/*
 * Implements the parameter model's A/B snapshots, its routed parameter writes and its undo
 * grouping. Snapshots hold normalised values in snapshotTree; recalls set each parameter through
 * setParameterValue, which writes the plain value into the parameter state's tree so the change
 * reaches the engine and the host. Closing an undo step compares the tree with historyValues and
 * performs one ParameterValuesChange holding every difference, then begins a new transaction.
 * OwnUndoStep brackets snapshot operations: its constructor closes pending changes and reads the
 * undoable state, and its destructor records the parameter and state changes as one step.
 * stateLock guards the tree, the undo manager and the history's values, while the timers compare
 * deadlines on an injectable clock.
 */
#include "plugin/VekParamBase.h"

#include "plugin/PluginStateFormat.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    constexpr const char* snapA = "snap_a";
    constexpr const char* snapB = "snap_b";

    // Index 0 selects A and any other index selects B, so an out-of-range index acts as B.
    const char* snapshotName (int index) noexcept { return index == 0 ? snapA : snapB; }
    const char* otherSnapshotName (int index) noexcept { return index == 0 ? snapB : snapA; }

    // The property of each parameter's child in the parameter state's tree that holds its plain
    // value; alignTreeWithLiveValue writes convertFrom0to1 results there.
    const juce::Identifier valueProperty ("value");

    /** An undo step's parameter values: for each parameter the step changed, its value before the
        step and its latest, however many it passed through. They are put back into the parameter
        state's tree, which sets the parameters, each once. */
    class ParameterValuesChange : public juce::UndoableAction
    {
    public:
        struct Value
        {
            juce::ValueTree tree; // the parameter's child of the parameter state's tree
            juce::var before, after;
        };

        explicit ParameterValuesChange (std::vector<Value> changed) : values (std::move (changed)) {}

        // UndoManager::perform calls this at once; `after` was just read from the tree, so the
        // first call writes values the tree already holds.
        bool perform() override    { put (&Value::after); return true; }
        bool undo() override       { put (&Value::before); return true; }

        // Counts against the undo manager's 30000-unit limit, so a step covering many parameters
        // weighs more than one covering a few.
        int getSizeInUnits() override    { return (int) (sizeof (*this) + values.size() * sizeof (Value)); }

    private:
        // The pointer to member picks `before` or `after`, so undo and redo share one loop; the
        // null undo manager keeps these writes from being recorded again.
        void put (juce::var Value::*which)
        {
            for (auto& value : values)
                value.tree.setProperty (valueProperty, value.*which, nullptr);
        }

        std::vector<Value> values;
    };
}

VekParamBase::VekParamBase()
{
    // At most 30000 units of history, with at least 30 transactions kept regardless.
    undoManager = std::make_unique<juce::UndoManager> (30000, 30);

    parameterTable = std::make_unique<ParameterTable>();
    buildParameterTable (*parameterTable);

    // Caches each row's range end; normalised and plain values are converted by dividing or
    // multiplying by it.
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        rangeEndMap[row] = parameterTable->ranges.getReference (row).end;
}

VekParamBase::~VekParamBase()
{
    undoManager.reset();
    parameterTable.reset();
}

float VekParamBase::getLiveValue (int row) const
{
    // A row whose ID the parameter state does not know reads as 0.
    const auto* parameter = valueTreeState->getParameter (parameterIds[row]);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

float VekParamBase::getDefaultNormalised (int row) const
{
    // Example: a default of 2.5 on a range ending at 10 gives 0.25; at() throws for a row missing
    // from the map.
    return parameterTable->defaultValues[row] / rangeEndMap.at (row);
}

float VekParamBase::getSnapshotValue (const char* child, int row) const
{
    const auto snapshot = snapshotTree.getChildWithName (child);
    // Stored values are read back from their string form; anything parseNumber cannot read, such
    // as a missing child or property, gives 0.
    return (float) PluginStateFormat::parseNumber (snapshot.getProperty (parameterTable->ids[row]).toString()).value_or (0.0);
}

void VekParamBase::setSnapshotValue (const char* child, int row, double value)
{
    auto snapshot = snapshotTree.getChildWithName (child);

    // Until createSnapshotTree has run, the tree has no children and writes are dropped.
    if (snapshot.isValid())
        snapshot.setProperty (parameterTable->ids[row], value, nullptr);
}

void VekParamBase::createSnapshotTree()
{
    snapshotTree = juce::ValueTree ("snapshot");
    snapshotTree.addChild (juce::ValueTree (snapA), 0, nullptr);
    snapshotTree.addChild (juce::ValueTree (snapB), 1, nullptr);
    // Fills both children with defaults; resetSnapshots takes stateLock itself.
    resetSnapshots();
}

void VekParamBase::storeLiveValues (const char* child)
{
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        setSnapshotValue (child, row, getLiveValue (row));
}

void VekParamBase::recallSnapshot (const char* child)
{
    // Each value goes through setParameterValue, so every recalled parameter lands in the open
    // undo step and reaches the host.
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        setParameterValue (row, getSnapshotValue (child, row));
}

void VekParamBase::switchSnapshot (int index)
{
    // The index change, the stored values and the recall become one undo step.
    const OwnUndoStep step (*this);

    // `recalling` stays true while the parameters are set from the snapshot.
    recalling = true;
    setSnapshotIndex (index);
    // The live values are stored in the snapshot being left, after the index has moved, and only
    // then is the chosen one recalled.
    storeLiveValues (otherSnapshotName (index));
    recallSnapshot (snapshotName (index));
    recalling = false;
}

void VekParamBase::copySnapshot()
{
    const OwnUndoStep step (*this);

    // The active index is held as a var; it is read through its string form.
    const auto active = snapshot_index.toString().getIntValue();
    storeLiveValues (snapshotName (active));

    // The active snapshot was just refreshed from the live values, so after this loop both
    // snapshots hold them.
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        setSnapshotValue (otherSnapshotName (active), row, getSnapshotValue (snapshotName (active), row));
}

void VekParamBase::resetSnapshots()
{
    // Takes only the lock; any undo step around a reset comes from the caller.
    const juce::ScopedLock lock (stateLock);

    for (int row = 0; row < ParameterTable::numParameters; ++row)
    {
        const auto value = (double) getDefaultNormalised (row);
        setSnapshotValue (snapA, row, value);
        setSnapshotValue (snapB, row, value);
    }
}

// The parameter state copies host changes into its tree only on its own timer. Until then a
// write of the value the tree still holds would be no change at all, so the tree is brought up
// to the live value first (outside the undo history, which then records the real step).
void VekParamBase::alignTreeWithLiveValue (int row)
{
    auto* parameter = valueTreeState->getParameter (parameterIds[row]);
    auto tree = parameterTree (row);

    if (parameter == nullptr || ! tree.isValid())
        return;

    // The live value in plain units, which is the form the tree holds.
    const auto live = parameter->convertFrom0to1 (parameter->getValue());

    // Written only when different, and with no undo manager, so an aligned tree is left untouched.
    if ((float) tree.getProperty (valueProperty) != live)
        tree.setProperty (valueProperty, live, nullptr);
}

juce::ValueTree VekParamBase::parameterTree (int row) const
{
    // Finds the child by its "id" property; an invalid tree comes back if no child matches.
    return valueTreeState->state.getChildWithProperty ("id", parameterIds[row]);
}

void VekParamBase::setParameterValue (int index, float normalised)
{
    // Rows outside parameterIds and NaN or infinite values are dropped before any lookup or lock.
    if (! juce::isPositiveAndBelow (index, parameterIds.size()) || ! std::isfinite (normalised))
        return;

    auto* parameter = valueTreeState->getParameter (parameterIds[index]);

    if (parameter == nullptr)
        return;

    const juce::ScopedLock lock (stateLock);

    // Example: normalised 0.25 on a range ending at 10 gives the plain value 2.5.
    const auto plain = (double) (rangeEndMap.at (index) * normalised);
    // Aligning first makes the write below a real change of the tree, which the parameter state
    // passes on to the parameter.
    alignTreeWithLiveValue (index);
    valueTreeState->getParameterAsValue (parameterIds[index]) = plain;

    // A change racing in from another thread can still leave the parameter elsewhere.
    const auto target = parameter->convertTo0to1 (parameter->getNormalisableRange().snapToLegalValue ((float) plain));

    if (parameter->getValue() != target)
        parameter->setValueNotifyingHost (target);
}

void VekParamBase::startTimerAtLeast (int timerID, int milliseconds) noexcept
{
    if (! juce::isPositiveAndBelow (timerID, numTimers))
        return;

    // Unsigned addition, so a deadline past the counter's wrap still works with deadlineReached.
    timerDeadlines[(size_t) timerID].store (clock.load()() + (juce::uint32) milliseconds);
    startTimer (timerID, milliseconds);
}

bool VekParamBase::deadlineReached (int timerID) noexcept
{
    // An unknown timer counts as due, so its caller acts instead of waiting.
    if (! juce::isPositiveAndBelow (timerID, numTimers))
        return true;

    // The difference is read as signed, so wrapping is harmless: a deadline of 5 with the clock at
    // 0xFFFFFFFE gives 7 ms left.
    const auto remaining = (juce::int32) (timerDeadlines[(size_t) timerID].load() - clock.load()());

    if (remaining <= 0)
        return true;

    // Re-armed for exactly the time left rather than the full interval.
    startTimer (timerID, remaining);
    return false;
}

void VekParamBase::setSnapshotIndex (int index)
{
    const juce::ScopedLock lock (stateLock);
    // Both writes sit under one lock, so the editor's copy never disagrees with snapshot_index.
    snapshot_index = index;
    editorState.setSnapshotIndex (index);
}

void VekParamBase::setOutputLock (bool locked)
{
    const juce::ScopedLock lock (stateLock);
    outLock = locked;
    editorState.setOutputLocked (locked);
}

bool VekParamBase::undo()
{
    const juce::ScopedLock lock (stateLock);
    // Pending changes become their own step, so they are undone first; a preset change made since
    // the last step is taken as the history's before moving.
    closeUndoStep();
    keepPresetChangesOutsideHistory();
    const auto undone = undoManager->undo();
    // The tree now holds the step's values; making them the baseline keeps the undo itself from
    // being recorded as a new change.
    takeHistoryValues();
    return undone;
}

bool VekParamBase::redo()
{
    const juce::ScopedLock lock (stateLock);
    closeUndoStep();
    keepPresetChangesOutsideHistory();
    const auto redone = undoManager->redo();
    takeHistoryValues();
    return redone;
}

//==============================================================================
void VekParamBase::startUndoGrouping()
{
    // Registers as listener on each parameter so gestures reach parameterGestureChanged.
    for (const auto& id : parameterIds)
        if (auto* parameter = valueTreeState->getParameter (id))
            parameter->addListener (this);

    takeHistoryValues();
    startTimer (undoGroupTimer, undoGroupMs);
}

void VekParamBase::stopUndoGrouping()
{
    // The timer stops before the listeners go, so no step closes while they are being removed.
    stopTimer (undoGroupTimer);

    for (const auto& id : parameterIds)
        if (auto* parameter = valueTreeState->getParameter (id))
            parameter->removeListener (this);
}

void VekParamBase::noteParameterChange() noexcept
{
    // The deadline first: the timer trusts it once it sees the step open.
    timerDeadlines[(size_t) undoGroupTimer].store (clock.load()() + (juce::uint32) undoGroupMs);
    undoStepOpen.store (true);
}

// Runs every 50 ms, so a step opened on a thread that cannot start a timer (the audio thread)
// is seen before its 50 ms are over, and then closed on time.
void VekParamBase::closeUndoStepWhenDue()
{
    // A step is due only when it is open and no gesture holds it.
    const auto due = undoStepOpen.load() && openGestures.load() == 0;

    if (due && ! deadlineReached (undoGroupTimer))
        return;

    if (due)
        closeUndoStep();

    // deadlineReached may have re-armed the timer for a shorter remainder; the regular 50 ms
    // interval is restored here.
    if (getTimerInterval (undoGroupTimer) != undoGroupMs)
        startTimer (undoGroupTimer, undoGroupMs);
}

void VekParamBase::closeUndoStep()
{
    const juce::ScopedLock lock (stateLock);
    recordParameterChanges();
    // Later changes go into a fresh transaction rather than the one just recorded.
    undoManager->beginNewTransaction();
}

void VekParamBase::recordParameterChanges()
{
    const juce::ScopedLock lock (stateLock);

    // Cleared first: a change arriving meanwhile opens the next step.
    undoStepOpen.store (false);

    // copyState brings the tree up to the live values; the copy it returns is not needed.
    valueTreeState->copyState();

    std::vector<ParameterValuesChange::Value> changed;

    for (int row = 0; row < ParameterTable::numParameters; ++row)
    {
        const auto tree = parameterTree (row);
        const auto& latest = tree.getProperty (valueProperty);
        auto& before = historyValues[(size_t) row];

        // A row whose tree is invalid is skipped; equalsWithSameType also counts a change of the
        // var's type as a change.
        if (tree.isValid() && ! latest.equalsWithSameType (before))
        {
            changed.push_back ({ tree, before, latest });
            // The history's value moves on, so the same change is not recorded twice.
            before = latest;
        }
    }

    // Nothing is performed when no row differs, so no empty step is added.
    if (! changed.empty())
        undoManager->perform (new ParameterValuesChange (std::move (changed)));
}

void VekParamBase::takeHistoryValues()
{
    const juce::ScopedLock lock (stateLock);
    valueTreeState->copyState();

    for (int row = 0; row < ParameterTable::numParameters; ++row)
        historyValues[(size_t) row] = parameterTree (row).getProperty (valueProperty);
}

// A gesture keeps the step open; its 50 ms run from the release.
void VekParamBase::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // exchange returns the previous state; a repeated start or end changes nothing, so each
    // parameter counts at most once in openGestures.
    if (! juce::isPositiveAndBelow (parameterIndex, ParameterTable::numParameters)
        || gestureOpen[(size_t) parameterIndex].exchange (gestureIsStarting) == gestureIsStarting)
        return;

    // Example: starts on two parameters give 2, one release gives 1, and the step can close only
    // at 0.
    openGestures.fetch_add (gestureIsStarting ? 1 : -1);
    noteParameterChange();
}

void VekParamBase::endOpenGestures()
{
    // endChangeGesture notifies the listeners, so parameterGestureChanged clears gestureOpen and
    // lowers openGestures.
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        if (gestureOpen[(size_t) row].load())
            if (auto* parameter = valueTreeState->getParameter (parameterIds[row]))
                parameter->endChangeGesture();
}

void VekParamBase::recordStateChange (const UndoableStateChange::State& before)
{
    const auto after = readUndoableState();
    UndoableStateChange::Change undone, done;

    if (after.preset != before.preset)
    {
        // The undone side takes the history's shared preset rather than `before`, so a save made
        // outside the history survives an undo.
        undone.preset = historyPreset;
        done.preset = std::make_shared<UndoableStateChange::Preset> (after.preset);
    }

    if (after.snapshots != before.snapshots)
    {
        undone.snapshots = before.snapshots;
        done.snapshots = after.snapshots;
    }

    // A step is added only if the preset or the snapshots changed.
    if (! done.isEmpty())
        undoManager->perform (new UndoableStateChange ([this] (const auto& change) { restoreStateChange (change); },
                                                       std::move (undone), std::move (done)));
}

void VekParamBase::keepPresetChangesOutsideHistory()
{
    const auto live = readUndoableState().preset;

    // Written into the shared object itself, so every step holding this pointer sees the saved
    // preset.
    if (*historyPreset != live)
        *historyPreset = live;
}

void VekParamBase::restoreStateChange (const UndoableStateChange::Change& change)
{
    // A change that holds no preset leaves the history's preset as it is.
    if (change.preset != nullptr)
        historyPreset = change.preset;

    restoreUndoableState (change);
}

VekParamBase::OwnUndoStep::OwnUndoStep (VekParamBase& ownerToUse)
    : owner (ownerToUse), lock (owner.stateLock), outermost (owner.ownUndoStepDepth++ == 0)
{
    if (! outermost)
        return;

    // Earlier changes are closed into their own step before this one starts collecting.
    owner.closeUndoStep();
    owner.keepPresetChangesOutsideHistory();
    before = owner.readUndoableState();
}

VekParamBase::OwnUndoStep::~OwnUndoStep()
{
    // The lock member is still held here; it is released only after this body.
    --owner.ownUndoStepDepth;

    if (! outermost)
        return;

    owner.recordParameterChanges();
    owner.recordStateChange (before);
    // Closes the step so changes that follow are not grouped with it.
    owner.closeUndoStep();
}

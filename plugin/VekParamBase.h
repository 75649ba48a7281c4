#pragma once

#include "plugin/EditorStateHandOver.h"
#include "plugin/ParameterTable.h"
#include "plugin/UndoableStateChange.h"
#include "plugin/VekAB_CompareHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The parameter model behind the processor: the parameter state with its undo manager, the
    parameter table, A/B snapshots, undo grouping, the load flags and the output lock.

    Every parameter write of the plug-in core goes through setParameterValue, so each one reaches
    the engine, the host and the undo manager like a control gesture. Snapshot operations, state
    loads and undo steps hold stateLock, which serialises them with host state calls arriving on
    other threads.

    Undo steps: changes that follow one another by less than 50 ms form one step, and a control's
    gesture, from press to release, keeps its step open however long it lasts. Loads, snapshot
    recalls, copies and resets are steps of their own (OwnUndoStep), which also hold what they
    change of the preset's name and paths and of the snapshots with the active one. A change of
    the preset made outside the history (a save) is never undone: the history takes it as what
    it holds at its current point (see UndoableStateChange).

    A step holds, for each parameter it changed, the value before it and the latest, so a host
    that automates without a pause keeps one step open whose size does not grow. The parameter
    state's tree keeps no history of its own: closing a step brings the tree up to the live values
    and records what differs from the values the history holds at its current point.
*/
class VekParamBase : public juce::MultiTimer,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public VekAB_CompareHandler,
                     private juce::AudioProcessorParameter::Listener
{
public:
    enum TimerId
    {
        undoGroupTimer = 0, // runs always; closes the undo step 50 ms after the last change
        busyTimer = 1,      // clears busyFlag after a load or a compare click
        recallTimer = 2     // clears recalling after a load
    };

    static constexpr int undoGroupMs = 50;
    static constexpr int busyAfterLoadMs = 300;
    static constexpr int busyAfterCompareMs = 40;
    static constexpr int recallAfterLoadMs = 80;

    VekParamBase();
    ~VekParamBase() override;

    void timerCallback (int) override {}

    void switchSnapshot (int index) override;
    void copySnapshot() override;
    void resetSnapshots() override;

    // Sets host parameter `index` from a normalised value, through the parameter state and the
    // undo manager. Non-finite values and unknown rows are ignored.
    void setParameterValue (int index, float normalised);

    // The active snapshot and the output lock are written only through these (any thread), so
    // that the editor learns of every change through editorState.
    void setSnapshotIndex (int index);
    void setOutputLock (bool locked);

    // Undo and redo of whole steps, serialised with loads and snapshot operations; the changes
    // not yet closed into a step are one first.
    bool undo();
    bool redo();

    // Any thread, without lock or allocation: a parameter changed, so the undo step stays open
    // until 50 ms have passed without a change and without an open gesture.
    void noteParameterChange() noexcept;

    // Whether changes are waiting for their undo step to close.
    bool isUndoStepOpen() const noexcept { return undoStepOpen.load(); }

    // Message thread: ends the gestures still open. A control torn down in the middle of a drag
    // never ends its own, and an open gesture holds its undo step open.
    void endOpenGestures();

    /** While it lives, holds stateLock and makes the parameter writes made meanwhile an undo step
        of their own: the changes before it are closed into theirs first, and its own are closed
        when it ends, together with what it changed of the undoable state (the name, paths and
        snapshots). One made while another lives is part of that one's step. For loads, snapshot
        recalls and resets. */
    class OwnUndoStep
    {
    public:
        explicit OwnUndoStep (VekParamBase& owner);
        ~OwnUndoStep();

    private:
        VekParamBase& owner;
        const juce::ScopedLock lock;
        const bool outermost;
        UndoableStateChange::State before;

        JUCE_DECLARE_NON_COPYABLE (OwnUndoStep)
    };

    // The live normalised value of a row.
    float getLiveValue (int row) const;

    // The normalised default of a row, in single precision.
    float getDefaultNormalised (int row) const;

    // Starts or restarts one of the timers so that it fires no earlier than the given time from
    // now; callable from any thread. JUCE's timer thread can fire a freshly started timer early
    // (by up to the time it had been sleeping), so timerCallback checks the deadline with
    // deadlineReached before acting.
    void startTimerAtLeast (int timerID, int milliseconds) noexcept;

    // In timerCallback: true when the timer's deadline has come; otherwise re-arms it for the
    // time left.
    bool deadlineReached (int timerID) noexcept;

    // The millisecond clock that the timers' deadlines are measured on. Tests set their own to
    // step time by hand; set it before the plug-in runs.
    using Clock = juce::uint32 (*)() noexcept;
    void setClock (Clock newClock) noexcept { clock.store (newClock); }

    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    std::unique_ptr<juce::UndoManager> undoManager;
    std::unique_ptr<ParameterTable> parameterTable;
    juce::StringArray parameterIds;

    // Set on the thread of a state load, read by the editor on the message thread.
    std::atomic<bool> busyFlag { false };
    juce::Value recalling { juce::var (false) };

    // Read and written under stateLock only; the editor reads editorState instead.
    juce::Value outLock { juce::var (false) };

    // Held by every writer of the parameter state's tree and of the undo manager: snapshot
    // operations, undo steps, state reads and writes (any thread) and the parameter state's own
    // copy of parameter values into its tree; recursive.
    juce::CriticalSection stateLock;

    // What the editor shows of the preset name, the active snapshot and the output lock.
    EditorStateHandOver editorState;

    // What an undo step holds besides the parameter values, read and put back under stateLock.
    // Putting back sets only what the change holds, changes only what differs and starts no
    // undo step.
    virtual UndoableStateChange::State readUndoableState() const = 0;
    virtual void restoreUndoableState (const UndoableStateChange::Change& change) = 0;

protected:
    // Builds the two snapshots from the defaults; called once the parameters exist.
    void createSnapshotTree();

    // Once the parameters exist: follows their gestures and starts the undo timer. Stopped
    // before the parameters go.
    void startUndoGrouping();
    void stopUndoGrouping();

    // Timer 0, on the message thread.
    void closeUndoStepWhenDue();

    float getSnapshotValue (const char* child, int row) const;
    void setSnapshotValue (const char* child, int row, double value);

private:
    static constexpr int numTimers = 3;

    void storeLiveValues (const char* child);
    void recallSnapshot (const char* child);
    void alignTreeWithLiveValue (int row);

    // Records the open step's changes and begins a new step.
    void closeUndoStep();

    // Adds to the current step the parameter values that differ from historyValues, each with the
    // value it had there, and takes them as the history's.
    void recordParameterChanges();

    // The parameter values at the history's current point are the tree's.
    void takeHistoryValues();

    // A parameter's child of the parameter state's tree.
    juce::ValueTree parameterTree (int row) const;

    // Adds to the current step what it changed of the undoable state since `before`, if anything.
    void recordStateChange (const UndoableStateChange::State& before);

    // The preset as the history holds it at its current point takes any change made since
    // outside the history.
    void keepPresetChangesOutsideHistory();

    void restoreStateChange (const UndoableStateChange::Change& change);

    // From the parameters, on the thread of the gesture (the message thread for the editor's).
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    // OwnUndoSteps alive, under stateLock.
    int ownUndoStepDepth = 0;

    // The plain parameter values at the history's current point, as the tree holds them; under
    // stateLock.
    std::array<juce::var, ParameterTable::numParameters> historyValues;

    // The preset at the history's current point, shared with the steps on either side that
    // changed it; under stateLock.
    std::shared_ptr<UndoableStateChange::Preset> historyPreset = std::make_shared<UndoableStateChange::Preset>();

    // Written on any thread.
    std::atomic<bool> undoStepOpen { false };
    std::array<std::atomic<bool>, ParameterTable::numParameters> gestureOpen {};
    std::atomic<int> openGestures { 0 };

    // Millisecond-counter time at which each timer may act; written by any thread.
    std::array<std::atomic<juce::uint32>, numTimers> timerDeadlines {};
    std::atomic<Clock> clock { &juce::Time::getMillisecondCounter };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekParamBase)
};

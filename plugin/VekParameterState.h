#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's parameter state: JUCE's, except that the periodic copy of parameter values into
    its tree, which goes through the undo manager, holds the given lock.

    Every other writer of that tree and undo manager (state loads on any thread, snapshot
    operations, undo and redo) holds the same lock; JUCE's own timer would copy without it, so a
    state load on a host thread could corrupt the undo manager and the tree's listener list.
    The copy runs every 100 ms on the message thread.
*/
class VekParameterState : public juce::AudioProcessorValueTreeState
{
public:
    VekParameterState (juce::AudioProcessor& processorToConnectTo, juce::UndoManager* undoManagerToUse,
                       juce::CriticalSection& treeLockToUse);

private:
    void timerCallback() override;

    juce::CriticalSection& treeLock;

    JUCE_DECLARE_NON_COPYABLE (VekParameterState)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's parameter state: JUCE's, except that the periodic copy of parameter values into
    its tree holds the given lock, and that the tree keeps no undo history (the processor's undo
    grouping records each step's values itself).

    Every other writer of that tree and of the undo manager (state loads on any thread, snapshot
    operations, undo and redo) holds the same lock; JUCE's own timer would copy without it, so a
    state load on a host thread could corrupt the tree's listener list. The copy runs every
    100 ms on the message thread.
*/
class VekParameterState : public juce::AudioProcessorValueTreeState
{
public:
    VekParameterState (juce::AudioProcessor& processorToConnectTo, juce::CriticalSection& treeLockToUse);

private:
    void timerCallback() override;

    juce::CriticalSection& treeLock;

    JUCE_DECLARE_NON_COPYABLE (VekParameterState)
};

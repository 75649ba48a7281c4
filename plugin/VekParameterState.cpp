#include "plugin/VekParameterState.h"

VekParameterState::VekParameterState (juce::AudioProcessor& processorToConnectTo, juce::CriticalSection& treeLockToUse)
    : juce::AudioProcessorValueTreeState (processorToConnectTo, nullptr), treeLock (treeLockToUse)
{
}

// JUCE's timer keeps the interval its constructor set (10 Hz). copyState is the one public call
// that copies the parameter values into the tree; the copy it returns is not needed.
void VekParameterState::timerCallback()
{
    const juce::ScopedLock lock (treeLock);
    copyState();
}

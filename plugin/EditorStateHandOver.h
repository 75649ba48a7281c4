#pragma once

#include <juce_events/juce_events.h>

/** The preset name, the active snapshot and the output lock as the editor shows them, handed
    from the thread that changes them to the message thread.

    Written by the processor, under its state lock, on the thread of the change: a host's state
    load (any thread), a preset load, a snapshot switch or an editor command (message thread).
    Read by the editor on the message thread, woken by the change message every write sends.
    The processor's own values are juce::Values, whose text and notifications are not safe to
    share between threads: the editor reads only the copies kept here, under this object's lock.
*/
class EditorStateHandOver : public juce::ChangeBroadcaster
{
public:
    struct Shown
    {
        juce::String presetName;
        int snapshotIndex = 0;
        bool outputLocked = false;
    };

    // Any thread.
    void setPresetName (const juce::String& name);
    void setSnapshotIndex (int index);
    void setOutputLocked (bool locked);

    // The latest of each, taken together.
    Shown read() const;

private:
    template <typename Write>
    void change (Write&& write);

    mutable juce::SpinLock lock;
    Shown shown;
};

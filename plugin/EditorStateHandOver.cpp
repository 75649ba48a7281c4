/*
 * Each setter changes its field under the spin lock, then sends the change message outside it.
 * read copies all three fields under the same lock, so they come as one consistent set.
 */
#include "plugin/EditorStateHandOver.h"

template <typename Write>
void EditorStateHandOver::change (Write&& write)
{
    {
        const juce::SpinLock::ScopedLockType scoped (lock);
        write (shown);
    }

    sendChangeMessage();
}

void EditorStateHandOver::setPresetName (const juce::String& name)
{
    change ([&] (Shown& s) { s.presetName = name; });
}

void EditorStateHandOver::setSnapshotIndex (int index)
{
    change ([&] (Shown& s) { s.snapshotIndex = index; });
}

void EditorStateHandOver::setOutputLocked (bool locked)
{
    change ([&] (Shown& s) { s.outputLocked = locked; });
}

EditorStateHandOver::Shown EditorStateHandOver::read() const
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    return shown;
}

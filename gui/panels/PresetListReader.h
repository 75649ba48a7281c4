#pragma once

#include "plugin/DiskThread.h"
#include "gui/panels/PresetList.h"

#include <juce_events/juce_events.h>

/** Reads preset lists off the message thread, so that the message thread never waits for the
    disk, and keeps the last list read: while its folder is unchanged, a request is answered with
    it after one status query per folder walked instead of a new walk.

    Requests come from the message thread and are answered there, in the order they came, each
    with the list of its folder as the folder was after the request. A thread reads while
    requests wait and ends when none is left; it also makes the default preset folder where a
    request for it finds it missing, before it looks at the folder.

    Destroying the reader drops the answers not yet given and returns at once. A walk stuck in the
    file system (a stalled network share) is left to end on its own: it touches nothing but the
    state it shares with the reader, drops its list, and its thread ends with it.
*/
class PresetListReader
{
public:
    using Answer = std::function<void (const std::shared_ptr<const PresetList>&)>;

    PresetListReader();
    ~PresetListReader();

    // With `isDefaultFolder`, the folder is the default preset folder, made first (with the
    // folders above it) when it is missing.
    void request (const juce::String& folder, Answer answer, bool isDefaultFolder = false);

    // The list read last if it is the folder's, else nullptr; it may be out of date.
    std::shared_ptr<const PresetList> lastListOf (const juce::String& folder) const;

    // Whether a request still waits for its answer.
    bool isAnswering() const;

private:
    // What the reading thread shares with the reader; the thread owns it too, so it outlives a
    // reader destroyed while a walk is under way.
    struct Shared;

    std::shared_ptr<Shared> shared;
    DiskThread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListReader)
};

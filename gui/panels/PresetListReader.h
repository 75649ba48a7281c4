#pragma once

#include "gui/panels/PresetList.h"

#include <juce_events/juce_events.h>

#include <vector>

/** Reads preset lists on a thread of its own, so that the message thread never waits for the
    disk, and keeps the last list read: while its folder is unchanged, a request is answered with
    it after one status query per folder walked instead of a new walk.

    Requests come from the message thread and are answered there, in the order they came, each
    with the list of its folder as the folder was after the request. Destroying the reader ends a
    walk under way and drops the answers not yet given.
*/
class PresetListReader : private juce::Thread,
                         private juce::AsyncUpdater
{
public:
    using Answer = std::function<void (const std::shared_ptr<const PresetList>&)>;

    PresetListReader();
    ~PresetListReader() override;

    void request (const juce::String& folder, Answer answer);

    // The list read last if it is the folder's, else nullptr; it may be out of date.
    std::shared_ptr<const PresetList> lastListOf (const juce::String& folder) const;

    // Whether a request still waits for its answer.
    bool isAnswering() const;

private:
    struct Request
    {
        juce::String folder;
        Answer answer;
        juce::uint64 number;
        std::shared_ptr<const PresetList> list; // set by the reader's thread
    };

    void run() override;
    void handleAsyncUpdate() override;

    // Reads the list for the oldest request without one; false when there is none, or when the
    // thread is asked to end.
    bool readNext();
    std::shared_ptr<const PresetList> listOf (const juce::String& folder);

    // Guards the members below: the message thread adds requests and takes the answered ones,
    // the reader's thread fills in their lists and replaces the last list.
    juce::CriticalSection lock;
    std::vector<Request> requests;
    juce::uint64 nextNumber = 0;
    std::shared_ptr<const PresetList> lastList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListReader)
};

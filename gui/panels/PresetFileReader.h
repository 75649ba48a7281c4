#pragma once

#include "plugin/DiskThread.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** Reads preset files off the message thread, so that the message thread never waits for the
    disk.

    A request comes from the message thread and is answered there, with the file's document
    element or the reason it has none. Only the request made last is answered: one still being
    read when the next comes is dropped. Each is read on a thread of its own, so a file stuck in
    the file system (a stalled network share) holds up none after it.

    Destroying the reader drops the answer not yet given and returns at once; a read still under
    way ends on its own and touches nothing but the state it shares with the reader.
*/
class PresetFileReader
{
public:
    struct Preset
    {
        juce::File file;
        std::unique_ptr<juce::XmlElement> state; // nullptr when unreadable or not well-formed XML
        juce::String failure;                    // then why, in lower case
    };

    using Answer = std::function<void (const Preset&)>;

    PresetFileReader();
    ~PresetFileReader();

    void read (const juce::File& file, Answer answer);

    // Whether the request made last still waits for its answer.
    bool isReading() const;

private:
    // What the reading threads share with the reader; each thread owns it too, so it outlives a
    // reader destroyed while a file is read.
    struct Shared;

    std::shared_ptr<Shared> shared;
    DiskThread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFileReader)
};

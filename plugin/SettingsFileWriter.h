#pragma once

#include "plugin/DiskThread.h"
#include "plugin/SettingsFile.h"

#include <memory>

/** Writes an instance's settings changes into the settings file on a thread of its own, so that
    whoever hands a change over (the message thread) never waits for the disk or the lock.

    A change that cannot be written (the lock held by another process, the file system stalled or
    failing) is kept and tried again, after a pause that grows from half a second to half a
    minute, until it is written; a later change is added to it. Destroying the writer leaves a
    save under way, or still to be tried again, to carry on by itself.
*/
class SettingsFileWriter
{
public:
    SettingsFileWriter();
    ~SettingsFileWriter();

    // Adds the change to what is to be written into the settings file in that home folder, and
    // returns at once. Only the instance's thread that makes changes calls this.
    void write (const juce::File& home, const SettingsFile::Change& change);

    // Until every change handed over has been written and nothing is being tried (true), or at
    // most the given time.
    bool waitUntilWritten (int timeoutMilliseconds);

    // Until an attempt to write every change handed over so far has ended, or at most the given
    // time; whether nothing remains to be written.
    bool waitUntilTried (int timeoutMilliseconds);

private:
    struct Pending;
    std::shared_ptr<Pending> pending;
    DiskThread thread;

    JUCE_DECLARE_NON_COPYABLE (SettingsFileWriter)
};

#pragma once

#include "plugin/SettingsFile.h"

#include <chrono>
#include <optional>

/** The one thread of this process that reads and writes the settings file, however many
    instances opened and closed: whoever hands it a change or asks for a read (the message
    thread, a host's thread making an instance) never waits for the disk or the lock longer than
    it chooses.

    It carries every instance's unwritten change, closed ones' included, later changes of a
    setting taking the place of earlier ones, and ends once nothing is left to write. A change
    that cannot be written for a passing reason (the lock held by another process, the file
    system stalled or failing) is tried again, after a pause that grows from half a second to half
    a minute. One that cannot be written until the user acts (the file or its folder read-only,
    something other than a regular file at its path) is kept but not tried again: the next change
    carries it. A read asked for meanwhile goes before a save waiting for the lock, and hands its
    values over before the file is put right, which waits for the lock like a save.

    Where no thread can be started (the user's limit of threads reached), nothing is lost: what
    was handed over waits for the next change or read to start the thread again.

    When the process ends, the thread stops at its next step, and the end waits for it at most as
    long as the lock's bound, so that it never runs on into what the process takes down.
*/
struct SettingsFileWriter
{
    // Adds the change to what is to be written into the settings file in that home folder, and
    // returns at once. Any thread.
    static void write (const juce::File& home, const SettingsFile::Change& change);

    // The settings as the file in that home folder holds them, with every change of this process
    // that is still to be written in place of the older ones the file holds; the file is put
    // right afterwards where needed. Nothing when the read has not ended by the deadline; the
    // defaults with those changes, at once, when no thread can be started. Any thread.
    static std::optional<SettingsFile::Values> read (const juce::File& home, const SettingsFile::Values& defaults,
                                                     std::chrono::steady_clock::time_point deadline);

    // Until nothing handed over for that home folder is left to write or to try again, a read of
    // the file and the repair it needs included, or at most the given time; whether all of it is
    // written, the repair too.
    static bool waitUntilWritten (const juce::File& home, int timeoutMilliseconds);

    // Until an attempt to write everything handed over so far for that home folder has ended, or
    // at most the given time; whether all of it is written.
    static bool waitUntilTried (const juce::File& home, int timeoutMilliseconds);
};

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A folder whose listing stalls, as on a network share that stopped answering: a FUSE file
    system mounted by this process, holding one file, directly or in folders below it (given as
    a relative path, "a/b/p.vekpreset"). Every listing of a folder waits the stall time (or until
    released) before it answers; looking up and reading the file answer at once. Told so, looking
    up the attributes of a folder or the file stalls too (the kernel keeps no attributes or names,
    so every status query, open and step of a path lookup below the folder asks for them).

    Unmounted when destroyed, also after a failed test; the mount is made through fusermount3's
    automatic unmount, so a process that dies leaves no mount behind either.
*/
class StallingFolder
{
public:
    enum Operations
    {
        listings = 1,
        attributes = 2
    };

    StallingFolder (const juce::String& filePath, const juce::String& fileContent, int stallMilliseconds);
    ~StallingFolder();

    // Empty when mounted, else why not (no /dev/fuse, no permission, no FUSE library).
    juce::String whyNotMounted() const;

    juce::File folder() const;

    // Until a listing is under way and stalled, at most the given time; returns whether one is.
    bool waitForStalledListing (int timeoutMilliseconds);

    // Ends the stall of the operations under way and of those to come.
    void release();

    // From now on the given operations (a combination of Operations, 0 for none) stall, until
    // released; at first, listings alone do.
    void stall (int operations);

    // Until an operation of any kind is under way and stalled, at most the given time; returns
    // whether one is.
    bool waitForStall (int timeoutMilliseconds);

private:
    struct FileSystem;
    std::unique_ptr<FileSystem> fileSystem;

    JUCE_DECLARE_NON_COPYABLE (StallingFolder)
};

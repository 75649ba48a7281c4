#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A folder whose file system stalls while a file is put in place, as a network share that
    stops answering does: a FUSE file system mounted by this process, holding files in memory.
    The rename onto a chosen name, or the fsync of a file about to be renamed onto it, waits the
    stall time (or until released) before it answers; everything else answers at once (but waits
    behind a stalled request, as one server does).

    Unmounted when destroyed; the mount is made through fusermount3's automatic unmount, so a
    process that dies leaves no mount behind either.
*/
class StallingOutputFolder
{
public:
    enum class Stalled
    {
        renameOnto, // the rename of any file onto the name
        fsyncFor    // the fsync of a hidden temporary file of the name (".NAME.tmp-...")
    };

    StallingOutputFolder (Stalled what, const juce::String& name, int stallMilliseconds);
    ~StallingOutputFolder();

    // Empty when mounted, else why not (no /dev/fuse, no permission, no FUSE library).
    juce::String whyNotMounted() const;

    juce::File folder() const;

    // Until the stalled request has arrived, at most the given time; returns whether it has.
    bool waitForStall (int timeoutMilliseconds);

    // Ends the stall: the stalled request answers now, or at once when it comes.
    void release();

private:
    struct FileSystem;
    std::unique_ptr<FileSystem> fileSystem;

    JUCE_DECLARE_NON_COPYABLE (StallingOutputFolder)
};

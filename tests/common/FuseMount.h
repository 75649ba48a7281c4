#pragma once

#include <juce_core/juce_core.h>

#include <memory>

struct fuse_operations;

/** A FUSE file system mounted by this process, at a new folder of its own in the temporary
    directory, its requests answered on a thread of its own. The answers get `privateData` through
    fuse_get_context().

    Unmounted, and its folder removed, when destroyed; the mount is made through fusermount3's
    automatic unmount, so a process that dies leaves no mount behind either.
*/
class FuseMount
{
public:
    // Sets the functions that answer the requests, in operations cleared first.
    using Answers = void (*) (fuse_operations& operations);

    // `options` are given to libfuse as "-o" options, after auto_unmount. Without libfuse3 in
    // the build, nothing is mounted and `answer` is not called.
    FuseMount (const juce::String& name, Answers answer, void* privateData, const juce::String& options = {});
    ~FuseMount();

    // Empty when mounted, else why not (no /dev/fuse, no permission, no FUSE library).
    juce::String whyNotMounted() const;

    juce::File folder() const;

private:
    struct Session;
    std::unique_ptr<Session> session;
    juce::File mountPoint;
    juce::String failure;

    JUCE_DECLARE_NON_COPYABLE (FuseMount)
};

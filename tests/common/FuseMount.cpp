#include "FuseMount.h"

#if TAVREL_TEST_FUSE
 #define FUSE_USE_VERSION 31
 #include <fuse.h>
#endif

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

struct FuseMount::Session
{
#if TAVREL_TEST_FUSE
    struct fuse* fuse = nullptr;
    std::thread loop;
#endif
};

#if TAVREL_TEST_FUSE
namespace
{
    juce::String describeErrno()
    {
        return juce::String (std::strerror (errno));
    }

    // mkdtemp picks and creates the name in one step, so mounts made side by side never share it.
    juce::File makeMountPoint (const juce::String& name)
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile (name + "-XXXXXX").getFullPathName().toStdString();
        return mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
    }

    // A process that dies leaves the unmounting to fusermount3.
    struct fuse* makeFuse (const juce::String& name, FuseMount::Answers answer, void* privateData, const juce::String& options)
    {
        fuse_operations operations {};
        answer (operations);

        const auto program = name.toStdString();
        const auto allOptions = (options.isEmpty() ? "auto_unmount" : "auto_unmount," + options).toStdString();
        const char* arguments[] = { program.c_str(), "-o", allOptions.c_str() };
        fuse_args args = FUSE_ARGS_INIT (3, const_cast<char**> (arguments));
        auto* fuse = fuse_new (&args, &operations, sizeof (operations), privateData);
        fuse_opt_free_args (&args);
        return fuse;
    }

    // Detached from the tree, the file system ends its loop by itself once nothing uses it, so its
    // device is closed only after the loop is done with it.
    void detach (const juce::String& path)
    {
        if (umount2 (path.toRawUTF8(), MNT_DETACH) == 0)
            return;

        juce::ChildProcess unmounter;

        if (unmounter.start (juce::StringArray { "fusermount3", "-u", "-z", path }))
            unmounter.waitForProcessToFinish (10000);
    }
}
#endif

FuseMount::FuseMount (const juce::String& name, Answers answer, void* privateData, const juce::String& options)
{
#if TAVREL_TEST_FUSE
    if (access ("/dev/fuse", R_OK | W_OK) != 0)
    {
        failure = "/dev/fuse cannot be opened (" + describeErrno() + ")";
        return;
    }

    mountPoint = makeMountPoint (name);

    if (mountPoint == juce::File())
    {
        failure = "no mount point could be made (" + describeErrno() + ")";
        return;
    }

    auto* fuse = makeFuse (name, answer, privateData, options);

    if (fuse == nullptr)
    {
        failure = "the FUSE library refused the options";
        return;
    }

    if (fuse_mount (fuse, mountPoint.getFullPathName().toRawUTF8()) != 0)
    {
        failure = "mounting at " + mountPoint.getFullPathName() + " failed";
        fuse_destroy (fuse);
        return;
    }

    session = std::make_unique<Session>();
    session->fuse = fuse;
    session->loop = std::thread ([fuse] { fuse_loop (fuse); });
#else
    juce::ignoreUnused (name, answer, privateData, options);
    failure = "the tests were built without libfuse3";
#endif
}

FuseMount::~FuseMount()
{
#if TAVREL_TEST_FUSE
    if (session != nullptr)
    {
        detach (mountPoint.getFullPathName());
        session->loop.join();
        fuse_unmount (session->fuse);
        fuse_destroy (session->fuse);
    }
#endif

    // Only an empty folder is removed: never anything through a mount still there.
    if (mountPoint != juce::File())
        rmdir (mountPoint.getFullPathName().toRawUTF8());
}

juce::String FuseMount::whyNotMounted() const
{
    return failure;
}

juce::File FuseMount::folder() const
{
    return mountPoint;
}

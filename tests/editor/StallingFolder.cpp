/*
 * Serves one file, at a given path below a FUSE mount, whose folder listings and, when set,
 * attribute lookups block until a stall time passes or the test releases them. FileSystem owns the
 * mount, and the static FUSE callbacks find it through the context's private data. The test thread
 * and those callbacks share one mutex and one condition variable. Each change of the stall
 * counters, the open listings or the release flag notifies, and the wait methods watch for these
 * changes. The destructor releases every stall and waits, at most the stall time, for open
 * listings to close before the mount goes.
 */
#include "StallingFolder.h"

#include "common/FuseMount.h"

#if TAVREL_TEST_FUSE
 #define FUSE_USE_VERSION 31
 #include <fuse.h>
#endif

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

struct StallingFolder::FileSystem
{
    FileSystem (const juce::String& path, const juce::String& fileContent, int stallMilliseconds)
        : filePath ("/" + path.toStdString()), content (fileContent.toStdString()), stall (stallMilliseconds),
          // The kernel keeps no attributes or names, so that each lookup reaches the file system
          // and stalls when told to.
          mount ("tavrel-stalling-folder", answer, this, "attr_timeout=0,entry_timeout=0,negative_timeout=0")
    {
    }

    // opendir passes 1 and releasedir passes -1, and the 0 it returns is the callback's result;
    // the notify lets the destructor see the count reach 0.
    int countListings (int change)
    {
        const std::lock_guard<std::mutex> locked (lock);
        openListings += change;
        changed.notify_all();
        return 0;
    }

    // An operation of a kind that stalls waits here: the stall time, or until released.
    void stallIfStalled (int operation)
    {
        std::unique_lock<std::mutex> locked (lock);

        // stalledOperations is a bit set of Operations: 3 stalls listings and attributes, 0 stalls
        // nothing.
        if ((stalledOperations & operation) == 0)
            return;

        // Any stalled kind other than listings is counted as a lookup.
        auto& stalled = operation == listings ? stalledListings : stalledLookups;
        // Counted and notified before waiting, so that waitForStall and waitForStalledListing
        // return while this operation is still blocked.
        ++stalled;
        changed.notify_all();
        // Once released, the predicate holds, so this and every later stalled operation pass at
        // once until stall() clears the flag.
        changed.wait_for (locked, stall, [this] { return released; });
        --stalled;
    }

    const std::string filePath, content; // the path from the root, "/a/b/p.vekpreset"
    const std::chrono::milliseconds stall;

    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int stalledOperations = listings;
    int stalledListings = 0, stalledLookups = 0, openListings = 0;

    // Last, so that it goes first, while what it answers with is still there.
    FuseMount mount;

    // Sets the functions below (none when built without libfuse3).
    static void answer (fuse_operations& operations);

#if TAVREL_TEST_FUSE
    // The file system's answers, on the thread of its loop.
    static FileSystem& current()    { return *static_cast<FileSystem*> (fuse_get_context()->private_data); }
    static bool isFile (const char* path)    { return current().filePath == path; }
    static bool isFolder (const char* path);
    static int getAttributes (const char* path, struct stat* status, fuse_file_info*);
    static int readFolder (const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags);
    static int openFile (const char* path, fuse_file_info*)    { return isFile (path) ? 0 : -ENOENT; }
    static int openFolder (const char*, fuse_file_info*)    { return current().countListings (1); }
    static int closeFolder (const char*, fuse_file_info*)    { return current().countListings (-1); }
    static int readFile (const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*);
#endif
};

#if TAVREL_TEST_FUSE
// The root and the folders on the way to the file.
bool StallingFolder::FileSystem::isFolder (const char* path)
{
    // For "/a/b/p.vekpreset", "/a" is a folder because its length is 2 and file[2] is '/'. "/ab"
    // is not, and the file's own path is not either, because its length is not below the size.
    const auto& file = current().filePath;
    const auto length = std::strlen (path);

    return std::strcmp (path, "/") == 0
        || (length < file.size() && file.compare (0, length, path) == 0 && file[length] == '/');
}

int StallingFolder::FileSystem::getAttributes (const char* path, struct stat* status, fuse_file_info*)
{
    *status = {};
    // Stalls for any path, missing ones included, before anything is answered.
    current().stallIfStalled (attributes);

    if (isFolder (path))
    {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    }

    if (! isFile (path))
        return -ENOENT;

    status->st_mode = S_IFREG | 0644;
    status->st_nlink = 1;
    status->st_size = (off_t) current().content.size();
    return 0;
}

int StallingFolder::FileSystem::readFolder (const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    // An unknown path fails here, before the stall, so it never blocks.
    if (! isFolder (path))
        return -ENOENT;

    current().stallIfStalled (listings);

    // The next step on the way to the file.
    const auto& file = current().filePath;
    // With "/" the start is 1 and the entry is "a". With "/a/b" the start is 5 and find returns
    // npos, so the length runs past the end, and substr clamps it to give "p.vekpreset".
    const auto start = std::strcmp (path, "/") == 0 ? 1 : std::strlen (path) + 1;
    const auto entry = file.substr (start, file.find ('/', start) - start);

    for (const auto* name : { ".", "..", entry.c_str() })
        fill (buffer, name, nullptr, 0, (fuse_fill_dir_flags) 0);

    return 0;
}

int StallingFolder::FileSystem::readFile (const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    const auto& content = current().content;

    if (! isFile (path))
        return -ENOENT;

    // An offset at or past the end reads 0 bytes, which ends the read.
    if ((size_t) offset >= content.size())
        return 0;

    // With 10 bytes of content, offset 4 and size 4096, 6 bytes are copied.
    const auto count = std::min (size, content.size() - (size_t) offset);
    std::memcpy (buffer, content.data() + offset, count);
    return (int) count;
}

void StallingFolder::FileSystem::answer (fuse_operations& operations)
{
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.open = openFile;
    operations.opendir = openFolder;
    operations.releasedir = closeFolder;
    operations.read = readFile;
}
#else
void StallingFolder::FileSystem::answer (fuse_operations&)
{
}
#endif

StallingFolder::StallingFolder (const juce::String& filePath, const juce::String& fileContent, int stallMilliseconds)
    : fileSystem (std::make_unique<FileSystem> (filePath, fileContent, stallMilliseconds))
{
}

StallingFolder::~StallingFolder()
{
    // Released first so that stalled listings return and can close.
    release();

    // The listing closed last must reach the file system before it goes.
    std::unique_lock<std::mutex> locked (fileSystem->lock);
    // The wait's result is ignored: after the stall time the destructor goes on anyway.
    fileSystem->changed.wait_for (locked, fileSystem->stall, [this] { return fileSystem->openListings == 0; });
}

juce::String StallingFolder::whyNotMounted() const
{
    return fileSystem->mount.whyNotMounted();
}

juce::File StallingFolder::folder() const
{
    return fileSystem->mount.folder();
}

bool StallingFolder::waitForStalledListing (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> locked (fileSystem->lock);
    // Only listings count here; stalled attribute lookups do not.
    return fileSystem->changed.wait_for (locked, std::chrono::milliseconds (timeoutMilliseconds),
                                         [this] { return fileSystem->stalledListings > 0; });
}

void StallingFolder::release()
{
    const std::lock_guard<std::mutex> locked (fileSystem->lock);
    fileSystem->released = true;
    fileSystem->changed.notify_all();
}

void StallingFolder::stall (int operations)
{
    const std::lock_guard<std::mutex> locked (fileSystem->lock);
    fileSystem->stalledOperations = operations;
    // Clearing released makes the next operations of the given kinds stall. It does not notify, so
    // operations already waiting are unaffected.
    fileSystem->released = false;
}

bool StallingFolder::waitForStall (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> locked (fileSystem->lock);
    return fileSystem->changed.wait_for (locked, std::chrono::milliseconds (timeoutMilliseconds),
                                         [this] { return fileSystem->stalledListings + fileSystem->stalledLookups > 0; });
}

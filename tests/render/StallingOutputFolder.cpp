/*
 * Serves an in-memory folder through FUSE, keeping each file in a map keyed by its path with a
 * leading slash, such as "/out.wav". The static callbacks run on the file system's loop thread and
 * find their instance through the FUSE context's private data. rename and fsync check isStalled,
 * and the first matching request blocks in stallOnce. That wait uses a mutex and condition
 * variable shared with the test thread's waitForStall and release. Without TAVREL_TEST_FUSE,
 * answer installs no callbacks.
 */
#include "StallingOutputFolder.h"

#include "common/FuseMount.h"

#if TAVREL_TEST_FUSE
 // fuse.h needs the API version defined before it is included; 31 selects the libfuse 3 interface,
 // whose readdir and rename signatures the callbacks below use.
 #define FUSE_USE_VERSION 31
 #include <fuse.h>
#endif

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

struct StallingOutputFolder::FileSystem
{
    struct Node
    {
        std::string data;
        // Permission bits only, always masked to 07777; getAttributes adds the regular-file type.
        mode_t mode;
        uid_t owner;
        gid_t group;
    };

    // The mount is handed this, which current() casts back from the FUSE context's private data.
    FileSystem (Stalled whatIn, const juce::String& nameIn, int stallMilliseconds)
        : what (whatIn), name (nameIn.toStdString()), stall (stallMilliseconds),
          mount ("tavrel-stalling-output", answer, this)
    {
    }

    bool isStalled (Stalled request, const std::string& path) const
    {
        const auto hidden = "/." + name + ".tmp-";
        // The rfind(hidden, 0) == 0 test is a prefix check. With name "out.wav", a rename onto
        // exactly "/out.wav" stalls for renameOnto, while the fsync of "/.out.wav.tmp-7f3" stalls
        // for fsyncFor.
        return request == what && (what == Stalled::renameOnto ? path == "/" + name : path.rfind (hidden, 0) == 0);
    }

    // The first stalled request waits here: the stall time, or until released.
    void stallOnce()
    {
        std::unique_lock<std::mutex> locked (lock);

        // Only the first matching request waits; stalled is never reset, so every later one
        // answers at once.
        if (stalled)
            return;

        stalled = true;
        // Wakes a test thread blocked in waitForStall.
        changed.notify_all();
        // The predicate makes a release that came earlier end the wait at once. The lock is
        // dropped while waiting, so release can take it.
        changed.wait_for (locked, stall, [this] { return released; });
    }

    const Stalled what;
    const std::string name;
    const std::chrono::milliseconds stall;

    std::mutex lock;
    std::condition_variable changed;
    // Both are guarded by lock and only ever go from false to true.
    bool stalled = false, released = false;

    // Touched only on the file system's own thread.
    std::map<std::string, Node> nodes;

    // Last, so that it goes first, while what it answers with is still there.
    FuseMount mount;

    // Sets the functions below (none when built without libfuse3).
    static void answer (fuse_operations& operations);

#if TAVREL_TEST_FUSE

    // The file system's answers, on the thread of its loop.
    static FileSystem& current()    { return *static_cast<FileSystem*> (fuse_get_context()->private_data); }
    static Node* find (const char* path);
    static int getAttributes (const char* path, struct stat* status, fuse_file_info*);
    static int readFolder (const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags);
    static int createFile (const char* path, mode_t mode, fuse_file_info*);
    static int openFile (const char* path, fuse_file_info*)    { return find (path) != nullptr ? 0 : -ENOENT; }
    static int readFile (const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*);
    static int writeFile (const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info*);
    static int truncateFile (const char* path, off_t size, fuse_file_info*);
    static int syncFile (const char* path, int, fuse_file_info*);
    static int renameFile (const char* from, const char* to, unsigned int flags);
    static int removeFile (const char* path)    { return current().nodes.erase (path) == 1 ? 0 : -ENOENT; }
    static int changeMode (const char* path, mode_t mode, fuse_file_info*);
    static int changeOwner (const char* path, uid_t owner, gid_t group, fuse_file_info*);
#endif
};

#if TAVREL_TEST_FUSE
StallingOutputFolder::FileSystem::Node* StallingOutputFolder::FileSystem::find (const char* path)
{
    auto& nodes = current().nodes;
    const auto node = nodes.find (path);
    return node != nodes.end() ? &node->second : nullptr;
}

int StallingOutputFolder::FileSystem::getAttributes (const char* path, struct stat* status, fuse_file_info*)
{
    *status = {};

    // The root is the only folder; no mkdir is installed, so every node lies directly under it.
    if (std::strcmp (path, "/") == 0)
    {
        status->st_mode = S_IFDIR | 0755;
        status->st_nlink = 2;
        return 0;
    }

    const auto* node = find (path);

    if (node == nullptr)
        return -ENOENT;

    status->st_mode = S_IFREG | node->mode;
    status->st_nlink = 1;
    status->st_size = (off_t) node->data.size();
    status->st_uid = node->owner;
    status->st_gid = node->group;
    return 0;
}

int StallingOutputFolder::FileSystem::readFolder (const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    if (std::strcmp (path, "/") != 0)
        return -ENOENT;

    fill (buffer, ".", nullptr, 0, (fuse_fill_dir_flags) 0);
    fill (buffer, "..", nullptr, 0, (fuse_fill_dir_flags) 0);

    for (const auto& [nodePath, node] : current().nodes)
        fill (buffer, nodePath.c_str() + 1, nullptr, 0, (fuse_fill_dir_flags) 0);

    return 0;
}

int StallingOutputFolder::FileSystem::createFile (const char* path, mode_t mode, fuse_file_info*)
{
    const auto* context = fuse_get_context();
    // An existing node of that path is replaced by an empty one. The mode is masked with the
    // caller's umask, so 0666 with umask 022 gives 0644, and the caller becomes the owner.
    current().nodes[path] = { {}, mode & 07777 & ~context->umask, context->uid, context->gid };
    return 0;
}

int StallingOutputFolder::FileSystem::readFile (const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    const auto* node = find (path);

    if (node == nullptr)
        return -ENOENT;

    // An offset at or past the end reads nothing, which the caller sees as end of file.
    if ((size_t) offset >= node->data.size())
        return 0;

    // For example, with 1000 bytes held, offset 600 and size 4096, 400 bytes are copied.
    const auto count = std::min (size, node->data.size() - (size_t) offset);
    std::memcpy (buffer, node->data.data() + offset, count);
    return (int) count;
}

int StallingOutputFolder::FileSystem::writeFile (const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    auto* node = find (path);

    if (node == nullptr)
        return -ENOENT;

    // A write past the end grows the data, and std::string fills any gap with zero bytes.
    if (node->data.size() < (size_t) offset + size)
        node->data.resize ((size_t) offset + size);

    std::memcpy (node->data.data() + offset, buffer, size);
    return (int) size;
}

int StallingOutputFolder::FileSystem::truncateFile (const char* path, off_t size, fuse_file_info*)
{
    auto* node = find (path);

    if (node == nullptr)
        return -ENOENT;

    // Shrinks, or extends with zero bytes.
    node->data.resize ((size_t) size);
    return 0;
}

int StallingOutputFolder::FileSystem::syncFile (const char* path, int, fuse_file_info*)
{
    // Nothing is held in a cache, so syncing writes nothing; this only stalls a matching request.
    if (current().isStalled (Stalled::fsyncFor, path))
        current().stallOnce();

    return 0;
}

int StallingOutputFolder::FileSystem::renameFile (const char* from, const char* to, unsigned int flags)
{
    auto& nodes = current().nodes;
    const auto node = nodes.find (from);

    if (node == nodes.end())
        return -ENOENT;

    // Any flag, such as RENAME_NOREPLACE, is refused before a stall can start.
    if (flags != 0)
        return -EINVAL;

    // The stall comes before the move, so during it the target still shows its old contents or is
    // absent.
    if (current().isStalled (Stalled::renameOnto, to))
        current().stallOnce();

    // The node is moved out before erase, which invalidates the iterator. nodes[to] then replaces
    // any existing target, as a POSIX rename does.
    auto moved = std::move (node->second);
    nodes.erase (node);
    nodes[to] = std::move (moved);
    return 0;
}

int StallingOutputFolder::FileSystem::changeMode (const char* path, mode_t mode, fuse_file_info*)
{
    auto* node = find (path);

    if (node == nullptr)
        return -ENOENT;

    node->mode = mode & 07777;
    return 0;
}

int StallingOutputFolder::FileSystem::changeOwner (const char* path, uid_t owner, gid_t group, fuse_file_info*)
{
    auto* node = find (path);

    if (node == nullptr)
        return -ENOENT;

    // An id of -1 leaves that id unchanged, as chown defines.
    if (owner != (uid_t) -1)
        node->owner = owner;

    if (group != (gid_t) -1)
        node->group = group;

    return 0;
}

void StallingOutputFolder::FileSystem::answer (fuse_operations& operations)
{
    // Only these twelve operations are set; any other is left as the mount passed it in.
    operations.getattr = getAttributes;
    operations.readdir = readFolder;
    operations.create = createFile;
    operations.open = openFile;
    operations.read = readFile;
    operations.write = writeFile;
    operations.truncate = truncateFile;
    operations.fsync = syncFile;
    operations.rename = renameFile;
    operations.unlink = removeFile;
    operations.chmod = changeMode;
    operations.chown = changeOwner;
}
#else
void StallingOutputFolder::FileSystem::answer (fuse_operations&)
{
}
#endif

StallingOutputFolder::StallingOutputFolder (Stalled what, const juce::String& name, int stallMilliseconds)
    : fileSystem (std::make_unique<FileSystem> (what, name, stallMilliseconds))
{
}

StallingOutputFolder::~StallingOutputFolder()
{
    // Wakes a request stalled in stallOnce so the loop can finish before the file system and its
    // mount are destroyed.
    release();
}

juce::String StallingOutputFolder::whyNotMounted() const
{
    return fileSystem->mount.whyNotMounted();
}

juce::File StallingOutputFolder::folder() const
{
    return fileSystem->mount.folder();
}

bool StallingOutputFolder::waitForStall (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> locked (fileSystem->lock);
    // Returns true at once if the stall has already begun, and false if the timeout passes first.
    return fileSystem->changed.wait_for (locked, std::chrono::milliseconds (timeoutMilliseconds), [this] { return fileSystem->stalled; });
}

void StallingOutputFolder::release()
{
    const std::lock_guard<std::mutex> locked (fileSystem->lock);
    // released stays set, so a stalled request that arrives later passes straight through.
    fileSystem->released = true;
    fileSystem->changed.notify_all();
}

#include "gui/panels/PresetList.h"

#include "gui/panels/PresetFiles.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>
#include <set>
#include <utility>

namespace
{
    // A folder that changed within one step of the file system's clock before it was stamped
    // may change again and keep the same time. Times in whole seconds come from file systems
    // that count in steps of up to two seconds (FAT); finer times step by a clock tick, a few
    // milliseconds.
    constexpr juce::int64 coarseTimeStepNs = 2'000'000'000, fineTimeStepNs = 100'000'000;

    juce::int64 nanoseconds (const timespec& t)
    {
        return (juce::int64) t.tv_sec * 1'000'000'000 + t.tv_nsec;
    }

    bool mayChangeUnseen (const timespec& changed, const timespec& walkStarted)
    {
        const auto step = changed.tv_nsec == 0 ? coarseTimeStepNs : fineTimeStepNs;
        return nanoseconds (changed) > nanoseconds (walkStarted) - step;
    }

    bool isHidden (const char* name)
    {
        return name[0] == '.';
    }

    bool isDotOrDotDot (const char* name)
    {
        return std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0;
    }

    std::string joinPath (const std::string& folder, const char* name)
    {
        return folder.back() == '/' ? folder + name : folder + '/' + name;
    }

    bool sameTime (const timespec& a, const timespec& b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    // Texts compared without regard to case, as juce::String::compareIgnoreCase orders them
    // (character by character in upper case); texts equal but for case keep one order from walk
    // to walk. `upperA` and `upperB` are the texts in upper case.
    int compareIgnoringCase (const juce::String& a, const juce::String& upperA, const juce::String& b, const juce::String& upperB)
    {
        const auto byKey = upperA.compare (upperB);
        return byKey != 0 ? byKey : a.compare (b);
    }

    int compareIgnoringCase (const juce::String& a, const juce::String& b)
    {
        return compareIgnoringCase (a, a.toUpperCase(), b, b.toUpperCase());
    }

    // The positions of the texts in the order compareIgnoringCase gives them.
    std::vector<int> orderIgnoringCase (const juce::StringArray& texts)
    {
        juce::StringArray keys;

        for (const auto& text : texts)
            keys.add (text.toUpperCase());

        std::vector<int> order ((size_t) texts.size());
        std::iota (order.begin(), order.end(), 0);

        std::sort (order.begin(), order.end(), [&keys, &texts] (int a, int b) {
            return compareIgnoringCase (texts.getReference (a), keys.getReference (a), texts.getReference (b), keys.getReference (b)) < 0;
        });
        return order;
    }

    juce::String folderOf (const juce::String& path)
    {
        return path.upToLastOccurrenceOf ("/", false, false);
    }

    // The list's order: the presets of the sub-folders, folder by folder, then those directly in
    // the folder (whose paths begin with `prefix`, the folder with a trailing separator).
    bool comesBefore (const juce::String& a, const juce::String& b, const juce::String& prefix)
    {
        const auto isTop = [&prefix] (const juce::String& path) { return path.lastIndexOfChar ('/') == prefix.length() - 1; };

        if (isTop (a) != isTop (b))
            return isTop (b);

        if (! isTop (a))
            if (const auto byFolder = compareIgnoringCase (folderOf (a), folderOf (b)); byFolder != 0)
                return byFolder < 0;

        return compareIgnoringCase (a, b) < 0;
    }

    struct DirectoryCloser
    {
        void operator() (DIR* directory) const    { closedir (directory); }
    };

    using OpenDirectory = std::unique_ptr<DIR, DirectoryCloser>;

    OpenDirectory openDirectory (const std::string& path)
    {
        return OpenDirectory (opendir (path.c_str()));
    }
}

// Breadth first, so that a walk cut short keeps the folders nearest the top. An entry's type
// comes from the listing itself where it can, and folders are told apart by device and inode
// instead of by resolved paths, so an entry costs the same at any depth.
class PresetList::Walk
{
public:
    Walk (PresetList& l, const std::function<bool()>& stop) : list (l), shouldStop (stop)
    {
        clock_gettime (CLOCK_REALTIME, &started);
    }

    // False when stopped.
    bool run (const juce::File& root)
    {
        struct stat status;
        const auto rootPath = root.getFullPathName();

        if (stat (rootPath.toRawUTF8(), &status) != 0 || ! S_ISDIR (status.st_mode))
            return true;

        addFolder (rootPath.toStdString(), rootPath, {}, 0, status);

        for (size_t i = 0; i < folders.size() && ! list.tooManyEntries; ++i)
            if (! readFolder (i))
                return false;

        list.stampsTellChanges = std::none_of (list.stamps.begin(), list.stamps.end(), [this] (const FolderStamp& stamp) {
            return mayChangeUnseen (stamp.changed, started);
        });

        fillList();
        return true;
    }

private:
    // Stamped in the same order: folders[i] is list.stamps[i].
    struct Folder
    {
        std::string path;
        juce::String fullPath, label;
        int depth;
        bool read = false;
        juce::StringArray presetPaths;
    };

    void addFolder (std::string path, const juce::String& fullPath, const juce::String& label, int depth, const struct stat& status)
    {
        entered.insert ({ status.st_dev, status.st_ino });
        list.stamps.push_back ({ path, status.st_dev, status.st_ino, status.st_ctim });
        folders.push_back ({ std::move (path), fullPath, label, depth, false, {} });
    }

    bool readFolder (size_t index)
    {
        folders[index].read = true;
        const auto directory = openDirectory (folders[index].path);

        if (directory == nullptr)
            return true;

        while (const auto* entry = readdir (directory.get()))
        {
            if (isDotOrDotDot (entry->d_name))
                continue;

            if (shouldStop())
                return false;

            if (entriesRead == maxEntries)
            {
                list.tooManyEntries = true;
                return true;
            }

            ++entriesRead;
            addEntry (index, dirfd (directory.get()), *entry);
        }

        return true;
    }

    // Only links and entries of unknown type need a status query to tell a folder from a file;
    // a folder's status identifies it, so it is entered once however many links lead to it.
    void addEntry (size_t parent, int descriptor, const dirent& entry)
    {
        struct stat status;
        auto hasStatus = false;
        auto isFolder = entry.d_type == DT_DIR;

        if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN)
        {
            hasStatus = fstatat (descriptor, entry.d_name, &status, 0) == 0;
            isFolder = hasStatus && S_ISDIR (status.st_mode);
        }

        if (! isFolder)
        {
            addPreset (parent, entry.d_name);
            return;
        }

        if (isHidden (entry.d_name)
            || (! hasStatus && fstatat (descriptor, entry.d_name, &status, 0) != 0)
            || entered.count ({ status.st_dev, status.st_ino }) != 0)
            return;

        if (folders[parent].depth == maxDepth)
        {
            list.tooDeep = true;
            return;
        }

        // Named by its path below the preset folder, so folders of one name at different places
        // are told apart.
        const juce::String name { juce::CharPointer_UTF8 (entry.d_name) };
        const auto& above = folders[parent];
        const auto label = above.depth == 0 ? name : above.label + "/" + name;
        addFolder (joinPath (above.path, entry.d_name), childPath (parent, name), label, above.depth + 1, status);
    }

    void addPreset (size_t parent, const char* fileName)
    {
        // Hidden presets are listed inside sub-folders only.
        if (folders[parent].depth == 0 && isHidden (fileName))
            return;

        const juce::String name { juce::CharPointer_UTF8 (fileName) };

        if (PresetFiles::isPresetName (name))
            folders[parent].presetPaths.add (childPath (parent, name));
    }

    juce::String childPath (size_t parent, const juce::String& name) const
    {
        return juce::File::addTrailingSeparator (folders[parent].fullPath) + name;
    }

    void fillList()
    {
        juce::StringArray subFolderPaths;

        for (size_t i = 1; i < folders.size(); ++i)
            subFolderPaths.add (folders[i].fullPath);

        for (const auto position : orderIgnoringCase (subFolderPaths))
        {
            const auto index = (size_t) position + 1;

            // Folders the walk found but had no room left to read are left out with the rest.
            if (! folders[index].read)
                continue;

            list.subFolders.push_back ({ folders[index].label, folders[index].presetPaths.size() });
            addPresetsOf (index);
        }

        addPresetsOf (0);
    }

    void addPresetsOf (size_t index)
    {
        const auto& paths = folders[index].presetPaths;

        for (const auto preset : orderIgnoringCase (paths))
        {
            list.presetPaths.add (paths[preset]);
            list.presetNames.add (juce::File::createFileWithoutCheckingPath (paths[preset]).getFileNameWithoutExtension());
        }
    }

    PresetList& list;
    const std::function<bool()>& shouldStop;
    timespec started {};
    std::vector<Folder> folders;
    std::set<std::pair<dev_t, ino_t>> entered;
    int entriesRead = 0;
};

std::shared_ptr<const PresetList> PresetList::read (const juce::String& folder, const std::function<bool()>& shouldStop)
{
    auto list = std::make_shared<PresetList>();
    list->folder = folder;
    const auto root = PresetFiles::fileFromPath (folder);

    if (root != juce::File() && ! Walk (*list, shouldStop).run (root))
        return nullptr;

    return list;
}

bool PresetList::FolderStamp::isUnchanged() const
{
    struct stat status;
    return stat (path.c_str(), &status) == 0
        && status.st_dev == device
        && status.st_ino == inode
        && sameTime (status.st_ctim, changed);
}

bool PresetList::isUnchanged() const
{
    return stampsTellChanges && std::all_of (stamps.begin(), stamps.end(), [] (const FolderStamp& stamp) { return stamp.isUnchanged(); });
}

int PresetList::placeOf (const juce::String& path) const
{
    const auto root = PresetFiles::fileFromPath (folder);
    const auto prefix = juce::File::addTrailingSeparator (root.getFullPathName());

    if (root == juce::File() || ! path.startsWith (prefix))
        return -1;

    const auto place = std::lower_bound (presetPaths.begin(), presetPaths.end(), path, [&prefix] (const juce::String& a, const juce::String& b) {
        return comesBefore (a, b, prefix);
    });
    return (int) (place - presetPaths.begin());
}

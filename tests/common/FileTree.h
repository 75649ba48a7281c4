#pragma once

#include <juce_core/juce_core.h>

#include <dirent.h>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// What stands below a folder, each entry by its path relative to the folder ("." for the folder
// itself), links not followed: for telling whether anything there changed, and whose is what
// changed.
struct FileTree
{
    struct Entry
    {
        std::string description; // type, owner, group, mode; a link's text, or a file's size and contents
        bool isRoots;            // owned by root, or of root's group
        uid_t owner;
    };

    std::map<std::string, Entry> entries;

    static FileTree of (const juce::File& folder)
    {
        FileTree tree;
        tree.add (folder.getFullPathName().toStdString(), ".");
        return tree;
    }

    // The entries added, removed or changed since `before`, each with what it was and is.
    juce::StringArray differencesFrom (const FileTree& before) const
    {
        juce::StringArray differences;
        const auto describe = [] (const FileTree& tree, const std::string& path)
        {
            const auto found = tree.entries.find (path);
            return found == tree.entries.end() ? std::string ("nothing") : found->second.description;
        };

        for (const auto* tree : { &before, this })
            for (const auto& [path, entry] : tree->entries)
                if (describe (before, path) != describe (*this, path) && ! differences.contains (path))
                    differences.add (path + ": " + describe (before, path) + " -> " + describe (*this, path));

        return differences;
    }

    // The entries added or changed since `before` that are root's, by owner or group.
    juce::StringArray rootsSince (const FileTree& before) const
    {
        juce::StringArray roots;

        for (const auto& [path, entry] : entries)
        {
            const auto old = before.entries.find (path);

            if (entry.isRoots && (old == before.entries.end() || old->second.description != entry.description))
                roots.add (path + ": " + entry.description);
        }

        return roots;
    }

    // The same, but only those in a folder that is not root's own.
    juce::StringArray rootsInOthersFoldersSince (const FileTree& before) const
    {
        juce::StringArray roots;

        for (const auto& root : rootsSince (before))
        {
            const auto path = root.upToFirstOccurrenceOf (": ", false, false).toStdString();
            const auto slash = path.find_last_of ('/');
            const auto holder = entries.find (slash == std::string::npos ? std::string (".") : path.substr (0, slash));

            if (path != "." && holder != entries.end() && holder->second.owner != 0)
                roots.add (root);
        }

        return roots;
    }

private:
    void add (const std::string& path, const std::string& relative)
    {
        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
            return;

        auto description = juce::String::formatted ("type %o, owner %d, group %d, mode %o", (unsigned) (info.st_mode & S_IFMT),
                                                    (int) info.st_uid, (int) info.st_gid, (unsigned) (info.st_mode & 07777)).toStdString();

        if (S_ISLNK (info.st_mode))
            description += ", to " + juce::File (path).getNativeLinkedTarget().toStdString();

        if (S_ISREG (info.st_mode))
        {
            juce::MemoryBlock contents;
            juce::File (path).loadFileAsData (contents);
            const std::string_view bytes (static_cast<const char*> (contents.getData()), contents.getSize());
            description += ", " + std::to_string (info.st_size) + " bytes, contents " + std::to_string (std::hash<std::string_view> {} (bytes));
        }

        entries[relative] = { description, info.st_uid == 0 || info.st_gid == 0, info.st_uid };

        if (! S_ISDIR (info.st_mode))
            return;

        auto* folder = ::opendir (path.c_str());

        if (folder == nullptr)
            return;

        while (const auto* entry = ::readdir (folder))
        {
            const std::string name (entry->d_name);

            if (name != "." && name != "..")
                add (path + "/" + name, relative == "." ? name : relative + "/" + name);
        }

        ::closedir (folder);
    }
};

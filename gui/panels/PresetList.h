#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/** What the preset menu lists of a preset folder, read from the disk in one walk.

    Sub-folders at any depth up to `maxDepth` (hidden ones left out and not entered) are sorted by
    full path without regard to case; each lists its own "*.vekpreset" files, hidden ones
    included, sorted the same way. The presets directly in the folder, hidden ones left out, come
    last, sorted the same way too, so the list has one order whatever the file system returns.
    Each real folder is walked once, however many links lead to it, so links back up the tree
    cannot make the walk go round.

    The walk costs a constant time per entry and reads at most `maxEntries` entries; what lies
    deeper or further is left out, and the list says so. Any thread may read a list; once read it
    does not change.
*/
class PresetList
{
public:
    // Libraries nest vendor, bank and category folders three or four levels deep; the menu shows
    // every folder side by side under its path, so deeper nests only add unreadable entries.
    static constexpr int maxDepth = 8;

    // Far more than any preset library holds, while a walk of a whole disk (a preset folder set
    // to the home folder, or a link to "/") stays a fraction of a second and a menu JUCE can open.
    static constexpr int maxEntries = 20000;

    struct SubFolder
    {
        juce::String name; // its own name directly in the folder, its path below the folder deeper
        int numPresets = 0;
    };

    // Reads the folder (an absolute path; any other text gives an empty list). Returns nullptr
    // when `shouldStop` asks the walk to end early.
    static std::shared_ptr<const PresetList> read (const juce::String& folder,
                                                   const std::function<bool()>& shouldStop = [] { return false; });

    // Whether every folder walked is still the same folder with the same change time, so that
    // reading the folder again would give this list. Costs one status query per folder walked.
    bool isUnchanged() const;

    // Where a preset of this path stands in presetPaths, or would stand if it were listed: the
    // position of the first entry that does not come before it. -1 for a path outside the folder.
    int placeOf (const juce::String& path) const;

    bool isCut() const noexcept    { return tooDeep || tooManyEntries; }

    juce::String folder;

    // In menu order: the sub-folders, then the presets of each in that order followed by those
    // directly in the folder, with their names (the file names without extension).
    std::vector<SubFolder> subFolders;
    juce::StringArray presetPaths, presetNames;

    bool tooDeep = false;        // some folders lie more than maxDepth levels down
    bool tooManyEntries = false; // the walk stopped after maxEntries entries

private:
    // A folder as it was walked: which folder the path led to, and when it last changed.
    struct FolderStamp
    {
        std::string path;
        dev_t device;
        ino_t inode;
        timespec changed;

        // Whether the path still leads to this folder, and the folder has not changed since.
        bool isUnchanged() const;
    };

    class Walk;

    std::vector<FolderStamp> stamps;

    // False when a folder could not be stamped, or changed so shortly before the walk that a
    // later change might keep its time.
    bool stampsTellChanges = false;
};

#include "gui/panels/PresetFiles.h"

#include "plugin/FileAccess.h"

#include <climits>
#include <cstdlib>
#include <set>

namespace
{
    // The canonical path with every symbolic link resolved; empty when the entry does not exist.
    juce::String realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];

        if (realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
            return {};

        return juce::String::fromUTF8 (resolved);
    }

    bool hasPresetExtension (const juce::File& file)
    {
        return file.getFileName().endsWithIgnoreCase (PresetFiles::extension);
    }

    juce::Array<juce::File> visibleChildFolders (const juce::File& folder)
    {
        juce::Array<juce::File> folders;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                juce::File::findDirectories | juce::File::ignoreHiddenFiles))
            folders.add (entry.getFile());

        PresetFiles::sortByPathIgnoringCase (folders);
        return folders;
    }

    void collectSubFolders (const juce::File& folder, std::set<juce::String>& walked, juce::Array<juce::File>& result)
    {
        for (const auto& child : visibleChildFolders (folder))
        {
            const auto real = realPathOf (child);

            if (real.isEmpty() || ! walked.insert (real).second)
                continue;

            result.add (child);
            collectSubFolders (child, walked, result);
        }
    }

    juce::StringArray& ownFiles()
    {
        static juce::StringArray paths;
        return paths;
    }
}

juce::Array<juce::File> PresetFiles::findSubFolders (const juce::File& folder)
{
    juce::Array<juce::File> result;
    std::set<juce::String> walked { realPathOf (folder) };

    if (folder.isDirectory())
        collectSubFolders (folder, walked, result);

    sortByPathIgnoringCase (result);
    return result;
}

juce::Array<juce::File> PresetFiles::findPresets (const juce::File& folder, bool includeHidden)
{
    juce::Array<juce::File> presets;
    const auto whatToFind = juce::File::findFiles | (includeHidden ? 0 : juce::File::ignoreHiddenFiles);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", whatToFind))
        if (hasPresetExtension (entry.getFile()))
            presets.add (entry.getFile());

    return presets;
}

juce::File PresetFiles::fileFromPath (const juce::String& text)
{
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

void PresetFiles::sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
}

juce::File PresetFiles::withPresetExtension (const juce::File& file)
{
    if (file.getFileExtension().equalsIgnoreCase (extension))
        return file;

    return juce::File (file.getFullPathName() + extension);
}

bool PresetFiles::write (const juce::XmlElement& preset, const juce::File& target)
{
    if (target.getParentDirectory().createDirectory().failed())
        return false;

    const auto document = preset.toString (juce::XmlElement::TextFormat());
    return FileAccess::replaceRegularFile (target, document.toRawUTF8(), document.getNumBytesAsUTF8());
}

bool PresetFiles::isPresetInside (const juce::File& file, const juce::File& folder)
{
    if (! file.existsAsFile() || ! hasPresetExtension (file))
        return false;

    const auto realFolder = realPathOf (folder);
    const auto realParent = realPathOf (file.getParentDirectory());

    if (realFolder.isEmpty() || realParent.isEmpty())
        return false;

    return realParent == realFolder || realParent.startsWith (realFolder.trimCharactersAtEnd ("/") + "/");
}

void PresetFiles::rememberOwnFile (const juce::File& file)
{
    ownFiles().addIfNotAlreadyThere (file.getFullPathName());
}

bool PresetFiles::isOwnFile (const juce::File& file)
{
    return ownFiles().contains (file.getFullPathName());
}

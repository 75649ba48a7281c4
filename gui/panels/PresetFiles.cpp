/*
 * Decides which files count as presets, builds files from absolute paths only, appends the preset
 * extension, and writes a preset by making its folder and handing the XML text to FileAccess.
 * isPresetInside compares resolved real paths, while the list of the program's own files is one
 * static array of full path strings shared by the whole process.
 */
#include "gui/panels/PresetFiles.h"

#include "plugin/FileAccess.h"

#include <climits>
#include <cstdlib>

namespace
{
    // The canonical path with every symbolic link resolved; empty when the entry does not exist.
    juce::String realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];

        // realpath fails for a missing entry, so the empty result makes isPresetInside answer
        // false.
        if (realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
            return {};

        return juce::String::fromUTF8 (resolved);
    }

    juce::StringArray& ownFiles()
    {
        static juce::StringArray paths;
        return paths;
    }
}

bool PresetFiles::isPresetName (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (extension);
}

juce::File PresetFiles::fileFromPath (const juce::String& text)
{
    return juce::File::isAbsolutePath (text) ? juce::File (text) : juce::File();
}

juce::File PresetFiles::withPresetExtension (const juce::File& file)
{
    if (file.getFileExtension().equalsIgnoreCase (extension))
        return file;

    return juce::File (file.getFullPathName() + extension);
}

bool PresetFiles::write (const juce::XmlElement& preset, const juce::File& target, juce::String& failure)
{
    const auto folderMade = target.getParentDirectory().createDirectory();

    if (folderMade.failed())
    {
        failure = "its folder cannot be made: " + folderMade.getErrorMessage().toLowerCase();
        return false;
    }

    const auto document = preset.toString (juce::XmlElement::TextFormat());
    return FileAccess::replaceRegularFile (target, document.toRawUTF8(), document.getNumBytesAsUTF8(), failure);
}

bool PresetFiles::isPresetInside (const juce::File& file, const juce::File& folder)
{
    if (! file.existsAsFile() || ! isPresetName (file.getFileName()))
        return false;

    const auto realFolder = realPathOf (folder);
    const auto realParent = realPathOf (file.getParentDirectory());

    if (realFolder.isEmpty() || realParent.isEmpty())
        return false;

    // Appending "/" keeps a sibling from matching: with folder "/a/p", parent "/a/pq" fails and
    // "/a/p/x" passes; a root of "/" trims to "" and becomes "/".
    return realParent == realFolder || realParent.startsWith (realFolder.trimCharactersAtEnd ("/") + "/");
}

void PresetFiles::rememberOwnFile (const juce::File& file)
{
    // Stored unresolved, so a link and its target count as different files.
    ownFiles().addIfNotAlreadyThere (file.getFullPathName());
}

bool PresetFiles::isOwnFile (const juce::File& file)
{
    return ownFiles().contains (file.getFullPathName());
}

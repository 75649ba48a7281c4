#pragma once

#include <juce_core/juce_core.h>

/** The preset files on disk: which files are presets, writing a preset safely, and which files
    "Save" may overwrite.

    Presets are files named "*.vekpreset" (the extension matched without regard to case) holding
    the plug-in state as UTF-8 XML.
*/
struct PresetFiles
{
    static constexpr const char* extension = ".vekpreset";
    static constexpr const char* pattern = "*.vekpreset";

    // Whether a file of this name is listed as a preset.
    static bool isPresetName (const juce::String& fileName);

    // The file or folder an absolute path names; juce::File() for any other text (a setting or a
    // state may hold anything).
    static juce::File fileFromPath (const juce::String& text);

    // The file with ".vekpreset" appended to its full path unless its name already ends in it.
    static juce::File withPresetExtension (const juce::File& file);

    // Writes the XML (with its UTF-8 declaration) to a temporary file beside the target and
    // renames it over the target, creating missing parent folders first. A target that is a
    // symbolic link stays one: the file it leads to is replaced. The new file keeps the old one's
    // permissions, owner and group as far as the system allows; a read-only target is not
    // replaced. On any failure, including a short write, the old file is left as it was and the
    // result is false, with `failure` saying why ("it is read-only").
    static bool write (const juce::XmlElement& preset, const juce::File& target, juce::String& failure);

    // Whether the file is an existing preset file inside the folder, symbolic links resolved.
    static bool isPresetInside (const juce::File& file, const juce::File& folder);

    // The files this program wrote, or loaded from its own preset menu, since it started; only
    // these and the preset files inside the preset folder may be overwritten by "Save".
    // Message thread only.
    static void rememberOwnFile (const juce::File& file);
    static bool isOwnFile (const juce::File& file);
};

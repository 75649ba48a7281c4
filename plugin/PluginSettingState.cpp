#include "plugin/PluginSettingState.h"

#include "plugin/FileAccess.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/SettingsFileLock.h"

namespace
{
    constexpr const char* rootTag = "TAVRELFREE";
    constexpr const char* presetLocationKey = "presetLocation";
    constexpr const char* widthKey = "window_width";
    constexpr const char* heightKey = "window_height";

    // The settings of this program alone, as the root holds them.
    std::unique_ptr<juce::XmlElement> ownSettings (const juce::XmlElement& root)
    {
        auto own = std::make_unique<juce::XmlElement> (rootTag);

        for (const auto* key : { presetLocationKey, widthKey, heightKey })
            if (root.hasAttribute (key))
                own->setAttribute (key, root.getStringAttribute (key));

        return own;
    }

    // Through a symbolic link to the file it names; never over a folder, FIFO or device. JUCE
    // writes each character beyond ASCII as a reference, so what was kept of a file the reader
    // took can come out larger than the reader takes: the settings of this program, whose preset
    // folder is always a storable path, are then written alone.
    bool writeSettingsFile (const juce::XmlElement& root, const juce::File& file)
    {
        auto text = root.toString (juce::XmlElement::TextFormat());

        if ((size_t) text.getNumBytesAsUTF8() > PluginStateFormat::maxDocumentSize)
            text = ownSettings (root)->toString (juce::XmlElement::TextFormat());

        return FileAccess::replaceRegularFile (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // The preset folder as the file stores it: a path that cannot be stored gives way to the
    // default folder, as in a new file.
    juce::String storablePresetLocation (const juce::String& path)
    {
        const auto storable = PluginStateFormat::storablePath (path);

        if (storable.isNotEmpty() || path.isEmpty())
            return storable;

        return PluginStateFormat::storablePath (PluginSettingState::getDefaultPresetFolder().getFullPathName());
    }

    juce::File lockFileBeside (const juce::File& settingsFile)
    {
        return settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
    }
}

juce::File PluginSettingState::getDefaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".local/share/Audio/Presets/VEK-Plugins/Tavrel_free");
}

std::unique_ptr<juce::XmlElement> PluginSettingState::createDefaultSettings() const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute (presetLocationKey, storablePresetLocation (getDefaultPresetFolder().getFullPathName()));
    root->setAttribute (widthKey, defaultWindowWidth);
    root->setAttribute (heightKey, defaultWindowHeight);
    return root;
}

juce::File PluginSettingState::getSettingsFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("VEK-Plugins");

    if (! folder.exists())
        folder.createDirectory();

    return folder.getChildFile ("Tavrel_free.settings");
}

juce::File PluginSettingState::getSettingsLockFile()
{
    return lockFileBeside (getSettingsFile());
}

// Only what this instance changed goes into the file as it is now, so a setting that another
// instance saved meanwhile stays. A file gone missing or unreadable is written from the members
// alone, so nothing the user chose is replaced by a default.
void PluginSettingState::saveSettings()
{
    const auto file = getSettingsFile();
    const SettingsFileLock lock (lockFileBeside (file));

    if (! lock.isHeld())
        return;

    auto root = PluginStateFormat::parseXmlFile (file);
    const auto writeAll = root == nullptr;
    const auto locationChanged = writeAll || savedPresetLocation != presetLocation.toString();
    const auto sizeChanged = writeAll || savedWindowSize != std::make_pair (windowWidth, windowHeight);

    if (! locationChanged && ! sizeChanged)
        return;

    if (writeAll)
        root = std::make_unique<juce::XmlElement> (rootTag);

    if (locationChanged)
        root->setAttribute (presetLocationKey, storablePresetLocation (presetLocation.toString()));

    if (sizeChanged)
    {
        root->setAttribute (widthKey, windowWidth);
        root->setAttribute (heightKey, windowHeight);
    }

    if (writeSettingsFile (*root, file))
        rememberSavedSettings();
}

void PluginSettingState::choosePresetLocation (const juce::String& folder)
{
    presetLocation = folder;
    savedPresetLocation.reset();
    saveSettings();
}

// Read, and put right where needed, under the lock, so no other instance's save falls between.
// Without the lock the file is still read (it is only ever replaced whole), but left as it is.
void PluginSettingState::loadSettings()
{
    const auto file = getSettingsFile();
    const SettingsFileLock lock (lockFileBeside (file));
    auto root = PluginStateFormat::parseXmlFile (file);
    auto rewrite = root == nullptr;

    if (rewrite)
        root = createDefaultSettings();

    // Any rewrite below stores the path as this program stores one.
    presetLocation = storablePresetLocation (root->getStringAttribute (presetLocationKey));
    root->setAttribute (presetLocationKey, presetLocation.toString());

    // Only a positive whole number is a width: anything else ("1e9", "824.5", one beyond int)
    // counts as missing, rather than as the number its first digits or its magnitude suggest.
    auto width = PluginStateFormat::parseWholeNumber (root->getStringAttribute (widthKey)).value_or (0);

    if (width <= 0)
    {
        width = defaultWindowWidth;
        root->setAttribute (widthKey, defaultWindowWidth);
        root->setAttribute (heightKey, defaultWindowHeight);
        rewrite = true;
    }

    const auto [limitedWidth, limitedHeight] = windowSizeWithinLimits (width);

    if (limitedWidth != windowWidth)
    {
        windowWidth = limitedWidth;
        windowHeight = limitedHeight;
        root->setAttribute (widthKey, windowWidth);
        root->setAttribute (heightKey, windowHeight);
        rewrite = true;
    }

    if (rewrite && lock.isHeld())
        writeSettingsFile (*root, file);

    rememberSavedSettings();
}

void PluginSettingState::rememberSavedSettings()
{
    savedPresetLocation = presetLocation.toString();
    savedWindowSize = std::make_pair (windowWidth, windowHeight);
}

std::pair<int, int> PluginSettingState::windowSizeWithinLimits (int width) const
{
    const auto minimumWidth = (int) (designWidth * minimumScale);
    const auto maximumWidth = (int) (designWidth * maximumScale);
    const auto clampedWidth = juce::jlimit (minimumWidth, maximumWidth, width);
    const auto aspectRatio = designWidth / designHeight;
    return { clampedWidth, juce::roundToInt ((float) clampedWidth / aspectRatio) };
}

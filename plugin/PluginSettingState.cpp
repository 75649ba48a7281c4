#include "plugin/PluginSettingState.h"

#include "plugin/FileAccess.h"
#include "plugin/PluginStateFormat.h"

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

    juce::File settingsFileLocation()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("VEK-Plugins");

        if (! folder.exists())
            folder.createDirectory();

        return folder.getChildFile ("Tavrel_free.settings");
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
    const auto file = settingsFileLocation();

    if (! file.exists())
        writeSettingsFile (*createDefaultSettings(), file);

    return file;
}

// Written from the members even when the file went missing or became unreadable, so nothing the
// user chose is replaced by a default.
void PluginSettingState::saveSettings()
{
    const auto file = settingsFileLocation();
    auto root = PluginStateFormat::parseXmlFile (file);

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (rootTag);

    root->setAttribute (presetLocationKey, storablePresetLocation (presetLocation.toString()));
    root->setAttribute (widthKey, windowWidth);
    root->setAttribute (heightKey, windowHeight);
    writeSettingsFile (*root, file);
}

void PluginSettingState::loadSettings()
{
    const auto file = getSettingsFile();
    auto root = PluginStateFormat::parseXmlFile (file);

    if (root == nullptr)
    {
        root = createDefaultSettings();
        writeSettingsFile (*root, file);
    }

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
        writeSettingsFile (*root, file);
    }

    const auto [limitedWidth, limitedHeight] = windowSizeWithinLimits (width);

    if (limitedWidth != windowWidth)
    {
        windowWidth = limitedWidth;
        windowHeight = limitedHeight;
        saveSettings();
    }
}

std::pair<int, int> PluginSettingState::windowSizeWithinLimits (int width) const
{
    const auto minimumWidth = (int) (designWidth * minimumScale);
    const auto maximumWidth = (int) (designWidth * maximumScale);
    const auto clampedWidth = juce::jlimit (minimumWidth, maximumWidth, width);
    const auto aspectRatio = designWidth / designHeight;
    return { clampedWidth, juce::roundToInt ((float) clampedWidth / aspectRatio) };
}

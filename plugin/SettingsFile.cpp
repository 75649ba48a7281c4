#include "plugin/SettingsFile.h"

#include "plugin/FileAccess.h"
#include "plugin/PluginSettingState.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/SettingsFileLock.h"

#include <algorithm>
#include <atomic>
#include <map>

namespace
{
    constexpr const char* settingsRootTag = "TAVRELFREE";
    constexpr const char* presetLocationKey = "presetLocation";
    constexpr const char* widthKey = "window_width";
    constexpr const char* heightKey = "window_height";

    // A save writes its temporary file in one go and renames it at once: one left unchanged for
    // this long belongs to a save that was killed (or to one stalled so long that its rename fails
    // and it tries again).
    constexpr std::chrono::minutes leftTemporaryAge { 5 };

    // The settings of this program alone, as the root holds them.
    std::unique_ptr<juce::XmlElement> ownSettings (const juce::XmlElement& root)
    {
        auto own = std::make_unique<juce::XmlElement> (settingsRootTag);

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

    std::pair<int, int> windowSizeWithinLimits (int width)
    {
        const auto minimumWidth = (int) (PluginSettingState::designWidth * PluginSettingState::minimumScale);
        const auto maximumWidth = (int) (PluginSettingState::designWidth * PluginSettingState::maximumScale);
        const auto clampedWidth = juce::jlimit (minimumWidth, maximumWidth, width);
        const auto aspectRatio = PluginSettingState::designWidth / PluginSettingState::designHeight;
        return { clampedWidth, juce::roundToInt ((float) clampedWidth / aspectRatio) };
    }

    std::unique_ptr<juce::XmlElement> defaultSettings (const SettingsFile::Values& defaults)
    {
        auto root = std::make_unique<juce::XmlElement> (settingsRootTag);
        root->setAttribute (presetLocationKey, storablePresetLocation (PluginSettingState::getDefaultPresetFolder().getFullPathName()));
        root->setAttribute (widthKey, defaults.windowWidth);
        root->setAttribute (heightKey, defaults.windowHeight);
        return root;
    }

    // The settings a document holds, and the document put right where needed.
    struct Interpretation
    {
        SettingsFile::Values values;
        std::unique_ptr<juce::XmlElement> root;
        bool changed = false;
    };

    void setSize (Interpretation& settings, int width, int height)
    {
        for (const auto& [key, value] : { std::make_pair (widthKey, width), std::make_pair (heightKey, height) })
        {
            if (settings.root->getStringAttribute (key) != juce::String (value))
            {
                settings.root->setAttribute (key, value);
                settings.changed = true;
            }
        }
    }

    Interpretation interpret (std::unique_ptr<juce::XmlElement> root, const SettingsFile::Values& defaults)
    {
        Interpretation settings { defaults, std::move (root) };

        if (settings.root == nullptr)
        {
            settings.root = defaultSettings (defaults);
            settings.changed = true;
        }

        // Any rewrite stores the path as this program stores one.
        settings.values.presetLocation = storablePresetLocation (settings.root->getStringAttribute (presetLocationKey));
        settings.root->setAttribute (presetLocationKey, settings.values.presetLocation);

        // Only a positive whole number is a width: anything else ("1e9", "824.5", one beyond int)
        // counts as missing, rather than as the number its first digits or its magnitude suggest.
        const auto width = PluginStateFormat::parseWholeNumber (settings.root->getStringAttribute (widthKey)).value_or (0);

        if (width <= 0)
        {
            setSize (settings, defaults.windowWidth, defaults.windowHeight);
            return settings;
        }

        const auto [limitedWidth, limitedHeight] = windowSizeWithinLimits (width);

        if (limitedWidth != defaults.windowWidth)
        {
            settings.values.windowWidth = limitedWidth;
            settings.values.windowHeight = limitedHeight;
            setSize (settings, limitedWidth, limitedHeight);
        }

        return settings;
    }

    // The stamps of the latest changes that this process's saves wrote into each settings file.
    // Read and written only by a save holding the settings file lock, whose mutex keeps this
    // process's saves apart. Never destroyed, since a save left behind by a closed instance may
    // still run while the process ends.
    struct WrittenStamps
    {
        juce::uint64 presetLocation = 0;
        juce::uint64 windowSize = 0;
    };

    WrittenStamps& writtenStampsOf (const juce::File& file)
    {
        static auto& stamps = *new std::map<juce::String, WrittenStamps>();
        return stamps[file.getFullPathName()];
    }

    // Whether a change with this stamp is to be written: it is one, and no later one was.
    bool isLatest (juce::uint64 stamp, juce::uint64 written) noexcept
    {
        return stamp != 0 && stamp >= written;
    }
}

juce::File SettingsFile::inHome (const juce::File& home)
{
    return home.getChildFile (".config/VEK-Plugins/Tavrel_free.settings");
}

juce::File SettingsFile::lockFileFor (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock");
}

bool SettingsFile::createFolder (const juce::File& home)
{
    const auto folder = inHome (home).getParentDirectory();
    return folder.isDirectory() || (home.isDirectory() && folder.createDirectory().wasOk());
}

SettingsFile::Reading SettingsFile::read (const juce::File& home, const Values& defaults)
{
    auto settings = interpret (PluginStateFormat::parseXmlFile (inHome (home)), defaults);
    return { settings.values, settings.changed };
}

void SettingsFile::repair (const juce::File& home, const Values& defaults)
{
    if (! createFolder (home))
        return;

    const auto file = inHome (home);
    const SettingsFileLock lock (lockFileFor (file));

    if (! lock.isHeld())
        return;

    const auto settings = interpret (PluginStateFormat::parseXmlFile (file), defaults);

    if (settings.changed)
        writeSettingsFile (*settings.root, file);
}

// Only what the instance changed goes into the file as it is now, so a setting that another
// instance saved meanwhile stays. A file gone missing or unreadable is written from the values
// alone, so nothing the user chose is replaced by a default.
bool SettingsFile::save (const juce::File& home, const Change& change)
{
    if (! createFolder (home))
        return false;

    const auto file = inHome (home);
    const SettingsFileLock lock (lockFileFor (file));

    if (! lock.isHeld())
        return false;

    FileAccess::removeLeftTemporaries (file, leftTemporaryAge);

    auto root = PluginStateFormat::parseXmlFile (file);
    auto& written = writtenStampsOf (file);
    const auto writeAll = root == nullptr;
    const auto writeLocation = writeAll || isLatest (change.presetLocationStamp, written.presetLocation);
    const auto writeSize = writeAll || isLatest (change.windowSizeStamp, written.windowSize);

    if (! writeLocation && ! writeSize)
        return true;

    if (writeAll)
        root = std::make_unique<juce::XmlElement> (settingsRootTag);

    if (writeLocation)
        root->setAttribute (presetLocationKey, storablePresetLocation (change.values.presetLocation));

    if (writeSize)
    {
        root->setAttribute (widthKey, change.values.windowWidth);
        root->setAttribute (heightKey, change.values.windowHeight);
    }

    if (! writeSettingsFile (*root, file))
        return false;

    written.presetLocation = std::max (written.presetLocation, change.presetLocationStamp);
    written.windowSize = std::max (written.windowSize, change.windowSizeStamp);
    return true;
}

juce::uint64 SettingsFile::nextStamp() noexcept
{
    static std::atomic<juce::uint64> last { 0 };
    return ++last;
}

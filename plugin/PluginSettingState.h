#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>
#include <utility>

/** The user's settings (preset folder, editor window size), kept in a small XML file that every
    instance shares, and the preset bookkeeping that the state format and the editor share.

    The file is ~/.config/VEK-Plugins/Tavrel_free.settings. A file that is missing, unreadable or
    not well-formed is written afresh with the defaults; a stored window size is brought within
    the editor's limits and onto its aspect ratio. Only a regular file is read or written (a
    symbolic link is written through); anything else at the path is left alone and the defaults
    are used. What is written reads again: a preset folder whose path cannot be stored (see
    PluginStateFormat::storablePath) is stored, and read, as the default folder.

    Instances read the file when they start and keep their own values from then on. A save
    writes only the settings this instance changed since, into the file as it then is, under
    SettingsFileLock: a setting that another instance, in this process or another, saved
    meanwhile stays.
*/
class PluginSettingState
{
public:
    PluginSettingState() = default;
    virtual ~PluginSettingState() = default;

    // The settings file; creates its folder when it is missing.
    static juce::File getSettingsFile();

    // The file beside it that whoever rewrites the settings file locks (flock) meanwhile.
    static juce::File getSettingsLockFile();

    // Writes presetLocation, and windowWidth with windowHeight, into the settings file where they
    // differ from what this instance last read or wrote, keeping everything else the file holds
    // unless it would then be too large to read; a missing or unreadable file is written afresh
    // from the members. Nothing is written when the lock cannot be had in time.
    void saveSettings();

    // Makes the folder this instance's preset folder and saves it as the user's choice, even
    // when this instance had it already and another has saved another since.
    void choosePresetLocation (const juce::String& folder);

    // The start-up read: the preset folder and the window size from the settings file, which is
    // written with the defaults when it is missing or unreadable.
    void loadSettings();

    // Where presets live unless the user chooses another folder (created when first needed).
    static juce::File getDefaultPresetFolder();

    // The editor's size limits: its design size, 0.4 to 8 times it, with a fixed aspect ratio.
    static constexpr float designWidth = 1030.0f;
    static constexpr float designHeight = 490.0f;
    static constexpr float minimumScale = 0.4f;
    static constexpr float maximumScale = 8.0f;

    juce::String currentPresetPath;
    juce::String saveAsFolder;

    // The preset whose load failed last, while no other became current: previous/next go on from
    // its place.
    juce::String failedPresetPath;

    // Written through the processor's setPresetName, under its state lock.
    juce::Value presetName { juce::var ("Preset") };

    juce::Value presetLocation { juce::var (juce::String()) };
    int windowWidth = 824;
    int windowHeight = 392;
    int defaultWindowWidth = 824;
    int defaultWindowHeight = 392;

private:
    std::unique_ptr<juce::XmlElement> createDefaultSettings() const;
    std::pair<int, int> windowSizeWithinLimits (int width) const;
    void rememberSavedSettings();

    // The values as this instance last read or wrote them; none until then, or when a setting
    // is to be written whatever its value.
    std::optional<juce::String> savedPresetLocation;
    std::optional<std::pair<int, int>> savedWindowSize;

    JUCE_DECLARE_NON_COPYABLE (PluginSettingState)
};

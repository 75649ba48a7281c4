#pragma once

#include "plugin/SettingsFile.h"
#include "plugin/SettingsFileWriter.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>

/** The user's settings (preset folder, editor window size), kept in a small XML file that every
    instance shares, and the preset bookkeeping that the state format and the editor share.

    The file is ~/.config/VEK-Plugins/Tavrel_free.settings (see SettingsFile for how it is read
    and written). Instances read it when they start and keep their own values from then on. A save
    writes only the settings this instance changed since, into the file as it then is, under
    SettingsFileLock: a setting that another instance, in this process or another, saved
    meanwhile stays.

    The user's folders may be on a share that stops answering, so the file is read and written on
    the process's one settings thread (SettingsFileWriter): the thread that changes the settings
    (the message thread) never waits for the disk or the lock, and a change that cannot be written
    yet is written at the next chance, also after the instance is gone.
*/
class PluginSettingState
{
public:
    PluginSettingState() = default;
    virtual ~PluginSettingState() = default;

    // The settings file; creates its folder when it is missing. Waits as long as the disk takes.
    static juce::File getSettingsFile();

    // The file beside it that whoever rewrites the settings file locks (flock) meanwhile.
    static juce::File getSettingsLockFile();

    // Has presetLocation, and windowWidth with windowHeight, written into the settings file where
    // they differ from what this instance last read or saved, keeping everything else the file
    // holds (unless it would then be too large to read); a missing or unreadable file is written
    // afresh from the members. Returns at once: the file is written on the writer's thread.
    void saveSettings();

    // Makes the folder this instance's preset folder and saves it as the user's choice, even
    // when this instance had it already and another has saved another since.
    void choosePresetLocation (const juce::String& folder);

    // The start-up read: the preset folder and the window size from the settings file, or as this
    // process last changed them where that is still to be written. The file is read on the
    // settings thread, waited for at most as long as SettingsFileLock waits (a read that takes
    // longer is left to end by itself, and the defaults are used), never for the lock: a file
    // that is missing or holds no settings is written with the defaults afterwards.
    void loadSettings();

    // The defaults, for an instance that reads no settings.
    void useDefaultSettings();

    // Until every save so far, and any repair of the file the start-up read found needed (once
    // that read has ended), is written into the settings file (true), or is left for the user's
    // next change (false), or at most the given time (false while any of it is still due).
    bool waitUntilSettingsWritten (int timeoutMilliseconds);

    // Until the writer has tried once to write every save so far, or at most the given time;
    // whether they are all written. One that failed for a passing reason is tried again later.
    bool waitForSettingsAttempt (int timeoutMilliseconds);

    // Where presets live unless the user chooses another folder (created when first needed).
    static juce::File getDefaultPresetFolder();

    // Makes the default preset folder and those above it that are missing, from the home down by
    // descriptor as the settings folder is made (see FileAccess::Home); whether it is there. Waits
    // as long as the disk takes.
    static bool makeDefaultPresetFolder();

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
    SettingsFile::Values defaultValues() const;
    void startWith (const SettingsFile::Values& values);
    void rememberSavedSettings();

    // The values as this instance last read or saved them; none until then, or when a setting
    // is to be written whatever its value.
    std::optional<juce::String> savedPresetLocation;
    std::optional<std::pair<int, int>> savedWindowSize;

    JUCE_DECLARE_NON_COPYABLE (PluginSettingState)
};

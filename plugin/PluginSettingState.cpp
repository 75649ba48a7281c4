/*
 * Holds the plug-in's preset location and window size, reads them from the settings file below the
 * home folder and writes them back through SettingsFileWriter. Whatever is loaded or saved is
 * recorded as saved, so a save stamps only the fields changed since.
 */
#include "plugin/PluginSettingState.h"

#include "plugin/FileAccess.h"
#include "plugin/SettingsFileLock.h"

#include <chrono>

namespace
{
    constexpr const char* defaultPresetFolderPath = ".local/share/Audio/Presets/VEK-Plugins/Tavrel_free";

    juce::File homeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }
}

juce::File PluginSettingState::getDefaultPresetFolder()
{
    return homeFolder().getChildFile (defaultPresetFolderPath);
}

bool PluginSettingState::makeDefaultPresetFolder()
{
    const auto home = FileAccess::Home::open (homeFolder());
    // True only when the home opens and each folder of the path is already there or is made.
    return home.has_value() && home->openFolder (defaultPresetFolderPath, true).isOpen();
}

juce::File PluginSettingState::getSettingsFile()
{
    SettingsFile::createFolder (homeFolder());
    return SettingsFile::inHome (homeFolder());
}

juce::File PluginSettingState::getSettingsLockFile()
{
    return SettingsFile::lockFileFor (getSettingsFile());
}

SettingsFile::Values PluginSettingState::defaultValues() const
{
    return { getDefaultPresetFolder().getFullPathName(), defaultWindowWidth, defaultWindowHeight };
}

void PluginSettingState::saveSettings()
{
    SettingsFile::Change change { { presetLocation.toString(), windowWidth, windowHeight } };

    // A field gets a new stamp only when it differs from what was last loaded or saved.
    if (savedPresetLocation != presetLocation.toString())
        change.presetLocationStamp = SettingsFile::nextStamp();

    if (savedWindowSize != std::make_pair (windowWidth, windowHeight))
        change.windowSizeStamp = SettingsFile::nextStamp();

    rememberSavedSettings();
    SettingsFileWriter::write (homeFolder(), change);
}

void PluginSettingState::choosePresetLocation (const juce::String& folder)
{
    presetLocation = folder;
    // With the record cleared, the comparison in saveSettings always differs, so choosing the same
    // folder again still stamps it.
    savedPresetLocation.reset();
    saveSettings();
}

void PluginSettingState::loadSettings()
{
    const auto deadline = std::chrono::steady_clock::now() + SettingsFileLock::maximumWait;
    const auto defaults = defaultValues();
    // When the read gives nothing, the defaults are used as they stand.
    startWith (SettingsFileWriter::read (homeFolder(), defaults, deadline).value_or (defaults));
}

void PluginSettingState::useDefaultSettings()
{
    startWith (defaultValues());
}

bool PluginSettingState::waitUntilSettingsWritten (int timeoutMilliseconds)
{
    return SettingsFileWriter::waitUntilWritten (homeFolder(), timeoutMilliseconds);
}

bool PluginSettingState::waitForSettingsAttempt (int timeoutMilliseconds)
{
    return SettingsFileWriter::waitUntilTried (homeFolder(), timeoutMilliseconds);
}

void PluginSettingState::startWith (const SettingsFile::Values& values)
{
    presetLocation = values.presetLocation;
    windowWidth = values.windowWidth;
    windowHeight = values.windowHeight;
    // Values started with count as saved, so a save right after stamps neither field.
    rememberSavedSettings();
}

void PluginSettingState::rememberSavedSettings()
{
    savedPresetLocation = presetLocation.toString();
    savedWindowSize = std::make_pair (windowWidth, windowHeight);
}

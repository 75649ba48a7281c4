#include "plugin/PluginSettingState.h"

#include "plugin/SettingsFileLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
    juce::File homeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    // The start-up read's answer. Written by the reading thread, read by the thread that waits
    // for it, both under `lock`; shared with the reading thread, which may outlive the waiter.
    struct StartupRead
    {
        std::mutex lock;
        std::condition_variable changed;
        std::optional<SettingsFile::Values> values;
        bool finished = false; // read, and put right in the file where needed

        void run (const juce::File& home, const SettingsFile::Values& defaults)
        {
            const auto reading = SettingsFile::read (home, defaults);
            tell ([&] { values = reading.values; });

            if (reading.needsRepair)
                SettingsFile::repair (home, defaults);

            tell ([this] { finished = true; });
        }

        // What was read once the file is put right, or by the deadline.
        std::optional<SettingsFile::Values> waitUntil (std::chrono::steady_clock::time_point deadline)
        {
            std::unique_lock<std::mutex> locked (lock);
            changed.wait_until (locked, deadline, [this] { return finished; });
            return values;
        }

    private:
        template <typename Change>
        void tell (Change change)
        {
            const std::lock_guard<std::mutex> locked (lock);
            change();
            changed.notify_all();
        }
    };
}

juce::File PluginSettingState::getDefaultPresetFolder()
{
    return homeFolder().getChildFile (".local/share/Audio/Presets/VEK-Plugins/Tavrel_free");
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

    if (savedPresetLocation != presetLocation.toString())
        change.presetLocationStamp = SettingsFile::nextStamp();

    if (savedWindowSize != std::make_pair (windowWidth, windowHeight))
        change.windowSizeStamp = SettingsFile::nextStamp();

    rememberSavedSettings();
    writer.write (homeFolder(), change);
}

void PluginSettingState::choosePresetLocation (const juce::String& folder)
{
    presetLocation = folder;
    savedPresetLocation.reset();
    saveSettings();
}

void PluginSettingState::loadSettings()
{
    const auto deadline = std::chrono::steady_clock::now() + SettingsFileLock::maximumWait;
    const auto read = std::make_shared<StartupRead>();
    const auto defaults = defaultValues();

    startupRead.start ("Tavrel settings", [read, home = homeFolder(), defaults] { read->run (home, defaults); });
    startWith (read->waitUntil (deadline).value_or (defaults));
}

void PluginSettingState::useDefaultSettings()
{
    startWith (defaultValues());
}

bool PluginSettingState::waitUntilSettingsWritten (int timeoutMilliseconds)
{
    return writer.waitUntilWritten (timeoutMilliseconds);
}

bool PluginSettingState::waitForSettingsAttempt (int timeoutMilliseconds)
{
    return writer.waitUntilTried (timeoutMilliseconds);
}

void PluginSettingState::startWith (const SettingsFile::Values& values)
{
    presetLocation = values.presetLocation;
    windowWidth = values.windowWidth;
    windowHeight = values.windowHeight;
    rememberSavedSettings();
}

void PluginSettingState::rememberSavedSettings()
{
    savedPresetLocation = presetLocation.toString();
    savedWindowSize = std::make_pair (windowWidth, windowHeight);
}

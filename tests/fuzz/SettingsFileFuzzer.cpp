// The settings file, read at start-up and written again; what one instance saved, the next one
// reads the same.

#include "FuzzSupport.h"
#include "plugin/PluginStateFormat.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    // The path is built once under the private HOME. The folder is made each run before the raw
    // input replaces the settings file.
    static const auto file = FuzzSupport::temporaryHome().getChildFile (".config/VEK-Plugins/Tavrel_free.settings");
    file.getParentDirectory().createDirectory();
    FuzzSupport::writeFile (file, data, size);

    PluginSettingState first;
    first.loadSettings();
    first.saveSettings();
    // The save may finish later, so the checks wait for it, up to 60000 ms; a save that never
    // lands aborts the run.
    FuzzSupport::require (first.waitUntilSettingsWritten (60000), "a save that is never written");

    // The limits are the design width times the minimum and maximum scales, truncated to int.
    const auto minimumWidth = (int) (PluginSettingState::designWidth * PluginSettingState::minimumScale);
    const auto maximumWidth = (int) (PluginSettingState::designWidth * PluginSettingState::maximumScale);
    FuzzSupport::require (first.windowWidth >= minimumWidth && first.windowWidth <= maximumWidth, "a window width out of limits");
    FuzzSupport::require (first.windowHeight > 0, "a window height below 1");
    FuzzSupport::require (PluginStateFormat::parseXmlFile (file) != nullptr, "saved settings that the reader refuses");

    // A fresh instance reads the file first has just saved, so its width, height and preset
    // location must match first's.
    PluginSettingState second;
    second.loadSettings();
    FuzzSupport::require (second.windowWidth == first.windowWidth && second.windowHeight == first.windowHeight
                              && second.presetLocation.toString() == first.presetLocation.toString(),
                          "saved settings that read back otherwise");
    return 0;
}

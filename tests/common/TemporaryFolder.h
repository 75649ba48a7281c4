#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

// A new, empty folder in the temporary directory. mkdtemp picks and creates the name in one
// step, so test programs running side by side never share a folder.
inline juce::File createUniqueTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

    if (mkdtemp (pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a temporary folder for " << prefix;

    return juce::File (pattern);
}

// Points HOME at a fresh temporary folder for its lifetime, so the settings file a processor
// reads and writes is never the user's own.
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : previousHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
          folder (createUniqueTemporaryFolder ("tavrel-home"))
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const { return folder; }
    juce::File getSettingsFile() const  { return folder.getChildFile (".config/VEK-Plugins/Tavrel_free.settings"); }
    juce::File getDefaultPresetFolder() const  { return folder.getChildFile (".local/share/Audio/Presets/VEK-Plugins/Tavrel_free"); }

private:
    juce::String previousHome;
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryHome)
};

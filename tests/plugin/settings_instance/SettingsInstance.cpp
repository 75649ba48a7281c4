// A plug-in's settings in a process of their own, for the tests of the settings file that every
// instance shares: it reads the settings (HOME from its environment) when it starts, answers
// "ready", then takes one command a line from standard input and answers each with one line.
//
//   folder PATH        the user chooses the preset folder PATH ("ok")
//   size W H           the editor was resized to W x H and saves it ("ok")
//   sizes N W H        N saves of sizes in turn, 1030 x 490 and 2060 x 980, the last one W x H
//                      ("ok")
//   hold PATH          takes the settings file's lock as another program would and rewrites
//                      the file with the preset folder PATH, holding the lock on ("held")
//   release            lets the lock go ("released")
//
// It ends at the end of its input.

#include "plugin/PluginSettingState.h"

#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    juce::String restOf (const std::string& line, size_t start)
    {
        return juce::String::fromUTF8 (line.c_str() + std::min (start, line.size()));
    }

    // As the editor saves a new size.
    void resize (PluginSettingState& settings, int width, int height)
    {
        settings.windowWidth = width;
        settings.windowHeight = height;
        settings.saveSettings();
    }

    std::string hold (int& lock, const juce::String& folder)
    {
        lock = ::open (PluginSettingState::getSettingsLockFile().getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);

        if (lock < 0 || ::flock (lock, LOCK_EX) != 0)
            return "no lock";

        auto settings = juce::parseXML (PluginSettingState::getSettingsFile());

        if (settings == nullptr)
            return "no settings";

        settings->setAttribute ("presetLocation", folder);
        return settings->writeTo (PluginSettingState::getSettingsFile()) ? "held" : "not written";
    }

    std::string release (int& lock)
    {
        if (lock < 0)
            return "not held";

        ::close (lock);
        lock = -1;
        return "released";
    }
}

int main()
{
    PluginSettingState settings;
    settings.loadSettings();
    int lock = -1;
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline (std::cin, line);)
    {
        std::string answer = "unknown command";

        if (line.rfind ("folder ", 0) == 0)
        {
            settings.choosePresetLocation (restOf (line, 7));
            answer = "ok";
        }
        else if (line.rfind ("size ", 0) == 0)
        {
            const auto numbers = juce::StringArray::fromTokens (restOf (line, 5), false);
            resize (settings, numbers[0].getIntValue(), numbers[1].getIntValue());
            answer = "ok";
        }
        else if (line.rfind ("sizes ", 0) == 0)
        {
            const auto numbers = juce::StringArray::fromTokens (restOf (line, 6), false);

            for (int i = 1; i < numbers[0].getIntValue(); ++i)
                resize (settings, i % 2 == 0 ? 1030 : 2060, i % 2 == 0 ? 490 : 980);

            resize (settings, numbers[1].getIntValue(), numbers[2].getIntValue());
            answer = "ok";
        }
        else if (line.rfind ("hold ", 0) == 0)
        {
            answer = hold (lock, restOf (line, 5));
        }
        else if (line == "release")
        {
            answer = release (lock);
        }

        std::cout << answer << std::endl;
    }

    return 0;
}

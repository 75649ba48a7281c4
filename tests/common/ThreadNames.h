#pragma once

#include <juce_core/juce_core.h>

// The threads of this process that bear the name, as the kernel lists them.
inline int countThreadsNamed (const char* name)
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}

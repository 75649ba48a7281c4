#pragma once

#include <juce_core/juce_core.h>

// Display tests share one X server with other test programs: one program at a time. Taken when the
// first test starts (not while ctest lists the tests) and held until the program ends.
inline void holdTheDisplay()
{
    static juce::InterProcessLock lock ("tavrel-display-tests");
    [[maybe_unused]] static const bool held = lock.enter (-1);
}

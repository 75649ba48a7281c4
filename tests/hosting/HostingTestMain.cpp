#include "common/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The hosted plug-ins read and write their settings under HOME, so the whole run gets a
// temporary one before anything is loaded. Their editors are made off screen: with no display,
// neither JUCE (the test's nor a plug-in's) makes a window. JUCE runs on the main thread, the
// message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto home = createUniqueTemporaryFolder ("tavrel-hosting-home");
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("DISPLAY");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}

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

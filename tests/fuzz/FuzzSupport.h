#pragma once

#include "plugin/Tavrel_freeAudioProcessor.h"

// What the fuzz targets share. Each target keeps one processor for the whole run, as a host keeps
// a plug-in for a session, and lets due timers run between inputs as the message thread would.
namespace FuzzSupport
{
    // JUCE with this thread as the message thread, and HOME in a new temporary folder (removed at
    // exit), so the settings file is a private one.
    void initialise();

    juce::File temporaryHome();

    // Replaces a file's contents plainly (JUCE's own file replacement syncs to disk, which would
    // take most of each run's time).
    void writeFile (const juce::File& file, const void* data, size_t size);

    // The processor all inputs of this run go to.
    Tavrel_freeAudioProcessor& processor();

    // Runs the messages that are due (timers, async updates).
    void dispatchPendingMessages();

    // Ends the run as a crash, which libFuzzer records with its input, when a condition fails.
    void require (bool condition, const char* what);

    // What must hold after any load: every parameter and snapshot value is a number from 0 to 1,
    // and the state the processor saves is a block it reads again.
    void checkProcessor (Tavrel_freeAudioProcessor& processor);
}

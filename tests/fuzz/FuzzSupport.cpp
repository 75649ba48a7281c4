/*
 * Sets up and checks the environment that every fuzz target shares. initialise makes a private
 * temporary HOME, removed at normal exit, and starts JUCE for the whole process. After that,
 * processor() makes the single processor that every input goes to. Targets write inputs with
 * writeFile, run due messages with dispatchPendingMessages and verify with checkProcessor, which
 * aborts through require at the first broken rule. home is set only by initialise and read by
 * temporaryHome and the exit handler, so initialise must run first.
 */
#include "FuzzSupport.h"

#include "plugin/PluginStateFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace juce
{
    // JUCE's own message pump; public builds without modal loops declare it only internally.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace FuzzSupport
{
    namespace
    {
        juce::File home;

        void removeTemporaryHome()
        {
            home.deleteRecursively();
        }

        bool isNormalised (double value)
        {
            return std::isfinite (value) && value >= 0.0 && value <= 1.0;
        }
    }

    void initialise()
    {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must end with
        // them and be held in a mutable string passed through data().
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("tavrel-fuzz-home-XXXXXX").getFullPathName().toStdString();
        require (mkdtemp (pattern.data()) != nullptr, "cannot create a temporary home");
        home = juce::File (pattern);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        // atexit handlers run only on normal exit; a failed require ends in std::abort, which
        // skips them.
        std::atexit (removeTemporaryHome);

        // Kept for the whole process: JUCE must outlive the processor, which lives to the end.
        static auto* const juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (juceInitialiser);
    }

    juce::File temporaryHome()
    {
        return home;
    }

    void writeFile (const juce::File& file, const void* data, size_t size)
    {
        auto* stream = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
        // Each step runs only if the ones before it succeeded; a size of zero leaves an empty
        // file.
        require (stream != nullptr && std::fwrite (data, 1, size, stream) == size && std::fclose (stream) == 0,
                 "cannot write an input file");
    }

    Tavrel_freeAudioProcessor& processor()
    {
        // It is made on the first call and never deleted, so every call returns the same
        // processor.
        static auto* const instance = new Tavrel_freeAudioProcessor();
        return *instance;
    }

    void dispatchPendingMessages()
    {
        // The loop stops after 100 messages or once nothing is pending, so timers that keep
        // posting cannot hold it forever.
        for (int i = 0; i < 100 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    void require (bool condition, const char* what)
    {
        if (condition)
            return;

        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }

    void checkProcessor (Tavrel_freeAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            require (isNormalised (parameter->getValue()), "a parameter outside 0 to 1");

        for (const auto& snapshot : processor.snapshotTree)
            for (int i = 0; i < snapshot.getNumProperties(); ++i)
            {
                // Snapshot properties are stored as text; one that does not parse gives an empty
                // optional and fails the check, like a number outside 0 to 1.
                const auto value = PluginStateFormat::parseNumber (snapshot.getProperty (snapshot.getPropertyName (i)).toString());
                require (value.has_value() && isNormalised (*value), "a snapshot value that is not a number from 0 to 1");
            }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        require (PluginStateFormat::readBlock (saved.getData(), (int) saved.getSize()) != nullptr,
                 "a saved state that does not read again");
    }
}

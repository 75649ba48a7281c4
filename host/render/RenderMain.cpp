// tavrel-render: renders a WAV file, or the built-in demo signal, through the plug-in as a host
// would, and prints the level of the result.

#include "AudioFileIO.h"
#include "DemoSignal.h"
#include "RenderOptions.h"

#include "plugin/ParameterTable.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    constexpr int usageError = 2;
    constexpr juce::int64 randomBlockSeed = 0x7a5e1;

    // A failure that ends the program with a one-line message and no output file.
    struct RenderFailure
    {
        juce::String message;
    };

    juce::StringArray hostParameterIds()
    {
        ParameterTable table;
        buildParameterTable (table);
        return table.ids;
    }

    void warn (const juce::String& message)
    {
        std::cerr << "tavrel-render: warning: " << message << std::endl;
    }

    void reportLoad (const Tavrel_freeAudioProcessor::LoadResult& result, const juce::String& what, const juce::File& file)
    {
        const auto name = "'" + file.getFullPathName() + "'";

        if (! result.accepted)
            warn ("the " + what + " " + name + " was not applied; rendering with the settings kept");
        else if (result.rejectedValues > 0)
            warn (juce::String (result.rejectedValues) + " values of the " + what + " " + name
                  + " are not numbers from 0 to 1 and were not applied");
    }

    juce::MemoryBlock readWholeFile (const juce::File& file)
    {
        juce::MemoryBlock contents;

        if (! file.existsAsFile() || ! file.loadFileAsData (contents))
            throw RenderFailure { "cannot read '" + file.getFullPathName() + "'" };

        return contents;
    }

    void requireWritableFolder (const juce::File& file)
    {
        if (! file.getParentDirectory().isDirectory() || file.isDirectory())
            throw RenderFailure { "cannot write '" + file.getFullPathName() + "'" };
    }

    AudioFileIO::Audio readInput (const RenderOptions& options)
    {
        if (! options.input.has_value())
            return { DemoSignal::create (options.sampleRate), options.sampleRate };

        juce::String error;
        auto audio = AudioFileIO::readWav (*options.input, error);

        if (! audio.has_value())
            throw RenderFailure { error };

        return std::move (*audio);
    }

    void applySettings (Tavrel_freeAUInstance& instance, const RenderOptions& options, const juce::MemoryBlock* state)
    {
        if (state != nullptr)
        {
            auto* classInfo = new juce::DynamicObject();
            classInfo->setProperty (Tavrel_freeAUInstance::stateKey, *state);
            reportLoad (instance.setClassInfo (juce::var (classInfo)), "state", *options.state);
        }

        if (options.preset.has_value())
            reportLoad (instance.getProcessor().loadPresetFile (*options.preset), "preset", *options.preset);

        for (const auto& [id, value] : options.parameterValues)
            instance.setParameter (instance.getParameterIndex (id), value);

        instance.setTempo (options.tempo);
        instance.setHostBypass (options.hostBypass);
    }

    // Renders the input followed by the tail, in place; returns the number of blocks.
    int render (Tavrel_freeAUInstance& instance, const RenderOptions& options, juce::AudioBuffer<float>& audio)
    {
        juce::Random random (randomBlockSeed);
        int blocks = 0;

        for (int start = 0; start < audio.getNumSamples(); ++blocks)
        {
            const auto size = options.randomBlocks ? 1 + random.nextInt (RenderOptions::largestRandomBlock) : options.blockSize;
            const auto n = juce::jmin (size, audio.getNumSamples() - start);

            if (! instance.render (audio.getWritePointer (0, start), audio.getWritePointer (1, start), n))
                throw RenderFailure { "the plug-in refused a block of " + juce::String (n) + " samples" };

            start += n;
        }

        return blocks;
    }

    juce::String levelText (double level)
    {
        const auto decibels = level > 0.0 ? juce::String (juce::Decibels::gainToDecibels (level, -1000.0), 2) + " dBFS" : "-inf dBFS";
        return juce::String (level, 6) + " (" + decibels + ")";
    }

    void printSummary (const juce::AudioBuffer<float>& audio, double sampleRate, int blocks, const RenderOptions& options)
    {
        const auto blockText = options.randomBlocks ? juce::String ("of random sizes") : "of " + juce::String (options.blockSize) + " samples";
        std::cout << "Rendered " << juce::String ((double) audio.getNumSamples() / sampleRate, 3) << " s at "
                  << juce::String (sampleRate, 0) << " Hz in " << blocks << " blocks " << blockText << " to "
                  << options.output.getFullPathName() << "\n";

        const char* names[] = { "left ", "right" };

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto n = audio.getNumSamples();
            const auto peak = n > 0 ? (double) audio.getMagnitude (channel, 0, n) : 0.0;
            const auto rms = n > 0 ? (double) audio.getRMSLevel (channel, 0, n) : 0.0;
            std::cout << "  " << names[channel] << "  peak " << levelText (peak) << "   RMS " << levelText (rms) << "\n";
        }
    }

    void writeOutputs (const RenderOptions& options, const juce::AudioBuffer<float>& audio, double sampleRate,
                       Tavrel_freeAUInstance& instance)
    {
        juce::TemporaryFile wavFile (options.output);
        juce::String error;

        if (! AudioFileIO::writeWav (wavFile.getFile(), audio, sampleRate, error))
            throw RenderFailure { error };

        std::unique_ptr<juce::TemporaryFile> stateFile;

        if (options.saveState.has_value())
        {
            stateFile = std::make_unique<juce::TemporaryFile> (*options.saveState);
            const auto classInfo = instance.getClassInfo();
            const auto* block = classInfo[Tavrel_freeAUInstance::stateKey].getBinaryData();

            if (block == nullptr || ! stateFile->getFile().replaceWithData (block->getData(), block->getSize()))
                throw RenderFailure { "cannot write '" + options.saveState->getFullPathName() + "'" };
        }

        if (! wavFile.overwriteTargetFileWithTemporary())
            throw RenderFailure { "cannot write '" + options.output.getFullPathName() + "'" };

        if (stateFile != nullptr && ! stateFile->overwriteTargetFileWithTemporary())
            throw RenderFailure { "cannot write '" + options.saveState->getFullPathName() + "'" };
    }

    int run (const juce::StringArray& arguments)
    {
        juce::String error;
        const auto options = RenderOptions::parse (arguments, hostParameterIds(), error);

        if (! options.has_value())
            throw RenderFailure { error };

        auto input = readInput (*options);
        const auto state = options->state.has_value() ? std::optional<juce::MemoryBlock> (readWholeFile (*options->state)) : std::nullopt;

        if (options->preset.has_value())
            readWholeFile (*options->preset);

        requireWritableFolder (options->output);

        if (options->saveState.has_value())
            requireWritableFolder (*options->saveState);

        const auto tailSamples = (int) std::round (options->tailSeconds * input.sampleRate);
        juce::AudioBuffer<float> audio (2, input.samples.getNumSamples() + tailSamples);
        audio.clear();

        for (int channel = 0; channel < 2; ++channel)
            audio.copyFrom (channel, 0, input.samples, channel, 0, input.samples.getNumSamples());

        // As hosts do: the instance is initialised first, then its state and parameters are set,
        // and the plug-in takes them with the first block.
        auto instance = Tavrel_freeAUFactory();

        if (! instance->initialise (input.sampleRate, options->largestBlockSize()))
            throw RenderFailure { "the plug-in cannot run at " + juce::String (input.sampleRate) + " Hz" };

        applySettings (*instance, *options, state.has_value() ? &*state : nullptr);

        const auto blocks = render (*instance, *options, audio);
        writeOutputs (*options, audio, input.sampleRate, *instance);
        printSummary (audio, input.sampleRate, blocks, *options);
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (arguments);
    }
    catch (const RenderFailure& failure)
    {
        std::cerr << "tavrel-render: error: " << failure.message << std::endl;

        if (arguments.isEmpty())
            std::cerr << RenderOptions::usage() << std::endl;

        return usageError;
    }
}

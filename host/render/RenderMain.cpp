// tavrel-render: renders a WAV file, or the built-in demo signal, through the plug-in as a host
// would, and prints the level of the result. Audio streams through in blocks, so a render of any
// length needs no more memory than a short one.

#include "DemoSignal.h"
#include "RenderFiles.h"
#include "RenderInterruption.h"
#include "RenderMessages.h"
#include "RenderOptions.h"
#include "WavReader.h"
#include "WavWriter.h"

#include "plugin/ParameterTable.h"
#include "plugin/PluginStateFormat.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cmath>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace
{
    using RenderFiles::quoted;

    constexpr int usageError = 2;
    constexpr juce::int64 randomBlockSeed = 0x7a5e1;

    // A failure that ends the program with a one-line message and no output file.
    struct RenderFailure
    {
        juce::String message;
    };

    void check (bool succeeded, const juce::String& error)
    {
        if (! succeeded)
            throw RenderFailure { error };
    }

    juce::StringArray hostParameterIds()
    {
        ParameterTable table;
        buildParameterTable (table);
        return table.ids;
    }

    void warn (const juce::String& message)
    {
        RenderMessages::warnings() << "tavrel-render: warning: " << message << std::endl;
    }

    // Why the plug-in took nothing from a file given as a state, told from what it holds.
    juce::String whyNotAState (const juce::MemoryBlock& contents)
    {
        if (contents.isEmpty())
            return "it is empty";

        if (PluginStateFormat::readBlock (contents.getData(), (int) contents.getSize()) != nullptr)
            return "it is not a state of this plug-in";

        if (PluginStateFormat::parseXml (contents.getData(), contents.getSize()) != nullptr)
            return "it is an XML file, not a plug-in state; --preset reads preset files";

        return "it is not a plug-in state";
    }

    // Why the plug-in took nothing from a file given as a preset, told from what it holds.
    juce::String whyNotAPreset (const juce::MemoryBlock& contents)
    {
        if (contents.isEmpty())
            return "it is empty";

        if (PluginStateFormat::readBlock (contents.getData(), (int) contents.getSize()) != nullptr)
            return "it is a plug-in state, not a preset; --state reads it";

        if (PluginStateFormat::parseXml (contents.getData(), contents.getSize()) == nullptr)
            return "it is not well-formed XML, so not a preset";

        return "it is not a preset of this plug-in";
    }

    // A file the plug-in took nothing from ends the run; one it took in part is worth a warning.
    void reportLoad (const Tavrel_freeAudioProcessor::LoadResult& result, const juce::String& what, const juce::String& file,
                     const std::function<juce::String()>& whyNotTaken)
    {
        if (! result.accepted)
            throw RenderFailure { "cannot read " + quoted (file) + ": " + whyNotTaken() };

        if (result.rejectedValues > 0)
            warn (juce::String (result.rejectedValues) + " values of the " + what + " " + quoted (file)
                  + " are not numbers from 0 to 1 and were not applied");
    }

    std::unique_ptr<RenderFiles::InputFile> openInput (const juce::String& file)
    {
        juce::String error;
        auto input = RenderFiles::InputFile::open (file, error);
        check (input != nullptr, error);
        return input;
    }

    // The --state and --preset files, read whole before anything is created. The plug-in refuses
    // a longer document anyway; refusing a larger file first reads none of it.
    struct SettingsFiles
    {
        std::optional<juce::MemoryBlock> state;
        std::optional<juce::MemoryBlock> preset;
    };

    std::optional<juce::MemoryBlock> readWhole (const std::optional<juce::String>& file, juce::int64 largestSize, const juce::String& what)
    {
        if (! file.has_value())
            return std::nullopt;

        juce::String error;
        auto contents = openInput (*file)->readAll (largestSize, what, error);
        check (contents.has_value(), error);
        return contents;
    }

    SettingsFiles readSettingsFiles (const RenderOptions& options)
    {
        constexpr auto largestState = PluginStateFormat::headerSize + (juce::int64) PluginStateFormat::maxDocumentSize + 1;
        return { readWhole (options.state, largestState, "a plug-in state"),
                 readWhole (options.preset, (juce::int64) PluginStateFormat::maxDocumentSize, "a preset") };
    }

    // A path and the option that gave it, for messages.
    struct NamedPath
    {
        const char* option;
        juce::String path;
    };

    void addIfGiven (std::vector<NamedPath>& paths, const char* option, const std::optional<juce::String>& path)
    {
        if (path.has_value())
            paths.push_back ({ option, *path });
    }

    std::vector<NamedPath> outputsOf (const RenderOptions& options)
    {
        std::vector<NamedPath> outputs { { "--out", options.output } };
        addIfGiven (outputs, "--save-state", options.saveState);
        return outputs;
    }

    std::vector<NamedPath> inputsOf (const RenderOptions& options)
    {
        std::vector<NamedPath> inputs;
        addIfGiven (inputs, "--in", options.input);
        addIfGiven (inputs, "--state", options.state);
        addIfGiven (inputs, "--preset", options.preset);
        return inputs;
    }

    bool anOutputWritesInto (const RenderOptions& options, int descriptor)
    {
        const auto outputs = outputsOf (options);
        return std::any_of (outputs.begin(), outputs.end(),
                            [descriptor] (const auto& output) { return RenderFiles::writesInto (output.path, descriptor); });
    }

    // Each output needs a file of its own, none of the inputs; checked before anything is read.
    void checkOutputsApart (const RenderOptions& options)
    {
        if (options.saveState.has_value() && RenderFiles::nameOneFile (options.output, *options.saveState))
            throw RenderFailure { "--out " + quoted (options.output) + " and --save-state " + quoted (*options.saveState)
                                  + " are one file; each output needs its own" };

        for (const auto& output : outputsOf (options))
            for (const auto& input : inputsOf (options))
                if (RenderFiles::writesOver (output.path, input.path))
                    throw RenderFailure { juce::String (output.option) + " " + quoted (output.path) + " and " + input.option + " "
                                          + quoted (input.path) + " are one file; the output would overwrite the input" };
    }

    std::unique_ptr<RenderFiles::OutputFile> createOutput (const juce::String& file)
    {
        juce::String error;
        auto output = RenderFiles::OutputFile::create (file, error);
        check (output != nullptr, error);
        return output;
    }

    //==============================================================================
    // The input followed by the tail's silence, handed out a block at a time.
    class RenderInput
    {
    public:
        explicit RenderInput (const RenderOptions& options)
        {
            if (options.input.has_value())
            {
                juce::String error;
                file = WavReader::open (openInput (*options.input), error);
                check (file != nullptr, error);
                sampleRate = file->getSampleRate();
                inputFrames = file->getLengthInFrames();
            }
            else
            {
                sampleRate = options.sampleRate;
                demo = DemoSignal::create (sampleRate);
                inputFrames = demo.getNumSamples();
            }

            totalFrames = inputFrames + (juce::int64) std::llround (options.tailSeconds * sampleRate);
        }

        double getSampleRate() const noexcept { return sampleRate; }
        juce::int64 getTotalFrames() const noexcept { return totalFrames; }
        juce::int64 framesLeft() const noexcept { return totalFrames - position; }

        void readNext (float* left, float* right, int numFrames)
        {
            const auto fromInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numFrames, inputFrames - position);

            if (fromInput > 0 && file != nullptr)
            {
                juce::String error;
                check (file->readNext (left, right, fromInput, error), error);
            }
            else if (fromInput > 0)
            {
                juce::FloatVectorOperations::copy (left, demo.getReadPointer (0, (int) position), fromInput);
                juce::FloatVectorOperations::copy (right, demo.getReadPointer (1, (int) position), fromInput);
            }

            juce::FloatVectorOperations::clear (left + fromInput, numFrames - fromInput);
            juce::FloatVectorOperations::clear (right + fromInput, numFrames - fromInput);
            position += numFrames;
        }

    private:
        std::unique_ptr<WavReader> file;
        juce::AudioBuffer<float> demo;
        double sampleRate = 0.0;
        juce::int64 inputFrames = 0;
        juce::int64 totalFrames = 0;
        juce::int64 position = 0;
    };

    // The sizes of the blocks handed to the plug-in: fixed, or random from a fixed seed.
    class BlockSizes
    {
    public:
        explicit BlockSizes (const RenderOptions& options) : random (options.randomBlocks), fixedSize (options.blockSize) {}

        int next() { return random ? 1 + generator.nextInt (RenderOptions::largestRandomBlock) : fixedSize; }

    private:
        bool random;
        int fixedSize;
        juce::Random generator { randomBlockSeed };
    };

    // Peak and RMS of each channel's finite samples, and the number of samples that are NaN or
    // infinite, which no level can stand for. Squares are summed in double: a float cannot hold
    // the square of a sample above about 1.8e19.
    class Levels
    {
    public:
        void add (const float* const* channels, int numFrames)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                auto& level = levels[(size_t) channel];

                for (int i = 0; i < numFrames; ++i)
                {
                    const auto sample = channels[channel][i];

                    if (! std::isfinite (sample))
                    {
                        ++level.nonFinite;
                        continue;
                    }

                    level.peak = juce::jmax (level.peak, std::abs (sample));
                    level.sum += (double) sample * sample;
                }
            }

            frames += numFrames;
        }

        juce::int64 numFrames() const { return frames; }
        juce::int64 nonFinite (int channel) const { return levels[(size_t) channel].nonFinite; }
        double peak (int channel) const { return (double) levels[(size_t) channel].peak; }

        double rms (int channel) const
        {
            const auto finite = frames - nonFinite (channel);
            return finite > 0 ? (double) (float) std::sqrt (levels[(size_t) channel].sum / (double) finite) : 0.0;
        }

    private:
        struct Channel
        {
            float peak = 0.0f;
            double sum = 0.0;
            juce::int64 nonFinite = 0;
        };

        std::array<Channel, 2> levels {};
        juce::int64 frames = 0;
    };

    //==============================================================================
    void applySettings (Tavrel_freeAUInstance& instance, const RenderOptions& options, const SettingsFiles& files)
    {
        if (const auto& state = files.state; state.has_value())
        {
            auto* classInfo = new juce::DynamicObject();
            classInfo->setProperty (Tavrel_freeAUInstance::stateKey, *state);
            reportLoad (instance.setClassInfo (juce::var (classInfo)), "state", *options.state, [&] { return whyNotAState (*state); });
        }

        if (const auto& preset = files.preset; preset.has_value())
        {
            const auto document = PluginStateFormat::parseXml (preset->getData(), preset->getSize());
            reportLoad (instance.getProcessor().loadPreset (document.get()), "preset", *options.preset,
                        [&] { return whyNotAPreset (*preset); });
        }

        for (const auto& [id, value] : options.parameterValues)
            instance.setParameter (instance.getParameterIndex (id), value);

        instance.setTempo (options.tempo);
        instance.setHostBypass (options.hostBypass);
    }

    void renderBlock (Tavrel_freeAUInstance& instance, juce::AudioBuffer<float>& block, int numFrames)
    {
        if (! instance.render (block.getWritePointer (0), block.getWritePointer (1), numFrames))
            throw RenderFailure { "the plug-in refused a block of " + juce::String (numFrames) + " samples" };
    }

    // Runs silence through the plug-in, in blocks of the largest size, until every glide has
    // settled; returns its length in seconds. The length does not depend on the block size, so
    // the settled plug-in is the same whatever blocks the input comes in. Random block sizes
    // start afresh afterwards, so the input is cut into blocks as it is without settling.
    double settle (Tavrel_freeAUInstance& instance, double sampleRate, juce::AudioBuffer<float>& block)
    {
        const auto frames = RenderOptions::settleFrames (sampleRate);

        for (juce::int64 done = 0; done < frames;)
        {
            const auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), frames - done);
            block.clear();
            renderBlock (instance, block, n);
            done += n;
        }

        return (double) frames / sampleRate;
    }

    // As a host opening a session does: settings first, then preparation. With --raw-start, as a
    // host adding a new instance does: preparation first, settings with the first block.
    std::unique_ptr<Tavrel_freeAUInstance> createInstance (const RenderOptions& options, double sampleRate, const SettingsFiles& settings)
    {
        auto instance = Tavrel_freeAUFactory (Tavrel_freeAudioProcessor::Settings::defaults);

        if (! options.rawStart)
            applySettings (*instance, options, settings);

        if (! instance->initialise (sampleRate, options.largestBlockSize()))
            throw RenderFailure { "the plug-in cannot run at " + juce::String (sampleRate) + " Hz" };

        if (options.rawStart)
            applySettings (*instance, options, settings);

        return instance;
    }

    // Renders the input and the tail block by block into the writer; returns the number of blocks.
    juce::int64 render (Tavrel_freeAUInstance& instance, RenderInput& input, BlockSizes& sizes,
                        juce::AudioBuffer<float>& block, WavWriter& writer, Levels& levels)
    {
        juce::int64 blocks = 0;
        juce::String error;

        for (; input.framesLeft() > 0; ++blocks)
        {
            const auto n = (int) juce::jmin ((juce::int64) sizes.next(), input.framesLeft());
            input.readNext (block.getWritePointer (0), block.getWritePointer (1), n);
            renderBlock (instance, block, n);
            levels.add (block.getArrayOfReadPointers(), n);
            check (writer.write (block.getReadPointer (0), block.getReadPointer (1), n, error), error);
        }

        return blocks;
    }

    void writeState (Tavrel_freeAUInstance& instance, RenderFiles::OutputFile& output)
    {
        const auto classInfo = instance.getClassInfo();
        const auto* state = classInfo[Tavrel_freeAUInstance::stateKey].getBinaryData();
        juce::String error;
        check (state != nullptr, "the plug-in gave no state to save");
        check (output.write (state->getData(), state->getSize(), error), error);
    }

    juce::String levelText (double level)
    {
        const auto decibels = level > 0.0 ? juce::String (juce::Decibels::gainToDecibels (level, -1000.0), 2) + " dBFS" : "-inf dBFS";
        return juce::String (level, 6) + " (" + decibels + ")";
    }

    void printSummary (std::ostream& out, const RenderOptions& options, double sampleRate, juce::int64 frames, juce::int64 blocks,
                       double settledSeconds, const Levels& levels)
    {
        const auto blockText = options.randomBlocks ? juce::String ("of random sizes") : "of " + juce::String (options.blockSize) + " samples";
        const auto startText = options.rawStart ? juce::String (", raw start")
                                                : ", after " + juce::String (settledSeconds, 3) + " s of silence to settle";
        out << "Rendered " << juce::String ((double) frames / sampleRate, 3) << " s at "
            << juce::String (sampleRate, 0) << " Hz in " << blocks << " blocks " << blockText << " to "
            << options.output << startText << "\n";

        const char* names[] = { "left ", "right" };

        for (int channel = 0; channel < 2; ++channel)
        {
            out << "  " << names[channel] << "  peak " << levelText (levels.peak (channel)) << "   RMS " << levelText (levels.rms (channel));

            if (levels.nonFinite (channel) > 0)
                out << "   (finite samples only: " << levels.nonFinite (channel) << " of " << levels.numFrames()
                    << " are NaN or infinite)";

            out << "\n";
        }
    }

    int run (const juce::StringArray& arguments)
    {
        juce::String error;
        const auto options = RenderOptions::parse (arguments, hostParameterIds(), error);
        check (options.has_value(), error);

        if (options->showHelp)
        {
            std::cout << RenderOptions::help() << std::endl;
            return 0;
        }

        // From the first warning on, no message goes into a stream that an output is written into.
        RenderMessages::keepOutOf (anOutputWritesInto (*options, STDOUT_FILENO), anOutputWritesInto (*options, STDERR_FILENO));
        checkOutputsApart (*options);

        RenderInput input (*options);
        const auto sampleRate = input.getSampleRate();

        // A state or preset that the plug-in does not take ends the run before any output exists.
        auto instance = createInstance (*options, sampleRate, readSettingsFiles (*options));

        RenderMessages::outputsOpening();
        const auto output = createOutput (options->output);
        const auto stateOutput = options->saveState.has_value() ? createOutput (*options->saveState) : nullptr;
        BlockSizes sizes (*options);
        juce::AudioBuffer<float> block (2, options->largestBlockSize());
        const auto settledSeconds = options->rawStart ? 0.0 : settle (*instance, sampleRate, block);

        WavWriter writer (*output, sampleRate, input.getTotalFrames());
        Levels levels;
        check (writer.start (error), error);
        const auto blocks = render (*instance, input, sizes, block, writer, levels);
        check (writer.finish (error), error);

        if (stateOutput != nullptr)
            writeState (*instance, *stateOutput);

        // Every output is checked and safely on disk before any is put in place.
        {
            const auto held = RenderInterruption::hold();
            check (output->finishWriting (error), error);
            check (stateOutput == nullptr || stateOutput->finishWriting (error), error);
            check (output->commit (error), error);

            // The WAV stays in place, so a failure after it says so.
            if (stateOutput != nullptr && ! stateOutput->commit (error))
                throw RenderFailure { error + " (" + quoted (options->output) + " was written; " + quoted (*options->saveState)
                                      + " was not)" };
        }

        printSummary (RenderMessages::summary(), *options, sampleRate, input.getTotalFrames(), blocks, settledSeconds, levels);
        return 0;
    }
}

int main (int argc, char* argv[])
{
    RenderFiles::noteGivenDescriptors();
    juce::String error;

    // Without the thread that waits for the signals, an interruption would leave temporary files
    // behind: nothing is rendered then.
    if (! RenderInterruption::install (error))
    {
        RenderMessages::errors() << "tavrel-render: error: " << error << std::endl;
        return usageError;
    }

    // A closed pipe or a file-size limit then shows as a write error with its cause, instead of
    // ending the program without a word.
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGXFSZ, SIG_IGN);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto status = usageError;

    try
    {
        status = run (arguments);
    }
    catch (const RenderFailure& failure)
    {
        RenderMessages::errors() << "tavrel-render: error: " << failure.message << std::endl;

        if (arguments.isEmpty())
            RenderMessages::errors() << RenderOptions::usage() << std::endl;
    }

    RenderInterruption::waitIfInterrupted();
    return status;
}

#pragma once

#include "common/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

// tavrel-render driven as a user drives it: as a separate program, through its command line.
namespace RenderToolSupport
{
    struct RenderRun
    {
        int exitCode;        // -1 when it did not end by itself in time
        juce::String output; // standard output and error together
    };

    // Another user a render can run as (the tests run as root, which may switch to any).
    struct User
    {
        uid_t id;
        gid_t group;
        std::vector<gid_t> otherGroups;
    };

    // A descriptor of the test handed to the renderer under another number, as a shell's
    // redirection (`3>>file`, `| reader`) does.
    struct GivenDescriptor
    {
        int number; // in the renderer
        int source; // in the test
    };

    // A renderer started in the background; its output goes to a file.
    class RunningRender
    {
    public:
        // `fileSizeLimit`: the largest file, in bytes, the program may write. `given` may also
        // take the place of its standard output. `taskLimit`: the most processes and threads its
        // user may have (RLIMIT_NPROC), which binds only a user other than root.
        RunningRender (const juce::StringArray& arguments, const juce::File& outputLog,
                       std::optional<long> fileSizeLimit = std::nullopt, const std::optional<User>& user = std::nullopt,
                       const std::vector<GivenDescriptor>& given = {}, std::optional<long> taskLimit = std::nullopt);
        ~RunningRender();

        pid_t getPid() const noexcept { return pid; }

        // The highest resident memory the program has had so far, in bytes (0 once it has ended).
        juce::int64 peakMemory() const;

        // Waits up to the given time, then kills it.
        RenderRun finish (int timeoutMilliseconds = 120000);

    private:
        pid_t pid = -1;
        juce::File log;
    };

    juce::MemoryBlock contentsOf (const juce::File& file);

    // A small preset ("Slap", a short delay) in the folder twice: as a preset file, p.vekpreset,
    // and as a host's state, s.state; whether both were written.
    bool writePresetAndState (const juce::File& folder);

    // The names in a folder, hidden ones too, sorted and joined by spaces.
    juce::String namesIn (const juce::File& folder);

    // Until `happened` returns true, asked every millisecond, for up to the given time; whether it did.
    bool waitFor (const std::function<bool()>& happened, int timeoutMilliseconds);

    // Until a file whose name starts so is in the folder, for up to 20 s; whether one is.
    bool waitForTemporaryFile (const juce::File& folder, const juce::String& namePrefix);

    // Two argument lists, one after the other.
    inline juce::StringArray joined (juce::StringArray first, const juce::StringArray& second)
    {
        first.addArray (second);
        return first;
    }

    struct Wav
    {
        juce::AudioBuffer<float> audio;
        double rate = 0;
        int bits = 0;
        bool isFloat = false;
    };

    class RenderTool : public testing::Test
    {
    protected:
        // The renderer's plug-in keeps a settings file in HOME: each test gives it its own.
        RenderTool();
        ~RenderTool() override;

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        RenderRun render (juce::StringArray arguments, std::optional<long> fileSizeLimit = std::nullopt,
                          const std::optional<User>& user = std::nullopt) const;

        // A WAV file of the given sample format holding `audio`.
        void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits) const;

        static Wav readWav (const juce::File& source);

        static juce::AudioBuffer<float> tone (int channels, int samples);

        const juce::String previousHome;
        const juce::File folder = createUniqueTemporaryFolder ("tavrel-render");
    };
}

/*
 * Runs the render tool as a child process for the tests and gives the helpers they share.
 * RunningRender builds argv from TAVREL_RENDER and the arguments, then forks. Before exec, the
 * child sends standard output and error to a log, places any given descriptors, applies optional
 * limits and an optional user. finish then reaps the child, or kills it at a deadline, and returns
 * the exit code with the log text. RenderTool points HOME at a fresh folder for each test and puts
 * it back afterwards, while render starts a run and finishes it in one call.
 */
#include "RenderToolSupport.h"

#include "plugin/PluginStateFormat.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace RenderToolSupport
{
    namespace
    {
        juce::String homeBefore()
        {
            const auto* home = std::getenv ("HOME");
            // An unset HOME reads as empty, so the destructor then sets HOME to the empty string.
            return home != nullptr ? home : "";
        }
    }

    RunningRender::RunningRender (const juce::StringArray& arguments, const juce::File& outputLog, std::optional<long> fileSizeLimit,
                                  const std::optional<User>& user, const std::vector<GivenDescriptor>& given,
                                  std::optional<long> taskLimit)
        : log (outputLog)
    {
        // argv points into these strings' buffers, so words must outlive the exec; argv[0] is both
        // the path execv opens and the program's name.
        std::vector<std::string> words { TAVREL_RENDER };

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);

        // O_TRUNC gives each run a log of its own, and close-on-exec keeps it out of the program
        // except through the dup2 onto descriptors 1 and 2, which clears that flag.
        const auto logDescriptor = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE (logDescriptor, 0);

        // Moved out of the way first, so that no given number overwrites a source still to be given.
        std::vector<GivenDescriptor> moved;

        // F_DUPFD_CLOEXEC with 100 takes the lowest free number from 100 up, so a target like 3
        // cannot be a source that has not been placed yet; for example, { 3, 3 } becomes 100, then
        // dup2 (100, 3).
        for (const auto& descriptor : given)
            moved.push_back ({ descriptor.number, fcntl (descriptor.source, F_DUPFD_CLOEXEC, 100) });

        // Only calls that are safe between fork and exec happen in the child.
        pid = fork();

        // close_range only marks descriptors above 2 close-on-exec, so the log and the moved
        // sources stay open for the dup2 calls below and vanish at exec.
        if (pid == 0)
        {
            // Only what a shell would hand over, none of the test's own descriptors: each FUSE
            // mount keeps a socket open for the life of the test, without close-on-exec.
            close_range (STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
            dup2 (logDescriptor, STDOUT_FILENO);
            dup2 (logDescriptor, STDERR_FILENO);

            for (const auto& descriptor : moved)
                dup2 (descriptor.source, descriptor.number);

            // Soft and hard limits are both set, so the program cannot raise either; a limit not
            // given is left as inherited.
            const auto lower = [] (int resource, std::optional<long> value)
            {
                const rlimit limit { (rlim_t) value.value_or (0), (rlim_t) value.value_or (0) };

                if (value.has_value())
                    setrlimit (resource, &limit);
            };

            lower (RLIMIT_FSIZE, fileSizeLimit);
            lower (RLIMIT_NPROC, taskLimit);

            // Groups first: changing them takes the privileges that the change of user gives up.
            if (user.has_value()
                && (setgroups (user->otherGroups.size(), user->otherGroups.data()) != 0
                    || setresgid (user->group, user->group, user->group) != 0
                    || setresuid (user->id, user->id, user->id) != 0))
                _exit (126);

            // If the user change fails, the child exits with 126, and if exec fails it exits with
            // 127; finish reports both as plain exit codes.
            execv (argv[0], argv.data());
            _exit (127);
        }

        // The parent closes its copies; the child holds its own from the fork.
        close (logDescriptor);

        for (const auto& descriptor : moved)
            close (descriptor.source);

        EXPECT_GT (pid, 0);
    }

    // finish (0) has a deadline of now, so a render still running when a test leaves early is
    // killed with SIGKILL and reaped.
    RunningRender::~RunningRender()
    {
        if (pid > 0)
            finish (0);
    }

    juce::int64 RunningRender::peakMemory() const
    {
        const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
        const auto line = status.fromFirstOccurrenceOf ("VmHWM:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        // VmHWM is in kB, hence the factor of 1024; without that line, as once the child is reaped
        // and its /proc entry is gone, the result is 0.
        return line.trim().getLargeIntValue() * 1024;
    }

    RenderRun RunningRender::finish (int timeoutMilliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        int status = 0;
        int exitCode = -1;

        // Polls every 5 ms with WNOHANG so that a hung render can be killed at the deadline.
        while (waitpid (pid, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                kill (pid, SIGKILL);
                waitpid (pid, &status, 0);
                // Marks a timeout so exitCode stays -1, apart from any exit or signal.
                status = -1;
                break;
            }

            juce::Thread::sleep (5);
        }

        if (status != -1)
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

        // Stops the destructor from waiting for this child again.
        pid = -1;
        return { exitCode, log.loadFileAsString() };
    }

    //==============================================================================
    juce::MemoryBlock contentsOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    bool writePresetAndState (const juce::File& folder)
    {
        const auto preset = juce::parseXML ("<TAVRELFREE pluginVersion=\"112\" presetName=\"Slap\" simple_delaytime=\"0.2\"/>");
        juce::MemoryBlock state;
        PluginStateFormat::writeBlock (*preset, state);
        // The same XML goes to p.vekpreset as text and into s.state through the state format; the
        // state is not written if the preset fails.
        return folder.getChildFile ("p.vekpreset").replaceWithText (preset->toString())
               && folder.getChildFile ("s.state").replaceWithData (state.getData(), state.getSize());
    }

    juce::String namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // Links are listed as themselves, not followed, and the sorted names make before and after
        // listings comparable.
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (entry.getFileName());

        names.sort (false);
        return names.joinIntoString (" ");
    }

    bool waitFor (const std::function<bool()>& happened, int timeoutMilliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        // With a timeout of 0, happened is never called and the result is false.
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (happened())
                return true;

            juce::Thread::sleep (1);
        }

        return false;
    }

    bool waitForTemporaryFile (const juce::File& folder, const juce::String& namePrefix)
    {
        return waitFor ([&] { return ! folder.findChildFiles (juce::File::findFiles, false, namePrefix + "*").isEmpty(); }, 20000);
    }

    //==============================================================================
    RenderTool::RenderTool() : previousHome (homeBefore())
    {
        folder.getChildFile ("home").createDirectory();
        // The child inherits this environment through execv, so anything the renderer writes under
        // HOME lands inside the test folder.
        setenv ("HOME", folder.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    }

    RenderTool::~RenderTool()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    RenderRun RenderTool::render (juce::StringArray arguments, std::optional<long> fileSizeLimit, const std::optional<User>& user) const
    {
        RunningRender running (arguments, folder.getChildFile ("render.log"), fileSizeLimit, user);
        return running.finish();
    }

    void RenderTool::writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits) const
    {
        juce::WavAudioFormat wav;
        // Deleted first because JUCE's output stream writes after existing bytes; the writer owns
        // the stream, and the WAV is complete only once writer is destroyed at the end of this
        // function.
        target.deleteFile();
        auto stream = target.createOutputStream();
        ASSERT_NE (stream, nullptr);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.release(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    Wav RenderTool::readWav (const juce::File& source)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (source.createInputStream().release(), true));
        Wav result;

        // An unreadable file leaves result as a default Wav.
        if (reader != nullptr)
        {
            result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
            result.rate = reader->sampleRate;
            result.bits = (int) reader->bitsPerSample;
            result.isFloat = reader->usesFloatingPointData;
        }

        return result;
    }

    juce::AudioBuffer<float> RenderTool::tone (int channels, int samples)
    {
        juce::AudioBuffer<float> audio (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                audio.setSample (c, i, 0.5f * std::sin (0.01f * (float) i * (float) (c + 1)));

        return audio;
    }
}

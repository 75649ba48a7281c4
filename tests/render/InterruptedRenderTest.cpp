#include "RenderToolSupport.h"
#include "StallingOutputFolder.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;
using RenderToolSupport::waitFor;
using RenderToolSupport::waitForTemporaryFile;

namespace
{
    // Every entry of the folder with its mode and contents, one line each.
    juce::String describeFolder (const juce::File& folder, const juce::String& leaveOut)
    {
        juce::StringArray lines;

        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            struct stat info {};
            lstat (entry.getFullPathName().toRawUTF8(), &info);

            if (entry.getFileName() != leaveOut)
                lines.add (entry.getFileName() + " " + juce::String::toHexString ((int) info.st_mode)
                           + (S_ISREG (info.st_mode) ? " " + entry.loadFileAsString() : juce::String()));
        }

        lines.sort (false);
        return lines.joinIntoString ("\n");
    }

    // What the message of an interrupted render must say of an output, from what is on disk.
    juce::String fateOnDisk (const juce::File& output, const juce::String& earlierContent)
    {
        return "'" + output.getFullPathName() + "' " + (output.loadFileAsString() == earlierContent ? "left as it was" : "replaced");
    }
}

// An hour's render stopped as soon as its temporary file exists, by each signal that asks a
// program to end, also while it waits to open a pipe that no one reads: nothing it started is
// left, the earlier outputs keep their bytes and modes, and it ends by that signal.
TEST_F (RenderTool, AnInterruptedRenderLeavesTheFolderAsItWas)
{
    const auto wav = file ("mix.wav");
    const auto state = file ("mix.state");
    const auto pipe = file ("reader-gone.state");
    ASSERT_TRUE (wav.replaceWithText ("the earlier render"));
    ASSERT_TRUE (state.replaceWithText ("the earlier state"));
    ASSERT_EQ (chmod (wav.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_EQ (chmod (state.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        int signal;
        const char* name;
        juce::File stateOutput;
    };

    const Case cases[] = {
        { SIGINT, "SIGINT", state },
        { SIGTERM, "SIGTERM", state },
        { SIGHUP, "SIGHUP", state },
        { SIGTERM, "SIGTERM", pipe },
    };

    const auto before = describeFolder (folder, "render.log");

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.name) + ", state into " + c.stateOutput.getFileName();
        RunningRender running ({ "--out", wav.getFullPathName(), "--save-state", c.stateOutput.getFullPathName(), "--tail", "3600" },
                               file ("render.log"));

        ASSERT_TRUE (waitForTemporaryFile (folder, ".mix.wav.tmp-")) << what;
        kill (running.getPid(), c.signal);
        const auto run = running.finish (20000);

        EXPECT_EQ (run.exitCode, 128 + c.signal) << what << ": ended by the signal\n" << run.output;
        EXPECT_TRUE (run.output.contains ("interrupted by " + juce::String (c.name))) << what << ": " << run.output;
        EXPECT_TRUE (run.output.contains ("'" + wav.getFullPathName() + "' left as it was")) << what << ": " << run.output;
        EXPECT_FALSE (run.output.contains ("replaced")) << what << ": " << run.output;
        EXPECT_EQ (describeFolder (folder, "render.log"), before) << what;
    }
}

// Interrupted while the file system stalls in putting the outputs in place, far longer than any
// wait of the renderer's own, the message still says what became of each output: what is on disk
// when the renderer has ended.
TEST_F (RenderTool, AnInterruptionWhileOutputsArePutInPlaceSaysWhatIsOnDisk)
{
    constexpr int stallMilliseconds = 10000;
    const juce::String waitingNotice ("waiting for the file system to finish putting");
    const auto log = file ("render.log");
    using Stalled = StallingOutputFolder::Stalled;

    struct Case
    {
        const char* name;
        Stalled what;
        const char* stalledName;
    };

    const Case cases[] = {
        { "the rename onto the WAV stalls", Stalled::renameOnto, "mix.wav" },
        { "the rename onto the state stalls", Stalled::renameOnto, "mix.state" },
        { "the fsync of the state stalls", Stalled::fsyncFor, "mix.state" },
    };

    for (const auto& c : cases)
    {
        StallingOutputFolder stalling (c.what, c.stalledName, stallMilliseconds);

        if (const auto reason = stalling.whyNotMounted(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        const auto wav = stalling.folder().getChildFile ("mix.wav");
        const auto state = stalling.folder().getChildFile ("mix.state");
        // Written in place: JUCE's replaceWithText renames, and that rename would be the stalled one.
        ASSERT_TRUE (wav.appendText ("the earlier render")) << c.name;
        ASSERT_TRUE (state.appendText ("the earlier state")) << c.name;

        RunningRender running ({ "--rate", "8000", "--out", wav.getFullPathName(), "--save-state", state.getFullPathName() }, log);
        ASSERT_TRUE (stalling.waitForStall (120000)) << c.name;
        kill (running.getPid(), SIGINT);
        // After a wait of its own the renderer says it waits on for the file system, which answers only then.
        EXPECT_TRUE (waitFor ([&] { return log.loadFileAsString().contains (waitingNotice); }, 30000))
            << c.name << ": " << log.loadFileAsString();
        stalling.release();
        const auto run = running.finish (120000);

        EXPECT_EQ (run.exitCode, 128 + SIGINT) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (fateOnDisk (wav, "the earlier render"))) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (fateOnDisk (state, "the earlier state"))) << c.name << ": " << run.output;
        EXPECT_EQ (stalling.folder().findChildFiles (juce::File::findFiles, false, "*").size(), 2) << c.name << ": no temporary file left";
    }
}

// At its user's limit of threads, the renderer cannot start the thread that waits for the
// signals, without which an interruption would leave its temporary files behind: it ends at once,
// saying why, with status 2 and nothing written, instead of being aborted by the exception.
TEST_F (RenderTool, WithNoThreadLeftForInterruptionsNothingIsWritten)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the limit of threads binds a user other than root, which only root may become";

    // A user no other test runs as, so that the render is its only task and the limit of one
    // leaves no thread to start.
    const RenderToolSupport::User loneUser { 1043, 1043, {} };
    const auto shared = file ("shared");
    ASSERT_TRUE (shared.createDirectory());
    ASSERT_EQ (chmod (shared.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0711), 0) << "the user must reach the shared folder";
    ASSERT_TRUE (shared.getChildFile ("mix.wav").replaceWithText ("the earlier render"));
    ASSERT_EQ (chmod (shared.getChildFile ("mix.wav").getFullPathName().toRawUTF8(), 0666), 0);
    const auto before = describeFolder (shared, {});

    // LeakSanitizer's check at the end of a run (in the sanitizer build) needs a task of its own,
    // which the limit refuses too: this render goes without it.
    const auto* asanOptions = std::getenv ("ASAN_OPTIONS");
    const std::optional<std::string> previousOptions = asanOptions != nullptr ? std::optional<std::string> (asanOptions) : std::nullopt;
    setenv ("ASAN_OPTIONS", (previousOptions.value_or ("") + ":detect_leaks=0").c_str(), 1);

    RunningRender running ({ "--rate", "8000", "--out", shared.getChildFile ("mix.wav").getFullPathName(), "--save-state",
                             shared.getChildFile ("mix.state").getFullPathName() },
                           file ("render.log"), std::nullopt, loneUser, {}, 1);

    if (previousOptions.has_value())
        setenv ("ASAN_OPTIONS", previousOptions->c_str(), 1);
    else
        unsetenv ("ASAN_OPTIONS");

    const auto run = running.finish();

    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_EQ (run.output, "tavrel-render: error: cannot start the thread that handles interruptions: resource temporarily unavailable\n");
    EXPECT_EQ (describeFolder (shared, {}), before);
}

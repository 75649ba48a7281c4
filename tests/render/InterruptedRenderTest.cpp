#include "RenderToolSupport.h"

#include <csignal>
#include <sys/stat.h>

using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;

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

    bool waitForTemporaryFile (const juce::File& folder, const juce::String& namePrefix)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (! folder.findChildFiles (juce::File::findFiles, false, namePrefix + "*").isEmpty())
                return true;

            juce::Thread::sleep (1);
        }

        return false;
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
        EXPECT_EQ (describeFolder (folder, "render.log"), before) << what;
    }
}

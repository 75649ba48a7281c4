#include "RenderToolSupport.h"
#include "StallingOutputFolder.h"

#include "common/FileAttributes.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using RenderToolSupport::namesIn;
using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;
using RenderToolSupport::waitForTemporaryFile;

// What happens to an output's folder or file while the render runs is what counts when the output
// is put in place or given up: the temporary file goes with its folder wherever that moved, and a
// target made read-only meanwhile is not replaced. The render is held at a point where its WAV's
// temporary file exists: opening the state's pipe, which waits for a reader.
TEST_F (RenderTool, ChangesDuringARenderAreHeededWhenItsOutputsArePutInPlace)
{
    const auto studio = file ("studio");
    const auto moved = file ("moved");
    const auto fifo = file ("state.fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto chmodTo = [] (mode_t mode) { return [mode] (const juce::File& wav) { chmod (wav.getFullPathName().toRawUTF8(), mode); }; };
    const auto moveFolder = [&] (const juce::File&) { studio.moveFileTo (moved); };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> change; // given the WAV's path
        bool interrupt;
        juce::File folderAfter;
        bool replaced;
        mode_t modeAfter;
        juce::String message; // a line of what the renderer said
    };

    const auto wavName = studio.getChildFile ("mix.wav").getFullPathName();
    const Case cases[] = {
        { "folder moved, interrupted", moveFolder, true, moved, false, 0644, "'" + wavName + "' left as it was" },
        { "folder moved, finished", moveFolder, false, moved, true, 0644, "Rendered 4.000 s" },
        { "made read-only", chmodTo (0444), false, studio, false, 0444, "tavrel-render: error: cannot write '" + wavName + "': it is read-only" },
        { "made private", chmodTo (0600), false, studio, true, 0600, "Rendered 4.000 s" },
    };

    for (const auto& c : cases)
    {
        moved.deleteRecursively();
        studio.deleteRecursively();
        ASSERT_TRUE (studio.createDirectory()) << c.name;
        const auto wav = studio.getChildFile ("mix.wav");
        ASSERT_TRUE (wav.replaceWithText ("the earlier render")) << c.name;
        ASSERT_EQ (chmod (wav.getFullPathName().toRawUTF8(), 0644), 0) << c.name;

        RunningRender running ({ "--rate", "8000", "--out", wav.getFullPathName(), "--save-state", fifo.getFullPathName() },
                               file ("render.log"));
        ASSERT_TRUE (waitForTemporaryFile (studio, ".mix.wav.tmp-")) << c.name;
        c.change (wav);

        // Interrupted while it waits, or let go on: the pipe is opened without waiting, so a
        // render that is gone cannot hang the test, and what the render writes stays in it.
        const auto reader = c.interrupt ? -1 : open (fifo.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

        if (c.interrupt)
            kill (running.getPid(), SIGINT);

        const auto run = running.finish();

        if (reader >= 0)
            close (reader);

        EXPECT_EQ (run.exitCode, c.interrupt ? 128 + SIGINT : c.replaced ? 0 : 2) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.name << ": " << run.output;

        const auto wavAfter = c.folderAfter.getChildFile ("mix.wav");
        EXPECT_EQ (namesIn (c.folderAfter), "mix.wav") << c.name << ": no temporary file is left";
        EXPECT_EQ (wavAfter.loadFileAsString() != "the earlier render", c.replaced) << c.name;
        EXPECT_EQ (FileAttributes::of (wavAfter).mode, c.modeAfter) << c.name;

        if (c.replaced)
        {
            EXPECT_EQ (readWav (wavAfter).audio.getNumSamples(), 4 * 8000) << c.name;
        }
    }
}

// An output that cannot be put in place once another one is says so: the WAV already replaced
// stays replaced, and the message names it as written. The rename onto the WAV, in a folder that
// stalls, holds the render until the state, in another folder, has been made read-only.
TEST_F (RenderTool, AnOutputFailingAfterAnotherIsInPlaceSaysWhichWasWritten)
{
    StallingOutputFolder stalling (StallingOutputFolder::Stalled::renameOnto, "mix.wav", 120000);

    if (const auto reason = stalling.whyNotMounted(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    const auto wav = stalling.folder().getChildFile ("mix.wav");
    const auto state = file ("mix.state");
    // Written in place: JUCE's replaceWithText renames, and that rename would be the stalled one.
    ASSERT_TRUE (wav.appendText ("the earlier render"));
    ASSERT_TRUE (state.replaceWithText ("the earlier state"));
    ASSERT_TRUE (file ("render.log").create());
    const auto namesBefore = namesIn (folder);

    RunningRender running ({ "--rate", "8000", "--out", wav.getFullPathName(), "--save-state", state.getFullPathName() },
                           file ("render.log"));
    ASSERT_TRUE (stalling.waitForStall (120000));
    ASSERT_EQ (chmod (state.getFullPathName().toRawUTF8(), 0444), 0);
    stalling.release();
    const auto run = running.finish();

    const auto wavName = "'" + wav.getFullPathName() + "'";
    const auto stateName = "'" + state.getFullPathName() + "'";
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_EQ (run.output.trim(), "tavrel-render: error: cannot write " + stateName + ": it is read-only (" + wavName
                                      + " was written; " + stateName + " was not)");
    EXPECT_TRUE (wav.loadFileAsString().startsWith ("RIFF"));
    EXPECT_EQ (state.loadFileAsString(), "the earlier state");
    EXPECT_EQ (namesIn (stalling.folder()), "mix.wav") << "no temporary file is left";
    EXPECT_EQ (namesIn (folder), namesBefore) << "no temporary file is left";
}

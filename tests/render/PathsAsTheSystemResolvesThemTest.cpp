#include "RenderToolSupport.h"


#include <unistd.h>

using RenderToolSupport::RenderTool;

namespace
{
    // The test's current folder while it lives; a render started meanwhile starts in it too.
    class InFolder
    {
    public:
        explicit InFolder (const juce::File& folder) { EXPECT_TRUE (folder.setAsCurrentWorkingDirectory()); }
        ~InFolder() { previous.setAsCurrentWorkingDirectory(); }

    private:
        const juce::File previous = juce::File::getCurrentWorkingDirectory();
    };
}

// "latest/../x" after a link "latest" names x beside the link's target, as it does for every
// program: each file the renderer reads or writes is the one the system opens by that path,
// never "./x", which the text would give with "latest/.." struck out.
TEST_F (RenderTool, DotDotAfterALinkGoesUpFromTheLinksTarget)
{
    const auto project = file ("music/project");
    const auto work = file ("work");
    ASSERT_TRUE (project.getChildFile ("takes").createDirectory());
    ASSERT_TRUE (work.createDirectory());
    ASSERT_EQ (symlink ("../music/project/takes", work.getChildFile ("latest").getFullPathName().toRawUTF8()), 0);

    // Beside the link's target, what the paths mean; in the current folder, the user's own files,
    // none of which the renderer would take.
    writeWav (project.getChildFile ("in.wav"), tone (2, 1000), 8000.0, 16);
    ASSERT_TRUE (RenderToolSupport::writePresetAndState (project));

    const juce::String usersOwn ("the user's own file");
    const char* const names[] = { "in.wav", "p.vekpreset", "s.state", "out.wav", "out.state" };

    struct Case
    {
        const char* option;
        const char* name;
        juce::StringArray otherArguments;
        const char* writtenStart; // what an output begins with; none for an input
    };

    const auto plainOutput = file ("plain.wav").getFullPathName();
    const Case cases[] = {
        { "--in", "in.wav", { "--out", plainOutput }, nullptr },
        { "--preset", "p.vekpreset", { "--rate", "8000", "--out", plainOutput }, nullptr },
        { "--state", "s.state", { "--rate", "8000", "--out", plainOutput }, nullptr },
        { "--out", "out.wav", { "--rate", "8000" }, "RIFF" },
        { "--save-state", "out.state", { "--rate", "8000", "--out", plainOutput }, "VC2!" },
    };

    const InFolder inWork (work);

    for (const auto& c : cases)
    {
        for (const auto& spelled : { juce::String ("latest/../"), work.getFullPathName() + "/latest/../" })
        {
            const auto what = juce::String (c.option) + " " + spelled + c.name;

            for (const auto* name : names)
                ASSERT_TRUE (work.getChildFile (name).replaceWithText (usersOwn)) << what << ": ./" << name;

            const auto output = project.getChildFile (c.name);

            if (c.writtenStart != nullptr)
            {
                ASSERT_TRUE (! output.exists() || output.deleteFile()) << what;
            }

            const auto run = render (RenderToolSupport::joined ({ c.option, spelled + c.name }, c.otherArguments));

            EXPECT_EQ (run.exitCode, 0) << what << ": " << run.output;

            for (const auto* name : names)
                EXPECT_EQ (work.getChildFile (name).loadFileAsString(), usersOwn) << what << ": ./" << name;

            if (c.writtenStart != nullptr)
            {
                EXPECT_TRUE (output.loadFileAsString().startsWith (c.writtenStart)) << what;
            }
        }
    }
}

// A relative path has no absolute form once the current folder is removed: the output is refused,
// as the system refuses to create a file there, and never written into the root folder instead.
TEST_F (RenderTool, ARelativeOutputInARemovedCurrentFolderIsRefused)
{
    const auto gone = file ("gone");
    const auto name = folder.getFileName() + ".wav"; // a name no one else uses
    const juce::File inRoot ("/" + name);
    ASSERT_FALSE (inRoot.exists());
    ASSERT_TRUE (gone.createDirectory());

    const auto run = [&]
    {
        const InFolder inGone (gone);
        EXPECT_EQ (rmdir (gone.getFullPathName().toRawUTF8()), 0);
        return render ({ "--rate", "8000", "--out", name });
    }();

    const auto writtenInRoot = inRoot.exists();
    inRoot.deleteFile();

    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_TRUE (run.output.startsWith ("tavrel-render: error: cannot write '" + name + "': ")) << run.output;
    EXPECT_FALSE (writtenInRoot);
}

#include "RenderToolSupport.h"


#include <fcntl.h>
#include <map>
#include <unistd.h>

using RenderToolSupport::contentsOf;
using RenderToolSupport::GivenDescriptor;
using RenderToolSupport::namesIn;
using RenderToolSupport::RenderTool;
using RenderToolSupport::RunningRender;

// An --out and a --save-state that end in one file, however they name it, are refused before
// anything is rendered: the state would replace the WAV (or follow it into one stream) while the
// summary said the WAV was written. Hard links are two names, each of which gets its own output.
// A ".." after a link goes up from the link's target, as the system takes it, so it may join two
// names whose text differs and part two whose text, struck out, is the same.
TEST_F (RenderTool, TwoOutputsThatNameOneFileAreRefusedBeforeRendering)
{
    const auto earlier = juce::String ("an earlier render");
    ASSERT_TRUE (file ("x.wav").replaceWithText (earlier));
    ASSERT_TRUE (file ("sub/takes").createDirectory());
    ASSERT_EQ (symlink ("sub/takes", file ("latest").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("x.wav", file ("link.state").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("link.state", file ("chain.state").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (".", file ("same-folder").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("new.wav", file ("new-link.state").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (file ("h.wav").replaceWithText (earlier));
    ASSERT_EQ (link (file ("h.wav").getFullPathName().toRawUTF8(), file ("h.state").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (file ("render.log").create());

    struct Case
    {
        const char* name;
        juce::String out, saveState;
        bool appendToXOnDescriptor3; // as `3>> x.wav` gives it
        bool refused;
        const char* wavLandsIn = nullptr; // when not refused
        const char* stateLandsIn = nullptr;
    };

    const auto path = [this] (const char* name) { return file (name).getFullPathName(); };
    const auto folderPath = folder.getFullPathName();

    const Case cases[] = {
        { "the same name", path ("x.wav"), path ("x.wav"), false, true },
        { "spelled with ./", path ("x.wav"), folderPath + "/./x.wav", false, true },
        { "spelled with sub/..", path ("x.wav"), folderPath + "/sub/../x.wav", false, true },
        { "a link to it", path ("x.wav"), path ("link.state"), false, true },
        { "a link to a link to it", path ("chain.state"), path ("x.wav"), false, true },
        { "through a link to its folder", path ("x.wav"), folderPath + "/same-folder/x.wav", false, true },
        { "a new file and a link to it", path ("new.wav"), path ("new-link.state"), false, true },
        { "the standard output twice", "/dev/stdout", "/dev/fd/1", false, true },
        { "a device twice", "/dev/null", "/dev/null", false, true },
        { "a descriptor appending to the file replaced", path ("x.wav"), "/dev/fd/3", true, true },
        { ".. after a link to a folder, to the file beside its target", folderPath + "/latest/../y.wav", path ("sub/y.wav"), false, true },
        { "two hard links", path ("h.wav"), path ("h.state"), false, false, "h.wav", "h.state" },
        { ".. after a link to a folder, not the file the text names", folderPath + "/latest/../n.out", path ("n.out"), false, false,
          "sub/n.out", "n.out" },
    };

    for (const auto& c : cases)
    {
        const auto namesBefore = namesIn (folder);
        std::vector<GivenDescriptor> given;
        const auto appended = c.appendToXOnDescriptor3 ? open (path ("x.wav").toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;

        if (appended >= 0)
            given.push_back ({ 3, appended });

        RunningRender running ({ "--rate", "8000", "--out", c.out, "--save-state", c.saveState }, file ("render.log"),
                               std::nullopt, std::nullopt, given);

        if (appended >= 0)
            close (appended);

        const auto run = running.finish();

        if (! c.refused)
        {
            EXPECT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
            EXPECT_TRUE (file (c.wavLandsIn).loadFileAsString().startsWith ("RIFF")) << c.name;
            EXPECT_TRUE (file (c.stateLandsIn).loadFileAsString().startsWith ("VC2!")) << c.name;
            continue;
        }

        // The message is all there is, also where the output was the standard output.
        EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.startsWith ("tavrel-render: error: --out '")) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.trimEnd().endsWith ("' are one file; each output needs its own")) << c.name << ": " << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << c.name << ": " << run.output;
        EXPECT_EQ (file ("x.wav").loadFileAsString(), earlier) << c.name;
        EXPECT_EQ (namesIn (folder), namesBefore) << c.name;
        EXPECT_TRUE (file ("link.state").isSymbolicLink()) << c.name;
    }
}

// An output that ends in the file of an input, however either names it (links either way, "..",
// another hard link, a descriptor appending to it), is refused before anything is rendered, and
// the input keeps its bytes: the render would have replaced the user's recording, state or preset.
// A file of the same name elsewhere is another file.
TEST_F (RenderTool, AnOutputThatIsAnInputIsRefusedBeforeRendering)
{
    const auto work = file ("work");
    const auto path = [&] (const char* name) { return work.getChildFile (name).getFullPathName(); };
    const auto workPath = work.getFullPathName();
    const char* const inputs[] = { "in.wav", "sub/take.wav", "s.state", "p.vekpreset" };
    std::map<juce::String, juce::MemoryBlock> inputBytes;

    // Made afresh for each case, so that a case that replaced an input or a link spoils no other.
    const auto createInputs = [&]
    {
        ASSERT_TRUE (work.deleteRecursively());
        ASSERT_TRUE (work.getChildFile ("sub/takes").createDirectory());
        ASSERT_TRUE (work.getChildFile ("other").createDirectory());
        writeWav (work.getChildFile ("in.wav"), tone (2, 1000), 8000.0, 16);
        writeWav (work.getChildFile ("sub/take.wav"), tone (1, 800), 8000.0, 24);
        ASSERT_TRUE (RenderToolSupport::writePresetAndState (work));
        ASSERT_EQ (symlink ("sub/takes", path ("latest").toRawUTF8()), 0);
        ASSERT_EQ (symlink ("in.wav", path ("link.wav").toRawUTF8()), 0);
        ASSERT_EQ (symlink ("s.state", path ("link.state").toRawUTF8()), 0);
        ASSERT_EQ (symlink ("p.vekpreset", path ("link.vekpreset").toRawUTF8()), 0);
        ASSERT_EQ (link (path ("in.wav").toRawUTF8(), path ("hard.wav").toRawUTF8()), 0);

        for (const auto* input : inputs)
            inputBytes[input] = contentsOf (work.getChildFile (input));
    };

    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* appendedAs3; // a file given as descriptor 3, opened for appending, as `3>> FILE` gives it
        const char* wavLandsIn;  // none when refused
    };

    const Case cases[] = {
        { "--out the input by name", { "--in", path ("in.wav"), "--out", path ("in.wav") }, nullptr, nullptr },
        { "--out a link to the input", { "--in", path ("in.wav"), "--out", path ("link.wav") }, nullptr, nullptr },
        { "--in a link to the output", { "--in", path ("link.wav"), "--out", path ("in.wav") }, nullptr, nullptr },
        { "--out spelled with sub/..", { "--in", path ("in.wav"), "--out", workPath + "/sub/../in.wav" }, nullptr, nullptr },
        { "--out .. after a link to a folder, to the input beside its target",
          { "--in", path ("sub/take.wav"), "--out", workPath + "/latest/../take.wav" }, nullptr, nullptr },
        { "--out another hard link to the input", { "--in", path ("in.wav"), "--out", path ("hard.wav") }, nullptr, nullptr },
        { "--out a descriptor appending to the input", { "--in", path ("in.wav"), "--out", "/dev/fd/3" }, "in.wav", nullptr },
        { "--save-state the input", { "--in", path ("in.wav"), "--out", path ("o.wav"), "--save-state", path ("in.wav") }, nullptr, nullptr },
        { "--out the state", { "--rate", "8000", "--state", path ("s.state"), "--out", path ("s.state") }, nullptr, nullptr },
        { "--save-state a link to the state",
          { "--rate", "8000", "--state", path ("s.state"), "--out", path ("o.wav"), "--save-state", path ("link.state") }, nullptr, nullptr },
        { "--out a link to the preset", { "--rate", "8000", "--preset", path ("p.vekpreset"), "--out", path ("link.vekpreset") },
          nullptr, nullptr },
        { "--save-state the preset",
          { "--rate", "8000", "--preset", path ("p.vekpreset"), "--out", path ("o.wav"), "--save-state", path ("p.vekpreset") },
          nullptr, nullptr },
        { "--out a file of the input's name in another folder", { "--in", path ("in.wav"), "--out", path ("other/in.wav") },
          nullptr, "other/in.wav" },
        { "--out .. after a link to a folder, not the input the text names",
          { "--in", path ("in.wav"), "--out", workPath + "/latest/../in.wav" }, nullptr, "sub/in.wav" },
    };

    for (const auto& c : cases)
    {
        ASSERT_NO_FATAL_FAILURE (createInputs()) << c.name;
        const auto namesBefore = namesIn (work) + " / " + namesIn (work.getChildFile ("sub"));
        std::vector<GivenDescriptor> given;
        const auto appended = c.appendedAs3 != nullptr ? open (path (c.appendedAs3).toRawUTF8(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;

        if (appended >= 0)
            given.push_back ({ 3, appended });

        RunningRender running (c.arguments, file ("render.log"), std::nullopt, std::nullopt, given);

        if (appended >= 0)
            close (appended);

        const auto run = running.finish();

        for (const auto* input : inputs)
            EXPECT_TRUE (contentsOf (work.getChildFile (input)) == inputBytes[input]) << c.name << ": " << input << " changed";

        if (c.wavLandsIn != nullptr)
        {
            EXPECT_EQ (run.exitCode, 0) << c.name << ": " << run.output;
            EXPECT_TRUE (work.getChildFile (c.wavLandsIn).loadFileAsString().startsWith ("RIFF")) << c.name;
            continue;
        }

        EXPECT_EQ (run.exitCode, 2) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.startsWith ("tavrel-render: error: --")) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.trimEnd().endsWith ("' are one file; the output would overwrite the input")) << c.name << ": " << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << c.name << ": " << run.output;
        EXPECT_EQ (namesIn (work) + " / " + namesIn (work.getChildFile ("sub")), namesBefore) << c.name << ": nothing written";

        for (const auto* link : { "link.wav", "link.state", "link.vekpreset" })
            EXPECT_TRUE (work.getChildFile (link).isSymbolicLink()) << c.name << ": " << link;
    }
}

#include "EditorTestSupport.h"
#include "StallingFolder.h"

using namespace EditorTest;

namespace
{
    // A close that waits for the listing takes the whole stall; one that does not takes a few
    // milliseconds, a few hundred on a busy machine under a sanitizer. The limit lies far from
    // both. The test ends the stall itself once the close is measured.
    constexpr int stallMs = 10000;
    constexpr double closeLimitMs = 2000.0;

    // Whether a thread of this process carries the preset reader's name.
    bool presetReaderThreadRuns()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim() == "Tavrel presets")
                return true;

        return false;
    }

    class PresetFolderStall : public EditorFixture
    {
    protected:
        // The preset the stalled folder holds, which a step would load once the folder answers.
        juce::String presetText()
        {
            auto state = processor->createStateXml();
            state.setAttribute ("presetName", "behind the stall");
            return state.toString();
        }
    };
}

// The editor closes while the preset folder's listing hangs in the file system: the close does
// not wait for it, the list read afterwards is dropped, and the reading thread ends with the walk.
TEST_F (PresetFolderStall, ClosingTheEditorDoesNotWaitForTheFolder)
{
    struct Case { const char* click; bool menu; };
    const Case cases[] = { { "a step", false }, { "the preset menu", true } };

    for (const auto& c : cases)
    {
        StallingFolder stalling ("p.vekpreset", presetText(), stallMs);

        if (stalling.whyNotMounted().isNotEmpty())
            GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

        openEditor();
        processor->presetLocation = stalling.folder().getFullPathName();
        processor->currentPresetPath = stalling.folder().getChildFile ("p.vekpreset").getFullPathName();
        click (c.menu ? editor->guiMain->presetButton : editor->guiMain->presetNextButton);
        ASSERT_TRUE (stalling.waitForStalledListing (MessageLoop::patienceMilliseconds)) << c.click << ": no listing under way";

        const auto start = juce::Time::getMillisecondCounterHiRes();
        closeEditor();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, closeLimitMs) << c.click;

        // The folder answers: sooner than the stall would, to keep the test short.
        stalling.release();
        EXPECT_TRUE (MessageLoop::pumpUntil ([] { return ! presetReaderThreadRuns(); })) << c.click << ": the reader still runs";
        MessageLoop::drain();
        EXPECT_EQ (processor->presetName.toString(), "Preset") << c.click << ": nothing is loaded";
    }
}

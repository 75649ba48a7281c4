#include "EditorTestSupport.h"
#include "StallingFolder.h"

using namespace EditorTest;

namespace
{
    // A close or a click that waits for the folder takes the whole stall; one that does not takes
    // a few milliseconds, a few hundred on a busy machine under a sanitizer. The limit lies far
    // from both. The test ends the stall itself once the close or click is measured.
    constexpr int stallMs = 10000;
    constexpr double returnLimitMs = 2000.0;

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
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, returnLimitMs) << c.click;

        // The folder answers: sooner than the stall would, to keep the test short.
        stalling.release();
        EXPECT_TRUE (MessageLoop::pumpUntil ([] { return ! threadRuns ("Tavrel presets"); })) << c.click << ": the reader still runs";
        MessageLoop::drain();
        EXPECT_EQ (processor->presetName.toString(), "Preset") << c.click << ": nothing is loaded";
    }
}

// The preset folder at its default place, where the user's folders stall: a click on the preset
// name, "Open Preset Folder" and a first "Save as" return at once, and each goes on with the
// folder once it answers.
TEST_F (PresetFolderStall, TheDefaultFolderIsLookedAtOffTheMessageThread)
{
    // The user's ".local" folder is a link into the file system that stalls, which holds the
    // default folder with a preset.
    const auto local = home.getFolder().getChildFile (".local");
    const auto defaultFolder = home.getDefaultPresetFolder();
    const auto preset = defaultFolder.getChildFile ("p.vekpreset");
    ASSERT_EQ (presetFolder(), defaultFolder);

    struct Case
    {
        const char* name;
        std::function<void (Tavrel_freeAudioProcessorEditor&)> ask;
        std::function<juce::String (const Tavrel_freeAudioProcessorEditor&, const FakeDesktop&)> answer; // empty until it came
        juce::String expected;
    };

    const Case cases[] = {
        // With no display to show a menu on, the click is on a button of its own, gone before the
        // list comes (the display tests see the menu open); the list read is looked at instead.
        { "the preset name, the menu's list",
          [] (auto& e) { juce::TextButton gone; e.showPresetMenu (gone); },
          [&defaultFolder] (auto& e, auto&) {
              const auto list = e.presetListReader.lastListOf (defaultFolder.getFullPathName());
              return list != nullptr ? list->presetPaths.joinIntoString (" ") : juce::String();
          },
          preset.getFullPathName() },
        { "Open Preset Folder, the folder opened",
          [] (auto& e) { e.handleMenuResult (VekMainMenuHandler::openPresetFolderItem); },
          [] (auto&, auto& d) { return d.openedFolders.isEmpty() ? d.messages.joinIntoString (" ") : d.openedFolders[0].getFullPathName(); },
          defaultFolder.getFullPathName() },
        { "Save as, the chooser's start",
          [] (auto& e) { e.handleMenuResult (VekMainMenuHandler::saveAsItem); },
          [] (auto&, auto& d) { return d.choosers.empty() ? juce::String() : d.choosers[0].start.getFullPathName(); },
          defaultFolder.getFullPathName() },
    };

    for (const auto& c : cases)
    {
        StallingFolder stalling (preset.getRelativePathFrom (local), presetText(), stallMs);

        if (stalling.whyNotMounted().isNotEmpty())
            GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

        if (editor == nullptr)
            openEditor();

        ASSERT_TRUE (local.deleteFile()) << c.name;
        ASSERT_TRUE (stalling.folder().createSymbolicLink (local, false)) << c.name;
        stalling.stall (StallingFolder::attributes);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        c.ask (*editor);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, returnLimitMs) << c.name;
        ASSERT_TRUE (stalling.waitForStall (MessageLoop::patienceMilliseconds)) << c.name << ": the folder was not asked";
        MessageLoop::drain();
        EXPECT_EQ (c.answer (*editor, *desktop), "") << c.name << ": before the folder answered";

        stalling.release();
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return c.answer (*editor, *desktop).isNotEmpty(); })) << c.name;
        EXPECT_EQ (c.answer (*editor, *desktop), c.expected) << c.name;
        closeEditor();
        EXPECT_TRUE (MessageLoop::pumpUntil ([] { return ! threadRuns ("Tavrel presets"); })) << c.name << ": a reader still runs";
    }
}

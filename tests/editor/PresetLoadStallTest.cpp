#include "EditorTestSupport.h"
#include "StallingFolder.h"

using namespace EditorTest;

// Loading a preset from a folder that stops answering, as a network share does: the message
// thread never waits for the folder, the preset comes once the folder answers, and a load still
// waiting when the editor closes or the next preset is picked is dropped.
namespace
{
    // Far longer than a click may take; the test ends the stall itself once the click is measured.
    constexpr int folderStallMs = 10000;
    constexpr double clickLimitMs = 2000.0;

    class PresetLoadStall : public EditorFixture
    {
    protected:
        // The preset the stalled folder holds.
        juce::String stalledPresetText()
        {
            auto state = processor->createStateXml();
            state.setAttribute ("presetName", "behind the stall");
            state.setAttribute ("input_level", 0.25);
            return state.toString();
        }

        static juce::File stalledPreset (const StallingFolder& stalling)
        {
            return stalling.folder().getChildFile ("p.vekpreset");
        }

        juce::String loadedPreset()    { return processor->presetName.toString(); }

        // Until no preset reader runs any more and what it posted has been delivered.
        void waitForTheReadersToEnd()
        {
            EXPECT_TRUE (MessageLoop::pumpUntil ([] { return ! threadRuns ("Tavrel presets"); }, hangGuardMs)) << "a reader still runs";
            MessageLoop::drain();
        }
    };
}

// A click on ">" (the folder checked) and a pick from the preset menu (the file read) with the
// folder stalled: the click returns at once, and the preset is loaded when the folder answers,
// or never when the editor closed meanwhile.
TEST_F (PresetLoadStall, AStepOrAPickReturnsAtOnceAndLoadsWhenTheFolderAnswers)
{
    struct Case { const char* name; bool menu; bool closeMeanwhile; };
    const Case cases[] = {
        { "a step", false, false },
        { "a pick from the menu", true, false },
        { "a step, the editor closed meanwhile", false, true },
        { "a pick from the menu, the editor closed meanwhile", true, true },
    };

    for (const auto& c : cases)
    {
        StallingFolder stalling ("p.vekpreset", stalledPresetText(), folderStallMs);

        if (stalling.whyNotMounted().isNotEmpty())
            GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

        if (editor == nullptr)
            openEditor();

        processor->presetLocation = stalling.folder().getFullPathName();
        processor->currentPresetPath = stalledPreset (stalling).getFullPathName();

        // The list is read while the folder answers: by the menu, or by a first step.
        stalling.stall (0);

        if (c.menu)
        {
            buildPresetMenu (stalling.folder());
        }
        else
        {
            click (editor->guiMain->presetNextButton);
            waitForPresetReads();
        }

        waitForNextLoad();
        processor->setParameterValue (0, 0.9f);
        processor->setPresetName ("before");

        stalling.stall (StallingFolder::attributes);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        if (c.menu)
            editor->handleMenuResult (1);
        else
            click (editor->guiMain->presetNextButton);

        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, clickLimitMs) << c.name;
        ASSERT_TRUE (stalling.waitForStall (hangGuardMs)) << c.name << ": the folder was not asked";
        EXPECT_EQ (loadedPreset(), "before") << c.name << ": loaded before the folder answered";

        if (c.closeMeanwhile)
            closeEditor();

        stalling.release();

        if (c.closeMeanwhile)
        {
            waitForTheReadersToEnd();
            EXPECT_EQ (loadedPreset(), "before") << c.name << ": loaded after the close";
            EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.9f) << c.name;
            continue;
        }

        EXPECT_TRUE (MessageLoop::pumpUntil ([this, &stalling] { return loadedPreset() == stalledPreset (stalling).getFileNameWithoutExtension(); }, hangGuardMs)) << c.name;
        EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.25f) << c.name;
        EXPECT_EQ (processor->currentPresetPath, stalledPreset (stalling).getFullPathName()) << c.name;
        waitForTheReadersToEnd();
    }
}

// The stalled folder's preset is picked, then, after the gap between loads, one from a folder
// that answers: that one is loaded at once, and the first is dropped when its file is read.
TEST_F (PresetLoadStall, APickOvertakenByALaterOneIsDropped)
{
    StallingFolder stalling ("p.vekpreset", stalledPresetText(), folderStallMs);

    if (stalling.whyNotMounted().isNotEmpty())
        GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

    const auto localFolder = presetFolder();
    const auto local = writePresetFile (localFolder.getChildFile ("local.vekpreset"), "local", { { "input_level", 0.75 } });

    processor->presetLocation = stalling.folder().getFullPathName();
    stalling.stall (0);
    buildPresetMenu (stalling.folder());
    stalling.stall (StallingFolder::attributes);
    editor->handleMenuResult (1);
    ASSERT_TRUE (stalling.waitForStall (hangGuardMs)) << "the folder was not asked";
    EXPECT_EQ (loadedPreset(), "Preset") << "loaded before the folder answered";

    waitForNextLoad();
    processor->presetLocation = localFolder.getFullPathName();
    loadFromMenu (local);
    EXPECT_EQ (loadedPreset(), "local");

    stalling.release();
    waitForTheReadersToEnd();
    EXPECT_EQ (loadedPreset(), "local") << "the preset picked first came after all";
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.75f);
    EXPECT_EQ (processor->currentPresetPath, local.getFullPathName());
}

// "Open Preset Folder" on a stalled folder: the menu's click returns at once, and the folder is
// opened once it answers, or never when the editor closed meanwhile.
TEST_F (PresetLoadStall, OpeningTheFolderReturnsAtOnceAndOpensItWhenItAnswers)
{
    for (const bool closeMeanwhile : { false, true })
    {
        StallingFolder stalling ("p.vekpreset", stalledPresetText(), folderStallMs);

        if (stalling.whyNotMounted().isNotEmpty())
            GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

        if (editor == nullptr)
            openEditor();

        const auto opened = desktop->openedFolders.size();
        processor->presetLocation = stalling.folder().getFullPathName();
        stalling.stall (StallingFolder::attributes);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor->handleMenuResult (VekMainMenuHandler::openPresetFolderItem);
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, clickLimitMs) << "closed meanwhile: " << closeMeanwhile;
        ASSERT_TRUE (stalling.waitForStall (hangGuardMs)) << "the folder was not asked";
        MessageLoop::drain();
        EXPECT_EQ (desktop->openedFolders.size(), opened) << "opened before the folder answered";

        if (closeMeanwhile)
            closeEditor();

        stalling.release();
        waitForTheReadersToEnd();

        if (closeMeanwhile)
        {
            EXPECT_EQ (desktop->openedFolders.size(), opened) << "opened after the close";
        }
        else
        {
            ASSERT_EQ (desktop->openedFolders.size(), opened + 1);
            EXPECT_EQ (desktop->openedFolders.getLast(), stalling.folder());
            EXPECT_TRUE (desktop->messages.isEmpty());
        }
    }
}

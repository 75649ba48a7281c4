#include "EditorTestSupport.h"

#include "common/TemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace EditorTest;

namespace
{
    // "name=id" for items, "name{...}" for sub-menus, in menu order.
    juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
                entries.add (item.text + "{" + describe (*item.subMenu).joinIntoString (",") + "}"
                             + (item.isEnabled ? "" : " disabled"));
            else
                entries.add (item.text + "=" + juce::String (item.itemID) + (item.isEnabled ? "" : " disabled"));
        }

        return entries;
    }

    class PresetMenu : public EditorFixture
    {
    protected:
        juce::File preset (const juce::String& relativePath, const juce::String& name = {}, double inputLevel = 0.5)
        {
            return writePresetFile (presetFolder().getChildFile (relativePath), name, { { "input_level", inputLevel } });
        }

        juce::PopupMenu build()    { return buildPresetMenu (presetFolder()); }

        void step (bool next)
        {
            click (next ? editor->guiMain->presetNextButton : editor->guiMain->presetPrevButton);
            waitForPresetReads();
        }

        juce::String loadedPreset()    { return processor->presetName.toString(); }

        // The quarter-second gap between loads is not what these tests are about.
        void allowNextLoad()    { editor->presetLoadAllowed = true; }

        // Three presets in one sub-folder, so their order is fixed. Each holds another name than
        // its file's: what the header shows, and Save writes, is the file.
        void writeThreePresets()
        {
            preset ("set/p1.vekpreset", "one", 0.1);
            preset ("set/p2.vekpreset", "two", 0.2);
            preset ("set/p3.vekpreset", "three", 0.3);
        }

        juce::String pathOf (const juce::String& relativePath)
        {
            return presetFolder().getChildFile (relativePath).getFullPathName();
        }

        // Until the folders written are older than the file system's clock step, so that their
        // change times tell any later change.
        static void letTheFoldersSettle()    { juce::Thread::sleep (150); }

        std::shared_ptr<const PresetList> lastList()
        {
            return editor->presetListReader.lastListOf (presetFolder().getFullPathName());
        }
    };
}

TEST_F (PresetMenu, ListsSubFoldersSideBySideThenTheTopLevel)
{
    preset ("ambient/a1.vekpreset");
    preset ("ambient/A2.vekpreset");
    preset ("ambient/dark/d1.vekpreset");
    presetFolder().getChildFile ("Bass").createDirectory();
    preset ("top1.vekpreset");
    preset ("top2.vekpreset");

    const auto entries = describe (build());
    EXPECT_EQ (entries.joinIntoString (" "), "ambient{a1=1,A2=2} ambient/dark{d1=3} Bass{} disabled top1=4 top2=5")
        << "an empty folder still gets its sub-menu, greyed as it leads nowhere";

    ASSERT_EQ (editor->presetPaths.size(), 5);
    EXPECT_EQ (editor->presetPaths[0], pathOf ("ambient/a1.vekpreset"));
    EXPECT_EQ (editor->presetPaths[1], pathOf ("ambient/A2.vekpreset"));
    EXPECT_EQ (editor->presetPaths[2], pathOf ("ambient/dark/d1.vekpreset"));
    EXPECT_EQ (editor->presetPaths[3], pathOf ("top1.vekpreset"));
    EXPECT_EQ (editor->presetPaths[4], pathOf ("top2.vekpreset"));
}

TEST_F (PresetMenu, HiddenEntriesAndOtherFiles)
{
    preset ("sub/.hidden.vekpreset");
    preset ("sub/upper.VEKPRESET");
    preset (".hiddentop.vekpreset");
    preset (".secret/inside.vekpreset");
    preset (".secret/deeper/inside.vekpreset");
    presetFolder().getChildFile ("notes.txt").replaceWithText ("not a preset");
    presetFolder().getChildFile ("sub/readme.vekpreset.txt").replaceWithText ("not a preset");

    const auto entries = describe (build());
    EXPECT_EQ (entries.joinIntoString (" "), "sub{.hidden=1,upper=2}");
    EXPECT_EQ (editor->presetPaths.size(), 2);
}

TEST_F (PresetMenu, SymbolicLinkCyclesAreWalkedOnce)
{
    const auto outside = createUniqueTemporaryFolder ("tavrel-outside-presets");
    writePresetFile (outside.getChildFile ("o.vekpreset"), "o");
    preset ("sub/s.vekpreset");

    const auto link = [] (const juce::File& target, const juce::File& link) {
        return target.createSymbolicLink (link, true);
    };

    ASSERT_TRUE (link (presetFolder(), presetFolder().getChildFile ("sub/back")));
    ASSERT_TRUE (link (presetFolder().getChildFile ("."), presetFolder().getChildFile ("self")));
    ASSERT_TRUE (link (outside, presetFolder().getChildFile ("elsewhere")));
    ASSERT_TRUE (link (outside, outside.getChildFile ("loop")));

    const auto entries = describe (build());
    EXPECT_EQ (entries.joinIntoString (" "), "elsewhere{o=1} sub{s=2}");

    outside.deleteRecursively();
}

TEST_F (PresetMenu, EmptyOrMissingFolderGivesAnEmptyMenu)
{
    for (const auto* folder : { "", "relative/folder", "/no/such/folder/anywhere" })
    {
        const auto menu = editor->buildPresetMenu (*PresetList::read (folder));
        EXPECT_EQ (describe (menu).size(), 0) << folder;
        EXPECT_TRUE (editor->presetPaths.isEmpty()) << folder;
    }
}

TEST_F (PresetMenu, MenuOptionsScaleWithTheEditor)
{
    // At 824 x 392: trunc (0.23 w) = 189, trunc (0.2 w) = 164, trunc (0.058 h) = 22.
    auto& view = *editor->guiMain;
    const auto mainOptions = editor->mainMenuOptions (view.menuButton);
    EXPECT_EQ (mainOptions.getMinimumWidth(), 189);
    EXPECT_EQ (mainOptions.getStandardItemHeight(), 22);
    EXPECT_EQ (mainOptions.getMaximumNumColumns(), 16);
    EXPECT_EQ (mainOptions.getTargetComponent(), &view.menuButton);

    const auto presetOptions = editor->presetMenuOptions (view.presetButton);
    EXPECT_EQ (presetOptions.getMinimumWidth(), 164);
    EXPECT_EQ (presetOptions.getStandardItemHeight(), 22);
    EXPECT_EQ (presetOptions.getMaximumNumColumns(), 8);
    EXPECT_EQ (presetOptions.getTargetComponent(), &view.presetButton);
    EXPECT_EQ (presetOptions.getParentComponent(), editor.get()) << "shown inside the editor's own window";
}

TEST_F (PresetMenu, MainMenuItems)
{
    const juce::StringArray expected { "Save=100000001", "Save as...=100000002", "=0", "Initialize All Param Values=100000003", "=0",
                                       "Set Preset Folder Location=100000006", "Open Preset Folder=100000007", "=0",
                                       "Reset Window Size=100000014", "=0", "Visit VEK-Plugins=100000008",
                                       "Go to Manual Page=100000009", "Bug Report=100000010", "=0", "About=100000013" };
    EXPECT_EQ (describe (editor->createMainMenu()), expected);
}

TEST_F (PresetMenu, LoadingFromTheMenu)
{
    const auto file = preset ("set/warm.vekpreset", "warm", 0.25);

    loadFromMenu (file);
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.25f);
    EXPECT_EQ (loadedPreset(), "warm");
    EXPECT_EQ (processor->currentPresetPath, file.getFullPathName());
    EXPECT_TRUE ((bool) processor->recalling.getValue()) << "set while the load writes the parameters";
    MessageLoop::drain();
    EXPECT_EQ (editor->guiMain->presetButton.getButtonText(), "warm");
}

// A file that cannot be loaded is said so, with its path and the cause.
TEST_F (PresetMenu, FilesThatAreNoPresets)
{
    const auto good = preset ("set/a-good.vekpreset", "good", 0.25);
    const auto malformed = presetFolder().getChildFile ("set/b-malformed.vekpreset");
    malformed.replaceWithText ("TAVRELFREE presetName=broken input_level=0.9");
    const auto foreign = presetFolder().getChildFile ("set/c-foreign.vekpreset");
    foreign.replaceWithText ("<?xml version=\"1.0\"?><OTHER presetName=\"foreign\" input_level=\"0.9\"/>");
    const auto vanished = preset ("set/d-vanished.vekpreset", "vanished", 0.9);
    const auto pipe = presetFolder().getChildFile ("set/e-pipe.vekpreset");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = presetFolder().getChildFile ("set/f-device.vekpreset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, false));

    // One byte more than the largest preset file, 1 MiB: the state padded with blanks.
    const auto large = preset ("set/g-large.vekpreset", "large", 0.9);
    const auto largeText = large.loadFileAsString();
    large.replaceWithText (largeText + juce::String::repeatedString (" ", (1 << 20) + 1 - largeText.getNumBytesAsUTF8()));

    struct Case { const char* name; juce::File file; juce::String currentPath; const char* shown; const char* cause; };

    // Unreadable or malformed: no current preset any more, and the name stays; another root:
    // still the current file, shown by its name, which Save would write.
    const Case cases[] = {
        { "malformed XML", malformed, {}, "a-good", "It is not well-formed XML." },
        { "another root element", foreign, foreign.getFullPathName(), "c-foreign", "It holds no preset of Tavrel_free." },
        { "file gone since the menu was built", vanished, {}, "a-good", "It does not exist." },
        { "a named pipe", pipe, {}, "a-good", "It is not a regular file." },
        { "a link to a device", device, {}, "a-good", "It is not a regular file." },
        { "too large", large, {}, "a-good", "It is larger than 1 MB." },
    };

    loadFromMenu (good);
    EXPECT_TRUE (desktop->messages.isEmpty()) << desktop->messages.joinIntoString ("\n");
    const auto paths = editor->presetPaths;
    vanished.deleteFile();

    for (const auto& c : cases)
    {
        // The quarter-second gap between loads is not what this test is about.
        editor->presetLoadAllowed = true;
        desktop->messages.clear();
        processor->currentPresetPath = good.getFullPathName();
        processor->setPresetName ("a-good");
        editor->presetPaths = paths;
        const auto id = paths.indexOf (c.file.getFullPathName()) + 1;
        ASSERT_GT (id, 0) << c.name;

        editor->handleMenuResult (id);
        waitForPresetReads();
        EXPECT_EQ (processor->currentPresetPath, c.currentPath) << c.name;
        EXPECT_EQ (loadedPreset(), c.shown) << c.name;
        EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.25f) << c.name;
        EXPECT_EQ (desktop->messages.joinIntoString ("|"), "The preset could not be loaded from\n" + c.file.getFullPathName() + "\n" + c.cause)
            << c.name;
    }
}

TEST_F (PresetMenu, SteppingWrapsAtTheEnds)
{
    writeThreePresets();
    loadFromMenu (presetFolder().getChildFile ("set/p2.vekpreset"));
    waitForNextLoad();

    struct Case { bool next; const char* expected; };
    const Case cases[] = { { true, "p3" }, { true, "p1" }, { false, "p3" }, { false, "p2" }, { false, "p1" } };

    for (const auto& c : cases)
    {
        step (c.next);
        EXPECT_EQ (loadedPreset(), c.expected) << (c.next ? ">" : "<");
        waitForNextLoad();
    }

    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.1f);
    EXPECT_EQ (processor->currentPresetPath, pathOf ("set/p1.vekpreset"));
}

// Folders of one name at different places are named by their paths, and the presets at the top
// are sorted as those in the folders are, whatever order the file system lists them in: the menu
// and previous/next follow that one order.
TEST_F (PresetMenu, OneOrderAndFoldersToldApart)
{
    // Written out of order: the file system lists them in its own.
    for (const auto* name : { "gamma", "Beta", "delta", "Alpha", "ZETA", "epsilon" })
        preset (juce::String (name) + ".vekpreset", name);

    preset ("Pads/Slap/ps.vekpreset", "ps");
    preset ("Leads/Slap/ls.vekpreset", "ls");
    preset ("Leads/lead.vekpreset", "lead");
    preset ("Pads/Soft/Slap/pss.vekpreset", "pss");

    EXPECT_EQ (describe (build()).joinIntoString (" "),
               "Leads{lead=1} Leads/Slap{ls=2} Pads{} disabled Pads/Slap{ps=3} Pads/Soft{} disabled Pads/Soft/Slap{pss=4} "
               "Alpha=5 Beta=6 delta=7 epsilon=8 gamma=9 ZETA=10");

    const juce::StringArray order { "lead", "ls", "ps", "pss", "Alpha", "Beta", "delta", "epsilon", "gamma", "ZETA" };
    processor->currentPresetPath = pathOf ("ZETA.vekpreset");

    for (const auto next : { true, false })
    {
        juce::StringArray stepped;

        for (int i = 0; i < order.size(); ++i)
        {
            step (next);
            stepped.add (loadedPreset());
            allowNextLoad();
        }

        auto expected = order;

        if (! next)
        {
            // Back from the last preset, which the steps forward came round to.
            std::reverse (expected.begin(), expected.end());
            expected.move (0, order.size() - 1);
        }

        EXPECT_EQ (stepped.joinIntoString (" "), expected.joinIntoString (" ")) << (next ? ">" : "<");
    }
}

// A preset that cannot be loaded is said so, leaves no current preset for "Save" to write over,
// and the next step goes on from its place, also once it is gone.
TEST_F (PresetMenu, SteppingGoesOnPastPresetsThatCannotBeLoaded)
{
    struct Broken { const char* name; std::function<void (const juce::File&)> make; const char* cause; };
    const Broken kinds[] = {
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("TAVRELFREE presetName=broken"); }, "It is not well-formed XML." },
        { "empty", [] (const juce::File& f) { f.create(); }, "It is not well-formed XML." },
        { "vanished", [] (const juce::File& f) { f.getSiblingFile ("gone").createSymbolicLink (f, true); }, "It does not exist." },
    };

    struct Step { bool next; bool removeBroken; const char* loaded; bool fails; };
    const Step steps[] = {
        { true, false, "a", true },
        { true, false, "c", false },
        { false, false, "c", true },
        { true, true, "c", false },
    };

    for (const auto& kind : kinds)
    {
        presetFolder().deleteRecursively();
        const auto first = preset ("set/a.vekpreset", "first", 0.1);
        const auto broken = presetFolder().getChildFile ("set/b.vekpreset");
        kind.make (broken);
        const auto third = preset ("set/c.vekpreset", "third", 0.3);

        loadFromMenu (first);
        allowNextLoad();

        for (const auto& s : steps)
        {
            const auto where = juce::String (kind.name) + ", " + (s.next ? ">" : "<") + (s.removeBroken ? " once it is removed" : "");
            desktop->messages.clear();

            if (s.removeBroken)
                broken.deleteFile();

            step (s.next);
            EXPECT_EQ (loadedPreset(), s.loaded) << where;

            if (s.fails)
            {
                EXPECT_EQ (desktop->messages.joinIntoString ("|"), "The preset could not be loaded from\n" + broken.getFullPathName() + "\n" + kind.cause) << where;
                EXPECT_EQ (processor->currentPresetPath, "") << where;
            }
            else
            {
                EXPECT_TRUE (desktop->messages.isEmpty()) << where << ": " << desktop->messages.joinIntoString ("|");
                EXPECT_EQ (processor->currentPresetPath, (juce::String (s.loaded) == "a" ? first : third).getFullPathName()) << where;
            }

            allowNextLoad();
        }
    }
}

// Stepping never loads from a list the folder no longer matches: a preset removed or renamed in a
// file manager since the list was read is stepped over, or loaded under its new name where that
// name puts it.
TEST_F (PresetMenu, SteppingFollowsPresetsRemovedOrRenamedSinceTheListWasRead)
{
    struct Case { const char* name; std::function<void (const juce::File&)> change; const char* loaded; const char* path; };
    const Case cases[] = {
        { "removed", [] (const juce::File& f) { f.deleteFile(); }, "p3", "set/p3.vekpreset" },
        { "renamed, still next", [] (const juce::File& f) { f.moveFileTo (f.getSiblingFile ("p2 warm.vekpreset")); }, "p2 warm", "set/p2 warm.vekpreset" },
        { "renamed to the end", [] (const juce::File& f) { f.moveFileTo (f.getSiblingFile ("p9.vekpreset")); }, "p3", "set/p3.vekpreset" },
    };

    for (const auto& c : cases)
    {
        presetFolder().deleteRecursively();
        writeThreePresets();
        letTheFoldersSettle();

        // The first step reads the list that the second would step from.
        processor->currentPresetPath = pathOf ("set/p3.vekpreset");
        step (true);
        ASSERT_EQ (loadedPreset(), "p1") << c.name;
        allowNextLoad();
        desktop->messages.clear();

        c.change (presetFolder().getChildFile ("set/p2.vekpreset"));
        step (true);
        EXPECT_EQ (loadedPreset(), c.loaded) << c.name;
        EXPECT_EQ (processor->currentPresetPath, pathOf (c.path)) << c.name;
        EXPECT_TRUE (desktop->messages.isEmpty()) << c.name << ": " << desktop->messages.joinIntoString ("|");
        allowNextLoad();
    }
}

TEST_F (PresetMenu, SteppingFromAPresetThatIsNotInTheList)
{
    writeThreePresets();
    const juce::String elsewhere = "/somewhere/else.vekpreset";

    processor->currentPresetPath = elsewhere;
    step (true);
    EXPECT_EQ (loadedPreset(), "p1") << "a new editor goes to the first";
    waitForNextLoad();

    // The position reached is kept while the current preset is not in the list.
    processor->currentPresetPath = elsewhere;
    step (true);
    EXPECT_EQ (loadedPreset(), "p2");
    waitForNextLoad();

    closeEditor();
    openEditor();
    processor->currentPresetPath = elsewhere;
    step (false);
    EXPECT_EQ (loadedPreset(), "p3") << "a new editor goes back to the last";
}

TEST_F (PresetMenu, SteppingWithOneOrNoPreset)
{
    processor->currentPresetPath = pathOf ("set/only.vekpreset");
    step (true);
    EXPECT_EQ (loadedPreset(), "Preset") << "no preset at all";

    const auto only = preset ("set/only.vekpreset", "only", 0.4);

    for (const auto next : { true, false })
    {
        processor->setParameterValue (0, 0.9f);
        step (next);
        EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.4f) << "reloaded by " << (next ? ">" : "<");
        waitForNextLoad();
    }

    // Nothing to step from without a current preset or without a folder.
    processor->currentPresetPath = {};
    processor->setParameterValue (0, 0.9f);
    step (true);
    processor->currentPresetPath = only.getFullPathName();
    processor->presetLocation = "";
    step (true);
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.9f);
}

TEST_F (PresetMenu, LoadsCloserThanTheGapAreDropped)
{
    writeThreePresets();
    loadFromMenu (presetFolder().getChildFile ("set/p1.vekpreset"));
    waitForNextLoad();

    step (true);
    EXPECT_EQ (loadedPreset(), "p2");

    // Within the gap: dropped, but the list is still read afresh.
    preset ("set/p0.vekpreset", "zero", 0.0);
    editor->buttonClicked (&editor->guiMain->presetNextButton);
    waitForPresetReads();
    EXPECT_EQ (loadedPreset(), "p2");
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.2f);
    EXPECT_EQ (editor->presetPaths.size(), 4);
    EXPECT_FALSE (editor->presetLoadAllowed);

    editor->handleMenuResult (1);
    waitForPresetReads();
    EXPECT_EQ (loadedPreset(), "p2") << "menu loads are spaced too";

    waitForNextLoad();
    EXPECT_TRUE (editor->presetLoadAllowed);
    step (true);
    EXPECT_EQ (loadedPreset(), "p3") << "stepping goes on from the preset that is loaded";
}

TEST_F (PresetMenu, FoldersDeeperThanTheLimitAreLeftOutAndSaidSo)
{
    const juce::String note = "Not listed: folders more than 8 levels down=100000100 disabled";

    struct Case { int levels; bool cut; };
    const Case cases[] = { { PresetList::maxDepth, false }, { PresetList::maxDepth + 1, true }, { 40, true } };

    for (const auto& c : cases)
    {
        presetFolder().deleteRecursively();
        juce::String relative;
        juce::StringArray expected;

        for (int level = 1; level <= c.levels; ++level)
        {
            relative << "L" << level << "/";
            preset (relative + "p" + juce::String (level) + ".vekpreset");

            if (level <= PresetList::maxDepth)
                expected.add (relative.dropLastCharacters (1) + "{p" + juce::String (level) + "=" + juce::String (level) + "}");
        }

        if (c.cut)
            expected.addArray ({ "=0", note });

        EXPECT_EQ (describe (build()), expected) << c.levels << " levels";
    }
}

TEST_F (PresetMenu, EntriesBeyondTheLimitAreLeftOutAndSaidSo)
{
    // Hard links to one preset: the cheapest way to fill a folder, and to empty it again.
    const auto original = preset ("original.vekpreset");
    const auto linkPath = [&original] (int i) { return original.getSiblingFile (juce::String (i) + ".vekpreset").getFullPathName(); };

    for (int i = 1; i < PresetList::maxEntries; ++i)
        ASSERT_EQ (link (original.getFullPathName().toRawUTF8(), linkPath (i).toRawUTF8()), 0);

    auto list = PresetList::read (presetFolder().getFullPathName());
    EXPECT_FALSE (list->isCut());
    EXPECT_EQ (list->presetPaths.size(), PresetList::maxEntries);

    ASSERT_EQ (link (original.getFullPathName().toRawUTF8(), linkPath (PresetList::maxEntries).toRawUTF8()), 0);
    list = PresetList::read (presetFolder().getFullPathName());
    EXPECT_TRUE (list->tooManyEntries);
    EXPECT_FALSE (list->tooDeep);
    EXPECT_EQ (list->presetPaths.size(), PresetList::maxEntries);

    const auto menu = editor->buildPresetMenu (*list);
    juce::StringArray lastTwo;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        lastTwo = { lastTwo[lastTwo.size() - 1], it.getItem().text + (it.getItem().isEnabled ? "" : " disabled") };

    EXPECT_EQ (lastTwo, (juce::StringArray { "", "Not listed: everything after the first 20000 files and folders disabled" }));

    for (int i = 1; i <= PresetList::maxEntries; ++i)
        unlink (linkPath (i).toRawUTF8());
}

TEST_F (PresetMenu, LinkCyclesAtAnyDepthAreWalkedOnce)
{
    preset ("a/b/c/abc.vekpreset");
    preset ("x/x.vekpreset");
    preset ("y/y.vekpreset");

    const auto link = [this] (const char* target, const char* linkPath) {
        return presetFolder().getChildFile (target).createSymbolicLink (presetFolder().getChildFile (linkPath), true);
    };

    // Back to the top from deep down, to a folder's own parent, and two folders to each other.
    ASSERT_TRUE (link (".", "a/b/c/top"));
    ASSERT_TRUE (link ("a/b", "a/b/c/parent"));
    ASSERT_TRUE (link ("y", "x/toY"));
    ASSERT_TRUE (link ("x", "y/toX"));

    EXPECT_EQ (describe (build()).joinIntoString (" "), "a{} disabled a/b{} disabled a/b/c{abc=1} x{x=2} y{y=3}") << "each folder once, nothing cut";
}

TEST_F (PresetMenu, ALinkToABigTreeIsReadOffTheMessageThreadAndCutShort)
{
    writeThreePresets();
    ASSERT_TRUE (juce::File ("/usr").createSymbolicLink (presetFolder().getChildFile ("usr"), true));
    processor->currentPresetPath = pathOf ("set/p1.vekpreset");

    // The click returns before the folder is read.
    editor->buttonClicked (&editor->guiMain->presetNextButton);
    EXPECT_TRUE (editor->presetListReader.isAnswering());
    EXPECT_EQ (loadedPreset(), "Preset");

    waitForPresetReads();
    EXPECT_EQ (loadedPreset(), "p2");
    ASSERT_NE (lastList(), nullptr);
    EXPECT_TRUE (lastList()->isCut());

    // Closing the editor while a walk is under way ends it: the close does not wait for the
    // walk (the limit lies far above a close on a busy machine under a sanitizer; a folder that
    // stalls for longer is PresetFolderStall's), and what the walk finds is dropped. A preset not
    // in the list read before waits for a new walk.
    waitForNextLoad();
    const auto added = presetFolder().getChildFile ("set/p4.vekpreset");
    added.replaceWithText ("not loaded");
    processor->currentPresetPath = added.getFullPathName();
    editor->buttonClicked (&editor->guiMain->presetNextButton);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    closeEditor();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    MessageLoop::drain();
    EXPECT_EQ (loadedPreset(), "p2");

    // A walk asked to stop, as the close asks the walk under way, reads no further entry.
    int asked = 0;
    EXPECT_TRUE (PresetList::read (presetFolder().getFullPathName(), [&asked] { return ++asked > 100; }) == nullptr)
        << "the walk ran to its end";
    EXPECT_EQ (asked, 101);
}

TEST_F (PresetMenu, SteppingDoesNotReadAnUnchangedFolderAgain)
{
    writeThreePresets();
    letTheFoldersSettle();
    processor->currentPresetPath = pathOf ("set/p1.vekpreset");
    step (true);
    EXPECT_EQ (loadedPreset(), "p2") << "the first step waits for the folder to be read";
    waitForNextLoad();

    const auto read = lastList();
    ASSERT_NE (read, nullptr);

    // The folder is looked at again, found unchanged, and the step taken from the list read before.
    step (true);
    EXPECT_EQ (loadedPreset(), "p3");
    EXPECT_EQ (lastList(), read) << "unchanged, so not read again";
}

TEST_F (PresetMenu, APresetSavedWithSaveAsIsInTheNextStep)
{
    preset ("set/p1.vekpreset", "one", 0.1);
    preset ("set/p3.vekpreset", "three", 0.3);
    letTheFoldersSettle();
    processor->currentPresetPath = pathOf ("set/p3.vekpreset");
    step (true);
    EXPECT_EQ (loadedPreset(), "p1");
    waitForNextLoad();

    editor->handleMenuResult (VekMainMenuHandler::saveAsItem);
    desktop->answerChooser (presetFolder().getChildFile ("set/p2.vekpreset"));
    ASSERT_EQ (processor->currentPresetPath, pathOf ("set/p2.vekpreset"));

    // Back from p2 is p1; the list read before the save would wrap from p1 to p3.
    step (false);
    EXPECT_EQ (loadedPreset(), "p1");
    EXPECT_EQ (describe (editor->buildPresetMenu (*lastList())).joinIntoString (" "), "set{p1=1,p2=2,p3=3}");
}

/*
 * Tests every way the editor saves presets, and the menu items around them, by driving the
 * editor's menu and answering the fixture's desktop object. The desktop records each chooser,
 * message, question, opened folder and web page, and the test answers them. The fixture's save()
 * and saveAs() wait until the editor's disk work or chooser has appeared. restoreStateNaming()
 * feeds in a host state naming a preset path, so a test can check which paths Save may write
 * without asking. The cases cover extensions, symbolic and hard links, long names, failed writes,
 * ownership, read-only files, confirmation questions, initialising, the preset folder, and answers
 * that arrive after the editor closed.
 */
#include "EditorTestSupport.h"

#include "common/FileAttributes.h"
#include "common/TemporaryFolder.h"

#include <csignal>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace EditorTest;

namespace
{
    // Files larger than the limit cannot be written while it is held; works for root as well.
    class ScopedFileSizeLimit
    {
    public:
        // The soft limit is lowered and the hard limit kept, so the destructor can raise the soft
        // limit back even without privilege.
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            // The previous limits are read first so the destructor restores exactly what was
            // there.
            getrlimit (RLIMIT_FSIZE, &previous);
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the test process, so the editor's error path runs.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit { bytes, previous.rlim_max };
            // For example, with 200 bytes, any file the save writes stops being writable at byte
            // 200 while the object lives.
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        // Restores the limit before the handler, so no write between the two steps can raise the
        // signal with its previous handler.
        ~ScopedFileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        // The limits that held before construction, with the hard limit reused as the new one.
        rlimit previous {};
        // Whatever handler SIGXFSZ had, put back on destruction.
        void (*previousHandler) (int) = nullptr;
    };

    // Shares the fixture's editor, processor, desktop and preset folder; each helper returns only
    // once the editor has acted, so the checks that follow see the result.
    class PresetSave : public EditorFixture
    {
    protected:
        // Until what it asked of the disk is answered: a save that asks for a name opens its
        // chooser in the preset folder once the folder has been looked at.
        void save()
        {
            editor->handleMenuResult (VekMainMenuHandler::saveItem);
            // No chooser is required here: callers check openChoosers() themselves to tell a save
            // that wrote from one that asked for a file.
            waitForPresetReads();
        }

        // Until its chooser is open: one that starts in the preset folder opens once the folder
        // has been looked at.
        void saveAs()
        {
            // The count is taken before the menu item so the wait spots a newly opened chooser,
            // not one still open; the pump is bounded by hangGuardMs, so a missing chooser fails
            // the expectation instead of hanging.
            const auto open = desktop->openChoosers();
            editor->handleMenuResult (VekMainMenuHandler::saveAsItem);
            EXPECT_TRUE (MessageLoop::pumpUntil ([this, open] { return desktop->openChoosers() > open; }, hangGuardMs));
        }

        // A state from outside (a host project) that names the given preset path, and the
        // preset name (by default the path's file name).
        void restoreStateNaming (const juce::String& path, const juce::String& name = {})
        {
            // Starting from the processor's own state leaves every other attribute as it is, so
            // only the path and name differ.
            auto state = processor->createStateXml();
            state.setAttribute ("lastPresetFolder", path);
            // The default name is the file name without its extension, e.g.
            // "/x/bank/inside.vekpreset" gives "inside".
            state.setAttribute ("presetName", name.isNotEmpty() ? name : juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension());
            processor->readStateXml (&state);
            // Checks that the state was taken as given, even for relative or outside paths; being
            // an ASSERT in a void helper, a failure ends only this helper.
            ASSERT_EQ (processor->currentPresetPath, path);
        }

        // Returns null for a missing or unparsable file, so tests assert non-null before reading
        // attributes.
        static std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
        {
            return juce::parseXML (file);
        }
    };
}

TEST_F (PresetSave, SaveAsAppendsTheExtensionUnlessThereAlready)
{
    struct Case { const char* chosen; const char* written; const char* name; };

    // "mix.txt" ends in another extension, so ".vekpreset" is still appended; "Loud.VEKPRESET"
    // keeps its name, so the extension is matched regardless of case, and the preset name is
    // "Loud".
    const Case cases[] = {
        { "mix", "mix.vekpreset", "mix" },
        { "mix.txt", "mix.txt.vekpreset", "mix.txt" },
        { "Loud.VEKPRESET", "Loud.VEKPRESET", "Loud" },
    };

    for (const auto& c : cases)
    {
        // Each case opens a new chooser; the previous one was answered, so exactly one is open.
        saveAs();
        ASSERT_EQ (desktop->openChoosers(), 1) << c.chosen;
        EXPECT_EQ (desktop->choosers[0].title, "save preset as...");
        EXPECT_EQ (desktop->choosers[0].pattern, "*.vekpreset");
        EXPECT_EQ (desktop->choosers[0].start, presetFolder()) << "the preset folder, made when first needed";
        EXPECT_TRUE (presetFolder().isDirectory());

        // Answering the chooser performs the save at once; the file is checked on the next line
        // without pumping.
        desktop->answerChooser (presetFolder().getChildFile (c.chosen));
        const auto written = presetFolder().getChildFile (c.written);
        ASSERT_TRUE (written.existsAsFile()) << c.written;

        EXPECT_TRUE (written.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << c.written;
        const auto xml = parse (written);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "TAVRELFREE");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.name) << "the file carries its own name";
        // The attribute holds the full file path, not a folder, despite its name.
        EXPECT_EQ (xml->getStringAttribute ("lastPresetFolder"), written.getFullPathName()) << "and its own path";

        EXPECT_EQ (processor->presetName.toString(), c.name);
        EXPECT_EQ (processor->currentPresetPath, written.getFullPathName());
        // The folder is kept for the next Save as, separately from the file path.
        EXPECT_EQ (processor->saveAsFolder, presetFolder().getFullPathName());
        // For "Loud.VEKPRESET" the chosen and written names match, so the inequality skips the
        // check there.
        EXPECT_FALSE (presetFolder().getChildFile (c.chosen).existsAsFile() && juce::String (c.chosen) != c.written)
            << "nothing is written under the name without the extension";
    }

    // Lets queued message-loop work run before the button is read; the label shows the last case's
    // name.
    MessageLoop::drain();
    EXPECT_EQ (editor->guiMain->presetButton.getButtonText(), "Loud");
}

TEST_F (PresetSave, SaveRewritesTheFileThatSaveAsChose)
{
    const auto elsewhere = createUniqueTemporaryFolder ("tavrel-save-elsewhere");
    // "deeper" does not exist yet, so the save must create the missing folder for the file to
    // exist afterwards.
    const auto file = elsewhere.getChildFile ("deeper/mix.vekpreset");

    saveAs();
    desktop->answerChooser (file);
    ASSERT_TRUE (file.existsAsFile());

    // A changed value shows that the second save really rewrote the file.
    processor->setParameterValue (0, 0.125f);
    save();
    EXPECT_EQ (desktop->openChoosers(), 0) << "no question for the file this program chose";
    EXPECT_DOUBLE_EQ (parse (file)->getDoubleAttribute ("input_level"), 0.125);

    saveAs();
    ASSERT_EQ (desktop->openChoosers(), 1);
    EXPECT_EQ (desktop->choosers[0].start, file.getParentDirectory()) << "the next Save as opens where the last one saved";
    // Cancelling leaves no chooser open once the test ends.
    desktop->answerChooser ({});

    // The temporary folder lies outside the fixture's home, so it is removed here.
    elsewhere.deleteRecursively();
}

TEST_F (PresetSave, CancelledChooserChangesNothing)
{
    saveAs();
    desktop->answerChooser ({});

    // The defaults: nothing was saved, so no name, path or Save-as folder was taken from the
    // cancelled chooser.
    EXPECT_EQ (processor->presetName.toString(), "Preset");
    EXPECT_EQ (processor->currentPresetPath, "");
    EXPECT_EQ (processor->saveAsFolder, "");
    // Searched recursively, so no file was written in any subfolder either.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, true).size(), 0);
}

TEST_F (PresetSave, SaveOverwritesOnlyOwnFilesAndPresetsInThePresetFolder)
{
    const auto outside = createUniqueTemporaryFolder ("tavrel-outside");
    const auto outsideFile = outside.getChildFile ("victim.vekpreset");
    // The text is not a preset, so any write to it would show in the final check.
    outsideFile.replaceWithText ("keep me");

    // A real preset inside a subfolder of the preset folder, the only target of the table that may
    // be written.
    const auto inside = writePresetFile (presetFolder().getChildFile ("bank/inside.vekpreset"), "inside");
    const auto notes = presetFolder().getChildFile ("notes.txt");
    notes.replaceWithText ("keep me");

    struct Case { const char* name; juce::String path; juce::String presetName; bool overwritten; };

    // Paths that came with a host state: only an existing preset inside the preset folder, shown
    // by its own name, is written without asking.
    const Case cases[] = {
        { "outside the preset folder", outsideFile.getFullPathName(), {}, false },
        { "outside through ..", presetFolder().getFullPathName() + "/../../../../../../../.." + outsideFile.getFullPathName(), {}, false },
        { "not a preset file", notes.getFullPathName(), {}, false },
        { "a preset that does not exist", presetFolder().getChildFile ("new.vekpreset").getFullPathName(), {}, false },
        { "a relative path", "bank/inside.vekpreset", {}, false },
        { "an existing preset in the preset folder, shown by another name", inside.getFullPathName(), "Other", false },
        { "an existing preset in the preset folder", inside.getFullPathName(), {}, true },
    };

    // The ".." case climbs from the preset folder to the root and then follows the outside file's
    // absolute path, so it names the outside file through the preset folder.
    for (const auto& c : cases)
    {
        // Each case starts from a host state, as if a project had been reopened.
        restoreStateNaming (c.path, c.presetName);
        processor->setParameterValue (0, 0.375f);

        save();

        // Every case but the last must ask with a chooser instead of writing.
        EXPECT_EQ (desktop->openChoosers(), c.overwritten ? 0 : 1) << c.name;

        // Cancelling keeps the chooser count at zero for the next case.
        if (desktop->openChoosers() > 0)
            desktop->answerChooser ({});

        // Moves the value away again, so each case sets 0.375 as a fresh change.
        processor->setParameterValue (0, 1.0f);
    }

    EXPECT_EQ (outsideFile.loadFileAsString(), "keep me");
    EXPECT_EQ (notes.loadFileAsString(), "keep me");
    EXPECT_FALSE (presetFolder().getChildFile ("new.vekpreset").exists());
    // Only the last case wrote, so the inside preset holds 0.375.
    EXPECT_DOUBLE_EQ (parse (inside)->getDoubleAttribute ("input_level"), 0.375);

    outside.deleteRecursively();
}

TEST_F (PresetSave, SaveOfTheLoadedPresetWritesItWithoutAsking)
{
    const auto outside = createUniqueTemporaryFolder ("tavrel-linked");
    const auto file = writePresetFile (presetFolder().getChildFile ("a.vekpreset"), "a");

    // Loading through the menu, rather than from a host state, is what makes this file the one
    // Save writes.
    loadFromMenu (file);
    processor->setParameterValue (0, 0.625f);
    save();

    EXPECT_EQ (desktop->openChoosers(), 0);
    EXPECT_DOUBLE_EQ (parse (file)->getDoubleAttribute ("input_level"), 0.625);
    outside.deleteRecursively();
}

// A preset reached through a symbolic link is saved into the file the link names; the link
// stays where it was, as it was.
TEST_F (PresetSave, SavingAPresetThatIsASymbolicLinkWritesTheFileItNames)
{
    const auto elsewhere = createUniqueTemporaryFolder ("tavrel-link-targets");
    const auto outside = writePresetFile (elsewhere.getChildFile ("outside.vekpreset"), "outside");
    const auto inBank = writePresetFile (presetFolder().getChildFile ("bank/in bank.vekpreset"), "in bank");

    // The relative link text is resolved from the folder holding the link, the preset folder; the
    // chained one names another link in the same folder.
    const std::pair<const char*, juce::String> links[] = {
        { "absolute.vekpreset", outside.getFullPathName() },
        { "relative.vekpreset", "bank/in bank.vekpreset" },
        { "chained.vekpreset", "absolute.vekpreset" },
    };

    // symlink() takes the link text and then the path of the link to create, returning 0 on
    // success.
    for (const auto& [name, linkText] : links)
        ASSERT_EQ (symlink (linkText.toRawUTF8(), presetFolder().getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;

    // How the link became the file to save: loaded from the menu (once: loads are spaced a
    // quarter of a second apart), named by a host state, or chosen in "Save as...".
    enum class Route { loaded, named, chosen };

    struct Case { const char* name; const char* link; Route route; juce::File target; };

    const Case cases[] = {
        { "absolute link, loaded", "absolute.vekpreset", Route::loaded, outside },
        { "absolute link, named", "absolute.vekpreset", Route::named, outside },
        { "absolute link, chosen", "absolute.vekpreset", Route::chosen, outside },
        { "relative link, named", "relative.vekpreset", Route::named, inBank },
        { "relative link, chosen", "relative.vekpreset", Route::chosen, inBank },
        { "link to a link, named", "chained.vekpreset", Route::named, outside },
        { "link to a link, chosen", "chained.vekpreset", Route::chosen, outside },
    };

    // Raised by 0.0625 each case (0.0625, 0.125, ... 0.4375), so the value in the target proves
    // that this save reached it.
    auto value = 0.0f;

    for (const auto& c : cases)
    {
        const auto link = presetFolder().getChildFile (c.link);
        // The link text is taken before the save so the check afterwards shows the link was not
        // replaced.
        const auto linkTextBefore = link.getLinkedTarget();
        value += 0.0625f;

        if (c.route == Route::loaded)
            loadFromMenu (link);
        else if (c.route == Route::named)
            restoreStateNaming (link.getFullPathName());

        processor->setParameterValue (0, value);

        if (c.route == Route::chosen)
        {
            saveAs();
            desktop->answerChooser (link);
        }
        else
        {
            save();
        }

        // The chosen route also asks nothing more: choosing an existing file in the chooser raises
        // no further question.
        EXPECT_EQ (desktop->openChoosers(), 0) << c.name;
        EXPECT_TRUE (desktop->messages.isEmpty()) << c.name << ": " << desktop->messages.joinIntoString ("\n");
        // The link is still a link, not a regular file put in its place.
        EXPECT_TRUE (link.isSymbolicLink()) << c.name;
        EXPECT_EQ (link.getLinkedTarget(), linkTextBefore) << c.name;
        ASSERT_NE (parse (c.target), nullptr) << c.name;
        EXPECT_DOUBLE_EQ (parse (c.target)->getDoubleAttribute ("input_level"), value) << c.name;
        // The current path stays the link's path, not the file it resolves to.
        EXPECT_EQ (processor->currentPresetPath, link.getFullPathName()) << c.name;
    }

    // The three links and "bank/in bank.vekpreset" make four files, so any file left from a save
    // would raise the count.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, true).size(), 4) << "no temporary file is left";
    // Only outside.vekpreset is expected there.
    EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";
    elsewhere.deleteRecursively();
}

// The system allows names of up to 255 bytes; a temporary file's name must never pass that, or
// a preset with a long name would load but never save.
TEST_F (PresetSave, NamesAsLongAsTheSystemAllowsAreSavedAgainAndAgain)
{
    // The text is read as UTF-8, so a two-byte character repeats as one character.
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (juce::CharPointer_UTF8 (text), times); };

    struct Case { const char* name; juce::String chosen; juce::String written; size_t bytes; };

    // ".vekpreset" is 10 bytes: 240 "a" give 250 bytes and 245 "b" give 255; "x" plus 122 two-byte
    // characters is 245 bytes, plus 10 is 255.
    const Case cases[] = {
        { "250 bytes", repeated ("a", 240) + ".vekpreset", repeated ("a", 240) + ".vekpreset", 250 },
        { "255 bytes", repeated ("b", 245) + ".vekpreset", repeated ("b", 245) + ".vekpreset", 255 },
        { "255 bytes, the extension appended", repeated ("c", 245), repeated ("c", 245) + ".vekpreset", 255 },
        { "255 bytes of two-byte characters", "x" + repeated ("\xc3\xa9", 122) + ".vekpreset",
          "x" + repeated ("\xc3\xa9", 122) + ".vekpreset", 255 },
    };

    for (const auto& c : cases)
    {
        // Guards the table itself: each written name must have exactly the stated byte count.
        ASSERT_EQ (c.written.getNumBytesAsUTF8(), c.bytes) << c.name;
        const auto file = presetFolder().getChildFile (c.written);

        saveAs();
        desktop->answerChooser (presetFolder().getChildFile (c.chosen));
        ASSERT_TRUE (file.existsAsFile()) << c.name;
        ASSERT_NE (parse (file), nullptr) << c.name;
        // The preset name is the file name without extension, however long.
        EXPECT_EQ (parse (file)->getStringAttribute ("presetName"), file.getFileNameWithoutExtension()) << c.name;

        // Two saves in a row, so a name that works once but fails on rewriting would show.
        for (const auto value : { 0.25f, 0.75f })
        {
            processor->setParameterValue (0, value);
            save();
            EXPECT_EQ (desktop->openChoosers(), 0) << c.name;
            EXPECT_DOUBLE_EQ (parse (file)->getDoubleAttribute ("input_level"), value) << c.name;
        }

        EXPECT_TRUE (desktop->messages.isEmpty()) << c.name << ": " << desktop->messages.joinIntoString ("\n");
    }

    // One file per case, nothing else.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 4) << "no temporary file is left";
}

TEST_F (PresetSave, FailedWriteLeavesTheOldFileWholeAndSaysSo)
{
    const auto file = presetFolder().getChildFile ("kept.vekpreset");
    saveAs();
    desktop->answerChooser (file);
    const auto before = file.loadFileAsString();
    // A full preset is well over 1000 bytes, so the 200-byte limit below cuts any attempt to write
    // it.
    ASSERT_GT (before.length(), 1000);

    processor->setParameterValue (0, 0.25f);

    {
        // Held only for the save; the destructor restores the limit before the checks read files.
        const ScopedFileSizeLimit limit (200);
        save();
    }

    // The old file is unchanged byte for byte.
    EXPECT_EQ (file.loadFileAsString(), before);
    ASSERT_EQ (desktop->messages.size(), 1);
    // The one message names the file that could not be saved.
    EXPECT_TRUE (desktop->messages[0].contains (file.getFullPathName())) << desktop->messages[0];
    EXPECT_EQ (processor->currentPresetPath, file.getFullPathName());
    // The file size limit also stopped any temporary file, and none may be left.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file is left";

    // A target that is a folder cannot be written either; the preset that was not saved to it
    // keeps its name and file.
    const auto folder = presetFolder().getChildFile ("taken.vekpreset");
    folder.createDirectory();
    saveAs();
    desktop->answerChooser (folder);
    // A second message reports the folder that could not be written.
    EXPECT_EQ (desktop->messages.size(), 2);
    EXPECT_TRUE (folder.isDirectory());
    // The name is still that of the preset saved earlier, not "taken".
    EXPECT_EQ (processor->presetName.toString(), "kept");
    EXPECT_EQ (processor->currentPresetPath, file.getFullPathName());
}

// Saving a preset again keeps its owner, group and permissions: one shared by a group stays the
// group's, and one that root saves stays its owner's.
TEST_F (PresetSave, SavingKeepsThePresetsOwnerGroupAndPermissions)
{
    // A non-empty reason means owners cannot be set here, and the test is skipped.
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    struct Case { const char* name; FileAttributes attributes; };

    const Case cases[] = {
        { "private", { 0, 0, 0600 } },
        { "another user's, shared with a group", { FileAttributes::firstOwner, FileAttributes::sharedGroup, 0660 } },
        { "another user's, readable by everyone", { FileAttributes::firstOwner, FileAttributes::firstOwner, 0644 } },
    };

    // Raised by 0.125 each case, so each save's value is distinct.
    auto value = 0.0f;

    for (const auto& c : cases)
    {
        const auto file = writePresetFile (presetFolder().getChildFile (juce::String (c.name) + ".vekpreset"), c.name);
        // The attributes are set on the file before it is named, so the save must carry them over.
        ASSERT_TRUE (c.attributes.applyTo (file)) << c.name;
        // An existing preset inside the preset folder, shown by its own name, is written by Save
        // without asking.
        restoreStateNaming (file.getFullPathName());
        value += 0.125f;
        processor->setParameterValue (0, value);

        save();

        EXPECT_TRUE (desktop->messages.isEmpty()) << c.name << ": " << desktop->messages.joinIntoString ("\n");
        ASSERT_NE (parse (file), nullptr) << c.name;
        EXPECT_DOUBLE_EQ (parse (file)->getDoubleAttribute ("input_level"), value) << c.name;
        // Owner, group and mode all match what was set before the save.
        EXPECT_EQ (FileAttributes::of (file), c.attributes) << c.name;
    }

    // One file per case and no leftovers.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 3) << "no temporary file is left";
}

// A read-only preset is replaced neither by "Save" nor by "Save as...", not even by root, whom
// the system would let: the save says why and changes nothing.
TEST_F (PresetSave, AReadOnlyPresetIsNotReplacedAndTheSaveSaysSo)
{
    const auto file = writePresetFile (presetFolder().getChildFile ("factory.vekpreset"), "factory");
    // 0444 leaves the file readable by everyone and writable by no one.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    const auto before = file.loadFileAsString();
    // The exact text expected, the full path on its own line.
    const auto expected = "The preset could not be saved to\n" + file.getFullPathName() + "\nIt is read-only.";

    // The first round uses Save, the second Save as.
    for (const auto chosen : { false, true })
    {
        const auto name = chosen ? "Save as..." : "Save";
        // Each round starts from an edited, unsaved preset with no current path.
        processor->setPresetName ("edited");
        processor->currentPresetPath = {};
        processor->setParameterValue (0, 0.25f);

        if (chosen)
        {
            saveAs();
            desktop->answerChooser (file);
        }
        else
        {
            restoreStateNaming (file.getFullPathName());
            save();
        }

        // Neither route opens a chooser afterwards; the refusal comes as a message.
        EXPECT_EQ (desktop->openChoosers(), 0) << name;
        EXPECT_EQ (desktop->messages.joinIntoString ("\n\n"), expected) << name;
        EXPECT_EQ (file.loadFileAsString(), before) << name;
        EXPECT_EQ (FileAttributes::of (file).mode, 0444u) << name;
        // Save keeps "factory", the name the host state gave; Save as keeps "edited", as the
        // chosen file was not taken.
        EXPECT_EQ (processor->presetName.toString(), juce::String (chosen ? "edited" : "factory"))
            << name << ": the name of a preset that was not saved is kept";
        EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << name << ": no temporary file is left";
        // Cleared so the next round's message is compared alone.
        desktop->messages.clear();
    }
}

// A preset with other hard links is saved as a new file under its name; the other names keep
// the old contents (as the README says).
TEST_F (PresetSave, APresetWithOtherHardLinksIsSavedAsANewFile)
{
    // The extra attribute sets input_level to 0.5 in the written file.
    const auto preset = writePresetFile (presetFolder().getChildFile ("shared.vekpreset"), "shared", { { "input_level", 0.5 } });
    // The second name lies outside the preset folder, in the fixture's home.
    const auto otherName = home.getFolder().getChildFile ("backup.vekpreset");
    // link() gives the same file a second name, so both names count two links.
    ASSERT_EQ (link (preset.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()), 0);

    restoreStateNaming (preset.getFullPathName());
    processor->setParameterValue (0, 0.25f);
    save();

    // The struct is zeroed, so a failed stat yields 0 links and fails the expectation.
    const auto linkCount = [] (const juce::File& file)
    {
        struct stat info {};
        stat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_nlink;
    };

    EXPECT_DOUBLE_EQ (parse (preset)->getDoubleAttribute ("input_level"), 0.25);
    EXPECT_DOUBLE_EQ (parse (otherName)->getDoubleAttribute ("input_level"), 0.5);
    // The preset is a new file with one link; the old file keeps only its other name.
    EXPECT_EQ (linkCount (preset), 1u);
    EXPECT_EQ (linkCount (otherName), 1u);
}

TEST_F (PresetSave, AnExistingPresetReachedByAppendingTheExtensionIsNotReplacedSilently)
{
    const auto existing = writePresetFile (presetFolder().getChildFile ("mix.vekpreset"), "original");
    const auto before = existing.loadFileAsString();

    saveAs();
    // "mix" gets the extension appended and so reaches the existing mix.vekpreset, which the
    // chooser never asked about.
    desktop->answerChooser (presetFolder().getChildFile ("mix"));
    ASSERT_EQ (desktop->questions.size(), 1u);
    EXPECT_TRUE (desktop->questions[0].message.contains ("mix.vekpreset")) << desktop->questions[0].message;

    // Declining leaves the file, path and name as they were.
    desktop->answerQuestion (false);
    EXPECT_EQ (existing.loadFileAsString(), before);
    EXPECT_EQ (processor->currentPresetPath, "");
    EXPECT_EQ (processor->presetName.toString(), "Preset");

    saveAs();
    desktop->answerChooser (presetFolder().getChildFile ("mix"));
    // Accepting writes the preset under the name chosen without extension.
    desktop->answerQuestion (true);
    EXPECT_NE (existing.loadFileAsString(), before);
    EXPECT_EQ (parse (existing)->getStringAttribute ("presetName"), "mix");

    // A name chosen with its extension was the chooser's own question.
    saveAs();
    // Choosing the existing file by its full name asks nothing more.
    desktop->answerChooser (existing);
    EXPECT_TRUE (desktop->questions.empty());
}

TEST_F (PresetSave, InitializeSetsEveryParameterToItsDefault)
{
    // The output lock is set so the test shows that initialising ignores it.
    processor->outLock = true;

    // Each parameter goes to the extreme away from its default: a default above 0.5 gives 0, any
    // other gives 1, so every value differs from its default.
    for (int row = 0; row < ParameterTable::numParameters; ++row)
        processor->setParameterValue (row, processor->getDefaultNormalised (row) > 0.5f ? 0.0f : 1.0f);

    // Both snapshots then hold non-default values, with the second one active.
    processor->copySnapshot();
    processor->switchSnapshot (1);
    processor->snapshot_index = 1;
    processor->presetName = "busy mix";
    processor->currentPresetPath = "/some/where.vekpreset";
    processor->saveAsFolder = "/some";
    // Closes the changes above as their own undo step, so the initialise forms a step of its own.
    endUndoStep();

    editor->handleMenuResult (VekMainMenuHandler::initializeItem);

    for (auto* parameter : processor->getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (40)
            << ": the output lock does not keep the output parameters";

    EXPECT_EQ (processor->presetName.toString(), "init*");
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 0);
    EXPECT_EQ (processor->currentPresetPath, "");
    // The Save-as folder is kept, unlike the name and path.
    EXPECT_EQ (processor->saveAsFolder, "/some");

    // Both snapshots are reset to the defaults, not only the active one.
    for (const auto* snapshot : { "snap_a", "snap_b" })
        for (int row = 0; row < ParameterTable::numParameters; ++row)
            EXPECT_FLOAT_EQ ((float) processor->snapshotTree.getChildWithName (snapshot).getProperty (processor->parameterIds[row]),
                             processor->getDefaultNormalised (row)) << snapshot << " " << processor->parameterIds[row];

    // The buttons are updated through queued work, run before they are read.
    MessageLoop::drain();
    EXPECT_FALSE (editor->guiMain->compareButton.getToggleState());
    EXPECT_EQ (editor->guiMain->presetButton.getButtonText(), "init*");

    save();
    EXPECT_EQ (desktop->openChoosers(), 1) << "with no current preset Save asks for a file";
    desktop->answerChooser ({});

    // Initialising is one undo step like any other change.
    endUndoStep();
    processor->undo();
    // input_level has a default above 0.5, so it was set to 0; undoing the initialise brings back
    // 0.
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.0f);
}

TEST_F (PresetSave, ChoosingThePresetFolder)
{
    const auto chosen = createUniqueTemporaryFolder ("tavrel-chosen-presets");
    const auto previous = presetFolder();

    editor->handleMenuResult (VekMainMenuHandler::setPresetFolderItem);
    ASSERT_EQ (desktop->openChoosers(), 1);
    EXPECT_EQ (desktop->choosers[0].title, "Select Preset Folder of Tavrel_free");
    // The chooser starts at the parent of the current preset folder.
    EXPECT_EQ (desktop->choosers[0].start, previous.getParentDirectory());
    desktop->answerChooser ({});
    EXPECT_EQ (presetFolder(), previous) << "cancelled";

    editor->handleMenuResult (VekMainMenuHandler::setPresetFolderItem);
    desktop->answerChooser (chosen);
    EXPECT_EQ (presetFolder(), chosen);
    // Choosing a folder stores it in the settings file at once.
    EXPECT_TRUE (settingsWritten (*processor));

    const auto settings = juce::parseXML (home.getSettingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("presetLocation"), chosen.getFullPathName());

    chosen.deleteRecursively();
}

// Chosen again after another instance saved another folder, the folder this editor shows is the
// one the next instance opens on.
TEST_F (PresetSave, ChoosingAgainTheFolderShownAfterAnotherInstanceChoseOne)
{
    const auto shown = presetFolder();
    {
        // Another instance in its own scope, gone before the editor chooses.
        Tavrel_freeAudioProcessor other;
        other.choosePresetLocation ("/presets/other");
        EXPECT_TRUE (settingsWritten (other));
    }

    // Choosing the folder already shown must still be written, or the other instance's folder
    // would stay stored.
    editor->handleMenuResult (VekMainMenuHandler::setPresetFolderItem);
    desktop->answerChooser (shown);
    EXPECT_EQ (presetFolder(), shown);
    EXPECT_TRUE (settingsWritten (*processor));

    Tavrel_freeAudioProcessor next;
    // A new processor reads the folder this editor chose last.
    EXPECT_EQ (next.presetLocation.toString(), shown.getFullPathName());
}

TEST_F (PresetSave, OpeningThePresetFolder)
{
    // The folder is looked at off the message thread: until the editor opens it or says why not.
    const auto openPresetFolder = [this] {
        // Both opened folders and messages count as answers, so the wait ends on either.
        const auto answers = desktop->openedFolders.size() + desktop->messages.size();
        editor->handleMenuResult (VekMainMenuHandler::openPresetFolderItem);
        EXPECT_TRUE (MessageLoop::pumpUntil ([this, answers] {
            return desktop->openedFolders.size() + desktop->messages.size() > answers;
        }, hangGuardMs));
    };

    // The default folder is made when first needed.
    ASSERT_FALSE (presetFolder().exists());
    openPresetFolder();
    ASSERT_EQ (desktop->openedFolders.size(), 1);
    EXPECT_EQ (desktop->openedFolders[0], presetFolder());
    EXPECT_TRUE (presetFolder().isDirectory());

    // A chosen folder that was deleted since.
    const auto chosen = createUniqueTemporaryFolder ("tavrel-deleted-presets");
    // The location names a folder that is then removed, so opening it must fail.
    processor->presetLocation = chosen.getFullPathName();
    chosen.deleteRecursively();
    openPresetFolder();
    EXPECT_EQ (desktop->openedFolders.size(), 1);
    EXPECT_EQ (desktop->messages, juce::StringArray { "Preset folder not found" });
    // The missing chosen folder is reported, not made again.
    EXPECT_FALSE (chosen.exists()) << "only the default folder is made";

    processor->presetLocation = "";
    editor->handleMenuResult (VekMainMenuHandler::openPresetFolderItem);
    // With an empty location nothing is waited for; after queued work runs, no folder is opened
    // and no message added.
    MessageLoop::drain();
    EXPECT_EQ (desktop->openedFolders.size(), 1);
    EXPECT_EQ (desktop->messages.size(), 1);
}

TEST_F (PresetSave, WebPagesAndAbout)
{
    // Each item opens one page through the desktop, in this order.
    for (const auto item : { VekMainMenuHandler::homePageItem, VekMainMenuHandler::manualPageItem, VekMainMenuHandler::bugReportItem })
        editor->handleMenuResult (item);

    const juce::StringArray pages { "https://" TAVREL_WEB_HOST "/", "https://" TAVREL_WEB_HOST "/pellam_manual/",
                                    "https://" TAVREL_WEB_HOST "/contact/" };
    EXPECT_EQ (desktop->webPages, pages);

    editor->handleMenuResult (VekMainMenuHandler::aboutItem);
    // About shows one message containing each of the listed parts.
    ASSERT_EQ (desktop->messages.size(), 1);

    for (const auto* part : { "Tavrel_free", "VEK-Plugins", "2026", "VST", "Audio Units" })
        EXPECT_TRUE (desktop->messages[0].contains (part)) << part;
}

TEST_F (PresetSave, AnswersReachingAClosedEditorAreIgnored)
{
    const auto existing = writePresetFile (presetFolder().getChildFile ("mix.vekpreset"), "original");
    const auto before = existing.loadFileAsString();

    saveAs();
    // Two choosers are left open when the editor closes.
    editor->handleMenuResult (VekMainMenuHandler::setPresetFolderItem);
    closeEditor();

    // Both late answers reach choosers whose editor is gone: no preset is written and the folder
    // stays.
    desktop->answerChooser (presetFolder().getChildFile ("late"));
    desktop->answerChooser (presetFolder().getChildFile ("bank"));

    EXPECT_FALSE (presetFolder().getChildFile ("late.vekpreset").exists());
    EXPECT_EQ (processor->presetLocation.toString(), presetFolder().getFullPathName());
    EXPECT_EQ (processor->currentPresetPath, "");

    openEditor();
    saveAs();
    desktop->answerChooser (presetFolder().getChildFile ("mix"));
    ASSERT_EQ (desktop->questions.size(), 1u);
    // The question is left open when the editor closes.
    closeEditor();
    desktop->answerQuestion (true);
    // Accepting it afterwards writes nothing.
    EXPECT_EQ (existing.loadFileAsString(), before);
}

TEST_F (PresetSave, APresetLoadedFromTheMenuIsSavedWithoutAskingAfterThePresetFolderMoves)
{
    const auto file = writePresetFile (presetFolder().getChildFile ("moved.vekpreset"), "moved");
    loadFromMenu (file);

    const auto elsewhere = createUniqueTemporaryFolder ("tavrel-other-presets");
    // The loaded file now lies outside the preset folder, yet it was loaded from the menu and is
    // still written without asking.
    processor->presetLocation = elsewhere.getFullPathName();
    processor->setParameterValue (0, 0.625f);
    save();

    EXPECT_EQ (desktop->openChoosers(), 0);
    EXPECT_DOUBLE_EQ (parse (file)->getDoubleAttribute ("input_level"), 0.625);
    elsewhere.deleteRecursively();
}

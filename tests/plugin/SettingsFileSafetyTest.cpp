#include "PluginTestSupport.h"
#include "SettingsProcess.h"
#include "common/FileAttributes.h"
#include "common/Watchdog.h"
#include "gui/panels/PresetListReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PluginTestSupport;

// What can stand at the settings file's path besides a plain file, and what the plug-in must do
// with it: read only a regular file, never block or hang, write through a symbolic link, replace
// nothing that is not the settings file, and keep what the user chose.
namespace
{
    constexpr auto settingsXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
                                 "<TAVRELFREE presetLocation=\"/linked/presets\" window_width=\"1030\" window_height=\"490\"/>\n";

    std::unique_ptr<juce::XmlElement> readSettings (const juce::File& file)
    {
        return juce::parseXML (file);
    }

    bool isFifo (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
    }

    // How long this thread is off the processor by its own choice (asleep, or waiting for the
    // disk or a lock) while the work runs: the time that passes less the time the thread runs and
    // the time it waits for a processor, as the kernel counts them. A machine busy with other work
    // makes the thread wait for a processor, not sleep.
    double secondsOffTheProcessorWhile (const std::function<void()>& work)
    {
        const auto scheduledSeconds = []
        {
            const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/thread-self/schedstat").loadFileAsString(), false);
            EXPECT_GE (fields.size(), 2) << "the kernel tells no scheduling times";
            return fields.size() < 2 ? 0.0 : (double) (fields[0].getLargeIntValue() + fields[1].getLargeIntValue()) * 1.0e-9;
        };

        const auto scheduledBefore = scheduledSeconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        work();
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) * 1.0e-3;
        return elapsed - (scheduledSeconds() - scheduledBefore);
    }

    // Builds a processor, failing (not hanging) when that does not end within seconds.
    void constructWithin (const juce::String& what, const std::function<void()>& releaseBlockedReader = {})
    {
        const auto inTime = finishesWithin (std::chrono::seconds (30), [] { Tavrel_freeAudioProcessor processor; }, [&]
        {
            if (releaseBlockedReader)
                return releaseBlockedReader();

            std::fprintf (stderr, "constructing the plug-in does not end: %s\n", what.toRawUTF8());
            std::_Exit (1);
        });

        EXPECT_TRUE (inTime) << what;
    }
}

TEST (SettingsFileSafety, AFifoAtThePathNeitherBlocksTheStartNorIsReplaced)
{
    ScopedTemporaryHome home;
    const auto file = home.getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    constructWithin ("FIFO", [&] { ::close (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK)); });

    Tavrel_freeAudioProcessor processor;
    saveAndWaitForTheAttempt (processor);
    EXPECT_EQ (processor.windowWidth, 824);
    EXPECT_TRUE (isFifo (file));
}

TEST (SettingsFileSafety, ALinkToADeviceIsNotReadOrReplaced)
{
    ScopedTemporaryHome home;
    const auto file = home.getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, false));

    constructWithin ("link to /dev/zero");

    Tavrel_freeAudioProcessor processor;
    processor.windowWidth = 1030;
    EXPECT_FALSE (saveAndWaitForTheAttempt (processor)) << "written through a link to a device";
    EXPECT_TRUE (file.isSymbolicLink());
    EXPECT_EQ (file.getLinkedTarget(), juce::File ("/dev/zero"));
}

TEST (SettingsFileSafety, ASymbolicLinkIsReadAndWrittenThrough)
{
    for (const auto relative : { true, false })
    {
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        const auto target = home.getFolder().getChildFile ("dotfiles/Tavrel_free.settings");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        ASSERT_TRUE (target.replaceWithText (settingsXml));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0640), 0);
        const auto linkText = relative ? juce::String ("../../dotfiles/Tavrel_free.settings") : target.getFullPathName();
        ASSERT_EQ (::symlink (linkText.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

        Tavrel_freeAudioProcessor processor;
        EXPECT_EQ (processor.windowWidth, 1030) << relative;
        EXPECT_EQ (processor.presetLocation.toString(), "/linked/presets") << relative;

        processor.windowWidth = 2060;
        processor.windowHeight = 980;
        EXPECT_TRUE (saveAndWaitForTheAttempt (processor)) << relative;

        EXPECT_TRUE (file.isSymbolicLink()) << relative;
        EXPECT_EQ (readSettings (target)->getIntAttribute ("window_width"), 2060) << relative;

        struct stat info {};
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0640u) << relative;
    }
}

TEST (SettingsFileSafety, AnEmptyFolderAtThePathIsNeverDeleted)
{
    ScopedTemporaryHome home;
    const auto file = home.getSettingsFile();
    ASSERT_TRUE (file.createDirectory());

    Tavrel_freeAudioProcessor processor;
    processor.windowWidth = 1030;
    EXPECT_FALSE (saveAndWaitForTheAttempt (processor)) << "written in place of a folder";

    EXPECT_TRUE (file.isDirectory());
    EXPECT_EQ (processor.presetLocation.toString(), home.getFolder().getChildFile (".local/share/Audio/Presets/VEK-Plugins/Tavrel_free").getFullPathName());
}

TEST (SettingsFileSafety, SavingAfterTheFileWasRemovedKeepsWhatTheUserChose)
{
    ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    ASSERT_TRUE (home.getSettingsFile().deleteFile());

    processor.presetLocation = "/chosen/presets";
    processor.windowWidth = 1236;
    processor.windowHeight = 588;
    EXPECT_TRUE (saveAndWaitForTheAttempt (processor));

    const auto settings = readSettings (home.getSettingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("presetLocation"), "/chosen/presets");
    EXPECT_EQ (settings->getIntAttribute ("window_width"), 1236);
    EXPECT_EQ (processor.presetLocation.toString(), "/chosen/presets");
}

// JUCE's file replacement retried a failed rename with pauses, which held up every construction
// for about a second; hosts build many plug-ins at once. What is measured is the time the
// constructing thread sleeps or waits, which a machine busy with other work leaves as it is.
TEST (SettingsFileSafety, ConstructionDoesNotPauseWhereTheSettingsCannotBeWritten)
{
    struct Case
    {
        const char* name;
        const char* blockedPath; // made a folder with something in it
    };

    const Case cases[] = {
        { "a folder with files at the settings path", ".config/VEK-Plugins/Tavrel_free.settings/kept" },
        { "a file where the settings folder should be", ".config/VEK-Plugins" },
    };

    for (const auto& c : cases)
    {
        ScopedTemporaryHome home;
        ASSERT_TRUE (home.getFolder().getChildFile (c.blockedPath).create()) << c.name;

        EXPECT_LT (secondsOffTheProcessorWhile ([] { Tavrel_freeAudioProcessor processor; }), 0.25) << c.name;
        EXPECT_TRUE (home.getFolder().getChildFile (c.blockedPath).existsAsFile()) << c.name;
    }
}

TEST (SettingsFileSafety, AFileTooLargeToBeSettingsIsTreatedAsMalformed)
{
    ScopedTemporaryHome home;
    const auto file = home.getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (juce::String (settingsXml) + juce::String::repeatedString ("<!-- padding -->", 100000)));

    Tavrel_freeAudioProcessor processor;

    EXPECT_EQ (processor.windowWidth, 824);
    EXPECT_TRUE (settingsWritten (processor));
    EXPECT_LT (file.getSize(), 1000);
}

// The settings file keeps its owner, group and permissions when it is written again: a host run
// as root with the user's home (through sudo, say) must not take it from the user.
TEST (SettingsFileSafety, SavingKeepsTheOwnerGroupAndPermissions)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    const FileAttributes cases[] = {
        { 0, 0, 0600 },
        { FileAttributes::firstOwner, FileAttributes::firstOwner, 0600 },
        { FileAttributes::firstOwner, FileAttributes::sharedGroup, 0640 },
    };

    for (const auto& attributes : cases)
    {
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (settingsXml));
        ASSERT_TRUE (attributes.applyTo (file));

        Tavrel_freeAudioProcessor processor;
        processor.windowWidth = 2060;
        processor.windowHeight = 980;
        EXPECT_TRUE (saveAndWaitForTheAttempt (processor)) << attributes;

        EXPECT_EQ (readSettings (file)->getIntAttribute ("window_width"), 2060) << attributes;
        EXPECT_EQ (FileAttributes::of (file), attributes);
    }
}

// A settings file that the user made read-only is read, but never replaced.
TEST (SettingsFileSafety, AReadOnlySettingsFileIsReadButNotReplaced)
{
    ScopedTemporaryHome home;
    const auto file = home.getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (settingsXml));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    const auto before = file.loadFileAsString();

    Tavrel_freeAudioProcessor processor;
    EXPECT_EQ (processor.windowWidth, 1030);

    processor.windowWidth = 2060;
    processor.windowHeight = 980;
    EXPECT_FALSE (saveAndWaitForTheAttempt (processor)) << "a read-only file replaced";

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (FileAttributes::of (file).mode, 0444u);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 2)
        << "the file and its lock file: no temporary file is left";
}

// A save killed while it wrote leaves its temporary file beside the settings file. A later save
// removes those that have not changed for minutes (their writers are gone); a fresh one, which a
// save under way may still be writing, and anything not named as a save names its temporary
// files, stay.
TEST (SettingsFileSafety, ASaveRemovesTheTemporaryFilesOfKilledSaves)
{
    struct Case
    {
        const char* name;
        bool isFolder;
        int minutesOld;
        bool removed;
    };

    const Case cases[] = {
        { ".Tavrel_free.settings.tmp-0123456789abcdef", false, 10, true },
        { ".Tavrel_free.settings.tmp-fedcba9876543210", false, 60 * 24, true },
        { ".Tavrel_free.settings.tmp-00000000000000ff", false, 0, false },
        { ".Tavrel_free.settings.tmp-0123456789abcdeg", false, 10, false },
        { ".Tavrel_free.settings.tmp-0123456789abcde", false, 10, false },
        { "Tavrel_free.settings.tmp-0123456789abcdef", false, 10, false },
        { ".Other.settings.tmp-0123456789abcdef", false, 10, false },
        { ".Tavrel_free.settings.tmp-1111111111111111", true, 10, false },
    };

    ScopedTemporaryHome home;
    const auto folder = home.getSettingsFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (c.isFolder ? file.createDirectory().wasOk() : file.replaceWithText ("<TAVRELFREE window_width=\"10")) << c.name;
        const auto modified = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (c.minutesOld);
        ASSERT_TRUE (file.setLastModificationTime (modified)) << c.name;
    }

    Tavrel_freeAudioProcessor processor;
    processor.windowWidth = 1030;
    processor.windowHeight = 490;
    EXPECT_TRUE (saveAndWaitForTheAttempt (processor));

    for (const auto& c : cases)
        EXPECT_NE (folder.getChildFile (c.name).exists(), c.removed) << c.name;

    EXPECT_EQ (readSettings (home.getSettingsFile())->getIntAttribute ("window_width"), 1030);
}

// The plug-in run as root with a user's home (sudo -E, or a sudo that keeps HOME) makes the
// settings folders and file, and the default preset folder, the user's, as if the user had made
// them, so that the user's own saves go on afterwards; what exists is left as it is. Where a link
// leads out of the user's folders, what is made there gets the owner of the folder it is made in,
// never the user.
TEST (SettingsFileSafety, WhatRootMakesInAUsersHomeIsTheUsers)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    constexpr auto user = FileAttributes::firstOwner;

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& home)> prepare;
        uid_t expectedOwner;        // of what is made
        juce::String madeFolder;    // below the home, where the settings folder is made
        bool userSavesAfterwards;
    };

    const auto giveToUser = [] (const juce::File& file) { return ::lchown (file.getFullPathName().toRawUTF8(), user, user) == 0; };

    const Case cases[] = {
        { "nothing there yet", [] (const juce::File&) { return true; }, user, ".config/VEK-Plugins", true },
        { "the user's ~/.config there", [&] (const juce::File& home) {
              const auto config = home.getChildFile (".config");
              return config.createDirectory().wasOk() && giveToUser (config) && ::chmod (config.getFullPathName().toRawUTF8(), 0700) == 0;
          }, user, ".config/VEK-Plugins", true },
        { "~/.config a link to a folder of root's", [&] (const juce::File& home) {
              const auto elsewhere = home.getChildFile ("elsewhere");
              const auto config = home.getChildFile (".config");
              return elsewhere.createDirectory().wasOk() && elsewhere.createSymbolicLink (config, false) && giveToUser (config);
          }, 0, "elsewhere/VEK-Plugins", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        ASSERT_TRUE (giveToUser (home.getFolder()));
        ASSERT_TRUE (c.prepare (home.getFolder()));
        const auto config = home.getFolder().getChildFile (".config");
        const auto before = config.exists() ? std::optional<FileAttributes> (FileAttributes::of (config)) : std::nullopt;

        {
            Tavrel_freeAudioProcessor asRoot;
            asRoot.choosePresetLocation ("/presets/mine");
            EXPECT_TRUE (settingsWritten (asRoot));
        }

        const auto made = home.getFolder().getChildFile (c.madeFolder);
        const auto ownerOf = [] (const juce::File& file)
        {
            const auto attributes = FileAttributes::of (file);
            return std::make_pair (attributes.owner, (uid_t) attributes.group);
        };

        for (const auto& file : { made, made.getChildFile ("Tavrel_free.settings") })
            EXPECT_EQ (ownerOf (file), std::make_pair (c.expectedOwner, c.expectedOwner)) << file.getFullPathName();

        if (before.has_value())
            EXPECT_EQ (FileAttributes::of (config), *before) << "what was there was changed";
        else
            EXPECT_EQ (ownerOf (config), std::make_pair (user, user));

        if (c.userSavesAfterwards)
        {
            // The default preset folder too, made as the preset menu first reads it.
            PresetListReader presets;
            auto answered = false;
            presets.request (home.getDefaultPresetFolder().getFullPathName(), [&] (const auto&) { answered = true; }, true);
            EXPECT_TRUE (pumpMessagesUntil ([&] { return answered; }));

            for (auto folder = home.getDefaultPresetFolder(); folder != home.getFolder(); folder = folder.getParentDirectory())
                EXPECT_EQ (ownerOf (folder), std::make_pair (user, user)) << folder.getFullPathName();

            SettingsProcess users (SettingsProcess::Options::asUser (user));
            EXPECT_EQ (users.ask ("size 1236 588"), "ok");
            EXPECT_EQ (users.ask ("wait"), "written");
            EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
        }
    }
}

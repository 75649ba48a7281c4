#include "PluginTestSupport.h"
#include "SettingsProcess.h"
#include "common/FileAttributes.h"
#include "common/FileTree.h"
#include "common/ThreadNames.h"
#include "common/Watchdog.h"
#include "gui/panels/PresetListReader.h"
#include "plugin/SettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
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

    // The user whose home root runs in (under a sudo that keeps HOME), and another user.
    constexpr auto user = FileAttributes::firstOwner;
    constexpr auto anotherUser = FileAttributes::groupMember;

    bool giveFileTo (uid_t owner, const juce::File& file)
    {
        return ::lchown (file.getFullPathName().toRawUTF8(), owner, owner) == 0;
    }

    bool giveToUser (const juce::File& file)
    {
        return giveFileTo (user, file);
    }

    // The folders of the path below the home, made where missing and given to the owner, each
    // writable by its owner alone whatever the umask.
    bool makeOwnedFolders (const juce::File& home, const juce::String& path, uid_t owner = user)
    {
        auto folder = home;

        for (const auto& name : juce::StringArray::fromTokens (path, "/", ""))
        {
            folder = folder.getChildFile (name);

            if (! folder.createDirectory() || ! giveFileTo (owner, folder) || ::chmod (folder.getFullPathName().toRawUTF8(), 0755) != 0)
                return false;
        }

        return true;
    }

    // A link at the path below the home, the owner's, made with the folders above it, which are
    // the user's.
    bool plantLink (const juce::File& home, const juce::String& path, const juce::File& target, uid_t owner = user)
    {
        const auto link = home.getChildFile (path);
        const auto folders = path.containsChar ('/') ? path.upToLastOccurrenceOf ("/", false, false) : juce::String();
        return makeOwnedFolders (home, folders) && target.createSymbolicLink (link, false)
               && giveFileTo (owner, link);
    }

    // The homes root runs in, besides its own.
    enum class HomeKind
    {
        users,  // the user's own (0700)
        shared, // root's, which anyone may write (1777), as /tmp is for a service with HOME=/tmp
        roots,  // root's own (0700), where an administrator gave the user a folder
        groups  // root's, which the user's group may write (0770)
    };

    bool prepareHome (const juce::File& home, HomeKind kind)
    {
        switch (kind)
        {
            case HomeKind::users:  return FileAttributes { user, user, 0700 }.applyTo (home);
            case HomeKind::shared: return FileAttributes { 0, 0, 01777 }.applyTo (home);
            case HomeKind::roots:  return FileAttributes { 0, 0, 0700 }.applyTo (home);
            case HomeKind::groups: return FileAttributes { 0, user, 0770 }.applyTo (home);
        }

        return false;
    }

    bool writeOwnedFile (const juce::File& file, const juce::String& text, uid_t owner, mode_t mode)
    {
        return file.replaceWithText (text) && giveFileTo (owner, file) && ::chmod (file.getFullPathName().toRawUTF8(), mode) == 0;
    }

    /** What the user's links lead to, outside the home: a folder of root's with a root-only file
        of 2 MB, a settings file and, beside it, a root's file named as a temporary file of that
        settings file, which a save killed 10 minutes ago would have left, and a preset of root's
        where the default preset folder would be were `~/.local/share` to lead there; and another
        user's folder with a settings file of that user's.
    */
    struct OutsideTheHome
    {
        OutsideTheHome()
        {
            const auto root = folder.getChildFile ("root");
            const auto other = folder.getChildFile ("other");
            const auto temporary = root.getChildFile (".settings.tmp-0123456789abcdef");
            made = root.createDirectory() && other.createDirectory() && giveFileTo (anotherUser, other)
                   && writeOwnedFile (root.getChildFile ("secret"), juce::String::repeatedString ("secret ", 300000), 0, 0600)
                   && writeOwnedFile (root.getChildFile ("settings"), settingsXml, 0, 0644)
                   && writeOwnedFile (temporary, settingsXml, 0, 0644)
                   && temporary.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (10))
                   && writeOwnedFile (other.getChildFile ("settings"), settingsXml, anotherUser, 0644)
                   && root.getChildFile (rootsPreset).getParentDirectory().createDirectory()
                   && writeOwnedFile (root.getChildFile (rootsPreset), "<TAVRELFREE/>", 0, 0600);
        }

        // Where the default preset folder's way through a link of the user's to "root" leads.
        static constexpr const char* rootsPreset = "Audio/Presets/VEK-Plugins/Tavrel_free/Root.vekpreset";

        ~OutsideTheHome() { folder.deleteRecursively(); }

        juce::File folder = createUniqueTemporaryFolder ("tavrel-outside");
        bool made = false;
    };

    juce::String shownBy (const Tavrel_freeAudioProcessor& processor)
    {
        return processor.presetLocation.toString() + ", " + juce::String (processor.windowWidth) + " x " + juce::String (processor.windowHeight);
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

// A settings file kept as a link (into a dotfiles folder, say) is read and written through, and
// stays a link, for root in its own home as for any user in theirs.
TEST (SettingsFileSafety, ASymbolicLinkIsReadAndWrittenThrough)
{
    struct Case
    {
        const char* name;
        bool relative;
        bool byUser; // the home's owner, user 1001, in a process of its own; else root in its home
    };

    const Case cases[] = {
        { "a relative link, root", true, false },
        { "an absolute link, root", false, false },
        { "a relative link, the user", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.byUser && FileAttributes::whyOwnersCannotBeSet().isNotEmpty())
        {
            std::printf ("skipped \"%s\": %s\n", c.name, FileAttributes::whyOwnersCannotBeSet().toRawUTF8());
            continue;
        }

        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        const auto target = home.getFolder().getChildFile ("dotfiles/Tavrel_free.settings");
        const auto owner = c.byUser ? user : 0;
        ASSERT_TRUE (giveFileTo (owner, home.getFolder()) && makeOwnedFolders (home.getFolder(), ".config/VEK-Plugins", owner));
        ASSERT_TRUE (makeOwnedFolders (home.getFolder(), "dotfiles", owner) && writeOwnedFile (target, settingsXml, owner, 0640));
        const auto linkText = c.relative ? juce::String ("../../dotfiles/Tavrel_free.settings") : target.getFullPathName();
        ASSERT_TRUE (::symlink (linkText.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0 && giveFileTo (owner, file));

        if (c.byUser)
        {
            SettingsProcess users (SettingsProcess::Options::asUser (user));
            EXPECT_EQ (users.ask ("values"), "/linked/presets, 1030 x 490");
            EXPECT_EQ (users.ask ("size 2060 980"), "ok");
            EXPECT_EQ (users.ask ("wait"), "written");
        }
        else
        {
            Tavrel_freeAudioProcessor processor;
            EXPECT_EQ (shownBy (processor), "/linked/presets, 1030 x 490");
            processor.windowWidth = 2060;
            processor.windowHeight = 980;
            EXPECT_TRUE (saveAndWaitForTheAttempt (processor));
        }

        EXPECT_TRUE (file.isSymbolicLink());
        EXPECT_EQ (readSettings (target)->getIntAttribute ("window_width"), 2060);
        EXPECT_EQ (FileAttributes::of (target), (FileAttributes { owner, owner, 0640 }));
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
// settings folders and file, their lock files, and the default preset folder, the user's (owner
// and group), as if the user had made them, so that the user's own saves go on afterwards; what
// exists is left as it is. A link of root's in a folder of root's is followed: what is made
// where it leads is the user's too, where the folder it is made in is the user's.
TEST (SettingsFileSafety, WhatRootMakesInAUsersHomeIsTheUsers)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& home)> prepare;
        juce::String madeFolder; // below the home, where the settings folder is made
    };

    const Case cases[] = {
        { "nothing there yet", [] (const juce::File&) { return true; }, ".config/VEK-Plugins" },
        { "the user's ~/.config there", [] (const juce::File& home) {
              return makeOwnedFolders (home, ".config") && ::chmod (home.getChildFile (".config").getFullPathName().toRawUTF8(), 0700) == 0;
          }, ".config/VEK-Plugins" },
        { "a ~/.config of root's, the settings folder in it a link of root's to a folder of the user's", [] (const juce::File& home) {
              return makeOwnedFolders (home, ".config", 0) && makeOwnedFolders (home, "elsewhere")
                     && home.getChildFile ("elsewhere").createSymbolicLink (home.getChildFile (".config/VEK-Plugins"), false);
          }, "elsewhere" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        ASSERT_TRUE (giveToUser (home.getFolder()));
        ASSERT_TRUE (c.prepare (home.getFolder()));
        const auto config = home.getFolder().getChildFile (".config");
        const auto before = config.exists() ? std::optional<FileAttributes> (FileAttributes::of (config)) : std::nullopt;
        const auto homeBefore = FileTree::of (home.getFolder());

        {
            Tavrel_freeAudioProcessor asRoot;
            asRoot.choosePresetLocation ("/presets/mine");
            EXPECT_TRUE (settingsWritten (asRoot));
        }

        const auto made = home.getFolder().getChildFile (c.madeFolder);
        const auto users = FileAttributes { user, user, 0 };
        const auto ownerOf = [] (const juce::File& file) { return FileAttributes { FileAttributes::of (file).owner, FileAttributes::of (file).group, 0 }; };

        for (const auto& file : { made, made.getChildFile ("Tavrel_free.settings"), made.getChildFile ("Tavrel_free.settings.lock") })
            EXPECT_EQ (ownerOf (file), users) << file.getFullPathName();

        if (before.has_value())
            EXPECT_EQ (FileAttributes::of (config), *before) << "what was there was changed";
        else
            EXPECT_EQ (ownerOf (config), users);

        // The default preset folder too, made as the preset menu first reads it.
        PresetListReader presets;
        auto answered = false;
        presets.request (home.getDefaultPresetFolder().getFullPathName(), [&] (const auto&) { answered = true; }, true);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return answered; }));

        for (auto folder = home.getDefaultPresetFolder(); folder != home.getFolder(); folder = folder.getParentDirectory())
            EXPECT_EQ (ownerOf (folder), users) << folder.getFullPathName();

        EXPECT_EQ (FileTree::of (home.getFolder()).rootsSince (homeBefore).joinIntoString ("\n"), "") << "root's, in the home";

        SettingsProcess usersOwn (SettingsProcess::Options::asUser (user));
        EXPECT_EQ (usersOwn.ask ("size 1236 588"), "ok");
        EXPECT_EQ (usersOwn.ask ("wait"), "written");
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
    }
}

// Links that another user could have put or moved where they stand, root then running an
// instance with that HOME: in a user's home, in a shared home anyone may write, in root's own
// home where the user has a folder, in a home the user's group may write; the user's own links,
// and links of root's that the user moved. Root follows none of them. It reads nothing through
// one, repairs nothing, and makes, writes, renames and removes nothing where one leads; the
// instance opens on the defaults, and a change waits for the user, as for a read-only settings
// file (its thread ends). Nothing outside the home changes, and nothing root's is left in a
// folder of the user's.
TEST (SettingsFileSafety, AsRootNoLinkAnotherUserCouldHavePlacedIsFollowed)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    enum class Action
    {
        open,
        save,
        readPresets // the preset menu's first read, which makes the default preset folder
    };

    struct Case
    {
        const char* name;
        HomeKind home;
        const char* link;   // below the home, in folders of the user's
        const char* target; // below the folder outside the home
        uid_t linkOwner;    // root, for a link of root's the user moved there
        Action action;
    };

    constexpr auto settingsLink = ".config/VEK-Plugins/Tavrel_free.settings";
    const Case cases[] = {
        { "the settings file a link to a root-only file, opened", HomeKind::users, settingsLink, "root/secret", user, Action::open },
        { "the settings file a link to a root-only file, saved", HomeKind::users, settingsLink, "root/secret", user, Action::save },
        { "the settings file a link to nothing in a root folder", HomeKind::users, settingsLink, "root/missing", user, Action::save },
        { "the settings file a link to another user's file", HomeKind::users, settingsLink, "other/settings", user, Action::save },
        { "a stale temporary's name beside the link's target", HomeKind::users, settingsLink, "root/settings", user, Action::save },
        { "~/.config a link to a root folder", HomeKind::users, ".config", "root", user, Action::save },
        { "the settings folder a link to another user's folder", HomeKind::users, ".config/VEK-Plugins", "other", user, Action::save },
        { "the default preset folder's way through a link to a root folder", HomeKind::users, ".local/share", "root", user, Action::readPresets },
        { "a shared home, the settings file a link to a root-only file, opened", HomeKind::shared, settingsLink, "root/secret", user, Action::open },
        { "a shared home, the settings file a link to a root-only file, saved", HomeKind::shared, settingsLink, "root/secret", user, Action::save },
        { "a shared home, ~/.config a link to a root folder", HomeKind::shared, ".config", "root", user, Action::save },
        { "a shared home, ~/.config a link of root's moved there", HomeKind::shared, ".config", "root", 0, Action::save },
        { "root's home, the settings file in the user's ~/.config a link to a root-only file", HomeKind::roots, settingsLink, "root/secret", user, Action::save },
        { "a home the user's group may write, ~/.config a link to a root folder", HomeKind::groups, ".config", "root", user, Action::save },
        { "a link of root's moved to the settings file's name", HomeKind::users, settingsLink, "root/secret", 0, Action::open },
        { "a folder link of root's moved to the settings folder's name", HomeKind::users, ".config/VEK-Plugins", "root", 0, Action::save },
        { "a link of root's moved to ~/.config", HomeKind::users, ".config", "root", 0, Action::save },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const OutsideTheHome outside;
        ASSERT_TRUE (outside.made && prepareHome (home.getFolder(), c.home));
        ASSERT_TRUE (plantLink (home.getFolder(), c.link, outside.folder.getChildFile (c.target), c.linkOwner));
        const auto homeBefore = FileTree::of (home.getFolder());
        const auto outsideBefore = FileTree::of (outside.folder);

        {
            Tavrel_freeAudioProcessor asRoot;
            EXPECT_EQ (shownBy (asRoot), home.getDefaultPresetFolder().getFullPathName() + ", 824 x 392");

            if (c.action == Action::save)
            {
                asRoot.choosePresetLocation ("/presets/mine");
                EXPECT_FALSE (asRoot.waitForSettingsAttempt (MessageLoop::patienceMilliseconds)) << "written";
                EXPECT_TRUE (writerThreadEnds()) << "tried again and again";
            }
            else if (c.action == Action::readPresets)
            {
                PresetListReader presets;
                std::shared_ptr<const PresetList> listed;
                presets.request (home.getDefaultPresetFolder().getFullPathName(), [&] (const auto& list) { listed = list; }, true);
                ASSERT_TRUE (pumpMessagesUntil ([&] { return listed != nullptr; }));
                EXPECT_EQ (listed->presetPaths.joinIntoString ("\n"), "") << "read through the link";
            }

            EXPECT_TRUE (writerThreadEnds()) << "still at work";
        }

        EXPECT_EQ (FileTree::of (outside.folder).differencesFrom (outsideBefore).joinIntoString ("\n"), "") << "changed outside the home";
        EXPECT_EQ (FileTree::of (home.getFolder()).rootsInOthersFoldersSince (homeBefore).joinIntoString ("\n"), "") << "root's, in a folder of the user's";
    }
}

// Where no other user could have put or moved a link, root saves as any user does, and what it
// makes is the owner's of the folder it is made in: in a shared home anyone may write with
// nothing planted, and in root's own home in a ~/.config that an administrator gave the user.
TEST (SettingsFileSafety, AsRootWhereNothingOfAnotherUserStandsInTheWayTheSettingsAreWritten)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    struct Case
    {
        const char* name;
        HomeKind home;
        bool usersConfig; // ~/.config the user's
        uid_t madeFor;    // whose the settings folder, file and lock file are
    };

    const Case cases[] = {
        { "a shared home", HomeKind::shared, false, 0 },
        { "root's home with a ~/.config of the user's", HomeKind::roots, true, user },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        ASSERT_TRUE (prepareHome (home.getFolder(), c.home));
        ASSERT_TRUE (! c.usersConfig || makeOwnedFolders (home.getFolder(), ".config"));

        {
            Tavrel_freeAudioProcessor asRoot;
            asRoot.choosePresetLocation ("/presets/mine");
            EXPECT_TRUE (settingsWritten (asRoot));
        }

        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 824 x 392"));
        const auto file = home.getSettingsFile();

        for (const auto& made : { file.getParentDirectory(), file, SettingsFile::lockFileFor (file) })
            EXPECT_EQ (FileAttributes::of (made).owner, c.madeFor) << made.getFullPathName();
    }
}

// The user swaps the settings folder for a link to a folder of root's and back, again and again
// (each swap one rename, so the folder is always somewhere), while root saves: whenever a save
// looks, nothing goes into the root folder, and root leaves nothing of its own in the home.
TEST (SettingsFileSafety, AsRootInAUsersHomeASettingsFolderSwappedForALinkLeadsNowhere)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ScopedTemporaryHome home;
    const OutsideTheHome outside;
    const auto folder = home.getSettingsFile().getParentDirectory();
    const auto link = folder.getSiblingFile ("swapped");
    ASSERT_TRUE (outside.made && giveToUser (home.getFolder()) && makeOwnedFolders (home.getFolder(), ".config/VEK-Plugins"));
    ASSERT_TRUE (writeOwnedFile (home.getSettingsFile(), settingsXml, user, 0644));
    ASSERT_TRUE (plantLink (home.getFolder(), ".config/swapped", outside.folder.getChildFile ("root")));
    const auto homeBefore = FileTree::of (home.getFolder());
    const auto outsideBefore = FileTree::of (outside.folder);

    std::atomic<bool> swapping { true };
    auto swaps = 0;
    const auto swap = [&] { return ::renameat2 (AT_FDCWD, folder.getFullPathName().toRawUTF8(), AT_FDCWD, link.getFullPathName().toRawUTF8(), RENAME_EXCHANGE) == 0; };

    std::thread user ([&] {
        while (swapping)
        {
            swaps += swap() ? 1 : 0;
            pauseBetweenRounds();
        }
    });

    {
        Tavrel_freeAudioProcessor asRoot;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (1);

        for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
        {
            asRoot.choosePresetLocation ("/presets/" + juce::String (i));
            asRoot.waitForSettingsAttempt (MessageLoop::patienceMilliseconds);
        }
    }

    swapping = false;
    user.join();

    if (swaps % 2 != 0)
    {
        ASSERT_TRUE (swap());
    }

    EXPECT_TRUE (writerThreadEnds());
    EXPECT_EQ (FileTree::of (outside.folder).differencesFrom (outsideBefore).joinIntoString ("\n"), "") << "changed outside the home";
    EXPECT_EQ (FileTree::of (home.getFolder()).rootsSince (homeBefore).joinIntoString ("\n"), "") << "root's, in the home";
}

// Root makes the settings folder in the user's home, and the user puts a link of its own to a
// folder of root's in its place before root opens it: root never enters it, so nothing outside
// the home changes.
TEST (SettingsFileSafety, AsRootInAUsersHomeALinkPutInPlaceOfTheFolderMadeLeadsNowhere)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ScopedTemporaryHome home;
    const OutsideTheHome outside;
    ASSERT_TRUE (outside.made && giveToUser (home.getFolder()));
    ASSERT_TRUE (plantLink (home.getFolder(), ".config/VEK-Plugins.waiting", outside.folder.getChildFile ("root")));
    const auto outsideBefore = FileTree::of (outside.folder);

    {
        SettingsProcess asRoot (SettingsProcess::Options::withArgument ("swap-made-folders"));
        EXPECT_EQ (asRoot.ask ("wait"), "not written") << "the start-up's repair written";
        asRoot.tell ("exit");
    }

    EXPECT_TRUE (home.getSettingsFile().getParentDirectory().isSymbolicLink()) << "no link was put in place of the folder made";
    EXPECT_EQ (FileTree::of (outside.folder).differencesFrom (outsideBefore).joinIntoString ("\n"), "") << "changed outside the home";
}

// Root makes the settings folder in the user's home, and another process puts a folder of root's
// in its place before root opens it: that folder is not given to the user, as root did not make
// it. A folder made earlier (here, in an earlier second than root's making) and one holding
// something are told from the one made. The one made, moved aside, stays root's: root never
// reaches it again.
TEST (SettingsFileSafety, AsRootInAUsersHomeAFolderPutInPlaceOfTheOneMadeStaysAsItIs)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    for (const auto holdsAFile : { false, true })
    {
        SCOPED_TRACE (holdsAFile ? "a folder of root's holding a file" : "an empty folder of root's, made earlier");
        ScopedTemporaryHome home;
        const auto waiting = home.getFolder().getChildFile (".config/VEK-Plugins.waiting");
        ASSERT_TRUE (giveToUser (home.getFolder()) && makeOwnedFolders (home.getFolder(), ".config"));
        ASSERT_TRUE (waiting.createDirectory() && ::chmod (waiting.getFullPathName().toRawUTF8(), 0700) == 0);

        if (holdsAFile)
        {
            ASSERT_TRUE (waiting.getChildFile ("kept").replaceWithText ("root's"));
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1100));
        }

        {
            SettingsProcess asRoot (SettingsProcess::Options::withArgument ("swap-made-folders"));
            EXPECT_EQ (asRoot.ask ("wait"), "written");
        }

        const auto settingsFolder = home.getSettingsFile().getParentDirectory();
        ASSERT_TRUE (settingsFolder.isDirectory() && ! waiting.exists()) << "no folder was put in place of the one made";
        EXPECT_EQ (FileAttributes::of (settingsFolder), (FileAttributes { 0, 0, 0700 }));
    }
}

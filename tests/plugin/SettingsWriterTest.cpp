#include "PluginTestSupport.h"
#include "SettingsProcess.h"
#include "common/FileAttributes.h"
#include "common/ThreadNames.h"
#include "plugin/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace PluginTestSupport;

// The settings are written on one thread of the process, whatever number of instances opened
// and closed, which ends once nothing is left to write: a host that opens and closes instances
// all day gathers no threads, and a process may end whenever it likes.
namespace
{
    constexpr const char* settingsThread = "Tavrel settings";
    constexpr auto settingsBefore = "<TAVRELFREE presetLocation=\"/presets/before\" window_width=\"1030\" window_height=\"490\"/>";

    // The settings file as the user left it, before the test's changes.
    bool writeSettingsBefore (const juce::File& file)
    {
        return file.getParentDirectory().createDirectory() && file.replaceWithText (settingsBefore);
    }

    // The user of the other process where this one can give files away (as root, who may write
    // anything), so that a folder without write permission stops it.
    std::optional<uid_t> otherUser()
    {
        if (FileAttributes::whyOwnersCannotBeSet().isEmpty())
            return FileAttributes::firstOwner;

        return std::nullopt;
    }

    void giveTo (const std::optional<uid_t>& user, const juce::File& file)
    {
        if (user.has_value())
        {
            ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), *user, *user), 0) << file.getFullPathName();
        }
    }

    // Runs the undo once: when told to, or at the end of the scope.
    class UndoOnce
    {
    public:
        explicit UndoOnce (std::function<void()> undoIn) : undo (std::move (undoIn)) {}
        ~UndoOnce() { now(); }

        void now()
        {
            if (undo)
                std::exchange (undo, nullptr)();
        }

    private:
        std::function<void()> undo;
    };

    // The folder mounted over itself read-only; why it cannot be, or empty. The mount is undone
    // by unmountReadOnly.
    juce::String mountReadOnly (const juce::File& folder)
    {
        const auto* path = folder.getFullPathName().toRawUTF8();

        if (::mount (path, path, nullptr, MS_BIND, nullptr) != 0)
            return "no folder can be mounted here (that takes root)";

        if (::mount (nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        {
            ::umount2 (path, MNT_DETACH);
            return "no folder can be mounted read-only here";
        }

        return {};
    }

    void unmountReadOnly (const juce::File& folder)
    {
        ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }
}

// Instances that each change a setting and are closed, while the change cannot be written: the
// file read-only (pinned by the user), or the lock held by another process. They never leave
// more than one thread behind; it writes the last change once the lock is free, or gives up on
// the pinned file at once, and then ends.
TEST (SettingsWriter, ClosedInstancesLeaveOneThreadAtMostThatEnds)
{
    struct Case
    {
        const char* name;
        bool pinned;    // the file read-only, else the lock held
        int instances;
    };

    const Case cases[] = { { "settings file read-only", true, 20 }, { "lock held by another process", false, 10 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        ASSERT_TRUE (writeSettingsBefore (file));
        std::optional<SettingsProcess> other;

        if (c.pinned)
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        }
        else
        {
            EXPECT_EQ (other.emplace().ask ("hold /presets/other"), "held");
        }

        const auto before = file.loadFileAsString();
        int mostThreads = 0;

        for (int i = 0; i < c.instances; ++i)
        {
            {
                Tavrel_freeAudioProcessor instance;
                instance.choosePresetLocation ("/presets/" + juce::String (i));
                instance.windowWidth = 1236;
                instance.windowHeight = 588;
                instance.saveSettings();
            }

            mostThreads = std::max (mostThreads, countThreadsNamed (settingsThread));
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        mostThreads = std::max (mostThreads, countThreadsNamed (settingsThread));
        EXPECT_LE (mostThreads, 1);

        if (c.pinned)
        {
            EXPECT_TRUE (writerThreadEnds()) << "a pinned file is tried again and again";
            EXPECT_EQ (file.loadFileAsString(), before);
            continue;
        }

        EXPECT_EQ (countThreadsNamed (settingsThread), 1) << "the changes were given up while the lock was held";
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_EQ (other->ask ("release"), "released");
        EXPECT_TRUE (writerThreadEnds());
        EXPECT_EQ (nextInstanceReads(), "/presets/" + juce::String (c.instances - 1) + ", 1236 x 588");
    }
}

// A save that cannot succeed until the user acts is tried once, not again: the writer's thread
// ends and the file stays as the user left it. The change is kept, and written with the next
// one once the user has undone what stopped it.
TEST (SettingsWriter, ASaveThatWaitsForTheUserIsNotRetriedAndGoesWithTheNextChange)
{
    struct Case
    {
        const char* name;
        std::function<juce::String (const juce::File& settings)> pin; // why it cannot, or empty
        std::function<void (const juce::File& settings)> unpin;
    };

    const auto user = otherUser();
    const auto chmodTo = [] (const juce::File& file, mode_t mode) { ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0); };

    const Case cases[] = {
        { "settings file read-only",
          [&] (const juce::File& settings) { chmodTo (settings, 0444); return juce::String(); },
          [&] (const juce::File& settings) { chmodTo (settings, 0644); } },
        { "a folder at its path",
          [] (const juce::File& settings) {
              EXPECT_TRUE (settings.deleteFile() && settings.getChildFile ("kept").create().wasOk());
              return juce::String();
          },
          [] (const juce::File& settings) { EXPECT_TRUE (settings.deleteRecursively()); } },
        { "settings folder not writable",
          [&] (const juce::File& settings) {
              chmodTo (settings.getParentDirectory(), 0555);
              return ::geteuid() == 0 && ! user.has_value() ? juce::String ("root writes any folder") : juce::String();
          },
          [&] (const juce::File& settings) { chmodTo (settings.getParentDirectory(), 0755); } },
        { "read-only file system",
          [] (const juce::File& settings) { return mountReadOnly (settings.getParentDirectory()); },
          [] (const juce::File& settings) { unmountReadOnly (settings.getParentDirectory()); } },
        { "a link to nothing at the settings folder",
          [] (const juce::File& settings) {
              const auto folder = settings.getParentDirectory();
              EXPECT_TRUE (folder.moveFileTo (folder.getSiblingFile ("moved")));
              EXPECT_TRUE (folder.getSiblingFile ("nowhere").createSymbolicLink (folder, false));
              return juce::String();
          },
          [] (const juce::File& settings) {
              const auto folder = settings.getParentDirectory();
              EXPECT_TRUE (folder.deleteFile() && folder.getSiblingFile ("moved").moveFileTo (folder));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const auto settings = home.getSettingsFile();
        ASSERT_TRUE (writeSettingsBefore (settings));

        for (const auto& file : { home.getFolder(), home.getFolder().getChildFile (".config"), settings.getParentDirectory(), settings })
            giveTo (user, file);

        if (const auto whyNot = c.pin (settings); whyNot.isNotEmpty())
        {
            std::printf ("skipped \"%s\": %s\n", c.name, whyNot.toRawUTF8());
            continue;
        }

        // Undone however the case ends, so that the home folder can be removed.
        UndoOnce unpin ([&] { c.unpin (settings); });
        const auto before = settings.existsAsFile() ? settings.loadFileAsString() : juce::String();
        SettingsProcess other (SettingsProcess::Options::asUser (user));
        EXPECT_EQ (other.ask ("folder /presets/mine"), "ok");
        EXPECT_EQ (other.ask ("attempt"), "not written");

        const auto threadsEnd = pumpMessagesUntil ([&] { return other.ask ("threads") == "0"; });
        EXPECT_TRUE (threadsEnd) << "the save is tried again and again";
        EXPECT_EQ (settings.existsAsFile() ? settings.loadFileAsString() : juce::String(), before);

        unpin.now();
        EXPECT_EQ (other.ask ("size 1236 588"), "ok");
        EXPECT_EQ (other.ask ("wait"), "written");
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
    }
}

// Processes that end while a change is still to be written: waiting for a lock another process
// holds, between two attempts, or writing. None crashes or hangs (the sanitizer build runs this
// too), and the file is whole whenever they stopped.
TEST (SettingsWriter, AProcessThatEndsWithASavePendingNeitherCrashesNorHangs)
{
    struct Round
    {
        const char* name;
        bool lockHeld;
        int processes;
        int millisecondsBetweenEnds; // the first ends at once
    };

    // 25 ends over 3 s: the first attempt waits 2 s for the lock, the second comes half a second
    // after it.
    const Round rounds[] = { { "lock held", true, 25, 120 }, { "lock free", false, 25, 1 } };

    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.name);
        ScopedTemporaryHome home;
        startFirstInstance();
        std::optional<SettingsLockTakenHere> lock;

        if (round.lockHeld)
            lock.emplace();

        std::vector<std::unique_ptr<SettingsProcess>> processes;

        for (int i = 0; i < round.processes; ++i)
        {
            processes.push_back (std::make_unique<SettingsProcess>());
            EXPECT_EQ (processes.back()->ask ("size " + std::to_string (1030 + 2 * i) + " 490"), "ok");
        }

        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < round.processes; ++i)
        {
            std::this_thread::sleep_until (start + std::chrono::milliseconds (i * round.millisecondsBetweenEnds));
            processes[(size_t) i]->tell ("exit");
        }

        // Each must end with status 0 within the hang guard.
        processes.clear();
        EXPECT_NE (PluginStateFormat::parseXmlFile (home.getSettingsFile()), nullptr);
    }

    // One that ends while its save is stopped in the file system, before its new file is on disk.
    ScopedTemporaryHome home;
    startFirstInstance();
    SettingsProcess stalled;
    EXPECT_EQ (stalled.ask ("pause saves"), "ok");
    stalled.tell ("size 1236 588");
    std::set<std::string> answers { stalled.nextLine(), stalled.nextLine() };
    EXPECT_EQ (answers, (std::set<std::string> { "ok", "paused" }));
    stalled.tell ("exit");
}

// A read of the settings file that fails for a reason that passes by itself (an I/O error, a
// stale handle on a network home), at its open or at a read(2) once it is open, is no broken
// file. A save whose read fails tries again rather than write every setting from the instance's
// memory over another process's newer one; a start-up read tries again before it settles for the
// defaults, and then writes nothing.
TEST (SettingsWriter, AReadThatFailsForAPassingReasonReplacesNothing)
{
    for (const std::string failing : { "opens", "reads" })
    {
        for (const std::string error : { "EIO", "ESTALE" })
        {
            SCOPED_TRACE (failing + " failing with " + error);

            {
                SCOPED_TRACE ("a save");
                ScopedTemporaryHome home;
                SettingsProcess earlier;
                SettingsProcess other;
                EXPECT_EQ (other.ask ("size 1545 735"), "ok");
                EXPECT_EQ (other.ask ("wait"), "written");

                EXPECT_EQ (earlier.ask ("fail " + failing + " 1 " + error), "ok");
                EXPECT_EQ (earlier.ask ("folder /presets/mine"), "ok");
                EXPECT_EQ (earlier.ask ("wait"), "written");
                EXPECT_EQ (nextInstanceReads(), "/presets/mine, 1545 x 735");
            }

            struct Start
            {
                const char* name;
                int failedReads;
                bool showsTheFile; // else the defaults
            };

            for (const auto& start : { Start { "one read fails", 1, true }, Start { "every read fails", 1000, false } })
            {
                SCOPED_TRACE (start.name);
                ScopedTemporaryHome home;
                {
                    SettingsProcess user;
                    EXPECT_EQ (user.ask ("folder /presets/mine"), "ok");
                    EXPECT_EQ (user.ask ("size 1236 588"), "ok");
                }

                const auto before = home.getSettingsFile().loadFileAsString();
                const auto argument = failing + "-fail=" + error + "/" + std::to_string (start.failedReads);
                SettingsProcess starting (SettingsProcess::Options::withArgument (argument.c_str()));
                const auto defaults = home.getDefaultPresetFolder().getFullPathName() + ", 824 x 392";
                EXPECT_EQ (juce::String (starting.ask ("values")), start.showsTheFile ? juce::String ("/presets/mine, 1236 x 588") : defaults);
                EXPECT_EQ (starting.ask ("wait"), "written");
                EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before);
            }
        }
    }
}

// "Written" takes in the repair that the start-up read found the file needs: an instance opened
// on a file that holds no settings does not say its settings are written while another process
// holds the lock, or while the file is read-only (the repair waits for the user); it does once
// the lock is free, or once the user's next change finds the file writable, and the file then
// holds settings.
TEST (SettingsWriter, WrittenTakesInTheRepairTheFileNeeds)
{
    for (const auto readOnly : { false, true })
    {
        SCOPED_TRACE (readOnly ? "the file read-only" : "the lock held by another process");
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("<TAVRELFREE"));
        std::optional<SettingsLockTakenHere> lock;

        if (readOnly)
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        }
        else
        {
            lock.emplace();
        }

        Tavrel_freeAudioProcessor instance;
        EXPECT_FALSE (instance.waitUntilSettingsWritten (300)) << "written while the repair is due";
        EXPECT_EQ (file.loadFileAsString(), "<TAVRELFREE");

        if (readOnly)
        {
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
            instance.windowWidth = 1236;
            instance.windowHeight = 588;
            instance.saveSettings();
        }
        else
        {
            lock.reset();
        }

        EXPECT_TRUE (settingsWritten (instance));
        EXPECT_NE (PluginStateFormat::parseXmlFile (file), nullptr);
    }
}

// At the user's limit of threads (ulimit -u, a service's TasksMax), no thread can be started: the
// plug-in neither takes the host down nor loses a change. An instance starts at once with the
// defaults, its changes are kept, and the next change once a thread can be started writes them.
TEST (SettingsWriter, NoThreadToBeStartedLosesNothing)
{
    struct Case
    {
        const char* name;
        bool atTheLimit; // the user's real limit, else thread starts that fail in the process itself
    };

    for (const auto& c : { Case { "thread starts fail", false }, Case { "the user's limit of threads", true } })
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const auto user = otherUser();

        if (c.atTheLimit && ! user.has_value())
        {
            std::printf ("skipped \"%s\": root ignores the limit, and no process can be given to another user here\n", c.name);
            continue;
        }

        ASSERT_TRUE (writeSettingsBefore (home.getSettingsFile()));

        for (const auto& file : { home.getFolder(), home.getFolder().getChildFile (".config"), home.getSettingsFile().getParentDirectory(),
                                  home.getSettingsFile() })
            giveTo (c.atTheLimit ? user : std::nullopt, file);

        auto options = SettingsProcess::Options::withArgument ("threads-fail");

        if (c.atTheLimit)
        {
            options = SettingsProcess::Options::asUser (user);
            options.threadLimit = 1;
        }

        SettingsProcess limited (options);
        EXPECT_EQ (juce::String (limited.ask ("values")), home.getDefaultPresetFolder().getFullPathName() + ", 824 x 392");
        EXPECT_EQ (limited.ask ("folder /presets/mine"), "ok");
        EXPECT_EQ (limited.ask ("size 1236 588"), "ok");
        EXPECT_EQ (limited.ask ("threads"), "0");

        EXPECT_EQ (limited.ask (c.atTheLimit ? "threads unlimited" : "threads start"), "ok");

        EXPECT_EQ (limited.ask ("size 1648 784"), "ok");
        EXPECT_EQ (limited.ask ("wait"), "written");
        EXPECT_EQ (nextInstanceReads(), "/presets/mine, 1648 x 784");
    }
}

// An instance that opens while a change of another instance of the process is still to be
// written shows that change, whether it waits for the lock or for the user: it would otherwise
// show the older one, and its next save would carry a choice it never showed.
TEST (SettingsWriter, AReadGivesEveryChangeOfThisProcessStillToBeWritten)
{
    for (const auto* c : { "lock held by another process", "settings file read-only" })
    {
        SCOPED_TRACE (c);
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        ASSERT_TRUE (writeSettingsBefore (file));
        std::optional<SettingsLockTakenHere> lock;

        if (c == std::string ("lock held by another process"))
            lock.emplace();
        else
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);

        Tavrel_freeAudioProcessor first;
        first.choosePresetLocation ("/presets/mine");
        first.windowWidth = 1236;
        first.windowHeight = 588;
        EXPECT_FALSE (saveAndWaitForTheAttempt (first));

        EXPECT_EQ (nextInstanceReads(), "/presets/mine, 1236 x 588");
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    }
}

// The user undoes what kept a save out (the file system made writable again) and changes a
// setting while the save that found it read-only is still under way. That attempt's end leaves
// the newer change to be tried, rather than marking it as waiting for the user.
TEST (SettingsWriter, AnAttemptThatWaitsForTheUserLeavesANewerChangeToBeTried)
{
    ScopedTemporaryHome home;
    const auto file = home.getSettingsFile();
    ASSERT_TRUE (writeSettingsBefore (file));
    SettingsProcess other;
    EXPECT_EQ (other.ask ("size 1648 784"), "ok");
    EXPECT_EQ (other.ask ("wait"), "written");

    if (const auto whyNot = mountReadOnly (file.getParentDirectory()); whyNot.isNotEmpty())
        GTEST_SKIP() << whyNot;

    UndoOnce unmount ([&] { unmountReadOnly (file.getParentDirectory()); });
    EXPECT_EQ (other.ask ("pause looks"), "ok");
    other.tell ("folder /presets/mine");
    std::set<std::string> answers { other.nextLine(), other.nextLine() };
    EXPECT_EQ (answers, (std::set<std::string> { "ok", "paused" }));

    unmount.now();
    EXPECT_EQ (other.ask ("size 1236 588"), "ok");
    EXPECT_EQ (other.ask ("resume"), "resumed");
    EXPECT_EQ (other.ask ("wait"), "written");
    EXPECT_EQ (nextInstanceReads(), "/presets/mine, 1236 x 588");
}

// A stamp in the file from a clock set far ahead (or written by hand) keeps no later change out;
// one a little ahead, as another machine's clock may be, still orders the changes.
TEST (SettingsWriter, AStampFarAheadOfTheClockKeepsNoChangeOut)
{
    struct Case
    {
        const char* name;
        juce::int64 secondsAhead;
        const char* expectedFolder;
    };

    const Case cases[] = {
        { "an hour ahead", 3600, "/presets/mine" },
        { "a day ahead", 86400, "/presets/mine" },
        { "ten seconds ahead", 10, "/presets/before" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();
        const auto ahead = juce::Time::currentTimeMillis() * 1000 + c.secondsAhead * 1000000;
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<TAVRELFREE presetLocation=\"/presets/before\" presetLocation_changed=\"" + juce::String (ahead)
                                           + "\" window_width=\"1030\" window_height=\"490\"/>"));

        Tavrel_freeAudioProcessor instance;
        instance.choosePresetLocation ("/presets/mine");
        EXPECT_TRUE (settingsWritten (instance));
        EXPECT_EQ (nextInstanceReads(), juce::String (c.expectedFolder) + ", 1030 x 490");
    }
}

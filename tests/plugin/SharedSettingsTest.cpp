#include "PluginTestSupport.h"
#include "SettingsProcess.h"
#include "common/FileAttributes.h"
#include "plugin/SettingsFileLock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace PluginTestSupport;

// Every instance of the plug-in, in this process or another, shares one settings file: what one
// chose last stays whatever the others save after it.
namespace
{
    // A plug-in instance, in this process or in another; it reads the settings when made. Each
    // change it makes is written before the next step.
    class Instance
    {
    public:
        explicit Instance (bool inOtherProcess)
        {
            if (inOtherProcess)
                process = std::make_unique<SettingsProcess>();
            else
                processor = std::make_unique<Tavrel_freeAudioProcessor>();
        }

        // As the editor's "Set Preset Folder Location" does.
        void chooseFolder (const juce::String& folder)
        {
            if (process != nullptr)
                EXPECT_EQ (process->ask ("folder " + folder.toStdString()), "ok");
            else
                processor->choosePresetLocation (folder);

            expectWritten();
        }

        // As the editor does once its window was resized.
        void resize (int width, int height)
        {
            if (process != nullptr)
            {
                EXPECT_EQ (process->ask ("size " + std::to_string (width) + " " + std::to_string (height)), "ok");
            }
            else
            {
                processor->windowWidth = width;
                processor->windowHeight = height;
                processor->saveSettings();
            }

            expectWritten();
        }

    private:
        void expectWritten()
        {
            if (process != nullptr)
                EXPECT_EQ (process->ask ("wait"), "written");
            else
                EXPECT_TRUE (settingsWritten (*processor));
        }

        std::unique_ptr<Tavrel_freeAudioProcessor> processor;
        std::unique_ptr<SettingsProcess> process;
    };

    // What is at the path: its kind, owner, permissions, and the target of a link or the text of
    // a file, for telling whether anything changed it.
    juce::String describe (const juce::File& file)
    {
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return "nothing";

        auto text = juce::String::formatted ("type %o, owner %d, mode %o", (unsigned) (info.st_mode & S_IFMT), (int) info.st_uid,
                                             (unsigned) (info.st_mode & 07777));

        if (S_ISLNK (info.st_mode))
            return text + ", to " + file.getNativeLinkedTarget();

        if (S_ISREG (info.st_mode))
            return text + ", holding \"" + file.loadFileAsString() + "\"";

        return text;
    }

    bool makeSocket (const juce::File& file)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName();

        if ((size_t) path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            return false;

        std::strcpy (address.sun_path, path.toRawUTF8());
        const auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        const auto bound = fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
        ::close (fd);
        return bound;
    }
}

TEST (SharedSettings, EachInstancesLastChoiceSurvivesTheOthersSaves)
{
    struct Step
    {
        char instance;      // 'A' or 'B'
        const char* folder; // chosen ("" for the default one), or nullptr for a resize
        int width, height;
    };

    const auto choose = [] (char instance, const char* folder) { return Step { instance, folder, 0, 0 }; };
    const auto resize = [] (char instance, int width, int height) { return Step { instance, nullptr, width, height }; };

    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        const char* folder; // the next instance's, nullptr for the default one
        int width, height;
    };

    const Case cases[] = {
        { "A chooses a folder, then B is resized", { choose ('A', "/presets/A"), resize ('B', 1648, 784) }, "/presets/A", 1648, 784 },
        { "B is resized, then A chooses a folder", { resize ('B', 1648, 784), choose ('A', "/presets/A") }, "/presets/A", 1648, 784 },
        { "A chooses a folder and is resized, then B is resized",
          { choose ('A', "/presets/A"), resize ('A', 1030, 490), resize ('B', 2060, 980) }, "/presets/A", 2060, 980 },
        { "both choose a folder, then A is resized",
          { choose ('A', "/presets/A"), choose ('B', "/presets/B"), resize ('A', 1236, 588) }, "/presets/B", 1236, 588 },
        { "B saves before and after A's choice",
          { resize ('B', 1648, 784), choose ('A', "/presets/A"), resize ('B', 2060, 980) }, "/presets/A", 2060, 980 },
        { "A is resized, B is resized, A chooses a folder",
          { resize ('A', 1648, 784), resize ('B', 2060, 980), choose ('A', "/presets/A") }, "/presets/A", 2060, 980 },
        { "B chooses again the folder it had, after A chose another",
          { choose ('A', "/presets/A"), resize ('B', 1030, 490), choose ('B', "") }, nullptr, 1030, 490 },
    };

    struct Arrangement
    {
        const char* name;
        bool aInOtherProcess, bInOtherProcess;
    };

    const Arrangement arrangements[] = {
        { "both in this process", false, false },
        { "A in another process", true, false },
        { "B in another process", false, true },
    };

    for (const auto& arrangement : arrangements)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (arrangement.name) + ": " + c.name);
            ScopedTemporaryHome home;
            Instance a (arrangement.aInOtherProcess);
            Instance b (arrangement.bInOtherProcess);

            for (const auto& step : c.steps)
            {
                auto& instance = step.instance == 'A' ? a : b;

                if (step.folder == nullptr)
                    instance.resize (step.width, step.height);
                else
                    instance.chooseFolder (*step.folder != 0 ? juce::String (step.folder) : home.getDefaultPresetFolder().getFullPathName());
            }

            const auto folder = c.folder != nullptr ? juce::String (c.folder) : home.getDefaultPresetFolder().getFullPathName();
            EXPECT_EQ (nextInstanceReads(), folder + ", " + juce::String (c.width) + " x " + juce::String (c.height));
        }
    }
}

// Each process saves one setting a hundred times while the other saves the other, each save of
// the other written before its next; also where every other open of the lock file in the other
// process fails for a passing reason, which must not make it lock another file.
TEST (SharedSettings, SavesAtTheSameTimeInTwoProcessesLoseNothing)
{
    for (const auto* argument : { static_cast<const char*> (nullptr), "lock-opens-fail=EMFILE/2" })
    {
        SCOPED_TRACE (argument != nullptr ? argument : "every open succeeds");
        ScopedTemporaryHome home;
        Tavrel_freeAudioProcessor processor;
        SettingsProcess other (SettingsProcess::Options::withArgument (argument));
        std::string answer;

        std::thread resizes ([&] { answer = other.ask ("sizes 100 1236 588"); });

        for (int i = 1; i < 100; ++i)
            processor.choosePresetLocation (i % 2 == 0 ? "/presets/even" : "/presets/odd");

        processor.choosePresetLocation ("/presets/last");
        EXPECT_TRUE (settingsWritten (processor));
        resizes.join();

        EXPECT_EQ (answer, "ok");
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/last, 1236 x 588"));
    }
}

// Another process holds the settings lock, having chosen its own preset folder, while this
// instance has a new window size to save. The save waits for the lock off the thread that saves,
// then writes into what that process wrote.
TEST (SharedSettings, ASaveWaitsForTheLock)
{
    ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    ASSERT_TRUE (settingsWritten (processor)) << "the new file, which the other process rewrites";
    SettingsProcess other;
    ASSERT_EQ (other.ask ("hold /presets/other"), "held");
    const auto before = home.getSettingsFile().loadFileAsString();

    processor.windowWidth = 1648;
    processor.windowHeight = 784;
    processor.saveSettings();

    // Long enough for a save that does not wait to be done.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before) << "the save went ahead while the lock was held";

    EXPECT_EQ (other.ask ("release"), "released");
    EXPECT_TRUE (settingsWritten (processor));
    EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/other, 1648 x 784"));
}

// The lock is taken for longer than a save waits for it: by a process that holds it on (stopped,
// say), or by one that saves back to back, holding it all but a moment. The user's change is
// kept and written once the lock is free, with no other change to carry it.
TEST (SharedSettings, AChangeThatFindsTheLockTakenIsWrittenOnceItIsFree)
{
    struct Case
    {
        const char* name;
        bool backToBack;
        const char* expected; // what the next instance reads
    };

    const Case cases[] = {
        { "held on", false, "/presets/mine, 824 x 392" },
        { "taken by saves back to back", true, "/presets/mine, 1236 x 588" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        Tavrel_freeAudioProcessor processor;
        ASSERT_TRUE (settingsWritten (processor)) << "the new file, which the other process rewrites";
        SettingsProcess other;
        std::string lastAnswer;
        std::thread saves;

        // 30 saves each holding the lock 100 ms: 3 s, longer than a save waits for the lock.
        if (c.backToBack)
        {
            ASSERT_EQ (other.ask ("slow saves 30 100 1236 588"), "saving");
            saves = std::thread ([&] { lastAnswer = other.nextLine(); });
        }
        else
        {
            ASSERT_EQ (other.ask ("hold /presets/other"), "held");
        }

        processor.choosePresetLocation ("/presets/mine");

        if (! c.backToBack)
        {
            EXPECT_FALSE (processor.waitForSettingsAttempt (SettingsProcess::answerTimeoutMilliseconds)) << "written while the lock was held";
            EXPECT_EQ (other.ask ("release"), "released");
        }
        else
        {
            saves.join();
            EXPECT_EQ (lastAnswer, "saved");
        }

        EXPECT_TRUE (settingsWritten (processor));
        EXPECT_EQ (nextInstanceReads(), juce::String (c.expected));
    }
}

// Whatever stands where the lock file should be, the plug-in leaves it as it is and locks a file
// beside it instead, so saves go on; a link is never followed.
TEST (SharedSettings, SavesGoOnWhateverStandsAtTheLockFilesPath)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& lockFile, const juce::File& home)> make;
        bool savedByAnotherUser; // the lock file belongs to this user, the saver to another
    };

    const Case cases[] = {
        { "a link to a file elsewhere", [] (const juce::File& lock, const juce::File& home) {
              const auto target = home.getChildFile ("elsewhere");
              return target.replaceWithText ("not a lock") && target.createSymbolicLink (lock, false);
          }, false },
        { "a dangling link", [] (const juce::File& lock, const juce::File& home) {
              return home.getChildFile ("missing").createSymbolicLink (lock, false);
          }, false },
        { "a folder", [] (const juce::File& lock, const juce::File&) { return lock.getChildFile ("kept").create().wasOk(); }, false },
        { "a named pipe", [] (const juce::File& lock, const juce::File&) { return mkfifo (lock.getFullPathName().toRawUTF8(), 0644) == 0; }, false },
        { "a socket", [] (const juce::File& lock, const juce::File&) { return makeSocket (lock); }, false },
        { "another user's private file", [] (const juce::File& lock, const juce::File&) {
              return lock.replaceWithText ("") && ::chmod (lock.getFullPathName().toRawUTF8(), 0600) == 0;
          }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.savedByAnotherUser && FileAttributes::whyOwnersCannotBeSet().isNotEmpty())
        {
            std::printf ("skipped \"%s\": %s\n", c.name, FileAttributes::whyOwnersCannotBeSet().toRawUTF8());
            continue;
        }

        ScopedTemporaryHome home;
        const auto lockFile = home.getSettingsFile().getSiblingFile ("Tavrel_free.settings.lock");
        ASSERT_TRUE (lockFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (lockFile, home.getFolder()));
        const auto before = describe (lockFile);
        const auto elsewhereBefore = describe (home.getFolder().getChildFile ("elsewhere"));

        if (c.savedByAnotherUser)
        {
            // The home and the settings folder are the other user's; the lock file stays this one's.
            for (const auto& folder : { home.getFolder(), home.getFolder().getChildFile (".config"), lockFile.getParentDirectory() })
                ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), FileAttributes::firstOwner, FileAttributes::firstOwner), 0);

            SettingsProcess other (SettingsProcess::Options::asUser (FileAttributes::firstOwner));
            EXPECT_EQ (other.ask ("folder /presets/mine"), "ok");
            EXPECT_EQ (other.ask ("wait"), "written");
        }
        else
        {
            Tavrel_freeAudioProcessor processor;
            processor.choosePresetLocation ("/presets/mine");
            EXPECT_TRUE (settingsWritten (processor));
        }

        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 824 x 392"));
        EXPECT_EQ (describe (lockFile), before);
        EXPECT_EQ (describe (home.getFolder().getChildFile ("elsewhere")), elsewhereBefore);
        EXPECT_FALSE (home.getFolder().getChildFile ("missing").exists());
        EXPECT_TRUE (lockFile.getSiblingFile ("Tavrel_free.settings.lock2").existsAsFile()) << "no lock was used beside it";
    }
}

// On a file system that keeps no locks (flock fails with ENOLCK, as on a network share without a
// lock service, or ENOTSUP), a save writes without the lock.
TEST (SharedSettings, WhereNoLockCanBeHadASaveWritesWithoutIt)
{
    for (const auto* argument : { "flock-fails=ENOLCK", "flock-fails=EOPNOTSUPP" })
    {
        SCOPED_TRACE (argument);
        ScopedTemporaryHome home;
        SettingsProcess other (SettingsProcess::Options::withArgument (argument));

        EXPECT_EQ (other.ask ("folder /presets/mine"), "ok");
        EXPECT_EQ (other.ask ("size 1236 588"), "ok");
        EXPECT_EQ (other.ask ("wait"), "written");
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
    }
}

// An open of the lock file that fails for a passing reason is an attempt that failed: the save
// waits for the lock all the same, rather than locking the file beside it while another process
// holds this one.
TEST (SharedSettings, AnOpenOfTheLockFileThatFailsForAPassingReasonLocksNothingElse)
{
    for (const auto* argument : { "lock-opens-fail=EMFILE/2", "lock-opens-fail=ENFILE/2", "lock-opens-fail=EIO/2", "lock-opens-fail=EINTR/2" })
    {
        SCOPED_TRACE (argument);
        ScopedTemporaryHome home;
        startFirstInstance();
        SettingsLockTakenHere lock;
        const auto before = home.getSettingsFile().loadFileAsString();
        SettingsProcess other (SettingsProcess::Options::withArgument (argument));

        EXPECT_EQ (other.ask ("folder /presets/mine"), "ok");
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before) << "written while the lock was held";
        EXPECT_FALSE (PluginSettingState::getSettingsLockFile().getSiblingFile ("Tavrel_free.settings.lock2").exists());

        lock.release();
        EXPECT_EQ (other.ask ("wait"), "written");
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 824 x 392"));
    }
}

// A lock file that root made private (an older program run as root with this user's home) is
// opened by a process run as root and not by the user's: both must still lock the same file.
TEST (SharedSettings, ProcessesOfRootAndOfTheUserLockTheSameFile)
{
    if (const auto reason = FileAttributes::whyOwnersCannotBeSet(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    ScopedTemporaryHome home;
    const auto settings = home.getSettingsFile();
    const auto lockFile = PluginSettingState::getSettingsLockFile();
    ASSERT_TRUE (settings.replaceWithText ("<TAVRELFREE presetLocation=\"/presets/before\" window_width=\"824\" window_height=\"392\"/>"));
    ASSERT_TRUE (lockFile.replaceWithText (""));
    ASSERT_EQ (::chmod (lockFile.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { home.getFolder(), home.getFolder().getChildFile (".config"), settings.getParentDirectory(), settings })
        ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), FileAttributes::firstOwner, FileAttributes::firstOwner), 0);

    const auto lockBefore = describe (lockFile);
    const FileAccess::Descriptor folder (::open (lockFile.getParentDirectory().getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::optional<SettingsFileLock> heldByRoot;
    heldByRoot.emplace (folder.get(), lockFile.getFileName().toStdString());
    ASSERT_TRUE (heldByRoot->isHeld());

    SettingsProcess user (SettingsProcess::Options::asUser (FileAttributes::firstOwner));
    EXPECT_EQ (user.ask ("folder /presets/mine"), "ok");
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_TRUE (settings.loadFileAsString().contains ("/presets/before")) << "written while root held the lock";

    heldByRoot.reset();
    EXPECT_EQ (user.ask ("wait"), "written");
    EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 824 x 392"));
    EXPECT_EQ (describe (lockFile), lockBefore);
}

// Process A changes a setting while the lock is held; B changes it later. Whichever gets the lock
// first once it is free, the file ends with B's change: A's retry never writes its older one over
// it. A is stopped meanwhile, so that B writes first.
TEST (SharedSettings, AnOlderChangeFromAnotherProcessNeverOverwritesANewerOne)
{
    struct Case
    {
        const char* name;
        const char* older;
        const char* newer;
        const char* expected; // what the next instance reads, with the default folder before it
    };

    const Case cases[] = {
        { "window size", "size 1236 588", "size 1648 784", ", 1648 x 784" },
        { "preset folder", "folder /presets/older", "folder /presets/newer", "/presets/newer, 824 x 392" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        startFirstInstance();
        SettingsLockTakenHere lock;
        SettingsProcess a, b;

        EXPECT_EQ (a.ask (c.older), "ok");
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        EXPECT_EQ (b.ask (c.newer), "ok");

        a.stop();
        lock.release();
        EXPECT_EQ (b.ask ("wait"), "written");
        a.resume();
        EXPECT_EQ (a.ask ("wait"), "written");

        const auto expected = juce::String (c.expected).startsWith (",") ? home.getDefaultPresetFolder().getFullPathName() + c.expected : juce::String (c.expected);
        EXPECT_EQ (nextInstanceReads(), expected);
    }
}

// The lock file is removed, or replaced by another, while process A holds it or waits for it. A
// lock taken after that, on what is at the path now, is the lock: A neither goes on with a lock
// no one else respects nor puts in place what it read before the other's save. A stops before it
// puts its new file on disk until the other has had its chance.
TEST (SharedSettings, ALockFileRemovedOrReplacedIsNoLock)
{
    struct Case
    {
        const char* name;
        bool replaced;      // by a new file, else removed
        bool whileHeld;     // by A, else while A waits for it
    };

    const Case cases[] = {
        { "removed while held", false, true },
        { "replaced while held", true, true },
        { "removed while waited for", false, false },
        { "replaced while waited for", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        startFirstInstance();
        const auto lockFile = PluginSettingState::getSettingsLockFile();
        const auto change = [&]
        {
            const auto fresh = lockFile.getSiblingFile ("fresh");
            return c.replaced ? fresh.replaceWithText ("") && fresh.moveFileTo (lockFile) : lockFile.deleteFile();
        };

        SettingsProcess a;
        EXPECT_EQ (a.ask ("pause saves"), "ok");
        std::optional<SettingsLockTakenHere> lock;

        if (! c.whileHeld)
            lock.emplace();

        a.tell ("size 1236 588");

        if (c.whileHeld)
        {
            std::set<std::string> answers { a.nextLine(), a.nextLine() };
            EXPECT_EQ (answers, (std::set<std::string> { "ok", "paused" }));
            ASSERT_TRUE (change());
        }
        else
        {
            EXPECT_EQ (a.nextLine(), "ok");
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            ASSERT_TRUE (change());
            lock.reset();
            EXPECT_EQ (a.nextLine(), "paused");
        }

        Tavrel_freeAudioProcessor b;
        b.choosePresetLocation ("/presets/mine");
        std::this_thread::sleep_for (std::chrono::milliseconds (300));

        EXPECT_EQ (a.ask ("resume"), "resumed");
        EXPECT_EQ (a.ask ("wait"), "written");
        EXPECT_TRUE (settingsWritten (b));
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
    }
}

// Another process holds the lock while instances open on a settings file that is missing, or that
// needs putting right: each shows the file's values at once (the defaults where it has none),
// without waiting for the lock, which only the repair needs. The repair follows once the lock is
// free. Ten instances took 20 s when each waited out the lock's bound of 2 s.
TEST (SharedSettings, OpeningInstancesNeverWaitForTheLock)
{
    struct Case
    {
        const char* name;
        const char* contents; // nullptr for no file
        const char* shown;    // the folder shown, nullptr for the default one
        int width;            // the window width shown and stored
    };

    const Case cases[] = {
        { "no settings file", nullptr, nullptr, 824 },
        { "a file that holds no settings", "<TAVRELFREE", nullptr, 824 },
        { "a size out of the limits", "<TAVRELFREE presetLocation=\"/presets/mine\" window_width=\"99999\" window_height=\"1\"/>", "/presets/mine", 8240 },
    };

    constexpr int instances = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedTemporaryHome home;
        const auto file = home.getSettingsFile();

        if (c.contents != nullptr)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText (c.contents));
        }

        SettingsLockTakenHere lock;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::unique_ptr<Tavrel_freeAudioProcessor>> opened;

        for (int i = 0; i < instances; ++i)
            opened.push_back (std::make_unique<Tavrel_freeAudioProcessor>());

        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT (took, std::chrono::seconds (instances)) << "each instance waited for the lock";
        const auto folder = c.shown != nullptr ? juce::String (c.shown) : home.getDefaultPresetFolder().getFullPathName();

        for (const auto& instance : opened)
            EXPECT_EQ (instance->presetLocation.toString() + ", " + juce::String (instance->windowWidth), folder + ", " + juce::String (c.width));

        EXPECT_EQ (file.existsAsFile() ? file.loadFileAsString() : juce::String(), juce::String (c.contents)) << "written while the lock was held";
        lock.release();
        EXPECT_TRUE (settingsWritten (*opened.back()));
        EXPECT_EQ (nextInstanceReads(), folder + ", " + juce::String (c.width) + " x " + juce::String (c.width * 490 / 1030));
    }
}

// Where something unusable stood at the lock file's path, a save holds the one beside it. If the
// user mends the first meanwhile (removes what stood there, or gives it to the folder's owner),
// the next process locks the first: the save under the second must not then put in place what it
// read before that process wrote. It stops before its new file is on disk until the other wrote.
TEST (SharedSettings, ASaveUnderTheSecondLockFileGoesInOnlyWhileTheFirstIsUnusable)
{
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& lockFile)> block;
        std::function<bool (const juce::File& lockFile)> mend;
        bool needsOwners;
    };

    const Case cases[] = {
        { "a folder there, removed",
          [] (const juce::File& lock) { return lock.deleteFile() && lock.createDirectory().wasOk(); },
          [] (const juce::File& lock) { return lock.deleteRecursively(); }, false },
        { "another user's file there, given to the folder's owner",
          [] (const juce::File& lock) {
              return lock.replaceWithText ("") && ::chown (lock.getFullPathName().toRawUTF8(), FileAttributes::firstOwner, FileAttributes::firstOwner) == 0;
          },
          [] (const juce::File& lock) { return ::chown (lock.getFullPathName().toRawUTF8(), ::geteuid(), ::getegid()) == 0; }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.needsOwners && FileAttributes::whyOwnersCannotBeSet().isNotEmpty())
        {
            std::printf ("skipped \"%s\": %s\n", c.name, FileAttributes::whyOwnersCannotBeSet().toRawUTF8());
            continue;
        }

        ScopedTemporaryHome home;
        startFirstInstance();
        const auto lockFile = PluginSettingState::getSettingsLockFile();
        ASSERT_TRUE (c.block (lockFile));

        SettingsProcess a;
        EXPECT_EQ (a.ask ("pause saves"), "ok");
        a.tell ("size 1236 588");
        std::set<std::string> answers { a.nextLine(), a.nextLine() };
        EXPECT_EQ (answers, (std::set<std::string> { "ok", "paused" }));
        ASSERT_TRUE (lockFile.getSiblingFile ("Tavrel_free.settings.lock2").existsAsFile());

        ASSERT_TRUE (c.mend (lockFile));
        Tavrel_freeAudioProcessor b;
        b.choosePresetLocation ("/presets/mine");
        EXPECT_TRUE (settingsWritten (b));

        EXPECT_EQ (a.ask ("resume"), "resumed");
        EXPECT_EQ (a.ask ("wait"), "written");
        EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
    }
}

// A save waits for the second lock file, which another process holds (something unusable stood at
// the first), while the user mends the first. The save goes back to the first and is written,
// taking a small share of a processor: no wait for a lock file goes round without a pause (it
// spun on the second until the lock's bound of 2 s, 0.8 to 1.8 s of processor time, and failed).
TEST (SharedSettings, ASaveWaitingForTheSecondLockFileGoesBackToTheFirstOnceItIsMended)
{
    constexpr juce::int64 mostProcessorMilliseconds = 300;

    ScopedTemporaryHome home;
    startFirstInstance();
    const auto lockFile = PluginSettingState::getSettingsLockFile();
    ASSERT_TRUE (lockFile.deleteFile() && lockFile.createDirectory().wasOk());

    SettingsProcess holder, waiter;
    EXPECT_EQ (holder.ask ("pause saves"), "ok");
    holder.tell ("size 1236 588");
    std::set<std::string> answers { holder.nextLine(), holder.nextLine() };
    EXPECT_EQ (answers, (std::set<std::string> { "ok", "paused" }));

    const auto before = juce::String (waiter.ask ("cpu")).getLargeIntValue();
    EXPECT_EQ (waiter.ask ("folder /presets/mine"), "ok");

    // Long enough for the save to be waiting for the second lock file.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    ASSERT_TRUE (lockFile.deleteRecursively());
    EXPECT_EQ (holder.ask ("resume"), "resumed");

    EXPECT_EQ (waiter.ask ("wait"), "written");
    EXPECT_LT (juce::String (waiter.ask ("cpu")).getLargeIntValue() - before, mostProcessorMilliseconds) << "milliseconds of processor time";
    EXPECT_EQ (holder.ask ("wait"), "written");
    EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/mine, 1236 x 588"));
}

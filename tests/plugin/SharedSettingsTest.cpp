#include "PluginTestSupport.h"
#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace PluginTestSupport;

// Every instance of the plug-in, in this process or another, shares one settings file: what one
// chose last stays whatever the others save after it.
namespace
{
    constexpr int answerTimeoutMilliseconds = 30000;

    // tests/plugin/settings_instance in a process of its own, sharing this process's HOME.
    class SettingsProcess
    {
    public:
        SettingsProcess()
        {
            int ends[2];

            if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            {
                ADD_FAILURE() << "no socket pair";
                return;
            }

            // Only calls that are safe between fork and exec happen in the child.
            pid = fork();

            if (pid == 0)
            {
                dup2 (ends[1], STDIN_FILENO);
                dup2 (ends[1], STDOUT_FILENO);
                execl (TAVREL_SETTINGS_INSTANCE, TAVREL_SETTINGS_INSTANCE, nullptr);
                _exit (127);
            }

            ::close (ends[1]);
            socket = ends[0];
            EXPECT_EQ (nextLine(), "ready");
        }

        ~SettingsProcess()
        {
            ::close (socket);

            if (pid <= 0)
                return;

            // It ends at the end of its input.
            int status = 0;

            if (! finishesWithin (std::chrono::milliseconds (answerTimeoutMilliseconds), [&] { waitpid (pid, &status, 0); },
                                  [this] { kill (pid, SIGKILL); }))
                ADD_FAILURE() << "the settings process did not end";
            else
                EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
        }

        std::string ask (const std::string& command)
        {
            const auto line = command + "\n";

            if (send (socket, line.data(), line.size(), MSG_NOSIGNAL) != (ssize_t) line.size())
                return "not sent";

            return nextLine();
        }

    private:
        std::string nextLine()
        {
            std::string line;

            for (char c = 0; c != '\n';)
            {
                pollfd ready { socket, POLLIN, 0 };

                if (poll (&ready, 1, answerTimeoutMilliseconds) != 1 || ::read (socket, &c, 1) != 1)
                    return "no answer after \"" + line + "\"";

                if (c != '\n')
                    line += c;
            }

            return line;
        }

        pid_t pid = -1;
        int socket = -1;

        JUCE_DECLARE_NON_COPYABLE (SettingsProcess)
    };

    // A plug-in instance, in this process or in another; it reads the settings when made.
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
        }

        // As the editor does once its window was resized.
        void resize (int width, int height)
        {
            if (process != nullptr)
            {
                EXPECT_EQ (process->ask ("size " + std::to_string (width) + " " + std::to_string (height)), "ok");
                return;
            }

            processor->windowWidth = width;
            processor->windowHeight = height;
            processor->saveSettings();
        }

    private:
        std::unique_ptr<Tavrel_freeAudioProcessor> processor;
        std::unique_ptr<SettingsProcess> process;
    };

    // What the next instance to start reads, as "folder, width x height".
    juce::String nextInstanceReads()
    {
        Tavrel_freeAudioProcessor next;
        return next.presetLocation.toString() + ", " + juce::String (next.windowWidth) + " x " + juce::String (next.windowHeight);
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

// Each process saves one setting a hundred times while the other saves the other.
TEST (SharedSettings, SavesAtTheSameTimeInTwoProcessesLoseNothing)
{
    ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    SettingsProcess other;
    std::string answer;

    std::thread resizes ([&] { answer = other.ask ("sizes 100 1236 588"); });

    for (int i = 1; i < 100; ++i)
        processor.choosePresetLocation (i % 2 == 0 ? "/presets/even" : "/presets/odd");

    processor.choosePresetLocation ("/presets/last");
    resizes.join();

    EXPECT_EQ (answer, "ok");
    EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/last, 1236 x 588"));
}

// Another process holds the settings lock, having chosen its own preset folder, while this
// instance has a new window size to save.
class SharedSettingsLockHeld : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (other.ask ("hold /presets/other"), "held");
        before = home.getSettingsFile().loadFileAsString();
        processor.windowWidth = 1648;
        processor.windowHeight = 784;
    }

    ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    SettingsProcess other;
    juce::String before;
};

// The other process rewrites the file meanwhile, as a save does: a save here waits for it and
// then writes into what that process wrote.
TEST_F (SharedSettingsLockHeld, ASaveWaitsForTheLock)
{
    std::atomic<bool> saved { false };
    std::thread save ([&] { processor.saveSettings(); saved = true; });

    // Long enough for a save that does not wait to be done.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_FALSE (saved) << "the save went ahead while the lock was held";
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before);

    EXPECT_EQ (other.ask ("release"), "released");
    save.join();
    EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/other, 1648 x 784"));
}

// A lock that is not let go holds a save up for a bounded time only; the save then fails,
// changing nothing, and the change is written by the next save.
TEST_F (SharedSettingsLockHeld, ASaveGivesUpOnALockThatIsNotReleased)
{
    const auto returned = finishesWithin (std::chrono::milliseconds (answerTimeoutMilliseconds), [&] { processor.saveSettings(); }, []
    {
        std::fprintf (stderr, "a save waits for ever for a lock that is not released\n");
        std::_Exit (1);
    });

    EXPECT_TRUE (returned);
    EXPECT_EQ (home.getSettingsFile().loadFileAsString(), before);

    EXPECT_EQ (other.ask ("release"), "released");
    processor.saveSettings();
    EXPECT_EQ (nextInstanceReads(), juce::String ("/presets/other, 1648 x 784"));
}

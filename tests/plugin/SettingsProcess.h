#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>

// tests/plugin/settings_instance in a process of its own, sharing this process's HOME; with an
// argument for it, or as another user. Destroying it ends its input and waits for it to end,
// which must be with status 0.
class SettingsProcess
{
public:
    static constexpr int answerTimeoutMilliseconds = 30000;

    struct Options
    {
        const char* argument = nullptr;
        std::optional<uid_t> user;
        std::optional<rlim_t> threadLimit; // the user's limit of processes and threads (RLIMIT_NPROC),
                                           // which the process may lift itself ("threads unlimited")

        static Options withArgument (const char* argument) { return { argument, std::nullopt, std::nullopt }; }
        static Options asUser (std::optional<uid_t> user) { return { nullptr, user, std::nullopt }; }
    };

    SettingsProcess() : SettingsProcess (Options {}) {}
    explicit SettingsProcess (const Options& options);
    ~SettingsProcess();

    // Sends the command and returns its answer.
    std::string ask (const std::string& command);

    // Sends the command, for one that is not answered.
    void tell (const std::string& command);

    // A command's second answer, for those that give two.
    std::string nextLine();

    // Stops the process (SIGSTOP) and returns once every thread of it has stopped.
    void stop();

    // Lets a stopped process go on (SIGCONT).
    void resume();

private:
    pid_t pid = -1;
    int socket = -1;

    JUCE_DECLARE_NON_COPYABLE (SettingsProcess)
};

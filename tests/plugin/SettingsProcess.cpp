#include "SettingsProcess.h"

#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The hard limit stays, for the process to lift the limit itself.
    bool lowerThreadLimit (rlim_t threads)
    {
        rlimit limit {};

        if (getrlimit (RLIMIT_NPROC, &limit) != 0)
            return false;

        limit.rlim_cur = threads;
        return setrlimit (RLIMIT_NPROC, &limit) == 0;
    }
}

SettingsProcess::SettingsProcess (const Options& options)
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

        if (options.user.has_value() && (setgroups (0, nullptr) != 0 || setgid (*options.user) != 0 || setuid (*options.user) != 0))
            _exit (126);

        // Set once the process is the user's, so that the change of user is not refused for it.
        if (options.threadLimit.has_value() && ! lowerThreadLimit (*options.threadLimit))
            _exit (125);

        execl (TAVREL_SETTINGS_INSTANCE, TAVREL_SETTINGS_INSTANCE, options.argument, nullptr);
        _exit (127);
    }

    ::close (ends[1]);
    socket = ends[0];
    EXPECT_EQ (nextLine(), "ready");
}

SettingsProcess::~SettingsProcess()
{
    ::close (socket);

    if (pid <= 0)
        return;

    // It ends at the end of its input, once what it saved is written.
    int status = 0;

    if (! finishesWithin (std::chrono::milliseconds (answerTimeoutMilliseconds), [&] { waitpid (pid, &status, 0); },
                          [this] { kill (pid, SIGKILL); }))
        ADD_FAILURE() << "the settings process did not end";
    else
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "status " << status;
}

std::string SettingsProcess::ask (const std::string& command)
{
    tell (command);
    return nextLine();
}

void SettingsProcess::tell (const std::string& command)
{
    const auto line = command + "\n";

    if (send (socket, line.data(), line.size(), MSG_NOSIGNAL) != (ssize_t) line.size())
        ADD_FAILURE() << "\"" << command << "\" not sent";
}

std::string SettingsProcess::nextLine()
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

void SettingsProcess::stop()
{
    int status = 0;
    kill (pid, SIGSTOP);
    EXPECT_TRUE (waitpid (pid, &status, WUNTRACED) == pid && WIFSTOPPED (status)) << "status " << status;
}

void SettingsProcess::resume()
{
    kill (pid, SIGCONT);
}

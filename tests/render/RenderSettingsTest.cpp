#include "RenderToolSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

using RenderToolSupport::RenderTool;

namespace
{
    // The names that the events waiting on the inotify descriptor are about, "." for a watched
    // folder itself.
    juce::StringArray namesInEvents (int watch)
    {
        juce::StringArray names;
        alignas (inotify_event) char buffer[16384];

        for (;;)
        {
            const auto length = ::read (watch, buffer, sizeof (buffer));

            if (length <= 0)
                return names;

            for (auto* next = buffer; next < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (next);
                names.add (event->len > 0 ? juce::String (event->name) : juce::String ("."));
                next += sizeof (inotify_event) + event->len;
            }
        }
    }
}

// The renderer needs none of the user's settings: while another process holds the settings
// lock (one that stopped, say), a render neither waits for it nor opens or creates anything in
// the home folder, its .config or the settings folder.
TEST_F (RenderTool, ARenderLeavesTheSettingsAndTheirLockAlone)
{
    const auto home = folder.getChildFile ("home");
    const auto settingsFolder = home.getChildFile (".config/VEK-Plugins");
    ASSERT_TRUE (settingsFolder.createDirectory());

    const auto lock = ::open (settingsFolder.getChildFile ("Tavrel_free.settings.lock").getFullPathName().toRawUTF8(),
                              O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE (lock, 0);
    ASSERT_EQ (::flock (lock, LOCK_EX), 0);

    const auto watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE (watch, 0);

    for (const auto& watched : { home, home.getChildFile (".config"), settingsFolder })
        ASSERT_GE (::inotify_add_watch (watch, watched.getFullPathName().toRawUTF8(), IN_OPEN | IN_CREATE), 0);

    const auto run = render ({ "--out", file ("out.wav").getFullPathName(), "--rate", "44100", "--tail", "0" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (namesInEvents (watch).joinIntoString (" "), "") << "opened or created in the home folder";

    ::close (watch);
    ::close (lock);
}

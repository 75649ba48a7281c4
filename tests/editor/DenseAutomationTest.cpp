// A host that writes every parameter from its own thread without pause, as a host may with
// blocks far shorter than a display frame, while the editor is open.

#include "EditorTestSupport.h"

#include "common/Watchdog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace EditorTest;

namespace
{
    using DenseAutomation = EditorFixture;

    // Writes every parameter, round after round, as JUCE's VST3 wrapper hands a host's values on
    // (the value, then the listeners told), until stopped. It never pauses: that is the host these
    // tests are about, and each test stops it before it ends, also when it fails.
    class UnpausedHost
    {
    public:
        explicit UnpausedHost (juce::AudioProcessor& processor)
            : thread ([this, &processor] {
                  juce::Random random (43);
                  const auto parameters = processor.getParameters();

                  while (! stopped.load())
                  {
                      for (auto* parameter : parameters)
                      {
                          const auto value = random.nextFloat();
                          parameter->setValue (value);
                          parameter->sendValueChangedMessageToListeners (value);
                      }

                      ++rounds;
                  }
              })
        {
        }

        ~UnpausedHost()    { stop(); }

        void stop()
        {
            stopped = true;

            if (thread.joinable())
                thread.join();
        }

        // Until the first round is written (30 s at most); whether it was.
        bool waitUntilWriting() const
        {
            for (int waited = 0; rounds.load() == 0 && waited < MessageLoop::patienceMilliseconds; ++waited)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            return rounds.load() > 0;
        }

        std::atomic<int> rounds { 0 };

    private:
        std::atomic<bool> stopped { false };
        std::thread thread;
    };

    // Ends the program unless `done` is set within 30 s.
    void endTheProgramUnless (const std::atomic<bool>& done, const char* what)
    {
        for (int waited = 0; ! done.load() && waited < MessageLoop::patienceMilliseconds; ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (! done.load())
        {
            std::fprintf (stderr, "%s\n", what);
            std::_Exit (1);
        }
    }
}

// 200 ms of the message loop end within 20 s (in about 200 ms) while the host writes: its writes
// post no message, so the queue empties between frames. Before, each write re-armed a message of
// every control bound to the parameter, the queue never emptied and the turn of the loop that
// delivered it never ended: the watchdog then stops the host, and the test fails instead of
// hanging. Flooded so, JUCE's queue could also block the message thread for good in a write to
// its own socket, which nothing can release: the program then ends.
TEST_F (DenseAutomation, TheMessageLoopComesBackToItsDeadlineWhileAHostThreadWritesWithoutPause)
{
    UnpausedHost host (*processor);
    ASSERT_TRUE (host.waitUntilWriting());

    std::atomic<bool> pumped { false };
    const auto returned = finishesWithin (std::chrono::seconds (20), [&pumped] {
        MessageLoop::pumpFor (200);
        pumped = true;
    }, [&] {
        host.stop();
        endTheProgramUnless (pumped, "the message loop does not return once the host has stopped");
    });

    const auto rounds = host.rounds.load();
    host.stop();
    EXPECT_TRUE (returned) << "200 ms of the message loop took over 20 s; the host wrote " << rounds << " rounds";
}

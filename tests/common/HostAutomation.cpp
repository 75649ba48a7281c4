#include "HostAutomation.h"

HostAutomation::HostAutomation (juce::AudioProcessor& processor, juce::int64 seed)
    : thread ([this, &processor, seed] {
          juce::Random random (seed);
          const auto parameters = processor.getParameters();

          while (! stop.load())
          {
              for (auto* parameter : parameters)
                  parameter->setValueNotifyingHost (random.nextFloat());

              ++completedRounds;
              // A round a millisecond at most, as a host's blocks come: JUCE's Linux message
              // queue delivers until it is empty, so a thread that never pauses holds the message thread.
              juce::Thread::sleep (1);
          }
      })
{
}

HostAutomation::~HostAutomation()
{
    stop = true;
    thread.join();
}

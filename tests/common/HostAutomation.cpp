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
          }
      })
{
}

HostAutomation::~HostAutomation()
{
    stop = true;
    thread.join();
}

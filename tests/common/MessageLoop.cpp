/*
 * Runs the message queue on the calling thread by asking the framework's pump for one message at a
 * time, never blocking; pumpFor is pumpUntil with a condition that never holds, and drain stops at
 * the first moment nothing is pending.
 */
#include "MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own message pump; public builds without modal loops declare it only internally.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace MessageLoop
{
    namespace
    {
        juce::uint32 deadlineAfter (int milliseconds)
        {
            // A deadline on the millisecond counter: asked at 1000 for 30000 ms, it gives 31000.
            return juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        }
    }

    void pumpFor (int milliseconds)
    {
        pumpUntil ([] { return false; }, milliseconds);
    }

    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = deadlineAfter (timeoutMilliseconds);

        while (! condition())
        {
            // At the deadline the condition is asked once more, so a change made by the last
            // message delivered still counts.
            if (juce::Time::getMillisecondCounter() >= end)
                return condition();

            // A false return is taken as an empty queue; sleeping a millisecond then keeps the
            // wait from spinning.
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    void drain (int timeoutMilliseconds)
    {
        const auto end = deadlineAfter (timeoutMilliseconds);

        while (juce::Time::getMillisecondCounter() < end && juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
}

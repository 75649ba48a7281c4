#include "plugin/LatencyReport.h"

LatencyReport::LatencyReport (juce::AudioProcessor& processorToReportFor)
    : processor (processorToReportFor)
{
    startTimer (timerIntervalMs);
}

LatencyReport::~LatencyReport()
{
    stopTimer();
}

void LatencyReport::setLimiterOn (bool on) noexcept
{
    limiterOn.store (on, std::memory_order_relaxed);
}

void LatencyReport::setLookAhead (int samples) noexcept
{
    lookAhead.store (samples, std::memory_order_relaxed);
}

int LatencyReport::figure() const noexcept
{
    return limiterOn.load (std::memory_order_relaxed) ? lookAhead.load (std::memory_order_relaxed) : 0;
}

// setLatencySamples notifies only when the figure changes. The host may call back into the
// plug-in from that notification, so no lock is waited for around it.
void LatencyReport::report()
{
    const juce::ScopedTryLock lock (reportLock);

    if (lock.isLocked())
        processor.setLatencySamples (figure());
}

/*
 * Test helpers for the plug-in core: a stepped clock that drives the processor's timers by hand,
 * bounded waits on the settings writer, an flock held on the settings lock file, and short
 * accessors for parameters and state. Every SteppedClock shares one atomic counter. Its
 * constructor installs that counter as the processor's clock, so it must run before advance. A
 * global gtest environment gives the whole run a temporary home.
 */
#include "PluginTestSupport.h"

#include "common/TemporaryFolder.h"
#include "common/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace PluginTestSupport
{
    juce::File fixture (const juce::String& relativePath)
    {
        return juce::File (TAVREL_FIXTURES_DIR).getChildFile (relativePath);
    }

    // One clock for every processor of a test program; it starts from the real clock, so that
    // timers started before it was set keep their times.
    static std::atomic<juce::uint32> steppedNow { 0 };

    static juce::uint32 readSteppedNow() noexcept
    {
        return steppedNow.load();
    }

    SteppedClock::SteppedClock (Tavrel_freeAudioProcessor& p) : processor (p)
    {
        // Seeding from the real counter keeps deadlines already taken from it valid. A second
        // SteppedClock resets the time that every processor shares.
        steppedNow = juce::Time::getMillisecondCounter();
        processor.setClock (&readSteppedNow);
    }

    void SteppedClock::advance (int milliseconds)
    {
        // Only these three timers are fired by hand.
        constexpr int timers[] = { VekParamBase::undoGroupTimer, VekParamBase::busyTimer, VekParamBase::recallTimer };

        // Stepping one millisecond at a time lets a timer fire at the step where its deadline
        // falls. For example, advance (50) makes 50 increments and up to 150 callbacks.
        for (int step = 0; step < milliseconds; ++step)
        {
            ++steppedNow;

            for (auto timer : timers)
                if (processor.isTimerRunning (timer))
                    processor.timerCallback (timer);
        }
    }

    bool saveAndWaitForTheAttempt (PluginSettingState& settings)
    {
        settings.saveSettings();
        return settings.waitForSettingsAttempt (MessageLoop::patienceMilliseconds);
    }

    bool settingsWritten (PluginSettingState& settings)
    {
        return settings.waitUntilSettingsWritten (MessageLoop::patienceMilliseconds);
    }

    bool writerThreadEnds()
    {
        // Pumps messages while polling until no thread named "Tavrel settings" is left.
        return pumpMessagesUntil ([] { return countThreadsNamed ("Tavrel settings") == 0; });
    }

    void startFirstInstance()
    {
        // The processor lives only in this scope; the wait makes sure the defaults reach the file
        // before it is destroyed.
        Tavrel_freeAudioProcessor first;
        EXPECT_TRUE (settingsWritten (first));
    }

    SettingsLockTakenHere::SettingsLockTakenHere()
        : descriptor (::open (PluginSettingState::getSettingsLockFile().getFullPathName().toRawUTF8(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644))
    {
        // LOCK_EX without LOCK_NB blocks while another holder keeps the lock. O_CREAT makes the
        // lock file when it is missing.
        EXPECT_TRUE (descriptor >= 0 && ::flock (descriptor, LOCK_EX) == 0) << "the settings lock could not be taken";
    }

    void SettingsLockTakenHere::release()
    {
        // Closing the descriptor drops the flock. Setting it to -1 makes a second call, such as
        // the destructor's after an explicit release, do nothing.
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
    }

    juce::String nextInstanceReads()
    {
        Tavrel_freeAudioProcessor next;
        return next.presetLocation.toString() + ", " + juce::String (next.windowWidth) + " x " + juce::String (next.windowHeight);
    }

    juce::RangedAudioParameter& parameter (Tavrel_freeAudioProcessor& processor, const juce::String& id)
    {
        auto* result = processor.valueTreeState->getParameter (id);
        EXPECT_NE (result, nullptr) << id;
        return *result;
    }

    void setFromHost (Tavrel_freeAudioProcessor& processor, const juce::String& id, float normalised)
    {
        // The value is normalised to 0..1, as a host sends it.
        parameter (processor, id).setValueNotifyingHost (normalised);
    }

    float normalisedValue (Tavrel_freeAudioProcessor& processor, const juce::String& id)
    {
        return parameter (processor, id).getValue();
    }

    std::vector<float> allNormalisedValues (Tavrel_freeAudioProcessor& processor)
    {
        std::vector<float> values;

        // The values follow getParameters() order, so two vectors compare parameter by parameter.
        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    juce::MemoryBlock stateOf (Tavrel_freeAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock fileContents (const juce::File& file)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        return block;
    }

    std::string repeated (const std::string& text, size_t count)
    {
        std::string result;
        // A count of 0 gives an empty string.
        result.reserve (text.size() * count);

        while (count-- > 0)
            result += text;

        return result;
    }

    // Every test runs with HOME in a temporary folder; tests that look at the settings file
    // make their own.
    class TemporaryHomeForAllTests : public testing::Environment
    {
    public:
        // SetUp runs before the first test and TearDown after the last, so one home serves the
        // whole run.
        void SetUp() override { home = std::make_unique<ScopedTemporaryHome>(); }
        void TearDown() override { home.reset(); }

    private:
        std::unique_ptr<ScopedTemporaryHome> home;
    };

    // Registering during static initialisation adds the environment before the tests run. gtest
    // takes ownership of the pointer.
    [[maybe_unused]] const auto* const temporaryHome = testing::AddGlobalTestEnvironment (new TemporaryHomeForAllTests);
}

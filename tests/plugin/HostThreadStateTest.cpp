#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace PluginTestSupport;

namespace
{
    // A state that differs from the defaults in every row, so each load writes every parameter.
    juce::MemoryBlock variedState()
    {
        Tavrel_freeAudioProcessor source;

        for (int row = 0; row < ParameterTable::numParameters; ++row)
            source.setParameterValue (row, (float) ((row * 7) % 10) / 10.0f);

        return stateOf (source);
    }
}

// The parameter state copies parameter values into its tree, through the undo manager, on its
// own timer on the message thread; host state loads write the same tree and undo manager from
// the host's thread. Both must be serialised, or the undo manager and the tree's listener list
// are corrupted (the sanitizer build reports a double free within seconds).
TEST (HostThreadState, LoadsFromAHostThreadWhileTheMessageThreadWorksAndAnotherThreadAutomates)
{
    Tavrel_freeAudioProcessor processor;
    const auto varied = variedState();
    const auto defaults = stateOf (processor);

    ScopedTemporaryHome home;
    const auto preset = home.getFolder().getChildFile ("Threads.vekpreset");
    ASSERT_TRUE (preset.replaceWithData (static_cast<const char*> (varied.getData()) + 8, varied.getSize() - 9));

    std::atomic<bool> running { true };
    std::atomic<int> loads { 0 };

    std::thread host ([&]
    {
        for (int i = 0; running; ++i)
        {
            const auto& block = i % 2 == 0 ? varied : defaults;
            processor.setStateInformation (block.getData(), (int) block.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            ++loads;
            pauseBetweenRounds();
        }
    });

    std::thread automation ([&]
    {
        juce::Random random (15);
        auto& parameters = processor.getParameters();

        while (running)
        {
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
            pauseBetweenRounds();
        }
    });

    // The message thread's own work: timers, snapshot operations, undo and redo, preset loads.
    // For 4 s, and on until the host has loaded a few states however slowly its thread is run
    // (for a while more at most, when the loads are stuck).
    const auto start = juce::Time::getMillisecondCounter();
    const auto goOn = [&]
    {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed < 4000 || (loads.load() <= 10 && elapsed < 4000 + (juce::uint32) MessageLoop::patienceMilliseconds);
    };

    for (int i = 0; goOn(); ++i)
    {
        pumpMessagesFor (3);

        switch (i % 5)
        {
            case 0: processor.switchSnapshot (i % 2); break;
            case 1: processor.copySnapshot(); break;
            case 2: processor.undo(); break;
            case 3: processor.redo(); break;
            default: processor.loadPresetFile (preset); break;
        }
    }

    running = false;
    host.join();
    automation.join();

    EXPECT_GT (loads.load(), 10);

    for (auto value : allNormalisedValues (processor))
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f);
}

#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace PluginTestSupport;

namespace
{
    // A play head that, once armed, holds the thread that asks it for the position (the audio
    // thread, inside its block) until released.
    class HoldingPlayHead final : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (armed.exchange (false))
            {
                inside.signal();
                release.wait (10000);
            }

            return {};
        }

        mutable std::atomic<bool> armed { false };
        mutable juce::WaitableEvent inside, release;
    };
}

// Some hosts prepare on one thread while another still runs a block (on a rate change): the
// preparation waits until the block is done, so the two never touch the engine at once.
TEST (Processor, PreparationWaitsForABlockInProgress)
{
    const ScopedTemporaryHome home;
    Tavrel_freeAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    HoldingPlayHead playHead;
    processor.setPlayHead (&playHead);
    playHead.armed = true;

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    });

    ASSERT_TRUE (playHead.inside.wait (10000)) << "the block never asked for the position";

    juce::WaitableEvent prepared;
    std::thread preparing ([&] {
        processor.parameterChanged ("output_wet", 0.3f);
        processor.prepareToPlay (96000.0, 1024);
        prepared.signal();
    });

    EXPECT_FALSE (prepared.wait (200)) << "preparation ran while the block was still running";

    playHead.release.signal();
    EXPECT_TRUE (prepared.wait (10000));
    audio.join();
    preparing.join();
    processor.setPlayHead (nullptr);
}

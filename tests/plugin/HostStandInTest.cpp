#include "PluginTestSupport.h"

#include "common/TestSignals.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    constexpr double standInRate = 48000.0;
    constexpr int standInBlockSize = 256;

    // Renders `buffer` in place through an instance, block by block.
    void renderAll (Tavrel_freeAUInstance& instance, juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += standInBlockSize)
        {
            // The last block takes whatever is left. A 300-sample buffer, for example, renders as
            // 256 samples and then 44.
            const auto n = juce::jmin (standInBlockSize, buffer.getNumSamples() - start);
            ASSERT_TRUE (instance.render (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), n));
        }
    }

    int firstEchoAfter (const juce::AudioBuffer<float>& buffer, int from)
    {
        // Searches the left channel, starting at `from`, with a threshold of 1.0e-3, so tiny
        // residues do not count as an echo.
        return TestSignals::firstAbove (buffer.getReadPointer (0), buffer.getNumSamples(), 1.0e-3f, from);
    }
}

TEST (HostStandIn, BothEntryPointsCreateAnInstanceWithThe35Parameters)
{
    const auto made = Tavrel_freeAUFactory();
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getNumParameters(), 35);
    EXPECT_EQ (made->getParameterID (0), "input_level");
    EXPECT_EQ (made->getParameterIndex ("output_bypass"), 34);
    EXPECT_EQ (made->getParameterIndex ("no_such_id"), -1);

    Tavrel_freeAUInstance* opened = nullptr;
    // The open selector writes the new instance into `opened`. Close then sets it back to null, so
    // a second close finds nothing and returns -1.
    EXPECT_EQ (Tavrel_freeAUEntry (Tavrel_freeAUSelector::open, opened), 0);
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (opened->getNumParameters(), 35);
    EXPECT_EQ (Tavrel_freeAUEntry (Tavrel_freeAUSelector::close, opened), 0);
    EXPECT_EQ (opened, nullptr);
    EXPECT_EQ (Tavrel_freeAUEntry (Tavrel_freeAUSelector::close, opened), -1);
}

TEST (HostStandIn, RendersOnlyOnceInitialisedAndWithinTheLargestBlock)
{
    Tavrel_freeAUInstance instance;
    auto buffer = TestSignals::sine (standInBlockSize * 2, 440.0, standInRate, 0.5f);

    EXPECT_FALSE (instance.render (buffer.getWritePointer (0), buffer.getWritePointer (1), standInBlockSize));
    // A zero sample rate or a zero block size is refused.
    EXPECT_FALSE (instance.initialise (0.0, standInBlockSize));
    EXPECT_FALSE (instance.initialise (standInRate, 0));
    ASSERT_TRUE (instance.initialise (standInRate, standInBlockSize));
    EXPECT_TRUE (instance.render (buffer.getWritePointer (0), buffer.getWritePointer (1), standInBlockSize));
    // A block one sample longer than the size given to initialise is refused, even after a
    // successful render.
    EXPECT_FALSE (instance.render (buffer.getWritePointer (0), buffer.getWritePointer (1), standInBlockSize + 1));
}

TEST (HostStandIn, ParametersAreSetByIndexAsNormalisedValues)
{
    struct Case
    {
        int index;
        float value;
        bool accepted;
    };

    // Indices 0 to 34 are accepted, while 35 and -1 fall outside the 35 parameters. Values above
    // 1, below 0 and NaN are refused.
    const Case cases[] = { { 0, 0.25f, true }, { 4, 0.6f, true }, { 34, 1.0f, true }, { 35, 0.5f, false },
                           { -1, 0.5f, false }, { 1, 1.5f, false }, { 1, -0.1f, false }, { 1, std::nanf (""), false } };

    Tavrel_freeAUInstance instance;

    for (const auto& c : cases)
    {
        EXPECT_EQ (instance.setParameter (c.index, c.value), c.accepted) << c.index << " " << c.value;

        if (c.accepted)
        {
            EXPECT_FLOAT_EQ (instance.getParameter (c.index), c.value) << c.index;
        }
    }

    // Every attempt to set index 1 was refused, so it still reads 0.
    EXPECT_EQ (instance.getParameter (1), 0.0f);
}

TEST (HostStandIn, TheClassInfoCarriesTheStateBlockBothWays)
{
    Tavrel_freeAUInstance source;
    source.setParameter (6, 0.75f);
    source.getProcessor().presetName = "Stored";
    const auto info = source.getClassInfo();

    EXPECT_EQ ((int) info["version"], 0x10102);
    EXPECT_EQ (info["name"].toString(), "Tavrel_free");
    const auto* block = info[Tavrel_freeAUInstance::stateKey].getBinaryData();
    ASSERT_NE (block, nullptr);
    // The state block starts with the four bytes "VC2!", the same header the state blocks in the
    // other tests carry.
    EXPECT_EQ (std::memcmp (block->getData(), "VC2!", 4), 0);

    Tavrel_freeAUInstance restored;
    EXPECT_TRUE (restored.setClassInfo (info).accepted);
    EXPECT_EQ (restored.getParameter (6), 0.75f);
    EXPECT_EQ (restored.getProcessor().presetName.toString(), "Stored");

    // The same state block under a different subtype is refused, so a matching block alone is not
    // enough.
    auto* other = new juce::DynamicObject();
    other->setProperty ("subtype", "Othr");
    other->setProperty (Tavrel_freeAUInstance::stateKey, *block);
    EXPECT_FALSE (restored.setClassInfo (juce::var (other)).accepted);
    // An empty var is refused as well.
    EXPECT_FALSE (restored.setClassInfo (juce::var()).accepted);
}

TEST (HostStandIn, HostBypassPassesTheInputUntouched)
{
    Tavrel_freeAUInstance instance;
    ASSERT_TRUE (instance.initialise (standInRate, standInBlockSize));
    instance.setHostBypass (true);

    const auto input = TestSignals::sine (standInBlockSize * 8, 330.0, standInRate, 0.5f);
    auto buffer = input;
    renderAll (instance, buffer);

    // The comparison is byte for byte, so any change at all to a sample fails it, rounding
    // included.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (channel), input.getReadPointer (channel),
                                sizeof (float) * (size_t) input.getNumSamples()), 0);
}

TEST (HostStandIn, TheTempoOfThePlayHeadSetsTheSyncedDelayTime)
{
    auto echoAt = [] (double bpm)
    {
        Tavrel_freeAUInstance instance;
        instance.setParameter (instance.getParameterIndex ("simple_timesync"), 1.0f);
        // With dry at 0 the impulse itself is not in the output, so the first sample above the
        // threshold is the echo.
        instance.setParameter (instance.getParameterIndex ("output_dry"), 0.0f);
        // The tempo is set before initialise, as a play head would report it.
        instance.setTempo (bpm);
        EXPECT_TRUE (instance.initialise (standInRate, standInBlockSize));

        // Three seconds of silence let the delay time settle on the tempo first.
        const auto impulseAt = (int) standInRate * 3;
        auto buffer = TestSignals::impulse ((int) standInRate * 6, impulseAt, 1.0f);
        renderAll (instance, buffer);
        // The result is the echo's delay in samples.
        return firstEchoAfter (buffer, impulseAt) - impulseAt;
    };

    const auto at120 = echoAt (120.0);
    const auto at60 = echoAt (60.0);

    ASSERT_GT (at120, 0) << at60;
    // Halving the tempo should double the synced delay. With 24000 samples at 120 bpm, 60 bpm
    // should give about 48000, a ratio within 2.0 ± 0.02.
    EXPECT_NEAR ((double) at60 / (double) at120, 2.0, 0.02);
}

#include "PluginTestSupport.h"

#include "plugin/PluginStateFormat.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace PluginTestSupport;

// A random walk over everything the state keeps (parameters set by the host and by the core,
// snapshot switches and copies, preset names and paths with every kind of character, the output
// lock), saved and restored after every few steps through the host's state dictionary and
// through a preset file: every value must come back bit for bit.
namespace
{
    constexpr juce::int64 seed = 0x15f1de1;
    constexpr int rounds = 40;
    constexpr int stepsPerRound = 12;

    float randomNormalised (const juce::AudioProcessorParameter& parameter, juce::Random& random)
    {
        if (parameter.isDiscrete())
            return (float) random.nextInt (parameter.getNumSteps()) / (float) (parameter.getNumSteps() - 1);

        const float special[] = { 0.0f, 1.0f, 1.0e-40f, std::nextafter (1.0f, 0.0f), std::nextafter (0.0f, 1.0f), 0.1f, 1.0f / 3.0f };
        return random.nextInt (3) == 0 ? special[random.nextInt ((int) std::size (special))] : random.nextFloat();
    }

    juce::String randomText (juce::Random& random)
    {
        const juce::juce_wchar alphabet[] = { 'a', 'Z', '0', ' ', '&', '<', '>', '"', '\'', ';', '#', '/', '\\', ']', '-', '?',
                                        '\t', '\n', '\r', 0x01, 0x1f, 0x7f, 0xe9, 0x65e5, 0xfffd, 0xffff, 0x1f600 };
        juce::String text;

        for (int i = random.nextInt (24); --i >= 0;)
            text += juce::String::charToString (alphabet[random.nextInt ((int) std::size (alphabet))]);

        return text;
    }

    void randomStep (Tavrel_freeAudioProcessor& processor, juce::Random& random)
    {
        const auto row = random.nextInt (ParameterTable::numParameters);
        auto& parameter = *processor.getParameters()[row];

        switch (random.nextInt (8))
        {
            case 0: processor.setParameterValue (row, randomNormalised (parameter, random)); break;
            case 1: processor.switchSnapshot (random.nextInt (2)); break;
            case 2: processor.copySnapshot(); break;
            case 3: processor.presetName = randomText (random); break;
            case 4: processor.currentPresetPath = "/" + randomText (random) + ".vekpreset"; break;
            case 5: processor.outLock = random.nextBool(); break;
            default: parameter.setValueNotifyingHost (randomNormalised (parameter, random)); break;
        }
    }

    std::vector<juce::uint32> parameterBits (Tavrel_freeAudioProcessor& processor)
    {
        std::vector<juce::uint32> bits;

        for (auto value : allNormalisedValues (processor))
        {
            juce::uint32 word = 0;
            std::memcpy (&word, &value, sizeof (word));
            bits.push_back (word);
        }

        return bits;
    }

    // The value of every snapshot row as a double, whether held as a number or as loaded text.
    std::vector<double> snapshotValues (Tavrel_freeAudioProcessor& processor)
    {
        std::vector<double> values;

        for (const auto* child : { "snap_a", "snap_b" })
            for (const auto& id : processor.parameterIds)
            {
                const auto& value = processor.snapshotTree.getChildWithName (child)[id];
                values.push_back (value.isDouble() ? (double) value : PluginStateFormat::parseNumber (value.toString()).value_or (-1.0));
            }

        return values;
    }

    void expectSameState (Tavrel_freeAudioProcessor& restored, Tavrel_freeAudioProcessor& source, const juce::String& what)
    {
        EXPECT_EQ (parameterBits (restored), parameterBits (source)) << what;
        EXPECT_EQ (snapshotValues (restored), snapshotValues (source)) << what;
        EXPECT_EQ (restored.presetName.toString(), source.presetName.toString()) << what;
        EXPECT_EQ (restored.currentPresetPath, source.currentPresetPath) << what;
        EXPECT_EQ ((int) restored.snapshot_index.getValue(), (int) source.snapshot_index.getValue()) << what;
    }
}

TEST (StateFidelity, ARandomWalkComesBackBitForBitThroughTheHostStateAndPresetFiles)
{
    ScopedTemporaryHome home;
    const auto preset = home.getFolder().getChildFile ("Walk.vekpreset");
    juce::Random random (seed);
    Tavrel_freeAUInstance host;
    auto& source = host.getProcessor();

    for (int round = 0; round < rounds; ++round)
    {
        const auto what = "seed " + juce::String::toHexString (seed) + ", round " + juce::String (round);

        for (int step = 0; step < stepsPerRound; ++step)
            randomStep (source, random);

        // The host's state dictionary, into a new instance: everything, the output lock included.
        {
            Tavrel_freeAUInstance restoredHost;
            auto& restored = restoredHost.getProcessor();
            ASSERT_TRUE (restoredHost.setClassInfo (host.getClassInfo()).accepted) << what;

            expectSameState (restored, source, what + ", host state");
            EXPECT_EQ ((bool) restored.outLock.getValue(), (bool) source.outLock.getValue()) << what;
            EXPECT_EQ (stateOf (restored), stateOf (source)) << what;
        }

        // A preset file as the editor writes it; a preset never sets the output lock.
        {
            ASSERT_TRUE (source.createStateXml().writeTo (preset));
            Tavrel_freeAudioProcessor restored;
            ASSERT_TRUE (restored.loadPresetFile (preset).accepted) << what;

            expectSameState (restored, source, what + ", preset");
            restored.outLock = source.outLock.getValue();
            EXPECT_EQ (stateOf (restored), stateOf (source)) << what;
        }
    }
}

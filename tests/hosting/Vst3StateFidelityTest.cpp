/*
 * Checks that the VST3 build of the plug-in keeps its settings exactly across a save and a reload
 * in a JUCE host. loadInstance, runAudio and hostStateOf wrap the host. HostState unpacks the
 * host's XML wrapper to reach the plug-in's own XML block, and can pack a changed block back in
 * place of the old one. The single test walks one source instance through seeded random changes.
 * After each round it restores the saved state into a fresh instance and compares the XML, the raw
 * bits of every listed parameter and the text each value is saved as.
 */
#include "OfflineRender.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// A random walk of settings through a real VST3 host: parameters moved by the host, and preset
// names, paths and snapshots placed in the plug-in's own state inside the host's. After every
// round the host's state is loaded into a new instance, which must give back every value bit for
// bit and save the very same plug-in state.
namespace
{
    // Both the load and prepareToPlay use these values, and runAudio sizes its buffer from
    // blockSize, so every render runs exactly two blocks.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // Fixed, so every run takes the same walk; it is printed in each failure message so a failing
    // round can be traced.
    constexpr juce::int64 seed = 0x15f1de2;
    // Even rounds also replace the plug-in state, so 16 rounds give 8 replaced states and 8 rounds
    // of parameter moves only.
    constexpr int rounds = 16;

    // The ids the walk moves and later compares. A missing id fails the lookup assertion in the
    // test, while parameterBits records it as -1.
    const char* const parameterIds[] = {
        "input_level", "input_drive", "input_hp", "input_lp", "delay_enginetype", "simple_timerange",
        "simple_delaytime", "simple_timesync", "simple_timepingpong", "simple_timeoffset", "delayshared_feedback",
        "delayshared_xfeedback", "delayshared_fbhp", "delayshared_fblp", "delaymain_pan", "delaymain_panlocation",
        "delaymain_out", "delaymain_gain", "postfilter_onoff", "postfilter_filtertype", "postfilter_hplp_locut",
        "postfilter_hplp_hicut", "lofi_onoff", "lofi_prepost", "lofi_bitreduce", "lofi_downsamp", "ducker_onoff",
        "ducker_source", "ducker_sens", "ducker_attack", "ducker_release", "output_dry", "output_wet",
        "output_limit", "output_bypass",
    };

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void; the caller asserts on a null result instead.
    std::unique_ptr<juce::AudioPluginInstance> loadInstance (PluginHost& host)
    {
        juce::String error;
        auto plugin = host.loadVst3 (juce::File (TAVREL_VST3_BUNDLE), sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;

        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);

        return plugin;
    }

    void runAudio (juce::AudioPluginInstance& plugin)
    {
        // Two stereo blocks of silence, 512 samples rendered in 256-sample chunks, run the
        // plug-in's processing between each change and the next read of its state.
        juce::AudioBuffer<float> silence (2, blockSize * 2);
        silence.clear();
        renderInBlocks (plugin, silence, blockSize);
    }

    juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    // The host keeps the component's state (the plug-in's block, then JUCE's own data) as base64
    // text in an XML element.
    struct HostState
    {
        // If the bytes are not JUCE's binary XML or hold no IComponent child, componentState stays
        // empty and pluginState returns null.
        explicit HostState (const juce::MemoryBlock& saved)
            : xml (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()))
        {
            if (auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr)
                componentState.fromBase64Encoding (component->getAllSubText());
        }

        std::unique_ptr<juce::XmlElement> pluginState() const
        {
            const auto* bytes = static_cast<const char*> (componentState.getData());

            // The block must start with the four-byte tag, then a little-endian length, then that
            // many UTF-8 bytes and a zero byte. Nine bytes is therefore the least a block with
            // empty text can take.
            if (componentState.getSize() < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
                return nullptr;

            // Only the length given in the header is read, so the JUCE data after the zero byte
            // stays out of the parsed XML.
            return juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4)));
        }

        // The same host state with another plug-in state in its place.
        juce::MemoryBlock withPluginState (const juce::XmlElement& state) const
        {
            // Assumes pluginState already succeeded on this object: it reads the old header
            // without checks and needs xml and its IComponent child.
            const auto* bytes = static_cast<const char*> (componentState.getData());
            // The old text plus header and zero byte. For 100 bytes of text this is 4 + 4 + 100 +
            // 1 = 109, and everything from offset 109 on is kept as it was.
            const auto oldLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) + 9;
            const auto text = state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

            juce::MemoryOutputStream block;
            block.write ("VC2!", 4);
            // writeInt on a MemoryOutputStream writes little-endian, matching the littleEndianInt
            // reads above.
            block.writeInt ((int) text.getNumBytesAsUTF8());
            block.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
            // The zero byte after the text is counted in oldLength, so it must be written again
            // before the kept tail.
            block.writeByte (0);
            block.write (bytes + oldLength, componentState.getSize() - oldLength);

            // The wrapper is copied so that its other children and attributes stay as saved and
            // only the component text changes.
            auto copy = std::make_unique<juce::XmlElement> (*xml);
            auto* component = copy->getChildByName ("IComponent");
            component->deleteAllTextElements();
            component->addTextElement (block.getMemoryBlock().toBase64Encoding());

            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*copy, result);
            return result;
        }

        std::unique_ptr<juce::XmlElement> xml;
        juce::MemoryBlock componentState;
    };

    // Discrete parameters get one of their steps exactly: with 5 steps, nextInt gives 0 to 4, and
    // 3 becomes 3 / 4 = 0.75. Continuous ones get an edge value one time in three on average: 0,
    // 1, a float below the smallest normal, the largest float under 1, or 0.1, which has no exact
    // binary form.
    float randomNormalised (const juce::AudioProcessorParameter& parameter, juce::Random& random)
    {
        if (parameter.isDiscrete())
            return (float) random.nextInt (parameter.getNumSteps()) / (float) (parameter.getNumSteps() - 1);

        const float special[] = { 0.0f, 1.0f, 1.0e-40f, std::nextafter (1.0f, 0.0f), 0.1f };
        return random.nextInt (3) == 0 ? special[random.nextInt ((int) std::size (special))] : random.nextFloat();
    }

    // How the plug-in writes a normalised value: the shortest form with up to 20 digits.
    juce::String stateNumber (float value)
    {
        // For 0.1f this prints 0.10000000149011611938, while 0.5f prints just 0.5, as %g drops
        // trailing zeros.
        char text[64];
        std::snprintf (text, sizeof (text), "%.20g", (double) value);
        return text;
    }

    juce::String randomText (juce::Random& random)
    {
        // Characters XML must escape, tab and newline, a control character, and code points beyond
        // ASCII with the last beyond 16 bits. Names and paths built from them exercise the
        // escaping and UTF-8 handling of the saved state.
        const juce::juce_wchar alphabet[] = { 'a', 'Z', ' ', '&', '<', '>', '"', '\'', '\t', '\n', 0x01, 0xe9, 0x65e5, 0x1f600 };
        juce::String text;

        // From 0 to 15 characters, so the empty string comes up too.
        for (int i = random.nextInt (16); --i >= 0;)
            text += juce::String::charToString (alphabet[random.nextInt ((int) std::size (alphabet))]);

        return text;
    }

    // New names, a new path, snapshot index and snapshot values in the plug-in's state.
    std::unique_ptr<juce::XmlElement> randomisedPluginState (const juce::XmlElement& state, juce::Random& random)
    {
        auto changed = std::make_unique<juce::XmlElement> (state);
        changed->setAttribute ("presetName", randomText (random));
        changed->setAttribute ("lastPresetFolder", "/" + randomText (random) + ".vekpreset");
        // Only 0 or 1.
        changed->setAttribute ("snapshot_index", random.nextInt (2));

        // Every child of the snapshot element gets all ids set to a random value in [0, 1). Each
        // value is written the way the plug-in writes its own numbers, so the equivalence check
        // can match them.
        if (auto* snapshots = changed->getChildByName ("snapshot"))
            for (auto* snapshot : snapshots->getChildIterator())
                for (const auto* id : parameterIds)
                    snapshot->setAttribute (id, stateNumber (random.nextFloat()));

        return changed;
    }

    std::vector<juce::uint32> parameterBits (juce::AudioPluginInstance& plugin)
    {
        std::vector<juce::uint32> bits;

        for (const auto* id : parameterIds)
        {
            const auto* parameter = PluginHost::findParameter (plugin, id);
            // A missing parameter counts as -1, so a parameter present in only one instance still
            // shows up as a difference.
            const auto value = parameter != nullptr ? parameter->getValue() : -1.0f;
            juce::uint32 word = 0;
            // Bits are compared, not floats, so 0 and -0 differ and a NaN matches itself.
            std::memcpy (&word, &value, sizeof (word));
            bits.push_back (word);
        }

        return bits;
    }
}

TEST (Vst3StateFidelity, ARandomWalkComesBackBitForBitThroughAVst3Host)
{
    PluginHost host;
    juce::Random random (seed);
    auto source = loadInstance (host);
    ASSERT_NE (source, nullptr);

    for (int round = 0; round < rounds; ++round)
    {
        const auto what = "seed " + juce::String::toHexString (seed) + ", round " + juce::String (round);

        // Eight parameter moves per round, each through setValueNotifyingHost so the host is told
        // of the change.
        for (int step = 0; step < 8; ++step)
        {
            const auto* id = parameterIds[random.nextInt ((int) std::size (parameterIds))];
            auto* parameter = PluginHost::findParameter (*source, id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (randomNormalised (*parameter, random));
        }

        runAudio (*source);

        std::unique_ptr<juce::XmlElement> placed;

        // On even rounds the saved plug-in block is swapped for a randomised one and loaded back,
        // so the state path is exercised as well as the parameter path.
        if (round % 2 == 0)
        {
            const HostState current (hostStateOf (*source));
            const auto state = current.pluginState();
            ASSERT_NE (state, nullptr) << what;
            placed = randomisedPluginState (*state, random);
            const auto changed = current.withPluginState (*placed);
            source->setStateInformation (changed.getData(), (int) changed.getSize());
            runAudio (*source);
        }

        const auto saved = hostStateOf (*source);
        const auto expected = HostState (saved).pluginState();
        ASSERT_NE (expected, nullptr) << what;

        // The source must report exactly the block placed in it, attribute order included, since
        // isEquivalentTo is told not to ignore order.
        if (placed != nullptr)
        {
            EXPECT_TRUE (expected->isEquivalentTo (placed.get(), false)) << what << ": the placed state was not taken";
        }

        // A fresh instance from the same bundle, so nothing carries over but the saved bytes.
        auto restored = loadInstance (host);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        runAudio (*restored);

        const auto state = HostState (hostStateOf (*restored)).pluginState();
        ASSERT_NE (state, nullptr) << what;
        EXPECT_TRUE (state->isEquivalentTo (expected.get(), false))
            << what << "\n" << state->toString().toStdString() << "\n" << expected->toString().toStdString();
        // The source was not reloaded, so its parameters stand as the walk left them, and the
        // restored ones must match them bit for bit.
        EXPECT_EQ (parameterBits (*restored), parameterBits (*source)) << what;

        // Each parameter's value, held as a root attribute of the saved plug-in state, must read
        // exactly as stateNumber writes the restored value.
        for (const auto* id : parameterIds)
            EXPECT_EQ (stateNumber (PluginHost::findParameter (*restored, id)->getValue()), expected->getStringAttribute (id))
                << what << ": " << id;
    }
}

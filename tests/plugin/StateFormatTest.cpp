/*
 * Tests the binary state block and its XML: the exact bytes of the default state,
 * PluginStateFormat's number formatting and integer parsing, and how a load treats versions,
 * missing attributes, the output lock, snapshots and foreign roots. Blocks are built by hand: four
 * marker bytes, the text length as a 32-bit little-endian number, the text, and a zero byte. The
 * text is a TAVRELFREE element whose attributes and children each test varies. Loads go through
 * setStateInformation or readStateXml, and the busy and recall flags are timed on a stepped clock.
 */
#include "PluginTestSupport.h"

#include "plugin/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PluginTestSupport;

namespace
{
    // The normalised defaults as the state writes them: "%.20g" of the single-precision value.
    constexpr std::pair<const char*, const char*> defaultTexts[] = {
        { "input_level", "1" }, { "input_drive", "0" }, { "input_hp", "0" }, { "input_lp", "1" },
        { "delay_enginetype", "0" }, { "simple_timerange", "0.5" }, { "simple_delaytime", "0.5" },
        { "simple_timesync", "0" }, { "simple_timepingpong", "0" }, { "simple_timeoffset", "0" },
        { "delayshared_feedback", "0.5" }, { "delayshared_xfeedback", "0" }, { "delayshared_fbhp", "0" },
        { "delayshared_fblp", "1" }, { "delaymain_pan", "0.5" }, { "delaymain_panlocation", "1" },
        { "delaymain_out", "1" }, { "delaymain_gain", "0" }, { "postfilter_onoff", "0" },
        { "postfilter_filtertype", "0" }, { "postfilter_hplp_locut", "0" }, { "postfilter_hplp_hicut", "1" },
        { "lofi_onoff", "0" }, { "lofi_prepost", "1" }, { "lofi_bitreduce", "0" }, { "lofi_downsamp", "0" },
        { "ducker_onoff", "0" }, { "ducker_source", "1" }, { "ducker_sens", "0.5" }, { "ducker_attack", "0.5" },
        { "ducker_release", "0.5" }, { "output_dry", "1" }, { "output_wet", "0.80000001192092895508" },
        { "output_limit", "0" }, { "output_bypass", "0" },
    };

    // One attribute per default, each with a leading space, in the table's order, which is the
    // order the state writes.
    std::string defaultValueAttributes()
    {
        std::string text;

        for (const auto& [id, value] : defaultTexts)
            text += std::string (" ") + id + "=\"" + value + "\"";

        return text;
    }

    // The length covers the text but not the trailing zero, e.g. ten characters give the bytes 10,
    // 0, 0, 0.
    juce::MemoryBlock blockOf (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        const auto length = (juce::uint32) text.size();
        const unsigned char lengthBytes[] = { (unsigned char) length, (unsigned char) (length >> 8),
                                              (unsigned char) (length >> 16), (unsigned char) (length >> 24) };
        out.write (lengthBytes, 4);
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Without children the root closes itself.
    std::string stateText (const std::string& attributes, const std::string& children = {})
    {
        return "<TAVRELFREE" + attributes + (children.empty() ? "/>" : ">" + children + "</TAVRELFREE>");
    }

    void restore (Tavrel_freeAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}

TEST (StateFormat, DefaultStateIsTheDocumentedBlockByteForByte)
{
    Tavrel_freeAudioProcessor processor;

    const auto values = defaultValueAttributes();
    // Root attributes follow this order: version, name, folder, lock, every parameter,
    // snapshot_index; A and B then repeat the same defaults.
    const auto expectedText = stateText (
        " pluginVersion=\"112\" presetName=\"Preset\" lastPresetFolder=\"\" outLock=\"0\"" + values + " snapshot_index=\"0\"",
        "<snapshot><snap_a" + values + "/><snap_b" + values + "/></snapshot>");

    const auto block = stateOf (processor);
    const auto expected = blockOf (expectedText);

    // Sizes first, so a length mismatch fails clearly before the byte compare.
    ASSERT_EQ (block.getSize(), expected.getSize());
    EXPECT_EQ (block, expected) << block.toString();
    // The block ends with the zero byte after the text.
    EXPECT_EQ (block[block.getSize() - 1], 0);
}

TEST (StateFormat, NumbersUseTheShortestFormWithUpToTwentyDigits)
{
    struct Case
    {
        double value;
        const char* expected;
    };

    // %.20g drops trailing zeros (0.5 gives "0.5"), prints twenty significant digits for a widened
    // float (0.2f gives "0.20000000298023223877") and switches to exponent form below 1e-4.
    const Case cases[] = {
        { 1.0, "1" }, { 0.0, "0" }, { 0.5, "0.5" }, { (double) 0.2f, "0.20000000298023223877" },
        { (double) 0.8f, "0.80000001192092895508" }, { (double) 0.4f, "0.40000000596046447754" },
        { 1.0e-7, "9.9999999999999995475e-08" }, { 123456789.0, "123456789" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginStateFormat::formatNumber (c.value), c.expected) << c.expected;
}

TEST (StateFormat, WholeNumbersReadLikeTheCConversionButSaturate)
{
    struct Case
    {
        const char* text;
        int expected;
    };

    // Leading blanks and a sign are read, reading stops at the first non-digit ("0x10" gives 0),
    // and values past the int range clamp, e.g. 17179869184 gives 2147483647.
    const Case cases[] = {
        { "112", 112 }, { "  42abc", 42 }, { "-7", -7 }, { "+3", 3 }, { "abc", 0 }, { "", 0 }, { "0x10", 0 },
        { "17179869184", 2147483647 }, { "-17179869184", -2147483647 - 1 }, { "99999999999999999999999", 2147483647 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PluginStateFormat::parseInt (c.text), c.expected) << c.text;
}

TEST (StateFormat, ChoicesAreStoredNormalised)
{
    Tavrel_freeAudioProcessor processor;
    // 0.4 on a five-step fraction is index 2 (0.4 * 5); 1.0 on postfilter_filtertype is its last
    // index, 3.
    processor.setParameterValue (4, 0.4f); // delay_enginetype index 2
    processor.setParameterValue (19, 1.0f); // postfilter_filtertype index 3

    const auto state = processor.createStateXml();
    // The state holds the normalised value, widened from float, not the index.
    EXPECT_EQ (state.getStringAttribute ("delay_enginetype"), "0.40000000596046447754");
    EXPECT_EQ (state.getStringAttribute ("postfilter_filtertype"), "1");
    EXPECT_EQ (state.getStringAttribute ("simple_timerange"), "0.5");
    EXPECT_EQ (parameter (processor, "delay_enginetype").convertFrom0to1 (normalisedValue (processor, "delay_enginetype")), 2.0f);
}

TEST (StateFormat, EverythingSurvivesARoundTrip)
{
    Tavrel_freeAudioProcessor source;
    const auto& parameters = source.getParameters();

    // A value off the default on every row: the other end of each switch, the last step of
    // each choice, and a row-dependent fraction elsewhere.
    for (int row = 0; row < parameters.size(); ++row)
    {
        auto* p = parameters[row];
        // Switches and choices go to the opposite end from their default, other rows to (row * 37)
        // % 100 / 100, e.g. row 1 gives 0.37.
        const auto value = p->isDiscrete() ? (p->getDefaultValue() == 1.0f ? 0.0f : 1.0f) : (float) ((row * 37) % 100) / 100.0f;
        setFromHost (source, source.parameterIds[row], value);
    }

    source.presetName = "Round Trip";
    source.currentPresetPath = "/presets/Round Trip.vekpreset";
    // Copies into both snapshots and moves to B; changing input_drive afterwards makes the live
    // values differ from B.
    source.copySnapshot();
    source.switchSnapshot (1);
    setFromHost (source, "input_drive", 0.625f);
    source.outLock = true;

    const auto expectedValues = allNormalisedValues (source);
    // Copies, so later changes to source leave the expected rows as they were.
    const auto expectedA = source.snapshotTree.getChildWithName ("snap_a").createCopy();
    const auto expectedB = source.snapshotTree.getChildWithName ("snap_b").createCopy();
    const auto block = stateOf (source);

    Tavrel_freeAudioProcessor restored;
    restore (restored, block);

    EXPECT_EQ (allNormalisedValues (restored), expectedValues);
    EXPECT_EQ (restored.presetName.toString(), "Round Trip");
    EXPECT_EQ (restored.currentPresetPath, "/presets/Round Trip.vekpreset");
    EXPECT_EQ ((int) restored.snapshot_index.getValue(), 1);
    EXPECT_TRUE ((bool) restored.outLock.getValue());

    for (int row = 0; row < parameters.size(); ++row)
    {
        const auto& id = source.parameterIds[row];
        const auto& restoredA = restored.snapshotTree.getChildWithName ("snap_a");
        const auto& restoredB = restored.snapshotTree.getChildWithName ("snap_b");
        EXPECT_EQ ((double) restoredA[id], (double) expectedA[id]) << id;
        EXPECT_EQ ((double) restoredB[id], (double) expectedB[id]) << id;
    }

    // Serialising the restored processor gives the same bytes as the source block.
    EXPECT_EQ (stateOf (restored), block);
}

TEST (StateFormat, OlderStatesHaveTheirHighCutsInverted)
{
    struct Case
    {
        const char* name;
        const char* versionAttribute;
        bool inverted;
    };

    // Below 101, and when the version is missing (read as 0) or negative, the three high cuts are
    // inverted; a version too large for an int clamps high and is not inverted.
    const Case cases[] = {
        { "1.1.2", " pluginVersion=\"112\"", false },
        { "1.0.1", " pluginVersion=\"101\"", false },
        { "1.0.0", " pluginVersion=\"100\"", true },
        { "10", " pluginVersion=\"10\"", true },
        { "1", " pluginVersion=\"1\"", true },
        { "missing", "", true },
        { "negative", " pluginVersion=\"-5\"", true },
        { "2000", " pluginVersion=\"2000\"", false },
        { "too large for an int", " pluginVersion=\"17179869184\"", false },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        restore (processor, blockOf (stateText (std::string (c.versionAttribute)
                                                + " input_lp=\"0.25\" delayshared_fblp=\"0.125\" postfilter_hplp_hicut=\"1\" input_hp=\"0.25\"")));

        const auto expect = [&] (const char* id, float stored)
        {
            // Inverted means 1 - stored, e.g. 0.25 becomes 0.75; input_hp is never inverted.
            EXPECT_FLOAT_EQ (normalisedValue (processor, id), c.inverted ? 1.0f - stored : stored) << c.name << ": " << id;
        };

        expect ("input_lp", 0.25f);
        expect ("delayshared_fblp", 0.125f);
        expect ("postfilter_hplp_hicut", 1.0f);
        EXPECT_FLOAT_EQ (normalisedValue (processor, "input_hp"), 0.25f) << c.name;
    }
}

TEST (StateFormat, MissingAttributesReadAsZero)
{
    Tavrel_freeAudioProcessor processor;
    restore (processor, blockOf (stateText (" pluginVersion=\"112\" input_drive=\"0.5\"")));

    // input_level and output_wet have non-zero defaults, so zero here shows the load did not fall
    // back to the defaults.
    EXPECT_EQ (normalisedValue (processor, "input_level"), 0.0f);
    EXPECT_EQ (normalisedValue (processor, "input_drive"), 0.5f);
    EXPECT_EQ (normalisedValue (processor, "output_wet"), 0.0f);
    EXPECT_EQ (processor.presetName.toString(), juce::String());
    EXPECT_EQ ((int) processor.snapshot_index.getValue(), 0);
}

TEST (StateFormat, TheOutputLockKeepsTheOutputParametersThroughALoad)
{
    Tavrel_freeAudioProcessor processor;
    setFromHost (processor, "output_wet", 0.6f);
    processor.outLock = true;

    const std::string outputs = " output_dry=\"0.5\" output_wet=\"0.2\" output_limit=\"1\" output_bypass=\"1\"";
    // With the lock on, output_dry, output_wet, output_limit and output_bypass keep their live
    // values while other rows load.
    restore (processor, blockOf (stateText (" pluginVersion=\"112\" outLock=\"0\" input_level=\"0.3\"" + outputs)));

    EXPECT_FLOAT_EQ (normalisedValue (processor, "input_level"), 0.3f);
    EXPECT_FLOAT_EQ (normalisedValue (processor, "output_wet"), 0.6f);
    EXPECT_EQ (normalisedValue (processor, "output_dry"), 1.0f);
    EXPECT_EQ (normalisedValue (processor, "output_limit"), 0.0f);
    EXPECT_EQ (normalisedValue (processor, "output_bypass"), 0.0f);

    // The block's own lock (off) holds from now on.
    EXPECT_FALSE ((bool) processor.outLock.getValue());
    // The lock is now off, so this load sets the outputs and turns the lock on.
    restore (processor, blockOf (stateText (" pluginVersion=\"112\" outLock=\"1\"" + outputs)));
    EXPECT_FLOAT_EQ (normalisedValue (processor, "output_wet"), 0.2f);
    EXPECT_TRUE ((bool) processor.outLock.getValue());
}

TEST (StateFormat, APresetNeverSetsTheOutputLock)
{
    ScopedTemporaryHome home;
    const auto preset = home.getFolder().getChildFile ("Locked.vekpreset");
    preset.replaceWithText (stateText (" pluginVersion=\"112\" presetName=\"Locked\" outLock=\"1\" output_wet=\"0.25\""));

    Tavrel_freeAudioProcessor processor;
    // Drives the recall and busy timers.
    SteppedClock clock (processor);
    const auto result = processor.loadPresetFile (preset);

    EXPECT_TRUE (result.accepted);
    EXPECT_FALSE ((bool) processor.outLock.getValue());
    EXPECT_FLOAT_EQ (normalisedValue (processor, "output_wet"), 0.25f);
    EXPECT_EQ (processor.presetName.toString(), "Locked");
    // Here the preset load itself sets the recall flag.
    EXPECT_TRUE ((bool) processor.recalling.getValue());
    EXPECT_TRUE (processor.busyFlag.load());

    // As after a host state: the recall flag clears 80 ms after the load, the busy flag 300 ms.
    clock.advance (79);
    EXPECT_TRUE ((bool) processor.recalling.getValue());
    clock.advance (1);
    EXPECT_FALSE ((bool) processor.recalling.getValue());
    clock.advance (219);
    EXPECT_TRUE (processor.busyFlag.load());
    clock.advance (1);
    EXPECT_FALSE (processor.busyFlag.load());
}

TEST (StateFormat, SnapshotsAreKeptUnlessTheStateCarriesBothOfThem)
{
    struct Case
    {
        const char* name;
        std::string children;
        bool replaced;
    };

    const std::string a = "<snap_a input_level=\"0.125\"/>";
    const std::string b = "<snap_b input_level=\"0.375\"/>";

    // Snapshots are replaced only when the first child is snapshot with A and B and every value is
    // finite and within 0 to 1; otherwise A keeps its default input_level 1.
    const Case cases[] = {
        { "both snapshots", "<snapshot>" + a + b + "</snapshot>", true },
        { "no child", "", false },
        { "only A", "<snapshot>" + a + "</snapshot>", false },
        { "foreign first child", "<automation>" + a + b + "</automation><snapshot>" + a + b + "</snapshot>", false },
        { "value out of range", "<snapshot>" + a + "<snap_b input_level=\"2\"/></snapshot>", false },
        { "value not finite", "<snapshot>" + a + "<snap_b input_level=\"inf\"/></snapshot>", false },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        restore (processor, blockOf (stateText (" pluginVersion=\"112\"", c.children)));

        const auto valueA = (double) processor.snapshotTree.getChildWithName ("snap_a")["input_level"];
        EXPECT_EQ (valueA, c.replaced ? 0.125 : 1.0) << c.name;
        // B remains in the tree in every case.
        EXPECT_TRUE (processor.snapshotTree.getChildWithName ("snap_b").isValid()) << c.name;
    }
}

TEST (StateFormat, AForeignRootChangesNothing)
{
    Tavrel_freeAudioProcessor processor;
    processor.outLock = true;
    const auto before = stateOf (processor);

    // A root other than TAVRELFREE is ignored, even its lock and values.
    restore (processor, blockOf ("<OTHERPLUGIN pluginVersion=\"112\" outLock=\"0\" input_level=\"0.5\"/>"));

    EXPECT_EQ (stateOf (processor), before);
    EXPECT_TRUE ((bool) processor.outLock.getValue());
}

TEST (StateFormat, AHostStateSetsTheLockFromItsAttributeAsABoolean)
{
    // Locked when the first character after blanks is 1, t, T, y or Y; unlocked otherwise and
    // when the attribute is missing.
    struct Case { const char* attribute; bool locked; };
    const Case cases[] = {
        { "", false }, { " outLock=\"1\"", true }, { " outLock=\"0\"", false }, { " outLock=\"true\"", true },
        { " outLock=\"Yes\"", true }, { " outLock=\"  t\"", true }, { " outLock=\"no\"", false },
        { " outLock=\"\"", false }, { " outLock=\"2\"", false },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        // Starts opposite the expected value, so the assertion shows that the load set the lock.
        processor.outLock = ! c.locked;
        restore (processor, blockOf (stateText (std::string (" pluginVersion=\"112\"") + c.attribute)));
        EXPECT_EQ ((bool) processor.outLock.getValue(), c.locked) << c.attribute;
    }
}

TEST (StateFormat, ASnapshotRowThatAStateLacksRecallsAsZero)
{
    Tavrel_freeAudioProcessor processor;
    auto state = processor.createStateXml();
    // Removes one row from A only; the rest of A stays as written.
    state.getChildByName ("snapshot")->getChildByName ("snap_a")->removeAttribute ("input_level");
    processor.readStateXml (&state);

    // The index is already 0, but the switch still recalls A, so the missing row becomes 0.
    processor.switchSnapshot (0);
    EXPECT_EQ (normalisedValue (processor, "input_level"), 0.0f);
    EXPECT_EQ (normalisedValue (processor, "output_wet"), 0.8f) << "the rows it holds";
}

TEST (StateFormat, EveryLoadIsBusyFor300msEvenOneThatHoldsNoState)
{
    const auto valid = juce::parseXML ("<TAVRELFREE pluginVersion=\"112\"/>");
    const auto foreign = juce::parseXML ("<OTHER pluginVersion=\"112\"/>");
    const std::pair<const char*, const juce::XmlElement*> cases[] = { { "state", valid.get() }, { "foreign root", foreign.get() },
                                                                      { "no element", nullptr } };

    for (const auto& [what, element] : cases)
    {
        Tavrel_freeAudioProcessor processor;
        SteppedClock clock (processor);
        // The busy time starts for a valid state, a foreign root and a null element alike.
        processor.readStateXml (element);

        EXPECT_TRUE (processor.busyFlag.load()) << what;
        clock.advance (299);
        EXPECT_TRUE (processor.busyFlag.load()) << what << ", 299 ms after";
        clock.advance (1);
        EXPECT_FALSE (processor.busyFlag.load()) << what << ", 300 ms after";
    }
}

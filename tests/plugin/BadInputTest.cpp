/*
 * Feeds processors hostile input and checks that nothing breaks. The input is broken or crafted
 * state blobs, malformed preset files, XML with document types or entities, too-short blocks, and
 * NaN writes from a host. After each case, every parameter and both snapshot rows must be finite
 * and within 0 to 1. The result flags and the values kept must match the expected outcome. Where a
 * case ends with sound checks, the processor must sound exactly like a fresh instance restored
 * from its own saved state. That comparison is how the tests show no hidden state was poisoned.
 */
#include "PluginTestSupport.h"

#include "common/HostWrites.h"
#include "common/PanelTestSupport.h"
#include "plugin/PluginStateFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace PluginTestSupport;

namespace
{
    // The fixtures' own setting: continuous rows at 0.25, switches on (bypass off), choices at
    // their first or second step; its snapshots hold 0.5 everywhere.
    constexpr float customInputLevel = 0.25f;

    // Selects which branch of the switch in the first test checks the values; only `ignored`
    // expects `result.accepted` to be false.
    enum class Outcome
    {
        ignored,           // nothing changes
        applied,           // the fixture's setting is taken in full
        appliedPartly      // the valid values are taken, the others keep their values
    };

    // One fixture blob and what restoring it should report.
    struct Case
    {
        const char* file;
        Outcome outcome;
        // Also decides the expected `input_level` in `snap_a`: 0.5 from the fixture's snapshots if
        // replaced, otherwise 1.0 from the defaults copied in before the restore.
        bool snapshotsReplaced;
    };

    // NaN and infinities fail `std::isfinite`, so any non-number in the live parameters or in
    // either snapshot row fails here.
    void expectAllFinite (Tavrel_freeAudioProcessor& processor, const char* name)
    {
        for (auto value : allNormalisedValues (processor))
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << name;

        for (int row = 0; row < ParameterTable::numParameters; ++row)
            for (const auto* snapshot : { "snap_a", "snap_b" })
            {
                // Each snapshot child is read by the same parameter ID as its live parameter, one
                // row per entry in `ParameterTable`.
                const auto value = (double) processor.snapshotTree.getChildWithName (snapshot)[processor.parameterIds[row]];
                EXPECT_TRUE (std::isfinite (value) && value >= 0.0 && value <= 1.0) << name << " " << snapshot;
            }
    }

    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    // Continues the sine's phase across blocks: block 1 starts at sample 256, so a run of blocks
    // is one unbroken 0.5-amplitude sine on both channels.
    juce::AudioBuffer<float> sineBlock (int index)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, std::sin (0.05f * (float) (i + index * blockSize)) * 0.5f);

        return buffer;
    }

    // Whatever the processor went through, it sounds exactly like a fresh one given its saved
    // settings, and that sound is not silence.
    void expectTheSoundOfItsSettings (Tavrel_freeAudioProcessor& processor, const char* name)
    {
        // The reference never saw the bad input; it only receives the state the tested processor
        // now saves.
        Tavrel_freeAudioProcessor reference;
        const auto state = stateOf (processor);
        reference.setStateInformation (state.getData(), (int) state.getSize());

        juce::MidiBuffer midi;
        double energy = 0.0;

        // Both are prepared identically before any block, so any difference in output comes from
        // their settings or hidden state alone.
        for (auto* p : { &processor, &reference })
            p->prepareToPlay (rate, blockSize);

        for (int block = 0; block < 16; ++block)
        {
            auto out = sineBlock (block);
            // A second identical buffer is needed because `processBlock` overwrites its buffer in
            // place.
            auto expected = sineBlock (block);
            processor.processBlock (out, midi);
            reference.processBlock (expected, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    // Exact float equality; `ASSERT_EQ` leaves the function at the first mismatch
                    // rather than reporting thousands.
                    ASSERT_EQ (out.getSample (channel, i), expected.getSample (channel, i))
                        << name << ": block " << block << ", channel " << channel << ", sample " << i;
                    energy += (double) out.getSample (channel, i) * out.getSample (channel, i);
                }
        }

        // The input carries about 2 × 4096 × 0.125 ≈ 1024 of energy (0.5-amplitude sine, mean
        // square 0.125), so an output below 1 counts as silence.
        EXPECT_GT (energy, 1.0) << name << ": the output is silent";
    }
}

TEST (BadInput, HostBlobsThatAreBrokenOrHostileNeverCrashOrPoisonTheSettings)
{
    const Case cases[] = {
        { "state/truncated-block.bin", Outcome::ignored, false },
        { "state/oversized-block.bin", Outcome::applied, true },
        { "state/wrong-magic.bin", Outcome::ignored, false },
        { "state/length-beyond-data.bin", Outcome::applied, true },
        { "state/non-xml-text.bin", Outcome::ignored, false },
        { "state/doctype-entity-bomb.bin", Outcome::ignored, false },
        { "state/nan-and-huge-values.bin", Outcome::appliedPartly, true },
        { "state/version-too-large-for-int.bin", Outcome::applied, true },
        { "state/foreign-child-element.bin", Outcome::applied, false },
        { "state/snapshot-with-nan.bin", Outcome::applied, false },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        // Sets a known snapshot state, so the `snap_a` check below can tell whether the blob's
        // snapshots were taken.
        processor.copySnapshot(); // both snapshots hold the defaults
        const auto before = allNormalisedValues (processor);
        const auto blob = fileContents (fixture (c.file));

        const auto result = processor.restoreState (blob.getData(), (int) blob.getSize());

        // Runs for every case, including the ignored ones, before any outcome-specific checks.
        expectAllFinite (processor, c.file);
        EXPECT_EQ (result.accepted, c.outcome != Outcome::ignored) << c.file;
        EXPECT_EQ (result.snapshotsTaken, c.snapshotsReplaced) << c.file;

        const auto snapshotInputLevel = (double) processor.snapshotTree.getChildWithName ("snap_a")["input_level"];
        EXPECT_EQ (snapshotInputLevel, c.snapshotsReplaced ? 0.5 : 1.0) << c.file;

        switch (c.outcome)
        {
            case Outcome::ignored:
                EXPECT_EQ (allNormalisedValues (processor), before) << c.file;
                // An ignored restore must leave `busyFlag` cleared, unlike a failed preset load in
                // the next test.
                EXPECT_FALSE (processor.busyFlag.load()) << c.file;
                break;

            case Outcome::applied:
                EXPECT_EQ (result.rejectedValues, 0) << c.file;
                EXPECT_EQ (normalisedValue (processor, "input_level"), customInputLevel) << c.file;
                EXPECT_EQ (normalisedValue (processor, "input_lp"), customInputLevel) << c.file;
                EXPECT_EQ (normalisedValue (processor, "lofi_onoff"), 1.0f) << c.file;
                EXPECT_EQ (processor.presetName.toString(), "Custom") << c.file;
                break;

            case Outcome::appliedPartly:
                // This fixture has 8 bad values. Rejected ones keep their defaults: `input_level`
                // and `input_lp` stay at 1.0 instead of 0.25. Valid ones such as
                // `delayshared_feedback` take the fixture's 0.25.
                EXPECT_EQ (result.rejectedValues, 8) << c.file;
                EXPECT_EQ (normalisedValue (processor, "input_level"), 1.0f) << c.file;
                EXPECT_EQ (normalisedValue (processor, "input_lp"), 1.0f) << c.file;
                EXPECT_EQ (normalisedValue (processor, "simple_delaytime"), 0.5f) << c.file;
                EXPECT_EQ (normalisedValue (processor, "delay_enginetype"), 0.0f) << c.file;
                EXPECT_EQ (normalisedValue (processor, "delayshared_feedback"), customInputLevel) << c.file;
                break;
        }

        // Even an ignored or partly applied restore must leave a processor whose sound matches its
        // own saved settings.
        expectTheSoundOfItsSettings (processor, c.file);
    }
}

TEST (BadInput, PresetFilesThatAreEmptyBinaryOrMalformedAreRejected)
{
    ScopedTemporaryHome home;
    // The nesting file is generated rather than stored: 200000 nested `<a>` elements inside a
    // valid root that also sets a parameter.
    const auto deep = home.getFolder().getChildFile ("deeply-nested.vekpreset");
    {
        juce::String text ("<TAVRELFREE input_level=\"0.5\">");
        text << juce::String::repeatedString ("<a>", 200000) << juce::String::repeatedString ("</a>", 200000) << "</TAVRELFREE>";
        deep.replaceWithText (text);
    }

    // The last file is never created, so loading a missing path is covered too.
    const juce::File cases[] = { fixture ("state/empty.vekpreset"), fixture ("state/binary.vekpreset"), deep,
                                 home.getFolder().getChildFile ("missing.vekpreset") };

    for (const auto& file : cases)
    {
        Tavrel_freeAudioProcessor processor;
        const auto before = allNormalisedValues (processor);

        const auto result = processor.loadPresetFile (file);

        EXPECT_FALSE (result.accepted) << file.getFileName();
        EXPECT_EQ (allNormalisedValues (processor), before) << file.getFileName();
        // A failed load must not leave the processor in its recalling state, while `busyFlag` is
        // expected to stay set.
        EXPECT_FALSE ((bool) processor.recalling.getValue()) << file.getFileName();
        EXPECT_TRUE (processor.busyFlag.load()) << file.getFileName();
    }
}

TEST (BadInput, DocumentTypesAndEntitiesAreRefused)
{
    // Document type declarations, both alone and with an internal entity subset, and a stray
    // entity declaration inside an element must all make `parseXml` return null.
    const char* cases[] = {
        "<!DOCTYPE TAVRELFREE><TAVRELFREE/>",
        "<?xml version=\"1.0\"?><!doctype x [<!ENTITY e \"1\">]><TAVRELFREE input_level=\"&e;\"/>",
        "<TAVRELFREE><!ENTITY e \"1\"></TAVRELFREE>",
    };

    for (const auto* text : cases)
        EXPECT_EQ (PluginStateFormat::parseXml (juce::String (text)), nullptr) << text;

    // Refusing entities must not break ordinary escapes: a predefined entity and a numeric
    // character reference still parse.
    EXPECT_NE (PluginStateFormat::parseXml (juce::String ("<TAVRELFREE presetName=\"a &amp; b &#65;\"/>")), nullptr);
}

TEST (BadInput, ShortOrForeignBlocksChangeNothingAtAll)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
    };

    // Each block is named for the flaw it carries, from no bytes to a well-formed header around
    // text that is not valid UTF-8.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", { 'V', 'C', '2', '!', 1, 0, 0, 0 } },
        { "nine bytes, one text byte", { 'V', 'C', '2', '!', 1, 0, 0, 0, '<' } },
        { "length zero", { 'V', 'C', '2', '!', 0, 0, 0, 0, '<', 'a', '/', '>', 0 } },
        { "negative length", { 'V', 'C', '2', '!', 0xFF, 0xFF, 0xFF, 0xFF, '<', 'a', '/', '>', 0 } },
        { "invalid UTF-8", { 'V', 'C', '2', '!', 5, 0, 0, 0, '<', 'a', 0xC3, '/', '>', 0 } },
    };

    for (const auto& c : cases)
    {
        Tavrel_freeAudioProcessor processor;
        // Compares the whole saved blob rather than only parameter values, so snapshots and other
        // stored state are covered too.
        const auto before = stateOf (processor);

        processor.setStateInformation (c.bytes.data(), (int) c.bytes.size());

        EXPECT_EQ (stateOf (processor), before) << c.name;
        EXPECT_FALSE (processor.busyFlag.load()) << c.name;
    }

    Tavrel_freeAudioProcessor processor;
    const auto before = stateOf (processor);
    // This fixture restores successfully in the first test. The three calls below therefore fail
    // only because of their pointer or size arguments.
    const auto valid = fileContents (fixture ("state/oversized-block.bin"));

    processor.setStateInformation (nullptr, (int) valid.getSize());
    processor.setStateInformation (valid.getData(), -5);
    processor.setStateInformation (valid.getData(), 0);

    EXPECT_EQ (stateOf (processor), before);
    EXPECT_FALSE (processor.busyFlag.load());
}

// A host's NaN, along each way JUCE's wrappers and hosts hand a value to a parameter, leaves every
// parameter at the value it held: its sound, its saved state, its snapshot, its text, and what a
// listener told the NaN reads from it (as the editor's controls read it).
TEST (BadInput, AParameterAHostSetsToNaNKeepsItsValue)
{
    using HostWrites::routes;

    // Each route is one way a host or wrapper hands a value to a parameter; every route runs on a
    // fresh processor.
    for (const auto& route : routes)
    {
        Tavrel_freeAudioProcessor processor;

        // Moves every parameter off its default (to 0.7 when the default is below 0.5, else 0.3),
        // so a NaN that resets to the default is caught.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.7f : 0.3f);

        const auto before = allNormalisedValues (processor);
        const auto savedBefore = processor.createStateXml();

        for (const auto& nonNumber : HostWrites::nonNumbers)
            for (auto* p : processor.getParameters())
            {
                auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*p);
                // Held in real units through the parameter's range, as listeners and controls see
                // it.
                const auto held = parameter.convertFrom0to1 (parameter.getValue());
                const auto heldText = parameter.getCurrentValueAsText();
                // Counts and records what listeners are told during the write below.
                PanelTest::WriteCounter told (parameter);

                route.write (parameter, nonNumber.value);

                // The parameter's text for the NaN itself must read as the held value.
                EXPECT_EQ (parameter.getText (nonNumber.value, 0), heldText) << route.name << ", " << nonNumber.name << ": " << parameter.paramID;

                // What the controls bound to it would show.
                if (told.writes > 0)
                {
                    // Only checked when a listener was notified; a route that notifies nobody has
                    // nothing to show.
                    EXPECT_EQ (parameter.convertFrom0to1 (told.lastValue), held) << route.name << ", " << nonNumber.name << ": " << parameter.paramID;
                }
            }

        EXPECT_EQ (allNormalisedValues (processor), before) << route.name;
        EXPECT_TRUE (processor.createStateXml().isEquivalentTo (&savedBefore, false)) << route.name;
        expectTheSoundOfItsSettings (processor, route.name);

        // After switching snapshots, `snap_a` must hold the `output_wet` value in force before the
        // NaN writes; this is compared with entry 32 of the values read before them.
        processor.switchSnapshot (1);
        expectAllFinite (processor, route.name);
        EXPECT_EQ ((double) processor.snapshotTree.getChildWithName ("snap_a")["output_wet"], (double) before[32]) << route.name;
    }
}

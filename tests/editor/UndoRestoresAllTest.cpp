#include "UndoFixture.h"

using namespace EditorTest;
using namespace UndoTest;

// Undo and Redo give back everything a load, a compare click or "Initialize All Param Values"
// changed: the values, the preset's name and path, both snapshots and the selection, and the
// header shows them.
namespace
{
    class UndoRestoresAll : public UndoFixture {};
}

TEST_F (UndoRestoresAll, AnUndoneLoadGivesBackTheNameAndPathSoSaveWritesThePresetShown)
{
    // Both files written before any load: neither names its own path until a Save writes it.
    const auto zulu = writePresetFile (presetFolder().getChildFile ("ZULU.vekpreset"), "ZULU",
                                       { { "simple_delaytime", 0.28 }, { inGainId, 0.3 } });
    const auto alpha = writePresetFile (presetFolder().getChildFile ("alpha.vekpreset"), "alpha",
                                        { { "simple_delaytime", 0.04 }, { inGainId, 0.6 } });

    loadFromMenu (zulu);
    const auto zuluLoaded = held();
    ASSERT_EQ (zuluLoaded.name, "ZULU");
    ASSERT_EQ (zuluLoaded.path, zulu.getFullPathName());
    ASSERT_FLOAT_EQ (normalisedValue (*processor, "simple_delaytime"), 0.28f);

    editor->presetLoadAllowed = true;
    loadFromMenu (alpha);
    const auto alphaLoaded = held();
    ASSERT_EQ (alphaLoaded.name, "alpha");
    ASSERT_EQ (alphaLoaded.path, alpha.getFullPathName());

    clickUndo();
    expectHeld (held(), zuluLoaded, "after Undo");

    // Save writes ZULU's file, which now names itself, and leaves alpha's as it was.
    save();
    EXPECT_EQ (desktop->openChoosers(), 0);
    auto written = juce::parseXML (zulu);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("lastPresetFolder"), zulu.getFullPathName());
    EXPECT_DOUBLE_EQ (written->getDoubleAttribute ("simple_delaytime"), (double) 0.28f);
    auto untouched = juce::parseXML (alpha);
    ASSERT_NE (untouched, nullptr);
    EXPECT_EQ (untouched->getStringAttribute ("lastPresetFolder"), "");
    EXPECT_DOUBLE_EQ (untouched->getDoubleAttribute ("simple_delaytime"), 0.04);

    clickRedo();
    expectHeld (held(), alphaLoaded, "after Redo");

    save();
    EXPECT_EQ (desktop->openChoosers(), 0);
    written = juce::parseXML (alpha);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("lastPresetFolder"), alpha.getFullPathName());
    EXPECT_DOUBLE_EQ (written->getDoubleAttribute ("simple_delaytime"), (double) 0.04f);
    EXPECT_DOUBLE_EQ (juce::parseXML (zulu)->getDoubleAttribute ("simple_delaytime"), (double) 0.28f);
}

// A preset that loads nothing changes nothing the user sees, so it is no step: the next Undo
// takes back the load before it.
TEST_F (UndoRestoresAll, APresetThatLoadsNothingIsNoUndoStep)
{
    const auto zulu = writePresetFile (presetFolder().getChildFile ("ZULU.vekpreset"), "ZULU",
                                       { { "simple_delaytime", 0.28 }, { inGainId, 0.3 } });
    const auto broken = presetFolder().getChildFile ("broken.vekpreset");
    ASSERT_TRUE (broken.replaceWithText ("<TAVRELFREE presetName=\"broken\""));
    const auto foreign = presetFolder().getChildFile ("foreign.vekpreset");
    ASSERT_TRUE (foreign.replaceWithText ("<OTHER presetName=\"foreign\"/>"));
    const auto beforeZulu = held();

    loadFromMenu (zulu);
    const auto zuluLoaded = held();
    ASSERT_EQ (zuluLoaded.name, "ZULU");

    for (const auto& file : { broken, foreign })
    {
        editor->presetLoadAllowed = true;
        loadFromMenu (file);
        EXPECT_EQ (held().values, zuluLoaded.values) << file.getFileName();
    }

    EXPECT_EQ (desktop->messages.size(), 2);

    // The foreign file is the current preset, as Save would write it, and no step.
    const auto beforeUndo = held();
    EXPECT_EQ (beforeUndo.name, "foreign");
    EXPECT_EQ (beforeUndo.path, foreign.getFullPathName());

    clickUndo();
    expectHeld (held(), beforeZulu, "after one Undo");

    clickRedo();
    expectHeld (held(), beforeUndo, "after Redo");
}

TEST_F (UndoRestoresAll, AnUndoneCompareClickGivesBackTheSelectionSoTheNextClickLosesNoSnapshot)
{
    holdAAndB();
    const auto onB = held();

    clickCompare();
    const auto onA = held();
    ASSERT_FLOAT_EQ (inGain(), 0.4f);
    ASSERT_EQ (onA.selection, 0);

    clickUndo();
    expectHeld (held(), onB, "after Undo");

    clickRedo();
    expectHeld (held(), onA, "after Redo");

    // Undone again, the next click goes to A and finds its 0.4; B keeps 0.8.
    clickUndo();
    clickCompare();
    EXPECT_FLOAT_EQ (inGain(), 0.4f) << "A kept its value";
    EXPECT_FLOAT_EQ ((float) snapshot ("snap_b")[inGainRow], 0.8f);
    clickCompare();
    EXPECT_FLOAT_EQ (inGain(), 0.8f) << "B kept its value";
    EXPECT_FLOAT_EQ ((float) snapshot ("snap_a")[inGainRow], 0.4f);
}

TEST_F (UndoRestoresAll, AnUndoneInitializeGivesBackBothSnapshotsTheSelectionAndTheName)
{
    holdAAndB();

    // The name as a user gives it: saved as "Mine".
    editor->handleMenuResult (VekMainMenuHandler::saveAsItem);
    const auto mine = presetFolder().getChildFile ("Mine.vekpreset");
    desktop->answerChooser (mine);
    ASSERT_TRUE (mine.existsAsFile());
    endUndoStep();
    const auto before = held();
    ASSERT_EQ (before.name, "Mine");

    initialize();
    const auto initialised = held();

    // Every value and both snapshots at the parameters' defaults.
    const auto parameters = processor->getParameters();

    for (int row = 0; row < parameters.size(); ++row)
    {
        const auto expected = parameters[row]->getDefaultValue();
        EXPECT_FLOAT_EQ (initialised.values[(size_t) row], expected) << parameters[row]->getName (40);
        EXPECT_FLOAT_EQ ((float) initialised.snapA[(size_t) row], expected) << "A " << parameters[row]->getName (40);
        EXPECT_FLOAT_EQ ((float) initialised.snapB[(size_t) row], expected) << "B " << parameters[row]->getName (40);
    }

    EXPECT_EQ (initialised.selection, 0);
    EXPECT_EQ (initialised.name, "init*");
    EXPECT_EQ (initialised.path, "");

    clickUndo();
    const auto undone = held();
    expectHeld (undone, before, "after Undo");
    EXPECT_FLOAT_EQ (undone.values[inGainRow], 0.8f);
    EXPECT_FLOAT_EQ ((float) undone.snapA[inGainRow], 0.4f);
    EXPECT_FLOAT_EQ ((float) undone.snapB[inGainRow], 0.8f);
    EXPECT_EQ (undone.selection, 1);
    EXPECT_EQ (undone.path, mine.getFullPathName());

    clickRedo();
    expectHeld (held(), initialised, "after Redo");

    // Undone again, Save writes the preset whose name is shown without asking.
    clickUndo();
    save();
    EXPECT_EQ (desktop->openChoosers(), 0);
}

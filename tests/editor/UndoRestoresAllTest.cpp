#include "EditorTestSupport.h"

#include "gui/panels/Tavrel_GuiMain.h"

using namespace EditorTest;

// Undo and Redo give back everything a load, a compare click or "Initialize All Param Values"
// changed: the values, the preset's name and path, both snapshots and the selection, and the
// header shows them.
namespace
{
    constexpr const char* inGain = "input_drive";
    constexpr int inGainRow = 1;

    // What the user has at one moment, in the processor and on screen.
    struct Held
    {
        std::vector<float> values;
        juce::String name, path;
        int selection = 0;
        std::vector<double> snapA, snapB;

        juce::String header, copyText;
        bool toggleOn = false;
    };

    class UndoRestoresAll : public EditorFixture
    {
    protected:
        UndoRestoresAll()
        {
            editor->setSize (1030, 490);
            endUndoStep();
            processor->undoManager->clearUndoHistory();
        }

        Tavrel_GuiMain& view()    { return *editor->guiMain; }

        void clickUndo()       { PanelTest::mouseClick (view().undoButton); }
        void clickRedo()       { PanelTest::mouseClick (view().redoButton); }
        void save()            { editor->handleMenuResult (VekMainMenuHandler::saveItem); }
        void initialize()      { editor->handleMenuResult (VekMainMenuHandler::initializeItem); }

        // A compare click, once the one before no longer keeps it out.
        void clickCompare()
        {
            ASSERT_TRUE (MessageLoop::pumpUntil ([this] { return ! processor->busyFlag.load(); }));
            PanelTest::mouseClick (view().compareButton);
        }

        void setInGain (float value)
        {
            processor->setParameterValue (inGainRow, value);
            endUndoStep();
        }

        std::vector<double> snapshot (const char* child)
        {
            std::vector<double> values;

            for (const auto& id : processor->parameterIds)
                values.push_back ((double) processor->snapshotTree.getChildWithName (child)[juce::Identifier (id)]);

            return values;
        }

        Held held()
        {
            MessageLoop::drain();
            const juce::ScopedLock lock (processor->stateLock);
            return { allNormalisedValues (*processor), processor->presetName.toString(), processor->currentPresetPath,
                     processor->snapshot_index.toString().getIntValue(), snapshot ("snap_a"), snapshot ("snap_b"),
                     view().presetButton.getButtonText(), view().copyButton.getButtonText(), view().compareButton.getToggleState() };
        }

        // A held B in the snapshots, In Gain 0.4 in A and 0.8 in B, as a user gets there: the
        // value in A, a click to B, the value in B, and a click to A and back to B.
        void holdAAndB()
        {
            setInGain (0.4f);
            clickCompare();
            setInGain (0.8f);
            clickCompare();
            clickCompare();
            ASSERT_EQ (processor->snapshot_index.toString().getIntValue(), 1);
            ASSERT_FLOAT_EQ (normalisedValue (*processor, inGain), 0.8f);
            ASSERT_FLOAT_EQ ((float) snapshot ("snap_a")[inGainRow], 0.4f);
            ASSERT_FLOAT_EQ ((float) snapshot ("snap_b")[inGainRow], 0.8f);
        }
    };

    void expectHeld (const Held& actual, const Held& expected, const juce::String& when)
    {
        EXPECT_EQ (actual.values, expected.values) << when << ": values";
        EXPECT_EQ (actual.name, expected.name) << when << ": preset name";
        EXPECT_EQ (actual.path, expected.path) << when << ": preset path";
        EXPECT_EQ (actual.selection, expected.selection) << when << ": selected snapshot";
        EXPECT_EQ (actual.snapA, expected.snapA) << when << ": snapshot A";
        EXPECT_EQ (actual.snapB, expected.snapB) << when << ": snapshot B";

        EXPECT_EQ (actual.header, expected.name) << when << ": the header shows the name";
        EXPECT_EQ (actual.toggleOn, expected.selection == 1) << when << ": the compare toggle shows the selection";
        EXPECT_EQ (actual.copyText, expected.selection == 1 ? "B > A" : "A > B") << when << ": the copy button";
    }
}

TEST_F (UndoRestoresAll, AnUndoneLoadGivesBackTheNameAndPathSoSaveWritesThePresetShown)
{
    // Both files written before any load: neither names its own path until a Save writes it.
    const auto zulu = writePresetFile (presetFolder().getChildFile ("ZULU.vekpreset"), "ZULU",
                                       { { "simple_delaytime", 0.28 }, { inGain, 0.3 } });
    const auto alpha = writePresetFile (presetFolder().getChildFile ("alpha.vekpreset"), "alpha",
                                        { { "simple_delaytime", 0.04 }, { inGain, 0.6 } });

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
                                       { { "simple_delaytime", 0.28 }, { inGain, 0.3 } });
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

    clickUndo();
    expectHeld (held(), beforeZulu, "after one Undo");

    clickRedo();
    expectHeld (held(), zuluLoaded, "after Redo");
}

TEST_F (UndoRestoresAll, AnUndoneCompareClickGivesBackTheSelectionSoTheNextClickLosesNoSnapshot)
{
    holdAAndB();
    const auto onB = held();

    clickCompare();
    const auto onA = held();
    ASSERT_FLOAT_EQ (normalisedValue (*processor, inGain), 0.4f);
    ASSERT_EQ (onA.selection, 0);

    clickUndo();
    expectHeld (held(), onB, "after Undo");

    clickRedo();
    expectHeld (held(), onA, "after Redo");

    // Undone again, the next click goes to A and finds its 0.4; B keeps 0.8.
    clickUndo();
    clickCompare();
    EXPECT_FLOAT_EQ (normalisedValue (*processor, inGain), 0.4f) << "A kept its value";
    EXPECT_FLOAT_EQ ((float) snapshot ("snap_b")[inGainRow], 0.8f);
    clickCompare();
    EXPECT_FLOAT_EQ (normalisedValue (*processor, inGain), 0.8f) << "B kept its value";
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

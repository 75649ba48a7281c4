#include "UndoFixture.h"

using namespace EditorTest;
using namespace UndoTest;

// Undo and Redo give back exactly what they took: a step puts back only what its own action
// changed, Copy is a step, Save and Save as are never undone, and Save writes the preset whose
// name the header shows.
namespace
{
    constexpr const char* timeId = "simple_delaytime";

    class UndoRoundTrip : public UndoFixture
    {
    protected:
        // A preset named by its file, holding its own time and In Gain.
        juce::File writePreset (const juce::String& name, double time, double gain)
        {
            return writePresetFile (presetFolder().getChildFile (name + ".vekpreset"), name, { { timeId, time }, { inGainId, gain } });
        }

        static double storedTime (const juce::File& preset)
        {
            const auto xml = juce::parseXML (preset);
            return xml != nullptr ? xml->getDoubleAttribute (timeId, -1.0) : -1.0;
        }

        // Save writes the preset the header shows and no other file. The current preset's file is
        // made older first, so that a Save that writes nothing shows too.
        void expectSaveWritesOnlyThePresetShown (const juce::String& when)
        {
            const juce::Time older (2001, 0, 1, 0, 0);
            const juce::File current (held().path);

            if (current.existsAsFile())
            {
                EXPECT_TRUE (current.setLastModificationTime (older)) << when;
            }

            const auto before = presetFiles();
            const auto shown = view().presetButton.getButtonText();
            save();

            // Without a current preset Save asks for a file; nothing is written unless one is given.
            // Otherwise the preset shown is written anew and holds the state as it is.
            if (desktop->openChoosers() > 0)
            {
                desktop->answerChooser (juce::File());
            }
            else
            {
                const juce::File written (held().path);
                const auto where = when + ": " + written.getFullPathName();
                const auto stored = juce::parseXML (written);
                EXPECT_EQ (written.getFileNameWithoutExtension(), shown) << where << " is not the preset shown";
                EXPECT_GT (written.getLastModificationTime().toMilliseconds(), older.toMilliseconds()) << where << " not written";
                EXPECT_EQ (stored != nullptr ? stored->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "unreadable",
                           stateText()) << where << " does not hold the state";
            }

            const auto after = presetFiles();

            for (const auto& [path, text] : after)
            {
                const auto found = before.find (path);

                if (found == before.end() || found->second != text)
                {
                    EXPECT_EQ (juce::File (path).getFileNameWithoutExtension(), shown) << when << ": Save wrote " << path;
                }
            }

            EXPECT_EQ (after.size(), before.size()) << when;
            EXPECT_EQ (view().presetButton.getButtonText(), shown) << when << ": Save changed the name shown";
        }

        // Undo `depth` times (as far as the history goes) and Redo as many times.
        void undoAndRedo (int depth)
        {
            int undone = 0;

            for (; undone < depth && processor->undoManager->canUndo(); ++undone)
                clickUndo();

            for (int i = 0; i < undone; ++i)
                clickRedo();
        }
    };
}

// Pick Xray, drag Time, B, Save as "Kept2", Undo: the switch is taken back, the name and file
// stay Kept2's, and Save writes Kept2, not Xray.
TEST_F (UndoRoundTrip, UndoingASwitchAfterSaveAsKeepsTheSavedName)
{
    const auto xray = writePreset ("Xray", 0.1, 0.3);
    pick (xray);
    drag (timeKnob(), 40.0f);
    const auto dragged = normalisedValue (*processor, timeId);
    ASSERT_NE (dragged, 0.1f);

    clickCompare();
    const auto kept = saveAs ("Kept2");
    clickUndo();

    const auto undone = held();
    EXPECT_EQ (undone.name, "Kept2");
    EXPECT_EQ (undone.path, kept.getFullPathName());
    EXPECT_EQ (undone.header, "Kept2");
    EXPECT_EQ (undone.selection, 0);
    EXPECT_FLOAT_EQ (undone.values[6], dragged) << "the values before the switch";

    save();
    EXPECT_DOUBLE_EQ (storedTime (xray), 0.1) << "Xray untouched";
    EXPECT_FLOAT_EQ ((float) storedTime (kept), dragged);
}

// Pick Xray, B, Undo, Save as "Redo3", Redo: B is selected again, the name stays Redo3, and Save
// writes B's values into Redo3, not Xray.
TEST_F (UndoRoundTrip, RedoingASwitchAfterSaveAsKeepsTheSavedName)
{
    const auto xray = writePreset ("Xray", 0.1, 0.3);
    pick (xray);
    clickCompare();
    clickUndo();
    const auto redo3 = saveAs ("Redo3");
    clickRedo();

    const auto redone = held();
    EXPECT_EQ (redone.selection, 1);
    EXPECT_EQ (redone.name, "Redo3");
    EXPECT_EQ (redone.path, redo3.getFullPathName());
    EXPECT_EQ (redone.header, "Redo3");

    const auto bTime = normalisedValue (*processor, timeId);
    ASSERT_NE (bTime, 0.1f) << "B holds the defaults";
    save();
    EXPECT_DOUBLE_EQ (storedTime (xray), 0.1) << "Xray untouched";
    EXPECT_FLOAT_EQ ((float) storedTime (redo3), bTime);
}

// Load P, a knob, Save as Q, Undo twice, Redo twice: Q again, as before the first Undo, and the
// load undone in between gives back the name from before it.
TEST_F (UndoRoundTrip, SaveAsIsNeverUndoneAndRedoingTheLoadBeforeItGivesBackTheSavedName)
{
    const auto p = writePreset ("P", 0.1, 0.3);
    const auto start = held();
    pick (p);
    drag (inGainKnob(), 30.0f);
    const auto q = saveAs ("Q");
    const auto saved = held();
    ASSERT_EQ (saved.name, "Q");

    clickUndo();
    clickUndo();
    const auto undone = held();
    EXPECT_EQ (undone.name, start.name);
    EXPECT_EQ (undone.path, start.path);
    EXPECT_EQ (undone.values, start.values);

    clickRedo();
    EXPECT_EQ (held().name, "Q") << "the load redone gives back the saved name";
    clickRedo();
    expectHeld (held(), saved, "after two Redos");

    save();
    EXPECT_DOUBLE_EQ (storedTime (p), 0.1) << "P untouched";
    EXPECT_FLOAT_EQ ((float) storedTime (q), normalisedValue (*processor, timeId));
}

// Load P, a knob, Copy, Undo: the snapshot the copy overwrote comes back, nothing else changes;
// Undo, Redo twice: the copy is back.
TEST_F (UndoRoundTrip, CopyIsAStepOfItsOwn)
{
    pick (writePreset ("P", 0.1, 0.3));
    drag (inGainKnob(), 30.0f);
    const auto beforeCopy = held();

    clickCopy();
    const auto copied = held();
    ASSERT_NE (copied.snapB, beforeCopy.snapB);
    ASSERT_EQ (copied.snapB, copied.snapA) << "A > B";
    ASSERT_FLOAT_EQ ((float) copied.snapB[inGainRow], copied.values[inGainRow]);

    clickUndo();
    expectHeld (held(), beforeCopy, "after one Undo");

    clickUndo();
    clickRedo();
    clickRedo();
    expectHeld (held(), copied, "after two Undos and two Redos");
}

// A preset file copied or renamed outside the plug-in shows its own file's name however it is
// reached, and Save writes that file only.
TEST_F (UndoRoundTrip, APresetShowsTheNameOfItsFile)
{
    const auto xray = writePreset ("Xray", 0.1, 0.3);
    const auto alfa = presetFolder().getChildFile ("Alfa1.vekpreset");
    ASSERT_TRUE (xray.copyFileTo (alfa));
    const auto zulu = writePreset ("Zulu", 0.7, 0.5);

    struct Case { const char* how; std::function<void()> reach; };
    const Case cases[] = {
        { "picked from the menu", [&] { pick (alfa); } },
        { "reached by >", [&] { pick (zulu); step (true); } },
        { "reached by <", [&] { pick (xray); step (false); } },
    };

    for (const auto& c : cases)
    {
        c.reach();
        ASSERT_EQ (processor->currentPresetPath, alfa.getFullPathName()) << c.how;
        EXPECT_EQ (held().header, "Alfa1") << c.how;
        expectSaveWritesOnlyThePresetShown (c.how);
    }
}

// Random gestures, each followed by Undo and Redo round trips of several depths: every round
// trip gives back the state a host would save, snapshots, name and path included; and after
// every gesture Save writes only the preset the header shows.
TEST_F (UndoRoundTrip, AnyGesturesUndoneAndRedoneGiveBackTheStateBefore)
{
    juce::Array<juce::File> presets { writePreset ("Xray", 0.1, 0.3), writePreset ("Zulu", 0.7, 0.5),
                                      presetFolder().getChildFile ("Alfa1.vekpreset") };
    ASSERT_TRUE (presets[0].copyFileTo (presets[2]));

    juce::Random random (20261214);
    int saves = 0;

    struct Gesture { const char* name; std::function<void()> act; };
    const Gesture gestures[] = {
        { "drag Time", [&] { drag (timeKnob(), (float) (random.nextInt (81) - 40)); } },
        { "drag In Gain", [&] { drag (inGainKnob(), (float) (random.nextInt (81) - 40)); } },
        { "pick", [&] { pick (presets[random.nextInt (presets.size())]); } },
        { "<", [&] { step (false); } },
        { ">", [&] { step (true); } },
        { "compare", [&] { clickCompare(); } },
        { "copy", [&] { clickCopy(); } },
        { "initialize", [&] { initialize(); } },
        { "save", [&] { save(); if (desktop->openChoosers() > 0) desktop->answerChooser (juce::File()); } },
        { "save as", [&] { presets.addIfNotAlreadyThere (saveAs ("Saved" + juce::String (++saves % 3))); } },
    };

    juce::String done;

    for (int i = 0; i < 60; ++i)
    {
        const auto& gesture = gestures[random.nextInt ((int) std::size (gestures))];
        gesture.act();
        done << (done.isEmpty() ? "" : ", ") << gesture.name;

        const auto before = stateText();

        for (const auto depth : { 1, 2, 4, 1 + random.nextInt (10) })
        {
            undoAndRedo (depth);
            ASSERT_EQ (stateText(), before) << "Undo and Redo " << depth << " times after: " << done;
            ASSERT_EQ (held().header, processor->presetName.toString()) << done;
        }

        expectSaveWritesOnlyThePresetShown (done);
    }
}

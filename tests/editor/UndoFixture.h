#pragma once

#include "EditorTestSupport.h"

#include <map>
#include <vector>

// An editor whose undo history starts empty, driven as a user drives it: clicks on its undo,
// redo, compare and copy buttons, drags of its knobs, picks from the preset menu, "<" and ">",
// and its menu commands.
namespace UndoTest
{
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

    // The values, the name, the path and the selection, and what the header shows of them.
    void expectHeld (const Held& actual, const Held& expected, const juce::String& when);

    class UndoFixture : public EditorTest::EditorFixture
    {
    protected:
        UndoFixture();

        Tavrel_GuiMain& view()    { return *editor->guiMain; }

        void clickUndo()    { PanelTest::mouseClick (view().undoButton); }
        void clickRedo()    { PanelTest::mouseClick (view().redoButton); }
        void clickCopy();
        void initialize();

        // "Save"; where it asks for a file, its chooser is open once this returns.
        void save();

        // "Save as..." answered with the preset `name` in the preset folder.
        juce::File saveAs (const juce::String& name);

        // A compare click, once the one before or a load no longer keeps it out.
        void clickCompare();

        // A pick from the preset menu and a click on "<" or ">", whatever the gap since the last
        // load.
        void pick (const juce::File& preset);
        void step (bool next);

        // A drag of a knob from press to release, its undo step closed.
        void drag (juce::Slider& knob, float upwards);
        juce::Slider& timeKnob();
        juce::Slider& inGainKnob()    { return view().delayPanel->inputPanel->inputGainKnob; }

        void setInGain (float value);
        float inGain();

        std::vector<double> snapshot (const char* child);
        Held held();

        // The state a host would save, snapshots, name and path included, as text.
        juce::String stateText();

        // The text of every file below the preset folder, by path.
        std::map<juce::String, juce::String> presetFiles();

        // A held B in the snapshots, In Gain 0.4 in A and 0.8 in B, as a user gets there: the
        // value in A, a click to B, the value in B, and a click to A and back to B.
        void holdAAndB();

        static constexpr const char* inGainId = "input_drive";
        static constexpr int inGainRow = 1;
    };
}

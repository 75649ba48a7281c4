/*
 * Drives the editor as a user would and closes each gesture's undo step, so that each gesture
 * leaves its own step in the processor's undo history. Loads and steps wait for preset reads,
 * compare waits until busyFlag clears, and Save closes no step. held and stateText drain the
 * message loop first, so that pending updates land before they read.
 */
#include "UndoFixture.h"

#include "gui/panels/SimpleDelayPanel.h"

namespace UndoTest
{
    using namespace EditorTest;

    void expectHeld (const Held& actual, const Held& expected, const juce::String& when)
    {
        // The stored fields are compared one by one.
        EXPECT_EQ (actual.values, expected.values) << when << ": values";
        EXPECT_EQ (actual.name, expected.name) << when << ": preset name";
        EXPECT_EQ (actual.path, expected.path) << when << ": preset path";
        EXPECT_EQ (actual.selection, expected.selection) << when << ": selected snapshot";
        EXPECT_EQ (actual.snapA, expected.snapA) << when << ": snapshot A";
        EXPECT_EQ (actual.snapB, expected.snapB) << when << ": snapshot B";

        // The header, toggle and copy text are checked against the expected name and selection,
        // not against the expected screen fields. Selection 1 (B) needs the toggle on and "B > A".
        EXPECT_EQ (actual.header, expected.name) << when << ": the header shows the name";
        EXPECT_EQ (actual.toggleOn, expected.selection == 1) << when << ": the compare toggle shows the selection";
        EXPECT_EQ (actual.copyText, expected.selection == 1 ? "B > A" : "A > B") << when << ": the copy button";
    }

    UndoFixture::UndoFixture()
    {
        editor->setSize (1030, 490);
        // The step is closed before the history is cleared, so each test starts with nothing to
        // undo.
        endUndoStep();
        processor->undoManager->clearUndoHistory();
    }

    void UndoFixture::clickCopy()
    {
        PanelTest::mouseClick (view().copyButton);
        endUndoStep();
    }

    void UndoFixture::save()
    {
        editor->handleMenuResult (VekMainMenuHandler::saveItem);
        waitForPresetReads();
    }

    void UndoFixture::initialize()
    {
        editor->handleMenuResult (VekMainMenuHandler::initializeItem);
        endUndoStep();
    }

    juce::File UndoFixture::saveAs (const juce::String& name)
    {
        const auto file = presetFolder().getChildFile (name + ".vekpreset");
        editor->handleMenuResult (VekMainMenuHandler::saveAsItem);
        desktop->answerChooser (file);
        EXPECT_TRUE (file.existsAsFile()) << name;
        return file;
    }

    void UndoFixture::clickCompare()
    {
        // A fatal failure here returns only from this helper, and the calling test goes on.
        ASSERT_TRUE (MessageLoop::pumpUntil ([this] { return ! processor->busyFlag.load(); }));
        PanelTest::mouseClick (view().compareButton);
        endUndoStep();
    }

    void UndoFixture::pick (const juce::File& preset)
    {
        // Set before each load, so that a load soon after the last one goes through.
        editor->presetLoadAllowed = true;
        loadFromMenu (preset);
        endUndoStep();
    }

    void UndoFixture::step (bool next)
    {
        editor->presetLoadAllowed = true;
        PanelTest::mouseClick (next ? view().presetNextButton : view().presetPrevButton);
        waitForPresetReads();
        endUndoStep();
    }

    void UndoFixture::drag (juce::Slider& knob, float upwards)
    {
        {
            PanelTest::SliderGesture gesture (knob);
            gesture.moveBy (0.0f, -upwards);
        }

        endUndoStep();
    }

    juce::Slider& UndoFixture::timeKnob()
    {
        return modePanel<SimpleDelayPanel> (view(), 0).timeKnob;
    }

    void UndoFixture::setInGain (float value)
    {
        processor->setParameterValue (inGainRow, value);
        endUndoStep();
    }

    float UndoFixture::inGain()
    {
        return normalisedValue (*processor, inGainId);
    }

    std::vector<double> UndoFixture::snapshot (const char* child)
    {
        std::vector<double> values;

        // Read in parameterIds order, so index inGainRow lines up with the values. A missing child
        // or property reads as 0.
        for (const auto& id : processor->parameterIds)
            values.push_back ((double) processor->snapshotTree.getChildWithName (child)[juce::Identifier (id)]);

        return values;
    }

    Held UndoFixture::held()
    {
        MessageLoop::drain();
        // Taken under stateLock so the values, name, path and snapshots come from one moment.
        const juce::ScopedLock lock (processor->stateLock);
        return { allNormalisedValues (*processor), processor->presetName.toString(), processor->currentPresetPath,
                 processor->snapshot_index.toString().getIntValue(), snapshot ("snap_a"), snapshot ("snap_b"),
                 view().presetButton.getButtonText(), view().copyButton.getButtonText(), view().compareButton.getToggleState() };
    }

    juce::String UndoFixture::stateText()
    {
        MessageLoop::drain();
        return processor->createStateXml().toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    std::map<juce::String, juce::String> UndoFixture::presetFiles()
    {
        std::map<juce::String, juce::String> files;

        // Searched recursively and keyed by full path, so files in subfolders count too.
        for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, true))
            files[file.getFullPathName()] = file.loadFileAsString();

        return files;
    }

    void UndoFixture::holdAAndB()
    {
        setInGain (0.4f);
        clickCompare();
        setInGain (0.8f);
        clickCompare();
        clickCompare();
        // These asserts return only from holdAAndB; the calling test continues after a failure
        // here.
        ASSERT_EQ (processor->snapshot_index.toString().getIntValue(), 1);
        ASSERT_FLOAT_EQ (inGain(), 0.8f);
        ASSERT_FLOAT_EQ ((float) snapshot ("snap_a")[inGainRow], 0.4f);
        ASSERT_FLOAT_EQ ((float) snapshot ("snap_b")[inGainRow], 0.8f);
    }
}

#include "EditorTestSupport.h"

#include "gui/framework/ParameterBinding.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/Tavrel_GuiMain.h"
#include "plugin/PluginStateFormat.h"

#include <functional>

using namespace EditorTest;

// What one click of Undo takes back after what a user does: a whole drag however slowly it goes,
// and each load, recall and reset on its own.
namespace
{
    class UndoSteps : public EditorFixture
    {
    protected:
        UndoSteps()
        {
            editor->setSize (1030, 490);
            startHistoryHere();
        }

        // The start-up changes closed and forgotten.
        void startHistoryHere()
        {
            endUndoStep();
            processor->undoManager->clearUndoHistory();
        }

        Tavrel_GuiMain& view()    { return *editor->guiMain; }

        void clickUndo()    { PanelTest::mouseClick (view().undoButton); }

        std::vector<float> values()    { return allNormalisedValues (*processor); }

        // Up and to the right on a knob, to the right on a horizontal slider.
        static juce::Point<float> upwards (juce::Slider& slider, float pixels)
        {
            return slider.isRotary() ? juce::Point<float> (pixels / 2.0f, -pixels / 2.0f) : juce::Point<float> (pixels, 0.0f);
        }

        // Pressed on the slider's thumb (anywhere on a knob).
        static PanelTest::SliderGesture press (juce::Slider& slider)
        {
            const auto centre = slider.getLocalBounds().getCentre().toFloat();
            const auto x = slider.isRotary() ? centre.x : (float) slider.getPositionOfValue (slider.getValue());
            return PanelTest::SliderGesture (slider, { x, centre.y });
        }

        // A user's slow drag: 20 moves 100 ms apart, the mouse resting between them, then released.
        static void dragSlowly (juce::Slider& slider, float pixels)
        {
            auto drag = press (slider);

            for (int move = 1; move <= 20; ++move)
            {
                MessageLoop::pumpFor (100);
                const auto by = upwards (slider, pixels * (float) move / 20.0f);
                drag.moveBy (by.x, by.y);
            }
        }
    };
}

TEST_F (UndoSteps, ASlowDragIsOneStep)
{
    // No linear slider of the editor carries one of the plug-in's parameters; this one stands for
    // them, bound as the panels bind theirs.
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    linear.setBounds (0, 0, 200, 24);
    const auto linearAttachment = ParameterBinding::bindSlider (*processor->valueTreeState, "delaymain_pan", linear);

    struct Case
    {
        const char* name;
        juce::Slider& slider;
        const char* id;
    };

    const Case cases[] = {
        { "feedback Level knob", view().delayPanel->modePanels[0]->feedbackKnob, "delayshared_feedback" },
        { "linear slider", linear, "delaymain_pan" },
    };

    for (const auto& c : cases)
    {
        startHistoryHere();
        const auto atStart = normalisedValue (*processor, c.id);

        // A quick drag down first, a step of its own.
        {
            auto drag = press (c.slider);
            const auto by = upwards (c.slider, -20.0f);
            drag.moveBy (by.x, by.y);
        }
        endUndoStep();
        const auto beforeSlowDrag = normalisedValue (*processor, c.id);
        ASSERT_NE (beforeSlowDrag, atStart) << c.name;

        dragSlowly (c.slider, 60.0f);
        ASSERT_NE (normalisedValue (*processor, c.id), beforeSlowDrag) << c.name;

        clickUndo();
        EXPECT_EQ (normalisedValue (*processor, c.id), beforeSlowDrag) << c.name << ": one Undo takes back the whole slow drag";
        clickUndo();
        EXPECT_EQ (normalisedValue (*processor, c.id), atStart) << c.name << ": the second the quick drag";
    }
}

TEST_F (UndoSteps, ASwitchClickAndAPresetLoadTwoSecondsLaterAreTwoSteps)
{
    const auto preset = writePresetFile (presetFolder().getChildFile ("Wide.vekpreset"), "Wide",
                                         { { "output_wet", 0.3 }, { "input_drive", 0.6 } });
    const auto atStart = values();

    PanelTest::mouseClick (view().outputPanel->limitButton);
    const auto limited = values();
    ASSERT_EQ (normalisedValue (*processor, "output_limit"), 1.0f);

    MessageLoop::pumpFor (2000);
    loadFromMenu (preset);
    ASSERT_FLOAT_EQ (normalisedValue (*processor, "output_wet"), 0.3f);

    clickUndo();
    EXPECT_EQ (values(), limited) << "the first Undo takes back the load alone";
    clickUndo();
    EXPECT_EQ (values(), atStart) << "the second the click on Limit";
}

// Each of these is a step of its own, apart from a click just before it and one just after it.
TEST_F (UndoSteps, LoadsRecallsAndInitialisingAreStepsOfTheirOwn)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };

    // The busy time after a load ignores compare clicks: the recall goes first.
    const Case cases[] = {
        { "snapshot recall", [this] { PanelTest::mouseClick (view().compareButton); } },
        { "Initialize All Param Values", [this] { editor->handleMenuResult (VekMainMenuHandler::initializeItem); } },
        { "preset load", [this]
          {
              editor->presetLoadAllowed = true;
              loadFromMenu (writePresetFile (presetFolder().getChildFile ("Dark.vekpreset"), "Dark",
                                             { { "input_drive", 0.2 }, { "lofi_onoff", 0.0 } }));
          } },
        { "host state load", [this]
          {
              auto state = processor->createStateXml();
              state.setAttribute ("input_drive", 0.4);
              state.setAttribute ("lofi_onoff", 0.0);
              juce::MemoryBlock block;
              PluginStateFormat::writeBlock (state, block);
              processor->setStateInformation (block.getData(), (int) block.getSize());
          } },
    };

    for (const auto& c : cases)
    {
        startHistoryHere();
        processor->setParameterValue (1, 0.7f); // input_drive
        endUndoStep();
        const auto atStart = values();

        PanelTest::mouseClick (view().lofiFxPanel->onOffButton);
        const auto clicked = values();
        c.act();
        const auto acted = values();
        PanelTest::mouseClick (view().duckerPanel->onOffButton);
        ASSERT_NE (acted, clicked) << c.name;
        ASSERT_NE (values(), acted) << c.name;

        clickUndo();
        EXPECT_EQ (values(), acted) << c.name << ": the first Undo takes back the click after it";
        clickUndo();
        EXPECT_EQ (values(), clicked) << c.name << ": the second takes it back";
        clickUndo();
        EXPECT_EQ (values(), atStart) << c.name << ": the third the click before it";

        // Back to snapshot A for the next case.
        view().compareButton.setToggleState (false, juce::dontSendNotification);
        processor->setSnapshotIndex (0);
    }
}

TEST_F (UndoSteps, AnEditorClosedInTheMiddleOfADragLeavesNoGestureOpen)
{
    auto& knob = view().delayPanel->modePanels[0]->feedbackKnob;
    PanelTest::SliderGesture drag (knob);
    drag.moveBy (10.0f, -10.0f);
    drag.forgetWithoutRelease();
    closeEditor();

    // Host changes more than 50 ms apart are two steps again.
    setFromHost (*processor, "input_drive", 0.3f);
    endUndoStep();
    setFromHost (*processor, "input_drive", 0.6f);
    endUndoStep();

    ASSERT_TRUE (processor->undo());
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_drive"), 0.3f);
}

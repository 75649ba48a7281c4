/*
 * Checks that every bound control in the three bottom sections is wired to its own parameter in
 * both directions. A user's move writes that one parameter and no other. Host automation, from the
 * message thread or another thread, a state load, a preset file and undo each show up on the
 * control. The tests also check the knob defaults and text formats, the switches' start states,
 * the lock toggle that is not a parameter, the inert modulation knobs, and the click and opacity
 * settings.
 */
#include "BottomSectionsSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace PanelTest;
using namespace BottomSectionsTest;

namespace
{
    // A value the control can show that differs from what it shows now.
    float otherValue (const Control& control, Sections& sections, float knobValue)
    {
        // For a knob, the target is knobValue unless the knob already shows that value. For
        // example, a shown 0.3 with knobValue 0.3 gives 0.7.
        const auto shown = shownValue (control, sections);
        // For a switch, the target is the opposite side: a shown value above 0.5 gives 0, and
        // anything else gives 1.
        return control.kind == Kind::knob ? (std::abs (shown - knobValue) < 0.01f ? 1.0f - knobValue : knobValue)
                                          : (shown > 0.5f ? 0.0f : 1.0f);
    }

    // The normalised values of every parameter except the one named by id, so the caller can
    // compare all the others before and after a move.
    std::vector<float> valuesExcept (Rig& rig, const char* id)
    {
        auto values = rig.allNormalisedValues();
        const auto index = rig.parameter (id).getParameterIndex();
        // This relies on allNormalisedValues listing parameters in parameter-index order; the
        // entry at that index is removed.
        values.erase (values.begin() + index);
        return values;
    }
}

TEST (SectionBinding, EveryControlMovesItsOwnParameterOnly)
{
    Rig rig;
    Sections sections (rig);
    MessageLoop::drain();

    for (const auto& control : boundControls())
    {
        const auto before = rig.normalisedValue (control.id);
        const auto others = valuesExcept (rig, control.id);

        moveByUser (control, sections);

        // The move must change the parameter, and the parameter must then equal what the control
        // shows.
        EXPECT_NE (rig.normalisedValue (control.id), before) << control.id;
        EXPECT_FLOAT_EQ (rig.normalisedValue (control.id), shownValue (control, sections)) << control.id;
        // Every other parameter must be left exactly as it was.
        EXPECT_EQ (valuesExcept (rig, control.id), others) << control.id;
    }

    // No assertion may have fired in the processor during any of the moves.
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SectionBinding, EveryControlFollowsTheHostStateLoadsPresetLoadsAndUndo)
{
    Rig rig;
    Sections sections (rig);
    const auto folder = createUniqueTemporaryFolder ("tavrel-sections");
    MessageLoop::drain();

    for (const auto& control : boundControls())
    {
        // Host automation, on the message thread and from another thread.
        auto value = otherValue (control, sections, 0.3f);
        rig.setFromHost (control.id, value);
        EXPECT_TRUE (comesToShow (control, sections, value)) << "host";

        value = otherValue (control, sections, 0.7f);
        // The host write comes from a separate thread, which is joined before the check, so the
        // update must cross to the message thread.
        std::thread ([&] { rig.setFromHost (control.id, value); }).join();
        EXPECT_TRUE (comesToShow (control, sections, value)) << "host thread";

        // A host state, then a preset file, holding another value.
        value = otherValue (control, sections, 0.2f);
        rig.loadState ({ { control.id, value } });
        EXPECT_TRUE (comesToShow (control, sections, value)) << "state load";

        value = otherValue (control, sections, 0.9f);
        // A preset is the processor's current state XML with this one attribute changed, written
        // to a temporary file and loaded back.
        auto element = rig.processor.createStateXml();
        element.setAttribute (control.id, (double) value);
        const auto preset = folder.getChildFile ("preset.vekpreset");
        ASSERT_TRUE (element.writeTo (preset));
        EXPECT_TRUE (rig.processor.loadPresetFile (preset).accepted);
        EXPECT_TRUE (comesToShow (control, sections, value)) << "preset load";

        // A user's change, undone.
        MessageLoop::pumpFor (100);
        // The pumping above lets earlier changes settle, and clearing the history then leaves the
        // user's move as the only step that can be undone.
        rig.processor.undoManager->clearUndoHistory();
        const auto beforeUndo = shownValue (control, sections);
        moveByUser (control, sections);
        ASSERT_NE (shownValue (control, sections), beforeUndo) << control.id;
        // Undo only becomes possible once the move's transaction has been recorded, which may
        // happen later in the message loop.
        ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); })) << control.id;
        ASSERT_TRUE (rig.processor.undo()) << control.id;
        // After undo, both the control and the parameter must be back at the value shown before
        // the move.
        EXPECT_TRUE (comesToShow (control, sections, beforeUndo)) << "undo";
        EXPECT_FLOAT_EQ (rig.normalisedValue (control.id), beforeUndo) << control.id;
    }

    // Removes the temporary preset folder, together with the preset written into it.
    folder.deleteRecursively();
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SectionBinding, ADoubleClickReturnsAKnobToItsParameterDefault)
{
    struct Case { const char* id; double expected; };
    // The expected numbers are normalised defaults; the test reads the knob's value and the
    // parameter on the same 0 to 1 scale.
    const Case cases[] = {
        { "lofi_downsamp", 0.0 }, { "lofi_bitreduce", 0.0 },
        { "ducker_sens", 0.5 }, { "ducker_attack", 0.5 }, { "ducker_release", 0.5 },
        { "output_dry", 1.0 }, { "output_wet", 0.8 },
    };

    Rig rig;
    Sections sections (rig);

    for (const auto& c : cases)
    {
        const auto& control = *std::find_if (boundControls().begin(), boundControls().end(),
                                             [&c] (const Control& k) { return juce::String (k.id) == c.id; });
        auto& knob = dynamic_cast<juce::Slider&> (control.find (sections));
        // Moves away from the default first, to 0.37, so that the double-click has a change to
        // make.
        rig.setFromHost (c.id, 0.37f);
        MessageLoop::drain();

        doubleClick (knob);
        MessageLoop::drain();
        EXPECT_FLOAT_EQ ((float) knob.getValue(), (float) c.expected) << c.id;
        // The double-click must also write the default through to the parameter, not only move the
        // knob.
        EXPECT_FLOAT_EQ (rig.normalisedValue (c.id), (float) c.expected) << c.id;
    }
}

TEST (SectionBinding, KnobsShowTheirValuesInTheirOwnFormats)
{
    Rig rig;
    Sections sections (rig);

    // The kind field is compared with each knob's displayKind, and text is what getTextFromValue
    // gives for value.
    struct Case { Tavrel_PopupSlider& knob; const char* name; int kind; double value; const char* text; };
    const Case cases[] = {
        { sections.lofi->downSampKnob, "Down Samp", 10, 0.5, "50" },
        { sections.lofi->bitReduceKnob, "Bit Reduce", 9, 0.0, "16 Bit" },
        { sections.ducker->sensKnob, "Sens", 28, 0.25, "25 %" },
        { sections.ducker->attackKnob, "Attack", 29, 0.5, "93.8 ms" },
        { sections.ducker->releaseKnob, "Release", 30, 0.5, "414.5 ms" },
        { sections.output->dryKnob, "Dry", 32, 0.8, "52 %" },
        { sections.output->wetKnob, "Wet", 32, 0.8, "52 %" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.knob.getName(), c.name);
        EXPECT_EQ (c.knob.displayKind, c.kind) << c.name;
        // For example, Wet and Dry share a format: 0.8 reads as "52 %" for both.
        EXPECT_EQ (c.knob.getTextFromValue (c.value), c.text) << c.name;
        EXPECT_TRUE (c.knob.isVisible()) << c.name;
    }
}

TEST (SectionBinding, SwitchesStartOnTheirParameters)
{
    Rig rig;
    Sections sections (rig);
    MessageLoop::drain();

    // Defaults: lo-fi after the delay, the ducker keyed from the output.
    EXPECT_EQ (sections.lofi->prePostTab->getCurrentIndex(), 1);
    // Post is tab index 1 and is lit, and Pre is unlit.
    EXPECT_TRUE (findButton (*sections.lofi->prePostTab, "Post")->getToggleState());
    EXPECT_FALSE (findButton (*sections.lofi->prePostTab, "Pre")->getToggleState());
    EXPECT_TRUE (sections.ducker->sourceButton.getToggleState());

    click (*findButton (*sections.lofi->prePostTab, "Pre"));
    // Clicking Pre writes 0 to lofi_prepost; clicking the source button turns it off and writes 0
    // to ducker_source.
    EXPECT_EQ (rig.normalisedValue ("lofi_prepost"), 0.0f);
    click (sections.ducker->sourceButton);
    EXPECT_EQ (rig.normalisedValue ("ducker_source"), 0.0f);
    EXPECT_FALSE (sections.ducker->sourceButton.getToggleState());

    // Clicking the lit button again writes nothing.
    click (*findButton (*sections.lofi->prePostTab, "Pre"));
    // The parameter stays at 0 after a second click on the lit Pre button.
    EXPECT_EQ (rig.normalisedValue ("lofi_prepost"), 0.0f);

    // A section built on the changed parameters shows them from the start.
    Sections reopened (rig);
    // A new set of sections built on the same rig starts on Pre with the source off, without any
    // click.
    EXPECT_EQ (reopened.lofi->prePostTab->getCurrentIndex(), 0);
    EXPECT_TRUE (findButton (*reopened.lofi->prePostTab, "Pre")->getToggleState());
    EXPECT_FALSE (reopened.ducker->sourceButton.getToggleState());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SectionBinding, TheLockToggleReportsOnlyClicksAndStartsSilently)
{
    // Runs once with the lock starting on and once with it off.
    for (const bool locked : { true, false })
    {
        Rig rig;
        Sections sections (rig, locked);
        auto& lock = sections.output->lockButton;
        MessageLoop::drain();

        EXPECT_EQ (lock.getComponentID(), "outLock");
        EXPECT_EQ (lock.getToggleState(), locked);
        // Neither building the sections nor draining the queue may send a report to the lock
        // listener.
        EXPECT_TRUE (sections.lockListener.ids.isEmpty()) << "opening reports nothing";

        const auto values = rig.allNormalisedValues();
        click (lock);
        // One click gives exactly one report, carrying the lock's component ID and the new state.
        EXPECT_EQ (sections.lockListener.ids, juce::StringArray ("outLock"));
        EXPECT_EQ (sections.lockListener.states, std::vector<bool> { ! locked });
        // No parameter value changes when the lock is clicked.
        EXPECT_EQ (rig.allNormalisedValues(), values) << "the lock is no parameter";

        // A state load that changes the processor's lock does not move the toggle.
        auto element = rig.processor.createStateXml();
        // The loaded state sets outLock back to the value it started with, which now differs from
        // the toggle.
        element.setAttribute ("outLock", locked ? 1 : 0);
        rig.processor.readStateXml (&element);
        MessageLoop::drain();
        // The toggle keeps the state from the click and does not follow the loaded state.
        EXPECT_EQ (lock.getToggleState(), ! locked);
    }
}

TEST (SectionBinding, TheModulationKnobsOfTheOutputAreInertAndHidden)
{
    Rig rig;
    Sections sections (rig);
    auto& output = *sections.output;
    const auto values = rig.allNormalisedValues();

    for (auto* knob : { &output.dryModKnob1, &output.dryModKnob2, &output.wetModKnob1, &output.wetModKnob2 })
    {
        // These knobs are laid out with empty bounds, so they never show.
        EXPECT_TRUE (knob->getBounds().isEmpty());
        EXPECT_EQ (knob->getRange(), juce::Range<double> (0.0, 1.0));
        EXPECT_EQ (knob->getDoubleClickReturnValue(), 0.5);

        // A programmatic change followed by a double-click must write no parameter.
        knob->setValue (0.9, juce::sendNotificationSync);
        doubleClick (*knob);
    }

    MessageLoop::drain();
    // All parameters are still at the values taken before the four knobs were touched.
    EXPECT_EQ (rig.allNormalisedValues(), values);
    EXPECT_EQ (output.dryModKnob1.getName(), "1");
    EXPECT_EQ (output.dryModKnob2.getName(), "2");
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (SectionBinding, TheCaptionTakesNoClicksAndEveryPanelIsOpaque)
{
    Rig rig;
    Sections sections (rig);

    bool interceptsSelf = true, interceptsChildren = true;
    // The caption must pass clicks on to whatever lies under it, both for itself and for any
    // children.
    sections.ducker->sourceLabel.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
    EXPECT_EQ (sections.ducker->sourceLabel.getText(), "Source Signal >> ");

    // Each panel, the switch plate and the meter must report itself as opaque.
    for (auto* panel : std::initializer_list<juce::Component*> { sections.lofi.get(), sections.lofi->prePostTab.get(),
                                                                 sections.ducker.get(), sections.output.get(),
                                                                 &sections.output->levelMeter })
        EXPECT_TRUE (panel->isOpaque());
}

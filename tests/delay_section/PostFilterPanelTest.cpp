/*
 * Checks the post-filter panel: its split into a sub-panel area above a four-button type tab, the
 * grid of the tab and of the HP/LP knobs, and that the tab's buttons are display-only. It also
 * checks how the shown type follows host writes, state loads and undo, and how the HP/LP knobs
 * bind to their parameters. The filter type parameter decides which sub-panel is visible and which
 * tab button is lit. The helpers below turn type indices into normalised values, count the visible
 * sub-panels, and wait until the panel's type, the tab's index and its lit button agree.
 */
#include "SectionTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/Tavrel_MasterEqPanelMain.h"

using namespace PanelTest;
using namespace SectionTest;

namespace
{
    using R = juce::Rectangle<int>;

    float typeValue (Rig& rig, int type)
    {
        // Maps a plain type index through the parameter's own range to the normalised value a host
        // would send.
        return rig.parameter ("postfilter_filtertype").convertTo0to1 ((float) type);
    }

    // The sub-panels that are visible.
    int visibleSubPanels (Tavrel_MasterEqPanelMain& panel)
    {
        int n = 0;

        // Types without a sub-panel give null and are skipped, so the count covers only built
        // sub-panels.
        for (int type = 0; type < Tavrel_MasterEqPanelMain::numFilterTypes; ++type)
            if (auto* sub = panel.subPanelOfType (type))
                n += sub->isVisible() ? 1 : 0;

        return n;
    }

    bool showsType (Tavrel_MasterEqPanelMain& panel, int type)
    {
        // All three views must agree: the panel's own filterType, the tab's current index and its
        // single lit button.
        return MessageLoop::pumpUntil ([&] {
            return panel.filterType == type && panel.typeTab->getCurrentIndex() == type && litIndex (*panel.typeTab) == type;
        });
    }
}

TEST (PostFilterPanel, LaysOutTheSubPanelAreaAndTheTypeTab)
{
    struct Case { int w, h; R area, tab; };
    // The sub-panel area takes the full width and three quarters of the height: 248 gives 186, and
    // 99 gives 74.25, kept as 74. The tab sits in the strip beneath.
    const Case cases[] = {
        { 178, 248, { 0, 0, 178, 186 }, { 12, 193, 154, 53 } },
        { 100, 100, { 0, 0, 100, 75 }, { 7, 78, 86, 21 } },
        { 356, 496, { 0, 0, 356, 372 }, { 24, 386, 308, 106 } },
        { 71, 99, { 0, 0, 71, 74 }, { 4, 77, 63, 22 } },
        { 0, 0, {}, {} },
    };

    Rig rig;
    Tavrel_MasterEqPanelMain panel (rig.state());

    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (panel.subPanelArea, c.area) << size;
        EXPECT_EQ (panel.hpLpPanel->getBounds(), c.area) << size;
        EXPECT_EQ (panel.typeTab->getBounds(), c.tab) << size;
    }
}

TEST (PostFilterPanel, TypeTabAndHpLpKnobsAtExampleSizes)
{
    struct TabCase { int w, h; R b0, b1, b2, b3; };
    // The buttons form a 2 × 2 grid pinned to the corners. The right column starts at width minus
    // button width (154 − 76 = 78) and the bottom row at height minus button height (53 − 25 =
    // 28), which leaves the gaps between them. At 1 × 1 the buttons shrink to nothing at those
    // corner offsets.
    const TabCase tabCases[] = {
        { 154, 53, { 0, 0, 76, 25 }, { 78, 0, 76, 25 }, { 0, 28, 76, 25 }, { 78, 28, 76, 25 } },
        { 308, 107, { 0, 0, 153, 52 }, { 155, 0, 153, 52 }, { 0, 55, 153, 52 }, { 155, 55, 153, 52 } },
        { 61, 22, { 0, 0, 29, 10 }, { 32, 0, 29, 10 }, { 0, 12, 29, 10 }, { 32, 12, 29, 10 } },
        { 1, 1, { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 1, 1, 0, 0 } },
    };

    struct KnobCase { int w, h; R loCut, hiCut; };
    const KnobCase knobCases[] = {
        { 178, 186, { 9, 39, 68, 88 }, { 101, 39, 68, 88 } },
        { 356, 372, { 18, 78, 135, 175 }, { 204, 78, 135, 175 } },
        { 71, 74, { 4, 16, 27, 35 }, { 41, 16, 27, 35 } },
        { 0, 0, {}, {} },
    };

    Rig rig;
    Tavrel_MasterEqPanelMain panel (rig.state());
    // The tab and the HP/LP panel are resized on their own here, apart from the parent's layout.
    auto& tab = *panel.typeTab;

    for (const auto& c : tabCases)
    {
        tab.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (tab.tabButtons[0]->getBounds(), c.b0) << size;
        EXPECT_EQ (tab.tabButtons[1]->getBounds(), c.b1) << size;
        EXPECT_EQ (tab.tabButtons[2]->getBounds(), c.b2) << size;
        EXPECT_EQ (tab.tabButtons[3]->getBounds(), c.b3) << size;
    }

    auto& hpLp = *panel.hpLpPanel;

    for (const auto& c : knobCases)
    {
        hpLp.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (hpLp.loCutKnob.getBounds(), c.loCut) << size;
        EXPECT_EQ (hpLp.hiCutKnob.getBounds(), c.hiCut) << size;
    }
}

TEST (PostFilterPanel, TheTypeTabShowsHpLpAndThreeBlanksAndTakesNoMouse)
{
    Rig rig;
    auto panel = build<Tavrel_MasterEqPanelMain> (178, 248, rig.state());
    // getComponentAt finds nothing in an invisible root, so the panel is shown before mouseClickAt
    // is used.
    panel->setVisible (true);
    auto& tab = *panel->typeTab;
    const char* const texts[] = { "HP/LP", "----", "----", "----" };

    for (int i = 0; i < 4; ++i)
    {
        auto& button = *tab.tabButtons[i];
        EXPECT_EQ (button.getButtonText(), texts[i]);
        // All four buttons share radio group 1002, so turning one on turns the others off.
        EXPECT_EQ (button.getRadioGroupId(), 1002);
        EXPECT_EQ (&button.getLookAndFeel(), &tab.filterModeButton2Look);
        EXPECT_EQ (button.getConnectedEdgeFlags(), 0);
        // The on and off fills both have zero alpha.
        EXPECT_TRUE (hasButtonColours (button, 0x0012876F, 0x00252525, 0xFF35E3C1, 0xFF525252));
    }

    EXPECT_EQ (litButtons (tab), juce::StringArray ("HP/LP"));
    EXPECT_TRUE (tab.choiceSlider.getName().isEmpty());
    // The four types map onto a choice slider that runs from 0 to 3.
    EXPECT_EQ (tab.choiceSlider.getMaximum(), 3.0);
    EXPECT_TRUE (tab.isOpaque());

    // Clicks on the buttons, and a drag over the tab, land on the tab and change nothing.
    WriteCounter counter (rig.parameter ("postfilter_filtertype"));

    // mouseClickAt returns the component the hit test chose. Getting the tab itself, not a button,
    // means the buttons let the mouse through to it.
    for (auto* button : tab.tabButtons)
        EXPECT_EQ (mouseClickAt (*panel, *button), &tab) << button->getButtonText();

    EXPECT_EQ (litButtons (tab), juce::StringArray ("HP/LP"));
    // No write reached the filter type, so none of the clicks selected anything.
    EXPECT_EQ (counter.writes.load(), 0);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PostFilterPanel, FollowsTheFilterTypeFromHostLoadsAndUndo)
{
    Rig rig;
    auto panel = build<Tavrel_MasterEqPanelMain> (178, 248, rig.state());

    EXPECT_TRUE (panel->hpLpPanel->isVisible());
    EXPECT_EQ (panel->hpLpPanel->getBounds(), R (0, 0, 178, 186));
    EXPECT_EQ (visibleSubPanels (*panel), 1);

    // Types 1 to 3 light their blank button and show no sub-panel until theirs are built.
    for (const auto type : { 1, 2, 3, 0 })
    {
        // The write comes from another thread and is joined, so the panel must pick the change up
        // through the message loop that showsType pumps.
        std::thread ([&] { rig.setFromHost ("postfilter_filtertype", typeValue (rig, type)); }).join();
        EXPECT_TRUE (showsType (*panel, type)) << type;
        // Only type 0 shows the HP/LP panel.
        EXPECT_EQ (panel->hpLpPanel->isVisible(), type == 0) << type;
        // There is one visible sub-panel when the type has one built, and none otherwise.
        EXPECT_EQ (visibleSubPanels (*panel), panel->subPanelOfType (type) != nullptr ? 1 : 0) << type;
        EXPECT_EQ (rig.plainValue ("postfilter_filtertype"), (float) type) << "lighting a button writes nothing back";
    }

    rig.loadState ({ { "postfilter_filtertype", typeValue (rig, 2) } });
    EXPECT_TRUE (showsType (*panel, 2)) << "state load";
    EXPECT_FALSE (panel->hpLpPanel->isVisible());

    rig.loadState ({ { "postfilter_filtertype", 0.0f } });
    EXPECT_TRUE (showsType (*panel, 0)) << "state load";
    EXPECT_TRUE (panel->hpLpPanel->isVisible());

    // Earlier changes settle before the history is cleared, so the undo below reverts only the
    // next change.
    MessageLoop::pumpFor (80);
    rig.processor.undoManager->clearUndoHistory();
    // This writes by parameter index through the processor. The wait below needs the undo manager
    // to have recorded the write before undo is tried.
    rig.processor.setParameterValue (19, typeValue (rig, 3));
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); }));
    EXPECT_TRUE (showsType (*panel, 3));
    MessageLoop::pumpFor (80);
    ASSERT_TRUE (rig.processor.undo());
    // Undo returns the panel to type 0, the value before the only step in the cleared history.
    EXPECT_TRUE (showsType (*panel, 0)) << "undo";
    EXPECT_TRUE (panel->hpLpPanel->isVisible());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PostFilterPanel, OpensOnAStoredTypeWithoutTouchingItBeforeItIsBuilt)
{
    // Each type gets a fresh rig, and the stored type is set before the panel exists.
    for (const auto type : { 0, 1, 2, 3 })
    {
        Rig rig;
        rig.setFromHost ("postfilter_filtertype", typeValue (rig, type));
        // Counting starts after the setup write, so only writes made by the panel count.
        WriteCounter counter (rig.parameter ("postfilter_filtertype"));

        Tavrel_MasterEqPanelMain panel (rig.state());
        // The constructor reads the stored type at once and lights that type's button.
        EXPECT_EQ (panel.filterType, type);
        EXPECT_EQ (litIndex (*panel.typeTab), type);

        // Before the first layout every sub-panel is visible with zero size.
        EXPECT_TRUE (panel.hpLpPanel->isVisible());
        EXPECT_TRUE (panel.hpLpPanel->getBounds().isEmpty());

        panel.setSize (178, 248);
        // The first layout applies visibility: the HP/LP panel stays shown only for type 0.
        EXPECT_EQ (panel.hpLpPanel->isVisible(), type == 0) << type;
        EXPECT_TRUE (showsType (panel, type)) << type;
        MessageLoop::drain();
        EXPECT_EQ (counter.writes.load(), 0) << type;
        EXPECT_EQ (rig.assertionCount(), 0);
    }
}

TEST (PostFilterPanel, HpLpKnobsMoveTheirParametersAndReturnToTheirDefaults)
{
    Rig rig;
    auto panel = build<Tavrel_MasterEqPanelMain> (178, 248, rig.state());
    auto& hpLp = *panel->hpLpPanel;

    struct Case { Tavrel_PopupSlider* knob; const char* name; int kind; double doubleClick; const char* text; };
    // Double-clicking sends Lo Cut to 0 and Hi Cut to 1, whose texts read 0 and 100.
    const Case cases[] = { { &hpLp.loCutKnob, "Lo Cut", 11, 0.0, "0" }, { &hpLp.hiCutKnob, "Hi Cut", 12, 1.0, "100" } };

    for (const auto& c : cases)
    {
        auto& knob = *c.knob;
        EXPECT_EQ (knob.getName(), c.name);
        EXPECT_EQ (knob.displayKind, c.kind);
        EXPECT_EQ (&knob.getLookAndFeel(), &hpLp.delayPanelParamKnobUniTypeLook);
        EXPECT_TRUE (hasKnobColours (knob, 0xFF434343, 0xFF62EACE, 0xFFCFCFCF, 0xFF565656));

        knob.setValue (0.4);
        doubleClick (knob);
        EXPECT_EQ (knob.getValue(), c.doubleClick) << c.name;
        EXPECT_EQ (knob.getTextFromValue (knob.getValue()), c.text) << c.name;
    }

    expectControlsFollowTheirParameters (rig, {
        { &hpLp.loCutKnob, "postfilter_hplp_locut" }, { &hpLp.hiCutKnob, "postfilter_hplp_hicut" },
    });
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PostFilterPanel, PaintsTheTabOnADarkRoundedField)
{
    Rig rig;
    auto panel = build<Tavrel_MasterEqPanelMain> (178, 248, rig.state());
    const auto tab = DrawingTest::snapshot (*panel->typeTab);

    // At 154 × 53 the gaps span x 76–77 and y 25–27, so (77, 26) lies where both gaps meet and
    // shows the dark field.
    EXPECT_TRUE (DrawingTest::pixelIs (tab, 77, 26, juce::Colour (0xFF151515))) << "between the buttons";
    // The corner pixel shows the panel grey, within a tolerance of 24, where the rounded field
    // leaves the corner uncovered.
    EXPECT_TRUE (DrawingTest::pixelIs (tab, 0, 0, juce::Colour (0xFF323232), 24)) << "the rounded corner";

    const auto whole = DrawingTest::snapshot (*panel);
    // At 178 × 248, (2, 190) lies below the area's bottom at 186 and left of the tab at x 12, so
    // it shows the section grey.
    EXPECT_TRUE (DrawingTest::pixelIs (whole, 2, 190, juce::Colour (0xFF323232)));
}

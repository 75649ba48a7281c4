/*
 * Checks what the panel base class gives every panel before any subclass adds to it. Two minimal
 * subclasses are used. It tests the palette and size ratios a fresh panel carries, and that a
 * panel overriding nothing lays out, paints and handles nothing. It also tests that each panel
 * object holds look objects and a palette of its own, and that a queued asynchronous refresh is
 * dropped with its panel and coalesced when queued twice.
 */
#include "common/DrawingTestSupport.h"
#include "common/PanelTestSupport.h"
#include "gui/framework/Tavrel_GuiCommon.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace
{
    // A panel that overrides none of the base's operations.
    struct BarePanel : public Tavrel_GuiCommon {};

    // Counts its asynchronous refreshes in a counter that outlives it.
    struct RefreshingPanel : public Tavrel_GuiCommon
    {
        // The counter is held by reference so the count outlives the panel and can still be read
        // after the panel's scope has closed.
        explicit RefreshingPanel (int& counter) : refreshes (counter) {}
        void handleAsyncUpdate() override { ++refreshes; }
        int& refreshes;
    };
}

TEST (PanelBase, PaletteHoldsTheThirtySevenColoursInOrder)
{
    const juce::uint32 expected[] = {
        0xFF1D1D1D, 0xFF159D82, 0xFF2F2F2F, 0xFF414141, 0xFFD5D5D5, 0xFF323232, 0xFF0F0F0F, 0xFF303030,
        0xFF2C2C2C, 0xFFDFDFDF, 0x3762EACE, 0x1B35E3C1, 0xFF35E3C1, 0xC035E3C1, 0xFF121212, 0xFF292929,
        0xFFA2A2A2, 0xFF454545, 0xFF303030, 0xFF404040, 0xFF62EACE, 0xFF565656, 0xFFD5D5D5, 0xFF434343,
        0xFF3F3F3F, 0xFF22FFD9, 0xFF22FFD9, 0xFFDDDDDD, 0xFFDDDDDD, 0xFF535353, 0xFF181818, 0xFF62EACE,
        0xFF474747, 0xFF252525, 0xFF78EDD5, 0xFF434343, 0xFF151515,
    };

    BarePanel panel;
    // ASSERT rather than EXPECT stops the test here, so the loop below never indexes past the end
    // of a shorter palette.
    ASSERT_EQ (panel.colourPalette.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (panel.colourPalette[i].getARGB(), expected[i]) << "palette colour " << i;

    EXPECT_FLOAT_EQ (panel.headerHeightRatio, 0.18f);
    EXPECT_FLOAT_EQ (panel.knobHeightRatio, 1.3f);
}

TEST (PanelBase, ABarePanelDrawsLaysOutAndHandlesNothing)
{
    Rig rig;
    BarePanel panel;
    juce::Slider slider;
    juce::TextButton button ("b");
    slider.addListener (&panel);
    button.addListener (&panel);
    panel.addAndMakeVisible (slider);
    panel.addAndMakeVisible (button);

    // Resizing runs the layout; a bare panel places neither child, so both keep the empty bounds
    // checked below.
    panel.setSize (80, 40);
    slider.setValue (3.0);
    button.triggerClick();
    // Draining runs anything the value change or the click queued, so a handler that posted work
    // would have acted before the checks.
    MessageLoop::drain();

    EXPECT_TRUE (slider.getBounds().isEmpty());
    EXPECT_TRUE (button.getBounds().isEmpty());
    EXPECT_EQ (DrawingTest::countPainted (DrawingTest::snapshot (panel)), 0);
    EXPECT_FALSE (panel.isOpaque());
    EXPECT_TRUE (panel.getName().isEmpty());
    EXPECT_TRUE (panel.getComponentID().isEmpty());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PanelBase, EveryPanelOwnsItsLooks)
{
    BarePanel first, second;
    // The addresses are compared: looks held as members of each panel differ between two panels,
    // while shared ones would compare equal.
    const juce::LookAndFeel* firstLooks[] = { &first.panelSectionLabelLook, &first.ctrlSliderLook,
                                              &first.delayPanelFlatKnobUniLook, &first.lockButtonLook };
    const juce::LookAndFeel* secondLooks[] = { &second.panelSectionLabelLook, &second.ctrlSliderLook,
                                               &second.delayPanelFlatKnobUniLook, &second.lockButtonLook };

    for (size_t i = 0; i < std::size (firstLooks); ++i)
        EXPECT_NE (firstLooks[i], secondLooks[i]) << i;

    // Each panel object also carries a copy of the palette of its own.
    first.colourPalette[0] = juce::Colours::red;
    // 0xFF1D1D1D is entry 0 of the expected table above; the second panel still holding it shows
    // the write to the first landed in a per-object copy.
    EXPECT_EQ (second.colourPalette[0].getARGB(), 0xFF1D1D1Du);
}

TEST (PanelBase, DestroyingAPanelCancelsItsPendingRefresh)
{
    int refreshes = 0;

    {
        RefreshingPanel panel (refreshes);
        panel.triggerAsyncUpdate();
    }

    // The panel has left its scope with its update still queued, so the count stays 0 only if
    // destruction withdrew the request.
    MessageLoop::drain();
    EXPECT_EQ (refreshes, 0);

    RefreshingPanel survivor (refreshes);
    survivor.triggerAsyncUpdate();
    survivor.triggerAsyncUpdate();
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return refreshes > 0; }));
    MessageLoop::drain();
    // Two triggers made before the loop runs collapse into one callback, so the count is exactly 1
    // even after everything is drained.
    EXPECT_EQ (refreshes, 1);
}

/*
 * Checks the PM delay time display on its own: its two readout labels start at "000", are centred
 * children that take no clicks, are laid out inside a one-pixel inset frame, and light their
 * segments over a dark painted field.
 */
#include "common/PanelTestSupport.h"
#include "gui/panels/PMDelay_TimeDispPanel.h"

#include <gtest/gtest.h>

using namespace PanelTest;

TEST (PMTimeDisplay, TwoCentredReadoutsShowingZeroes)
{
    PMDelay_TimeDispPanel display;

    for (auto* label : { &display.displayLabelA, &display.displayLabelB })
    {
        EXPECT_EQ (label->getText(), "000");
        EXPECT_EQ (&label->getLookAndFeel(), &display.pmDelayTimeDispLabelLook);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (label->getParentComponent(), &display);
        EXPECT_TRUE (label->isVisible());

        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    // Label A is the first child, and frameBounds stays empty until the display is first resized.
    EXPECT_EQ (display.getIndexOfChildComponent (&display.displayLabelA), 0);
    EXPECT_TRUE (display.frameBounds.isEmpty());
    EXPECT_TRUE (display.isOpaque());
}

TEST (PMTimeDisplay, BoundsAtExampleSizes)
{
    using R = juce::Rectangle<int>;
    // Each row gives a size, the frame inset one pixel on each side and both label bounds; the 1 x
    // 1 row shows that tiny sizes give zero-width labels and a zero-size frame rather than
    // negative ones.
    struct Case { int w, h; R frame, labelA, labelB; };
    const Case cases[] = {
        { 100, 30, { 1, 1, 98, 28 }, { 3, 0, 30, 30 }, { 67, 0, 30, 30 } },
        { 174, 24, { 1, 1, 172, 22 }, { 5, 0, 52, 24 }, { 117, 0, 52, 24 } },
        { 183, 27, { 1, 1, 181, 25 }, { 5, 0, 54, 27 }, { 124, 0, 54, 27 } },
        { 366, 54, { 1, 1, 364, 52 }, { 11, 0, 109, 54 }, { 246, 0, 109, 54 } },
        { 1, 1, { 1, 1, 0, 0 }, { 0, 0, 0, 1 }, { 1, 0, 0, 1 } },
    };

    PMDelay_TimeDispPanel display;

    for (const auto& c : cases)
    {
        display.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (display.frameBounds, c.frame.toFloat()) << size;
        EXPECT_EQ (display.displayLabelA.getBounds(), c.labelA) << size;
        EXPECT_EQ (display.displayLabelB.getBounds(), c.labelB) << size;
    }
}

TEST (PMTimeDisplay, DrawsADarkRoundedField)
{
    Rig rig;
    auto display = build<PMDelay_TimeDispPanel> (100, 30);
    const auto image = display->createComponentSnapshot (display->getLocalBounds(), false);

    // The corner pixel and the centre pixel pin the two painted colours of the field.
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xFF031613u);
    EXPECT_EQ (image.getPixelAt (50, 15).getARGB(), 0xFF094338u);

    // The readouts light their segments over the field.
    int lit = 0;

    // Counts bright green pixels over label A's area at 100 x 30 (x 3 to 32, per the bounds test);
    // more than 20 means its zeros are drawn.
    for (int x = 3; x < 33; ++x)
        for (int y = 0; y < 30; ++y)
            lit += image.getPixelAt (x, y).getGreen() > 0x80 ? 1 : 0;

    EXPECT_GT (lit, 20);
}

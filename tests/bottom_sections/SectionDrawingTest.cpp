#include "BottomSectionsSupport.h"

#include "common/DrawingTestSupport.h"

#include <gtest/gtest.h>

using namespace PanelTest;
using namespace BottomSectionsTest;

namespace
{
    const juce::Colour sectionFill (0xFF2F2F2F), bandFill (0xFF414141), titleColour (0xFFD5D5D5);

    // The band, the area below it and the title as the header draws them: the title alone,
    // drawn into its box on the band colour, matches the panel's pixels there.
    void expectHeader (juce::Component& panel, const char* title, int bandHeight, juce::Rectangle<int> titleBox, float fontHeight)
    {
        const auto image = DrawingTest::snapshot (panel);
        const auto w = panel.getWidth();

        EXPECT_TRUE (DrawingTest::pixelIs (image, w - 2, 0, bandFill)) << title;
        EXPECT_TRUE (DrawingTest::pixelIs (image, w - 2, bandHeight - 1, bandFill)) << title;
        EXPECT_TRUE (DrawingTest::pixelIs (image, w - 2, bandHeight, sectionFill)) << title;
        EXPECT_TRUE (DrawingTest::pixelIs (image, w - 2, panel.getHeight() - 1, sectionFill)) << title;

        const auto expected = DrawingTest::render (w, panel.getHeight(), [&] (juce::Graphics& g) {
            g.fillAll (bandFill);
            DrawingTest::drawText (g, title, "Robot Bold", fontHeight, titleColour, titleBox, juce::Justification::left);
        });

        EXPECT_GT (DrawingTest::countDifferences (expected, DrawingTest::render (w, panel.getHeight(), [] (juce::Graphics&) {}, bandFill), titleBox), 50) << title;
        EXPECT_EQ (DrawingTest::countDifferences (image, expected, titleBox), 0) << title;
    }
}

TEST (SectionDrawing, EachSectionDrawsItsHeaderBandAndTitle)
{
    Rig rig;
    Sections sections (rig);

    expectHeader (*sections.lofi, "LOFI FX", 25, { 37, 1, 122, 23 }, 16.0f);
    expectHeader (*sections.ducker, "DUCKER", 25, { 37, 1, 122, 23 }, 17.0f);

    // The lock toggle stands in the output's title box.
    sections.output->lockButton.setVisible (false);
    expectHeader (*sections.output, "OUTPUT", 25, { 9, 1, 102, 23 }, 16.0f);
}

TEST (SectionDrawing, ThePrePostSwitchSitsOnARoundedPlate)
{
    Rig rig;
    Sections sections (rig);
    auto& tab = *sections.lofi->prePostTab;
    const auto image = DrawingTest::snapshot (tab);

    // The corners show the section colour around the plate's rounding; inside, the plate.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 0, 0, juce::Colour (0xFF323232)));
    EXPECT_TRUE (DrawingTest::pixelIs (image, tab.getWidth() - 1, tab.getHeight() - 1, juce::Colour (0xFF323232)));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 0, tab.getHeight() / 2, juce::Colour (0xFF151515)));
    EXPECT_TRUE (DrawingTest::pixelIs (image, tab.getWidth() / 2, 1, juce::Colour (0xFF151515)));
}

/*
 * Places the delay-mode panels' title chips from the section and panel sizes, and draws fitted
 * single-line titles in the bold font through the look-and-feel helpers.
 */
#include "gui/framework/PanelLayout.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace PanelLayout
{
    juce::Rectangle<int> titleChip (int sectionLeft, int sectionWidth, int panelHeight) noexcept
    {
        const auto height = roundOf (0.07f, panelHeight);
        const auto width = truncOf (0.8f, sectionWidth);
        // For a section 200 wide at x 100 in a panel 400 high, the height is 28 and the width 160,
        // so the chip is at left 100 + 100 - 80 = 120 and top 30 - 14 = 16.
        return { sectionLeft + sectionWidth / 2 - width / 2, roundOf (0.075f, panelHeight) - height / 2, width, height };
    }

    void drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area, int fontHeight,
                    juce::Justification justification)
    {
        g.setFont (ClafDrawing::font ("Robot Bold", (float) fontHeight));
        ClafDrawing::drawLine (g, title, area, justification, 0.3f);
    }
}

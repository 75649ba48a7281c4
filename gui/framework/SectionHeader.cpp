/*
 * Derives a bottom-row section's header geometry (band height, title box and font height) from the
 * panel's size and a Style. It then paints the panel, the band across its top and the
 * left-justified title, in that order.
 */
#include "gui/framework/SectionHeader.h"

#include "gui/framework/PanelLayout.h"

namespace SectionHeader
{
    using PanelLayout::roundOf;
    using PanelLayout::truncOf;

    Geometry geometry (int width, int height, const Style& style) noexcept
    {
        const auto bandHeight = roundOf (style.bandRatio, height);
        // With a band 30 high, trunc(1.5) = 1 is raised to 2, giving a title box 28 high. With a
        // band 1 high, the pad of 2 is capped at 1, giving a box of height 0.
        const auto pad = juce::jmin (juce::jmax (truncOf (0.05f, bandHeight), 2), bandHeight);
        const auto left = juce::jmin (truncOf (style.titleLeft, width), width);
        // The right gap is a share of the width left after the left margin, capped at that width,
        // so the box's width never goes below zero.
        const auto rightGap = juce::jmin (truncOf (style.titleRightShare, width - left), width - left);
        const auto boxHeight = bandHeight - pad;

        return { bandHeight,
                 { left, roundOf (0.0076f, height), width - left - rightGap, boxHeight },
                 truncOf (style.fontShare, boxHeight) };
    }

    void paint (juce::Graphics& g, const Tavrel_GuiCommon& panel, const juce::String& title, const Style& style)
    {
        const auto width = panel.getWidth();
        const auto header = geometry (width, panel.getHeight(), style);

        // The whole panel is filled first, and the band is then painted over its top.
        g.fillAll (panel.colourPalette[2]);
        g.setColour (panel.colourPalette[3]);
        g.fillRect (0, 0, width, header.bandHeight);

        g.setColour (panel.colourPalette[4]);
        PanelLayout::drawTitle (g, title, header.titleBox, header.fontHeight, juce::Justification::left);
    }
}

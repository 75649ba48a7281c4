/*
 * Computes the power switch and the knob row shared by the lo-fi FX and ducker sections, all from
 * the section's integer size.
 */
#include "gui/framework/SectionLayout.h"

#include "gui/framework/PanelLayout.h"

namespace SectionLayout
{
    using PanelLayout::roundOf;
    using PanelLayout::truncOf;

    juce::Rectangle<int> powerSwitch (int width, int height) noexcept
    {
        const auto side = roundOf (0.123f, height);
        return { roundOf (0.021f, width), roundOf (0.029f, height), side, side };
    }

    std::vector<juce::Rectangle<int>> knobRow (int width, int height, float knobHeightRatio,
                                               std::initializer_list<float> centreShares)
    {
        const auto knobWidth = roundOf (0.18f, width);
        const auto knobHeight = truncOf (knobHeightRatio, knobWidth);
        const auto y = roundOf (0.3f, height);

        std::vector<juce::Rectangle<int>> row;

        // For w 300, h 200 and share 0.5, each knob is 54 wide, its left edge is 150 - 27 = 123,
        // and its top is 60. The knobs appear in the order the shares are given.
        for (auto share : centreShares)
            row.emplace_back (roundOf (share, width) - knobWidth / 2, y, knobWidth, knobHeight);

        return row;
    }
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <vector>

/** Layout pieces the lo-fi FX and ducker sections share, from their integer width w and height h
    (single-precision fractions, rounded halves to even or truncated as stated).
*/
namespace SectionLayout
{
    /** The on/off switch in the top-left corner: (round(0.021 w), round(0.029 h), s, s), a square
        of side s = round(0.123 h). */
    juce::Rectangle<int> powerSwitch (int width, int height) noexcept;

    /** A row of knobs of width kw = round(0.18 w) and height trunc(kw knobHeightRatio) at
        y = round(0.3 h), each centred on round(c w) for its centre share c (left edge
        round(c w) - kw / 2, integer division). */
    std::vector<juce::Rectangle<int>> knobRow (int width, int height, float knobHeightRatio,
                                               std::initializer_list<float> centreShares);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The arithmetic every panel lays out and draws with.

    Each coordinate is a fraction of a whole-pixel size, multiplied in single precision and then
    rounded to the nearest integer with halves to even (juce::roundToInt) or truncated toward
    zero, as each layout states term by term; halving an integer is an integer division. A
    double or std::lround would move several results by a pixel.
*/
namespace PanelLayout
{
    inline int roundOf (float fraction, int size) noexcept  { return juce::roundToInt (fraction * (float) size); }
    inline int truncOf (float fraction, int size) noexcept  { return (int) (fraction * (float) size); }

    /** A title chip of the delay-mode panels: 0.8 of the section's width, centred over it, of
        height round(0.07 H) and centred on round(0.075 H), H being the panel's height. */
    juce::Rectangle<int> titleChip (int sectionLeft, int sectionWidth, int panelHeight) noexcept;

    /** A title fitted into the area: "Robot Bold", bold, of the given height, one line, minimum
        horizontal scale 0.3. */
    void drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area, int fontHeight,
                    juce::Justification justification = juce::Justification::centred);
}

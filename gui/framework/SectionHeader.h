#pragma once

#include "gui/framework/Tavrel_GuiCommon.h"

/** The header band of the bottom-row sections (lo-fi FX, ducker, output): the section's area in
    palette colour 2, a band across its top in palette colour 3, and the section's title in
    palette colour 4, "Robot Bold", fitted left-justified on one line into a box in the band.

    The sections differ only in the numbers of a Style. With w and h the panel's size, in single
    precision: band height bandH = round(bandRatio h); pad = min(max(trunc(0.05 bandH), 2), bandH);
    a = min(trunc(titleLeft w), w); b = min(trunc(titleRightShare (w - a)), w - a); the title box
    is (a, round(0.0076 h), w - a - b, bandH - pad) and the font height trunc(fontShare (bandH - pad)).
*/
namespace SectionHeader
{
    struct Style
    {
        float bandRatio;
        float titleLeft;
        float titleRightShare;
        float fontShare;
    };

    struct Geometry
    {
        int bandHeight;
        juce::Rectangle<int> titleBox;
        int fontHeight;
    };

    Geometry geometry (int width, int height, const Style& style) noexcept;

    /** Fills the panel and its band and draws the title, in the panel's own palette. */
    void paint (juce::Graphics& g, const Tavrel_GuiCommon& panel, const juce::String& title, const Style& style);
}

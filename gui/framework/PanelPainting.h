#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Painting the panels share. */
namespace PanelPainting
{
    /** A section's title box: the box filled as a rounded rectangle of corner size 8, and the
        title fitted into it, centred, in "Robot Bold" of height trunc(0.8 x the box's height). */
    void drawTitleBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour boxColour,
                       const juce::String& title, juce::Colour titleColour);
}

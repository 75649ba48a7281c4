/*
 * Paints a section's title box as a filled rounded rectangle, then draws its centred title inside
 * it, with a font height of four fifths of the box's height.
 */
#include "gui/framework/PanelPainting.h"

#include "gui/framework/PanelLayout.h"

namespace PanelPainting
{
    void drawTitleBox (juce::Graphics& g, juce::Rectangle<int> box, juce::Colour boxColour,
                       const juce::String& title, juce::Colour titleColour)
    {
        g.setColour (boxColour);
        g.fillRoundedRectangle (box.toFloat(), 8.0f);
        g.setColour (titleColour);
        PanelLayout::drawTitle (g, title, box, PanelLayout::truncOf (0.8f, box.getHeight()));
    }
}

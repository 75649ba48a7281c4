#pragma once

#include "gui/lookandfeel/EmbeddedTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of every look-and-feel class of the program.

    Answers every typeface request from the embedded font files, so the GUI never depends on the
    fonts of the machine (the framework asks the default look-and-feel for every face it needs),
    and draws the parts that all looks share: the value bubble of a slider's popup display, the
    lasso and the popup-menu background. Everything else keeps the framework's
    fourth-generation look.
*/
class Tavrel_CLAF_Base : public juce::LookAndFeel_V4
{
public:
    Tavrel_CLAF_Base() = default;

    /** The embedded face for the font's typeface name alone; height and style are ignored. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** A translucent black bubble with a grey rim, whatever the bubble's own colours. */
    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble,
                     const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

    void drawLasso (juce::Graphics& g, juce::Component& lasso) override;

    /** Filled from this look's own colour table, never from the menu window's colours. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    /** The default typeface, bold, 0.18 of the slider's height rounded. */
    juce::Font getSliderPopupFont (juce::Slider& slider) override;

protected:
    /** A colour of this look's own table; opaque black when the table has no entry. */
    juce::Colour ownColour (int colourId) const;

private:
    juce::SharedResourcePointer<EmbeddedTypefaces> typefaces;
    juce::Path bubblePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_CLAF_Base)
};

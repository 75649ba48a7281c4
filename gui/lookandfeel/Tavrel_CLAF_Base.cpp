/*
 * Implements the parts every look shares: typeface lookup by name in one embedded set shared by
 * all looks, the slider popup bubble, the lasso, the popup-menu background and the slider popup
 * font. ownColour gives subclasses colours from this look's own table only, falling back to opaque
 * black.
 */
#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

juce::Typeface::Ptr Tavrel_CLAF_Base::getTypefaceForFont (const juce::Font& font)
{
    return typefaces->typefaceFor (font.getTypefaceName());
}

void Tavrel_CLAF_Base::drawBubble (juce::Graphics& g, juce::BubbleComponent&,
                                   const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    // bubblePath is a member reused on every draw, so it must be cleared before the new outline is
    // added.
    bubblePath.clear();

    // getUnion ignores an empty body, leaving the tip's 1 x 1 rectangle alone.
    const auto maximumArea = body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f });
    // The arrow base is at most 15 pixels and a fifth of the body's smaller side; a 100 × 30 body
    // gives min(15, 20, 6) = 6.
    const auto arrowBaseWidth = juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);
    bubblePath.addBubble (body.reduced (0.5f), maximumArea, tip, 1.0f, arrowBaseWidth);

    g.setColour (juce::Colour (0xC5000000));
    g.fillPath (bubblePath);
    g.setColour (juce::Colour (0xFFAAAAAA));
    // The rim is stroked after the fill so it lies on top of it.
    g.strokePath (bubblePath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void Tavrel_CLAF_Base::drawLasso (juce::Graphics& g, juce::Component& lasso)
{
    // The lasso's colour IDs live in a class template; these are their values.
    constexpr int lassoFillColourId = 0x1000440;
    constexpr int lassoOutlineColourId = 0x1000441;

    g.fillAll (lasso.findColour (lassoFillColourId));
    g.setColour (lasso.findColour (lassoOutlineColourId));
    g.drawRect (lasso.getLocalBounds().toFloat(), 1.0f);
}

void Tavrel_CLAF_Base::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (ownColour (juce::PopupMenu::backgroundColourId));
}

juce::Font Tavrel_CLAF_Base::getSliderPopupFont (juce::Slider& slider)
{
    return { (float) juce::roundToInt (0.18f * (float) slider.getHeight()), juce::Font::bold };
}

juce::Colour Tavrel_CLAF_Base::ownColour (int colourId) const
{
    // Checking first means an ID missing from the table gives a fixed opaque black instead of
    // whatever a lookup would fall back to.
    return isColourSpecified (colourId) ? findColour (colourId) : juce::Colour (0xFF000000);
}

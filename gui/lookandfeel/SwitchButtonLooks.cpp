/*
 * Paints the faces of the switch and text buttons declared in the header, with no state kept
 * between draws. Backgrounds come from a few shared helpers: nothing at all, a hover outline
 * alone, or a flat plate with a slightly brighter rounded rectangle over it. Captions go through
 * ClafDrawing, either as one fitted text in the standard text area or as a word pair split across
 * the button's two halves. The backgrounds that paint anything take their colours from the button
 * itself, never from the colour parameter the framework passes.
 */
#include "gui/lookandfeel/SwitchButtonLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

namespace
{
    using ClafDrawing::floatBounds;
    using ClafDrawing::steadyCaption;


    // Grey rounded outline of 1 pixel with corner size 4, shared by the two-word switches and the
    // plates; the plate draws it last so it lies over its fill.
    void drawHoverOutline (juce::Graphics& g, const juce::Button& button, bool over)
    {
        // A button without area shows nothing, not even the outline's stroke.
        if (! over || button.getLocalBounds().isEmpty())
            return;

        g.setColour (juce::Colour (0xFF909090));
        g.drawRoundedRectangle (floatBounds (button), 4.0f, 1.0f);
    }

    void drawRoundedPlate (juce::Graphics& g, juce::Button& button, bool over)
    {
        // The square fill covers the corners that the rounded rectangle leaves open, so those
        // corners show the plain colour and the inner area the colour brightened by 0.06.
        const auto colour = button.findColour (juce::TextButton::buttonColourId);
        g.setColour (colour);
        g.fillRect (button.getLocalBounds());
        g.setColour (colour.brighter (0.06f));
        g.fillRoundedRectangle (floatBounds (button), 4.0f);
        drawHoverOutline (g, button, over);
    }

    void drawStandardCaption (juce::Graphics& g, juce::TextButton& button, const juce::String& text,
                              const ClafDrawing::CaptionLook& look)
    {
        // The text area depends only on the button's width and height, so buttons of equal size
        // place their captions alike.
        ClafDrawing::drawCaption (g, button, text, ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()), look);
    }

    void drawSideBySide (juce::Graphics& g, juce::Button& button, const char* typefaceKey, float heightFactor,
                         const juce::String& left, const juce::String& right)
    {
        // The font height is the factor times the button height, for example 0.88 × 25 = 22
        // pixels. Only the off colour is passed; drawWordPair decides which word is lit.
        const auto w = button.getWidth(), h = button.getHeight();
        ClafDrawing::drawWordPair (g, button, ClafDrawing::font (typefaceKey, heightFactor * (float) h),
                                   left, ClafDrawing::leftHalf (w, h), right, ClafDrawing::rightHalf (w, h),
                                   button.findColour (juce::TextButton::textColourOffId));
    }
}

//==============================================================================
void Tavrel_CLAF_DelayModeButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

// The braced look gives two heights, 0.62 and 0.7, where the steadyCaption looks give one, so only
// this caption changes size on hover.
void Tavrel_CLAF_DelayModeButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawStandardCaption (g, button, button.getButtonText(), { "Robot Bold", 0.62f, 0.7f, true, 0.6f });
}

// No fill, so whatever lies behind the button shows through its caption.
void Tavrel_CLAF_LofiPrePostButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void Tavrel_CLAF_LofiPrePostButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawStandardCaption (g, button, button.getButtonText(), steadyCaption ("Robot Bold", 0.65f, true, 0.7f));
}

// Only the hover outline; the lit word alone shows the switch's state.
void Tavrel_DuckerSourceInOutButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    drawHoverOutline (g, button, over);
}

void Tavrel_DuckerSourceInOutButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawSideBySide (g, button, "Robot Bold", 0.88f, "In", "Out");
}

void Tavrel_CLAF_FxFuncOnOffButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    drawRoundedPlate (g, button, over);
}

void Tavrel_CLAF_FxFuncOnOffButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The caption follows the toggle state, so text set on the button never appears.
    drawStandardCaption (g, button, button.getToggleState() ? "ON" : "OFF", steadyCaption ("Robot Medium", 0.7f, false));
}

void Tavrel_CLAF_PlusMinusButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    drawRoundedPlate (g, button, over);
}

void Tavrel_CLAF_PlusMinusButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawSideBySide (g, button, "Robot Medium", 0.85f, "+", "-");
}

void Tavrel_FxPrePostButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool)
{
    drawHoverOutline (g, button, over);
}

void Tavrel_FxPrePostButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawSideBySide (g, button, "Robot Bold", 0.88f, "Pre", "Post");
}

void VekCALF_CompareCopyButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    const auto off = button.findColour (juce::TextButton::buttonColourId);
    // Pressing outranks hovering: a pressed button under the pointer shows the on colour, not the
    // brightened off colour.
    g.setColour (down ? button.findColour (juce::TextButton::buttonOnColourId) : (over ? off.brighter (0.2f) : off));
    g.fillRect (button.getLocalBounds());
}

void VekCALF_CompareCopyButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // LitWhen::mouseButtonDown lights the caption while the button is held rather than by its
    // toggle state.
    drawStandardCaption (g, button, button.getButtonText(),
                         steadyCaption ("Robot Bold", 0.86f, false, 0.0f, ClafDrawing::LitWhen::mouseButtonDown));
}

/*
 * Gives the flat-button family one shared background and per-class captions. flatButtonColour
 * derives a fill from the colour passed in. drawFlatButtonBackground fills a rounded shape whose
 * corners go square where the button joins a neighbour. Each class pairs that background, or none,
 * with a CaptionLook. The filter-mode looks size their text by what it says through
 * filterModeSizes, and the pan-location look draws two stacked words through drawWordPair.
 */
#include "gui/lookandfeel/FlatButtonLooks.h"

#include "gui/lookandfeel/ClafDrawing.h"

using ClafDrawing::CaptionLook;
using ClafDrawing::steadyCaption;

juce::Colour flatButtonColour (const juce::Colour& backgroundColour, juce::Button& button,
                               bool isMouseOverButton, bool isButtonDown)
{
    // Keyboard focus on the button or a child multiplies saturation by 1.3, otherwise by 0.9.
    // Disabled buttons take half the alpha.
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                                .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // Pressing takes precedence over hover: the colour contrasts by 0.2 when down and by 0.1 when
    // only hovered.
    if (isButtonDown || isMouseOverButton)
        base = base.contrasting (isButtonDown ? 0.2f : 0.1f);

    return base;
}

void drawFlatButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown)
{
    const auto colour = flatButtonColour (backgroundColour, button, isMouseOverButton, isButtonDown);
    const auto w1 = (float) button.getWidth() - 1.0f, h1 = (float) button.getHeight() - 1.0f;

    // Nothing is drawn for a button 1 pixel or less across, as the outline would have no size.
    if (w1 <= 0.0f || h1 <= 0.0f)
        return;

    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // The half-pixel offset and the width less 1 keep the shape inside the bounds. A corner stays
    // round only when neither side meeting there is connected. For instance, a button joined on
    // the left gets square top-left and bottom-left corners.
    outline.addRoundedRectangle (0.5f, 0.5f, w1, h1, 4.0f, 4.0f,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.setColour (colour);
    g.fillPath (outline);
}

namespace
{
    void drawStandardCaption (juce::Graphics& g, juce::TextButton& button, const CaptionLook& look)
    {
        ClafDrawing::drawCaption (g, button, button.getButtonText(),
                                  ClafDrawing::standardTextArea (button.getWidth(), button.getHeight()), look);
    }

    // The filter-mode tabs size their text by what it says: single letters largest.
    struct TextSizes
    {
        float height;
        float hoveredHeight;
    };

    // Exact, case-sensitive matches; any other text takes the smallest sizes.
    TextSizes filterModeSizes (const juce::String& text)
    {
        if (text == "S" || text == "M" || text == "L")
            return { 0.8f, 0.93f };

        if (text == "Pre" || text == "Post")
            return { 0.765f, 0.86f };

        return { 0.67f, 0.77f };
    }
}

//==============================================================================
void VekCLAF_FreezeButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool over, bool down)
{
    drawFlatButtonBackground (g, button, colour, over, down);
}

void VekCLAF_FreezeButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawStandardCaption (g, button, steadyCaption ("Robot Bold", 0.8f, false));
}

void VekCLAF_TapOnOffButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool over, bool down)
{
    drawFlatButtonBackground (g, button, colour, over, down);
}

void VekCLAF_TapOnOffButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Rounded to whole pixels and brightened by 0.6 on hover.
    drawStandardCaption (g, button, steadyCaption ("Robot Bold", 0.6f, true, 0.6f));
}

void VekCLAF_TimeMulButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool over, bool down)
{
    drawFlatButtonBackground (g, button, colour, over, down);
}

void VekCLAF_TimeMulButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Grows from 0.9 to 1.2 of the height under the pointer, rounded, and brightens by 0.8.
    drawStandardCaption (g, button, { "Robot Bold", 0.9f, 1.2f, true, 0.8f });
}

void VekCLAF_VowelButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool over, bool down)
{
    drawFlatButtonBackground (g, button, colour, over, down);
}

void VekCLAF_VowelButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawStandardCaption (g, button, { "Robot Medium", 0.78f, 0.93f, true, 0.7f });
}

void Tavrel_CLAF_DelayPanelButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool over, bool down)
{
    drawFlatButtonBackground (g, button, colour, over, down);
}

void Tavrel_CLAF_DelayPanelButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    drawStandardCaption (g, button, steadyCaption ("Robot Bold", 0.7f, false));
}

void Tavrel_FilterModeButton::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, bool over, bool down)
{
    drawFlatButtonBackground (g, button, colour, over, down);
}

void Tavrel_FilterModeButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // Only the normal size is used, so this look keeps one size on hover, while the second
    // filter-mode look grows.
    drawStandardCaption (g, button, steadyCaption ("Robot Bold", filterModeSizes (button.getButtonText()).height, true, 0.7f));
}

// Empty: only the caption is drawn, so whatever lies behind the button shows through.
void Tavrel_CLAF_FilterModeButton2::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void Tavrel_CLAF_FilterModeButton2::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto sizes = filterModeSizes (button.getButtonText());
    drawStandardCaption (g, button, { "Robot Bold", sizes.height, sizes.hoveredHeight, true, 0.6f });
}

void Tavrel_CLAF_PanLocationButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void Tavrel_CLAF_PanLocationButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // Example: h = 24 gives rest = 12 and a font of roundToInt (8.88) = 9, with the words in the
    // upper and lower halves.
    const auto rest = h - juce::jmin (h, ClafDrawing::truncated (0.5f * (float) h));

    const auto off = button.findColour (juce::TextButton::textColourOffId);
    // Hover brightens only the unlit word. drawWordPair gives the lit word the on-text colour:
    // "Post" while toggled, "Pre" otherwise.
    const auto unlit = button.isMouseOver() ? off.brighter (0.6f) : off;

    // Both areas are rest pixels high, so for an odd height the lower one overhangs by a pixel.
    ClafDrawing::drawWordPair (g, button, ClafDrawing::font ("Robot Medium", (float) juce::roundToInt (0.37f * (float) h)),
                               "Pre", { 0, 0, w, rest }, "Post", { 0, rest, w, rest }, unlit);
}

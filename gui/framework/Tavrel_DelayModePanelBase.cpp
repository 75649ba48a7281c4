/*
 * Sets up and lays out the controls that the delay-mode panels share, building on the knob and
 * button routines of Tavrel_GuiCommon. Each setup call picks the palette colours and look for its
 * group, then hands off to setupKnob, setupModKnob or setupToggleButton, which adds the control as
 * a visible child. These calls read colourPalette, so they rely on the Tavrel_GuiCommon
 * constructor having filled it. The layout helpers take every size from columnGeometry, which
 * works from the panel's current width and height, so they only give usable bounds once the panel
 * has a size.
 */
#include "gui/framework/Tavrel_DelayModePanelBase.h"

#include "gui/framework/PanelLayout.h"
#include "gui/framework/PanelPainting.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

namespace
{
    // Each colour channel scaled by the factor in single precision and truncated; alpha kept.
    juce::Colour scaledChannels (juce::Colour colour, float factor)
    {
        // The cast to uint8 truncates, so a channel of 200 scaled by 0.8333333 gives 166.67 and
        // becomes 166.
        auto scale = [factor] (juce::uint8 channel) { return (juce::uint8) ((float) channel * factor); };
        return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
    }

    const juce::Colour modKnobHighlight (0x4835E3C1);
}

Tavrel_DelayModePanelBase::Tavrel_DelayModePanelBase()
{
    // The Tavrel_GuiCommon constructor fills the palette before this body runs, so these indexes
    // read colours that are already set.
    sectionColour = colourPalette[11];
    // The dimmed colour is palette entry 12 with each RGB channel cut to about five sixths;
    // drawSectionTitle uses it for the title text.
    sectionColourDim = scaledChannels (colourPalette[12], 0.8333333f);

    timeLabel.setLookAndFeel (&timeDispLabelLook);
    // Clicks on the time display pass through to whatever lies under it instead of being caught by
    // the label.
    timeLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (timeLabel);
}

Tavrel_DelayModePanelBase::~Tavrel_DelayModePanelBase() = default;

void Tavrel_DelayModePanelBase::setupFeedbackSection()
{
    // The last argument is the double-click value: feedback level resets to 0.5, low cut to 0.0
    // and high cut to 1.0.
    setupSectionKnob (feedbackKnob, "Level", 5, delayPanelFlatKnobUniLook, 0.5);
    setupSectionKnob (loCutKnob, "Lo Cut", 11, delayPanelFlatKnobUniLook, 0.0);
    setupSectionKnob (hiCutKnob, "Hi Cut", 12, delayPanelFlatKnobUniLook, 1.0);
    // No listener is attached here; of the buttons in this file, only sync reports its clicks to
    // this panel.
    setupDelayButton (xfbButton, "XFB");
}

void Tavrel_DelayModePanelBase::setupOutputSection (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // Assigning a new switch destroys any switch held earlier, before the new one is added as a
    // child.
    panPrePostSwitch = std::make_unique<SimpleDelayPanPrePostButton> (valueTreeState);
    addAndMakeVisible (*panPrePostSwitch);

    // Pan uses the bipolar look and resets to 0.5, the value CenterSnapSlider snaps to; level and
    // gain use the unipolar look.
    setupSectionKnob (panKnob, "Pan", 6, delayPanelFlatKnobBiLook, 0.5);
    setupSectionKnob (outputLevelKnob, "Level", 8, delayPanelFlatKnobUniLook, 1.0);
    setupSectionKnob (gainKnob, "Gain", 7, delayPanelFlatKnobUniLook, 0.0);
}

void Tavrel_DelayModePanelBase::setupSyncButton()
{
    setupDelayButton (syncButton, "Sync", this);
}

void Tavrel_DelayModePanelBase::setupPingPongButton (bool compactText)
{
    setupDelayButton (pingPongButton, compactText ? "PPong" : "PingPong");
}

void Tavrel_DelayModePanelBase::setupModKnobs (int count)
{
    // Every modulation knob shares these colours, with the file-level highlight in place of a
    // fourth palette entry.
    const KnobColours colours { colourPalette[11], colourPalette[12], colourPalette[13], modKnobHighlight };

    // jmin caps the loop at the fourteen knobs in the array, and a count of zero or less sets none
    // up; a pair that starts at an even index reads "1", "2".
    for (int i = 0; i < juce::jmin (count, numModKnobs); ++i)
        setupModKnob (modKnobs[(size_t) i], i % 2 == 0 ? "1" : "2", modKnobBiLook, colours);
}

void Tavrel_DelayModePanelBase::setupSectionKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind,
                                                  juce::LookAndFeel& look, double doubleClickValue)
{
    // All section knobs share these four palette colours; only the name, display kind, look and
    // reset value differ.
    const KnobColours colours { colourPalette[15], colourPalette[20], colourPalette[22], colourPalette[17] };
    setupKnob (knob, name, displayKind, look, doubleClickValue, colours);
}

void Tavrel_DelayModePanelBase::setupDelayButton (juce::TextButton& button, const juce::String& text,
                                                  juce::Button::Listener* listener)
{
    const ButtonColours colours { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };
    setupToggleButton (button, text, delayPanelButtonLook, colours, listener);
}

//==============================================================================
// The feedback and output columns share one geometry: a knob on the left and one on the right,
// a pair of modulation knobs under each, measured from the column's left edge and width.
Tavrel_DelayModePanelBase::ColumnGeometry Tavrel_DelayModePanelBase::columnGeometry (int left, int columnWidth) const
{
    const auto h = getHeight();

    ColumnGeometry c;
    // The main knob's width is 32 per cent of the column, and its height is that width scaled by
    // knobHeightRatio.
    c.knobWidth = truncOf (0.32f, columnWidth);
    c.knobHeight = truncOf (knobHeightRatio, c.knobWidth);
    c.leftX = left + truncOf (0.1f, columnWidth);
    // The right knob's right edge sits at nine tenths of the column width.
    c.rightX = left + truncOf (0.9f, columnWidth) - c.knobWidth;
    c.knobY = truncOf (0.17f, h);
    c.modSize = truncOf (0.465f, c.knobWidth);
    // The mod knobs start below the main knob, with a gap of 2.2 per cent of the panel height.
    c.modY = c.knobY + c.knobHeight + roundOf (0.022f, h);
    return c;
}

void Tavrel_DelayModePanelBase::placeModPair (int first, int knobX, const ColumnGeometry& c)
{
    // first + 1 must stay under numModKnobs; the assertion checks this only in debug builds.
    jassert (first >= 0 && first + 1 < numModKnobs);
    modKnobs[(size_t) first].setBounds (knobX, c.modY, c.modSize, c.modSize);
    // The second knob is right-aligned with the main knob, so the pair spans exactly the main
    // knob's width.
    modKnobs[(size_t) first + 1].setBounds (knobX + c.knobWidth - c.modSize, c.modY, c.modSize, c.modSize);
}

void Tavrel_DelayModePanelBase::layoutFeedbackColumn (int firstModKnob)
{
    const auto w = getWidth(), h = getHeight();
    // Taking truncOf as the truncated product, a 1030 by 200 panel gives a column from 412, 309
    // wide: knobWidth 98, knobHeight 127, leftX 442, rightX 592, knobY 34, modSize 45, modY 165.
    const auto c = columnGeometry (roundOf (0.4f, w), w - roundOf (0.7f, w));
    // In that example the cut knobs start at 165 + 45 + 9 = 219.
    const auto cutY = c.modY + c.modSize + roundOf (0.045f, h);

    feedbackKnob.setBounds (c.leftX, c.knobY, c.knobWidth, c.knobHeight);
    placeModPair (firstModKnob, c.leftX, c);
    // XFB sits at a fixed 29 per cent of the panel height, beside the level knob, and is under
    // half a knob tall.
    xfbButton.setBounds (c.rightX, roundOf (0.29f, h), c.knobWidth, truncOf (0.46f, c.knobHeight));
    loCutKnob.setBounds (c.leftX, cutY, c.knobWidth, c.knobHeight);
    hiCutKnob.setBounds (c.rightX, cutY, c.knobWidth, c.knobHeight);
}

void Tavrel_DelayModePanelBase::layoutOutputColumn (juce::Component& panSwitch, int firstModKnob, float leftEdge)
{
    const auto w = getWidth(), h = getHeight();
    const auto left = roundOf (leftEdge, w);
    // jmin keeps the column width from going negative when leftEdge puts the column's left edge
    // past the panel's right edge.
    const auto c = columnGeometry (left, w - juce::jmin (left, w));
    const auto switchBottom = roundOf (0.93f, h);
    // The switch top sits at least 2 pixels below the mod knobs but never below switchBottom, so
    // the height computed from it is never negative; it is zero once the mod knobs reach 93 per
    // cent of the height.
    const auto switchY = juce::jmin (c.modY + c.modSize + juce::jmax (2, roundOf (0.03f, h)), switchBottom);

    panKnob.setBounds (c.leftX, c.knobY, c.knobWidth, c.knobHeight);
    placeModPair (firstModKnob, c.leftX, c);
    panSwitch.setBounds (c.leftX, switchY, c.knobWidth, switchBottom - switchY);
    outputLevelKnob.setBounds (c.rightX, c.knobY, c.knobWidth, c.knobHeight);
    // The output level's pair takes the two indexes after the pan pair, so firstModKnob + 3 must
    // stay under numModKnobs.
    placeModPair (firstModKnob + 2, c.rightX, c);
    gainKnob.setBounds (c.rightX, roundOf (0.64f, h), c.knobWidth, c.knobHeight);
}

void Tavrel_DelayModePanelBase::drawSectionTitle (juce::Graphics& g, int sectionLeft, int sectionWidth,
                                                  const juce::String& title)
{
    // PanelLayout::titleChip derives the chip's rectangle from the section's left edge, its width
    // and the panel's height.
    PanelPainting::drawTitleBox (g, PanelLayout::titleChip (sectionLeft, sectionWidth, getHeight()), sectionColour,
                                 title, sectionColourDim);
}

void Tavrel_DelayModePanelBase::drawSectionDividers (juce::Graphics& g, juce::Colour colour, std::initializer_list<int> xs)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (colour);

    // An empty list draws no vertical lines, only the bottom line.
    for (auto x : xs)
        g.drawLine ((float) x, 0.0f, (float) x, h, 1.0f);

    // The bottom line is centred on y = h, so only the upper half of its 2-pixel thickness lies
    // inside the component.
    g.drawLine (0.0f, h, w, h, 2.0f);
}

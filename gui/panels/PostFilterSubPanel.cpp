/*
 * Fills the post-filter sub-panels' background and sets up their knobs in one shared colour set.
 */
#include "gui/panels/PostFilterSubPanel.h"

void PostFilterSubPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[5]);
}

void PostFilterSubPanel::setupFilterKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind,
                                          bool bipolar, std::optional<double> doubleClickValue)
{
    // The static_cast gives both branches the common LookAndFeel type, so the conditional picks
    // one of the two looks by reference.
    auto& look = bipolar ? static_cast<juce::LookAndFeel&> (delayPanelParamKnobBiTypeLook) : delayPanelParamKnobUniTypeLook;
    setupKnob (knob, name, displayKind, look, doubleClickValue,
               { colourPalette[35], colourPalette[20], juce::Colour (0xFFCFCFCF), colourPalette[21] });
}

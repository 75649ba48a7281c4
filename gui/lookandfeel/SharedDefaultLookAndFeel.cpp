/*
 * Installs its Tavrel_CLAF_Main as the framework default for this object's lifetime and removes it
 * again on destruction.
 */
#include "gui/lookandfeel/SharedDefaultLookAndFeel.h"

SharedDefaultLookAndFeel::SharedDefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    look.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xC5062D26));
    look.setColour (juce::AlertWindow::textColourId, juce::Colour (0x6FE9FCF8));
    look.setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xAA35E3C3));
    look.setColour (juce::TextButton::buttonColourId, juce::Colour (0x0035E3C3));
    look.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x0035E3C3));
    look.setColour (juce::TextButton::textColourOffId, juce::Colour (0x78E9FCF8));
    look.setColour (juce::TextButton::textColourOnId, juce::Colour (0x00E9FCF8));

    juce::Typeface::clearTypefaceCache();
}

SharedDefaultLookAndFeel::~SharedDefaultLookAndFeel()
{
    // The default is reset only if it still points at this look, so a look installed later by
    // other code stays in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // Cached faces came through this look; later requests go to whatever is default now.
    juce::Typeface::clearTypefaceCache();
}

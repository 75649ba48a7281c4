#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/** The editor's own look: popup menus, alert windows and their buttons, every text button
    without a look of its own, and tooltips.

    Buttons are flat rectangles without outline; their text colours come from this look's own
    colour table, so colours set on a button change only its background. Text buttons of the
    framework's own windows (the Standalone program's window, its notice and its audio settings)
    keep the framework's look and colours instead, their captions dimmed less while off (the
    program's faint captions on transparent buttons vanish on the framework's backgrounds).
    Alert windows are a flat sheet with a light sheen over their left part, with fonts in
    "Robot Medium" scaled from the alert button height.
*/
class Tavrel_CLAF_Main : public Tavrel_CLAF_Base
{
public:
    Tavrel_CLAF_Main() = default;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** Centred bold text of height 13, lines balanced within 400 pixels. */
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

private:
    /** A colour of the framework's default scheme, which this look's colour table may override. */
    juce::Colour frameworkColour (ColourScheme::UIColour colour);
};

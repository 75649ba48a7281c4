/*
 * Implements the editor's main look for buttons, alert windows and tooltips. Each button draw
 * first asks isInFrameworkWindow: buttons of the framework's windows go to LookAndFeel_V4 with
 * colours from the current colour scheme, others get a flat fill and a "Robot Medium" caption.
 * createAlertWindow builds the buttons and their keys, and drawAlertBox paints the sheet, icon,
 * text and sheen, with every alert font scaled from the button height. layoutTooltipText serves
 * both getTooltipBounds and drawTooltip, so a tooltip's window size and its drawn text come from
 * the same layout.
 */
#include "gui/lookandfeel/Tavrel_CLAF_Main.h"

#include "gui/lookandfeel/ClafDrawing.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // The framework's own windows are document windows: the Standalone program's main window and
    // its audio settings. A plug-in opens none; its editor may sit inside one.
    bool isInFrameworkWindow (const juce::Component& component)
    {
        // A button inside an AudioProcessorEditor counts as the program's own even when the
        // Standalone window holds that editor.
        return component.findParentComponentOfClass<juce::DocumentWindow>() != nullptr
            && component.findParentComponentOfClass<juce::AudioProcessorEditor>() == nullptr;
    }

    // The caption centred between indents that follow the font height and the corners, as the
    // framework lays it out.
    void drawCaption (juce::Graphics& g, juce::TextButton& button, const juce::Font& font, juce::Colour colour, int maximumLines)
    {
        g.setFont (font);
        g.setColour (colour);

        const auto w = button.getWidth(), h = button.getHeight();
        // The vertical indent is 30 % of the height, capped at 4: a 24-pixel button gives
        // round(7.2) = 7, so 4.
        const auto yIndent = juce::jmin (4, juce::roundToInt (0.3f * (float) h));
        const auto cornerSize = juce::jmin (w, h) / 2;
        const auto fontHeight = juce::roundToInt (0.6f * font.getHeight());
        // The indents are the smaller of 60 % of the font height and a share of the corner size, a
        // quarter on a connected side instead of a half. For 80 × 24 with font height 16:
        // cornerSize 12, fontHeight 10, indent min(10, 8) = 8, or 5 on a connected side.
        const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
        const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
        const auto textWidth = w - leftIndent - rightIndent;

        // Too narrow a button draws no caption rather than fitting text into a width below one
        // pixel.
        if (textWidth >= 1)
            g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, h - 2 * yIndent,
                              juce::Justification::centred, maximumLines, 0.0f);
    }
}

void Tavrel_CLAF_Main::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isMouseOverButton, bool isButtonDown)
{
    if (isInFrameworkWindow (button))
    {
        // The framework's background colour parameter is replaced by a scheme colour,
        // highlightedFill while toggled on.
        LookAndFeel_V4::drawButtonBackground (g, button,
                                              frameworkColour (button.getToggleState() ? ColourScheme::highlightedFill
                                                                                       : ColourScheme::widgetBackground),
                                              isMouseOverButton, isButtonDown);
        return;
    }

    // Hover and pressed states are ignored here; only the toggle state picks the colour.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId
                                                            : juce::TextButton::buttonColourId));
    g.fillRect (button.getLocalBounds());
}

void Tavrel_CLAF_Main::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    if (isInFrameworkWindow (button))
    {
        // Dimmed while off as the framework's lists dim what is off: half would fall below 4.5:1.
        const auto colour = frameworkColour (button.getToggleState() ? ColourScheme::highlightedText : ColourScheme::defaultText);
        // getTextButtonFont keeps the framework's font size, and up to two lines are allowed, as
        // in the framework's own buttons.
        drawCaption (g, button, getTextButtonFont (button, button.getHeight()),
                     colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.6f), 2);
        return;
    }

    // The font is 0.8 of the height rounded, so a 25-pixel button gets 20, on one line. The text
    // colour comes from ownColour, so colours set on the button never reach its text.
    drawCaption (g, button, ClafDrawing::font ("Robot Medium", (float) juce::roundToInt (0.8f * (float) button.getHeight())),
                 ownColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId), 1);
}

juce::Colour Tavrel_CLAF_Main::frameworkColour (ColourScheme::UIColour colour)
{
    return getCurrentColourScheme().getUIColour (colour);
}

//==============================================================================
juce::AlertWindow* Tavrel_CLAF_Main::createAlertWindow (const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    auto* alert = new juce::AlertWindow (title, message, iconType, associatedComponent);
    // Transparent button colours make this look's flat button fill invisible, so alert buttons
    // show the alert's own background.
    alert->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    alert->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));

    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    const juce::KeyPress shortcut1 ((int) juce::CharacterFunctions::toLowerCase (button1[0]), 0, 0);
    // Each shortcut is the button text's first character in lower case, without modifiers.
    juce::KeyPress shortcut2 ((int) juce::CharacterFunctions::toLowerCase (button2[0]), 0, 0);

    // When both texts start with the same letter, as in "Save" and "Skip", only the first button
    // keeps the key, so one key never stands for two buttons.
    if (shortcut2 == shortcut1)
        shortcut2 = {};

    // With two or three buttons the first returns 1 and the last returns 0 and takes Escape; a
    // single button returns 0 and takes both Escape and Return. Any other count adds no buttons.
    switch (numButtons)
    {
        case 1:
            alert->addButton (button1, 0, escape, enter);
            break;
        case 2:
            alert->addButton (button1, 1, enter, shortcut1);
            alert->addButton (button2, 0, escape, shortcut2);
            break;
        case 3:
            alert->addButton (button1, 1, shortcut1);
            alert->addButton (button2, 2, shortcut2);
            alert->addButton (button3, 0, escape);
            break;
        default:
            break;
    }

    return alert;
}

namespace
{
    // An icon's outline, the character to cut out of it and its translucent ARGB colour.
    struct AlertIcon
    {
        juce::Path shape;
        char character;
        juce::uint32 colour;
    };

    AlertIcon alertIconFor (juce::MessageBoxIconType type, juce::Rectangle<int> iconRect)
    {
        const auto r = iconRect.toFloat();
        AlertIcon icon;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            // Apex at the top centre, base along the bottom edge, corners then rounded with radius
            // 5.
            icon.shape.addTriangle (r.getX() + 0.5f * r.getWidth(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
            icon.shape = icon.shape.createPathWithRoundedCorners (5.0f);
            icon.character = '!';
            icon.colour = 0x55FF5555;
            return icon;
        }

        icon.shape.addEllipse (r);
        // Only InfoIcon gets "i"; every other type but WarningIcon gets "?" on the ellipse.
        const auto isInfo = type == juce::MessageBoxIconType::InfoIcon;
        icon.character = isInfo ? 'i' : '?';
        icon.colour = isInfo ? 0x605555FF : 0x40B69900;
        return icon;
    }

    // The icon shape with its character cut out of it.
    void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<int> iconRect, int iconSize)
    {
        auto icon = alertIconFor (type, iconRect);
        const auto r = iconRect.toFloat();

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText ({ 0.9f * (float) iconSize, juce::Font::bold },
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) icon.character),
                              r.getX(), r.getY(), r.getWidth(), r.getHeight(), juce::Justification::centred, 0);
        // The glyph outlines are appended to the icon's own path, so one fill paints both.
        glyphs.createPath (icon.shape);

        // With even-odd filling, the areas where glyph and shape overlap become holes, which cuts
        // the character out of the icon.
        icon.shape.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (icon.colour));
        g.fillPath (icon.shape);
    }
}

void Tavrel_CLAF_Main::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                     const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    // The icon is at most 130 pixels and at most the alert height plus 20; a 200-pixel alert gives
    // 130.
    auto iconSize = juce::jmin (130, alert.getHeight() + 20);

    // Alerts with extra components or more than two buttons also cap it at the text height plus
    // 50.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // The negative origin moves the icon up and left by a tenth of its size, 13 pixels for 130, so
    // part of it runs past the corner.
    const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);
    auto iconSpace = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        drawAlertIcon (g, alert.getAlertType(), iconRect, iconSize);
        // The message text then starts 80 pixels further right, clear of the icon.
        iconSpace = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textArea.withTrimmedLeft (iconSpace).toFloat());

    const auto w = (float) alert.getWidth(), h = (float) alert.getHeight();
    juce::Path sheen;
    sheen.startNewSubPath (0.0f, 0.0f);
    // The sheen runs along the top edge to 55 % of the width and slants down to 10 % at the
    // bottom; a 400-pixel alert gives 220 and 40.
    sheen.lineTo ((float) ClafDrawing::truncated (0.55f * w), 0.0f);
    sheen.lineTo ((float) ClafDrawing::truncated (0.1f * w), h);
    sheen.lineTo (0.0f, h);
    sheen.closeSubPath();
    g.setColour (juce::Colour (0x11FFFFFF));
    g.fillPath (sheen);
}

int Tavrel_CLAF_Main::getAlertBoxWindowFlags()
{
    // Without the title-bar flag the alert gets no native title bar; it still shows on the taskbar
    // and casts a shadow.
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow;
}

int Tavrel_CLAF_Main::getAlertWindowButtonHeight()
{
    // Every alert font follows this height: 28 gives a title of 11.2, a message of 19.6 and other
    // text of 14.
    return 28;
}

juce::Font Tavrel_CLAF_Main::getAlertWindowTitleFont()
{
    return ClafDrawing::font ("Robot Medium", 0.4f * (float) getAlertWindowButtonHeight());
}

juce::Font Tavrel_CLAF_Main::getAlertWindowMessageFont()
{
    return ClafDrawing::font ("Robot Medium", 0.7f * (float) getAlertWindowButtonHeight());
}

juce::Font Tavrel_CLAF_Main::getAlertWindowFont()
{
    return ClafDrawing::font ("Robot Medium", 0.5f * (float) getAlertWindowButtonHeight());
}

//==============================================================================
juce::TextLayout Tavrel_CLAF_Main::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, juce::Font (13.0f, juce::Font::bold), colour);

    juce::TextLayout layout;
    // Lines are balanced in length, none wider than 400 pixels.
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> Tavrel_CLAF_Main::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    // The colour does not change the layout's size, so any colour serves for measuring.
    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // Adds 14 pixels of width and 6 of height as padding, truncated to whole pixels.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    // The tip goes to the side of the pointer away from the farther edge: past the middle it lies
    // w + 12 to the left, otherwise 24 to the right. On a 1920-wide area a pointer at 1500 puts it
    // left.
    const auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - (w + 12) : screenPos.x + 24;
    const auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - (h + 6) : screenPos.y + 6;
    // constrainedWithin moves the box back inside the parent area when the chosen side overflows.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void Tavrel_CLAF_Main::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Both colours come from this look's own table, and the text is laid out again with the real
    // colour across the whole window.
    g.fillAll (ownColour (juce::TooltipWindow::backgroundColourId));
    layoutTooltipText (text, ownColour (juce::TooltipWindow::textColourId))
        .draw (g, juce::Rectangle<int> (width, height).toFloat());
}

#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/*  Two flat combo-box looks that differ only in their arrow, the header-button look of the main
    view and the flat rounded button of the output section.
*/

/** A flat combo box with an open V arrow. */
class VekCLAF_FlatMenu : public Tavrel_CLAF_Base
{
public:
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};

/** A flat combo box with a filled triangle arrow. */
class VekCLAF_FlatMenu2 : public Tavrel_CLAF_Base
{
public:
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};

/** A header button: a thin frame, an outlined triangle for the texts "<" and ">", else the text. */
class Tavrel_CLAF_MenuButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A flat rounded button with a grey outline while the pointer is over it. */
class Tavrel_CLAF_FlatButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

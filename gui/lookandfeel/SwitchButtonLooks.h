#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/*  Switches and text buttons whose caption is their whole face. Texts are fitted on one line,
    centred; a two-word switch lights its left word while the toggle is off and its right word
    while it is on, each word centred in its half. The backgrounds ignore the colour the
    framework passes and read the button's own colours.
*/

/** A delay-mode tab button: no background; "Robot Bold" text at 0.62 of the height, 0.7 while
    hovered (rounded), the off colour brightened by 0.6 on hover. */
class Tavrel_CLAF_DelayModeButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A lo-fi pre/post tab button: no background; "Robot Bold" text at 0.65 of the height
    (rounded), the off colour brightened by 0.7 on hover. */
class Tavrel_CLAF_LofiPrePostButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** The ducker's source switch: "In" and "Out" side by side, the current one lit, and a grey
    rounded outline while the pointer is over it. */
class Tavrel_DuckerSourceInOutButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** An effect on/off button: a rounded plate showing "ON" or "OFF" by its toggle state,
    whatever its own text. */
class Tavrel_CLAF_FxFuncOnOffButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A plus/minus switch: a rounded plate with "+" and "-" side by side, the current one lit. */
class Tavrel_CLAF_PlusMinusButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** An effect pre/post switch: "Pre" and "Post" side by side, the current one lit, and a grey
    rounded outline while the pointer is over it. */
class Tavrel_FxPrePostButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** The A/B copy button: a plain fill, brighter while the pointer is over it and in the on
    colour while pressed; its text takes the on colour while a mouse button is held on it. */
class VekCALF_CompareCopyButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

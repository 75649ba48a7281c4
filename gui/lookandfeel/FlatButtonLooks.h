#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/*  The looks of the panels' small text buttons (toggles, radio tabs and switches). Six paint the
    shared flat rounded background, two paint none; each paints its text fitted on one line in
    the button less 2 pixels left and right and 1 top and bottom, in its own size and with its
    own hover rule. Hover is the pointer over the button itself; a toggled button's text takes
    the on colour unchanged. They keep no state, so one object serves buttons of any size.
*/

/** The fill colour of a flat button: the background colour more saturated while the button or a
    child has the keyboard focus, fainter while disabled, with a contrasting tint while the
    pointer is over it and a stronger one while it is held down. */
juce::Colour flatButtonColour (const juce::Colour& backgroundColour, juce::Button& button,
                               bool isMouseOverButton, bool isButtonDown);

/** A flat fill of the rounded button outline (corner 4), squared on connected edges. */
void drawFlatButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown);

/** Flat background; "Robot Bold" text at 0.8 of the height. */
class VekCLAF_FreezeButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** Flat background; "Robot Bold" text at 0.6 of the height (rounded), the off colour
    brightened by 0.6 on hover. */
class VekCLAF_TapOnOffButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** Flat background; "Robot Bold" text at 0.9 of the height, 1.2 while hovered (rounded), the
    off colour brightened by 0.8 on hover. */
class VekCLAF_TimeMulButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** Flat background; "Robot Medium" text at 0.78 of the height, 0.93 while hovered (rounded),
    the off colour brightened by 0.7 on hover. */
class VekCLAF_VowelButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** Flat background; "Robot Bold" text at 0.7 of the height. */
class Tavrel_CLAF_DelayPanelButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** Flat background; "Robot Bold" text sized by the text ("S", "M", "L"; "Pre", "Post";
    anything else), the off colour brightened by 0.7 on hover. */
class Tavrel_FilterModeButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** No background; "Robot Bold" text sized by the text and larger while hovered, the off
    colour brightened by 0.6 on hover. */
class Tavrel_CLAF_FilterModeButton2 : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** No background; always "Pre" above "Post", whatever the button text, with the selected
    one lit: "Pre" while the toggle is off, "Post" while it is on. */
class Tavrel_CLAF_PanLocationButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

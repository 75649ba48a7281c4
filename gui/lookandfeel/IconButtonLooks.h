#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/*  Buttons drawn as figures or icons. The backgrounds take hover and pressed from the framework's
    arguments; the texts ask the button itself (the pointer over it, its down state, its toggle).
    Colours are the button's four text-button colours; the passed background colour is not used.
    Nothing is kept between paints.
*/

/** A filled button with a filled triangle for the texts "<" and ">" and a grey frame while the
    pointer is over it. */
class VekCLAF_ArrowButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** The A/B compare toggle: "A" in the left half and "B" in the right; the half of the current
    snapshot (A while off, B while on) is framed and lettered in the off text colour, the other
    letter is in the on text colour. */
class VekCLAF_CompareButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A reverse button: a rounded body with an arrow head (pointing right for the text "left",
    left otherwise) and the text "Rev" beside the head. */
class VekCLAF_FreezeRevButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;

private:
    // Written by the background and read by the text of the same paint.
    juce::Rectangle<int> textArea;
};

/** A grid cell: a rounded cell in the lower part, lit while toggled, under a framed caption. */
class VekCLAF_GridButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A waveform selector: no background; "Robot Medium" text at 0.51 of the height, 0.63 while
    hovered (rounded), the off colour brightened by 0.6 on hover. */
class VekCLAF_LfoWaveButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** The output lock: a padlock icon in the h by h square at the left end, closed while toggled,
    with a white outline while the pointer is over it. */
class VekCLAF_LockButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** An on/off switch drawn as a power symbol: a ring open at the top with a bar through the gap. */
class VekCLAF_OnOffButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A filled randomise/reset button with a grey frame while the pointer is over it. */
class VekCLAF_RndRstButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** A randomise/reset button without background; "Robot Bold" text at 0.7 of the height
    (rounded), the off colour brightened by 0.7 on hover. */
class VekCLAF_RndRstButton2 : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

/** An undo or redo button: a frame and the outlined arrow icon, mirrored for the component ID
    "undo". */
class VekCLAF_UndoRedoButton : public Tavrel_CLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool isMouseOverButton, bool isButtonDown) override;
};

#pragma once

#include "gui/lookandfeel/Tavrel_CLAF_Base.h"

/*  The looks of the panels' labels. Each draws the label's text centred on one line in its own
    typeface, size and colour, ignoring the label's own font, justification and enabled state;
    none fills a background except the step cell, which shows only its background colour.
*/

/** A plain caption: "Robot Medium" at 0.8 of the height (truncated) in the label's text colour. */
class VekCLAF_NormalLabel : public Tavrel_CLAF_Base
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

/** A seven-segment readout: the text over three dim unlit "8"s. */
class VekCLAF_PMDelay_TimeDispLabel : public Tavrel_CLAF_Base
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

/** A coloured step cell: the label's background colour, no text. */
class VekCLAF_StepLedLabel : public Tavrel_CLAF_Base
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

/** The delay-time display: the text with four corner brackets on the label's edges.

    The brackets are built for one width and kept until a label of another width is drawn, so
    labels of one width that share this look share the frame.
*/
class VekCLAF_TimeDispLabel : public Tavrel_CLAF_Base
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

private:
    void rebuildFrame (int width, int height);

    juce::Path framePath;
    float frameThickness = 0.0f;
    juce::Rectangle<int> frameBounds;
    int cachedWidth = 0;
};

/** A tab caption in "Robot Bold" at 0.61 of the height. */
class Tavrel_CLAF_DelayModeTabLabel : public Tavrel_CLAF_Base
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

/** A section title in "Robot Bold" at 0.9 of the height. */
class Tavrel_PanelSectionLabel : public Tavrel_CLAF_Base
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};

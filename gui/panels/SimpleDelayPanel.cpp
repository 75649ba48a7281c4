/*
 * Builds and lays out the simple delay's mode panel. The constructor creates the range tab, knobs
 * and buttons, binds each one to a host parameter, then writes the time label once. After that,
 * slider and button callbacks only queue an asynchronous update, and handleAsyncUpdate rewrites
 * the label from the time knob, the sync button and the range tab. resized and paint both derive
 * the column edges from the same two width shares, so the painted titles and dividers line up with
 * the placed controls.
 */
#include "gui/panels/SimpleDelayPanel.h"

#include "gui/framework/PanelLayout.h"
#include "gui/panels/DelayTimeDisplay.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

SimpleDelayPanel::SimpleDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // The tab must exist before updateTimeDisplay dereferences it at the end of the constructor.
    timeRangeTab = std::make_unique<DelayTimeTab> (valueTreeState, this, "simple_timerange", false);
    addAndMakeVisible (*timeRangeTab);

    // The time knob has no popup: the time label shows its value.
    const KnobColours colours { colourPalette[15], colourPalette[20], colourPalette[22], colourPalette[17] };
    // Registering the panel routes time-knob moves to sliderValueChanged and so to a label
    // refresh.
    timeKnob.addListener (this);
    setupPlainKnob (timeKnob, "Time", delayPanelFlatKnobUniLook, (double) 0.3f, colours);
    setupKnob (offsetKnob, "Offset", 31, delayPanelFlatKnobUniLook, 0.0, colours);

    setupFeedbackSection();
    setupOutputSection (valueTreeState);
    setupSyncButton();
    setupPingPongButton (false);

    bindControls (valueTreeState);

    setOpaque (true);
    // Runs once directly after binding, so the label shows the bound values without waiting for a
    // first change.
    updateTimeDisplay();
}

SimpleDelayPanel::~SimpleDelayPanel()
{
    // Drops any refresh still queued, so handleAsyncUpdate is not delivered while the panel is
    // being torn down.
    cancelPendingUpdate();
}

void SimpleDelayPanel::bindControls (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // Each pair names a control and the parameter id it follows; the attachments are kept in
    // member vectors so the bindings last as long as the panel.
    const std::pair<juce::Slider*, const char*> sliders[] = {
        { &timeKnob, "simple_delaytime" },       { &offsetKnob, "simple_timeoffset" },
        { &feedbackKnob, "delayshared_feedback" }, { &loCutKnob, "delayshared_fbhp" },
        { &hiCutKnob, "delayshared_fblp" },      { &panKnob, "delaymain_pan" },
        { &outputLevelKnob, "delaymain_out" },   { &gainKnob, "delaymain_gain" },
    };

    for (const auto& [slider, id] : sliders)
        sliderAttachments.push_back (ParameterBinding::bindSlider (valueTreeState, id, *slider));

    const std::pair<juce::Button*, const char*> buttons[] = {
        { &syncButton, "simple_timesync" },
        { &pingPongButton, "simple_timepingpong" },
        { &xfbButton, "delayshared_xfeedback" },
    };

    for (const auto& [button, id] : buttons)
        buttonAttachments.push_back (ParameterBinding::bindButton (valueTreeState, id, *button));
}

void SimpleDelayPanel::sliderValueChanged (juce::Slider*)
{
    // Queues instead of refreshing at once, so several changes before the message loop runs give
    // one handleAsyncUpdate call.
    triggerAsyncUpdate();
}

void SimpleDelayPanel::buttonClicked (juce::Button*)
{
    triggerAsyncUpdate();
}

void SimpleDelayPanel::handleAsyncUpdate()
{
    updateTimeDisplay();
}

void SimpleDelayPanel::updateTimeDisplay()
{
    DelayTimeDisplay::update (timeLabel, timeKnob, syncButton, *timeRangeTab);
}

//==============================================================================
void SimpleDelayPanel::resized()
{
    const auto w = getWidth();
    const auto delayRight = roundOf (delayColumnRatio, w);

    layoutDelayColumn (delayRight);
    layoutFeedbackAndOutput (delayRight, roundOf (outputColumnRatio, w));
}

// The time knob with the time label under it on the left, the offset knob with the sync and
// ping-pong buttons under it on the right, the range tab along the bottom.
void SimpleDelayPanel::layoutDelayColumn (int columnWidth)
{
    const auto h = getHeight();
    const auto a = columnWidth;

    const auto margin = truncOf (0.06f, a);
    // tabSpace is the height less a margin top and bottom, never negative. The tab's height is
    // what remains of it after the 0.78 share, and the jmin keeps that from going below zero.
    const auto tabSpace = juce::jmax (h - 2 * roundOf (0.06f, h), 0);
    timeRangeTab->setBounds (margin, roundOf (0.85f, h), juce::jmax (a - 2 * margin, 0),
                             tabSpace - juce::jmin (roundOf (0.78f, h), tabSpace));

    const auto knobX = truncOf (0.125f, a), knobY = truncOf (0.18f, h);
    const auto knobWidth = truncOf (0.29f, a), knobHeight = truncOf (knobHeightRatio, knobWidth);
    timeKnob.setBounds (knobX, knobY, knobWidth, knobHeight);

    const auto labelWidth = truncOf (0.4f, a);
    // Centres the label under the knob: with knobX 50, knobWidth 100 and labelWidth 140 it starts
    // at 50 + 50 - 70 = 30. The gap below the knob is at least one pixel.
    timeLabel.setBounds (knobWidth / 2 + knobX - labelWidth / 2, knobY + knobHeight + juce::jmax (roundOf (0.09f, h), 1),
                         labelWidth, roundOf (0.1f, h));

    // Subtracting the knob width puts the offset knob's right edge at the 0.875 share of the
    // column, mirroring the time knob's left edge at the 0.125 share.
    const auto offsetX = truncOf (0.875f, a) - knobWidth;
    offsetKnob.setBounds (offsetX, knobY, knobWidth, knobHeight);

    const auto gap = roundOf (0.05f, h);
    const auto syncY = knobY + knobHeight + gap;
    const auto buttonHeight = truncOf (0.22f, knobHeight);
    syncButton.setBounds (offsetX, syncY, knobWidth, buttonHeight);
    pingPongButton.setBounds (offsetX, syncY + buttonHeight + gap, knobWidth, buttonHeight);
}

// Both columns are as wide as the part right of the OUTPUT edge: a knob on the left and one on
// the right of each, with the feedback's "XFB" and cut knobs and the output's pan switch and
// gain knob below.
void SimpleDelayPanel::layoutFeedbackAndOutput (int delayRight, int outputLeft)
{
    const auto h = getHeight();
    // d is the OUTPUT column's width, and the FEEDBACK column reuses those offsets from
    // delayRight. With delayRight 400 and outputLeft 700 on a 1000-wide panel, both columns place
    // knobs by offsets measured over 300 pixels.
    const auto d = getWidth() - outputLeft;

    const auto knobWidth = truncOf (0.32f, d), knobHeight = truncOf (knobHeightRatio, knobWidth);
    const auto leftOffset = truncOf (0.1f, d), rightOffset = truncOf (0.9f, d) - knobWidth;
    const auto topY = truncOf (0.22f, h), lowerY = roundOf (0.59f, h);

    const auto feedbackX = delayRight + leftOffset, xfbX = delayRight + rightOffset;
    feedbackKnob.setBounds (feedbackX, topY, knobWidth, knobHeight);
    xfbButton.setBounds (xfbX, roundOf (0.32f, h), knobWidth, truncOf (0.46f, knobHeight));
    loCutKnob.setBounds (feedbackX, lowerY, knobWidth, knobHeight);
    hiCutKnob.setBounds (xfbX, lowerY, knobWidth, knobHeight);

    const auto panX = outputLeft + leftOffset, levelX = outputLeft + rightOffset;
    const auto switchBottom = roundOf (0.873f, h);
    // Capping switchY at switchBottom keeps the pan switch's height, switchBottom - switchY, from
    // being negative.
    const auto switchY = juce::jmin (roundOf (0.57f, h), switchBottom);
    panKnob.setBounds (panX, topY, knobWidth, knobHeight);
    panPrePostSwitch->setBounds (panX, switchY, knobWidth, switchBottom - switchY);
    outputLevelKnob.setBounds (levelX, topY, knobWidth, knobHeight);
    gainKnob.setBounds (levelX, lowerY, knobWidth, knobHeight);
}

void SimpleDelayPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto delayRight = roundOf (delayColumnRatio, w), outputLeft = roundOf (outputColumnRatio, w);
    const auto sideWidth = w - outputLeft;

    g.fillAll (colourPalette[6]);
    drawSectionTitle (g, 0, delayRight, "DELAY");
    // The FEEDBACK title also gets the OUTPUT column's width, matching the layout's two equal side
    // columns.
    drawSectionTitle (g, delayRight, sideWidth, "FEEDBACK");
    drawSectionTitle (g, outputLeft, sideWidth, "OUTPUT");
    drawSectionDividers (g, colourPalette[10], { delayRight, outputLeft });
}

/*
 * Builds and lays out the multi-tap delay panel on the four-column frame. The constructor creates
 * the range tab and the tap grid, sets up the time and Spread knobs and the base's sections, binds
 * the controls, and fills the time label once directly. Later refreshes come through the base's
 * async update, which the destructor cancels. resized places the DELAY section itself, then lays
 * out feedback and output starting from modulation knobs 2 and 4.
 */
#include "gui/panels/MTapDelayPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

MTapDelayPanel::MTapDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    timeRangeTab = std::make_unique<DelayTimeTab> (valueTreeState, this, "mtap_timerange", true);
    addAndMakeVisible (*timeRangeTab);

    tapGrid = std::make_unique<MTapDelay_TapOnOffButton> (valueTreeState);
    addAndMakeVisible (*tapGrid);

    setupTimeKnob (timeKnob);
    setupModeKnob (spreadKnob, "Spread", 31, 0.0);

    setupFeedbackSection();
    setupOutputSection (valueTreeState);
    // Eight modulation knobs: 0–1 time, 2–3 feedback, 4–5 pan and 6–7 output, the order that
    // bindControls and resized use.
    setupModKnobs (8);
    setupSyncButton();
    // The ping-pong button is set up but neither bound nor placed.
    setupPingPongButton (true);

    bindControls (valueTreeState);

    setOpaque (true);
    handleAsyncUpdate();
}

MTapDelayPanel::~MTapDelayPanel()
{
    cancelPendingUpdate();
}

void MTapDelayPanel::bindControls (juce::AudioProcessorValueTreeState& valueTreeState)
{
    bind (valueTreeState, sliderAttachments, {
        { "mtap_delaytime", &timeKnob },           { "mtap_spread", &spreadKnob },
        { "mtap_timemod1", &modKnobs[0] },         { "mtap_timemod2", &modKnobs[1] },
        { "delayshared_feedback", &feedbackKnob }, { "delayshared_fbmod1", &modKnobs[2] }, { "delayshared_fbmod2", &modKnobs[3] },
        { "delayshared_fbhp", &loCutKnob },        { "delayshared_fblp", &hiCutKnob },
        { "delaymain_pan", &panKnob },             { "delaymain_panmod1", &modKnobs[4] },  { "delaymain_panmod2", &modKnobs[5] },
        { "delaymain_out", &outputLevelKnob },     { "delaymain_outmod1", &modKnobs[6] },  { "delaymain_outmod2", &modKnobs[7] },
        { "delaymain_gain", &gainKnob },
    });

    bind (valueTreeState, buttonAttachments, {
        { "mtap_timesync", &syncButton },
        { "delayshared_xfeedback", &xfbButton },
    });
}

//==============================================================================
void MTapDelayPanel::handleAsyncUpdate()
{
    showDelayTime (timeLabel, timeKnob, syncButton, *timeRangeTab);
}

//==============================================================================
void MTapDelayPanel::resized()
{
    layoutDelaySection();
    layoutFeedbackColumn (2);
    layoutOutputColumn (*panPrePostSwitch, 4);
}

// The first column holds the time controls, one "Sync" button centred under the label; the
// second "Spread" beside the time knob and the tap grid below it.
void MTapDelayPanel::layoutDelaySection()
{
    const auto h = getHeight();
    const auto width = columns().first;
    // Only some of these rectangles are applied; sync is sized again below, and the ping-pong
    // rectangle is not used.
    const auto delay = delayColumn (0, 0.13f, 0.838f);

    timeRangeTab->setBounds (delay.rangeTab);
    timeKnob.setBounds (delay.timeKnob);
    modKnobs[0].setBounds (delay.modLeft);
    modKnobs[1].setBounds (delay.modRight);
    timeLabel.setBounds (delay.timeLabel);

    const auto knobWidth = delay.timeKnob.getWidth();
    const auto syncWidth = juce::jmax (knobWidth - 2 * truncOf (0.02f, knobWidth), 0);
    // Sync is the knob's width less 2 % on each side, centred under the label, and 22 % of the
    // knob's height tall.
    syncButton.setBounds (delay.timeLabel.getX() + delay.timeLabel.getWidth() / 2 - syncWidth / 2, delay.sync.getY(),
                          syncWidth, truncOf (0.22f, delay.timeKnob.getHeight()));

    // Spread takes the time knob's place one column to the right.
    spreadKnob.setBounds (delay.timeKnob.translated (width, 0));

    const auto gridMargin = truncOf (0.12f, width);
    const auto height = juce::jmax (h, 0);
    const auto gridY = juce::jmin (roundOf (0.535f, h), height);
    const auto rest = height - gridY;
    tapGrid->setBounds (width + gridMargin, gridY, juce::jmax (width - 2 * gridMargin, 0),
                        rest - juce::jmin (roundOf (0.03f, h), rest));
}

void MTapDelayPanel::paint (juce::Graphics& g)
{
    paintThreeSections (g);
}

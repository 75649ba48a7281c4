/*
 * Builds and lays out the lo-fi delay panel on the four-column frame. The constructor creates the
 * range tab and the pre/post switch, sets up the mode knobs and the base's sections, and binds
 * everything to its parameters. It then calls handleAsyncUpdate directly, so the time label is
 * filled before any async update arrives. Later knob moves and sync or range clicks refresh the
 * label through the base's async update, which the destructor cancels. resized lays out the LOFI
 * column itself and hands the other three columns to the shared layout.
 */
#include "gui/panels/LofiDelayPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

LofiDelayPanel::LofiDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // The panel is passed in so the tab's range clicks reach buttonClicked and refresh the label.
    timeRangeTab = std::make_unique<DelayTimeTab> (valueTreeState, this, "lofi_timerange", true);
    addAndMakeVisible (*timeRangeTab);

    prePostSwitch = std::make_unique<LofiDelay_LofiPrePostButton> (valueTreeState, "lofi_lofiprepost");
    addAndMakeVisible (*prePostSwitch);

    setupTimeKnob (timeKnob, "time");
    setupModeKnob (bitReduceKnob, "Bit Reduce", 9, 0.0);
    setupModeKnob (downSampKnob, "Down Samp", 10, 0.0);

    setupFeedbackSection();
    setupOutputSection (valueTreeState);
    // Twelve modulation knobs, indices 0 to 11, paired up in bindControls.
    setupModKnobs (12);
    setupSyncButton();
    // Sync and ping-pong are joined on their facing sides, so the two draw as one block.
    syncButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    setupPingPongButton (true);
    pingPongButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    // Binding comes only after every control exists and is set up.
    bindControls (valueTreeState);

    setOpaque (true);
    handleAsyncUpdate();
}

LofiDelayPanel::~LofiDelayPanel()
{
    // Drops any queued update, so handleAsyncUpdate does not run on a panel being destroyed.
    cancelPendingUpdate();
}

void LofiDelayPanel::bindControls (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // The modulation pairs run 0–1 time, 2–3 bit, 4–5 resample, 6–7 feedback, 8–9 pan and 10–11
    // output; layoutLofiColumn and the shared layout place the knobs by these indices.
    bind (valueTreeState, sliderAttachments, {
        { "lofi_delaytime", &timeKnob },           { "lofi_timemod1", &modKnobs[0] },       { "lofi_timemod2", &modKnobs[1] },
        { "lofi_bit", &bitReduceKnob },            { "lofi_bitmod1", &modKnobs[2] },        { "lofi_bitmod2", &modKnobs[3] },
        { "lofi_resample", &downSampKnob },        { "lofi_rsmod1", &modKnobs[4] },         { "lofi_rsmod2", &modKnobs[5] },
        { "delayshared_feedback", &feedbackKnob }, { "delayshared_fbmod1", &modKnobs[6] },  { "delayshared_fbmod2", &modKnobs[7] },
        { "delayshared_fbhp", &loCutKnob },        { "delayshared_fblp", &hiCutKnob },
        { "delaymain_pan", &panKnob },             { "delaymain_panmod1", &modKnobs[8] },   { "delaymain_panmod2", &modKnobs[9] },
        { "delaymain_out", &outputLevelKnob },     { "delaymain_outmod1", &modKnobs[10] },  { "delaymain_outmod2", &modKnobs[11] },
        { "delaymain_gain", &gainKnob },
    });

    bind (valueTreeState, buttonAttachments, {
        { "lofi_timesync", &syncButton },
        { "lofi_timepingpong", &pingPongButton },
        { "delayshared_xfeedback", &xfbButton },
    });
}

//==============================================================================
void LofiDelayPanel::handleAsyncUpdate()
{
    showDelayTime (timeLabel, timeKnob, syncButton, *timeRangeTab);
}

//==============================================================================
void LofiDelayPanel::resized()
{
    layoutLofiColumn();
    layoutDelayFeedbackAndOutput (*timeRangeTab, timeKnob);
}

// The two knobs one above the other, each flanked low by its modulation knobs, and the pre/post
// switch along the bottom.
void LofiDelayPanel::layoutLofiColumn()
{
    const auto h = getHeight();
    const auto width = columns().first;

    const auto margin = truncOf (0.15f, width);
    const auto innerWidth = juce::jmax (width - 2 * margin, 0);
    const auto marginY = roundOf (0.04f, h);
    const auto band = juce::jmax (h - 2 * marginY, 0);
    const auto switchTop = juce::jmin (roundOf (0.84f, h), band);
    // With a column width of 100 and h = 200: margin 15, inner width 70, band 184 and switch top
    // 168, so the switch is 70 × 16 at y 176.
    prePostSwitch->setBounds (margin, marginY + switchTop, innerWidth, band - switchTop);

    const auto knobWidth = truncOf (0.46f, width), knobHeight = truncOf (knobHeightRatio, knobWidth);
    const auto knobX = margin + innerWidth / 2 - knobWidth / 2;
    // The modulation knobs sit just outside the knob's left and right edges, 77 % of its height
    // down.
    const auto modSize = truncOf (0.43f, knobWidth), modDrop = truncOf (0.77f, knobHeight);

    auto placeKnob = [&] (juce::Slider& knob, int y, size_t firstModKnob) {
        knob.setBounds (knobX, y, knobWidth, knobHeight);
        modKnobs[firstModKnob].setBounds (knobX - modSize, y + modDrop, modSize, modSize);
        modKnobs[firstModKnob + 1].setBounds (knobX + knobWidth, y + modDrop, modSize, modSize);
    };

    const auto bitY = roundOf (0.3f, h) - knobHeight / 2;
    placeKnob (bitReduceKnob, bitY, 2);
    // The second knob starts below the first with a gap of 7.5 % of the height, at least one
    // pixel.
    placeKnob (downSampKnob, bitY + knobHeight + juce::jmax (roundOf (0.075f, h), 1), 4);
}

void LofiDelayPanel::paint (juce::Graphics& g)
{
    paintFourSections (g, "LOFI", "DELAY");
}

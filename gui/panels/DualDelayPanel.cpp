/*
 * Builds the dual-delay panel's two delay columns and shared sections, binds every control to its
 * parameter, and keeps the two time labels current. Time knobs, sync buttons and range tabs report
 * to sliderValueChanged and buttonClicked. These mark the reporting delay in displaySelector and
 * labelsToRefresh and queue an asynchronous refresh, and handleAsyncUpdate then rewrites the
 * marked labels. Several reports that arrive before the refresh runs collapse into one.
 */
#include "gui/panels/DualDelayPanel.h"

#include <utility>

DualDelayPanel::DualDelayPanel (juce::AudioProcessorValueTreeState& state)
{
    // This panel is the tab's owner, and the ID "dual_timerange1" is what buttonClicked matches to
    // pick the first delay.
    timeRangeTab1 = std::make_unique<DelayTimeTab> (state, this, "dual_timerange1", true);
    addAndMakeVisible (*timeRangeTab1);
    setupTimeLabel (timeLabel1);

    timeRangeTab2 = std::make_unique<DelayTimeTab> (state, this, "dual_timerange2", true);
    addAndMakeVisible (*timeRangeTab2);
    setupTimeLabel (timeLabel2);

    dualPanPrePostSwitch = std::make_unique<SimpleDelayPanPrePostButton> (state);
    addAndMakeVisible (*dualPanPrePostSwitch);

    setupTimeKnob (timeKnob1, "time1");
    setupTimeKnob (timeKnob2, "time2");

    setupFeedbackSection();
    setupOutputSection (state);
    // Ten knobs, modKnobs[0] to [9], matching the indices bindControls uses.
    setupModKnobs (10);

    setupDelayButtons (syncButton1, "sync1", pingPongButton1);
    setupDelayButtons (syncButton2, "sync2", pingPongButton2);

    bindControls (state);

    setOpaque (true);
    // Two direct refreshes fill both labels once. With no bits pending, each call writes only the
    // selected label, and displaySelector ends at 1.
    displaySelector = 0;
    handleAsyncUpdate();
    displaySelector = 1;
    handleAsyncUpdate();
}

DualDelayPanel::~DualDelayPanel()
{
    // Drops a queued refresh before the labels, knobs and tabs it reads are destroyed.
    cancelPendingUpdate();
}

void DualDelayPanel::setupTimeLabel (juce::Label& label)
{
    label.setLookAndFeel (&timeDispLabelLook);
    // Display only: clicks pass through the label.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void DualDelayPanel::setupDelayButtons (juce::TextButton& sync, const juce::String& syncId, juce::TextButton& pingPong)
{
    const ButtonColours colours { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] };

    sync.setComponentID (syncId);
    sync.setConnectedEdges (juce::Button::ConnectedOnRight);
    // Only the sync button gets an ID and this panel, because the ping-pong state does not enter
    // the time text.
    setupToggleButton (sync, "Sync", delayPanelButtonLook, colours, this);

    pingPong.setConnectedEdges (juce::Button::ConnectedOnLeft);
    setupToggleButton (pingPong, "PPong", delayPanelButtonLook, colours);
}

void DualDelayPanel::bindControls (juce::AudioProcessorValueTreeState& state)
{
    bind (state, sliderAttachments, {
        { "dual_delaytime1", &timeKnob1 },         { "dual_time1mod1", &modKnobs[0] },      { "dual_time1mod2", &modKnobs[1] },
        { "dual_delaytime2", &timeKnob2 },         { "dual_time2mod1", &modKnobs[2] },      { "dual_time2mod2", &modKnobs[3] },
        { "delayshared_feedback", &feedbackKnob }, { "delayshared_fbmod1", &modKnobs[4] },  { "delayshared_fbmod2", &modKnobs[5] },
        { "delayshared_fbhp", &loCutKnob },        { "delayshared_fblp", &hiCutKnob },
        { "delaymain_pan", &panKnob },             { "delaymain_panmod1", &modKnobs[6] },   { "delaymain_panmod2", &modKnobs[7] },
        { "delaymain_out", &outputLevelKnob },     { "delaymain_outmod1", &modKnobs[8] },   { "delaymain_outmod2", &modKnobs[9] },
        { "delaymain_gain", &gainKnob },
    });

    bind (state, buttonAttachments, {
        { "dual_time1sync", &syncButton1 },           { "dual_time2sync", &syncButton2 },
        { "dual_timepingpong", &pingPongButton1 },    { "dual_timepingpong2", &pingPongButton2 },
        { "delayshared_xfeedback", &xfbButton },
    });
}

//==============================================================================
void DualDelayPanel::sliderValueChanged (juce::Slider* slider)
{
    const auto& id = slider->getComponentID();
    // Any other slider ID leaves displaySelector as it is, so the last delay to report is
    // refreshed again.
    requestRefresh (id == "time1" ? 0 : id == "time2" ? 1 : displaySelector);
}

void DualDelayPanel::buttonClicked (juce::Button* button)
{
    const auto& id = button->getComponentID();
    requestRefresh (id == "sync1" || id == "dual_timerange1" ? 0
                    : id == "sync2" || id == "dual_timerange2" ? 1
                                                                : displaySelector);
}

void DualDelayPanel::requestRefresh (int selector)
{
    displaySelector = selector;
    // Bit 0 stands for the first delay and bit 1 for the second. For example, "time1" then "time2"
    // before the refresh leaves labelsToRefresh at 3 and displaySelector at 1.
    labelsToRefresh |= 1 << selector;
    triggerAsyncUpdate();
}

void DualDelayPanel::handleAsyncUpdate()
{
    // The pending bits are cleared before writing, so a report that arrives meanwhile queues a
    // fresh refresh. The last reporter's bit is always added, so a direct call such as the
    // constructor's still writes one label.
    const auto labels = std::exchange (labelsToRefresh, 0) | 1 << displaySelector;

    if ((labels & 1) != 0)
        showDelayTime (timeLabel1, timeKnob1, syncButton1, *timeRangeTab1);

    if ((labels & 2) != 0)
        showDelayTime (timeLabel2, timeKnob2, syncButton2, *timeRangeTab2);
}

//==============================================================================
void DualDelayPanel::resized()
{
    // The numbers 0, 2, 4 and 6 match the first modKnobs index that each section binds in
    // bindControls.
    placeDelayColumn (delayColumn (0, 0.12f, 0.836f), *timeRangeTab1, timeKnob1, 0, timeLabel1, syncButton1,
                      pingPongButton1);
    placeDelayColumn (delayColumn (columns().first, 0.12f, 0.836f), *timeRangeTab2, timeKnob2, 2, timeLabel2,
                      syncButton2, pingPongButton2);
    layoutFeedbackColumn (4);
    layoutOutputColumn (*dualPanPrePostSwitch, 6);
}

void DualDelayPanel::paint (juce::Graphics& g)
{
    paintFourSections (g, "DELAY1", "DELAY2");
}

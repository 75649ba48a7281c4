/*
 * Builds the formant-delay panel and binds each control to its parameter. The vowel column holds
 * the two selectors, their modulation knobs, the smooth slider and the pre/post switch; the delay,
 * feedback and output controls follow. The single time label is rewritten on every asynchronous
 * refresh. resized places the vowel column by hand before the shared layout takes the other three
 * columns.
 */
#include "gui/panels/FormantDelayPanel.h"

#include "gui/framework/PanelLayout.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

FormantDelayPanel::FormantDelayPanel (juce::AudioProcessorValueTreeState& state)
{
    timeRangeTab = std::make_unique<DelayTimeTab> (state, this, "formant_timerange", true);
    addAndMakeVisible (*timeRangeTab);

    // The lofi pre/post switch class serves here, bound to the vowel filter's own parameter ID.
    vowelPrePostSwitch = std::make_unique<LofiDelay_LofiPrePostButton> (state, "formant_vowelprepost");
    addAndMakeVisible (*vowelPrePostSwitch);

    // Passing true builds the left selector and false the right one.
    leftVowelPanel = std::make_unique<FormantDelay_VowelButtonPanel> (state, true);
    addAndMakeVisible (*leftVowelPanel);
    rightVowelPanel = std::make_unique<FormantDelay_VowelButtonPanel> (state, false);
    addAndMakeVisible (*rightVowelPanel);

    setupSmoothSlider();
    setupTimeKnob (timeKnob, "time");

    setupFeedbackSection();
    setupOutputSection (state);
    // Twelve knobs, as bindControls binds them: 0 and 1 for time, 2 to 5 under the vowel
    // selectors, and 6 to 11 for feedback, pan and output.
    setupModKnobs (12);
    setupSyncButton();
    syncButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    setupPingPongButton (true);
    pingPongButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    bindControls (state);

    setOpaque (true);
    // Fills the time label once at construction.
    handleAsyncUpdate();
}

FormantDelayPanel::~FormantDelayPanel()
{
    // Drops a queued refresh before the members it reads are destroyed.
    cancelPendingUpdate();
}

void FormantDelayPanel::setupSmoothSlider()
{
    setupLinearSlider (smoothSlider, "Smooth", smoothSliderLook, 0.5,
                       { juce::Colour (0x35159D82), colourPalette[35], juce::Colour (0xDD159D82), juce::Colour (0xFF1CCAA7),
                         juce::Colour (0xC0159D82), colourPalette[21] });
}

void FormantDelayPanel::bindControls (juce::AudioProcessorValueTreeState& state)
{
    bind (state, sliderAttachments, {
        { "formant_delaytime", &timeKnob },
        { "formant_timemod1", &modKnobs[0] },      { "formant_timemod2", &modKnobs[1] },
        { "formant_vowelleftmod1", &modKnobs[2] }, { "formant_vowelleftmod2", &modKnobs[3] },
        { "formant_vowelrightmod1", &modKnobs[4] }, { "formant_vowelrightmod2", &modKnobs[5] },
        { "formant_vowelsmooth", &smoothSlider },
        { "delayshared_feedback", &feedbackKnob }, { "delayshared_fbmod1", &modKnobs[6] },  { "delayshared_fbmod2", &modKnobs[7] },
        { "delayshared_fbhp", &loCutKnob },        { "delayshared_fblp", &hiCutKnob },
        { "delaymain_pan", &panKnob },             { "delaymain_panmod1", &modKnobs[8] },   { "delaymain_panmod2", &modKnobs[9] },
        { "delaymain_out", &outputLevelKnob },     { "delaymain_outmod1", &modKnobs[10] },  { "delaymain_outmod2", &modKnobs[11] },
        { "delaymain_gain", &gainKnob },
    });

    bind (state, buttonAttachments, {
        { "formant_timesync", &syncButton },
        { "formant_timepingpong", &pingPongButton },
        { "delayshared_xfeedback", &xfbButton },
    });
}

//==============================================================================
void FormantDelayPanel::handleAsyncUpdate()
{
    showDelayTime (timeLabel, timeKnob, syncButton, *timeRangeTab);
}

//==============================================================================
void FormantDelayPanel::resized()
{
    layoutVowelColumn();
    layoutDelayFeedbackAndOutput (*timeRangeTab, timeKnob);
}

// The two selectors side by side, each with its modulation knobs under its edges, the smooth
// slider below them and the pre/post switch along the bottom.
void FormantDelayPanel::layoutVowelColumn()
{
    const auto h = getHeight();
    const auto width = columns().first;

    const auto marginY = roundOf (0.04f, h);
    // jmax keeps the inner height from going negative on a very short panel.
    const auto innerHeight = juce::jmax (0, h - 2 * marginY);
    const auto margin = truncOf (0.1f, width);
    const auto innerWidth = juce::jmax (0, width - 2 * margin);
    // Capping switchTop at innerHeight keeps switchHeight at zero or more. The switch ends at h -
    // marginY, mirroring the top margin: for example, marginY 20, h 500 and switchTop 420 give a
    // switch from 440 to 480.
    const auto switchTop = juce::jmin (roundOf (0.84f, h), innerHeight);
    const auto switchHeight = innerHeight - switchTop;
    vowelPrePostSwitch->setBounds (margin, marginY + switchTop, innerWidth, switchHeight);

    const auto selectorWidth = truncOf (0.43f, width), selectorHeight = roundOf (0.46f, h);
    const auto selectorY = roundOf (0.147f, h);
    const auto modSize = truncOf (0.46f, selectorWidth);
    // The knob row starts just below the selectors, and the knobs are square.
    const auto modY = selectorY + selectorHeight + roundOf (0.02f, h);

    auto placeSelector = [&] (FormantDelay_VowelButtonPanel& selector, int x, size_t firstModKnob) {
        selector.setBounds (x, selectorY, selectorWidth, selectorHeight);
        modKnobs[firstModKnob].setBounds (x, modY, modSize, modSize);
        // The second knob is right-aligned to the selector, so the pair spans the selector's full
        // width.
        modKnobs[firstModKnob + 1].setBounds (x + selectorWidth - modSize, modY, modSize, modSize);
    };

    // The two selectors mirror each other: the left starts at 7 % of the column and the right ends
    // at 93 %. Knobs 2 and 3 go under the left selector and knobs 4 and 5 under the right.
    placeSelector (*leftVowelPanel, truncOf (0.07f, width), 2);
    placeSelector (*rightVowelPanel, truncOf (0.93f, width) - selectorWidth, 4);

    const auto smoothInset = truncOf (0.1f, innerWidth);
    // The equal inset on both sides centres the slider in the inner width, and jmax keeps its
    // width non-negative.
    smoothSlider.setBounds (margin + smoothInset, modY + modSize + roundOf (0.03f, h),
                            juce::jmax (0, innerWidth - 2 * smoothInset), truncOf (1.15f, switchHeight));
}

void FormantDelayPanel::paint (juce::Graphics& g)
{
    // The titles name the first two columns, VOWEL and DELAY.
    paintFourSections (g, "VOWEL", "DELAY");
}

/*
 * Builds the PM delay mode's controls, binds each one to its parameter, and keeps the two time
 * readouts and the adjust percentage in step with the knobs. The constructor styles every control
 * through the setup helpers and only then calls bindControls, so each attachment meets a control
 * that is already set up. The three knobs set up by setupTimeKnob report to sliderValueChanged,
 * which tells them apart by name and recomputes the readouts through adjustFactor and timeReadout.
 * resized and paint derive the same three section edges from the width fractions, so the titles
 * and dividers line up with the controls that the layout helpers place.
 */
#include "gui/panels/PMDelayPanel.h"

#include "gui/framework/PanelLayout.h"

#include <cmath>

using PanelLayout::roundOf;
using PanelLayout::truncOf;

PMDelayPanel::PMDelayPanel (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // The label takes no clicks, so a click on it reaches the component beneath.
    adjustLabel.setLookAndFeel (&timeDispLabelLook);
    adjustLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (adjustLabel);

    timeMulTab = std::make_unique<PMDelay_TimeMulButton> (valueTreeState);
    addAndMakeVisible (*timeMulTab);
    addAndMakeVisible (timeDisplay);

    // sliderValueChanged matches on these names, so renaming a time knob stops its readout from
    // updating. Adjust's double-click value of 1.0 is where adjustFactor gives full time.
    setupTimeKnob (timeKnobA, "Time A", 0.3);
    setupTimeKnob (timeKnobB, "Time B", 0.3);
    setupTimeKnob (adjustKnob, "Adjust", 1.0);

    setupLevelKnob (feedbackKnobA, "Lev A", 5, 0.5);
    setupLevelKnob (feedbackKnobB, "Lev B", 5, 0.5);
    setupLevelKnob (hiCutKnobA, "HiCut A", 11, 0.0);
    setupLevelKnob (hiCutKnobB, "HiCut B", 11, 1.0);
    setupLevelKnob (mixKnobA, "Lev A", 11, 0.5);
    setupPanSlider (panSliderA, "Pan A");
    setupLevelKnob (mixKnobB, "Lev B", 11, 0.5);
    setupPanSlider (panSliderB, "Pan B");

    setupOutputSection (valueTreeState);
    // bindControls and the layout helpers address modKnobs by index 0 to 11: two for each time
    // knob, two for each feedback level knob, then the pan and output pairs.
    setupModKnobs (12);

    // Bound but given no place: it can be neither seen nor clicked.
    setupToggleButton (crossFeedbackButton, "XFB", delayPanelButtonLook,
                       { juce::Colour (0x0012876F), colourPalette[6], juce::Colour (0xFF35E3C1), juce::Colour (0xFF575757) });

    // Only the hold toggle reports clicks to this panel. Its right edge and Rev's left edge are
    // joined so the pair reads as one control, while the invert toggles pass 0 and join no edges.
    setupFlatToggle (holdButton, "Repeat Hold", juce::Button::ConnectedOnRight, this);
    setupFlatToggle (holdReverseButton, "Rev", juce::Button::ConnectedOnLeft);
    setupFlatToggle (phaseInvertButtonA, "Inv A", 0);
    setupFlatToggle (phaseInvertButtonB, "Inv B", 0);

    // This call must stay after every setup call, because the attachments take hold of controls
    // that are already named and styled.
    bindControls (valueTreeState);
    setOpaque (true);
}

PMDelayPanel::~PMDelayPanel() = default;

void PMDelayPanel::setupTimeKnob (juce::Slider& knob, const juce::String& name, double doubleClickValue)
{
    // Registering this panel is what makes Time A, Time B and Adjust refresh the readouts, and
    // Adjust goes through this helper for that reason.
    knob.addListener (this);
    setupPlainKnob (knob, name, delayPanelFlatKnobUniLook, doubleClickValue,
                    { colourPalette[15], colourPalette[20], colourPalette[22], colourPalette[17] });
}

void PMDelayPanel::setupLevelKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind, double doubleClickValue)
{
    setupKnob (knob, name, displayKind, delayPanelFlatKnobUniLook, doubleClickValue,
               { colourPalette[15], colourPalette[20], colourPalette[22], colourPalette[17] });
    knob.plainScale = true;
}

void PMDelayPanel::setupPanSlider (CenterSnapSlider& slider, const juce::String& name)
{
    setupLinearSlider (slider, name, panSliderLook, 0.5,
                       { juce::Colour (0x35159D82), colourPalette[35], juce::Colour (0xFF2F2F2F), juce::Colour (0xFF1CCAA7),
                         juce::Colour (0xC0159D82), colourPalette[21] });
}

void PMDelayPanel::setupFlatToggle (juce::TextButton& button, const juce::String& text, int connectedEdges,
                                    juce::Button::Listener* listener)
{
    setupToggleButton (button, text, freezeButtonLook,
                       { colourPalette[12], colourPalette[11], colourPalette[14], colourPalette[13] }, listener);
    button.setConnectedEdges (connectedEdges);
}

void PMDelayPanel::bindControls (juce::AudioProcessorValueTreeState& valueTreeState)
{
    // Each pair gives a parameter ID and the slider it drives, and its position is its slot in
    // sliderAttachments. The mod knob indices here must agree with the ones the layout helpers
    // place under each main knob.
    const std::pair<const char*, juce::Slider*> sliders[] = {
        { "pm_delaytime1", &timeKnobA },          { "pm_time1mod1", &modKnobs[0] },  { "pm_time1mod2", &modKnobs[1] },
        { "pm_delaytime2", &timeKnobB },          { "pm_time2mod1", &modKnobs[2] },  { "pm_time2mod2", &modKnobs[3] },
        { "pm_timeadjust", &adjustKnob },
        { "pm_fb1", &feedbackKnobA },             { "pm_fb1mod1", &modKnobs[4] },    { "pm_fb1mod2", &modKnobs[5] },
        { "pm_fb2", &feedbackKnobB },             { "pm_fb2mod1", &modKnobs[6] },    { "pm_fb2mod2", &modKnobs[7] },
        { "pm_fbhicut1", &hiCutKnobA },           { "pm_fbhicut2", &hiCutKnobB },
        { "pm_mix1", &mixKnobA },                 { "pm_pan1", &panSliderA },
        { "pm_mix2", &mixKnobB },                 { "pm_pan2", &panSliderB },
        { "delaymain_pan", &panKnob },            { "delaymain_panmod1", &modKnobs[8] }, { "delaymain_panmod2", &modKnobs[9] },
        { "delaymain_out", &outputLevelKnob },    { "delaymain_outmod1", &modKnobs[10] }, { "delaymain_outmod2", &modKnobs[11] },
        { "delaymain_gain", &gainKnob },
    };

    const std::pair<const char*, juce::Button*> buttons[] = {
        { "simple_xfeedback", &crossFeedbackButton }, { "pm_hold", &holdButton }, { "pm_holdrev", &holdReverseButton },
        { "pm_phaseinv1", &phaseInvertButtonA },      { "pm_phaseinv2", &phaseInvertButtonB },
    };

    // Adding or removing a pair without resizing the matching attachment array stops the build
    // here, instead of leaving a null slot or indexing past the end.
    static_assert (std::size (sliders) == std::tuple_size_v<decltype (sliderAttachments)>);
    static_assert (std::size (buttons) == std::tuple_size_v<decltype (buttonAttachments)>);

    for (size_t i = 0; i < std::size (sliders); ++i)
        sliderAttachments[i] = ParameterBinding::bindSlider (valueTreeState, sliders[i].first, *sliders[i].second);

    for (size_t i = 0; i < std::size (buttons); ++i)
        buttonAttachments[i] = ParameterBinding::bindButton (valueTreeState, buttons[i].first, *buttons[i].second);
}

//==============================================================================
float PMDelayPanel::adjustFactor (double adjustValue)
{
    // The map is linear: 0 gives 0.5, 0.5 gives 0.75 and 1 gives 1, so Adjust can at most halve a
    // time.
    return (float) (adjustValue * 0.5 + 0.5);
}

juce::String PMDelayPanel::timeReadout (double timeValue, float factor)
{
    // Halves round away from zero. A control with another range than 0 to 1 (or no number at
    // all) still reads inside the table.
    const auto scaled = (float) (pmTimeMaxIndex * timeValue);
    // Worked through: a knob at 0.3 gives 17.7, which rounds to index 18, and that entry is 31 ms
    // in the table. With Adjust at 0.5, the factor 0.75 makes 23.25, which is floored to 23 and
    // shown as "023".
    const auto index = scaled > 0.0f ? (int) std::round (juce::jmin (scaled, (float) pmTimeMaxIndex)) : 0;
    const auto milliseconds = (int) std::floor (pmTimeTable[(size_t) index] * factor);
    // Padding only adds leading zeros, so 0 shows as "000" and the 256 ms maximum shows as "256".
    return juce::String (milliseconds).paddedLeft ('0', 3);
}

void PMDelayPanel::writeReadout (juce::Label& readout, const juce::Slider& timeKnob, float factor)
{
    readout.setText (timeReadout (timeKnob.getValue(), factor), juce::dontSendNotification);
}

// A time knob rewrites only its own readout. Any other name, which among the listened knobs can
// only be Adjust, refreshes the percentage and both readouts, because the factor scales both
// times.
void PMDelayPanel::sliderValueChanged (juce::Slider* slider)
{
    const auto factor = adjustFactor (adjustKnob.getValue());
    const auto name = slider->getName();

    if (name == "Time A")
        return writeReadout (timeDisplay.displayLabelA, timeKnobA, factor);

    if (name == "Time B")
        return writeReadout (timeDisplay.displayLabelB, timeKnobB, factor);

    // Adjust at 0.5 gives a factor of 0.75 and shows "75%", and the floor drops any fraction.
    adjustLabel.setText (juce::String ((int) std::floor (100.0f * factor)) + "%", juce::dontSendNotification);
    writeReadout (timeDisplay.displayLabelA, timeKnobA, factor);
    writeReadout (timeDisplay.displayLabelB, timeKnobB, factor);
}

//==============================================================================
void PMDelayPanel::resized()
{
    // The section edges are recomputed here and in paint from the same fractions, so the two stay
    // in step when a fraction changes.
    const auto w = getWidth();
    const auto x1 = roundOf (delaySectionEnd, w), x2 = roundOf (feedbackSectionEnd, w);

    layoutDelaySection (x1);
    layoutFeedbackSection (x1, x2);
    layoutMixSection (x2, roundOf (mixSectionEnd, w));
    layoutOutputColumn (*panPrePostSwitch, 8, mixSectionEnd);
}

void PMDelayPanel::layoutDelaySection (int x1)
{
    const auto w = getWidth(), h = getHeight();

    const auto margin = roundOf (0.03f, w);
    const auto displayTop = roundOf (0.156f, h), displayBottom = h - roundOf (0.74f, h);
    // The display spans the section less a margin on each side, running from 15.6% of the height
    // down to 74% of the height above the bottom.
    timeDisplay.setBounds (margin, displayTop, x1 - 2 * margin, displayBottom - displayTop);

    const auto kw = truncOf (0.255f, x1), kx = truncOf (0.08f, x1), kh = truncOf (knobHeightRatio, kw);
    const auto ky = displayBottom + roundOf (0.033f, h);
    const auto mw = truncOf (0.43f, kw), my = ky + kh + roundOf (0.022f, h);
    // xB mirrors A's position, so B's right edge sits kx inside the section's right edge. Each
    // pair of mod knobs sits against the left and right edges of its time knob.
    const auto xB = x1 - kx - kw;

    timeKnobA.setBounds (kx, ky, kw, kh);
    modKnobs[0].setBounds (kx, my, mw, mw);
    modKnobs[1].setBounds (kx + kw - mw, my, mw, mw);
    timeKnobB.setBounds (xB, ky, kw, kh);
    modKnobs[2].setBounds (xB, my, mw, mw);
    modKnobs[3].setBounds (x1 - kx - mw, my, mw, mw);

    // The hold row sits under the modulation knobs, a gap above the multiplier tab.
    const auto tx = truncOf (0.06f, x1), ty = roundOf (0.035f, h), tabTop = ty + roundOf (0.78f, h);
    const auto gap = roundOf (0.03f, h);
    // If the mod knobs reach below tabTop - gap, rowTop is clamped there and rowHeight becomes 0,
    // so the hold row collapses instead of overlapping the tab.
    const auto rowTop = juce::jmin (my + mw + gap, tabTop - gap), rowHeight = tabTop - gap - rowTop;
    const auto hx = truncOf (0.607f, kw), hw = truncOf (1.8f, kw);

    holdButton.setBounds (hx, rowTop, hw, rowHeight);
    // Rev starts where Hold ends, and its width follows the whole panel width rather than the
    // section's.
    holdReverseButton.setBounds (hx + hw, rowTop, roundOf (0.08f, w), rowHeight);

    // The adjust knob is the time knob's width less a tenth on each side, centred in the section.
    // Its label hangs below with a gap of at least one pixel and is a quarter of the knob's
    // height.
    const auto aw = kw - 2 * truncOf (0.1f, kw), ah = truncOf (knobHeightRatio, aw);
    const auto ax = x1 / 2 - aw / 2, ay = roundOf (0.385f, h);
    adjustKnob.setBounds (ax, ay, aw, ah);
    adjustLabel.setBounds (ax, ay + ah + juce::jmax (roundOf (0.024f, h), 1), aw, truncOf (0.25f, ah));

    // With its top at ty + 0.78h, this height puts the tab's bottom at h - ty, leaving a bottom
    // margin equal to ty.
    timeMulTab->setBounds (tx, tabTop, x1 - 2 * tx, h - 2 * ty - roundOf (0.78f, h));
}

void PMDelayPanel::layoutFeedbackSection (int x1, int x2)
{
    const auto h = getHeight();
    const auto fs = x2 - x1;
    const auto fw = truncOf (0.35f, fs), fx = truncOf (0.08f, fs), fh = truncOf (knobHeightRatio, fw);
    const auto fy = truncOf (0.17f, h);
    const auto fmw = truncOf (0.44f, fw), fmy = fy + fh + roundOf (0.022f, h);
    const auto iy = fmy + fmw + juce::jmax (roundOf (0.025f, h), 1), ih = truncOf (0.23f, fh);
    const auto cy = iy + ih + roundOf (0.045f, h);

    // Places one delay's column, all at the level knob's width: the level knob, its two mod knobs
    // at the knob's left and right edges, the invert toggle, then the hi-cut knob.
    auto place = [&] (int x, juce::Slider& level, int firstModKnob, juce::Button& invert, juce::Slider& hiCut) {
        level.setBounds (x, fy, fw, fh);
        modKnobs[(size_t) firstModKnob].setBounds (x, fmy, fmw, fmw);
        modKnobs[(size_t) firstModKnob + 1].setBounds (x + fw - fmw, fmy, fmw, fmw);
        invert.setBounds (x, iy, fw, ih);
        hiCut.setBounds (x, cy, fw, fh);
    };

    // Mod knobs 4 and 5 belong to feedback A and 6 and 7 to B, matching the pm_fb1mod and
    // pm_fb2mod bindings. B's column mirrors A's from the section's right edge.
    place (x1 + fx, feedbackKnobA, 4, phaseInvertButtonA, hiCutKnobA);
    place (x2 - fx - fw, feedbackKnobB, 6, phaseInvertButtonB, hiCutKnobB);
}

void PMDelayPanel::layoutMixSection (int x2, int x3)
{
    const auto h = getHeight();
    const auto ms = x3 - x2;
    const auto lw = truncOf (0.67f, ms), lh = truncOf (knobHeightRatio, lw);
    // Below the top margin mt, the section splits into two halves: A's controls go in the upper
    // half and B's in the lower, with each knob centred horizontally.
    const auto mt = truncOf (0.155f, h), lx = x2 + ms / 2 - lw / 2, half = (h - mt) / 2;
    const auto pad = roundOf (0.008f, getWidth()), ph = truncOf (0.15f, h - mt);

    mixKnobA.setBounds (lx, mt, lw, lh);
    // Each pan slider sits one pixel under its knob and spans the section less pad on each side.
    panSliderA.setBounds (x2 + pad, mt + lh + 1, ms - 2 * pad, ph);
    mixKnobB.setBounds (lx, mt + half, lw, lh);
    panSliderB.setBounds (x2 + pad, mt + half + lh + 1, ms - 2 * pad, ph);
}

//==============================================================================
void PMDelayPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto x1 = roundOf (delaySectionEnd, w), x2 = roundOf (feedbackSectionEnd, w), x3 = roundOf (mixSectionEnd, w);

    // The titles and dividers use the same edges as resized, so they frame the controls placed
    // there.
    g.fillAll (colourPalette[6]);
    drawSectionTitle (g, 0, x1, "DELAY");
    drawSectionTitle (g, x1, x2 - x1, "FEEDBACK");
    drawSectionTitle (g, x2, x3 - x2, "Mix");
    drawSectionTitle (g, x3, w - x3, "OUTPUT");
    drawSectionDividers (g, colourPalette[11], { x1, x2, x3 });
}

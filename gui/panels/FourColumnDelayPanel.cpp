/*
 * Holds the drawing and layout helpers that the four-column delay panels share. columns() turns
 * columnSplits into pixel edges from the current width on every call, so painting and layout
 * follow each resize without stored state. Slider and button reports only trigger an async update;
 * the derived panel's handleAsyncUpdate then calls showDelayTime, so a burst of reports becomes
 * one label refresh. delayColumn only computes rectangles and placeDelayColumn applies them, which
 * lets a panel adjust one in between.
 */
#include "gui/panels/FourColumnDelayPanel.h"

#include "gui/framework/PanelLayout.h"
#include "gui/panels/DelayTimeDisplay.h"

#include <cmath>

using PanelLayout::roundOf;
using PanelLayout::truncOf;

FourColumnDelayPanel::~FourColumnDelayPanel() = default;

void FourColumnDelayPanel::sliderValueChanged (juce::Slider*)
{
    // Calls made before the message loop reaches the update merge into one handleAsyncUpdate call.
    triggerAsyncUpdate();
}

void FourColumnDelayPanel::buttonClicked (juce::Button*)
{
    triggerAsyncUpdate();
}

FourColumnDelayPanel::Columns FourColumnDelayPanel::columns() const
{
    const auto w = getWidth();
    const auto third = roundOf (columnSplits[2], w);
    // With w = 500 the edges are 100, 200, 350 and 350.
    return { roundOf (columnSplits[0], w), roundOf (columnSplits[1], w), third, juce::jmin (third, w) };
}

void FourColumnDelayPanel::paintFourSections (juce::Graphics& g, const juce::String& firstTitle,
                                              const juce::String& secondTitle)
{
    const auto c = columns();
    const auto w = getWidth();

    g.fillAll (colourPalette[6]);
    drawSectionTitle (g, 0, c.first, firstTitle);
    // The second column starts at first and is as wide as it: 100 to 200 for w = 500.
    drawSectionTitle (g, c.first, c.first, secondTitle);
    // w − third is 0.3 of the width, the same span as third − second up to rounding, so FEEDBACK
    // ends at the output edge.
    drawSectionTitle (g, c.second, w - c.third, "FEEDBACK");
    drawSectionTitle (g, c.outputLeft, w - c.outputLeft, "OUTPUT");
    drawSectionDividers (g, colourPalette[11], { c.first, c.second, c.third });
}

void FourColumnDelayPanel::paintThreeSections (juce::Graphics& g)
{
    const auto c = columns();
    const auto w = getWidth();

    g.fillAll (colourPalette[6]);
    drawSectionTitle (g, 0, c.second, "DELAY");
    drawSectionTitle (g, c.second, w - c.third, "FEEDBACK");
    drawSectionTitle (g, c.outputLeft, w - c.outputLeft, "OUTPUT");
    // No divider at first, because DELAY spans both left columns.
    drawSectionDividers (g, colourPalette[11], { c.second, c.third });
}

FourColumnDelayPanel::DelayColumn FourColumnDelayPanel::delayColumn (int left, float labelMargin, float tabTop) const
{
    const auto h = getHeight();
    const auto width = columns().first;

    // With a column width of 100 and h = 200, both margins are 8, leaving an inner area of 84 ×
    // 184.
    const auto marginX = truncOf (0.08f, width), marginY = roundOf (0.04f, h);
    const auto innerWidth = juce::jmax (0, width - 2 * marginX), innerHeight = juce::jmax (0, h - 2 * marginY);
    const auto innerLeft = left + marginX;
    // Held within innerHeight so the range tab's height below can't go negative; tabTop 0.836 with
    // h = 200 gives 167, a tab 17 high starting at y 175.
    const auto tabY = juce::jmin (roundOf (tabTop, h), innerHeight);

    const auto knobWidth = truncOf (0.52f, width), knobHeight = truncOf (knobHeightRatio, knobWidth);
    const auto centre = innerLeft + innerWidth / 2;
    // The knob is centred horizontally in the inner area and vertically on 0.32 of the panel
    // height.
    const auto knobX = centre - knobWidth / 2, knobY = roundOf (0.32f, h) - knobHeight / 2;

    const auto modSize = truncOf (0.43f, knobWidth);
    const auto modY = knobY + knobHeight + roundOf (0.03f, h);

    const auto labelInset = truncOf (labelMargin, width);
    // Keeps at least one pixel between the modulation knobs and the label, even when 3 % of the
    // height rounds to 0.
    const auto labelY = modY + modSize + juce::jmax (1, roundOf (0.03f, h));
    const auto labelHeight = roundOf (0.075f, h);

    const auto buttonY = labelY + labelHeight + roundOf (0.04f, h);
    const auto buttonHeight = truncOf (0.21f, knobHeight);

    DelayColumn c;
    c.rangeTab = { innerLeft, marginY + tabY, innerWidth, innerHeight - tabY };
    c.timeKnob = { knobX, knobY, knobWidth, knobHeight };
    c.modLeft = { knobX, modY, modSize, modSize };
    c.modRight = { knobX + knobWidth - modSize, modY, modSize, modSize };
    c.timeLabel = { left + labelInset, labelY, juce::jmax (0, width - 2 * labelInset), labelHeight };
    c.sync = { innerLeft, buttonY, innerWidth / 2, buttonHeight };
    // Both halves meet at centre; with an odd inner width the ping-pong half stops one pixel short
    // of the inner right edge.
    c.pingPong = { centre, buttonY, innerWidth / 2, buttonHeight };
    return c;
}

void FourColumnDelayPanel::placeDelayColumn (const DelayColumn& column, DelayTimeTab& rangeTab, juce::Slider& timeKnob,
                                             int firstModKnob, juce::Label& label, juce::Button& sync,
                                             juce::Button& pingPong)
{
    rangeTab.setBounds (column.rangeTab);
    timeKnob.setBounds (column.timeKnob);
    // firstModKnob and the index after it must both be valid indices of modKnobs.
    modKnobs[(size_t) firstModKnob].setBounds (column.modLeft);
    modKnobs[(size_t) firstModKnob + 1].setBounds (column.modRight);
    label.setBounds (column.timeLabel);
    sync.setBounds (column.sync);
    pingPong.setBounds (column.pingPong);
}

void FourColumnDelayPanel::layoutDelayFeedbackAndOutput (DelayTimeTab& rangeTab, juce::Slider& timeKnob)
{
    auto delay = delayColumn (columns().first, 0.13f, 0.836f);
    // Stretches the ping-pong button to the range tab's right edge, closing the odd-width gap that
    // delayColumn leaves.
    delay.pingPong = delay.pingPong.withRight (delay.rangeTab.getRight());
    placeDelayColumn (delay, rangeTab, timeKnob, 0, timeLabel, syncButton, pingPongButton);

    // Feedback's modulation knobs start at 6 and output's at 8, matching the binding order of a
    // panel whose own column uses 2 to 5, as the lo-fi panel's does.
    layoutFeedbackColumn (6);
    layoutOutputColumn (*panPrePostSwitch, 8);
}

void FourColumnDelayPanel::showDelayTime (juce::Label& label, const juce::Slider& knob, const juce::Button& sync,
                                          const DelayTimeTab& rangeTab)
{
    const auto value = (float) knob.getValue();
    // NaN becomes 0 and other values are held to 0..1, so 1.4 shows as 1.0.
    const auto time = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    // A range index of 5 shows as range 2, and −1 as range 0.
    const auto range = juce::jlimit (0, 2, rangeTab.rangeIndex());
    // No notification, so setting the text starts no listener callbacks.
    label.setText (DelayTimeDisplay::timeText (time, sync.getToggleState(), range), juce::dontSendNotification);
}

FourColumnDelayPanel::KnobColours FourColumnDelayPanel::knobColours() const
{
    return { colourPalette[15], colourPalette[20], colourPalette[22], colourPalette[17] };
}

void FourColumnDelayPanel::setupTimeKnob (juce::Slider& knob, const juce::String& componentId)
{
    knob.setComponentID (componentId);
    // Registering the panel makes each move of this knob refresh the time label through the async
    // update.
    knob.addListener (this);
    setupPlainKnob (knob, "Time", delayPanelFlatKnobUniLook, (double) 0.3f, knobColours());
}

void FourColumnDelayPanel::setupModeKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind,
                                          double doubleClickValue)
{
    setupKnob (knob, name, displayKind, delayPanelFlatKnobUniLook, doubleClickValue, knobColours());
    knob.plainScale = true;
}

void FourColumnDelayPanel::bind (juce::AudioProcessorValueTreeState& state, SliderAttachments& attachments,
                                 std::initializer_list<std::pair<const char*, juce::Slider*>> sliders)
{
    for (const auto& [id, slider] : sliders)
        attachments.push_back (ParameterBinding::bindSlider (state, id, *slider));
}

void FourColumnDelayPanel::bind (juce::AudioProcessorValueTreeState& state, ButtonAttachments& attachments,
                                 std::initializer_list<std::pair<const char*, juce::Button*>> buttons)
{
    for (const auto& [id, button] : buttons)
        attachments.push_back (ParameterBinding::bindButton (state, id, *button));
}

/*
 * Turns the engine's two meter values into bar fill fractions and paints them. A change to the
 * left value only schedules an asynchronous update. That update reads both values through levelOf,
 * and it repaints only when a fraction differs from the one shown.
 */
#include "gui/panels/VekLevelMeterUnit.h"

#include <cmath>

namespace
{
    constexpr float fullScale = 1.2f;
    constexpr juce::uint32 trackColour = 0xFF0F0F0F;
    constexpr juce::uint32 barColour = 0xBB8FF0DC;
}

VekLevelMeterUnit::VekLevelMeterUnit()
{
    setOpaque (true);
}

VekLevelMeterUnit::~VekLevelMeterUnit()
{
    // Cancelling first means no queued update runs against a meter that is being destroyed.
    cancelPendingUpdate();
    meterValueLeft.removeListener (this);
}

void VekLevelMeterUnit::setMeterSources (juce::Value meterLeft, juce::Value meterRight)
{
    meterValueLeft.removeListener (this);
    meterValueLeft.referTo (meterLeft);
    meterValueLeft.addListener (this);
    meterValueRight.referTo (meterRight);
}

float VekLevelMeterUnit::levelOf (const juce::Value& meterValue)
{
    // Read as a number: turning a NaN into text is undefined behaviour inside JUCE.
    const auto v = (float) static_cast<double> (meterValue.getValue());

    // Negative levels, nothing at all and NaN all show an empty bar.
    if (! (v > 0.0f))
        return 0.0f;

    // The square root lifts low levels. For v = 0.3, 0.3 / 1.2 = 0.25 and its root is 0.5, so the
    // bar is half filled; any v of 1.2 or more fills the bar.
    return std::sqrt (juce::jmin (v, fullScale) / fullScale);
}

void VekLevelMeterUnit::valueChanged (juce::Value&)
{
    // Several changes that arrive before the message loop gets to this component lead to only one
    // refresh.
    triggerAsyncUpdate();
}

void VekLevelMeterUnit::handleAsyncUpdate()
{
    const auto left = levelOf (meterValueLeft);
    const auto right = levelOf (meterValueRight);

    // An unchanged pair of fractions skips the repaint.
    if (left == levelLeft && right == levelRight)
        return;

    levelLeft = left;
    levelRight = right;
    repaint();
}

void VekLevelMeterUnit::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // With h = 100 the cut is 59, so the left bar covers 0 to 41 and the right bar 59 to 100. The
    // gap between them shows the background.
    const auto cut = juce::jmin (h, (float) ((double) h * 0.59));

    barLeft = { 0.0f, 0.0f, w, h - cut };
    barRight = { 0.0f, cut, w, h - cut };
}

void VekLevelMeterUnit::paint (juce::Graphics& g)
{
    g.fillAll (colourPalette[2]);

    g.setColour (juce::Colour (trackColour));
    g.fillRect (barLeft);
    g.fillRect (barRight);

    g.setColour (juce::Colour (barColour));
    // Each fill starts at the left edge and is as wide as the bar times its fraction.
    g.fillRect (0.0f, 0.0f, levelLeft * barLeft.getWidth(), barLeft.getHeight());
    g.fillRect (0.0f, barRight.getY(), levelRight * barRight.getWidth(), barRight.getHeight());
}

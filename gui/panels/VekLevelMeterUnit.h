#pragma once

#include "gui/framework/Tavrel_GuiCommon.h"

/** The stereo output level meter: two horizontal bars, left channel above right, each filled from
    the left edge by sqrt(clamp(v, 0, 1.2) / 1.2) for the channel's level v.

    It follows the engine's two meter values, which the engine moves into them on the message
    thread. Only the left value is listened to (the engine writes both together); each change
    leads to one asynchronous refresh that reads both and repaints the meter alone. A value that
    is not a number (no value yet, a text, NaN) shows as silence.
*/
class VekLevelMeterUnit : public Tavrel_GuiCommon
{
public:
    VekLevelMeterUnit();
    ~VekLevelMeterUnit() override;

    /** Follows these two values from now on. */
    void setMeterSources (juce::Value meterLeft, juce::Value meterRight);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged (juce::Value&) override;
    void handleAsyncUpdate() override;

    /** The fill fraction, 0 to 1, that a meter value shows. */
    static float levelOf (const juce::Value& meterValue);

    juce::Value meterValueLeft;
    juce::Value meterValueRight;
    juce::Rectangle<float> barLeft, barRight;
    float levelLeft = 0.0f, levelRight = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekLevelMeterUnit)
};

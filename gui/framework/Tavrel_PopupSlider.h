#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A knob that writes its value as text in one of 33 display kinds.

    The text appears in the slider's value popup while the knob is dragged. The value is the
    normalised parameter value (0 to 1); each kind maps it onto its unit (dB, Hz, ms, per cent,
    bits, pan, tilt, bipolar amount, rate or note division). Kind 0 and any kind outside 1 to 33
    show no text. Values outside 0 to 1 go through the same formulas.

    The kinds of the knobs whose parameter the engine turns into a level, a time or a bit depth
    (input gain and level, feedback level, delay gain and output level, bit depth, ducker attack
    and release, dry and wet) write what the engine applies for the value, worked out by the
    engine's own routines.
*/
class Tavrel_PopupSlider : public juce::Slider
{
public:
    Tavrel_PopupSlider() = default;

    juce::String getTextFromValue (double value) override;

    /** x = (hi - lo) v + lo, two decimals and " dB", "+" in front only when x > 0. */
    juce::String formatDecibels (double v, double lo, double hi);

    /** formatDecibels over -24 to +24 dB. */
    juce::String formatDecibels24 (double v);

    /** lo (hi / lo)^v Hz, floored to hundredths and held within 0 to 22500. */
    static juce::String formatFrequency (double v, double lo, double hi);

    /** floor(100 v) held within 0 to 100, then " %". */
    static juce::String formatPercent (double v);

    /** lo (hi / lo)^v seconds, written in milliseconds floored to tenths. */
    static juce::String formatMilliseconds (double lo, double hi, double v);

    // The rotary arc of every knob and of the modulation-amount knobs, in radians (1.3 pi to
    // 2.7 pi and 1.05 pi to 2.95 pi, as single-precision values).
    static constexpr float arcStart = 4.0840702f, arcEnd = 8.4823008f;
    static constexpr float modArcStart = 3.2986722f, modArcEnd = 9.2676983f;

    int displayKind = 0;           // 1 to 33 select a text; anything else gives none
    bool noteDivisionMode = false; // kind 23: a note division instead of a rate
    // Kinds 5 and 9 on a control no parameter carries: the plain scale of its travel (0 to 110 %,
    // 16 to 2 bits), as no engine value stands behind it.
    bool plainScale = false;

private:
    juce::String decibelText (double x, bool alwaysSigned);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_PopupSlider)
};

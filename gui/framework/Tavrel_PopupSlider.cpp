/*
 * Turns a knob's normalized value into the text its popup shows, chosen by displayKind.
 * getTextFromValue sends each kind to one of two places. Some go to an engine mapping, fed the
 * value in single precision so the popup matches what the engine computes. Others go to a local
 * formula: linear per cent, decibel ranges, exponential frequency and time sweeps, and side and
 * tilt texts. Most numbers are floored or clamped before NumberText formats them, and decibelText
 * adds the slider's suffix and the unit. A kind with no case gives an empty string.
 */
#include "gui/framework/Tavrel_PopupSlider.h"

#include "engine/EngineCurves.h"
#include "engine/Tavrel_DelayModeMainProc.h"
#include "engine/Tavrel_InProc.h"
#include "engine/Tavrel_MainEngine.h"
#include "engine/VekSimpleDelayUnit.h"
#include "gui/framework/NumberText.h"

#include <cmath>

namespace
{
    using NumberText::fixed;
    using NumberText::general;

    double wholeNumberWithin (double x, double highest)
    {
        // Floors, then clamps: 100 * 0.456 gives 45, and any input past the top, such as 100 *
        // 1.2, gives 100.
        return juce::jlimit (0.0, highest, std::floor (x));
    }

    // lo (hi / lo)^v, formed from the logarithms of the ends.
    double exponentialBetween (double lo, double hi, double v)
    {
        // Both ends must be above zero for the logarithms; with 30 and 400 at 0.5 it gives 30 *
        // sqrt(400 / 30), about 109.54.
        return std::exp ((std::log (hi) - std::log (lo)) * v + std::log (lo));
    }

    // "Left 100" .. "Right 100" for pan, "- 100%" .. "+ 100%" for the bipolar amount.
    juce::String sideText (double v, const char* centre, const char* left, const char* right, const char* unit)
    {
        if (v == 0.5)
            return centre;

        if (v < 0.5)
            return left + general (std::floor (2.0 * (-99.0 * v) + 100.0)) + unit;

        // 0.75 gives floor(50.5) = 50 and 1 gives 100, mirroring the left side.
        return right + general (std::floor (2.0 * (99.0 * (v - 0.5)) + 1.0)) + unit;
    }

    // Low side : high side of the tilt, in dB with one decimal.
    juce::String tiltText (double v)
    {
        if (v == 0.5)
            return "0 : 0";

        if (v < 0.5)
        {
            // Each side spans 6 dB: 0.25 gives low 3 and high -3, and 0 gives low 6 and high -6.
            const auto low = (float) (2.0 * ((0.5 - v) * 6.0));
            const auto high = (float) (2.0 * (v * 6.0) - 6.0);
            return "+" + fixed (low, 1) + " : " + fixed (high, 1);
        }

        const auto x = (float) (2.0 * ((v - 0.5) * 6.0));
        // 0.75 gives x = 3, so the high half mirrors the low half.
        return fixed (-x, 1) + " : +" + fixed (x, 1);
    }

    // 17.2 - 15.7 v held within 2 to 16 and floored: the travel of a knob no parameter carries.
    juce::String plainBitText (double v)
    {
        // 0 gives 17.2, capped at 16; 0.5 gives 9.35 and so "9 Bit"; 1 gives 1.5, which is raised
        // to 2.
        auto bits = std::min (v * -15.7 + 17.2, 16.0);

        if (bits < 2.0)
            bits = 2.0;

        return general (std::floor (bits)) + " Bit";
    }

    // The per cent of a gain, cut down to a whole number.
    juce::String gainPercentText (float gain)
    {
        return general (std::floor (100.0 * gain)) + " %";
    }

    // Milliseconds cut down to tenths.
    juce::String millisecondsText (double tenths)
    {
        // The argument is in tenths of a millisecond: 123.45 floors to 123 and shows as 12.3.
        return general (std::floor (tenths) * 0.1) + " ms";
    }

    juce::String noteDivisionText (double v)
    {
        static const char* const names[] = { "8Bar", "6Bar", "4Bar", "3Bar", "2Bar", "1.5Bar", "1Bar",
                                             "1/2D", "1/2", "1/2T", "1/4D", "1/4", "1/4T", "1/8D", "1/8",
                                             "1/8T", "1/16D", "1/16", "1/16T", "1/32D", "1/32", "1/32T" };
        // Twenty-two names spread over 0 to 1: 0.5 scales to 10.5 and picks "1/4D", and 1 scales
        // to 21 and picks "1/32T".
        const auto scaled = v * 21.0;

        // The negated test also sends NaN to "none"; a value between -1 and 0 truncates to index
        // 0.
        if (! (scaled > -1.0 && scaled < (double) std::size (names)))
            return "none";

        return names[(int) scaled];
    }

    // 0.03 Hz at 0 to 20 Hz at 1, floored to thousandths in single precision.
    juce::String rateText (double v)
    {
        const auto rate = std::exp (6.502290170873973 * v - 3.506557897319982);
        // The cast to float comes before the floor, so the thousandths are counted on the
        // single-precision rate.
        const auto thousandths = std::floor ((float) (rate * 1000.0));
        return general ((double) thousandths * 0.001) + " Hz";
    }
}

juce::String Tavrel_PopupSlider::getTextFromValue (double v)
{
    // The engine receives the parameter's value in single precision.
    const auto setting = (float) v;

    switch (displayKind)
    {
        case 1:  return decibelText (Tavrel_InProc::driveDecibels (setting), false);
        case 2:  return decibelText (Tavrel_InProc::levelDecibels (setting), false);
        case 3: case 4: case 10: case 11: case 12: case 20:
                 // These kinds show the per cent of travel, with no unit.
                 return general (wholeNumberWithin (100.0 * v, 100.0));
        // plainScale switches between a 0 to 110 per cent reading, where 0.5 shows 55 %, and the
        // engine's feedback gain as a per cent.
        case 5:  return plainScale ? general (wholeNumberWithin (110.0 * v, 110.0)) + " %"
                                   : gainPercentText (VekSimpleDelayUnit::feedbackGainFor (setting));
        case 6:  return sideText (v, "Center", "Left ", "Right ", "");
        case 7:  return decibelText (Tavrel_DelayModeMainProc::gainDecibels (setting), true);
        // The engine's linear output level converted to decibels, with a sign only when above
        // zero.
        case 8:  return decibelText (20.0 * std::log10 ((double) Tavrel_DelayModeMainProc::outputLevelFor (setting)), false);
        case 9:  return plainScale ? plainBitText (v) : general (Tavrel_MainEngine::lofiBitsFor (setting)) + " Bit";
        case 13: case 15: case 17: case 27:
                 // Every kind here maps 0 to 1 onto -24 to +24 dB.
                 return formatDecibels24 (v);
        case 14: return formatFrequency (v, 30.0, 400.0);
        case 16: return formatFrequency (v, 200.0, 5000.0);
        case 18: return formatFrequency (v, 2500.0, 12000.0);
        case 19: return formatFrequency (v, 50.0, 18000.0);
        case 21: return tiltText (v);
        case 22: return formatFrequency (v, 100.0, 12000.0);
        // noteDivisionMode picks between a division name and a free rate in hertz.
        case 23: return noteDivisionMode ? noteDivisionText (v) : rateText (v);
        case 24: case 28: case 31:
                 return formatPercent (v);
        // From 3 ms at 0 to 100 ms at 1.
        case 25: return formatMilliseconds (0.003, 0.1, v);
        // From 8 ms at 0 to 1000 ms at 1.
        case 26: return formatMilliseconds (0.008, 1.0, v);
        // The engine's milliseconds are multiplied by 10 so that millisecondsText can floor them
        // to tenths.
        case 29: return millisecondsText (10.0 * Tavrel_MainEngine::duckerAttackMsFor (setting));
        case 30: return millisecondsText (10.0 * Tavrel_MainEngine::duckerReleaseMsFor (setting));
        case 32: return gainPercentText (EngineCurves::levelCurve (setting));
        case 33: return sideText (v, "0%", "- ", "+ ", "%");
        default: return {};
    }
}

juce::String Tavrel_PopupSlider::formatDecibels (double v, double lo, double hi)
{
    // Linear in decibels: with -24 to 24, a v of 0.75 gives +12.
    const auto x = (hi - lo) * v + lo;
    return decibelText (x, false);
}

juce::String Tavrel_PopupSlider::formatDecibels24 (double v)
{
    return formatDecibels (v, -24.0, 24.0);
}

juce::String Tavrel_PopupSlider::formatFrequency (double v, double lo, double hi)
{
    // Floored to hundredths of a hertz, then held within 0 to 22500.
    const auto hertz = std::floor (100.0 * exponentialBetween (lo, hi, v)) * 0.01;
    return general (juce::jlimit (0.0, 22500.0, hertz)) + " Hz";
}

juce::String Tavrel_PopupSlider::formatPercent (double v)
{
    return general (wholeNumberWithin (100.0 * v, 100.0)) + " %";
}

juce::String Tavrel_PopupSlider::formatMilliseconds (double lo, double hi, double v)
{
    // 10000 times a value in seconds is tenths of a millisecond: 0.003 becomes 30 tenths, which
    // shows as 3 ms.
    return millisecondsText (10000.0 * exponentialBetween (lo, hi, v));
}

// The "+" goes in front of a positive value, or always where the kind asks for it; the
// slider's text suffix sits between the number and the unit.
juce::String Tavrel_PopupSlider::decibelText (double x, bool alwaysSigned)
{
    // A value of 0 gets no sign unless alwaysSigned is set; kind 7 sets it, so its 0 dB still
    // shows the plus sign.
    const auto sign = (alwaysSigned || x > 0.0) ? "+" : "";
    return sign + fixed (x, 2) + getTextValueSuffix() + " dB";
}

/*
 * Recomputes each engine mapping from a float parameter value and formats it the way the knobs
 * show it, for comparison with the real texts. The formatting helpers floor before printing, so
 * texts are cut down rather than rounded.
 */
#include "EngineValueTexts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace EngineValueTexts
{
    namespace
    {
        // (20^v - 1) / 19.
        double levelCurve (float v)
        {
            // exp runs in float and only its result is widened: v = 0 gives 0, and v = 1 gives
            // about 1.
            return ((double) std::exp (2.9957323f * v) - 1.0) / 19.0;
        }

        juce::String printed (const char* format, double x)
        {
            char text[64];
            std::snprintf (text, sizeof (text), format, x);
            return text;
        }

        // Two decimals, "+" in front of a value above 0 (or of any value, when asked).
        juce::String decibels (double x, bool alwaysSigned = false)
        {
            // Zero gets no sign unless alwaysSigned; negatives get their minus from printf.
            return (alwaysSigned || x > 0.0 ? "+" : "") + printed ("%.2f", x) + " dB";
        }

        juce::String percent (double fraction)
        {
            // 0.456 floors to 45, and %g prints it with no decimals: "45 %".
            return printed ("%g", std::floor (100.0 * fraction)) + " %";
        }

        juce::String milliseconds (double ms)
        {
            // 12.37 ms floors to tenths and prints "12.3 ms".
            return printed ("%g", std::floor (10.0 * ms) / 10.0) + " ms";
        }
    }

    juce::String inputGain (float v)
    {
        return decibels (12.0 * v);
    }

    juce::String inputLevel (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        // v = 0.25f (0x3E800000) becomes 0x3F000000, which is 0.5 and gives "-30.00 dB"; v = 1.0f
        // maps back to itself and gives "0.00 dB".
        bits = (std::uint32_t) (((std::int32_t) bits >> 1) + (127 << 22));
        float q;
        std::memcpy (&q, &bits, sizeof (q));
        return decibels (60.0 * q - 60.0);
    }

    juce::String feedbackLevel (float v)
    {
        return percent (1.1 * std::pow ((double) v, 0.7));
    }

    juce::String delayGain (float v)
    {
        return decibels (20.0 * levelCurve (v), true);
    }

    juce::String delayLevel (float v)
    {
        return decibels (20.0 * std::log10 (1.1 * levelCurve (v)));
    }

    juce::String bitDepth (float v)
    {
        // The int cast truncates: v = 0 gives "16 Bit" and v = 1 gives "2 Bit".
        return juce::String ((int) (14.0 * (1.0 - std::sqrt ((double) v)) + 2.0)) + " Bit";
    }

    juce::String duckerAttack (float v)
    {
        return milliseconds (3.0 + 497.0 * levelCurve (v));
    }

    juce::String duckerRelease (float v)
    {
        return milliseconds (60.0 + 1940.0 * levelCurve (v));
    }

    juce::String mixLevel (float v)
    {
        return percent (levelCurve (v));
    }

    const std::vector<float>& spreadValues()
    {
        static const std::vector<float> values { 0.0f,  0.03f, 0.1f,  0.17f, 0.25f, 0.33f, 0.4f, 0.5f,
                                                 0.58f, 0.66f, 0.75f, 0.8f,  0.9f,  0.97f, 1.0f };
        return values;
    }
}

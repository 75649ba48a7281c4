/*
 * Tests the text a value is shown as. It covers NumberText's fixed-decimal and %g-style
 * formatting, and Tavrel_PopupSlider::getTextFromValue for each displayKind, which turns a knob
 * value into a number with its unit. Some kinds are compared with EngineValueTexts across a spread
 * of values, and others with hand-worked examples. The later tests walk every step boundary of the
 * pan, bipolar, bit-depth and note-division texts, using the formulas written in their comments.
 * plainScale and noteDivisionMode switch some kinds to other scales, and CenterSnapSlider's
 * snapping is tested at its single-precision bounds.
 */
#include "common/EngineValueTexts.h"
#include "gui/framework/NumberText.h"
#include "gui/framework/Tavrel_GuiCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (NumberText, FixedDecimalsRoundHalvesUpAndSignOnlyBelowZero)
{
    struct Case { double x; int decimals; const char* expected; };
    // -0.004 rounds to zero but keeps its minus because the input is below zero, while -0.0 is not
    // below zero and prints "0.00". 1.125 is exact in binary, so it is a true half and goes away
    // from zero: 1.13 and -1.13.
    const Case cases[] = {
        { 12.0, 2, "12.00" },   { 0.5, 2, "0.50" },      { -0.004, 2, "-0.00" }, { -0.0, 2, "0.00" },
        { 1.125, 2, "1.13" },   { -1.125, 2, "-1.13" },  { 0.0, 2, "0.00" },     { 0.07, 2, "0.07" },
        { 6.0, 1, "6.0" },      { 0.04, 1, "0.0" },      { -0.04, 1, "-0.0" },   { 0.05, 1, "0.1" },
        { 123456.789, 2, "123456.79" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NumberText::fixed (c.x, c.decimals), c.expected) << c.x << " with " << c.decimals;
}

TEST (NumberText, GeneralIsTheCLocalePercentG)
{
    struct Case { double x; const char* expected; };
    // %g keeps six significant digits, so 12345.67 gives 12345.7 and 11999.99 gives 12000. It
    // switches to exponent form when the exponent is below -4 or at least 6: 0.00001 gives 1e-05
    // and 1000000 gives 1e+06, while 0.0001 and 999999 stay plain.
    const Case cases[] = {
        { 55.0, "55" },          { 400.0, "400" },        { 1234.56, "1234.56" }, { 12345.67, "12345.7" },
        { 11999.99, "12000" },   { 0.774, "0.774" },      { 0.5, "0.5" },         { 0.0001, "0.0001" },
        { 0.00001, "1e-05" },    { 999999.0, "999999" },  { 1000000.0, "1e+06" }, { -3.0, "-3" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (NumberText::general (c.x), c.expected) << c.x;
}

TEST (PopupSlider, EveryDisplayKindOfAScaleWritesItsText)
{
    struct Case { int kind; double v; const char* expected; };
    // Pan at 0.25 gives floor (100 - 198 × 0.25) = floor (50.5) = 50, "Left 50", and exactly 0.5
    // alone is "Center". Tilt prints "0 : 0" only at exactly 0.5, and 0.4999 already shows signed
    // tenths. Frequencies are floored to hundredths and then cut to six significant digits, so
    // 11094.8 loses its hundredths. Kinds 0, 34 and -1 give empty text.
    const Case cases[] = {
        // plain whole numbers, held within 0 to 100
        { 3, 0.0, "0" }, { 3, 0.555, "55" }, { 3, 1.0, "100" }, { 4, 1.2, "100" }, { 10, -0.1, "0" },
        { 11, 0.5, "50" }, { 12, 0.999, "99" }, { 20, 0.25, "25" },
        // pan
        { 6, 0.0, "Left 100" }, { 6, 0.25, "Left 50" }, { 6, 0.4999, "Left 1" }, { 6, 0.5, "Center" },
        { 6, 0.5001, "Right 1" }, { 6, 0.75, "Right 50" }, { 6, 1.0, "Right 100" },
        // equaliser gains
        { 13, 0.0, "-24.00 dB" }, { 13, 0.5, "0.00 dB" }, { 15, 0.75, "+12.00 dB" }, { 17, 1.0, "+24.00 dB" },
        { 27, 0.25, "-12.00 dB" },
        // frequencies: lo (hi / lo)^v floored to hundredths, six significant digits
        { 14, 0.5, "109.54 Hz" }, { 14, 0.25, "57.32 Hz" }, { 16, 0.25, "447.21 Hz" }, { 18, 0.5, "5477.22 Hz" },
        { 18, 0.95, "11094.8 Hz" }, { 19, 0.5, "948.68 Hz" }, { 19, 0.95, "13410.9 Hz" }, { 19, 1.0, "18000 Hz" },
        { 22, 0.5, "1095.44 Hz" },
        // tilt
        { 21, 0.0, "+6.0 : -6.0" }, { 21, 0.25, "+3.0 : -3.0" }, { 21, 0.4999, "+0.0 : -0.0" }, { 21, 0.5, "0 : 0" },
        { 21, 0.5001, "-0.0 : +0.0" }, { 21, 0.75, "-3.0 : +3.0" }, { 21, 1.0, "-6.0 : +6.0" },
        // rate
        { 23, 0.0, "0.03 Hz" }, { 23, 0.5, "0.774 Hz" }, { 23, 1.0, "20 Hz" },
        // per cent, held within 0 to 100
        { 24, 0.0, "0 %" }, { 28, 0.5, "50 %" }, { 31, 1.0, "100 %" }, { 31, 1.5, "100 %" }, { 24, -0.5, "0 %" },
        // milliseconds, floored to tenths
        { 25, 0.0, "2.9 ms" }, { 25, 0.5, "17.3 ms" }, { 26, 0.5, "89.4 ms" }, { 26, 1.0, "1000 ms" },
        // bipolar amount
        { 33, 0.0, "- 100%" }, { 33, 0.25, "- 50%" }, { 33, 0.5, "0%" }, { 33, 1.0, "+ 100%" },
        // no text
        { 0, 0.5, "" }, { 34, 0.5, "" }, { -1, 0.5, "" },
    };

    // One knob serves all cases with only displayKind changed, so plainScale, noteDivisionMode and
    // the suffix stay at their defaults throughout.
    Tavrel_PopupSlider knob;

    for (const auto& c : cases)
    {
        knob.displayKind = c.kind;
        EXPECT_EQ (knob.getTextFromValue (c.v), c.expected) << "kind " << c.kind << " at " << c.v;
    }
}

TEST (PopupSlider, KindsOfTheEngineWriteWhatItApplies)
{
    struct Case { int kind; EngineValueTexts::Text expected; const char* name; };
    const Case cases[] = {
        { 1, EngineValueTexts::inputGain, "input gain" },       { 2, EngineValueTexts::inputLevel, "input level" },
        { 5, EngineValueTexts::feedbackLevel, "feedback level" }, { 7, EngineValueTexts::delayGain, "delay gain" },
        { 8, EngineValueTexts::delayLevel, "delay level" },     { 9, EngineValueTexts::bitDepth, "bit depth" },
        { 29, EngineValueTexts::duckerAttack, "attack" },       { 30, EngineValueTexts::duckerRelease, "release" },
        { 32, EngineValueTexts::mixLevel, "dry and wet" },
    };

    Tavrel_PopupSlider knob;

    for (const auto& c : cases)
    {
        knob.displayKind = c.kind;

        // Every kind is compared with the engine's own text function at each value spreadValues
        // gives, so any drift shows at the value where it begins.
        for (const auto v : EngineValueTexts::spreadValues())
            EXPECT_EQ (knob.getTextFromValue (v), c.expected (v)) << c.name << " at " << v;
    }
}

TEST (PopupSlider, KindsOfTheEngineMatchItsWorkedExamples)
{
    struct Case { int kind; double v; const char* expected; };
    // Bit depth at 0.25 traces as (int) (14 × (1 - 0.5) + 2) = 9. Kind 8 at 0 shows "-inf dB"
    // rather than a number.
    const Case cases[] = {
        // the approximate root: 0.75 at 0.5, 0.65 at 0.4
        { 2, 0.0, "-60.00 dB" }, { 2, 0.4, "-21.00 dB" }, { 2, 0.5, "-15.00 dB" }, { 2, 1.0, "0.00 dB" },
        { 1, 0.0, "0.00 dB" }, { 1, 0.5, "+6.00 dB" }, { 1, 1.0, "+12.00 dB" },
        { 5, 0.0, "0 %" }, { 5, 0.5, "67 %" }, { 5, 1.0, "110 %" },
        { 7, 0.0, "+0.00 dB" }, { 7, 0.5, "+3.65 dB" }, { 7, 1.0, "+20.00 dB" },
        { 8, 0.0, "-inf dB" }, { 8, 0.5, "-13.94 dB" }, { 8, 1.0, "+0.83 dB" },
        { 9, 0.0, "16 Bit" }, { 9, 0.25, "9 Bit" }, { 9, 0.5, "6 Bit" }, { 9, 1.0, "2 Bit" },
        { 29, 0.0, "3 ms" }, { 29, 0.5, "93.8 ms" }, { 29, 1.0, "500 ms" },
        { 30, 0.0, "60 ms" }, { 30, 1.0, "2000 ms" },
        { 32, 0.0, "0 %" }, { 32, 0.8, "52 %" }, { 32, 1.0, "100 %" },
    };

    Tavrel_PopupSlider knob;

    for (const auto& c : cases)
    {
        knob.displayKind = c.kind;
        EXPECT_EQ (knob.getTextFromValue (c.v), c.expected) << "kind " << c.kind << " at " << c.v;
    }
}

TEST (PopupSlider, AKnobNoParameterCarriesShowsThePlainScaleOfItsTravel)
{
    struct Case { int kind; double v; const char* expected; };
    // Under plainScale, feedback at 0.5 reads 55 % instead of the 67 % above and caps at 110 % for
    // 1.1. Bits at 0.5 give 17.2 - 15.7 × 0.5 = 9.35, floored to 9.
    const Case cases[] = {
        // feedback level up to 110 %
        { 5, 0.0, "0 %" }, { 5, 0.5, "55 %" }, { 5, 1.0, "110 %" }, { 5, 1.1, "110 %" },
        // bits, floored after the limits (16 up to v = 1.2 / 15.7, 2 above v = 14.2 / 15.7)
        { 9, 0.0, "16 Bit" }, { 9, 0.076, "16 Bit" }, { 9, 0.077, "15 Bit" }, { 9, 0.5, "9 Bit" },
        { 9, 0.9, "3 Bit" }, { 9, 0.905, "2 Bit" }, { 9, 1.0, "2 Bit" },
        // the other kinds do not change
        { 11, 0.5, "50" }, { 31, 0.5, "50 %" },
    };

    Tavrel_PopupSlider knob;
    // Set once before the loop, so it holds for every case, including kinds 11 and 31, which must
    // not change.
    knob.plainScale = true;

    for (const auto& c : cases)
    {
        knob.displayKind = c.kind;
        EXPECT_EQ (knob.getTextFromValue (c.v), c.expected) << "kind " << c.kind << " at " << c.v;
    }
}

TEST (PopupSlider, KindTwentyThreeShowsANoteDivisionOnlyWhenAsked)
{
    struct Case { double v; const char* division; };
    // trunc (21 v) gives 6 at 6.5 / 21 ("1Bar"), 10 at 0.5 ("1/4D") and 21 at 1.0, the last name.
    // -0.01 truncates to 0 and still reads "8Bar", while -0.1 and 1.1 fall outside and read
    // "none".
    const Case cases[] = {
        { 0.0, "8Bar" }, { -0.01, "8Bar" }, { 1.0 / 21.0 * 6.5, "1Bar" }, { 0.5, "1/4D" }, { 0.99, "1/32" },
        { 1.0, "1/32T" }, { 1.1, "none" }, { -0.1, "none" },
    };

    Tavrel_PopupSlider knob;
    knob.displayKind = 23;

    for (const auto& c : cases)
    {
        // The mode is switched on and off for each case, so the same value is read both ways, and
        // off it must fall back to the rate in Hz.
        knob.noteDivisionMode = true;
        EXPECT_EQ (knob.getTextFromValue (c.v), c.division) << c.v;
        knob.noteDivisionMode = false;
        EXPECT_TRUE (knob.getTextFromValue (c.v).endsWith (" Hz")) << c.v;
    }
}

TEST (PopupSlider, DecibelTextsCarryTheSuffixBeforeTheUnit)
{
    struct Case { int kind; double v; const char* expected; };
    const Case cases[] = {
        { 1, 0.5, "+6.00~ dB" }, { 2, 0.0, "-60.00~ dB" }, { 7, 0.0, "+0.00~ dB" }, { 8, 1.0, "+0.83~ dB" },
        { 13, 0.5, "0.00~ dB" }, { 5, 1.0, "110 %" },
    };

    Tavrel_PopupSlider knob;
    // The suffix set through the JUCE slider call goes between the number and " dB" for the
    // decibel kinds, and the per cent text of kind 5 leaves it out.
    knob.setTextValueSuffix ("~");

    for (const auto& c : cases)
    {
        knob.displayKind = c.kind;
        EXPECT_EQ (knob.getTextFromValue (c.v), c.expected) << "kind " << c.kind;
    }
}

TEST (CenterSnapSlider, OnlyValuesStrictlyInsideTheSinglePrecisionBoundsSnap)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; double attempted; double expected; };
    // The snap range is open between the floats of 0.48 and 0.52. 0.48 lies above its float, so it
    // falls inside and snaps. 0.52 lies above its float, so it falls outside and stays. Each float
    // bound itself comes back unchanged, and 0.5199999 sits just under the upper float and snaps.
    const Case cases[] = {
        { "0.485", 0.485, 0.5 },
        { "0.515", 0.515, 0.5 },
        { "0.48 lies above its float", 0.48, 0.5 },
        { "0.52 lies above its float", 0.52, 0.52 },
        { "float of 0.48", (double) 0.48f, (double) 0.48f },
        { "float of 0.52", (double) 0.52f, (double) 0.52f },
        { "just below float of 0.52", 0.5199999, 0.5 },
        { "0.3", 0.3, 0.3 },
        { "0.9", 0.9, 0.9 },
    };

    Tavrel_GuiCommon::CenterSnapSlider knob;

    for (const auto& c : cases)
        EXPECT_EQ (knob.snapValue (c.attempted, juce::Slider::absoluteDrag), c.expected) << c.name;

    // A NaN attempt must come back as NaN, not pulled to 0.5.
    EXPECT_TRUE (std::isnan (knob.snapValue (nan, juce::Slider::absoluteDrag)));
}

namespace
{
    // Just inside each end of a range of values that shows one text.
    constexpr double inside = 1.0e-9;

    // The kind is fixed at construction, so a test can hold several knobs of different kinds side
    // by side.
    struct KnobOfKind : Tavrel_PopupSlider
    {
        explicit KnobOfKind (int kind)    { displayKind = kind; }
    };
}

TEST (PopupSlider, PanAndBipolarTextsChangeAtEveryStep)
{
    // floor (100 - 198 v) = n for (99 - n) / 198 < v <= (100 - n) / 198 on the left;
    // floor (198 (v - 0.5) + 1) = n for (n - 1) / 198 <= v - 0.5 < n / 198 on the right.
    KnobOfKind pan (6), amount (33);

    for (int n = 1; n <= 100; ++n)
    {
        const auto number = juce::String (n);
        // For n = 50 the left range is (49 / 198, 50 / 198], about (0.2475, 0.2525]. Both ends are
        // nudged inward by inside, so the test avoids rounding exactly on a boundary.
        const double leftEnds[] = { (99.0 - n) / 198.0 + inside, (100.0 - n) / 198.0 - inside };
        const double rightEnds[] = { 0.5 + (n - 1) / 198.0 + inside, 0.5 + n / 198.0 - inside };

        for (const auto v : leftEnds)
        {
            // At n = 100 the lower left end, -1 / 198 + inside, lies below 0 and is skipped; 0.0
            // itself is checked after the loop.
            if (v < 0.0)
                continue;

            EXPECT_EQ (pan.getTextFromValue (v), "Left " + number) << v;
            EXPECT_EQ (amount.getTextFromValue (v), "- " + number + "%") << v;
        }

        for (const auto v : rightEnds)
        {
            // At n = 100 the upper right end, 0.5 + 100 / 198, exceeds 1 and is skipped; 1.0 is
            // checked after the loop.
            if (v > 1.0)
                continue;

            EXPECT_EQ (pan.getTextFromValue (v), "Right " + number) << v;
            EXPECT_EQ (amount.getTextFromValue (v), "+ " + number + "%") << v;
        }
    }

    EXPECT_EQ (pan.getTextFromValue (0.0), "Left 100");
    EXPECT_EQ (pan.getTextFromValue (1.0), "Right 100");
    EXPECT_EQ (amount.getTextFromValue (1.0), "+ 100%");
}

TEST (PopupSlider, BitTextsChangeWhereTheEngineChangesItsDepth)
{
    // b = (int) (14 (1 - sqrt v) + 2): 16 bits at 0 alone, then n bits for
    // (1 - (n - 1) / 14)^2 < v <= (1 - (n - 2) / 14)^2. At each upper end, as near as a float
    // comes to it, the depth is already n, as the engine's single-precision root gives it.
    KnobOfKind bits (9);
    constexpr double stepInside = 1.0e-6;

    EXPECT_EQ (bits.getTextFromValue (0.0), "16 Bit");
    // At 1e-9 the root is about 3e-5, giving 14 × 0.99997 + 2 ≈ 15.9996, truncated to 15. Only
    // exactly 0 reaches 16.
    EXPECT_EQ (bits.getTextFromValue (1.0e-9), "15 Bit");

    for (int n = 2; n <= 15; ++n)
    {
        const auto lowerEnd = juce::square (1.0 - (n - 1) / 14.0), upperEnd = juce::square (1.0 - (n - 2) / 14.0);
        const auto expected = juce::String (n) + " Bit";

        // For n = 9 the range runs from (6 / 14)^2 ≈ 0.184 to (7 / 14)^2 = 0.25. At 0.25 the sum
        // is 14 × 0.5 + 2 = 9 exactly. The third value rounds the upper end through float, as the
        // engine's root does.
        for (const auto v : { lowerEnd + stepInside, upperEnd - stepInside, (double) (float) upperEnd })
            EXPECT_EQ (bits.getTextFromValue (v), expected) << v;
    }
}

TEST (PopupSlider, PlainBitTextsChangeAtEveryStep)
{
    // b = 17.2 - 15.7 v, at most 16 and at least 2, floored: n bits for (16.2 - n) / 15.7 < v <= (17.2 - n) / 15.7.
    KnobOfKind bits (9);
    bits.plainScale = true;

    // n stops at 3 and 15 because 16 and 2 are the clamped ends, checked below with values beyond
    // the range. For n = 9 the range is (7.2 / 15.7, 8.2 / 15.7], about (0.459, 0.522].
    for (int n = 3; n <= 15; ++n)
        for (const auto v : { (16.2 - n) / 15.7 + inside, (17.2 - n) / 15.7 - inside })
            EXPECT_EQ (bits.getTextFromValue (v), juce::String (n) + " Bit") << v;

    // -1 lies far below the range and must clamp to 16 rather than print a larger depth.
    for (const auto v : { -1.0, 0.0, 1.2 / 15.7 - inside })
        EXPECT_EQ (bits.getTextFromValue (v), "16 Bit") << v;

    for (const auto v : { 14.2 / 15.7 + inside, 1.0, 2.0 })
        EXPECT_EQ (bits.getTextFromValue (v), "2 Bit") << v;
}

TEST (PopupSlider, EachNoteDivisionNameHoldsItsTwentyFirstOfTheRange)
{
    // i = trunc (21 v) picks the name, the longest first.
    const char* const names[] = { "8Bar", "6Bar", "4Bar", "3Bar", "2Bar", "1.5Bar", "1Bar", "1/2D", "1/2", "1/2T", "1/4D",
                                  "1/4", "1/4T", "1/8D", "1/8", "1/8T", "1/16D", "1/16", "1/16T", "1/32D", "1/32", "1/32T" };

    KnobOfKind knob (23);
    knob.noteDivisionMode = true;

    // There are 22 names for i from 0 to 21. For i = 21 both ends, 1 + inside and 22 / 21 -
    // inside, exceed 1 and are clamped to 1.0, the one value that gives 21.
    for (int i = 0; i < (int) std::size (names); ++i)
        for (const auto v : { i / 21.0 + inside, (i + 1) / 21.0 - inside })
            EXPECT_EQ (knob.getTextFromValue (juce::jmin (v, 1.0)), names[i]) << i << " at " << v;
}

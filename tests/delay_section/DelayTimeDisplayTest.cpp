#include "gui/panels/DelayTimeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DelayTimeDisplay, NamesTheTwentyTwoDivisionsLongestFirst)
{
    const char* const expected[] = {
        "1/1",  "1/2D",  "1/1T",  "1/2",   "1/4D",   "1/2T",  "1/4",  "1/8D", "1/4T",  "1/8",   "1/16D",
        "1/8T", "1/16",  "1/32D", "1/16T", "1/32",   "1/64D", "1/32T", "1/64", "1/128D", "1/64T", "1/128",
    };

    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (DelayTimeDisplay::syncDivisionName (i), expected[i]) << i;

    for (const auto index : { -1, -22, 22, 100 })
        EXPECT_EQ (DelayTimeDisplay::syncDivisionName (index), "error") << index;
}

TEST (DelayTimeDisplay, MillisecondsAtTheRangeEndsAndMiddles)
{
    struct Case { float value; int range; const char* text; };
    const Case cases[] = {
        { 0.0f, 0, "30 ms" },    { 0.0f, 1, "100 ms" },    { 0.0f, 2, "800 ms" },
        { 1.0f, 0, "300 ms" },   { 1.0f, 1, "1000 ms" },   { 1.0f, 2, "3200 ms" },
        { 0.5f, 0, "79.34 ms" }, { 0.5f, 1, "264.46 ms" }, { 0.5f, 2, "1238.58 ms" },
        // A range no button stands for shows no time.
        { 0.5f, 3, "0 ms" },     { 0.5f, -1, "0 ms" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DelayTimeDisplay::timeText (c.value, false, c.range), c.text) << c.value << " in range " << c.range;
}

TEST (DelayTimeDisplay, NoteDivisionsWhenSynchronised)
{
    // index = trunc(21 - 21 v)
    struct Case { float value; const char* text; };
    const Case cases[] = {
        { 1.0f, "1/1" }, { 0.75f, "1/2T" }, { 0.5f, "1/16D" }, { 0.25f, "1/32" }, { 0.0f, "1/128" },
        { 0.95f, "1/2D" }, { 0.04f, "1/64T" }, { 1.5f, "error" }, { -0.1f, "error" },
    };

    for (const auto& c : cases)
        for (const auto range : { 0, 1, 2 })
            EXPECT_EQ (DelayTimeDisplay::timeText (c.value, true, range), c.text) << c.value << " in range " << range;
}

TEST (DelayTimeDisplay, FollowsTheExponentialCurveToTheHundredth)
{
    // t = ((20^v - 1) / 19) k + c, in milliseconds; the text cuts it down to hundredths.
    const double spans[] = { 270.0, 900.0, 2400.0 }, starts[] = { 30.0, 100.0, 800.0 };

    for (int range = 0; range < 3; ++range)
    {
        for (int step = 0; step <= 40; ++step)
        {
            const auto v = (float) step / 40.0f;
            const auto expected = (std::pow (20.0, (double) v) - 1.0) / 19.0 * spans[range] + starts[range];
            const auto text = DelayTimeDisplay::timeText (v, false, range);

            ASSERT_TRUE (text.endsWith (" ms")) << text;
            const auto shown = text.dropLastCharacters (3).getDoubleValue();
            EXPECT_LE (shown, expected + 0.002) << v << " in range " << range;
            EXPECT_GT (shown, expected - 0.012) << v << " in range " << range;
            EXPECT_LE (text.dropLastCharacters (3).fromFirstOccurrenceOf (".", false, false).length(), 2) << text;
        }
    }
}

#include "gui/panels/DelayTimeDisplay.h"

#include "common/MessageLoop.h"
#include "common/TemporaryFolder.h"
#include "common/TestSignals.h"
#include "gui/lookandfeel/SharedDefaultLookAndFeel.h"
#include "gui/panels/SimpleDelayPanel.h"
#include "plugin/Tavrel_freeAUInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
    // 30 x 10^v, 100 x 10^v and 800 x 4^v ms: the ends are whole although the engine's float time
    // falls a float step short of 300, 100, 1000 and 3200 ms.
    struct Case { float value; int range; const char* text; };
    const Case cases[] = {
        { 0.0f, 0, "30 ms" },    { 0.0f, 1, "100 ms" },    { 0.0f, 2, "800 ms" },
        { 1.0f, 0, "300 ms" },   { 1.0f, 1, "1000 ms" },   { 1.0f, 2, "3200 ms" },
        { 0.5f, 0, "94.86 ms" }, { 0.5f, 1, "316.22 ms" }, { 0.5f, 2, "1600 ms" },
        // A range no button stands for, or a value that is no number, shows no time.
        { 0.5f, 3, "0 ms" },     { 0.5f, -1, "0 ms" },     { std::numeric_limits<float>::quiet_NaN(), 1, "0 ms" },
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

namespace
{
    struct TimeRange
    {
        const char* name;
        double start, base; // start x base^v milliseconds
    };

    const TimeRange timeRanges[] = { { "short", 30.0, 10.0 }, { "medium", 100.0, 10.0 }, { "long", 800.0, 4.0 } };

    // What the engine plays, in milliseconds, from its formulas: start x base^v, at most 4 s.
    double engineMilliseconds (const TimeRange& range, double v)
    {
        return std::min (range.start * std::pow (range.base, v), 4000.0);
    }

    // Where the curve the label once used, start + span (20^v - 1) / 19 with span = start (base - 1),
    // lies furthest below the engine's (both meet at the ends): there the slopes are equal,
    // start ln(base) base^v = span ln(20) 20^v / 19.
    double valueOfLargestOldError (const TimeRange& range)
    {
        const auto span = range.start * (range.base - 1.0);
        return std::log (19.0 * range.start * std::log (range.base) / (span * std::log (20.0))) / std::log (20.0 / range.base);
    }

    // The milliseconds a label shows ("316.22 ms" gives 316.22); NaN for any other text.
    double shownMilliseconds (const juce::String& text)
    {
        const auto number = text.upToLastOccurrenceOf (" ms", false, false);
        const bool wellFormed = text.endsWith (" ms") && number.containsOnly ("0123456789.")
                             && number.fromFirstOccurrenceOf (".", false, false).length() <= 2
                             && ! (number.contains (".") && (number.endsWithChar ('0') || number.endsWithChar ('.')));
        return wellFormed ? number.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
    }
}

TEST (DelayTimeDisplay, ShowsTheEnginesTimeCutToTheHundredth)
{
    for (const auto& range : timeRanges)
    {
        const auto rangeIndex = (int) (&range - timeRanges);
        const auto largestOldError = valueOfLargestOldError (range);
        ASSERT_TRUE (largestOldError > 0.0 && largestOldError < 1.0) << range.name;
        std::vector<float> values { 0.0f, 1.0f, (float) largestOldError };

        for (int step = 1; step < 40; ++step)
            values.push_back ((float) step / 40.0f);

        for (const auto v : values)
        {
            const auto text = DelayTimeDisplay::timeText (v, false, rangeIndex);
            const auto hundredths = engineMilliseconds (range, (double) v) * 100.0;

            // A time within a float step below the next hundredth may show as that hundredth.
            const auto expected = std::floor (hundredths) / 100.0;
            const bool nextIsAlsoRight = std::ceil (hundredths) - hundredths < 1.0e-6 * hundredths;
            const auto shown = shownMilliseconds (text);

            EXPECT_TRUE (shown == expected || (nextIsAlsoRight && shown == std::ceil (hundredths) / 100.0))
                << range.name << " at " << v << " shows " << text << ", the engine plays " << hundredths / 100.0 << " ms";
        }
    }
}

namespace
{
    constexpr double rate = 48000.0;

    // The first `length` samples an instance gives for an impulse, after `settleSeconds` of
    // silence have let the delay time's glide arrive; in blocks of 512 samples, as initialised.
    juce::AudioBuffer<float> impulseResponse (Tavrel_freeAUInstance& instance, double settleSeconds, int length)
    {
        constexpr int blockSize = 512;
        EXPECT_TRUE (instance.initialise (rate, blockSize));
        juce::AudioBuffer<float> block (2, blockSize);

        for (int done = 0; done < (int) (settleSeconds * rate); done += blockSize)
        {
            block.clear();
            instance.render (block.getWritePointer (0), block.getWritePointer (1), blockSize);
        }

        auto audio = TestSignals::impulse (length, 0, 1.0f);

        for (int done = 0; done < length; done += blockSize)
        {
            const auto n = std::min (blockSize, length - done);
            instance.render (audio.getWritePointer (0, done), audio.getWritePointer (1, done), n);
        }

        return audio;
    }
}

// The time a plug-in instance's label shows is where the same instance's echo of an impulse
// comes, within one sample: the echo begins on the last whole sample of the delay, and the label
// cuts the delay to hundredths of a millisecond (under half a sample at 48 kHz).
TEST (DelayTimeDisplay, TheLabelShowsWhereTheEchoComes)
{
    struct Case { const char* name; int range; float value; };
    const Case cases[] = { { "short at 0.9", 0, 0.9f }, { "medium at 0.5", 1, 0.5f }, { "long at 0.9", 2, 0.9f } };

    ScopedTemporaryHome home;
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> look;

    for (const auto& c : cases)
    {
        auto instance = Tavrel_freeAUFactory();
        auto& state = *instance->getProcessor().valueTreeState;
        auto set = [&] (const char* id, float plainValue) {
            const auto normalised = state.getParameter (id)->convertTo0to1 (plainValue);
            EXPECT_TRUE (instance->setParameter (instance->getParameterIndex (id), normalised)) << id;
        };

        set ("simple_timerange", (float) c.range);
        set ("simple_delaytime", c.value);
        set ("output_dry", 0.0f);
        set ("delayshared_feedback", 0.0f);

        SimpleDelayPanel panel (state);
        MessageLoop::drain();
        const auto shown = shownMilliseconds (panel.timeLabel.getText());
        ASSERT_FALSE (std::isnan (shown)) << c.name << ": " << panel.timeLabel.getText();

        // Long enough to find an echo that comes a quarter later than the label says.
        const auto length = (int) (1.25 * shown * rate / 1000.0) + 100;
        const auto output = impulseResponse (*instance, 2.5, length);
        const auto peak = output.getMagnitude (0, 0, length);
        const auto echo = TestSignals::firstAbove (output.getReadPointer (0), length, 1.0e-6f * peak);

        EXPECT_NEAR ((double) echo, shown * rate / 1000.0, 1.0) << c.name << ": the label shows " << panel.timeLabel.getText();
    }
}

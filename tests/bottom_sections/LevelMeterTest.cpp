/*
 * Tests the two-bar level meter in VekLevelMeterUnit: how it turns each channel's level into a
 * fill, how it draws its tracks and bars, and that only a change of the left value makes it read
 * both channels and repaint itself. Most tests use the small Meter rig below: they write both
 * values, drain the message loop, and then read the meter's levelLeft and levelRight or take a
 * snapshot of it. Other tests build the full bottom sections or run the engine. These check the
 * repaint area, that the bars track the engine's meter values, and that a destroyed meter leaves
 * no pending update behind.
 */
#include "common/RepaintRecorder.h"
#include "BottomSectionsSupport.h"

#include "common/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PanelTest;
using namespace BottomSectionsTest;

namespace
{
    // Fed to the meter as a level, it must come out as an empty bar.
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // Background is the meter's own fill, track is the unlit part of each bar, and bar is the
    // partly transparent colour drawn over the track where a bar is lit.
    const juce::Colour background (0xFF2F2F2F), track (0xFF0F0F0F), bar (0xBB8FF0DC);

    // The fill a level v shows: sqrt(clamp(v, 0, 1.2) / 1.2) in single precision; a level that
    // is no number shows nothing.
    float expectedFill (const juce::var& v)
    {
        // The var is converted to double first and then narrowed to float, so an infinity stays an
        // infinity and NaN stays NaN.
        const auto level = (float) static_cast<double> (v);

        // NaN, zero, negative numbers and minus infinity all map to an empty bar here, before the
        // clamp.
        if (std::isnan (level) || level <= 0.0f)
            return 0.0f;

        // Worked figures: 0.3 gives sqrt(0.25) = 0.5, 0.075 gives sqrt(0.0625) = 0.25, and
        // anything at or above 1.2 (5.0 or infinity) fills 1.
        return std::sqrt (std::min (level, 1.2f) / 1.2f);
    }

    // A 95 x 25 meter wired to two Values it owns. This is the meter's size in the output panel at
    // its design size.
    struct Meter
    {
        Meter()
        {
            // Both sources start at zero, so the first show of a non-zero level is a change the
            // meter hears.
            left = 0.0;
            right = 0.0;
            meter.setMeterSources (left, right);
            meter.setSize (95, 25);
            // Runs whatever the meter queued while it was being wired and sized, so each test
            // starts with no update pending.
            MessageLoop::drain();
        }

        // The engine writes both, right after left; only the left one is heard.
        void show (const juce::var& l, const juce::var& r)
        {
            // Right is written first, so that its new value is already in place when the left
            // write triggers the meter to read both.
            right = r;
            left = l;
            MessageLoop::drain();
        }

        // Declared before the Values and the meter, so the shared look-and-feel and the sources
        // are destroyed after the meter that uses them.
        juce::SharedResourcePointer<SharedDefaultLookAndFeel> look;
        juce::Value left, right;
        VekLevelMeterUnit meter;
    };
}

TEST (LevelMeter, FillsEachBarByItsChannelsLevel)
{
    struct Case { juce::var left, right; const char* what; };
    const Case cases[] = {
        { 0.3, 1.2, "half and full" },
        { 5.0, -1.0, "above full scale and negative" },
        { 1.0, 0.075, "0 dBFS and a quarter" },
        { notANumber, 0.3, "NaN on the left" },
        { 0.6, notANumber, "NaN on the right" },
        { infinity, -infinity, "infinities" },
        { "not a number", juce::var(), "a text and nothing" },
        { 0.0, 0.0, "silence" },
    };

    Meter m;

    // Every case is shown on the same meter, so a case that leaves the bars unchanged would not be
    // tested without the step between cases.
    for (const auto& c : cases)
    {
        m.show (1.0e-3, 1.0e-3); // something else first, so each case is a change
        m.show (c.left, c.right);

        // The meter's stored fill must match expectedFill bit for bit, within float tolerance, for
        // numbers, NaN, infinities, a string and a void var alike.
        EXPECT_FLOAT_EQ (m.meter.levelLeft, expectedFill (c.left)) << c.what;
        EXPECT_FLOAT_EQ (m.meter.levelRight, expectedFill (c.right)) << c.what;
        // Whatever the input, neither fill may leave the 0 to 1 range.
        EXPECT_GE (m.meter.levelLeft, 0.0f) << c.what;
        EXPECT_LE (m.meter.levelRight, 1.0f) << c.what;
    }

    // The worked figures: 0.3 fills half, 1.0 fills 0.9129.
    m.show (0.3, 1.0);
    // 0.3 / 1.2 = 0.25, whose square root is 0.5.
    EXPECT_FLOAT_EQ (m.meter.levelLeft, 0.5f);
    // 1.0 / 1.2 = 0.8333, whose square root is 0.91287.
    EXPECT_NEAR (m.meter.levelRight, 0.9129f, 1.0e-4f);
}

TEST (LevelMeter, DrawsTracksAndBarsAndANaNAsSilence)
{
    Meter m;

    m.show (0.3, 1.2);
    // At 0.3 and 1.2 the left bar is lit to 0.5 x 95 = 47.5 pixels and the right bar across its
    // full width.
    auto image = DrawingTest::snapshot (m.meter);
    // A lit pixel is the bar colour blended over the track, compared with a tolerance of 1 per
    // channel.
    const auto lit = track.overlaidWith (bar);

    // Left bar (rows 0 to 10) half lit, right bar (rows 15 to 24) fully lit, the gap between.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 2, 5, lit, 1));
    // Column 45 still falls inside the left bar's 47.5 lit pixels, while column 50 lies past it.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 45, 5, lit, 1));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 50, 5, track));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 93, 5, track));
    // Row 12 falls in the gap between the upper bar, which ends at 10.25, and the lower bar, which
    // starts at 14.75.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 47, 12, background));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 2, 20, lit, 1));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 93, 20, lit, 1));

    m.show (0.0, 0.0);
    const auto silent = DrawingTest::snapshot (m.meter);
    EXPECT_TRUE (DrawingTest::pixelIs (silent, 2, 5, track));
    EXPECT_TRUE (DrawingTest::pixelIs (silent, 2, 20, track));

    m.show (notANumber, notANumber);
    // A NaN on both channels must draw exactly the same image as silence.
    EXPECT_EQ (DrawingTest::countDifferences (DrawingTest::snapshot (m.meter), silent), 0);
}

TEST (LevelMeter, HearsOnlyTheLeftValueAndRepaintsOnlyItself)
{
    Rig rig;
    juce::Value left (0.0), right (0.0);
    // Builds the bottom sections with their output meter fed from these two local Values.
    Sections sections (rig, false, left, right);
    auto& output = *sections.output;
    const auto meterArea = output.levelMeter.getBounds();

    output.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (output);
    MessageLoop::drain();
    // Throws away the repaints from opening the panel, so the next union holds only what the level
    // change caused.
    recorder.takeUnion();

    left = 0.3;
    MessageLoop::drain();
    EXPECT_FLOAT_EQ (output.levelMeter.levelLeft, 0.5f);
    // The repaint area must equal the meter's bounds in the output panel, not a larger area.
    EXPECT_EQ (recorder.takeUnion(), meterArea) << "the meter alone is repainted";

    // A change of the right value alone leads to nothing; the next left change reads both.
    right = 1.2;
    MessageLoop::drain();
    // Writing the right value alone queues no update and leaves the right fill at its old value of
    // 0.
    EXPECT_FALSE (output.levelMeter.isUpdatePending());
    EXPECT_FLOAT_EQ (output.levelMeter.levelRight, 0.0f);
    EXPECT_TRUE (recorder.takeUnion().isEmpty());

    left = 0.31;
    MessageLoop::drain();
    // The left change to 0.31 makes the meter read right = 1.2, which clamps to a full bar of 1.
    EXPECT_FLOAT_EQ (output.levelMeter.levelRight, 1.0f);
    EXPECT_EQ (recorder.takeUnion(), meterArea);

    // A change that shows the same bars asks for no repaint.
    left = 7.0;
    // 7.0 is clamped to 1.2, so the left bar is full; the union is then cleared.
    MessageLoop::drain();
    recorder.takeUnion();
    left = 9.0;
    MessageLoop::drain();
    // 9.0 also clamps to a full bar, so the left value changes but the bars do not, and nothing is
    // repainted.
    EXPECT_TRUE (recorder.takeUnion().isEmpty());
}

TEST (LevelMeter, FollowsTheEngineMeterValues)
{
    Rig rig;
    auto& processor = rig.processor;
    // The engine must be prepared before processBlock runs on the 512-sample blocks below.
    processor.prepareToPlay (48000.0, 512);

    // Dry only, so the output is the input: 0.5 on the left, 0.25 on the right.
    rig.setFromHost ("output_wet", 0.0f);
    // These Values are built from the engine's own meter Values, so the meter follows what the
    // engine writes.
    Sections sections (rig, false, juce::Value (processor.engine->meterLeft), juce::Value (processor.engine->meterRight));
    auto& meter = sections.output->levelMeter;

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    auto play = [&] (float l, float r) {
        block.clear();
        // Each channel is filled with a constant, so the level the engine writes is known.
        juce::FloatVectorOperations::fill (block.getWritePointer (0), l, 512);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), r, 512);
        processor.processBlock (block, midi);
        // After each block, 10 units of pumping let the engine's meter writes reach the meter
        // through the message loop.
        MessageLoop::pumpFor (10);
    };

    // Plays blocks over and over until both fills are within 1e-3 of the fill for the played
    // levels, or until pumpUntil gives up.
    auto settlesOn = [&] (float l, float r) {
        return MessageLoop::pumpUntil ([&] {
            play (l, r);
            return std::abs (meter.levelLeft - expectedFill (l)) < 1.0e-3f
                && std::abs (meter.levelRight - expectedFill (r)) < 1.0e-3f;
        });
    };

    // 0.5 maps to sqrt(0.5 / 1.2) = 0.6455 and 0.25 maps to sqrt(0.25 / 1.2) = 0.4564.
    EXPECT_TRUE (settlesOn (0.5f, 0.25f)) << meter.levelLeft << " " << meter.levelRight;

    // Whatever the engine has written last is what the bars show.
    MessageLoop::drain();
    // After a drain, the bars show exactly the engine's latest meter values, not an earlier
    // block's values.
    EXPECT_FLOAT_EQ (meter.levelLeft, expectedFill (processor.engine->meterLeft.getValue()));
    EXPECT_FLOAT_EQ (meter.levelRight, expectedFill (processor.engine->meterRight.getValue()));

    // Silence must bring both bars back to empty.
    EXPECT_TRUE (settlesOn (0.0f, 0.0f)) << meter.levelLeft << " " << meter.levelRight;
    // Pairs with the prepareToPlay at the start of the test.
    processor.releaseResources();
}

TEST (LevelMeter, ADestroyedMeterRunsNoPendingUpdate)
{
    juce::Value left (0.0), right (0.0);

    {
        VekLevelMeterUnit meter;
        meter.setMeterSources (left, right);
        meter.setSize (95, 25);
        left = 0.5;
        // Calls the listener by hand, so an update is pending at the moment the meter goes out of
        // scope.
        meter.valueChanged (meter.meterValueLeft); // as the value's notification does
        EXPECT_TRUE (meter.isUpdatePending());
    }

    // The change and the drain happen after the meter is gone, so a pending update that still ran
    // would touch a destroyed object.
    left = 0.7;
    MessageLoop::drain();
    // Reaching this line without a crash is the test.
    SUCCEED();
}

TEST (LevelMeter, ShowsEmptyBarsBeforeItHasSources)
{
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> look;
    // No setMeterSources call is made here, so the meter must start from zero levels and paint
    // without any source.
    VekLevelMeterUnit meter;
    meter.setSize (95, 25);
    EXPECT_EQ (meter.levelLeft, 0.0f);
    EXPECT_EQ (meter.levelRight, 0.0f);
    // An opaque meter must paint every pixel it owns, which the two corner checks below confirm.
    EXPECT_TRUE (meter.isOpaque());

    const auto image = DrawingTest::snapshot (meter);
    // Pixel (1, 1) lies in the upper track and (93, 23) lies in the lower track.
    EXPECT_TRUE (DrawingTest::pixelIs (image, 1, 1, track));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 93, 23, track));
}

TEST (LevelMeter, EachBarShowsItsOwnChannelAlone)
{
    // At 95 x 25 the bars are (0, 0, 95, 10.25) above and (0, 14.75, 95, 10.25) below; each is
    // filled from the left by its own channel's fill.
    const juce::Rectangle<float> upper (0.0f, 0.0f, 95.0f, 10.25f), lower (0.0f, 14.75f, 95.0f, 10.25f);

    // Each case starts from other levels, so that the left value changes.
    struct Case { double leftBefore, rightBefore, left, right; const char* what; };
    // In the last case, left moves from 7 to 9, which clamps to a full bar both times. The update
    // still reads the right value, so the right bar rises to sqrt(0.3 / 1.2) = 0.5 while the left
    // bar stays full.
    const Case cases[] = {
        { 1.0e-3, 1.0e-3, 0.3, 0.0, "left only" },
        { 1.0e-3, 1.0e-3, 0.0, 0.3, "right only" },
        { 1.0e-3, 1.0e-3, 0.0, 1.2, "right only, full" },
        { 1.0e-3, 1.0e-3, 0.075, 0.675, "both, the right louder" },
        { 7.0, 0.0, 9.0, 0.3, "the left full before and after, the right rising" },
    };

    Meter m;

    for (const auto& c : cases)
    {
        m.show (c.leftBefore, c.rightBefore);
        m.show (c.left, c.right);

        // The reference image is drawn from scratch: background, two tracks, then each bar's lit
        // width. For example, 0.675 gives sqrt(0.5625) = 0.75, so the lower bar is lit 71.25
        // pixels wide.
        const auto expected = DrawingTest::render (95, 25, [&] (juce::Graphics& g) {
            g.fillAll (background);
            g.setColour (track);
            g.fillRect (upper);
            g.fillRect (lower);
            g.setColour (bar);
            g.fillRect (upper.withWidth (expectedFill (c.left) * upper.getWidth()));
            g.fillRect (lower.withWidth (expectedFill (c.right) * lower.getWidth()));
        });

        // Any pixel that differs means a bar that shows the wrong channel, the wrong width, or a
        // mix of the two.
        EXPECT_EQ (DrawingTest::countDifferences (DrawingTest::snapshot (m.meter), expected), 0) << c.what;
    }
}

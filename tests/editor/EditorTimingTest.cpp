/*
 * Checks the time windows around the editor's gestures. The processor's windows run on a
 * SteppedClock, so the tests can advance them to the exact millisecond: 80 ms of recalling after a
 * preset load, compare clicks refused until 300 ms, and a 40 ms busy timer after a handled click.
 * The editor's own timers run on the real millisecond counter. Here the test sleeps and calls
 * timerCallback by hand: once to check the 250 ms gap between preset loads, and once to check that
 * a resize is stored only when the 500 ms window-size timer fires.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

// The times the editor and the processor keep around the editor's gestures, at their edges: the
// processor's on the stepped clock, the editor's own on the real one.
namespace
{
    using EditorTiming = EditorFixture;
    using Editor = Tavrel_freeAudioProcessorEditor;

    // Sleeps until the millisecond counter has reached the given time.
    void sleepUntil (juce::uint32 time)
    {
        // The difference is cast to a signed 32-bit value so the wait still works when the
        // millisecond counter wraps. For example, with the counter at 0xFFFFFFFE and a target of
        // 5, the difference 5 - 0xFFFFFFFE wraps to 7, which is positive, so the loop keeps
        // sleeping.
        while ((juce::int32) (time - juce::Time::getMillisecondCounter()) > 0)
            juce::Thread::sleep (1);
    }
}

TEST_F (EditorTiming, APresetLoadRefusesCompareClicksFor300msAndACompareClickRunsTheBusyTimerFor40ms)
{
    // From here on, the processor's timers move only when clock.advance is called, so every check
    // below sits at an exact millisecond.
    SteppedClock clock (*processor);
    const auto preset = writePresetFile (presetFolder().getChildFile ("Busy.vekpreset"), "Busy", { { "input_level", 0.25 } });
    auto& compare = editor->guiMain->compareButton;

    loadFromMenu (preset);
    EXPECT_TRUE ((bool) processor->recalling.getValue());
    // Recalling still holds at 79 ms and clears at 80 ms.
    clock.advance (79);
    EXPECT_TRUE ((bool) processor->recalling.getValue()) << "79 ms after the load";
    clock.advance (1);
    EXPECT_FALSE ((bool) processor->recalling.getValue()) << "80 ms after the load";

    // 80 + 219 puts the clock at 299 ms after the load, one short of the 300 ms window. The click
    // is refused: the toggle stays off, snapshot A stays active, and input_level keeps the
    // preset's 0.25.
    clock.advance (219);
    click (compare);
    EXPECT_FALSE (compare.getToggleState()) << "299 ms after the load";
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 0);
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.25f);

    // At 300 ms the same click goes through and switches to B, whose snapshot still holds the
    // defaults. For input_level that default reads as 1.0 normalised.
    clock.advance (1);
    click (compare);
    EXPECT_TRUE (compare.getToggleState()) << "300 ms after the load";
    EXPECT_EQ ((int) processor->snapshot_index.getValue(), 1);
    EXPECT_EQ (normalisedValue (*processor, "input_level"), 1.0f) << "B holds the defaults";

    // The click that was carried out runs the busy timer for 40 ms.
    EXPECT_TRUE (processor->isTimerRunning (VekParamBase::busyTimer));
    clock.advance (39);
    EXPECT_TRUE (processor->isTimerRunning (VekParamBase::busyTimer)) << "39 ms after the click";
    clock.advance (1);
    EXPECT_FALSE (processor->isTimerRunning (VekParamBase::busyTimer)) << "40 ms after the click";
    EXPECT_FALSE (processor->busyFlag);
}

TEST_F (EditorTiming, PresetLoadsAreAQuarterSecondApartWhenEverTheTimerFires)
{
    const auto first = writePresetFile (presetFolder().getChildFile ("First.vekpreset"), "First");
    const auto second = writePresetFile (presetFolder().getChildFile ("Second.vekpreset"), "Second");

    // The counter is read on both sides of the load because the editor's timer starts at some
    // point between them.
    const auto before = juce::Time::getMillisecondCounter();
    loadFromMenu (first);
    const auto after = juce::Time::getMillisecondCounter();
    ASSERT_EQ (processor->presetName.toString(), "First");

    // The editor's timer may fire early; the gap holds all the same.
    sleepUntil (before + 200);
    const auto checked = juce::Time::getMillisecondCounter();
    editor->timerCallback (Editor::presetLoadTimer);

    // The refusal is checked only while fewer than 250 ms have passed since before the load. If
    // the machine stalled past that, the branch is skipped rather than failing. For example,
    // checked = before + 230 leaves 20 > 0, so the branch is checked.
    if ((juce::int32) (before + 250 - checked) > 0)
    {
        EXPECT_FALSE (editor->presetLoadAllowed) << checked - before << " ms after the load";
        loadFromMenu (second);
        EXPECT_EQ (processor->presetName.toString(), "First") << "dropped";
    }

    // Waiting from after the load guarantees at least 250 ms since the timer started, so the
    // callback must allow loading again.
    sleepUntil (after + 250);
    editor->timerCallback (Editor::presetLoadTimer);
    EXPECT_TRUE (editor->presetLoadAllowed) << "250 ms after the load";
    loadFromMenu (second);
    EXPECT_EQ (processor->presetName.toString(), "Second");
}

TEST_F (EditorTiming, EveryResizeRestartsTheHalfSecondBeforeTheSizeIsStored)
{
    // Each resize restarts the window-size timer at 500 ms, so the second size replaces the first.
    for (const auto& size : { juce::Point<int> (1030, 490), juce::Point<int> (1236, 588) })
    {
        editor->setSize (size.x, size.y);
        EXPECT_TRUE (editor->isTimerRunning (Editor::windowSizeTimer));
        EXPECT_EQ (editor->getTimerInterval (Editor::windowSizeTimer), 500);
    }

    // 824 is the width held before either resize.
    EXPECT_EQ (processor->windowWidth, 824) << "nothing stored before the timer fires";

    // Calling the callback by hand stands for the timer firing. It stops the timer and stores only
    // the last size, in both the processor and the settings file.
    editor->timerCallback (Editor::windowSizeTimer);
    EXPECT_FALSE (editor->isTimerRunning (Editor::windowSizeTimer));
    EXPECT_EQ (processor->windowWidth, 1236);
    EXPECT_EQ (processor->windowHeight, 588);
    EXPECT_TRUE (settingsWritten (*processor));

    // The settings file is read back from disk to show the size really reached it.
    const auto settings = juce::parseXML (home.getSettingsFile());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getIntAttribute ("window_width"), 1236);
    EXPECT_EQ (settings->getIntAttribute ("window_height"), 588);
}

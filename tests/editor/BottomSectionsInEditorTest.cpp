/*
 * Checks the lofi, ducker and output sections at the bottom of the main view in several ways. It
 * checks their bounds at three editor sizes, and an output lock that a reopened editor shows and
 * that keeps presets off the output controls. It checks a limit button that sets the latency
 * reported to the host, and a meter that is the only thing repainted. Last, it runs host
 * automation while the sections are clicked and the editor is closed and reopened.
 */
#include "EditorTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "common/HostAutomation.h"
#include "common/RepaintRecorder.h"
#include "gui/panels/Tavrel_DuckerPanelMain.h"
#include "gui/panels/Tavrel_GuiMain.h"
#include "gui/panels/Tavrel_LofiFxPanel.h"
#include "gui/panels/Tavrel_OutputPanel.h"

#include <limits>

using namespace EditorTest;

namespace
{
    using Rect = juce::Rectangle<int>;
    using BottomSections = EditorFixture;

    // Only a lock value whose text reads as the integer 1 counts as on.
    bool outputLocked (Tavrel_freeAudioProcessor& processor)
    {
        return processor.outLock.toString().getIntValue() == 1;
    }
}

TEST_F (BottomSections, SitInTheMainViewWithTheirOwnLayout)
{
    // An empty lock or meter rectangle skips those two checks, so their places in the editor are
    // pinned only at the 1030 by 490 design size.
    struct Case { int width, height; Rect lofi, ducker, output, lock, meter; };
    const Case cases[] = {
        // The design size: the output's lock and meter at their own worked places, moved by the
        // section's position.
        { 1030, 490, { 14, 336, 340, 140 }, { 357, 336, 340, 140 }, { 700, 336, 316, 121 },
          { 774, 341, 12, 12 }, { 811, 432, 95, 25 } },
        { 824, 392, { 12, 268, 271, 113 }, { 285, 268, 271, 113 }, { 559, 268, 253, 98 }, {}, {} },
        { 412, 196, { 6, 136, 135, 53 }, { 143, 136, 135, 53 }, { 281, 136, 125, 45 }, {}, {} },
    };

    auto& view = *editor->guiMain;

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        EXPECT_EQ (view.lofiFxPanel->getBounds(), c.lofi) << c.width;
        EXPECT_EQ (view.duckerPanel->getBounds(), c.ducker) << c.width;
        EXPECT_EQ (view.outputPanel->getBounds(), c.output) << c.width;
        EXPECT_TRUE (view.lofiFxPanel->isVisible() && view.duckerPanel->isVisible() && view.outputPanel->isVisible());

        if (! c.lock.isEmpty())
        {
            EXPECT_EQ (PanelTest::boundsIn (view.outputPanel->lockButton, *editor), c.lock);
            EXPECT_EQ (PanelTest::boundsIn (view.outputPanel->levelMeter, *editor), c.meter);
        }
    }
}

TEST_F (BottomSections, TheLockToggleSetsTheOutputLockThroughTheEditor)
{
    // The lock is set before a fresh editor opens, so the new editor must show it as it is built.
    processor->setOutputLock (true);
    closeEditor();
    openEditor();
    auto& lock = editor->guiMain->outputPanel->lockButton;
    MessageLoop::drain();

    EXPECT_TRUE (lock.getToggleState()) << "an editor opened while the lock is on shows it";
    EXPECT_TRUE (outputLocked (*processor));

    // Every parameter's normalised value is compared before and after the two clicks; an unchanged
    // set shows the lock is kept outside the parameters.
    const auto values = allNormalisedValues (*processor);
    click (lock);
    EXPECT_FALSE (lock.getToggleState());
    EXPECT_FALSE ((bool) processor->outLock.getValue());
    click (lock);
    EXPECT_TRUE ((bool) processor->outLock.getValue());
    EXPECT_EQ (allNormalisedValues (*processor), values) << "the lock is no parameter";

    // While locked, a preset leaves the output controls as they are.
    const auto preset = writePresetFile (presetFolder().getChildFile ("Wet.vekpreset"), "Wet",
                                         { { "output_wet", 0.1 }, { "lofi_onoff", 1.0 } });
    loadFromMenu (preset);
    // The preset turns the lofi section on, so its toggle going on marks the preset as applied;
    // the wet knob still reads 0.8 rather than the preset's 0.1.
    EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return editor->guiMain->lofiFxPanel->onOffButton.getToggleState(); }));
    MessageLoop::drain();
    EXPECT_FLOAT_EQ ((float) editor->guiMain->outputPanel->wetKnob.getValue(), 0.8f);
}

TEST_F (BottomSections, TheLimitButtonSwitchesTheLatencyTheHostIsTold)
{
    constexpr double rate = 48000.0;
    processor->prepareToPlay (rate, 256);
    auto& limit = editor->guiMain->outputPanel->limitButton;

    // The limiter's look-ahead: 5 ms at the rate, the product in single precision, truncated.
    const int lookAhead = (int) ((float) rate * 0.0050000004f);

    // At 48000 Hz, 48000 × 0.0050000004 ≈ 240.00002, which truncates to 240 samples. The button
    // starts off, so the three clicks turn it on, off, on, and each latency is waited for while
    // the loop pumps.
    for (const auto on : { true, false, true })
    {
        PanelTest::mouseClick (limit);
        EXPECT_EQ (limit.getToggleState(), on);
        EXPECT_EQ (normalisedValue (*processor, "output_limit"), on ? 1.0f : 0.0f);
        const auto expected = on ? lookAhead : 0;
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return processor->getLatencySamples() == expected; }))
            << "on " << on << ": " << processor->getLatencySamples();
    }
}

TEST_F (BottomSections, TheMeterFollowsTheEngineAndOnlyItIsRepainted)
{
    auto& engine = *processor->engine;
    auto& meter = editor->guiMain->outputPanel->levelMeter;

    // A window stand-in holding the editor notes what the editor asks to have repainted.
    juce::Component window;
    // With a parent, the editor's repaint requests reach the recorder installed on the window; the
    // 200 ms pump and the dropped union clear what opening painted.
    window.setSize (1030, 490);
    window.addAndMakeVisible (*editor);
    editor->setSize (1030, 490);
    window.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (window);
    MessageLoop::pumpFor (200);
    recorder.takeUnion();

    // The test expects 1.2 to show as 1.0 and 0.3 as 0.5, with the meter's bounds in the window as
    // the only area repainted.
    engine.meterRight = 1.2;
    engine.meterLeft = 0.3;
    MessageLoop::drain();
    EXPECT_FLOAT_EQ (meter.levelLeft, 0.5f);
    EXPECT_FLOAT_EQ (meter.levelRight, 1.0f);
    EXPECT_EQ (recorder.takeUnion(), PanelTest::boundsIn (meter, window));

    engine.meterLeft = std::numeric_limits<double>::quiet_NaN();
    MessageLoop::drain();
    EXPECT_EQ (meter.levelLeft, 0.0f) << "a level that is no number shows as silence";

    // Open and idle, nothing else asks for a repaint.
    engine.meterLeft = 0.0;
    engine.meterRight = 0.0;
    // The first pump lets the meter settle at zero and its repaints are dropped, so the following
    // 500 ms must ask for none.
    MessageLoop::pumpFor (300);
    recorder.takeUnion();
    MessageLoop::pumpFor (500);
    EXPECT_TRUE (recorder.takeUnion().isEmpty());

    // The fixture's editor outlives this local window, so it leaves the window before the window
    // is destroyed at the end of the scope.
    window.removeChildComponent (editor.get());
}

// Run under the sanitizers as well: the whole editor follows every parameter moving on another
// thread while it is painted and its sections are worked, and closing it meanwhile is clean.
TEST_F (BottomSections, AutomatingEveryParameterWhileTheEditorIsOpenIsClean)
{
    auto automation = std::make_unique<HostAutomation> (*processor, 5);
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return automation->rounds() > 5; }));

    for (int round = 0; round < 4; ++round)
    {
        editor->setSize (1030, 490);
        auto& view = *editor->guiMain;

        for (int i = 0; i < 10; ++i)
        {
            // The lofi tabs alternate by i % 2 and the meter level climbs by 0.05 a step while the
            // source and bypass buttons toggle.
            view.lofiFxPanel->prePostTab->tabButtons[i % 2]->triggerClick();
            view.duckerPanel->sourceButton.triggerClick();
            view.outputPanel->bypassButton.triggerClick();
            processor->engine->meterLeft = 0.05 * i;
            {
                // The gesture is scoped so the drag ends before the pump; it moves up 20 pixels on
                // even steps and down on odd ones.
                PanelTest::SliderGesture gesture (view.outputPanel->wetKnob);
                gesture.moveBy (0.0f, i % 2 == 0 ? -20.0f : 20.0f);
            }
            MessageLoop::pumpFor (5);
        }

        EXPECT_TRUE (PanelTest::untilNextFrame());
        editor->repaint();
        DrawingTest::snapshot (*editor);

        closeEditor();
        MessageLoop::pumpFor (10);
        openEditor();
    }

    // Stops the writing thread before the fixture destroys the processor it writes to.
    automation.reset();
    MessageLoop::drain();
}

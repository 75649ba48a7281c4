#include "EditorTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"

#include <atomic>
#include <thread>

using namespace EditorTest;

namespace
{
    using DelaySectionInEditor = EditorFixture;

    SimpleDelayPanel& simplePanel (Tavrel_freeAudioProcessorEditor& editor)
    {
        return dynamic_cast<SimpleDelayPanel&> (*editor.guiMain->delayPanel->modePanels[0]);
    }
}

TEST_F (DelaySectionInEditor, IsBuiltWithTheEditorAndScalesWithIt)
{
    // The container's place in the main view, and the simple panel's inside the container.
    struct Case { int w, h; juce::Rectangle<int> container, simple; };
    const Case cases[] = {
        { 1030, 490, { 14, 38, 1002, 294 }, { 202, 38, 626, 257 } },
        { 824, 392, { 12, 30, 800, 235 }, { 162, 30, 500, 206 } },
    };

    auto& view = *editor->guiMain;
    ASSERT_NE (view.delayPanel, nullptr);

    for (const auto& c : cases)
    {
        editor->setSize (c.w, c.h);
        EXPECT_EQ (view.delayPanel->getBounds(), c.container) << c.w;
        EXPECT_TRUE (simplePanel (*editor).isVisible());
        EXPECT_EQ (PanelTest::boundsIn (simplePanel (*editor), view), c.simple) << c.w;
    }

    EXPECT_EQ (simplePanel (*editor).timeLabel.getText(), "316.22 ms");
}

TEST_F (DelaySectionInEditor, FollowsAPresetLoadedFromTheMenu)
{
    auto& container = *editor->guiMain->delayPanel;
    auto& simple = simplePanel (*editor);
    const auto file = writePresetFile (presetFolder().getChildFile ("short.vekpreset"), "short",
                                       { { "simple_delaytime", 0.0 }, { "simple_timerange", 0.0 }, { "input_drive", 0.5 },
                                         { "postfilter_hplp_locut", 0.25 }, { "postfilter_onoff", 1.0 } });

    loadFromMenu (file);

    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return simple.timeLabel.getText() == "30 ms"; }))
        << simple.timeLabel.getText();
    EXPECT_EQ (simple.timeRangeTab->getCurrentIndex(), 0);
    EXPECT_FLOAT_EQ ((float) container.inputPanel->inputGainKnob.getValue(), 0.5f);
    EXPECT_FLOAT_EQ ((float) container.postFilterPanel->hpLpPanel->loCutKnob.getValue(), 0.25f);
    EXPECT_TRUE (container.postFilterOnOffButton.getToggleState());

    // A preset of another engine type and filter type hides the simple and the HP/LP panels.
    waitForNextLoad();
    const auto other = writePresetFile (presetFolder().getChildFile ("other.vekpreset"), "other",
                                        { { "delay_enginetype", 0.6 }, { "postfilter_filtertype", 1.0 } });
    loadFromMenu (other);

    EXPECT_TRUE (MessageLoop::pumpUntil ([&] {
        return container.modeIndex == 3 && container.postFilterPanel->filterType == 3;
    }));
    EXPECT_FALSE (simple.isVisible());
    EXPECT_FALSE (container.postFilterPanel->hpLpPanel->isVisible());
}

// Run under the sanitizers as well: the whole editor open, repainted and closed while every host
// parameter moves on another thread.
TEST_F (DelaySectionInEditor, AutomatingEveryParameterWhileTheEditorIsOpenIsClean)
{
    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };

    std::thread automation ([this, &stop, &rounds] {
        juce::Random random (5);

        while (! stop.load())
        {
            for (auto* parameter : processor->getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            ++rounds;
            // A round a millisecond at most, as a host's blocks come: JUCE's Linux message
            // queue delivers until it is empty, so a thread that never pauses holds the message thread.
            juce::Thread::sleep (1);
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        if (editor == nullptr)
            openEditor();

        editor->setSize (1030, 490);

        // At least one round of automation, shown at a frame, between two paintings, however the
        // threads are run.
        for (int i = 0; i < 4; ++i)
        {
            const auto before = rounds.load();
            MessageLoop::pumpFor (5);
            EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return rounds.load() > before; }));
            EXPECT_TRUE (PanelTest::untilNextFrame());
            DrawingTest::snapshot (*editor);
        }

        closeEditor();
    }

    stop = true;
    automation.join();
    EXPECT_GT (rounds.load(), 10);
    MessageLoop::drain();
    openEditor();
}

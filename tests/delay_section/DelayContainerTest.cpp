/*
 * Checks Pellam_DelayPanel against a Rig's parameter state: its three-column layout and painting
 * at fixed sizes, the mode panel it shows for each delay_enginetype value set by the host, a state
 * load or undo, its post-filter switch, and a mode bar that ignores mouse clicks. Changes from
 * other threads reach the container later, so checks of the shown mode wait through showsMode,
 * which pumps the message loop until the mode index and the lit tab agree.
 */
#include "SectionTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"

using namespace PanelTest;
using namespace SectionTest;

namespace
{
    using R = juce::Rectangle<int>;

    // Converts a plain engine type to a normalised value through the parameter's own range, as the
    // tests pass it to setFromHost and loadState.
    float engineTypeValue (Rig& rig, int type)
    {
        return rig.parameter ("delay_enginetype").convertTo0to1 ((float) type);
    }

    // The indices of the mode panels that are visible.
    juce::Array<int> visibleModes (Pellam_DelayPanel& container)
    {
        juce::Array<int> visible;

        for (int i = 0; i < Pellam_DelayPanel::numModes; ++i)
            if (auto& panel = container.modePanels[(size_t) i]; panel != nullptr && panel->isVisible())
                visible.add (i);

        return visible;
    }

    // What a type shows: its panel alone, or none while its panel is not built.
    juce::Array<int> modesShownFor (Pellam_DelayPanel& container, int type)
    {
        // The expected counterpart of visibleModes: one element when the slot for that type holds
        // a panel, otherwise an empty array, so a type whose panel is not built expects nothing
        // visible.
        return container.modePanels[(size_t) type] != nullptr ? juce::Array<int> (type) : juce::Array<int>();
    }

    bool showsMode (Pellam_DelayPanel& container, int index)
    {
        // Both the container's modeIndex and the tab's lit button must reach the index; the result
        // is what pumpUntil reports, which the tests treat as pass or fail.
        return MessageLoop::pumpUntil ([&] {
            return container.modeIndex == index && litIndex (*container.modeTab) == index;
        });
    }
}

TEST (DelayContainer, LaysOutItsThreeColumnsAtExampleSizes)
{
    // Expected bounds are exact pixels; 2004 x 588 doubles the design size yet puts the tab at x
    // 383, not 382, so rounding is pinned as well as scale, and the last two rows cover degenerate
    // and zero sizes.
    struct Case { int w, h; R tab, input, postFilter, modeArea, onOff; };
    const Case cases[] = {
        { 1002, 294, { 191, 260, 620, 33 }, { 3, 40, 178, 248 }, { 819, 40, 178, 248 }, { 188, 0, 626, 257 }, { 842, 12, 15, 15 } },
        { 2004, 588, { 383, 521, 1238, 65 }, { 6, 80, 357, 496 }, { 1638, 80, 357, 496 }, { 377, 0, 1250, 515 }, { 1683, 24, 30, 30 } },
        { 800, 235, { 153, 208, 494, 26 }, { 2, 32, 143, 198 }, { 654, 32, 143, 198 }, { 150, 0, 500, 206 }, { 672, 9, 12, 12 } },
        { 400, 118, { 76, 105, 248, 13 }, { 1, 16, 71, 100 }, { 327, 16, 71, 100 }, { 75, 0, 250, 104 }, { 336, 5, 6, 6 } },
        { 3, 2, { 1, 2, 1, 0 }, { 0, 0, 1, 2 }, { 2, 0, 1, 2 }, { 1, 0, 1, 2 }, { 3, 0, 0, 0 } },
        { 0, 0, {}, {}, {}, {}, {} },
    };

    Rig rig;
    Pellam_DelayPanel container (rig.state());

    for (const auto& c : cases)
    {
        container.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (container.modeTab->getBounds(), c.tab) << size;
        EXPECT_EQ (container.inputPanel->getBounds(), c.input) << size;
        EXPECT_EQ (container.postFilterPanel->getBounds(), c.postFilter) << size;
        EXPECT_EQ (container.modePanelArea, c.modeArea) << size;
        EXPECT_EQ (container.modePanels[0]->getBounds(), c.modeArea) << size;
        EXPECT_EQ (container.postFilterOnOffButton.getBounds(), c.onOff) << size;
    }
}

TEST (DelayContainer, PaintsTheColumnsAndTheTwoTitles)
{
    // side is the width of each outer column; fontHeight scales with size: 16 at the 1002 design
    // width, 32 at double, and 12 at 800.
    struct Case { int w, h; int side; R inputTitle, postTitle; float fontHeight; };
    const Case cases[] = {
        { 1002, 294, 188, { 15, 9, 159, 21 }, { 828, 9, 159, 21 }, 16.0f },
        { 2004, 588, 377, { 30, 18, 319, 41 }, { 1655, 18, 319, 41 }, 32.0f },
        { 800, 235, 150, { 12, 7, 127, 16 }, { 661, 7, 127, 16 }, 12.0f },
    };

    Rig rig;
    juce::SharedResourcePointer<SharedDefaultLookAndFeel> look;
    Pellam_DelayPanel container (rig.state());

    for (const auto& c : cases)
    {
        container.setSize (c.w, c.h);
        // The container's own paint is compared pixel by pixel with a reference drawn here from
        // plain fills and text.
        const auto painted = DrawingTest::render (c.w, c.h, [&] (juce::Graphics& g) { container.paint (g); });
        const auto expected = DrawingTest::render (c.w, c.h, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colour (0xFF323232));
            g.setColour (juce::Colour (0xFF0F0F0F));
            // The middle column spans from side to w - side: at 1002 wide, side 188 gives x 188
            // and width 626, the mode area's width.
            g.fillRect (c.side, 0, c.w - 2 * c.side, c.h);

            for (const auto& [box, title] : { std::pair { c.inputTitle, "INPUT" }, { c.postTitle, "POST FILTER" } })
            {
                g.setColour (juce::Colour (0xFF121212));
                g.fillRoundedRectangle (box.toFloat(), 8.0f);
                DrawingTest::drawText (g, title, "Robot Bold", c.fontHeight, juce::Colour (0xFFBBBBBB), box);
            }
        });

        EXPECT_EQ (DrawingTest::countDifferences (painted, expected), 0) << c.w << " x " << c.h;
    }
}

TEST (DelayContainer, ShowsTheSimplePanelAtFirstAndFollowsTheEngineType)
{
    Rig rig;
    Pellam_DelayPanel container (rig.state());

    // Slot 0 must hold a SimpleDelayPanel; other slots may be empty, which is why the loops test
    // for null.
    ASSERT_NE (dynamic_cast<SimpleDelayPanel*> (container.modePanels[0].get()), nullptr);
    EXPECT_EQ (container.modeIndex, 0);

    // Before the first layout the mode panels are visible with empty bounds.
    for (int i = 0; i < Pellam_DelayPanel::numModes; ++i)
    {
        if (auto& panel = container.modePanels[(size_t) i])
        {
            EXPECT_TRUE (panel->isVisible()) << i;
            EXPECT_TRUE (panel->getBounds().isEmpty()) << i;
        }
    }

    container.setSize (1002, 294);
    EXPECT_EQ (visibleModes (container), juce::Array<int> (0));
    EXPECT_EQ (container.modePanels[0]->getBounds(), R (188, 0, 626, 257));

    // Each type shows its own panel alone; the sections beside it are unaffected.
    const auto inputBounds = container.inputPanel->getBounds();
    const auto onOff = container.postFilterOnOffButton.getToggleState();

    // Types come in a mixed order and return to 0 twice, so each switch must hide the previous
    // panel as well as show the new one.
    for (const auto type : { 3, 5, 1, 0, 2, 4, 0 })
    {
        // The write comes from a separate thread, joined before checking, so the container must
        // learn of it without the change starting on the message thread.
        std::thread ([&] { rig.setFromHost ("delay_enginetype", engineTypeValue (rig, type)); }).join();
        EXPECT_TRUE (showsMode (container, type)) << type;
        EXPECT_EQ (visibleModes (container), modesShownFor (container, type)) << type;
        EXPECT_EQ (rig.plainValue ("delay_enginetype"), (float) type) << type;
        EXPECT_TRUE (container.inputPanel->isVisible());
        EXPECT_TRUE (container.postFilterPanel->isVisible());
        EXPECT_EQ (container.inputPanel->getBounds(), inputBounds);
        EXPECT_EQ (container.postFilterOnOffButton.getToggleState(), onOff);
    }

    rig.loadState ({ { "delay_enginetype", engineTypeValue (rig, 4) } });
    EXPECT_TRUE (showsMode (container, 4)) << "state load";
    EXPECT_EQ (visibleModes (container), modesShownFor (container, 4));

    MessageLoop::pumpFor (80);
    rig.processor.undoManager->clearUndoHistory();
    // Writes 0 through the processor's parameter index 4, which the test expects to switch the
    // container to mode 0, then waits until the undo manager holds a step.
    rig.processor.setParameterValue (4, 0.0f);
    EXPECT_TRUE (showsMode (container, 0));
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); }));
    MessageLoop::pumpFor (80);
    // Undoing that step must bring back mode 4 from the earlier state load.
    ASSERT_TRUE (rig.processor.undo());
    EXPECT_TRUE (showsMode (container, 4)) << "undo";
    EXPECT_EQ (visibleModes (container), modesShownFor (container, 4));
    EXPECT_EQ (rig.assertionCount(), 0);
}

// The engine type is stored before the container exists, so the constructor must pick it up:
// modeIndex, lit tab and visible panel are checked straight after build, before any message is
// pumped, and again after draining.
TEST (DelayContainer, OpensOnTheStoredEngineType)
{
    for (const auto type : { 0, 2, 5 })
    {
        Rig rig;
        rig.setFromHost ("delay_enginetype", engineTypeValue (rig, type));

        auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
        EXPECT_EQ (container->modeIndex, type);
        EXPECT_EQ (litIndex (*container->modeTab), type);
        EXPECT_EQ (visibleModes (*container), modesShownFor (*container, type)) << type;
        MessageLoop::drain();
        EXPECT_TRUE (showsMode (*container, type));
        EXPECT_EQ (rig.assertionCount(), 0);
    }
}

TEST (DelayContainer, ThePostFilterSwitchFollowsItsParameterAndTakesClicks)
{
    Rig rig;
    auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
    auto& button = container->postFilterOnOffButton;

    EXPECT_EQ (&button.getLookAndFeel(), &container->onOffButtonLook);
    EXPECT_TRUE (button.getButtonText().isEmpty() && button.getName().isEmpty() && button.getComponentID().isEmpty());
    EXPECT_TRUE (hasButtonColours (button, 0xFF78EDD5, 0xFF454545, 0x0035E3C1, 0x00575757));
    // The switch must be the last child, so it is painted above the others.
    EXPECT_EQ (container->getChildComponent (container->getNumChildComponents() - 1), &button) << "the topmost child";

    rig.setFromHost ("postfilter_onoff", 1.0f);
    EXPECT_TRUE (button.getToggleState());
    click (button);
    EXPECT_EQ (rig.plainValue ("postfilter_onoff"), 0.0f);

    expectControlsFollowTheirParameters (rig, { { &button, "postfilter_onoff" } });
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayContainer, TheModeBarTakesNoMouseClick)
{
    Rig rig;
    auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
    container->setVisible (true);
    // mouseClickAt must report the mode tab itself as hit for every button, and this counter must
    // stay at zero, so a click never changes the engine type.
    WriteCounter counter (rig.parameter ("delay_enginetype"));

    for (auto* button : container->modeTab->tabButtons)
        EXPECT_EQ (mouseClickAt (*container, *button), container->modeTab.get()) << button->getButtonText();

    EXPECT_EQ (counter.writes.load(), 0);
    EXPECT_EQ (litButtons (*container->modeTab), juce::StringArray ("SIMPLE"));
    EXPECT_EQ (visibleModes (*container), juce::Array<int> (0));
}

// Run under the sanitizers as well: every host parameter moving on another thread while the
// delay section is open, shown, repainted and finally closed.
TEST (DelayContainer, AutomatingEveryParameterWhileOpenIsClean)
{
    Rig rig;

    {
        Automation automation (rig);

        for (int round = 0; round < 4; ++round)
        {
            auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
            container->setVisible (true);

            // At least one round of automation, shown at a frame, between two paintings, however
            // the threads are run.
            for (int i = 0; i < 5; ++i)
            {
                // Waits for the automation's round counter to pass its earlier value and then for
                // a frame before each snapshot, so every painting sees at least one new round.
                const auto before = automation.rounds.load();
                MessageLoop::pumpFor (5);
                ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return automation.rounds.load() > before; }));
                ASSERT_TRUE (untilNextFrame());
                DrawingTest::snapshot (*container);
            }
        }

        // Over 4 rounds of 5 snapshots, the automation must have passed more than 10 rounds.
        EXPECT_GT (automation.rounds.load(), 10);
    }

    // Draining after the automation ends lets queued messages run before the assertion count is
    // read.
    MessageLoop::drain();
    EXPECT_EQ (rig.assertionCount(), 0);
}

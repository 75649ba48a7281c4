/*
 * Tests the pan pre/post switch, a two-button choice tab on delaymain_panlocation. Plain value 0
 * lights "Pre" and 1 lights "Post". The tests check that it starts on the stored value without
 * writing it and that clicks write through the hidden slider. They also check that it follows host
 * automation, state loads and undo. Further tests check the geometry of the two buttons, the
 * painted arrow and background, and the button colours.
 */
#include "common/DrawingTestSupport.h"
#include "common/PanelTestSupport.h"
#include "gui/framework/SimpleDelayPanPrePostButton.h"

#include <gtest/gtest.h>

using namespace PanelTest;

namespace
{
    using PanSwitch = SimpleDelayPanPrePostButton;

    // Which buttons are on, by text, in index order.
    juce::StringArray litButtons (Tavrel_ChoiceTab& tab)
    {
        // Collects the texts of every lit button in index order. Comparing the result with a
        // one-element array therefore proves exactly one button is lit.
        juce::StringArray lit;

        for (auto* button : tab.tabButtons)
            if (button->getToggleState())
                lit.add (button->getButtonText());

        return lit;
    }

    // Unlike settlesOn, this does not drain first. It checks only that the button at index is on,
    // not that the others are off.
    bool shows (Tavrel_ChoiceTab& tab, int index)
    {
        return MessageLoop::pumpUntil ([&] {
            return tab.getCurrentIndex() == index && tab.tabButtons[index]->getToggleState();
        });
    }
}

TEST (PanSwitch, StartsOnTheParameterValueWithoutWritingIt)
{
    struct Case { float value; const char* lit; };
    // The plain value is the index: 1 lights "Post" and 0 lights "Pre".
    const Case cases[] = { { 1.0f, "Post" }, { 0.0f, "Pre" } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setFromHost ("delaymain_panlocation", c.value);
        // The counter is attached after the host write and before build, so it counts only writes
        // made while constructing the switch.
        WriteCounter counter (rig.parameter ("delaymain_panlocation"));

        auto pan = build<PanSwitch> (60, 100, rig.state());

        EXPECT_EQ (litButtons (*pan), juce::StringArray (c.lit)) << c.lit;
        EXPECT_EQ (pan->getCurrentIndex(), (int) c.value) << c.lit;
        // After draining, a second check proves that no queued update changed the buttons.
        MessageLoop::drain();
        EXPECT_EQ (litButtons (*pan), juce::StringArray (c.lit)) << c.lit;
        EXPECT_EQ (counter.writes.load(), 0) << c.lit;
        EXPECT_TRUE (pan->isOpaque());
        EXPECT_EQ (rig.assertionCount(), 0);
    }
}

TEST (PanSwitch, AClickWritesTheParameterThroughTheHiddenSlider)
{
    Rig rig;
    auto pan = build<PanSwitch> (60, 100, rig.state());
    auto& pre = *findButton (*pan, "Pre");
    auto& post = *findButton (*pan, "Post");

    click (pre);
    EXPECT_EQ (rig.plainValue ("delaymain_panlocation"), 0.0f);
    EXPECT_EQ (pan->choiceSlider.getValue(), 0.0);
    EXPECT_EQ (litButtons (*pan), juce::StringArray ("Pre"));
    EXPECT_EQ (pan->getCurrentIndex(), 0);

    click (post);
    EXPECT_EQ (rig.plainValue ("delaymain_panlocation"), 1.0f);
    EXPECT_EQ (litButtons (*pan), juce::StringArray ("Post"));

    // Clicking the already lit "Post" must write nothing.
    WriteCounter counter (rig.parameter ("delaymain_panlocation"));
    click (post);
    EXPECT_EQ (counter.writes.load(), 0);
    EXPECT_EQ (litButtons (*pan), juce::StringArray ("Post"));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PanSwitch, FollowsTheHostAStateLoadAndUndo)
{
    Rig rig;
    auto pan = build<PanSwitch> (60, 100, rig.state());

    rig.setFromHost ("delaymain_panlocation", 0.0f);
    EXPECT_TRUE (shows (*pan, 0)) << "host automation";
    EXPECT_EQ (litButtons (*pan), juce::StringArray ("Pre"));
    EXPECT_EQ (rig.plainValue ("delaymain_panlocation"), 0.0f);

    // From another thread, as a host's automation arrives.
    std::thread ([&rig] { rig.setFromHost ("delaymain_panlocation", 1.0f); }).join();
    EXPECT_TRUE (shows (*pan, 1)) << "automation from another thread";

    rig.loadState ({ { "delaymain_panlocation", 0.0f } });
    EXPECT_TRUE (shows (*pan, 0)) << "state load";
    EXPECT_EQ (litButtons (*pan), juce::StringArray ("Pre"));

    // After pumping, the history is cleared so the click becomes the only undoable action.
    MessageLoop::pumpFor (100);
    rig.processor.undoManager->clearUndoHistory();
    click (*findButton (*pan, "Post"));
    ASSERT_EQ (rig.plainValue ("delaymain_panlocation"), 1.0f);
    // The test waits until an undo is available before calling undo.
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); }));
    ASSERT_TRUE (rig.processor.undo());
    EXPECT_TRUE (shows (*pan, 0)) << "undo";
    EXPECT_EQ (litButtons (*pan), juce::StringArray ("Pre"));
    EXPECT_EQ (rig.plainValue ("delaymain_panlocation"), 0.0f);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PanSwitch, StacksItsButtonsUnderTheArrow)
{
    // top = round(0.35 h) (at most h), R = h - top, each button R - trunc(0.5 R) high.
    struct Case { int w, h; juce::Rectangle<int> pre, post; };
    // Trace for h = 100: top = round(35) = 35, R = 65, height = 65 - 32 = 33. Pre sits at y 35 and
    // Post at y 68. For h = 1: top = 0, R = 1 and height = 1, so Post lands at y 1.
    const Case cases[] = {
        { 60, 100, { 0, 35, 60, 33 }, { 0, 68, 60, 33 } },
        { 60, 78, { 0, 27, 60, 26 }, { 0, 53, 60, 26 } },
        { 57, 76, { 0, 27, 57, 25 }, { 0, 52, 57, 25 } },
        { 40, 50, { 0, 18, 40, 16 }, { 0, 34, 40, 16 } },   // 17.5 rounds to the even 18
        { 40, 10, { 0, 4, 40, 3 }, { 0, 7, 40, 3 } },       // 3.5 rounds to 4
        { 10, 1, { 0, 0, 10, 1 }, { 0, 1, 10, 1 } },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };

    Rig rig;
    // One switch is resized through every case, so each layout must depend only on the current
    // size.
    PanSwitch pan (rig.state());

    for (const auto& c : cases)
    {
        pan.setSize (c.w, c.h);
        EXPECT_EQ (findButton (pan, "Pre")->getBounds(), c.pre) << c.w << " x " << c.h;
        EXPECT_EQ (findButton (pan, "Post")->getBounds(), c.post) << c.w << " x " << c.h;
        EXPECT_TRUE (pan.choiceSlider.getBounds().isEmpty());
    }
}

TEST (PanSwitch, PaintsTheBackgroundAndAFaintArrowPointingUp)
{
    Rig rig;
    auto pan = build<PanSwitch> (60, 100, rig.state());
    const auto image = DrawingTest::snapshot (*pan);

    // The arrow: (15, 23), (30, 0), (45, 23).
    const auto background = juce::Colour (0xFF0F0F0F);
    // The arrow colour is the translucent colour composited over the background, and it is matched
    // within a tolerance of 1.
    const auto arrow = background.overlaidWith (juce::Colour (0x4C35E3C1));

    EXPECT_TRUE (DrawingTest::pixelIs (image, 30, 15, arrow, 1));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 20, 20, arrow, 1));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 5, 5, background));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 50, 20, background));
    EXPECT_TRUE (DrawingTest::pixelIs (image, 30, 30, background));
}

TEST (PanSwitch, ButtonsHaveTheirColoursForBothStates)
{
    // On: palette 12 (0xFF35E3C1); off: palette 11 (0x1B35E3C1); text on: palette 14 (0xFF121212);
    // text off: palette 13 (0xC035E3C1).
    const std::pair<int, juce::uint32> colours[] = {
        { juce::TextButton::buttonOnColourId, 0xFF35E3C1 }, { juce::TextButton::buttonColourId, 0x1B35E3C1 },
        { juce::TextButton::textColourOnId, 0xFF121212 },   { juce::TextButton::textColourOffId, 0xC035E3C1 },
    };

    Rig rig;
    auto pan = build<PanSwitch> (60, 100, rig.state());

    // Every colour is checked on each button, not just one.
    for (auto* button : pan->tabButtons)
        for (const auto& [id, argb] : colours)
            EXPECT_EQ (button->findColour (id), juce::Colour (argb)) << button->getButtonText() << ", colour " << juce::String::toHexString (id);
}

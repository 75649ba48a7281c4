/*
 * Tests the PM time multiplier tab, a grid of eight buttons backed by a hidden choiceSlider. When
 * the state has no "pm_timemul" parameter, the slider stays an unattached 0 to 1 control, so
 * clicks move only the slider and the lit button. When TimeMulHost supplies the parameter, an
 * attachment ties the slider to it: host changes relight buttons without click reports, and clicks
 * write the chosen index. Other tests pin the grid's edge flags, colours, layout at several sizes
 * and its background fill.
 */
#include "delay_section/SectionTestSupport.h"
#include "common/SilentProcessor.h"
#include "gui/panels/PMDelay_TimeMulButton.h"

#include <gtest/gtest.h>

using namespace PanelTest;
using SectionTest::litButtons;

namespace
{
    using R = juce::Rectangle<int>;

    // A parameter state that holds "pm_timemul" as a choice of the eight multipliers, as it
    // would the day the PM mode's parameters exist.
    class TimeMulHost : public SilentProcessor
    {
    public:
        // The eight choices are listed in button order, so choice index i is tabButtons[i]; the
        // default index 0 is "1x".
        TimeMulHost()
            : state (*this, nullptr, "PM",
                     { std::make_unique<juce::AudioParameterChoice> (
                         juce::ParameterID { "pm_timemul", 1 }, "PM Time Mul",
                         juce::StringArray { "1x", "2x", "4x", "8x", "1.5", "3", "6", "12" }, 0) })
        {
        }

        juce::AudioProcessorValueTreeState state;
    };

    // Counts the click reports of every button of a tab.
    struct ClickCounter : public juce::Button::Listener
    {
        // Listens on every button of the tab, and the destructor removes the listener again, so a
        // counter must be destroyed before its tab, as the scoped block in the host test does.
        explicit ClickCounter (Tavrel_ChoiceTab& t) : tab (t)
        {
            for (auto* button : tab.tabButtons)
                button->addListener (this);
        }

        ~ClickCounter() override
        {
            for (auto* button : tab.tabButtons)
                button->removeListener (this);
        }

        void buttonClicked (juce::Button*) override { ++clicks; }

        Tavrel_ChoiceTab& tab;
        int clicks = 0;
    };

    // Looks a button up by its text through the support helper and dereferences the result, so the
    // text must exist on the tab.
    juce::Button& button (PMDelay_TimeMulButton& tab, const char* text) { return *findButton (tab, text); }
}

TEST (PMTimeMulTab, EightButtonsInAGridDrawnAsOneBlock)
{
    struct Case { const char* text; int edges; };
    // Shorthand for the connected-edge flags: every button joins its row neighbours, and the four
    // corner buttons also join the other row.
    constexpr int l = juce::Button::ConnectedOnLeft, r = juce::Button::ConnectedOnRight;
    constexpr int t = juce::Button::ConnectedOnTop, b = juce::Button::ConnectedOnBottom;
    const Case cases[] = { { "1x", r | b }, { "2x", l | r }, { "4x", l | r }, { "8x", l | b },
                           { "1.5", r | t }, { "3", l | r }, { "6", l | r }, { "12", l | t } };

    Rig rig;
    auto tab = build<PMDelay_TimeMulButton> (202, 42, rig.state());

    ASSERT_EQ (tab->tabButtons.size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        auto& button = *tab->tabButtons[i];
        const auto& c = cases[i];
        EXPECT_EQ (button.getButtonText(), c.text) << i;
        EXPECT_EQ (button.getConnectedEdgeFlags(), c.edges) << c.text;
        // All eight buttons share one radio group, so only one can be on at a time.
        EXPECT_EQ (button.getRadioGroupId(), 1006) << c.text;
        EXPECT_EQ (&button.getLookAndFeel(), &tab->timeMulButtonLook) << c.text;
        EXPECT_TRUE (button.getClickingTogglesState()) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xFF35E3C1u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0x1B35E3C1u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF121212u) << c.text;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xC035E3C1u) << c.text;
    }

    // The choice slider has empty bounds and only holds the index; the rig's state lacks the
    // parameter, so no attachment is made.
    EXPECT_EQ (tab->choiceSlider.getName(), "timemul");
    EXPECT_EQ (&tab->choiceSlider.getLookAndFeel(), &tab->ctrlSliderLook);
    EXPECT_TRUE (tab->choiceSlider.getBounds().isEmpty());
    EXPECT_EQ (tab->choiceAttachment, nullptr);
    EXPECT_TRUE (tab->isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMTimeMulTab, BoundsAtExampleSizes)
{
    // Columns trunc(0.25 (w - 2)) wide and rows trunc(0.5 (h - 2)) high, from (1, 1).
    struct Case { int w, h; R first, fourth, fifth, last; };
    // Worked row: at 202 x 42, columns are trunc(0.25 x 200) = 50 wide and rows trunc(0.5 x 40) =
    // 20 high, so the fourth button starts at x 1 + 3 x 50 = 151 and the fifth at y 1 + 20 = 21.
    // The 2 x 2, 2 x 42 and 202 x 1 rows collapse widths or heights to 0 without going negative.
    const Case cases[] = {
        { 202, 42, { 1, 1, 50, 20 }, { 151, 1, 50, 20 }, { 1, 21, 50, 20 }, { 151, 21, 50, 20 } },
        { 186, 35, { 1, 1, 46, 16 }, { 139, 1, 46, 16 }, { 1, 17, 46, 16 }, { 139, 17, 46, 16 } },
        { 381, 77, { 1, 1, 94, 37 }, { 283, 1, 94, 37 }, { 1, 38, 94, 37 }, { 283, 38, 94, 37 } },
        { 2, 2, { 1, 1, 0, 0 }, { 1, 1, 0, 0 }, { 1, 1, 0, 0 }, { 1, 1, 0, 0 } },
        { 2, 42, { 1, 1, 0, 20 }, { 1, 1, 0, 20 }, { 1, 21, 0, 20 }, { 1, 21, 0, 20 } },
        { 202, 1, { 1, 1, 50, 0 }, { 151, 1, 50, 0 }, { 1, 1, 50, 0 }, { 151, 1, 50, 0 } },
    };

    Rig rig;
    // One tab is resized through every row, so each layout depends only on the current size.
    PMDelay_TimeMulButton tab (rig.state());

    for (const auto& c : cases)
    {
        tab.setSize (c.w, c.h);
        const auto size = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (tab.tabButtons[0]->getBounds(), c.first) << size;
        EXPECT_EQ (tab.tabButtons[3]->getBounds(), c.fourth) << size;
        EXPECT_EQ (tab.tabButtons[4]->getBounds(), c.fifth) << size;
        EXPECT_EQ (tab.tabButtons[7]->getBounds(), c.last) << size;
        // Second-row buttons sit in the same columns as the first row: button 5 starts where
        // button 0 ends.
        EXPECT_EQ (tab.tabButtons[5]->getX(), c.first.getX() + c.first.getWidth()) << size;
    }
}

TEST (PMTimeMulTab, WithoutItsParameterTheSliderRunsFromZeroToOne)
{
    Rig rig;
    MessageLoop::drain();
    // Values are taken before the tab is built, so the final comparison proves the unattached tab
    // never writes to the state.
    const auto before = rig.allNormalisedValues();
    auto tab = build<PMDelay_TimeMulButton> (202, 42, rig.state());

    EXPECT_EQ (tab->choiceSlider.getMaximum(), 1.0);
    EXPECT_EQ (tab->choiceSlider.getValue(), 0.0);
    // With the slider at 0, only the first button, "1x", is lit.
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("1x"));

    click (button (*tab, "2x"));
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("2x"));
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);

    click (button (*tab, "1x"));
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("1x"));
    EXPECT_EQ (tab->choiceSlider.getValue(), 0.0);

    // The slider stops at 1: from 0 it moves there and "2x" lights; at 1 it stays, and the
    // clicked button keeps the light.
    click (button (*tab, "8x"));
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("2x"));
    EXPECT_EQ (tab->getCurrentIndex(), 1);

    click (button (*tab, "8x"));
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("8x"));
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);
    // On the second click the clicked button's index, 3, is reported even though the slider still
    // holds 1.
    EXPECT_EQ (tab->getCurrentIndex(), 3);

    MessageLoop::drain();
    EXPECT_EQ (rig.allNormalisedValues(), before);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (PMTimeMulTab, WithItsParameterItFollowsTheHostWithoutClicking)
{
    AssertionCounter assertions;
    TimeMulHost host;
    // The parameter object is driven directly to play the host's part.
    auto& parameter = *host.state.getParameter ("pm_timemul");
    auto tab = build<PMDelay_TimeMulButton> (202, 42, host.state);

    // Finding "pm_timemul" in the state makes the tab attach, which gives the slider the eight
    // indices 0 to 7.
    ASSERT_NE (tab->choiceAttachment, nullptr);
    EXPECT_EQ (tab->choiceSlider.getMaximum(), 7.0);
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("1x"));

    // From the host: the lit button changes, and no button reports a click.
    {
        ClickCounter counter (*tab);
        // Index 5 ("3") is set from outside; the lit button updates asynchronously, so the test
        // pumps the message loop until it changes, then drains the rest before reading the click
        // count.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (5.0f));
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return litButtons (*tab) == juce::StringArray ("3"); }));
        MessageLoop::drain();
        EXPECT_EQ (litButtons (*tab), juce::StringArray ("3"));
        EXPECT_EQ (tab->getCurrentIndex(), 5);
        EXPECT_EQ (counter.clicks, 0);
    }

    // A click writes its index.
    parameter.setValueNotifyingHost (0.0f);
    // Waits for the reset to index 0 to reach the buttons before clicking, so the click starts
    // from "1x".
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return litButtons (*tab) == juce::StringArray ("1x"); }));
    click (button (*tab, "4x"));
    // The click writes its index through the attachment: "4x" is index 2, which the parameter
    // converts back to 2.
    EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), 2.0f);
    EXPECT_EQ (tab->choiceSlider.getValue(), 2.0);
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("4x"));

    click (button (*tab, "12"));
    EXPECT_EQ (parameter.convertFrom0to1 (parameter.getValue()), 7.0f);
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("12"));
    EXPECT_EQ (assertions.count(), 0);
}

TEST (PMTimeMulTab, StartsOnTheParameterValue)
{
    AssertionCounter assertions;
    TimeMulHost host;
    auto& parameter = *host.state.getParameter ("pm_timemul");
    // The parameter already holds index 6 ("6") before the tab exists.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (6.0f));

    auto tab = build<PMDelay_TimeMulButton> (202, 42, host.state);
    // The right button is lit straight after building, without pumping messages, and stays lit
    // after the queue is drained.
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("6"));
    EXPECT_EQ (tab->getCurrentIndex(), 6);
    MessageLoop::drain();
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("6"));
    EXPECT_EQ (assertions.count(), 0);
}

TEST (PMTimeMulTab, PaintsItsGroundBehindTheButtons)
{
    Rig rig;
    auto tab = build<PMDelay_TimeMulButton> (202, 42, rig.state());
    const auto image = tab->createComponentSnapshot (tab->getLocalBounds(), false);

    // The one-pixel margin on the left and top shows the tab's own fill.
    EXPECT_EQ (image.getPixelAt (0, 20).getARGB(), 0xFF0F0F0Fu);
    // Row 0 at x 100 lies above the buttons, which start at y 1.
    EXPECT_EQ (image.getPixelAt (100, 0).getARGB(), 0xFF0F0F0Fu);
}

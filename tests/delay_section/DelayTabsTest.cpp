/*
 * Tests the two tab bars of the delay section against a Rig's state. DelayTimeTab lights one of
 * three range buttons from a choice parameter, writes the parameter when clicked, and reports
 * button changes to an owner listener; RangeOwner stands in for that owner and records the names
 * it hears. DelayModeTab shows six buttons that follow delay_enginetype but take no click.
 */
#include "SectionTestSupport.h"

#include "gui/panels/DelayModeTab.h"
#include "gui/panels/DelayTimeTab.h"

using namespace PanelTest;
using namespace SectionTest;

namespace
{
    // The owner of a time-range tab: records every click report it hears, by component name.
    struct RangeOwner : public juce::Button::Listener
    {
        // Names, not texts, are recorded, so the compact and full tabs report alike.
        void buttonClicked (juce::Button* button) override { reports.add (button->getName()); }
        juce::StringArray reports;
    };

    using R = juce::Rectangle<int>;
}

//==============================================================================
TEST (DelayTimeTab, ButtonsCarryTheirTextsNamesEdgesAndTheParameterId)
{
    struct Case { bool compact; const char* texts[3]; };
    const Case cases[] = { { false, { "Short", "Medium", "Long" } }, { true, { "S", "M", "L" } } };

    const char* const names[] = { "short", "medium", "long" };
    // The outer buttons join only their inner neighbour; the middle one joins both sides.
    const int edges[] = { juce::Button::ConnectedOnRight, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                          juce::Button::ConnectedOnLeft };

    Rig rig;
    RangeOwner owner;

    for (const auto& c : cases)
    {
        DelayTimeTab tab (rig.state(), &owner, "simple_timerange", c.compact);
        // compactLabels holds the flag as an integer, 1 or 0.
        EXPECT_EQ (tab.compactLabels, c.compact ? 1 : 0);
        ASSERT_EQ (tab.tabButtons.size(), 3);

        for (int i = 0; i < 3; ++i)
        {
            auto& button = *tab.tabButtons[i];
            EXPECT_EQ (button.getButtonText(), c.texts[i]);
            EXPECT_EQ (button.getName(), names[i]);
            EXPECT_EQ (button.getComponentID(), "simple_timerange");
            EXPECT_EQ (button.getConnectedEdgeFlags(), edges[i]) << names[i];
            EXPECT_EQ (button.getRadioGroupId(), 1002);
            EXPECT_EQ (&button.getLookAndFeel(), &tab.filterModeButtonLook);
            EXPECT_TRUE (button.getClickingTogglesState());
            EXPECT_TRUE (hasButtonColours (button, 0xFF35E3C1, 0x1B35E3C1, 0xFF121212, 0xC035E3C1));
        }

        // "simple_timerange" defaults to 1, medium.
        EXPECT_EQ (litIndex (tab), 1);
        EXPECT_EQ (tab.choiceSlider.getName(), "Filter Mode");
        EXPECT_EQ (tab.choiceSlider.getMaximum(), 2.0);
        // The choice slider is never laid out and keeps empty bounds, while its maximum of 2
        // matches the three ranges.
        EXPECT_TRUE (tab.choiceSlider.getBounds().isEmpty());
        EXPECT_TRUE (tab.isOpaque());
        EXPECT_TRUE (tab.getName().isEmpty() && tab.getComponentID().isEmpty());
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayTimeTab, LaysOutThreeButtonsInsideAOnePixelInset)
{
    // bw = trunc(0.33333334 max(w - 2, 0)), ih = max(h - 2, 0); medium centred by integer halving.
    struct Case { int w, h; R shortButton, medium, longButton; };
    // At 220 wide, bw = trunc(218 / 3) = 72, long sits at 220 - 1 - 72 = 147 and medium at (220 -
    // 72) / 2 = 74; at 1 x 1 the width is 0 and only the short button keeps its inset position.
    const Case cases[] = {
        { 220, 27, { 1, 1, 72, 25 }, { 74, 1, 72, 25 }, { 147, 1, 72, 25 } },
        { 100, 20, { 1, 1, 32, 18 }, { 34, 1, 32, 18 }, { 67, 1, 32, 18 } },
        { 61, 30, { 1, 1, 19, 28 }, { 21, 1, 19, 28 }, { 41, 1, 19, 28 } },
        { 440, 54, { 1, 1, 146, 52 }, { 147, 1, 146, 52 }, { 293, 1, 146, 52 } },
        { 1, 1, { 1, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };

    Rig rig;
    // No owner is passed, since layout needs none.
    DelayTimeTab tab (rig.state(), nullptr, "simple_timerange", false);

    for (const auto& c : cases)
    {
        tab.setSize (c.w, c.h);
        EXPECT_EQ (tab.tabButtons[0]->getBounds(), c.shortButton) << c.w << " x " << c.h;
        EXPECT_EQ (tab.tabButtons[1]->getBounds(), c.medium) << c.w << " x " << c.h;
        EXPECT_EQ (tab.tabButtons[2]->getBounds(), c.longButton) << c.w << " x " << c.h;
    }
}

TEST (DelayTimeTab, AClickWritesTheRangeAndTellsTheOwnerOfBothButtons)
{
    Rig rig;
    RangeOwner owner;
    auto tab = build<DelayTimeTab> (220, 27, rig.state(), &owner, "simple_timerange", false);

    click (*findButton (*tab, "Long"));
    EXPECT_EQ (rig.plainValue ("simple_timerange"), 2.0f);
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("Long"));
    EXPECT_TRUE (owner.reports.contains ("long"));
    EXPECT_TRUE (owner.reports.contains ("medium")) << "the button the radio group switched off";

    // The compact texts select alike.
    RangeOwner compactOwner;
    // A second, compact tab on the same state: its click must move the first tab too, since both
    // follow one parameter.
    auto compact = build<DelayTimeTab> (220, 27, rig.state(), &compactOwner, "simple_timerange", true);
    click (*findButton (*compact, "S"));
    EXPECT_EQ (rig.plainValue ("simple_timerange"), 0.0f);
    EXPECT_TRUE (shows (*tab, 0)) << "the other tab follows the parameter";

    // The button that is already on writes nothing.
    WriteCounter counter (rig.parameter ("simple_timerange"));
    // The counter starts after the last write, so a repeat click on the lit S must add none.
    click (*findButton (*compact, "S"));
    EXPECT_EQ (counter.writes.load(), 0);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayTimeTab, FollowsTheHostAndStateLoadsAndTellsTheOwner)
{
    struct Case { const char* how; float normalised; int index; };
    // Normalised 1.0, 0.0 and 0.5 over the three choices give the plain indices 2, 0 and 1.
    const Case cases[] = { { "host", 1.0f, 2 }, { "state load", 0.0f, 0 }, { "host", 0.5f, 1 } };

    Rig rig;
    RangeOwner owner;
    auto tab = build<DelayTimeTab> (220, 27, rig.state(), &owner, "simple_timerange", false);

    for (const auto& c : cases)
    {
        // Cleared for each case, so each check sees only the reports that case caused.
        owner.reports.clear();

        if (juce::String (c.how) == "state load")
            rig.loadState ({ { "simple_timerange", c.normalised } });
        else
            rig.setFromHost ("simple_timerange", c.normalised);

        EXPECT_TRUE (shows (*tab, c.index)) << c.how << " " << c.index;
        // Reports are checked only after the message loop is drained, so reports that arrive
        // through it are counted.
        MessageLoop::drain();
        EXPECT_TRUE (owner.reports.contains (tab->tabButtons[c.index]->getName())) << c.how << " " << c.index;
        EXPECT_EQ (rig.plainValue ("simple_timerange"), (float) c.index) << c.how;
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayTimeTab, AnIdTheStateDoesNotHoldLeavesTheTabInert)
{
    Rig rig;
    const auto before = rig.allNormalisedValues();
    RangeOwner owner;
    // dual_timerange1 is absent from this rig's state, so the tab gets no attachment and its
    // slider keeps a range of 0 to 1, lighting S for value 0.
    auto tab = build<DelayTimeTab> (220, 27, rig.state(), &owner, "dual_timerange1", true);

    EXPECT_EQ (tab->choiceAttachment, nullptr);
    EXPECT_EQ (tab->choiceSlider.getMinimum(), 0.0);
    EXPECT_EQ (tab->choiceSlider.getMaximum(), 1.0);
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("S"));

    // Without an attachment, a click still moves the slider and tells the owner.
    click (*findButton (*tab, "M"));
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);
    EXPECT_TRUE (owner.reports.contains ("medium"));

    // Long asks for 2; the slider stops at 1.
    click (*findButton (*tab, "L"));
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);
    EXPECT_EQ (rig.allNormalisedValues(), before);
    EXPECT_EQ (rig.assertionCount(), 0);
}

//==============================================================================
TEST (DelayModeTab, ShowsSimpleAndFiveBlankButtons)
{
    Rig rig;
    auto tab = build<DelayModeTab> (620, 33, rig.state());
    // Only the first mode has a name; the other five show a placeholder.
    const char* const texts[] = { "SIMPLE", "----", "----", "----", "----", "----" };

    ASSERT_EQ (tab->tabButtons.size(), 6);

    for (int i = 0; i < 6; ++i)
    {
        auto& button = *tab->tabButtons[i];
        EXPECT_EQ (button.getButtonText(), texts[i]) << i;
        // Radio group 1000, unlike the time tab's 1002, and no connected edges, so the mode
        // buttons stand apart.
        EXPECT_EQ (button.getRadioGroupId(), 1000);
        EXPECT_EQ (&button.getLookAndFeel(), &tab->delayModeButtonLook);
        EXPECT_EQ (button.getConnectedEdgeFlags(), 0);
        EXPECT_TRUE (hasButtonColours (button, 0x0012876F, 0x00252525, 0xFF35E3C1, 0x2A35E3C1));
    }

    EXPECT_EQ (litButtons (*tab), juce::StringArray ("SIMPLE"));
    // The hidden choice slider allows 0 to 5, one value per button.
    EXPECT_EQ (tab->choiceSlider.getName(), "Delay Mode");
    EXPECT_EQ (tab->choiceSlider.getMaximum(), 5.0);
    EXPECT_TRUE (tab->isOpaque());
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (DelayModeTab, LaysOutSixButtonsOfOneSixthRounded)
{
    // bw = round(0.1666666 w), ties to even; the remainder stays empty at the right.
    struct Case { int w, h, buttonWidth; };
    // 620 / 6 = 103.33 rounds to 103, leaving 2 pixels empty at the right; 3 / 6 = 0.5 ties to the
    // even 0, so every button gets width 0.
    const Case cases[] = { { 620, 33, 103 }, { 1240, 66, 207 }, { 100, 10, 17 }, { 3, 5, 0 }, { 0, 0, 0 } };

    Rig rig;
    DelayModeTab tab (rig.state());

    for (const auto& c : cases)
    {
        tab.setSize (c.w, c.h);

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (tab.tabButtons[i]->getBounds(), R (i * c.buttonWidth, 0, c.buttonWidth, c.h)) << c.w << ": " << i;
    }

    // At the design size the buttons stand at x 0, 103, 206, 309, 412 and 515.
    tab.setSize (620, 33);
    EXPECT_EQ (tab.tabButtons[5]->getBounds(), R (515, 0, 103, 33));
}

TEST (DelayModeTab, FollowsTheEngineTypeAndTakesNoClick)
{
    Rig rig;
    auto tab = build<DelayModeTab> (620, 33, rig.state());
    tab->setVisible (true);

    // Plain 2 is converted to a normalised value through the parameter's own range before the host
    // write.
    rig.setFromHost ("delay_enginetype", rig.parameter ("delay_enginetype").convertTo0to1 (2.0f));
    EXPECT_TRUE (shows (*tab, 2));
    MessageLoop::drain();
    EXPECT_EQ (rig.plainValue ("delay_enginetype"), 2.0f) << "lighting a blank button writes nothing back";

    // A mouse click on any button lands on the tab itself and changes nothing.
    WriteCounter counter (rig.parameter ("delay_enginetype"));

    // Each button, clicked with the mouse, must report the tab as hit, and the lit index must stay
    // 2.
    for (auto* button : tab->tabButtons)
    {
        EXPECT_EQ (mouseClickAt (*tab, *button), tab.get()) << button->getButtonText();
        EXPECT_EQ (litIndex (*tab), 2);
    }

    EXPECT_EQ (counter.writes.load(), 0);

    // Normalised 0 is the first choice, SIMPLE.
    rig.loadState ({ { "delay_enginetype", 0.0f } });
    EXPECT_TRUE (shows (*tab, 0)) << "state load";
    EXPECT_EQ (litButtons (*tab), juce::StringArray ("SIMPLE"));
    EXPECT_EQ (rig.assertionCount(), 0);
}

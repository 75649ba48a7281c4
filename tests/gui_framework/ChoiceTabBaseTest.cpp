/*
 * Tests the choice-tab base through three small subclasses, each of which fills a Setup and calls
 * build, plus the type tab inside the master EQ panel. Each test builds a tab on a Rig's parameter
 * state and drives it by a click or a host write. It then pumps the message loop until the tab's
 * current index and its lit button agree. The checks cover recognition by component name or
 * component ID, owner notification, parameter IDs the state does not hold, buttons that take no
 * mouse clicks and reversed value order. They also check that host-driven lighting never shows the
 * pressed look and writes nothing back.
 */
#include "common/PanelTestSupport.h"
#include "gui/framework/Tavrel_ChoiceTab.h"
#include "gui/panels/Tavrel_MasterEqPanelMain.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace PanelTest;

// Tabs built on the choice-tab base the way the editor's tab widgets are: only their tables and
// their differences from the pan switch.
namespace
{
    // No test checks these colours; they are here only because every Setup needs a set.
    const Tavrel_GuiCommon::ButtonColours anyColours { juce::Colours::white, juce::Colours::black,
                                                       juce::Colours::red, juce::Colours::green };

    // Three range buttons recognised by component name, reporting every click to an owner.
    struct RangeTab : public Tavrel_ChoiceTab
    {
        // With compact set, the buttons get one-letter texts; otherwise they get full words. The
        // third field of each entry is the button's name, which is what the owner records. The
        // fourth is its component ID, here the parameter ID itself.
        RangeTab (juce::AudioProcessorValueTreeState& state, juce::Button::Listener* owner, const juce::String& id,
                  bool compact)
        {
            Setup setup;
            setup.parameterID = id;
            setup.buttons = { { compact ? "S" : "Short", juce::Button::ConnectedOnRight, "short", id },
                              { compact ? "M" : "Medium", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, "medium", id },
                              { compact ? "L" : "Long", juce::Button::ConnectedOnLeft, "long", id } };
            setup.recogniseBy = RecogniseBy::componentName;
            // Each tab in this file uses its own radio group number: 1002, 1000 and 1007.
            setup.radioGroup = 1002;
            setup.buttonLook = &filterModeButtonLook;
            setup.buttonColours = anyColours;
            setup.owner = owner;
            setup.sliderName = "Filter Mode";
            build (state, setup);
        }
    };

    // Six buttons that take no mouse clicks; five share a text that names no index.
    struct ModeBar : public Tavrel_ChoiceTab
    {
        explicit ModeBar (juce::AudioProcessorValueTreeState& state)
        {
            Setup setup;
            setup.parameterID = "delay_enginetype";
            // Only "SIMPLE" gets its key as its text; the other five show "----". A lit button can
            // therefore be found only by its index, never by its text.
            const char* keys[] = { "SIMPLE", "DUAL", "M-TAP", "LOFI", "FORMANT", "PM" };

            for (auto* key : keys)
                setup.buttons.push_back ({ juce::String (key) == "SIMPLE" ? "SIMPLE" : "----", 0, {}, {}, key });

            setup.radioGroup = 1000;
            setup.buttonLook = &delayModeButtonLook;
            setup.buttonColours = anyColours;
            // The button-level check in ButtonsThatTakeNoClicksStillShowTheParameter proves that
            // neither the buttons nor their children intercept clicks.
            setup.buttonsTakeMouseClicks = false;
            setup.sliderName = "Delay Mode";
            build (state, setup);
        }
    };

    // Buttons recognised by component ID, each selecting the value counted from the other end,
    // on a vertical slider.
    struct ReversedTab : public Tavrel_ChoiceTab
    {
        explicit ReversedTab (juce::AudioProcessorValueTreeState& state)
        {
            Setup setup;
            setup.parameterID = "simple_timerange";
            // The component IDs "0", "1" and "2" give the button index. With valuesReversed, index
            // i selects value 2 - i.
            setup.buttons = { { "a", 0, {}, "0" }, { "b", 0, {}, "1" }, { "c", 0, {}, "2" } };
            setup.recogniseBy = RecogniseBy::componentId;
            setup.radioGroup = 1007;
            setup.buttonLook = &vowelButtonLook;
            setup.buttonColours = anyColours;
            setup.sliderName = "Vowel Mode";
            setup.sliderStyle = juce::Slider::LinearVertical;
            setup.valuesReversed = true;
            build (state, setup);
        }
    };

    // Collects each clicked button's name in arrival order, so a test can check both which clicks
    // reached the owner and their order.
    struct ClickRecorder : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override { names.add (button->getName()); }
        juce::StringArray names;
    };

    // Returns the first toggled-on button, so the lowest index wins if several are on. It returns
    // -1 when none is lit.
    int litIndex (Tavrel_ChoiceTab& tab)
    {
        for (int i = 0; i < tab.tabButtons.size(); ++i)
            if (tab.tabButtons[i]->getToggleState())
                return i;

        return -1;
    }

    // Draining first lets queued asynchronous updates run. Then it waits until the index and the
    // lit button both match. It fails if pumpUntil gives up before that happens.
    bool settlesOn (Tavrel_ChoiceTab& tab, int index)
    {
        MessageLoop::drain();
        return MessageLoop::pumpUntil ([&] { return tab.getCurrentIndex() == index && litIndex (tab) == index; });
    }
}

// Both label sets must behave alike. Before any click, simple_timerange sits at 1, so the middle
// button starts lit.
TEST (ChoiceTab, RecognisesButtonsByNameAndTellsItsOwnerOfEveryClick)
{
    for (const bool compact : { false, true })
    {
        Rig rig;
        ClickRecorder owner;
        auto tab = build<RangeTab> (220, 27, rig.state(), &owner, "simple_timerange", compact);
        EXPECT_EQ (litIndex (*tab), 1);

        click (*tab->tabButtons[2]);

        // The plain value is written by the click itself, before any pumping.
        EXPECT_EQ (rig.plainValue ("simple_timerange"), 2.0f) << compact;
        EXPECT_TRUE (settlesOn (*tab, 2)) << compact;
        // The radio group reports the button it switches off before the clicked one.
        EXPECT_EQ (owner.names, juce::StringArray ({ "medium", "long" })) << compact;
        EXPECT_EQ (tab->tabButtons[0]->getComponentID(), "simple_timerange");

        owner.names.clear();
        // The host write lights "short" through a triggered click, so the owner hears of it even
        // though no user clicked.
        rig.setFromHost ("simple_timerange", 0.0f);
        EXPECT_TRUE (settlesOn (*tab, 0)) << compact;
        EXPECT_TRUE (owner.names.contains ("short")) << "the triggered click reaches the owner";
        EXPECT_EQ (rig.assertionCount(), 0);
    }
}

// "dual_timerange1" is not held by the state, so no attachment is made. The hidden slider falls
// back to a range of 0 to 1, and button 0 starts lit.
TEST (ChoiceTab, OnAnInertIDClicksMoveOnlyTheHiddenSliderWithinZeroToOne)
{
    Rig rig;
    MessageLoop::drain();
    ClickRecorder owner;
    auto tab = build<RangeTab> (220, 27, rig.state(), &owner, "dual_timerange1", true);
    // Taking a snapshot of every normalised value lets the test prove that no parameter was
    // written.
    const auto before = rig.allNormalisedValues();

    EXPECT_EQ (tab->choiceAttachment, nullptr);
    EXPECT_EQ (tab->choiceSlider.getMaximum(), 1.0);
    EXPECT_EQ (litIndex (*tab), 0);

    click (*tab->tabButtons[1]);
    EXPECT_TRUE (settlesOn (*tab, 1));
    // Index 1 is within the slider's range of 0 to 1, so the slider takes it exactly.
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);

    // "long" asks for 2, which the slider holds at 1, so nothing is notified.
    click (*tab->tabButtons[2]);
    MessageLoop::drain();
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);
    // The tab's own index still follows the click, even though the slider could not move to 2.
    EXPECT_EQ (tab->getCurrentIndex(), 2);
    EXPECT_EQ (rig.allNormalisedValues(), before);
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (ChoiceTab, ButtonsThatTakeNoClicksStillShowTheParameter)
{
    Rig rig;
    auto bar = build<ModeBar> (620, 33, rig.state());

    EXPECT_EQ (litIndex (*bar), 0);

    for (auto* button : bar->tabButtons)
    {
        bool self = true, children = true;
        button->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }

    // Six choices span plain values 0 to 5, so normalised 0.4 gives 0.4 × 5 = 2, the third button.
    rig.setFromHost ("delay_enginetype", 0.4f);
    EXPECT_TRUE (settlesOn (*bar, 2));
    EXPECT_EQ (rig.plainValue ("delay_enginetype"), 2.0f);
    // The lit button shows "----", which shows the tab found it by index rather than by text.
    EXPECT_EQ (bar->tabButtons[2]->getButtonText(), "----");

    rig.setFromHost ("delay_enginetype", 0.0f);
    EXPECT_TRUE (settlesOn (*bar, 0));
    EXPECT_EQ (rig.assertionCount(), 0);
}

TEST (ChoiceTab, ReversedValuesRunAgainstTheButtonIndex)
{
    Rig rig;
    auto tab = build<ReversedTab> (60, 120, rig.state());

    // simple_timerange starts at 1: the middle button either way.
    EXPECT_EQ (litIndex (*tab), 1);

    // Button 0 of three selects value 3 - 1 - 0 = 2.
    click (*tab->tabButtons[0]);
    EXPECT_EQ (rig.plainValue ("simple_timerange"), 2.0f);
    EXPECT_TRUE (settlesOn (*tab, 0));

    // Plain 0 lights the last button, index 2.
    rig.setFromHost ("simple_timerange", 0.0f);
    EXPECT_TRUE (settlesOn (*tab, 2));
    EXPECT_EQ (tab->choiceSlider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (rig.assertionCount(), 0);
}

namespace
{
    // Reports whether any button is in its down, pressed-looking state.
    bool anyButtonLooksPressed (Tavrel_ChoiceTab& tab)
    {
        for (auto* button : tab.tabButtons)
            if (button->isDown())
                return true;

        return false;
    }
}

// A tab follows a host's automation by lighting the button, as a click does (the radio group and
// the owner hear of it), but the pressed look stays the user's.
TEST (ChoiceTab, AButtonLitForTheHostNeverLooksPressed)
{
    // Holds the top-level component, which is either the tab itself or the panel containing it,
    // together with a raw pointer to the tab. The pointer is valid only while owner lives.
    struct Built
    {
        std::unique_ptr<juce::Component> owner;
        Tavrel_ChoiceTab* tab;
    };

    // A plain value to write and the button index expected to light for it.
    struct Step { float plain; int litIndex; };

    struct Case
    {
        const char* name;
        const char* id;
        std::function<Built (Rig&)> make;
        std::vector<Step> steps;
        // Only the range tab case sets an owner; the other cases leave it null and skip the owner
        // check.
        const ClickRecorder* owner = nullptr;
    };

    ClickRecorder clicks;
    // The "post filter type" case reaches a real tab through the master EQ panel's typeTab member.
    const Case cases[] = {
        { "range tab", "simple_timerange",
          [&clicks] (Rig& rig) { auto t = build<RangeTab> (220, 27, rig.state(), &clicks, "simple_timerange", false); auto* tab = t.get(); return Built { std::move (t), tab }; },
          { { 2.0f, 2 }, { 0.0f, 0 }, { 1.0f, 1 } }, &clicks },
        { "buttons that take no clicks", "delay_enginetype",
          [] (Rig& rig) { auto t = build<ModeBar> (620, 33, rig.state()); auto* tab = t.get(); return Built { std::move (t), tab }; },
          { { 2.0f, 2 }, { 5.0f, 5 }, { 0.0f, 0 } } },
        { "reversed values", "simple_timerange",
          [] (Rig& rig) { auto t = build<ReversedTab> (60, 120, rig.state()); auto* tab = t.get(); return Built { std::move (t), tab }; },
          { { 0.0f, 2 }, { 2.0f, 0 } } },
        { "post filter type", "postfilter_filtertype",
          [] (Rig& rig) { auto panel = build<Tavrel_MasterEqPanelMain> (178, 248, rig.state()); auto* tab = panel->typeTab.get(); return Built { std::move (panel), tab }; },
          { { 2.0f, 2 }, { 3.0f, 3 }, { 0.0f, 0 } } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        const auto built = c.make (rig);
        auto& tab = *built.tab;
        auto& parameter = rig.parameter (c.id);

        for (const auto& step : c.steps)
        {
            const auto where = juce::String (c.name) + ", " + juce::String (step.plain);
            clicks.names.clear();
            // The write runs on another thread and is joined, so the tab sees it only as an
            // asynchronous update, the way host automation arrives. convertTo0to1 turns the plain
            // step into the normalised value the parameter takes.
            std::thread ([&] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (step.plain)); }).join();

            // Checking pressed on every poll, not just at the end, catches even a brief down state
            // while the tab settles.
            auto pressed = false;
            EXPECT_TRUE (MessageLoop::pumpUntil ([&] {
                pressed = pressed || anyButtonLooksPressed (tab);
                return tab.getCurrentIndex() == step.litIndex && litIndex (tab) == step.litIndex;
            })) << where;

            // Longer than a click from code keeps its button down.
            for (int round = 0; round < 15; ++round)
            {
                // The test keeps watching for 15 rounds of pumpFor (10) after settling, covering
                // the time a click from code would hold its button down.
                pressed = pressed || anyButtonLooksPressed (tab);
                MessageLoop::pumpFor (10);
            }

            EXPECT_FALSE (pressed) << where;
            // The stored value still equals the step that was written, so lighting the button
            // caused no write back.
            EXPECT_EQ (rig.plainValue (c.id), step.plain) << where << ": lighting a button writes nothing back";

            if (c.owner != nullptr)
            {
                // The owner must have recorded the name of the button lit for this step.
                EXPECT_TRUE (c.owner->names.contains (tab.tabButtons[step.litIndex]->getName())) << where << ": the owner hears of it";
            }
        }

        EXPECT_EQ (rig.assertionCount(), 0) << c.name;
    }
}

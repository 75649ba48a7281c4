#include "common/PanelTestSupport.h"
#include "gui/framework/Tavrel_ChoiceTab.h"

#include <gtest/gtest.h>

using namespace PanelTest;

// Tabs built on the choice-tab base the way the editor's tab widgets are: only their tables and
// their differences from the pan switch.
namespace
{
    const Tavrel_GuiCommon::ButtonColours anyColours { juce::Colours::white, juce::Colours::black,
                                                       juce::Colours::red, juce::Colours::green };

    // Three range buttons recognised by component name, reporting every click to an owner.
    struct RangeTab : public Tavrel_ChoiceTab
    {
        RangeTab (juce::AudioProcessorValueTreeState& state, juce::Button::Listener* owner, const juce::String& id,
                  bool compact)
        {
            Setup setup;
            setup.parameterID = id;
            setup.buttons = { { compact ? "S" : "Short", juce::Button::ConnectedOnRight, "short", id },
                              { compact ? "M" : "Medium", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, "medium", id },
                              { compact ? "L" : "Long", juce::Button::ConnectedOnLeft, "long", id } };
            setup.recogniseBy = RecogniseBy::componentName;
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
            const char* keys[] = { "SIMPLE", "DUAL", "M-TAP", "LOFI", "FORMANT", "PM" };

            for (auto* key : keys)
                setup.buttons.push_back ({ juce::String (key) == "SIMPLE" ? "SIMPLE" : "----", 0, {}, {}, key });

            setup.radioGroup = 1000;
            setup.buttonLook = &delayModeButtonLook;
            setup.buttonColours = anyColours;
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

    struct ClickRecorder : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override { names.add (button->getName()); }
        juce::StringArray names;
    };

    int litIndex (Tavrel_ChoiceTab& tab)
    {
        for (int i = 0; i < tab.tabButtons.size(); ++i)
            if (tab.tabButtons[i]->getToggleState())
                return i;

        return -1;
    }

    bool settlesOn (Tavrel_ChoiceTab& tab, int index)
    {
        MessageLoop::drain();
        return MessageLoop::pumpUntil ([&] { return tab.getCurrentIndex() == index && litIndex (tab) == index; });
    }
}

TEST (ChoiceTab, RecognisesButtonsByNameAndTellsItsOwnerOfEveryClick)
{
    for (const bool compact : { false, true })
    {
        Rig rig;
        ClickRecorder owner;
        auto tab = build<RangeTab> (220, 27, rig.state(), &owner, "simple_timerange", compact);
        EXPECT_EQ (litIndex (*tab), 1);

        click (*tab->tabButtons[2]);

        EXPECT_EQ (rig.plainValue ("simple_timerange"), 2.0f) << compact;
        EXPECT_TRUE (settlesOn (*tab, 2)) << compact;
        // The radio group reports the button it switches off before the clicked one.
        EXPECT_EQ (owner.names, juce::StringArray ({ "medium", "long" })) << compact;
        EXPECT_EQ (tab->tabButtons[0]->getComponentID(), "simple_timerange");

        owner.names.clear();
        rig.setFromHost ("simple_timerange", 0.0f);
        EXPECT_TRUE (settlesOn (*tab, 0)) << compact;
        EXPECT_TRUE (owner.names.contains ("short")) << "the triggered click reaches the owner";
        EXPECT_EQ (rig.assertionCount(), 0);
    }
}

TEST (ChoiceTab, OnAnInertIDClicksMoveOnlyTheHiddenSliderWithinZeroToOne)
{
    Rig rig;
    MessageLoop::drain();
    ClickRecorder owner;
    auto tab = build<RangeTab> (220, 27, rig.state(), &owner, "dual_timerange1", true);
    const auto before = rig.allNormalisedValues();

    EXPECT_EQ (tab->choiceAttachment, nullptr);
    EXPECT_EQ (tab->choiceSlider.getMaximum(), 1.0);
    EXPECT_EQ (litIndex (*tab), 0);

    click (*tab->tabButtons[1]);
    EXPECT_TRUE (settlesOn (*tab, 1));
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);

    // "long" asks for 2, which the slider holds at 1, so nothing is notified.
    click (*tab->tabButtons[2]);
    MessageLoop::drain();
    EXPECT_EQ (tab->choiceSlider.getValue(), 1.0);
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

    rig.setFromHost ("delay_enginetype", 0.4f);
    EXPECT_TRUE (settlesOn (*bar, 2));
    EXPECT_EQ (rig.plainValue ("delay_enginetype"), 2.0f);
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

    click (*tab->tabButtons[0]);
    EXPECT_EQ (rig.plainValue ("simple_timerange"), 2.0f);
    EXPECT_TRUE (settlesOn (*tab, 0));

    rig.setFromHost ("simple_timerange", 0.0f);
    EXPECT_TRUE (settlesOn (*tab, 2));
    EXPECT_EQ (tab->choiceSlider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (rig.assertionCount(), 0);
}

#include "common/DrawingTestSupport.h"
#include "common/PanelTestSupport.h"
#include "gui/panels/PMDelayPanel.h"
#include "gui/panels/Pellam_DelayPanel.h"

#include <gtest/gtest.h>

#include <thread>

using namespace PanelTest;

// Which mode panel and which post-filter sub-panel the delay section shows, for the values of
// "delay_enginetype" and "postfilter_filtertype" that select these panels: exactly one of each
// at a time, at its place, whether the value was there when the section opened (a state load
// before the editor opens), or arrives later from the host, a load or undo.
namespace
{
    using R = juce::Rectangle<int>;

    // The container at the editor's design size places the mode panels here, and the post-filter
    // panel gives its sub-panels this area (in the post-filter panel's coordinates).
    const R modeArea { 188, 0, 626, 257 };
    const R subPanelArea { 0, 0, 178, 186 };

    float choiceValue (Rig& rig, const char* id, int index)
    {
        return rig.parameter (id).convertTo0to1 ((float) index);
    }

    juce::Array<juce::Component*> visibleModePanels (Pellam_DelayPanel& container)
    {
        juce::Array<juce::Component*> visible;

        for (auto& panel : container.modePanels)
            if (panel != nullptr && panel->isVisible())
                visible.add (panel.get());

        return visible;
    }

    juce::Array<juce::Component*> visibleSubPanels (Tavrel_MasterEqPanelMain& postFilter)
    {
        juce::Array<juce::Component*> visible;

        for (int type = 0; type < Tavrel_MasterEqPanelMain::numFilterTypes; ++type)
            if (auto* panel = postFilter.subPanelOfType (type); panel != nullptr && panel->isVisible())
                visible.add (panel);

        return visible;
    }

    // Whether the container shows the given panel alone at the mode area, and the given
    // sub-panel alone at the sub-panel area, once the asynchronous refreshes have run.
    ::testing::AssertionResult shows (Pellam_DelayPanel& container, juce::Component* modePanel, juce::Component* subPanel)
    {
        const auto settled = MessageLoop::pumpUntil ([&] {
            return visibleModePanels (container) == juce::Array<juce::Component*> (modePanel)
                && visibleSubPanels (*container.postFilterPanel) == juce::Array<juce::Component*> (subPanel);
        });

        if (! settled)
            return ::testing::AssertionFailure() << visibleModePanels (container).size() << " mode panels and "
                                                 << visibleSubPanels (*container.postFilterPanel).size() << " sub-panels shown";

        if (modePanel->getBounds() != modeArea || subPanel->getBounds() != subPanelArea)
            return ::testing::AssertionFailure() << "placed at " << modePanel->getBounds().toString() << " and "
                                                 << subPanel->getBounds().toString();

        return ::testing::AssertionSuccess();
    }

    struct Selection
    {
        const char* name;
        int engineType, filterType;
        juce::Component* (*modePanel) (Pellam_DelayPanel&);
        juce::Component* (*subPanel) (Tavrel_MasterEqPanelMain&);
    };

    juce::Component* pmPanel (Pellam_DelayPanel& c)             { return dynamic_cast<PMDelayPanel*> (c.modePanels[5].get()); }
    juce::Component* simplePanel (Pellam_DelayPanel& c)         { return c.modePanels[0].get(); }
    juce::Component* threeBand (Tavrel_MasterEqPanelMain& p)    { return p.threeBandPanel.get(); }
    juce::Component* svf (Tavrel_MasterEqPanelMain& p)          { return p.svfPanel.get(); }
    juce::Component* tilt (Tavrel_MasterEqPanelMain& p)         { return p.tiltPanel.get(); }
    juce::Component* hpLp (Tavrel_MasterEqPanelMain& p)         { return p.hpLpPanel.get(); }

    const Selection selections[] = {
        { "PM with three-band", 5, 1, pmPanel, threeBand },
        { "PM with state-variable", 5, 2, pmPanel, svf },
        { "PM with tilt", 5, 3, pmPanel, tilt },
        { "simple with three-band", 0, 1, simplePanel, threeBand },
        { "simple with state-variable", 0, 2, simplePanel, svf },
        { "simple with tilt", 0, 3, simplePanel, tilt },
        { "PM with HP/LP", 5, 0, pmPanel, hpLp },
    };
}

TEST (PanelSelection, AValueLoadedBeforeTheSectionOpensShowsItsPanels)
{
    for (const auto& s : selections)
    {
        Rig rig;
        rig.loadState ({ { "delay_enginetype", choiceValue (rig, "delay_enginetype", s.engineType) },
                         { "postfilter_filtertype", choiceValue (rig, "postfilter_filtertype", s.filterType) } });
        MessageLoop::drain();

        auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
        ASSERT_NE (s.modePanel (*container), nullptr) << s.name;
        ASSERT_NE (s.subPanel (*container->postFilterPanel), nullptr) << s.name;

        // At once after the first layout, and still after every pending refresh.
        EXPECT_EQ (visibleModePanels (*container), juce::Array<juce::Component*> (s.modePanel (*container))) << s.name;
        EXPECT_EQ (visibleSubPanels (*container->postFilterPanel),
                   juce::Array<juce::Component*> (s.subPanel (*container->postFilterPanel))) << s.name;
        MessageLoop::drain();
        EXPECT_TRUE (shows (*container, s.modePanel (*container), s.subPanel (*container->postFilterPanel))) << s.name;
        EXPECT_EQ (rig.assertionCount(), 0) << s.name;
    }
}

TEST (PanelSelection, TheShownPanelsFollowTheHostLoadsAndUndo)
{
    Rig rig;
    auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
    auto& postFilter = *container->postFilterPanel;

    for (const auto& s : selections)
    {
        // From the host's own thread.
        std::thread ([&] {
            rig.setFromHost ("delay_enginetype", choiceValue (rig, "delay_enginetype", s.engineType));
            rig.setFromHost ("postfilter_filtertype", choiceValue (rig, "postfilter_filtertype", s.filterType));
        }).join();
        EXPECT_TRUE (shows (*container, s.modePanel (*container), s.subPanel (postFilter))) << s.name << ": host";

        rig.loadState ({ { "delay_enginetype", 0.0f }, { "postfilter_filtertype", 0.0f } });
        EXPECT_TRUE (shows (*container, simplePanel (*container), hpLp (postFilter))) << s.name << ": load";

        rig.loadState ({ { "delay_enginetype", choiceValue (rig, "delay_enginetype", s.engineType) },
                         { "postfilter_filtertype", choiceValue (rig, "postfilter_filtertype", s.filterType) } });
        EXPECT_TRUE (shows (*container, s.modePanel (*container), s.subPanel (postFilter))) << s.name << ": load";
    }

    // Undo brings the last selection back.
    MessageLoop::pumpFor (400);
    rig.processor.undoManager->clearUndoHistory();
    rig.processor.setParameterValue (4, 0.0f);
    rig.processor.setParameterValue (19, 0.0f);
    ASSERT_TRUE (shows (*container, simplePanel (*container), hpLp (postFilter)));
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); }));
    MessageLoop::pumpFor (80);
    ASSERT_TRUE (rig.processor.undo());
    EXPECT_TRUE (shows (*container, pmPanel (*container), hpLp (postFilter))) << "undo";
    EXPECT_EQ (rig.assertionCount(), 0);
}

// Run under the sanitizers as well: the section built and destroyed with each of these panels
// shown, as the editor does when it opens and closes.
TEST (PanelSelection, OpeningAndClosingWithEachPanelShownIsClean)
{
    for (const auto& s : selections)
    {
        Rig rig;
        rig.setFromHost ("delay_enginetype", choiceValue (rig, "delay_enginetype", s.engineType));
        rig.setFromHost ("postfilter_filtertype", choiceValue (rig, "postfilter_filtertype", s.filterType));

        for (int round = 0; round < 20; ++round)
        {
            auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
            ASSERT_TRUE (shows (*container, s.modePanel (*container), s.subPanel (*container->postFilterPanel))) << s.name;
            DrawingTest::snapshot (*container);
        }

        EXPECT_EQ (rig.assertionCount(), 0) << s.name;
    }
}

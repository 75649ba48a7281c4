#include "common/DrawingTestSupport.h"
#include "common/PanelTestSupport.h"
#include "gui/panels/PMDelayPanel.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/Tavrel_GuiMain.h"
#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace PanelTest;

// Run under the sanitizers as well: the whole editor opened and closed a hundred times with the PM
// panel and each of the three sub-panels selected by a state loaded before it opens.
TEST (EditorWithPanels, OpensAndClosesAHundredTimesWithEachPanelShown)
{
    struct Case { const char* name; int filterType; juce::Component* (*subPanel) (Tavrel_MasterEqPanelMain&); };
    const Case cases[] = {
        { "three-band", 1, [] (Tavrel_MasterEqPanelMain& p) -> juce::Component* { return p.threeBandPanel.get(); } },
        { "state-variable", 2, [] (Tavrel_MasterEqPanelMain& p) -> juce::Component* { return p.svfPanel.get(); } },
        { "tilt", 3, [] (Tavrel_MasterEqPanelMain& p) -> juce::Component* { return p.tiltPanel.get(); } },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        auto& engineType = rig.parameter ("delay_enginetype");
        auto& filterType = rig.parameter ("postfilter_filtertype");
        rig.loadState ({ { "delay_enginetype", engineType.convertTo0to1 (5.0f) },
                         { "postfilter_filtertype", filterType.convertTo0to1 ((float) c.filterType) } });
        MessageLoop::drain();

        for (int round = 0; round < 100; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditorIfNeeded());
            auto& view = *dynamic_cast<Tavrel_freeAudioProcessorEditor&> (*editor).guiMain;
            editor->setSize (1030, 490);

            auto& container = *view.delayPanel;
            auto* pm = dynamic_cast<PMDelayPanel*> (container.modePanels[5].get());
            auto* sub = c.subPanel (*container.postFilterPanel);
            ASSERT_NE (pm, nullptr);

            // Shown from the first layout on, alone in its place (in the main view's coordinates).
            ASSERT_TRUE (pm->isVisible() && ! container.modePanels[0]->isVisible()) << c.name << ", round " << round;
            ASSERT_TRUE (sub->isVisible() && ! container.postFilterPanel->hpLpPanel->isVisible()) << c.name << ", round " << round;

            if (round % 25 == 0)
            {
                EXPECT_EQ (boundsIn (*pm, view), juce::Rectangle<int> (202, 38, 626, 257)) << c.name;
                EXPECT_EQ (boundsIn (*sub, view), juce::Rectangle<int> (833, 78, 178, 186)) << c.name;
                MessageLoop::pumpFor (5);
                DrawingTest::snapshot (*editor);
            }

            // As a host closes it.
            rig.processor.editorBeingDeleted (editor.get());
            editor.reset();
        }

        MessageLoop::drain();
        EXPECT_EQ (rig.assertionCount(), 0) << c.name;
    }
}

#include "ModePanelTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/DualDelayPanel.h"
#include "gui/panels/FormantDelayPanel.h"
#include "gui/panels/LofiDelayPanel.h"
#include "gui/panels/MTapDelayPanel.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"
#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"

#include <ostream>
#include <string>
#include <thread>

using namespace PanelTest;

// Which mode panel the delay section shows for each value of "delay_enginetype": its own panel
// alone, at the mode area, whether the value was there before the section opened or arrives
// later from the host, a load or undo; and the whole editor opened and closed with each shown.
namespace
{
    using R = juce::Rectangle<int>;

    // The container at the editor's design size places the mode panels here.
    const R modeArea { 188, 0, 626, 257 };

    struct Mode
    {
        int type;
        const char* name;
        bool (*isItsPanel) (juce::Component*);
        const char* testName;
    };

    void PrintTo (const Mode& mode, std::ostream* os) { *os << mode.name; }

    template <typename Panel>
    bool is (juce::Component* c) { return dynamic_cast<Panel*> (c) != nullptr; }

    const Mode modes[] = {
        { 1, "dual", is<DualDelayPanel>, "Dual" },
        { 2, "multi-tap", is<MTapDelayPanel>, "MultiTap" },
        { 3, "lo-fi", is<LofiDelayPanel>, "Lofi" },
        { 4, "formant", is<FormantDelayPanel>, "Formant" },
    };

    const Mode simple { 0, "simple", is<SimpleDelayPanel>, "Simple" };

    float engineType (Rig& rig, int type)
    {
        return rig.parameter ("delay_enginetype").convertTo0to1 ((float) type);
    }

    juce::Array<juce::Component*> visibleModePanels (Pellam_DelayPanel& container)
    {
        juce::Array<juce::Component*> visible;

        for (auto& panel : container.modePanels)
            if (panel != nullptr && panel->isVisible())
                visible.add (panel.get());

        return visible;
    }

    // The mode's panel is the one visible, in its slot, and at the mode area when the container
    // is 1002 x 294.
    ::testing::AssertionResult showsAlone (Pellam_DelayPanel& container, const Mode& mode)
    {
        const auto visible = visibleModePanels (container);

        if (visible.size() != 1)
            return ::testing::AssertionFailure() << visible.size() << " mode panels shown";

        if (! mode.isItsPanel (visible[0]))
            return ::testing::AssertionFailure() << "another mode's panel is shown";

        if (visible[0] != container.modePanels[(size_t) mode.type].get())
            return ::testing::AssertionFailure() << "not in the slot of its type";

        if (container.getWidth() == 1002 && container.getHeight() == 294 && visible[0]->getBounds() != modeArea)
            return ::testing::AssertionFailure() << "placed at " << visible[0]->getBounds().toString();

        return ::testing::AssertionSuccess();
    }

    bool settlesOn (Pellam_DelayPanel& container, const Mode& mode)
    {
        return MessageLoop::pumpUntil ([&] { return (bool) showsAlone (container, mode); });
    }
}

TEST (ModePanelSelection, ATypeLoadedBeforeTheSectionOpensShowsItsPanel)
{
    for (const auto& mode : { modes[0], modes[1], modes[2], modes[3], simple })
    {
        Rig rig;
        rig.loadState ({ { "delay_enginetype", engineType (rig, mode.type) } });
        MessageLoop::drain();

        auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());
        EXPECT_TRUE (showsAlone (*container, mode)) << mode.name << ": at the first layout";
        MessageLoop::drain();
        EXPECT_TRUE (showsAlone (*container, mode)) << mode.name << ": after every pending refresh";

        // The whole editor, opened after the load (at its opening size), shows it from its first
        // layout as well.
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditorIfNeeded());
        auto* tavrelEditor = dynamic_cast<Tavrel_freeAudioProcessorEditor*> (editor.get());
        ASSERT_NE (tavrelEditor, nullptr);
        EXPECT_TRUE (showsAlone (*tavrelEditor->guiMain->delayPanel, mode)) << mode.name << ": in the editor";
        MessageLoop::drain();
        EXPECT_TRUE (showsAlone (*tavrelEditor->guiMain->delayPanel, mode)) << mode.name << ": in the editor, later";
        rig.processor.editorBeingDeleted (editor.get());

        EXPECT_EQ (rig.assertionCount(), 0) << mode.name;
    }
}

TEST (ModePanelSelection, TheShownPanelFollowsTheHostLoadsAndUndo)
{
    Rig rig;
    auto container = build<Pellam_DelayPanel> (1002, 294, rig.state());

    for (const auto& mode : modes)
    {
        std::thread ([&] { rig.setFromHost ("delay_enginetype", engineType (rig, mode.type)); }).join();
        EXPECT_TRUE (settlesOn (*container, mode)) << mode.name << ": host";
        EXPECT_EQ (rig.plainValue ("delay_enginetype"), (float) mode.type) << "the mode bar writes nothing back";

        rig.loadState ({ { "delay_enginetype", 0.0f } });
        EXPECT_TRUE (settlesOn (*container, simple)) << mode.name << ": load";

        rig.loadState ({ { "delay_enginetype", engineType (rig, mode.type) } });
        EXPECT_TRUE (settlesOn (*container, mode)) << mode.name << ": load";

        // Undo of a change back to simple shows the mode again.
        MessageLoop::pumpFor (400);
        rig.processor.undoManager->clearUndoHistory();
        rig.processor.setParameterValue (4, 0.0f);
        EXPECT_TRUE (settlesOn (*container, simple)) << mode.name;
        ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return rig.processor.undoManager->canUndo(); }));
        MessageLoop::pumpFor (80);
        ASSERT_TRUE (rig.processor.undo());
        EXPECT_TRUE (settlesOn (*container, mode)) << mode.name << ": undo";
    }

    EXPECT_EQ (rig.assertionCount(), 0);
}

// Run under the sanitizers as well: the editor opened, drawn now and then, and closed, a hundred
// times with each mode's panel shown (one test a mode, so they run side by side).
class ModePanelInEditor : public ::testing::TestWithParam<Mode>
{
};

TEST_P (ModePanelInEditor, OpeningAndClosingItAHundredTimesIsClean)
{
    const auto& mode = GetParam();
    Rig rig;
    rig.setFromHost ("delay_enginetype", engineType (rig, mode.type));

    for (int round = 0; round < 100; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditorIfNeeded());
        auto* tavrelEditor = dynamic_cast<Tavrel_freeAudioProcessorEditor*> (editor.get());
        ASSERT_NE (tavrelEditor, nullptr);
        auto& container = *tavrelEditor->guiMain->delayPanel;

        ASSERT_EQ (visibleModePanels (container).size(), 1) << "round " << round;
        ASSERT_TRUE (mode.isItsPanel (visibleModePanels (container)[0])) << "round " << round;

        if (round % 25 == 0)
        {
            EXPECT_GT (DrawingTest::countPainted (DrawingTest::snapshot (*editor)), 0);
        }

        MessageLoop::pumpFor (2);

        // As a host closes it.
        rig.processor.editorBeingDeleted (editor.get());
    }

    EXPECT_EQ (rig.processor.getActiveEditor(), nullptr);
    EXPECT_EQ (rig.assertionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (EachMode, ModePanelInEditor, ::testing::ValuesIn (modes),
                          [] (const ::testing::TestParamInfo<Mode>& info) { return std::string (info.param.testName); });

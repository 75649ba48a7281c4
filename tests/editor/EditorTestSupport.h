#pragma once

#include "common/MessageLoop.h"
#include "common/PanelTestSupport.h"
#include "gui/panels/Pellam_DelayPanel.h"
#include "gui/panels/Tavrel_GuiMain.h"
#include "gui/panels/Tavrel_freeAudioProcessorEditor.h"
#include "plugin/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// An editor on a fresh processor in a temporary home, with fake desktop services that record
// what the editor asks of them and answer when the test says so.
namespace EditorTest
{
    using namespace PluginTestSupport;

    // The delay-mode panel of an engine type (0 SIMPLE to 5 PM) in the main view.
    template <typename Panel = Tavrel_DelayModePanelBase>
    Panel& modePanel (Tavrel_GuiMain& view, int engineType)
    {
        return dynamic_cast<Panel&> (*view.delayPanel->modePanels[(size_t) engineType]);
    }

    // What the fake services were asked, and the answers they will give.
    struct FakeDesktop
    {
        struct Chooser
        {
            juce::String title;
            juce::File start;
            juce::String pattern; // empty for the folder chooser
            EditorServices::FileCallback callback;
        };

        struct Question
        {
            juce::String message;
            EditorServices::AnswerCallback callback;
        };

        std::vector<Chooser> choosers;
        std::vector<Question> questions;
        juce::StringArray messages;
        juce::Array<juce::File> openedFolders;
        juce::StringArray webPages;

        // Answers the oldest open chooser (juce::File() cancels) or question. A chooser that
        // starts in the preset folder opens once the folder has been looked at: it is waited for.
        void answerChooser (const juce::File& file);
        void answerQuestion (bool ok);

        int openChoosers() const    { return (int) choosers.size(); }
    };

    class FakeServices : public EditorServices
    {
    public:
        explicit FakeServices (std::shared_ptr<FakeDesktop> d) : desktop (std::move (d)) {}

        void chooseFolder (const juce::String& title, const juce::File& start, FileCallback callback) override;
        void chooseFileToSave (const juce::String& title, const juce::File& start,
                               const juce::String& pattern, FileCallback callback) override;
        void openFolder (const juce::File& folder) override;
        void openWebPage (const juce::URL& url) override;
        void showMessage (const juce::String& message, juce::Component*) override;
        void askOkCancel (const juce::String& message, const juce::String&, const juce::String&,
                          juce::Component*, AnswerCallback callback) override;

    private:
        std::shared_ptr<FakeDesktop> desktop;
    };

    class EditorFixture : public ::testing::Test
    {
    protected:
        EditorFixture();
        ~EditorFixture() override;

        void openEditor();
        void closeEditor();

        static void click (juce::Button& button)    { PanelTest::click (button); }

        juce::File presetFolder() const;

        // A preset file of the processor's current state with the given name and parameter values.
        juce::File writePresetFile (const juce::File& file, const juce::String& name,
                                    const std::map<juce::String, double>& values = {});

        // Loads preset file `path` from the preset menu, as a click on it does, and waits until
        // the file is read.
        void loadFromMenu (const juce::File& file);

        // The preset menu of the folder, read on this thread.
        juce::PopupMenu buildPresetMenu (const juce::File& folder)
        {
            return editor->buildPresetMenu (*PresetList::read (folder.getFullPathName()));
        }

        // Until the editor has its answers to what it asked of the disk (the preset menu's and
        // the steps' lists, the presets picked from them, and the looks at the preset folder).
        void waitForPresetReads()
        {
            EXPECT_TRUE (MessageLoop::pumpUntil ([this] {
                return ! editor->presetListReader.isAnswering() && ! editor->presetFileReader.isReading()
                    && ! editor->isLookingAtPresetFolder();
            }, hangGuardMs));
        }

        // Whether a thread of this process carries the given name: "Tavrel presets" reads preset
        // folders and files, "Tavrel settings" the settings file.
        static bool threadRuns (const char* name);

        static constexpr int hangGuardMs = 30000;

        // Until the processor has closed the current undo step.
        void endUndoStep()
        {
            EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return ! processor->isUndoStepOpen(); }));
        }

        // Until the editor takes preset loads again.
        void waitForNextLoad()
        {
            EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return editor->presetLoadAllowed; }));
        }

        // Every framework assertion fails the test (where assertions are compiled in).
        PanelTest::AssertionCounter assertions;
        ScopedTemporaryHome home;
        std::unique_ptr<Tavrel_freeAudioProcessor> processor;
        std::shared_ptr<FakeDesktop> desktop;
        std::unique_ptr<Tavrel_freeAudioProcessorEditor> editor;
    };
}

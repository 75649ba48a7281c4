/*
 * Checks the editor's message boxes on a real desktop. Each test puts an editor on screen,
 * triggers a menu command or a failing preset load, and pumps the message loop until a JUCE
 * AlertWindow appears on the modal stack. It then reads the alert's label and buttons and clicks
 * it closed. The helpers read only the modal stack and the alert's child components, so the checks
 * see what the framework actually built.
 */
#include "DisplayLock.h"
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
    // Walks the whole modal stack and returns the first AlertWindow, or nullptr when none is open.
    // This is used both as the wait condition and to fetch the alert.
    juce::AlertWindow* openAlert()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                return alert;

        return nullptr;
    }

    // The message, as the alert's accessible label carries it.
    juce::String messageOf (juce::Component& alert)
    {
        // Only the first Label child counts. An alert without one yields an empty String, so the
        // text checks fail instead of crashing.
        for (auto* child : alert.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();

        return {};
    }

    // Buttons are collected in child order. The tests check the vector's size to require exactly
    // one button.
    std::vector<juce::TextButton*> buttonsOf (juce::Component& alert)
    {
        std::vector<juce::TextButton*> buttons;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);

        return buttons;
    }

    // An editor with the real desktop services, on screen.
    class MessageBoxes : public ::testing::Test
    {
    protected:
        // holdTheDisplay runs before open(), so it precedes the creation of any window.
        MessageBoxes()
        {
            holdTheDisplay();
            open();
        }

        void open()
        {
            // This can run again after editor.reset(), which builds a fresh editor on the same
            // processor, as the closing test does.
            editor = std::make_unique<Tavrel_freeAudioProcessorEditor> (processor);
            editor->setTopLeftPosition (100, 100);
            editor->addToDesktop (0);
            editor->setVisible (true);
            // Gives the desktop time to handle the messages from adding the window before a test
            // acts on it.
            pumpMessagesFor (100);
        }

        juce::AlertWindow* showPresetFolderNotFound()
        {
            // This folder under the temporary home is never created, so opening it must fail and
            // raise the alert.
            const auto gone = home.getFolder().getChildFile ("deleted presets");
            processor.presetLocation = gone.getFullPathName();
            editor->handleMenuResult (VekMainMenuHandler::openPresetFolderItem);
            // The wait's result is ignored here, and callers check the returned pointer instead.
            MessageLoop::pumpUntil ([] { return openAlert() != nullptr; });
            return openAlert();
        }

        ScopedTemporaryHome home;
        Tavrel_freeAudioProcessor processor;
        std::unique_ptr<Tavrel_freeAudioProcessorEditor> editor;
    };
}

TEST_F (MessageBoxes, MissingPresetFolderIsReported)
{
    auto* alert = showPresetFolderNotFound();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (messageOf (*alert).endsWith ("Preset folder not found")) << messageOf (*alert);
    // An empty component name means the alert was given no title.
    EXPECT_EQ (alert->getName(), "") << "no title";

    const auto buttons = buttonsOf (*alert);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0]->getButtonText(), "OK");

    // Clicking OK must take the alert off the modal stack. pumpUntil returns false if it stays.
    buttons[0]->triggerClick();
    EXPECT_TRUE (MessageLoop::pumpUntil ([] { return openAlert() == nullptr; }));
}

TEST_F (MessageBoxes, AboutBoxNamesTheProductAndTheTrademarks)
{
    editor->handleMenuResult (VekMainMenuHandler::aboutItem);
    MessageLoop::pumpUntil ([] { return openAlert() != nullptr; });

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);

    // Each part is checked on its own, so a failure names the missing text.
    for (const auto* part : { "Tavrel_free", "VEK-Plugins", "VST", "Audio Units" })
        EXPECT_TRUE (messageOf (*alert).contains (part)) << part;

    buttonsOf (*alert)[0]->triggerClick();
    EXPECT_TRUE (MessageLoop::pumpUntil ([] { return openAlert() == nullptr; }));
}

TEST_F (MessageBoxes, ClosingTheEditorClosesItsMessageBoxes)
{
    ASSERT_NE (showPresetFolderNotFound(), nullptr);

    // Closing the last editor also takes down the shared look, which would make an alert still
    // placed over the editor lay itself out again.
    editor.reset();
    // Dropping the editor must also take down its open alert.
    EXPECT_TRUE (MessageLoop::pumpUntil ([] { return openAlert() == nullptr; }));

    // A new editor after the teardown must still be able to show an alert.
    open();
    ASSERT_NE (showPresetFolderNotFound(), nullptr);
}

TEST_F (MessageBoxes, APresetThatCannotBeLoadedIsReportedWithItsCause)
{
    const auto damaged = juce::File (processor.presetLocation.toString()).getChildFile ("damaged.vekpreset");
    ASSERT_TRUE (damaged.getParentDirectory().createDirectory());
    // The attribute value is never closed, so the XML cannot be parsed.
    ASSERT_TRUE (damaged.replaceWithText ("<TAVRELFREE presetName=\"cut short"));

    editor->buildPresetMenu (*PresetList::read (processor.presetLocation.toString()));
    // Exactly one path is required, so menu item 1 below refers to the damaged file.
    ASSERT_EQ (editor->presetPaths, juce::StringArray (damaged.getFullPathName()));
    editor->handleMenuResult (1);
    MessageLoop::pumpUntil ([] { return openAlert() != nullptr; });

    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (messageOf (*alert).contains (damaged.getFullPathName())) << messageOf (*alert);
    EXPECT_TRUE (messageOf (*alert).contains ("It is not well-formed XML.")) << messageOf (*alert);
    // A failed load leaves the current preset path empty.
    EXPECT_EQ (processor.currentPresetPath, "");

    const auto buttons = buttonsOf (*alert);
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0]->getButtonText(), "OK");
    buttons[0]->triggerClick();
    EXPECT_TRUE (MessageLoop::pumpUntil ([] { return openAlert() == nullptr; }));
}

/*
 * Tests the editor's popup menus on a real desktop. The OnScreen fixture places the editor, moves
 * the pointer onto it and waits for keyboard focus, because menus close when focus is lost.
 * openMenu clicks a button and waits for a modal component. press sends keys straight to that
 * component. waitUntilTheMenusClose also drains the loop so a chosen item's effect has happened
 * before any check. The tests cover menu size and placement, choices and dismissals, double clicks
 * while the preset list is read, closing the editor with a menu open, and a preset folder on a
 * stalling FUSE mount.
 */
#include "DisplayLock.h"
#include "EditorTestSupport.h"
#include "StallingFolder.h"

using namespace EditorTest;

namespace
{
    juce::Component* topModal()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        // Index 0 of the modal stack, or nullptr when nothing is modal.
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    void press (juce::Component& window, int keyCode)
    {
        // Calls keyPressed directly rather than going through the windowing system, then pumps 40
        // ms so the menu acts on the key.
        window.keyPressed (juce::KeyPress (keyCode));
        pumpMessagesFor (40);
    }

    class OnScreen : public EditorFixture
    {
    protected:
        OnScreen()
        {
            holdTheDisplay();
            showEditor();
        }

        void showEditor()
        {
            editor->setTopLeftPosition (100, 100);
            editor->addToDesktop (0);
            editor->setVisible (true);

            // Menus close when the program loses the keyboard focus: the pointer (the focus,
            // without a window manager) goes to the editor.
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ 150.0f, 450.0f });
            // toFront(true) also asks for keyboard focus, which the next check waits for.
            editor->toFront (true);
            pumpMessagesFor (150);
            // This uses EXPECT rather than ASSERT, so a test without focus still runs but is
            // reported.
            EXPECT_TRUE (pumpMessagesUntil ([] { return juce::Process::isForegroundProcess(); })) << "the program has no focus";
        }

        juce::Component& openMenu (juce::Button& button)
        {
            click (button);
            MessageLoop::pumpUntil ([] { return topModal() != nullptr; });
            auto* menu = topModal();
            EXPECT_NE (menu, nullptr) << "no menu opened";
            // Falls back to the editor so callers always get a reference. The EXPECT above has
            // already recorded the failure.
            return menu != nullptr ? *menu : *editor;
        }

        // Until the menus are gone and what a choice in them does has been done.
        static void waitUntilTheMenusClose()
        {
            EXPECT_TRUE (pumpMessagesUntil ([] { return topModal() == nullptr; })) << "a menu stays open";
            // Draining runs the callbacks queued by the chosen item before the test checks their
            // effects.
            MessageLoop::drain();
        }

        static void dismissAll()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            waitUntilTheMenusClose();
        }
    };
}

TEST_F (OnScreen, MainMenuOpensAtItsSizeAndRunsTheChosenCommand)
{
    auto& view = *editor->guiMain;
    auto& menu = openMenu (view.menuButton);
    EXPECT_GE (menu.getWidth(), 189);
    EXPECT_TRUE (menu.isOnDesktop());

    // From no selection, "up" reaches the last item: "About".
    press (menu, juce::KeyPress::upKey);
    press (menu, juce::KeyPress::returnKey);
    waitUntilTheMenusClose();

    // The About choice is recorded as exactly one message by the fixture's desktop, and the button
    // returns to its normal state.
    ASSERT_EQ (desktop->messages.size(), 1);
    EXPECT_TRUE (desktop->messages[0].contains ("Tavrel_free"));
    EXPECT_EQ (view.menuButton.getState(), juce::Button::buttonNormal);
}

TEST_F (OnScreen, DismissedMainMenuDoesNothing)
{
    auto& view = *editor->guiMain;
    auto& menu = openMenu (view.menuButton);
    press (menu, juce::KeyPress::escapeKey);
    waitUntilTheMenusClose();

    EXPECT_TRUE (desktop->messages.isEmpty());
    EXPECT_EQ (desktop->openChoosers(), 0);
    EXPECT_EQ (view.menuButton.getState(), juce::Button::buttonNormal);
}

TEST_F (OnScreen, PresetMenuAnswersFromTheListItWasBuiltWith)
{
    // Two folders, each with one preset of a different input level, so the loaded preset shows
    // which list the answer came from.
    writePresetFile (presetFolder().getChildFile ("shown.vekpreset"), "shown", { { "input_level", 0.25 } });
    const auto other = presetFolder().getSiblingFile ("other");
    writePresetFile (other.getChildFile ("other.vekpreset"), "other", { { "input_level", 0.75 } });

    auto& menu = openMenu (editor->guiMain->presetButton);
    EXPECT_GE (menu.getWidth(), 164);
    EXPECT_EQ (menu.getParentComponent(), editor.get()) << "shown inside the editor";

    // The list behind the open menu changes.
    buildPresetMenu (other);

    // Down from no selection picks item 1, "shown". The result must resolve against the list the
    // menu was built with, not the rebuilt one, as the checks at the end confirm.
    press (menu, juce::KeyPress::downKey);
    press (menu, juce::KeyPress::returnKey);
    waitUntilTheMenusClose();
    // Waits until the result is stored and the file reader has finished, bounded by hangGuardMs.
    EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return editor->presetMenuResult != 0 && ! editor->presetFileReader.isReading(); },
                                         hangGuardMs));

    EXPECT_EQ (processor->presetName.toString(), "shown");
    EXPECT_FLOAT_EQ (normalisedValue (*processor, "input_level"), 0.25f);
    EXPECT_EQ (editor->presetMenuResult, 1);
}

TEST_F (OnScreen, ClicksWhileThePresetListIsReadOpenOneMenu)
{
    writePresetFile (presetFolder().getChildFile ("p.vekpreset"), "p");
    auto& view = *editor->guiMain;

    struct Case { const char* name; juce::Button& secondClick; bool presetMenuShown; };
    const Case cases[] = { { "the preset name twice", view.presetButton, true },
                           { "the preset name, then the main menu", view.menuButton, false } };

    for (const auto& c : cases)
    {
        // Once the list is read, every menu the clicks open is open.
        editor->buttonClicked (&view.presetButton);
        editor->buttonClicked (&c.secondClick);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! editor->presetListReader.isAnswering() && topModal() != nullptr; })) << c.name;
        MessageLoop::drain();

        // Exactly one menu must be open. Its parent tells which one it is: the preset menu is
        // placed inside the editor, the main menu is not.
        ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << c.name;
        EXPECT_EQ (topModal()->getParentComponent() == editor.get(), c.presetMenuShown) << c.name;
        // Closing the menu here starts the next case with nothing open.
        dismissAll();
    }
}

TEST_F (OnScreen, EmptyPresetMenuIsNotShown)
{
    click (editor->guiMain->presetButton);
    // With no preset files, the list reader must finish without any menu appearing.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! editor->presetListReader.isAnswering(); }));
    MessageLoop::drain();
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (presetFolder().isDirectory()) << "the default preset folder is made when first needed";
}

TEST_F (OnScreen, ClosingTheEditorWithAMenuOpen)
{
    writePresetFile (presetFolder().getChildFile ("p.vekpreset"), "p");
    writePresetFile (presetFolder().getChildFile ("bank/q.vekpreset"), "q");

    // Runs once with the main menu and once with the preset menu.
    for (const auto presetMenu : { false, true })
    {
        auto& menu = openMenu (presetMenu ? editor->guiMain->presetButton : editor->guiMain->menuButton);
        // The SafePointer becomes null if the menu is deleted along with the editor. It shadows
        // the fixture's openMenu method inside this loop.
        juce::Component::SafePointer<juce::Component> openMenu (&menu);

        // With the "bank" sub-menu open as well.
        if (presetMenu)
        {
            press (menu, juce::KeyPress::downKey);
            press (menu, juce::KeyPress::rightKey);
        }

        closeEditor();
        waitUntilTheMenusClose();

        // A menu that outlives the editor gets a Return key. It must not load a preset, so the
        // name stays "Preset".
        if (openMenu != nullptr)
            press (*openMenu, juce::KeyPress::returnKey);

        dismissAll();
        EXPECT_EQ (processor->presetName.toString(), "Preset");

        // A fresh editor, put on screen, is needed for the next iteration.
        openEditor();
        showEditor();
    }
}

// The preset folder at its default place, with the user's ".local" folder a link into a file
// system that stalls: the click on the preset name returns at once, and the menu opens once the
// folder answers.
TEST_F (OnScreen, PresetMenuOfAStalledDefaultFolderOpensOnceItAnswers)
{
    const auto local = home.getFolder().getChildFile (".local");
    const auto preset = home.getDefaultPresetFolder().getChildFile ("p.vekpreset");
    constexpr int stallMs = 10000; // ended by the test once the click is measured
    // The stalling file system serves the preset, whose contents are the processor's current state
    // XML, at its path relative to ".local".
    StallingFolder stalling (preset.getRelativePathFrom (local), processor->createStateXml().toString(), stallMs);

    // Without a FUSE mount nothing can stall, so the test is skipped rather than failed.
    if (stalling.whyNotMounted().isNotEmpty())
        GTEST_SKIP() << "No FUSE file system can be mounted here, so no folder can stall: " << stalling.whyNotMounted();

    ASSERT_EQ (presetFolder(), home.getDefaultPresetFolder());
    // The link makes ".local" point into the stalling file system.
    ASSERT_TRUE (stalling.folder().createSymbolicLink (local, false));
    stalling.stall (StallingFolder::attributes);

    // Far from the whole stall and from a click that does not wait.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    click (editor->guiMain->presetButton);
    // 2000 ms is far below the 10000 ms stall, so a click that waited for the folder would fail
    // here.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    // Confirms the click actually queried the stalled folder.
    ASSERT_TRUE (stalling.waitForStall (hangGuardMs)) << "the folder was not asked";
    MessageLoop::drain();
    EXPECT_EQ (topModal(), nullptr) << "a menu before the folder answered";

    // After release, the menu must open and list the one preset file.
    stalling.release();
    EXPECT_TRUE (pumpMessagesUntil ([] { return topModal() != nullptr; })) << "no menu opened";
    EXPECT_EQ (editor->presetPaths, juce::StringArray { preset.getFullPathName() });
    dismissAll();
}

/*
 * Puts the editor on screen as a real window and uses its controls with pointer events delivered
 * through the window's peer. It then sends Return, keypad Enter and Space through the X server and
 * checks that no parameter or control changes and that each key reaches the editor's top level
 * unused. A key listener on the editor records the keys that reach it, and an F12 sent after each
 * key marks when that key has been handled. Parameters and control states are snapshotted into a
 * map keyed by component path, so any change shows up by name. The fixture takes the display lock
 * before showing anything.
 */
#include "DisplayLock.h"
#include "EditorTestSupport.h"
#include "XKeyStrokes.h"

#include "gui/panels/PMDelayPanel.h"
#include "gui/panels/SimpleDelayPanel.h"
#include "gui/panels/Tavrel_MasterEqPanelMain.h"

#include <functional>

using namespace EditorTest;

namespace
{
    using Values = std::map<juce::String, double>;

    // The codes of the keys that reach the top of the editor unused.
    struct KeyArrivals : public juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            // Returning false marks the key as unused, so it goes on to any other listener and to
            // the editor's parents.
            codes.push_back (key.getKeyCode());
            return false;
        }

        std::vector<int> codes;
    };

    // Every slider's value and button's toggle state under the component, named by where it is.
    void addControls (juce::Component& component, const juce::String& path, Values& values)
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (&component))
            values[path] = slider->getValue();

        if (auto* button = dynamic_cast<juce::Button*> (&component))
            values[path] = button->getToggleState() ? 1.0 : 0.0;

        // The child's index is part of the path, so unnamed children at one level never share an
        // entry.
        for (int i = 0; i < component.getNumChildComponents(); ++i)
        {
            auto& child = *component.getChildComponent (i);
            const auto* button = dynamic_cast<juce::Button*> (&child);
            // The component's name first, then a button's text, else nothing.
            const auto label = child.getName().isNotEmpty() ? child.getName() : button != nullptr ? button->getButtonText() : "";
            addControls (child, path + "/" + juce::String (i) + " " + label, values);
        }
    }

    juce::String differences (const Values& before, const Values& after)
    {
        juce::StringArray changed;

        // Only entries of `after` are walked, so a control that has gone is not reported; a new
        // one shows -1 as its old value. An entry reads like "parameter input_level 0.2 -> 0.7".
        for (const auto& [name, value] : after)
            if (before.count (name) == 0 || before.at (name) != value)
                changed.add (name + " " + juce::String (before.count (name) != 0 ? before.at (name) : -1.0) + " -> " + juce::String (value));

        // An empty string when nothing changed, which the tests compare against.
        return changed.joinIntoString ("; ");
    }

    // The first button of the tab that is not the selected one.
    juce::Component* unselected (Tavrel_ChoiceTab& tab)
    {
        for (auto* button : tab.tabButtons)
            if (! button->getToggleState())
                return button;

        // Nothing when every button of the tab is toggled on.
        return nullptr;
    }

    juce::String describe (const juce::Component* component)
    {
        if (component == nullptr)
            return "nothing";

        if (const auto* button = dynamic_cast<const juce::Button*> (component))
            return "the button \"" + button->getButtonText() + "\"";

        return "the component \"" + component->getName() + "\"";
    }

    // An editor on screen whose pointer events come through its window, as the framework delivers
    // them, and whose keys come through the X server.
    class KeysAfterClicks : public EditorFixture
    {
    protected:
        KeysAfterClicks()
        {
            // The lock is taken before the window is made, so no other display test program uses
            // the X server meanwhile.
            holdTheDisplay();
            editor->setTopLeftPosition (100, 100);
            // The native window gives the editor the peer that pointerAt, and the X key sends, go
            // through.
            editor->addToDesktop (0);
            editor->setVisible (true);
            editor->addKeyListener (&arrivals);
            // Delivers what showing the window set off before any test begins.
            MessageLoop::drain();
        }

        ~KeysAfterClicks() override
        {
            // `arrivals` is a member of this class and is destroyed before the base fixture's
            // editor, which would otherwise keep a dangling listener.
            editor->removeKeyListener (&arrivals);
        }

        // Valid only while the editor is on the desktop.
        juce::ComponentPeer& peer()    { return *editor->getPeer(); }

        // Pressed at the component's centre, moved by `travel` in four steps, released there.
        void gesture (juce::Component& target, juce::Point<float> travel)
        {
            // The target's centre in editor coordinates, since the peer takes positions in the
            // coordinates of its window.
            const auto start = editor->getLocalPoint (&target, target.getLocalBounds().toFloat().getCentre());
            const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

            eventTime += 1000; // no double click with the gesture before
            // A move with no button first, so the press lands where the pointer already is.
            pointerAt (start, {});
            pointerAt (start, left);

            // The fourth step reaches the full travel; with zero travel all four stay at the
            // centre.
            for (int step = 1; step <= 4; ++step)
                pointerAt (start + travel * ((float) step / 4.0f), left);

            pointerAt (start + travel, {});
            MessageLoop::drain();
        }

        void pointerAt (juce::Point<float> position, juce::ModifierKeys buttons)
        {
            // Each event is stamped 20 ms after the last, so times only grow, across gestures too.
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     eventTime += 20);
        }

        // A click on a button, a drag on a slider.
        void use (juce::Component& control)
        {
            const auto isSlider = dynamic_cast<juce::Slider*> (&control) != nullptr;
            // Sliders are dragged 20 pixels right and 20 up; buttons are pressed and released in
            // place.
            gesture (control, isSlider ? juce::Point<float> (20.0f, -20.0f) : juce::Point<float>());
        }

        // The key, then F12 as a marker: keys come in order, so once the marker is in, the key
        // has been handled. The codes of those of the two that reached the top of the editor
        // unused, after what they set off has been delivered.
        std::vector<int> type (const char* keySymbolName)
        {
            // Cleared so only the arrivals from this key and its marker are returned.
            arrivals.codes.clear();
            EXPECT_TRUE (XKeyStrokes::send (peer().getNativeHandle(), { keySymbolName, "F12" }));
            // Waits up to 30 seconds for the marker to be the last key in.
            EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return ! arrivals.codes.empty() && arrivals.codes.back() == juce::KeyPress::F12Key; },
                                                 30000));
            // Lets messages set off by the key be delivered before the states are compared.
            MessageLoop::drain();
            return arrivals.codes;
        }

        Values everything()
        {
            Values values;

            // Every parameter that has an ID, by its normalised value.
            for (auto* parameter : processor->getParameters())
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                    values["parameter " + withId->getParameterID()] = parameter->getValue();

            addControls (*editor, "editor", values);
            return values;
        }

        KeyArrivals arrivals;
        juce::int64 eventTime = juce::Time::currentTimeMillis();
    };
}

TEST_F (KeysAfterClicks, ReturnEnterAndSpaceSwitchNothingAfterAClickOrDrag)
{
    auto& view = *editor->guiMain;
    auto& output = *view.outputPanel;
    auto& simple = modePanel<SimpleDelayPanel> (view, 0);

    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> hostValues; // each an undo step of its own, before the gestures
        std::vector<juce::Component*> controls;                 // clicked or dragged in turn, once shown
    };

    // Host values bring into view the panel that holds the filter's and the PM mode's controls;
    // for Undo, two host changes give two steps, so the click has one to take back.
    const Case cases[] = {
        { "Bypass", {}, { &output.bypassButton } },
        { "XFB", {}, { &simple.xfbButton } },
        { "XFB, then the feedback Level knob", {}, { &simple.xfbButton, &simple.feedbackKnob } },
        { "Bypass, then the Dry knob", {}, { &output.bypassButton, &output.dryKnob } },
        { "lo-fi FX on/off", {}, { &view.lofiFxPanel->onOffButton } },
        { "Wet knob", {}, { &output.wetKnob } },
        { "delay Time knob", {}, { &simple.timeKnob } },
        { "time range tab", {}, { unselected (*simple.timeRangeTab) } },
        { "lo-fi FX pre/post tab", {}, { unselected (*view.lofiFxPanel->prePostTab) } },
        { "pan pre/post switch", {}, { unselected (*simple.panPrePostSwitch) } },
        { "state-variable filter's Morph slider", { { "postfilter_filtertype", 2.0f / 3.0f } },
          { &view.delayPanel->postFilterPanel->svfPanel->morphSlider } },
        { "PM mode's pan slider", { { "delay_enginetype", 1.0f } },
          { &modePanel<PMDelayPanel> (view, 5).panSliderA } },
        { "compare toggle", {}, { &view.compareButton } },
        { "output lock", {}, { &output.lockButton } },
        { "Undo", { { "input_level", 0.2f }, { "input_level", 0.7f } }, { &view.undoButton } },
    };

    // The framework's X11 layer hands keypad Enter over as Return.
    struct Key { const char* symbol; int code; };
    const Key keys[] = { { "Return", juce::KeyPress::returnKey }, { "KP_Enter", juce::KeyPress::returnKey }, { "space", ' ' } };

    for (const auto& c : cases)
    {
        // Focus left by the previous case is dropped, so each case starts with nothing focused.
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            focused->giveAwayKeyboardFocus();

        for (const auto& [id, value] : c.hostValues)
        {
            setFromHost (*processor, id, value);
            endUndoStep();
        }

        MessageLoop::drain();
        const auto beforeGestures = everything();

        for (auto* control : c.controls)
        {
            // A control that is not showing cannot be reached by the pointer events.
            ASSERT_TRUE (control->isShowing()) << c.name;
            use (*control);
        }

        // Closes the gestures' undo step before any key is sent.
        endUndoStep();
        // If the gestures had moved nothing, keys that move nothing would prove nothing.
        ASSERT_NE (differences (beforeGestures, everything()), "") << c.name << ": the gestures moved nothing";

        for (const auto& key : keys)
        {
            const auto before = everything();
            const auto reached = type (key.symbol);

            EXPECT_EQ (differences (before, everything()), "") << c.name << ", then " << key.symbol;
            // Both the key and the marker must reach the editor's top, in order, with nothing
            // handling them on the way.
            EXPECT_EQ (reached, (std::vector<int> { key.code, juce::KeyPress::F12Key }))
                << c.name << ", then " << key.symbol << ": the key did not reach the top of the editor unused";
        }

        // Checked after all three keys, so focus taken by any gesture or key is caught and named.
        EXPECT_FALSE (editor->hasKeyboardFocus (true))
            << c.name << ": " << describe (juce::Component::getCurrentlyFocusedComponent()) << " has the keyboard focus";
    }
}

TEST_F (KeysAfterClicks, NoPartOfTheEditorTakesTheKeyboardFocus)
{
    juce::StringArray takers;

    std::function<void (juce::Component&)> check = [&] (juce::Component& component) {
        // A part counts whether it wants focus outright or grabs it on a click.
        if (component.getWantsKeyboardFocus() || component.getMouseClickGrabsKeyboardFocus())
            takers.add (describe (&component));

        for (auto* child : component.getChildren())
            check (*child);
    };

    check (*editor);
    EXPECT_EQ (takers.joinIntoString (", "), "") << takers.size() << " parts take the focus";
}

TEST_F (KeysAfterClicks, TheEditorsMessageBoxesKeepTheirKeys)
{
    // The editor's own services, so its message boxes are real windows.
    editor->removeKeyListener (&arrivals);
    // The old editor loses the key listener before it is replaced; the new one gets none.
    editor = std::make_unique<Tavrel_freeAudioProcessorEditor> (*processor);
    editor->setTopLeftPosition (100, 100);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // After a click in the editor, as a user would have made one.
    gesture (editor->guiMain->outputPanel->bypassButton, {});

    // Nothing unless the modal component is an alert window.
    const auto openAlert = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };
    // A folder under the test's home that the test never creates, so opening it brings up a
    // message box.
    processor->presetLocation = home.getFolder().getChildFile ("deleted presets").getFullPathName();
    editor->handleMenuResult (VekMainMenuHandler::openPresetFolderItem);
    ASSERT_TRUE (MessageLoop::pumpUntil ([&] { return openAlert() != nullptr; }));
    // On the desktop, the box has its own native window for the X key send to target.
    ASSERT_TRUE (openAlert()->isOnDesktop());

    EXPECT_TRUE (XKeyStrokes::send (openAlert()->getPeer()->getNativeHandle(), { "Return" }));
    // The box closing shows that Return reached it rather than the editor.
    EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return openAlert() == nullptr; }, 30000)) << "Return answers the message box";
}

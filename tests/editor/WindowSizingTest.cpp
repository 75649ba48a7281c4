/*
 * Tests how the editor's window size is read from the settings file at start, held to limits and
 * to the 1030 : 490 design ratio, changed through the resize corner and written back after a
 * delay. The fixture's helpers rebuild processor and editor from a chosen settings file, read the
 * stored size back, drive the resize corner with hand-built mouse events, and pump the message
 * loop until the timer that stores the size has stopped. A case that needs particular settings
 * must rebuild first, since the processor reads the file when it is made.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
    // About 2.102 in width for each unit of height; it also serves as the pixel tolerance in
    // expectOnDesignRatio.
    constexpr float designRatio = 1030.0f / 490.0f;

    class WindowSizing : public EditorFixture
    {
    protected:
        // A new processor and editor that start from the given settings file (none for an empty text).
        void reopenWithSettings (const juce::String& settingsXml)
        {
            // The editor is closed before the processor it was built on is destroyed.
            closeEditor();
            processor.reset();

            auto file = home.getSettingsFile();
            // Deleted first, so an empty text leaves no file at all for the new processor.
            file.deleteFile();

            if (settingsXml.isNotEmpty())
            {
                // The parent folder is made before writing, in case it is not there.
                file.getParentDirectory().createDirectory();
                file.replaceWithText (settingsXml);
            }

            // The processor reads the settings file when constructed (the tests that build a
            // second processor rely on this), so the file has to be in place before this line.
            processor = std::make_unique<Tavrel_freeAudioProcessor>();
            openEditor();
        }

        static juce::String settingsWithSize (const juce::String& width, const juce::String& height)
        {
            // Width and height come as text, so a case can store a value such as "0" just as a
            // file would hold it.
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVRELFREE presetLocation=\"/tmp\" window_width=\""
                   + width + "\" window_height=\"" + height + "\"/>\n";
        }

        juce::String storedSize()
        {
            auto xml = juce::parseXML (home.getSettingsFile());

            // A missing or unreadable file gives this text in place of a size, so it shows up in a
            // failure message.
            if (xml == nullptr)
                return "no settings file";

            // Missing attributes give empty strings, and the result is then just "x".
            return xml->getStringAttribute ("window_width") + "x" + xml->getStringAttribute ("window_height");
        }

        ::testing::AssertionResult eventuallyStored (juce::Rectangle<int> size)
        {
            // Only width and height are compared; the rectangle's position plays no part.
            const auto expected = juce::String (size.getWidth()) + "x" + juce::String (size.getHeight());

            // The size is stored on a timer, so the file is polled while the message loop runs
            // instead of read once.
            if (MessageLoop::pumpUntil ([&] { return storedSize() == expected; }))
                return ::testing::AssertionSuccess();

            return ::testing::AssertionFailure() << "stored " << storedSize() << ", expected " << expected;
        }

        // Until the timer that stores the window size after a resize has fired, if it runs.
        void waitForTheSizeTimer()
        {
            // Once the timer has stopped, its write has happened or been skipped; the drain then
            // delivers any messages its callback posted.
            EXPECT_TRUE (MessageLoop::pumpUntil ([this] { return ! editor->isTimerRunning (Tavrel_freeAudioProcessorEditor::windowSizeTimer); }));
            MessageLoop::drain();
        }

        // Drags the resize corner by the offset, as the mouse does.
        void dragCorner (juce::Point<float> offset)
        {
            juce::Component& corner = *editor->resizeCorner;
            const auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto start = corner.getLocalBounds().getCentre().toFloat();
            const auto now = juce::Time::getCurrentTime();

            const auto event = [&] (juce::Point<float> position, bool dragged) {
                // Every event carries the same time and a click count of 1, and the corner is both
                // event and originating component, so positions are in the corner's own
                // coordinates.
                return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier,
                                         juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                         &corner, &corner, now, start, now, 1, dragged);
            };

            // Down, one drag straight to the full offset, then up at that point: no steps in
            // between.
            corner.mouseDown (event (start, false));
            corner.mouseDrag (event (start + offset, true));
            corner.mouseUp (event (start + offset, true));
        }

        static void expectOnDesignRatio (juce::Rectangle<int> bounds)
        {
            // The tolerance is designRatio pixels of width, which covers a height rounded by one
            // pixel: height 300 expects width 630.6, and 631 passes.
            EXPECT_LE (std::abs ((float) bounds.getWidth() - (float) bounds.getHeight() * designRatio), designRatio)
                << bounds.toString();
        }
    };
}

TEST_F (WindowSizing, StartSizeComesFromTheSettingsFileWithinTheLimits)
{
    // Default 824 x 392 is 0.8 of the design size; the limits are 0.4 and 8 times it. For "off the
    // ratio", 1648 / 2.102 gives height 784 and the stored 300 is dropped.
    struct Case { const char* name; juce::String settings; int width, height; };

    // Stored sizes are brought within 412 x 196 .. 8240 x 3920 and onto the 1030 : 490 ratio,
    // the height following the width.
    const Case cases[] = {
        { "no settings file", {}, 824, 392 },
        { "width 0", settingsWithSize ("0", "0"), 824, 392 },
        { "no size attributes", "<TAVRELFREE presetLocation=\"/tmp\"/>", 824, 392 },
        { "stored double default", settingsWithSize ("1648", "784"), 1648, 784 },
        { "design size", settingsWithSize ("1030", "490"), 1030, 490 },
        { "below the minimum", settingsWithSize ("100", "50"), 412, 196 },
        { "above the maximum", settingsWithSize ("20000", "9000"), 8240, 3920 },
        { "off the ratio", settingsWithSize ("1648", "300"), 1648, 784 },
    };

    for (const auto& c : cases)
    {
        reopenWithSettings (c.settings);
        EXPECT_EQ (editor->getWidth(), c.width) << c.name;
        EXPECT_EQ (editor->getHeight(), c.height) << c.name;
        // The main view fills the editor at whatever size it opens.
        EXPECT_EQ (editor->guiMain->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.name;
    }
}

TEST_F (WindowSizing, ConstrainerHoldsTheLimitsAndTheRatio)
{
    const auto& constrainer = editor->sizeConstrainer;
    EXPECT_EQ (constrainer.getMinimumWidth(), 412);
    EXPECT_EQ (constrainer.getMinimumHeight(), 196);
    EXPECT_EQ (constrainer.getMaximumWidth(), 8240);
    EXPECT_EQ (constrainer.getMaximumHeight(), 3920);
    EXPECT_DOUBLE_EQ (constrainer.getFixedAspectRatio(), (double) designRatio);
    // The editor is not resizable on its own; the corner alone changes the size.
    EXPECT_FALSE (editor->isResizable()) << "the corner is the only way to resize";
}

TEST_F (WindowSizing, OpeningTheEditorDoesNotRewriteTheSettingsFile)
{
    // A file with a stored size is written first, so its contents and modification time can be
    // compared.
    reopenWithSettings (settingsWithSize ("1648", "784"));
    closeEditor();

    const auto file = home.getSettingsFile();
    const auto before = fileContents (file);
    const auto modified = file.getLastModificationTime();

    openEditor();
    // Waits until the size timer has stopped, so any write it makes happens before the file is
    // checked.
    waitForTheSizeTimer();
    closeEditor();

    EXPECT_EQ (fileContents (file), before);
    EXPECT_EQ (file.getLastModificationTime(), modified);
}

TEST_F (WindowSizing, CornerDragKeepsTheRatioAndLimitsAndIsStoredHalfASecondLater)
{
    struct Case { const char* name; juce::Point<float> offset; juce::Rectangle<int> expected; };

    // The second case starts from the first one's maximum and ends at the minimum, the size on
    // file when the later drag begins.
    const Case cases[] = {
        { "far beyond the maximum", { 20000.0f, 20000.0f }, { 0, 0, 8240, 3920 } },
        { "far below the minimum", { -20000.0f, -20000.0f }, { 0, 0, 412, 196 } },
    };

    for (const auto& c : cases)
    {
        dragCorner (c.offset);
        EXPECT_EQ (editor->getBounds(), c.expected) << c.name;
        EXPECT_TRUE (eventuallyStored (c.expected)) << c.name;
    }

    // A drag within the limits lands on the ratio; nothing is stored until half a second has
    // passed (checked when the machine let the test look well before that).
    const auto dragged = juce::Time::getMillisecondCounter();
    // An offset of 500 across and 100 down is off the ratio; the result is judged only by the
    // ratio and by growing past the minimum width.
    dragCorner ({ 500.0f, 100.0f });
    const auto size = editor->getBounds();
    expectOnDesignRatio (size);
    EXPECT_GT (size.getWidth(), 412);
    pumpMessagesFor (150);

    // The half-second delay can only be told apart from a slow machine when under 400 ms have
    // passed; the file then still holds 412x196 from the second case.
    if (juce::Time::getMillisecondCounter() - dragged < 400)
    {
        EXPECT_EQ (storedSize(), "412x196") << "stored before the delay";
    }

    EXPECT_TRUE (eventuallyStored (size));
    // The processor's own fields follow the stored size.
    EXPECT_EQ (processor->windowWidth, size.getWidth());
    EXPECT_EQ (processor->windowHeight, size.getHeight());

    // The next editor opens at the stored size.
    closeEditor();
    openEditor();
    // A new editor on the same processor opens at the dragged size.
    EXPECT_EQ (editor->getBounds(), size);
}

// The editor's instance was opened before another chose a preset folder: its resize stores the
// size and leaves the other's folder for the next instance.
TEST_F (WindowSizing, AResizeKeepsThePresetFolderAnotherInstanceChose)
{
    {
        // The other instance writes its folder to the shared settings file and is destroyed before
        // the drag.
        Tavrel_freeAudioProcessor other;
        other.choosePresetLocation ("/presets/other");
        EXPECT_TRUE (settingsWritten (other));
    }

    dragCorner ({ 200.0f, 100.0f });
    const auto size = editor->getBounds();
    EXPECT_TRUE (eventuallyStored (size));

    // A fresh processor reads the file: the folder must still be the other instance's, so the
    // store after the resize kept it, while the width is the new one.
    Tavrel_freeAudioProcessor next;
    EXPECT_EQ (next.presetLocation.toString(), "/presets/other");
    EXPECT_EQ (next.windowWidth, size.getWidth());
}

TEST_F (WindowSizing, AResizeEndingAtTheStoredWidthWritesNothing)
{
    const auto file = home.getSettingsFile();
    const auto before = fileContents (file);

    // Width 824 matches the fixture's stored 824 x 392 and only the height differs; the file stays
    // as it was and the processor keeps height 392.
    editor->setSize (824, 500);
    waitForTheSizeTimer();

    EXPECT_EQ (fileContents (file), before);
    EXPECT_EQ (processor->windowHeight, 392);
}

TEST_F (WindowSizing, ResizeCornerIsScaledFromTheWidth)
{
    struct Case { int width, height; juce::Rectangle<int> corner; };

    // s = round (0.022 w): 18.128 -> 18, 22.66 -> 23, 9.064 -> 9.
    const Case cases[] = {
        { 824, 392, { 806, 374, 18, 18 } },
        { 1030, 490, { 1007, 467, 23, 23 } },
        { 412, 196, { 403, 187, 9, 9 } },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        // A square corner of side s at the bottom right: at 824 x 392 the side is 18, so x = 824 -
        // 18 = 806 and y = 392 - 18 = 374.
        EXPECT_EQ (editor->resizeCorner->getBounds(), c.corner) << c.width;
        // The last child is painted last, so the corner stays visible and clickable over the main
        // view.
        EXPECT_EQ (editor->getIndexOfChildComponent (editor->resizeCorner.get()), editor->getNumChildComponents() - 1)
            << "the corner lies above the main view";
    }
}

TEST_F (WindowSizing, ResetWindowSizeRestoresAndStoresTheDefault)
{
    reopenWithSettings (settingsWithSize ("1648", "784"));

    // From the stored 1648 x 784, the menu item goes back to the default 824 x 392 and writes that
    // size too.
    editor->handleMenuResult (VekMainMenuHandler::resetWindowSizeItem);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 824, 392));
    EXPECT_TRUE (eventuallyStored ({ 0, 0, 824, 392 }));
}

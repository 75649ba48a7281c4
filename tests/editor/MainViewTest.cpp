/*
 * Checks the editor's main view from several sides: section bounds at three editor sizes, the
 * header buttons' bounds, text, IDs, colours and looks at the design size, painted pixels and
 * title text, and the preset, compare and copy buttons following the processor. The fixture tests
 * change a value on the processor, then drain the message loop before reading the view, so the
 * view's update has arrived before it is checked. Editors are closed and reopened to check what a
 * new view reads at opening, not only what it learns from changes. The last test builds the view
 * alone, with no editor, to see where header clicks go.
 */
#include "EditorTestSupport.h"

#include "common/DrawingTestSupport.h"
#include "gui/panels/Pellam_DelayPanel.h"

using namespace EditorTest;

namespace
{
    using Rect = juce::Rectangle<int>;

    // One editor size with the exact bounds expected for the four section panels, and the y and
    // height that every header text button must share at that size.
    struct LayoutCase
    {
        int width, height;
        // Each rectangle is x, y, width and height in the view's coordinates.
        Rect delay, lofiFx, ducker, output;
        int buttonY, buttonHeight;
    };

    // The worked examples at the design size, the default size and the smallest size.
    const LayoutCase layoutCases[] = {
        { 1030, 490, { 14, 38, 1002, 294 }, { 14, 336, 340, 140 }, { 357, 336, 340, 140 }, { 700, 336, 316, 121 }, 10, 18 },
        { 824, 392, { 12, 30, 800, 235 }, { 12, 268, 271, 113 }, { 285, 268, 271, 113 }, { 559, 268, 253, 98 }, 7, 16 },
        { 412, 196, { 6, 16, 400, 118 }, { 6, 136, 135, 53 }, { 143, 136, 135, 53 }, { 281, 136, 125, 45 }, 4, 8 },
    };

    using MainView = EditorFixture;
}

// Sizes are checked with exact equality, so a one-pixel change in rounding anywhere in the layout
// fails the matching case; the width is streamed so a failure names its size.
TEST_F (MainView, SectionsAreLaidOutInProportion)
{
    auto& view = *editor->guiMain;

    for (const auto& c : layoutCases)
    {
        // Resizing the editor must also resize the view to fill it from the origin, which the next
        // check verifies before any panel is looked at.
        editor->setSize (c.width, c.height);
        EXPECT_EQ (view.getBounds(), Rect (0, 0, c.width, c.height));
        EXPECT_EQ (view.delayPanel->getBounds(), c.delay) << c.width;
        EXPECT_EQ (view.lofiFxPanel->getBounds(), c.lofiFx) << c.width;
        EXPECT_EQ (view.duckerPanel->getBounds(), c.ducker) << c.width;
        EXPECT_EQ (view.outputPanel->getBounds(), c.output) << c.width;

        // Only direct children of the view that are text buttons are checked, and each must sit in
        // the one header row: at 824 by 392, for example, every button has y 7 and height 16.
        for (auto* button : view.getChildren())
            if (dynamic_cast<juce::TextButton*> (button) != nullptr)
            {
                EXPECT_EQ (button->getY(), c.buttonY) << c.width << " " << button->getComponentID();
                EXPECT_EQ (button->getHeight(), c.buttonHeight) << c.width << " " << button->getComponentID();
            }
    }
}

TEST_F (MainView, HeaderButtonsAtTheDesignSize)
{
    auto& v = *editor->guiMain;
    editor->setSize (1030, 490);

    // The case holds a reference to each button, so the checks read the live button, not a copy.
    struct Case { juce::TextButton& button; Rect bounds; juce::String text, componentId; bool takesClicks; };

    const Case cases[] = {
        { v.versionButton, { 278, 10, 72, 18 }, "ver 1.1.2", "", false },
        { v.editionButton, { 355, 10, 116, 18 }, "Free Ver", "", false },
        { v.menuButton, { 476, 10, 67, 18 }, "Menu", "menu", true },
        { v.presetButton, { 548, 10, 191, 18 }, "Preset", "preset", true },
        { v.presetPrevButton, { 744, 10, 18, 18 }, "<", "preset_left", true },
        { v.presetNextButton, { 767, 10, 18, 18 }, ">", "preset_right", true },
        { v.compareButton, { 139, 10, 52, 18 }, "", "comparebutton", true },
        { v.copyButton, { 196, 10, 52, 18 }, "A > B", "snapshot_copypaste", true },
        { v.undoButton, { 814, 10, 41, 18 }, "Undo", "undo", true },
        { v.redoButton, { 860, 10, 41, 18 }, "Redo", "redo", true },
    };

    for (const auto& c : cases)
    {
        // The version and edition buttons have no component ID, so failures name them by their
        // text instead.
        const auto name = c.componentId.isEmpty() ? c.text : c.componentId;
        EXPECT_EQ (c.button.getBounds(), c.bounds) << name;
        EXPECT_EQ (c.button.getButtonText(), c.text) << name;
        EXPECT_EQ (c.button.getComponentID(), c.componentId) << name;
        EXPECT_TRUE (c.button.isVisible()) << name;

        bool takesClicks = false, childrenTakeClicks = false;
        // Both flags are written through references; only whether the button itself takes clicks
        // is compared, and the version and edition buttons must not.
        c.button.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_EQ (takesClicks, c.takesClicks) << name;

        // These three colours are expected on every header button alike.
        EXPECT_EQ (c.button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFA5F3E3)) << name;
        EXPECT_EQ (c.button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFBCF6E9)) << name;
        EXPECT_EQ (c.button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xFFD2F9F0)) << name;
    }

    // Only the on-state text colour differs between the compare and copy buttons.
    EXPECT_EQ (v.compareButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xFF0C5A4C));
    EXPECT_EQ (v.copyButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xFF12876F));
    EXPECT_EQ (v.compareButton.getName(), "Compare Button");
    // Clicking the compare button flips its own toggle, which is what writes the snapshot index in
    // the panel test below.
    EXPECT_TRUE (v.compareButton.getClickingTogglesState());

    // The six buttons on the menu look also carry the popup menu's colours; the copy button shares
    // the look but its popup colours are not checked.
    for (auto* button : { &v.versionButton, &v.editionButton, &v.menuButton, &v.presetButton, &v.presetPrevButton, &v.presetNextButton })
    {
        EXPECT_NE (dynamic_cast<Tavrel_CLAF_MenuButton*> (&button->getLookAndFeel()), nullptr);
        EXPECT_EQ (button->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xAA000000));
        EXPECT_EQ (button->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xA01A8CFF));
    }

    EXPECT_NE (dynamic_cast<Tavrel_CLAF_MenuButton*> (&v.copyButton.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<VekCLAF_CompareButton*> (&v.compareButton.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<VekCLAF_UndoRedoButton*> (&v.undoButton.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<VekCLAF_UndoRedoButton*> (&v.redoButton.getLookAndFeel()), nullptr);
    EXPECT_TRUE (v.isOpaque());
}

TEST_F (MainView, PaintsBackgroundHeaderFrameBackdropAndTitles)
{
    editor->setSize (1030, 490);
    // The view is painted into an image at the design size, and single pixels are then compared
    // with the expected colours.
    const auto image = DrawingTest::snapshot (*editor->guiMain);

    const juce::Colour background (0xFF1D1D1D), header (0xFF159D82), backdrop (0xFF2F2F2F);

    struct Case { const char* what; int x, y; juce::Colour colour; };

    const Case cases[] = {
        { "header bar between copy and version", 260, 6, header },
        { "header bar bottom row", 260, 34, header },
        { "below the header bar", 260, 36, background },
        { "delay section, left of its input panel", 16, 200, juce::Colour (0xFF323232) },
        { "frame, left edge (inset 7, 6 wide)", 5, 200, header },
        { "frame, right edge", 1025, 200, header },
        { "inside the left frame edge", 11, 200, background },
        { "outside the frame's cut corner", 1022, 482, background },
        { "frame along the cut", 1012, 473, header },
        { "output backdrop", 800, 400, backdrop },
        { "output backdrop's last row", 800, 474, backdrop },
        { "below the output backdrop", 800, 476, background },
        { "inside the backdrop's cut corner", 1006, 466, backdrop },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (DrawingTest::pixelIs (image, c.x, c.y, c.colour)) << c.what;

    // The two titles, white in "Gloria" bold of height 30, in their boxes.
    const juce::Rectangle<int> titleBox (16, 4, 163, 31), makerBox (932, 4, 84, 31);

    // The reference draws both titles with the same font, fit and box as the view, over the header
    // colour, so pixels inside the boxes can be compared one for one.
    const auto expected = DrawingTest::render (1030, 490, [&] (juce::Graphics& g) {
        g.setColour (header);
        g.fillRect (titleBox);
        g.fillRect (makerBox);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Gloria", 30.0f, juce::Font::bold));
        g.drawFittedText ("TAVREL", titleBox, juce::Justification::left, 1, 0.3f);
        g.drawFittedText ("VEK-Plugins", makerBox, juce::Justification::right, 1, 0.3f);
    });

    // Rendering only the header fill must differ from the reference in more than 100 pixels of the
    // title box; without this, the zero-difference checks below would also pass if the font drew
    // nothing.
    EXPECT_GT (DrawingTest::countDifferences (DrawingTest::render (1030, 490, [&] (juce::Graphics& g) {
                   g.setColour (header); g.fillRect (titleBox); }), expected, titleBox), 100) << "the title is drawn";
    // The compare button covers the title box's right end.
    EXPECT_EQ (DrawingTest::countDifferences (image, expected, titleBox.withRight (139)), 0);
    EXPECT_EQ (DrawingTest::countDifferences (image, expected, makerBox), 0);
}

TEST_F (MainView, PresetButtonFollowsEveryPresetName)
{
    auto& presetButton = editor->guiMain->presetButton;
    EXPECT_EQ (presetButton.getButtonText(), "Preset");

    processor->setPresetName ("mix");
    MessageLoop::drain();
    EXPECT_EQ (presetButton.getButtonText(), "mix");

    processor->setPresetName ("");
    MessageLoop::drain();
    EXPECT_EQ (presetButton.getButtonText(), "") << "an empty name is shown too";

    // A new view reads the name at opening, and an empty one must stay empty rather than fall back
    // to "Preset".
    closeEditor();
    openEditor();
    EXPECT_EQ (editor->guiMain->presetButton.getButtonText(), "") << "an empty name at opening gives an empty button";
}

TEST_F (MainView, CompareToggleAndCopyDirectionFollowTheSnapshotIndex)
{
    auto& view = *editor->guiMain;
    EXPECT_FALSE (view.compareButton.getToggleState());
    EXPECT_EQ (view.copyButton.getButtonText(), "A > B");

    // A change of index from elsewhere (a state load) reaches both without a click.
    processor->setSnapshotIndex (1);
    MessageLoop::drain();
    EXPECT_TRUE (view.compareButton.getToggleState());
    EXPECT_EQ (view.copyButton.getButtonText(), "B > A");

    // Reopening while snapshot B is active checks that the new view reads the index when it is
    // built.
    closeEditor();
    openEditor();
    EXPECT_TRUE (editor->guiMain->compareButton.getToggleState()) << "an editor opened while B is active";
    EXPECT_EQ (editor->guiMain->copyButton.getButtonText(), "B > A");

    processor->setSnapshotIndex (0);
    MessageLoop::drain();
    EXPECT_FALSE (editor->guiMain->compareButton.getToggleState());
    EXPECT_EQ (editor->guiMain->copyButton.getButtonText(), "A > B");
}

namespace
{
    // Keeps the component ID of each clicked button in the order the clicks arrive.
    struct ClickRecorder : juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override    { ids.add (button->getComponentID()); }
        juce::StringArray ids;
    };
}

TEST (MainViewPanel, HeaderClicksReachTheListenerAlone)
{
    PanelTest::Rig rig;
    ClickRecorder recorder;
    // The view is given the recorder as its listener and is bound through Values to the rig
    // processor's preset name and snapshot index.
    auto view = PanelTest::build<Tavrel_GuiMain> (1030, 490, rig.state(), &recorder, juce::Value(), juce::Value(),
                                                 juce::Value (rig.processor.presetName),
                                                 juce::Value (rig.processor.snapshot_index), false);

    // The version and edition buttons are left out, since they take no clicks.
    for (auto* button : { &view->menuButton, &view->presetButton, &view->presetPrevButton, &view->presetNextButton,
                          &view->compareButton, &view->copyButton, &view->undoButton, &view->redoButton })
        PanelTest::click (*button);

    const juce::StringArray expected { "menu", "preset", "preset_left", "preset_right",
                                       "comparebutton", "snapshot_copypaste", "undo", "redo" };
    // The same order as the clicks shows each click reaching the listener once, in turn.
    EXPECT_EQ (recorder.ids, expected);

    // The view itself acts on none of them: the compare toggle only wrote the index it refers to.
    EXPECT_EQ ((int) rig.processor.snapshot_index.getValue(), 1);
    // Every parameter still at its default shows that no header click changed a parameter.
    for (auto* parameter : rig.processor.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (40);

    // The rig counted no assertions during the build or the clicks.
    EXPECT_EQ (rig.assertionCount(), 0);
}

/*
 * Builds the editor's main view. The constructor creates the four sections and the header buttons,
 * wires the clickable buttons to one shared listener, and ties two shared values to the view.
 * layoutFor depends only on its arguments and turns a size into every rectangle the view needs.
 * resized uses it to place sections and buttons, and paint recomputes it to draw the header bar,
 * the cut-corner frame, the output backdrop and the titles, so both agree for the same size.
 * valueChanged keeps the preset button's text and the copy button's direction in step with the
 * shared values.
 */
#include "gui/panels/Tavrel_GuiMain.h"

#include "gui/framework/PanelLayout.h"
#include "gui/panels/Pellam_DelayPanel.h"

using PanelLayout::roundOf;
using PanelLayout::truncOf;

namespace
{
    // Palette entries the view paints with.
    constexpr size_t backgroundEntry = 0, headerEntry = 1, outputBackdropEntry = 2;

    // Only the third colour depends on the caller: ordinary header buttons and the compare button
    // pass different values.
    Tavrel_GuiCommon::ButtonColours headerColours (juce::uint32 textOn)
    {
        return { juce::Colour (0xFFA5F3E3), juce::Colour (0xFFBCF6E9), juce::Colour (textOn), juce::Colour (0xFFD2F9F0) };
    }

    void setMenuColours (juce::Button& button)
    {
        button.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xAA000000));
        button.setColour (juce::PopupMenu::textColourId, juce::Colour (0x85FFFFFF));
        button.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xDDFFFFFF));
        button.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xA01A8CFF));
    }

    // Buttons side by side from x, each `spacing` to the right of the one before.
    template <size_t N>
    std::array<juce::Rectangle<int>, N> buttonRow (int x, int y, int height, int spacing, const std::array<int, N>& widths)
    {
        // The row is filled left to right: with x 100, spacing 5 and widths {20, 30}, the
        // rectangles start at 100 and 125, and x ends at 160.
        std::array<juce::Rectangle<int>, N> row;

        for (size_t i = 0; i < N; ++i)
        {
            row[i] = { x, y, widths[i], height };
            x += widths[i] + spacing;
        }

        return row;
    }
}

Tavrel_GuiMain::Tavrel_GuiMain (juce::AudioProcessorValueTreeState& state, juce::Button::Listener* headerListener,
                                juce::Value meterLeft, juce::Value meterRight, juce::Value presetName,
                                juce::Value snapshotIndex, bool outputLocked)
{
    // referTo makes this member share the caller's source, so a new preset name set anywhere
    // reaches valueChanged.
    presetNameValue.referTo (presetName);
    presetNameValue.addListener (this);

    delayPanel = std::make_unique<Pellam_DelayPanel> (state);
    addAndMakeVisible (*delayPanel);
    lofiFxPanel = std::make_unique<Tavrel_LofiFxPanel> (state);
    addAndMakeVisible (*lofiFxPanel);
    outputPanel = std::make_unique<Tavrel_OutputPanel> (state, headerListener, meterLeft, meterRight, outputLocked);
    addAndMakeVisible (*outputPanel);
    duckerPanel = std::make_unique<Tavrel_DuckerPanelMain> (state);
    addAndMakeVisible (*duckerPanel);

    // Version and edition get no listener and no component ID; they only show text.
    setUpHeaderButton (versionButton, menuButtonLook, {}, nullptr);
    versionButton.setButtonText (juce::String ("ver ") + JucePlugin_VersionString);
    setUpHeaderButton (editionButton, menuButtonLook, {}, nullptr);
    editionButton.setButtonText ("Free Ver");
    setUpHeaderButton (menuButton, menuButtonLook, "menu", headerListener);
    menuButton.setButtonText ("Menu");
    setUpHeaderButton (presetButton, menuButtonLook, "preset", headerListener);
    presetButton.setButtonText (presetNameValue.toString());
    setUpHeaderButton (presetPrevButton, menuButtonLook, "preset_left", headerListener);
    presetPrevButton.setButtonText ("<");
    setUpHeaderButton (presetNextButton, menuButtonLook, "preset_right", headerListener);
    presetNextButton.setButtonText (">");

    // These two also let mouse clicks pass through, so they act as labels.
    for (auto* button : { &versionButton, &editionButton })
        button->setInterceptsMouseClicks (false, false);

    for (auto* button : { &versionButton, &editionButton, &menuButton, &presetButton, &presetPrevButton, &presetNextButton })
        setMenuColours (*button);

    setUpHeaderButton (undoButton, undoRedoButtonLook, "undo", headerListener);
    undoButton.setButtonText ("Undo");
    setUpHeaderButton (redoButton, undoRedoButtonLook, "redo", headerListener);
    redoButton.setButtonText ("Redo");

    compareButton.setName ("Compare Button");
    setUpHeaderButton (compareButton, compareButtonLook, "comparebutton", headerListener);
    // The toggle state shares the snapshot index's source, and clicks flip it. Pressing the button
    // writes the index, and outside changes to the index redraw the toggle.
    compareButton.getToggleStateValue().referTo (snapshotIndex);
    compareButton.setClickingTogglesState (true);
    setButtonColours (compareButton, headerColours (0xFF0C5A4C));

    // The copy direction follows the snapshot index, however it changes.
    snapshotIndexValue.referTo (snapshotIndex);
    snapshotIndexValue.addListener (this);
    setUpHeaderButton (copyButton, menuButtonLook, "snapshot_copypaste", headerListener);
    // Writes the copy text once here, since the listener only reports later changes.
    updateCopyText();

    setOpaque (true);
}

Tavrel_GuiMain::~Tavrel_GuiMain()
{
    // Detaches from both shared values, whose sources may outlive the view.
    presetNameValue.removeListener (this);
    snapshotIndexValue.removeListener (this);
}

void Tavrel_GuiMain::setUpHeaderButton (juce::TextButton& button, juce::LookAndFeel& look, const juce::String& componentId,
                                        juce::Button::Listener* listener)
{
    // The look is held by pointer, so it must outlive the button.
    button.setLookAndFeel (&look);
    button.setComponentID (componentId);

    // A null listener leaves the button without click reports.
    if (listener != nullptr)
        button.addListener (listener);

    setButtonColours (button, headerColours (0xFF12876F));
    addAndMakeVisible (button);
}

void Tavrel_GuiMain::updateCopyText()
{
    // The index is read as an int: any nonzero value such as 1 gives "B > A", and 0 gives "A > B".
    copyButton.setButtonText ((int) snapshotIndexValue.getValue() != 0 ? "B > A" : "A > B");
}

void Tavrel_GuiMain::valueChanged (juce::Value& value)
{
    // Snapshot index changes only update the copy text. The only other value this view listens to
    // is the preset name, whose text goes on the preset button.
    if (value.refersToSameSourceAs (snapshotIndexValue))
    {
        updateCopyText();
        return;
    }

    presetButton.setButtonText (value.toString());
}

//==============================================================================
Tavrel_GuiMain::Layout Tavrel_GuiMain::layoutFor (int w, int h, float frameRatio)
{
    // Value-initialised, so every field starts at zero before it is set.
    Layout l {};

    // Each gap and the margin is at least 2 pixels, so narrow windows still separate the sections.
    // innerW is the width between the two margins, never negative.
    l.gapA = juce::jmax (roundOf (0.004f, w), 2);
    l.margin = juce::jmax (roundOf (0.014f, w), 2);
    l.gapB = juce::jmax (roundOf (0.003f, w), 2);
    l.innerW = juce::jmax (w - 2 * l.margin, 0);
    l.headerH = roundOf (0.062f, h);
    l.titleH = roundOf (0.0637f, h);

    const auto delayH = roundOf (0.6f, h);
    const auto bottomEdge = roundOf (0.977f, h);

    // Sections.
    l.delay = { l.margin, 2 * l.gapA + l.headerH, l.innerW, delayH };

    // y1 is the top of the bottom row: below the header, the delay section and three gaps, but
    // capped at bottomEdge.
    const auto y1 = juce::jmin (3 * l.gapA + l.headerH + delayH, bottomEdge);
    const auto bottomH = bottomEdge - l.gapB - y1;
    // The output column takes the 0.319 share of the inner width, capped at the inner width. The
    // rest, less one gap, is halved between lo-fi FX and ducker.
    const auto rightW = juce::jmin (truncOf (0.319f, l.innerW), l.innerW);
    const auto leftW = l.innerW - rightW;
    const auto halfW = truncOf (0.5f, leftW - l.gapB);

    l.lofiFx = { l.margin, y1, halfW, bottomH };
    l.ducker = { l.margin + l.gapB + halfW, y1, halfW, bottomH };

    const auto right = l.innerW + l.margin;
    // x3 is the output column's left edge, after both halves and their gap, clamped to the right
    // margin so the width right - x3 is never negative.
    const auto x3 = juce::jmin (l.margin + l.gapB + leftW, right);
    // The output section ends a share of the height above the others, and the jmin stops that
    // subtraction from going below zero.
    l.output = { x3, y1, right - x3, bottomH - juce::jmin (roundOf (0.0385f, h), bottomH) };

    // Header buttons.
    const auto inset = truncOf (0.2f, l.headerH);
    // Buttons are inset by a 0.2 share of the header height above and below, shifted down by the
    // first gap; buttonH stays at zero or more.
    const auto buttonY = inset + l.gapA;
    const auto buttonH = juce::jmax (l.headerH - 2 * inset, 0);
    const auto spacing = juce::jmax (roundOf (0.005f, w), 1);

    // In order: version, edition, menu, preset name, previous and next, starting at the 0.27 share
    // of the width.
    const auto presetRow = buttonRow<6> (roundOf (0.27f, w), buttonY, buttonH, spacing,
                                         { roundOf (0.07f, w), roundOf (0.113f, w), roundOf (0.065f, w),
                                           roundOf (0.185f, w), roundOf (0.017f, w), roundOf (0.017f, w) });
    const auto compareRow = buttonRow<2> (roundOf (0.135f, w), buttonY, buttonH, spacing,
                                          { roundOf (0.05f, w), roundOf (0.05f, w) });
    const auto undoRow = buttonRow<2> (roundOf (0.79f, w), buttonY, buttonH, spacing,
                                       { roundOf (0.04f, w), roundOf (0.04f, w) });

    l.version = presetRow[0];
    l.edition = presetRow[1];
    l.menu = presetRow[2];
    l.preset = presetRow[3];
    l.presetPrev = presetRow[4];
    l.presetNext = presetRow[5];
    l.compare = compareRow[0];
    l.copy = compareRow[1];
    l.undo = undoRow[0];
    l.redo = undoRow[1];

    // Painting: header bar, frame, output backdrop, titles.
    const auto barW = juce::jmax (w - 2 * l.gapA, 0);
    l.headerBar = { l.gapA, l.gapA, barW, l.titleH };

    // The inset adds half the frame ratio's share to the first gap, giving at least 2 pixels of
    // room for the outer half of the centred stroke.
    l.frameInset = l.gapA + juce::jmax (roundOf (0.5f * frameRatio, w), 2);
    l.frameThickness = juce::jmax ((float) roundOf (frameRatio, w), 2.0f);
    // These are where the diagonal cut of the frame's bottom-right corner starts on the right edge
    // and ends on the bottom edge.
    l.frameCornerY = roundOf (0.9458f, h);
    l.frameCornerX = roundOf (0.973f, w);

    // The backdrop measures from the title height and the second gap, so it need not match the
    // output section exactly.
    const auto backdropTop = 2 * l.gapA + l.titleH + delayH + l.gapB;
    const auto backdropY1 = juce::jmin (3 * l.gapA + l.titleH + delayH, bottomEdge);
    const auto backdropBottom = backdropTop + bottomEdge - l.gapB - backdropY1;
    l.outputBackdrop = { x3, backdropTop, right - x3, backdropBottom - backdropTop };
    // backdropCut is both the vertical and the horizontal length of the backdrop's cut corner.
    l.backdropCut = truncOf (0.05f, right - x3);

    l.titleFontHeight = (float) truncOf (0.98f, l.titleH);
    l.titleBox = { roundOf (0.016f, w), l.gapA, truncOf (0.16f, barW), l.titleH };

    const auto makerRight = roundOf (0.986f, w);
    const auto makerLeft = juce::jmin (roundOf (0.905f, w), makerRight);
    // The jmin keeps the maker box's width, makerRight - makerLeft, from being negative.
    l.makerBox = { makerLeft, l.gapA, makerRight - makerLeft, l.titleH };

    return l;
}

void Tavrel_GuiMain::resized()
{
    // frameRatio is a public member, so changing it alters the frame on the next layout and paint.
    const auto layout = layoutFor (getWidth(), getHeight(), frameRatio);
    placeSections (layout);
    placeHeaderButtons (layout);
}

void Tavrel_GuiMain::placeSections (const Layout& layout)
{
    // Pairs each section with its rectangle; all four panels are created in the constructor before
    // any layout.
    const std::pair<juce::Component*, juce::Rectangle<int>> sections[] = {
        { delayPanel.get(), layout.delay }, { lofiFxPanel.get(), layout.lofiFx },
        { duckerPanel.get(), layout.ducker }, { outputPanel.get(), layout.output }
    };

    for (const auto& [section, bounds] : sections)
        section->setBounds (bounds);
}

void Tavrel_GuiMain::placeHeaderButtons (const Layout& layout)
{
    versionButton.setBounds (layout.version);
    editionButton.setBounds (layout.edition);
    menuButton.setBounds (layout.menu);
    presetButton.setBounds (layout.preset);
    presetPrevButton.setBounds (layout.presetPrev);
    presetNextButton.setBounds (layout.presetNext);
    compareButton.setBounds (layout.compare);
    copyButton.setBounds (layout.copy);
    undoButton.setBounds (layout.undo);
    redoButton.setBounds (layout.redo);
}

void Tavrel_GuiMain::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Recomputed here instead of stored, so the painted areas always match the current size.
    const auto layout = layoutFor (getWidth(), getHeight(), frameRatio);

    g.fillAll (colourPalette[backgroundEntry]);

    g.setColour (colourPalette[headerEntry]);
    g.fillRect (layout.headerBar);

    // The frame, its bottom-right corner cut diagonally.
    const auto e = (float) layout.frameInset;
    juce::Path frame;
    // The frame runs top left, top right, down the right side to frameCornerY, diagonally to
    // frameCornerX on the bottom, then to bottom left.
    frame.startNewSubPath (e, e);
    frame.lineTo (w - e, e);
    frame.lineTo (w - e, (float) layout.frameCornerY);
    frame.lineTo ((float) layout.frameCornerX, h - e);
    frame.lineTo (e, h - e);
    frame.closeSubPath();
    g.strokePath (frame, juce::PathStrokeType (layout.frameThickness, juce::PathStrokeType::mitered,
                                               juce::PathStrokeType::butt));

    const auto backdrop = layout.outputBackdrop.toFloat();
    const auto cut = (float) layout.backdropCut;
    juce::Path outputBackdrop;
    outputBackdrop.startNewSubPath (backdrop.getTopLeft());
    outputBackdrop.lineTo (backdrop.getTopRight());
    // With cut 10, the backdrop's bottom-right corner becomes an edge from 10 above that corner to
    // 10 left of it.
    outputBackdrop.lineTo (backdrop.getRight(), backdrop.getBottom() - cut);
    outputBackdrop.lineTo (backdrop.getRight() - cut, backdrop.getBottom());
    outputBackdrop.lineTo (backdrop.getBottomLeft());
    outputBackdrop.closeSubPath();
    g.setColour (colourPalette[outputBackdropEntry]);
    g.fillPath (outputBackdrop);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font ("Gloria", layout.titleFontHeight, juce::Font::bold));
    // Each title is drawn on one line and may be squeezed down to 30 % of its width before it is
    // cut short.
    g.drawFittedText ("TAVREL", layout.titleBox, juce::Justification::left, 1, 0.3f);
    g.drawFittedText ("VEK-Plugins", layout.makerBox, juce::Justification::right, 1, 0.3f);
}

#pragma once

#include "gui/framework/Tavrel_GuiCommon.h"
#include "gui/panels/Tavrel_DuckerPanelMain.h"
#include "gui/panels/Tavrel_LofiFxPanel.h"
#include "gui/panels/Tavrel_OutputPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Pellam_DelayPanel;

/** The editor's whole content: the header (titles, version and edition labels, main menu, preset
    name with previous/next, A/B compare and copy, undo and redo), the window frame and the four
    sections (delay, lo-fi FX, ducker, output), laid out in proportion to its size.

    Header clicks go to the listener given at construction (the editor); the view only follows the
    preset name for the preset button and the snapshot index for the compare toggle and the copy
    button's direction.
*/
class Tavrel_GuiMain : public Tavrel_GuiCommon
{
public:
    Tavrel_GuiMain (juce::AudioProcessorValueTreeState& state, juce::Button::Listener* headerListener,
                    juce::Value meterLeft, juce::Value meterRight, juce::Value presetName,
                    juce::Value snapshotIndex, bool outputLocked);
    ~Tavrel_GuiMain() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged (juce::Value& value) override;

    // Every rectangle the view lays out or paints for a given size.
    struct Layout
    {
        int gapA, margin, gapB, innerW, headerH, titleH;
        juce::Rectangle<int> delay, lofiFx, ducker, output;
        juce::Rectangle<int> version, edition, menu, preset, presetPrev, presetNext, compare, copy, undo, redo;
        juce::Rectangle<int> headerBar, titleBox, makerBox;
        int frameInset, frameCornerY, frameCornerX;
        float frameThickness;
        juce::Rectangle<int> outputBackdrop;
        int backdropCut;
        float titleFontHeight;
    };

    static Layout layoutFor (int width, int height, float frameRatio);

    // The four sections, placed by resized.
    std::unique_ptr<Pellam_DelayPanel> delayPanel;
    std::unique_ptr<Tavrel_OutputPanel> outputPanel;
    std::unique_ptr<Tavrel_DuckerPanelMain> duckerPanel;
    std::unique_ptr<Tavrel_LofiFxPanel> lofiFxPanel;

    juce::TextButton versionButton, editionButton, menuButton, presetButton, presetPrevButton, presetNextButton,
                     compareButton, copyButton, undoButton, redoButton;

    juce::Value presetNameValue;
    float frameRatio = 0.006f;

private:
    void updateCopyText();

    void setUpHeaderButton (juce::TextButton& button, juce::LookAndFeel& look, const juce::String& componentId,
                            juce::Button::Listener* listener);
    void placeSections (const Layout& layout);
    void placeHeaderButtons (const Layout& layout);

    juce::Value snapshotIndexValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_GuiMain)
};

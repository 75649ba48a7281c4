#pragma once

#include "gui/framework/SimpleDelayPanPrePostButton.h"

#include <array>
#include <initializer_list>

/** The base of the six delay-mode panels: the controls every mode shares and their set-up.

    It owns the delay-time display, the feedback section (level, low cut and high cut knobs,
    cross-feedback button), the sync and ping-pong buttons, the output section (pan knob with its
    pre/post switch, output level and gain knobs) and fourteen modulation-amount knobs. A mode
    panel calls the set-up operations it needs, binds the configured controls to its own
    parameter IDs and lays them out; a control no set-up configures is never added. The base's
    constructor only prepares the time display. The layout and drawing helpers serve the mode
    panels that share the four-column frame.
*/
class Tavrel_DelayModePanelBase : public Tavrel_GuiCommon
{
public:
    static constexpr int numModKnobs = 14;

    Tavrel_DelayModePanelBase();
    ~Tavrel_DelayModePanelBase() override;

    /** The feedback "Level", "Lo Cut" and "Hi Cut" knobs and the "XFB" button. */
    void setupFeedbackSection();

    /** A new pan pre/post switch on the state (replacing an earlier one), and the "Pan",
        output "Level" and "Gain" knobs. */
    void setupOutputSection (juce::AudioProcessorValueTreeState& valueTreeState);

    /** The "Sync" button, with this panel as its listener. */
    void setupSyncButton();

    /** The ping-pong button, reading "PPong" when compact and "PingPong" otherwise. */
    void setupPingPongButton (bool compactText);

    /** The first `count` modulation knobs (at most all fourteen), named "1" and "2" in turn. */
    void setupModKnobs (int count);

    juce::Label timeLabel;
    Tavrel_PopupSlider feedbackKnob;
    Tavrel_PopupSlider loCutKnob;
    Tavrel_PopupSlider hiCutKnob;
    juce::TextButton syncButton;
    juce::TextButton pingPongButton;
    juce::TextButton xfbButton;
    std::unique_ptr<SimpleDelayPanPrePostButton> panPrePostSwitch;
    CenterSnapSlider panKnob;
    Tavrel_PopupSlider outputLevelKnob;
    Tavrel_PopupSlider gainKnob;
    std::array<CenterSnapSlider, numModKnobs> modKnobs;
    juce::Colour sectionColour;
    juce::Colour sectionColourDim;

protected:
    /** The FEEDBACK column of the four-column frame (from round(0.4 W), working width
        W - round(0.7 W)): the level knob with the modulation knobs firstModKnob and the next
        under it, "XFB" beside it, the two cut knobs below. */
    void layoutFeedbackColumn (int firstModKnob);

    /** The OUTPUT column (from round(leftEdge W) to the right edge, 0.7 in the four-column
        frame): "Pan" with the modulation knobs firstModKnob, +1 and the pan switch below, the
        level knob with the knobs firstModKnob + 2 and + 3, and "Gain" below it. */
    void layoutOutputColumn (juce::Component& panSwitch, int firstModKnob, float leftEdge = 0.7f);

    /** A section's title chip in sectionColour with its title in sectionColourDim. */
    void drawSectionTitle (juce::Graphics& g, int sectionLeft, int sectionWidth, const juce::String& title);

    /** Vertical lines 1 pixel thick at the given x from top to bottom, and a line 2 pixels thick
        along the bottom edge. */
    void drawSectionDividers (juce::Graphics& g, juce::Colour colour, std::initializer_list<int> xs);

private:
    struct ColumnGeometry
    {
        int knobWidth, knobHeight, leftX, rightX, knobY, modSize, modY;
    };

    ColumnGeometry columnGeometry (int left, int columnWidth) const;
    void placeModPair (int first, int knobX, const ColumnGeometry& c);
    void setupSectionKnob (Tavrel_PopupSlider& knob, const juce::String& name, int displayKind,
                           juce::LookAndFeel& look, double doubleClickValue);
    void setupDelayButton (juce::TextButton& button, const juce::String& text, juce::Button::Listener* listener = nullptr);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tavrel_DelayModePanelBase)
};
